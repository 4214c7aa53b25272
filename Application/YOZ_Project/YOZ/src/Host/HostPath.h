// Logical instrument paths ("/home/quvo/data/SysSetup.xml", "/dev/ttyS1") are kept
// everywhere in the program; they become host paths only at the system call.
// With QUVO_ROOT set, the host path is QUVO_ROOT + the logical path; unset (the
// instrument itself), the path is used unchanged.
//
// Under a root the host layer's own file calls (HostFile.h, the command seam's
// file verbs) look their path up and use it in one step: the open is the
// confined lookup itself, and a call that makes, renames or removes a name
// works on the folder that lookup handed back, the name not followed, so
// nothing that changes the path in between (a folder swapped for a link out)
// can carry the call outside the root. What takes a host path string from
// Resolve or ResolveChecked (the record database, the picture and language
// loaders, the programs the seam runs: tar, gzip, gs, lp, tftp) keeps a
// check and a later use: that is the remaining limit. Where the kernel has
// no confined lookup the component walk below takes its place, on
// descriptors too.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <string>

#include "HostFd.h"

namespace host {

// The root prefix (QUVO_ROOT without a trailing slash), or "" on the instrument.
std::string RootPrefix();
bool HasRoot();

// Lexically normalises an absolute logical path ("." and ".." folded, repeated
// slashes collapsed). False when ".." would climb above "/".
bool NormaliseLogical(const std::string& logical, std::string* out);
// The same for a path as a root takes it: a relative one from the root's "/"
// (the process's working folder lies outside the root). False for "" too.
bool NormaliseUnderRoot(const std::string& logical, std::string* out);

// Under a root the part of a path that exists is followed through the file
// system, links included: no folder on the way may lie outside the root. Only
// the path's last component may be a link that leads out, and only to what
// the program opens there itself; the PC's stand-ins for the instrument's
// devices and read-only files are such links.
enum class LastLink {
  kRefuse,    // never (the command seam's file verbs: they make, copy, move,
              // remove and archive files)
  kDevice,    // to a device node (a serial line's pseudo-terminal, /dev/null)
  kReadable,  // to a device node or to a regular file only read (the report font)
};

// The host path of a logical path. Under a root a relative path is taken from
// the root's "/" (never from the working folder); without a root paths are used
// unchanged. A path that would leave the root yields "" so the system call that
// follows fails instead of touching the host.
std::string Resolve(const std::string& logical, LastLink last = LastLink::kDevice);

// Same, with the refusal reported.
bool ResolveChecked(const std::string& logical, std::string* out, LastLink last = LastLink::kDevice);

// Same, and what the check itself saw of the path's end, so a caller that
// only asks whether it is there need not look again.
enum class Presence { kUnsettled, kThere, kNotThere };
bool ResolveChecked(const std::string& logical, std::string* out, LastLink last, Presence* found);

// The logical path of a host path under the root ("" when it lies outside).
std::string ToLogical(const std::string& hostPath);

// open(2) on a logical path, the root's check and the open one call: the last
// component's links are followed inside the root, and out of it only as last
// allows. Under a root a call that writes (write access or O_TRUNC) refuses
// a regular file with a second name (EMLINK): a hard link may be the name of
// a file outside the root. Such a file is cut (O_TRUNC) only once it is
// known to have one name. A path that leaves the root fails with ENOENT.
int OpenChecked(const std::string& logical, int flags, mode_t mode, LastLink last);

// Where a logical path's last component lies: the folder that holds it,
// opened through the root's confined lookup, and the component's name in it,
// for the *at system calls (the name not followed). Without a root the
// folder is the working folder (AT_FDCWD) and the name the path as given.
class Place {
 public:
  int dir() const { return folder_.get() >= 0 ? folder_.get() : AT_FDCWD; }
  const std::string& name() const { return name_; }

 private:
  friend bool LocateChecked(const std::string& logical, Place* place, int folderFlags, bool nameOnly);

  UniqueFd folder_;  // none: the working folder
  std::string name_;
};

// Fills place for logical; folderFlags are the folder's open flags (O_PATH,
// or O_RDONLY to read or sync it). Refused (false, ENOENT) when the folder
// lies outside the root or is not there, and when the last component is a
// link that leads out of it (LastLink::kRefuse): the callers make, rename and
// remove names. A path ending in "/" names the folder's entry without it; the
// root itself is ".". With nameOnly the caller only removes the name (a link
// goes as a link, whatever it leads to): only its folder is checked.
bool LocateChecked(const std::string& logical, Place* place, int folderFlags = O_PATH, bool nameOnly = false);

}  // namespace host
