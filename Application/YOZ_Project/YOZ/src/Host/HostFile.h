// System calls on logical paths. Each resolves its path at the call (HostPath.h);
// a path that would leave the root fails with ENOENT-like results, never touching
// the host outside it. Under a root the lookup and the call are one: the open
// is the confined lookup, and what makes, renames or removes a name works on
// the folder that lookup opened, so nothing that changes the path meanwhile
// carries the call outside. Calls that make or change (Mkdir, Rename, saves,
// copies) refuse a path that ends in a link leading out; a removal (Unlink,
// RemovePath) takes such a link as a link and removes it alone; Open
// and Fopen take one to a device node, and to a regular file when they only
// read, as do Stat and Access. Under a root nothing writes through a regular
// file with a second name (EMLINK): a hard link may name a file outside the
// root. Such a file is still read (the program reads what it finds), but
// never carried into a copy or an archive.
#pragma once

#include <cstdio>
#include <dirent.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <vector>

namespace host {

int Open(const std::string& logical, int flags, mode_t mode = 0644);
FILE* Fopen(const std::string& logical, const char* mode);
int Stat(const std::string& logical, struct stat* st);
int Access(const std::string& logical, int how);
bool Exists(const std::string& logical);
bool IsDir(const std::string& logical);
int Mkdir(const std::string& logical, mode_t mode = 0755);
// chmod(2); under a root a link that leads out is refused, and so is a regular
// file with a second name (its mode is that name's mode too).
int Chmod(const std::string& logical, mode_t mode);
bool MkdirP(const std::string& logical, mode_t mode = 0755);
int Unlink(const std::string& logical);
int Rename(const std::string& from, const std::string& to);
DIR* Opendir(const std::string& logical);
int Mkfifo(const std::string& logical, mode_t mode = 0666);
int Statfs(const std::string& logical, struct statfs* st);

bool ReadFile(const std::string& logical, std::string* out);
// Durable save: a temporary file in the same folder, flushed to disk, renamed
// over the old one. A power cut leaves the old file or the new, never a torn one.
// The temporary has one fixed name per file (TemporaryOf), so a save killed
// half-way leaves at most one copy, which the next save overwrites; saves of one
// file within the process take turns. Fault points: "write", "fsync", "rename".
bool WriteFileAtomic(const std::string& logical, const std::string& data, mode_t mode = 0644);
// Same, and the temporary is read back from the disk and handed to check before
// the rename; when check refuses it the temporary is removed, the old file
// stays and the save fails.
using ReadBackCheck = std::function<bool(const std::string& bytes)>;
bool WriteFileAtomic(const std::string& logical, const std::string& data, mode_t mode, const ReadBackCheck& check);
// Files with a save in progress or waiting in this process (none once every
// save returned, however many files were saved).
size_t SavesUnderWay();
// The logical path of the temporary a save of logical writes ("<file>.tmp").
std::string TemporaryOf(const std::string& logical);
// Removes temporaries of logical left by killed saves: the fixed one and those
// of the former per-process naming ("<file>.tmp.<pid>"). Returns how many.
int RemoveStaleTemporaries(const std::string& logical);
// A sysfs value file: the value written at offset 0 and the rest cut away, so
// under a root prefix the regular file holds the last value as sysfs does.
bool WriteSysfs(const std::string& logical, const std::string& value);

// Copy, move and removal on logical paths (the file verbs of the command seam).
// "x existing-folder" puts x inside the folder, as cp and mv do. A folder's
// copy takes its links as links, and fails on one that would lead out of the
// root; under a root a file with a second name is not copied (nor copied
// onto), and a folder is removed name by name on descriptors. A removal takes
// a link as a link (only the folder holding the name must be the root's,
// unless the path ends in "/"), and stays on the file system of that folder
// as rm --one-file-system does: a folder with another file system mounted on
// it is left with all below it, the rest goes, and the removal fails (EXDEV;
// ENOENT when the name is not there). Fault point "disk-full": the file
// copied reaches its target half written and the copy fails (a move leaves
// its source). Fault point "remove" (RemovePath and Unlink): the path stays
// and the removal fails.
bool CopyPath(const std::string& from, const std::string& to, bool recursive);
bool MovePath(const std::string& from, const std::string& to);
bool RemovePath(const std::string& logical, bool recursive);
// Under a root: true when the host path is a regular file with more than one
// link. Its other names may lie outside the root, and writing or truncating
// it would change the file there too, so the file verbs refuse it (copies
// onto it and from it among them). Always false on the instrument.
bool HardLinked(const std::string& hostPath);
// Under a root: true when the host path is such a file, or a folder whose tree
// (links not followed, as tar walks it) holds one: an archive would carry its
// bytes. Always false on the instrument.
bool HoldsHardLinked(const std::string& hostPath);
// Names in a folder, sorted, without "." and "..".
std::vector<std::string> ListDir(const std::string& logical);
// Same, and whether the folder could be looked into: false (no names) when
// its path is refused (a link out of the root on the way or at its end) or
// it is there but cannot be read; a folder that is not there has no names.
// A caller that must know what is left in a folder takes this one.
bool ListDirChecked(const std::string& logical, std::vector<std::string>* names);

}  // namespace host
