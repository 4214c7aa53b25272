// Logical instrument paths ("/home/quvo/data/SysSetup.xml", "/dev/ttyS1") are kept
// everywhere in the program; they become host paths only at the system call.
// With QUVO_ROOT set, the host path is QUVO_ROOT + the logical path; unset (the
// instrument itself), the path is used unchanged.
#pragma once

#include <string>

namespace host {

// The root prefix (QUVO_ROOT without a trailing slash), or "" on the instrument.
std::string RootPrefix();
bool HasRoot();

// Lexically normalises an absolute logical path ("." and ".." folded, repeated
// slashes collapsed). False when ".." would climb above "/".
bool NormaliseLogical(const std::string& logical, std::string* out);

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

}  // namespace host
