#include "HostFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "HostFault.h"
#include "HostFd.h"
#include "HostPath.h"

namespace fs = std::filesystem;

namespace host {
namespace {
// Resolve or fail with ENOENT: a refused path behaves as one that does not exist.
bool R(const std::string& logical, std::string* out, LastLink last = LastLink::kDevice) {
  if (!ResolveChecked(logical, out, last) || out->empty()) {
    errno = ENOENT;
    return false;
  }
  return true;
}

// One lock per file being saved: two saves of one file share its temporary,
// so they take turns. A file's lock lives while a save holds it or waits for
// it; kept for every file ever saved, the table grew with each stored record
// (its reports have names of their own).
struct SaveLock {
  std::mutex turn;
  int users = 0;
};
std::mutex g_saveLocksGuard;
std::map<std::string, SaveLock>& SaveLocks() {
  static auto* locks = new std::map<std::string, SaveLock>;
  return *locks;
}

// The key a file's saves take turns on: its host path, however the logical
// path is spelled.
std::string SaveKeyOf(const std::string& logical) {
  std::string norm;
  if (!HasRoot() || !NormaliseUnderRoot(logical, &norm)) return logical;
  return RootPrefix() + norm;
}

class SaveTurn {
 public:
  explicit SaveTurn(const std::string& hostPath) {
    {
      std::lock_guard<std::mutex> g(g_saveLocksGuard);
      lock_ = SaveLocks().try_emplace(hostPath).first;
      ++lock_->second.users;
    }
    lock_->second.turn.lock();
  }
  ~SaveTurn() {
    lock_->second.turn.unlock();
    std::lock_guard<std::mutex> g(g_saveLocksGuard);
    if (--lock_->second.users == 0) SaveLocks().erase(lock_);
  }
  SaveTurn(const SaveTurn&) = delete;
  SaveTurn& operator=(const SaveTurn&) = delete;

 private:
  std::map<std::string, SaveLock>::iterator lock_;
};

bool ReadFd(int fd, std::string* out) {
  out->clear();
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out->append(buf, static_cast<size_t>(n));
  }
}

// The whole file from offset 0, room made for the size expected and one byte
// more, so a file of that size takes one read and the end of file one more.
bool PreadAll(int fd, size_t expected, std::string* out) {
  out->resize(expected + 1);
  size_t done = 0;
  for (;;) {
    if (done == out->size()) out->resize(out->size() * 2);
    ssize_t n = ::pread(fd, &(*out)[done], out->size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  out->resize(done);
  return true;
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The mode of what an O_PATH descriptor holds, changed on that very file.
int ChmodHeld(int fd, mode_t mode) { return ::chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), mode); }

// The names in a folder held by a descriptor, without "." and "..", in the
// folder's order; false (no names) when it could not be read to its end.
bool ReadNames(int dirFd, std::vector<std::string>* names) {
  names->clear();
  const int own = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  DIR* d = own >= 0 ? ::fdopendir(own) : nullptr;
  if (d == nullptr) {
    if (own >= 0) ::close(own);
    return false;
  }
  errno = 0;
  while (struct dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names->push_back(n);
  }
  const bool whole = errno == 0;
  ::closedir(d);
  if (!whole) names->clear();
  return whole;
}

std::vector<std::string> NamesIn(int dirFd) {
  std::vector<std::string> names;
  ReadNames(dirFd, &names);
  return names;
}

int FopenFlags(const char* mode) {
  int flags;
  switch (mode[0]) {
    case 'r':
      flags = 0;
      break;
    case 'w':
      flags = O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = O_CREAT | O_APPEND;
      break;
    default:
      return -1;
  }
  bool update = false;
  for (const char* m = mode + 1; *m != '\0'; ++m) {
    if (*m == '+') update = true;
    else if (*m == 'e') flags |= O_CLOEXEC;
    else if (*m == 'x') flags |= O_EXCL;
  }
  return flags | (update ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY);
}
}  // namespace

int Open(const std::string& logical, int flags, mode_t mode) {
  const bool reads = (flags & O_ACCMODE) == O_RDONLY && (flags & (O_CREAT | O_TRUNC)) == 0;
  return OpenChecked(logical, flags, mode, reads ? LastLink::kReadable : LastLink::kDevice);
}

FILE* Fopen(const std::string& logical, const char* mode) {
  if (!HasRoot()) return ::fopen(logical.c_str(), mode);
  const int flags = FopenFlags(mode);
  if (flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  const int fd = Open(logical, flags, 0666);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, mode);
  if (f == nullptr) UniqueFd drop(fd);
  return f;
}

int Stat(const std::string& logical, struct stat* st) {
  if (!HasRoot()) return ::stat(logical.c_str(), st);
  const UniqueFd fd(OpenChecked(logical, O_PATH | O_CLOEXEC, 0, LastLink::kReadable));
  return fd.get() < 0 ? -1 : ::fstat(fd.get(), st);
}

int Access(const std::string& logical, int how) {
  std::string p;
  if (!R(logical, &p, LastLink::kReadable)) return -1;
  return ::access(p.c_str(), how);
}

bool Exists(const std::string& logical) {
  std::string p;
  Presence found = Presence::kUnsettled;
  if (!ResolveChecked(logical, &p, LastLink::kReadable, &found) || p.empty()) return false;
  // The root's check looked the path up already: no second look.
  if (found != Presence::kUnsettled) return found == Presence::kThere;
  return ::access(p.c_str(), F_OK) == 0;
}

bool IsDir(const std::string& logical) {
  struct stat st;
  return Stat(logical, &st) == 0 && S_ISDIR(st.st_mode);
}

int Mkdir(const std::string& logical, mode_t mode) {
  Place at;
  if (!LocateChecked(logical, &at)) return -1;
  return ::mkdirat(at.dir(), at.name().c_str(), mode);
}

bool MkdirP(const std::string& logical, mode_t mode) {
  if (!HasRoot()) {
    std::error_code ec;
    fs::create_directories(logical, ec);
    if (ec) return false;
    ::chmod(logical.c_str(), mode);
    return fs::is_directory(logical, ec);
  }
  std::string norm;
  if (!NormaliseUnderRoot(logical, &norm)) return false;
  // Each folder on the way made in the one above it, as that one is found now.
  for (size_t slash = norm.find('/', 1); slash != std::string::npos; slash = norm.find('/', slash + 1))
    Mkdir(norm.substr(0, slash), 0777);
  Mkdir(norm, 0777);
  const UniqueFd fd(OpenChecked(norm, O_PATH | O_DIRECTORY | O_CLOEXEC, 0, LastLink::kRefuse));
  if (fd.get() < 0) return false;
  ChmodHeld(fd.get(), mode);
  return true;
}

int Chmod(const std::string& logical, mode_t mode) {
  if (!HasRoot()) return ::chmod(logical.c_str(), mode);
  const UniqueFd fd(OpenChecked(logical, O_PATH | O_CLOEXEC, 0, LastLink::kRefuse));
  struct stat st;
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return -1;
  if (SecondName(st)) {
    errno = EMLINK;
    return -1;
  }
  return ChmodHeld(fd.get(), mode);
}

int Unlink(const std::string& logical) {
  // The name goes, a link as a link, as RemovePath takes it: only its folder
  // must be the root's. A closing "/" asks for what the name leads to.
  const bool nameOnly = logical.empty() || logical.back() != '/';
  Place at;
  if (!LocateChecked(logical, &at, O_PATH, nameOnly)) return -1;
  if (fault::Hit("remove")) {
    errno = EBUSY;
    return -1;
  }
  return ::unlinkat(at.dir(), at.name().c_str(), 0);
}

int Rename(const std::string& from, const std::string& to) {
  Place a, b;
  if (!LocateChecked(from, &a) || !LocateChecked(to, &b)) return -1;
  return ::renameat(a.dir(), a.name().c_str(), b.dir(), b.name().c_str());
}

DIR* Opendir(const std::string& logical) {
  if (!HasRoot()) return ::opendir(logical.c_str());
  const int fd = OpenChecked(logical, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, LastLink::kDevice);
  if (fd < 0) return nullptr;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) UniqueFd drop(fd);
  return d;
}

int Mkfifo(const std::string& logical, mode_t mode) {
  Place at;
  if (!LocateChecked(logical, &at)) return -1;
  return ::mkfifoat(at.dir(), at.name().c_str(), mode);
}

int Statfs(const std::string& logical, struct statfs* st) {
  if (!HasRoot()) return ::statfs(logical.c_str(), st);
  const UniqueFd fd(OpenChecked(logical, O_PATH | O_CLOEXEC, 0, LastLink::kDevice));
  return fd.get() < 0 ? -1 : ::fstatfs(fd.get(), st);
}

bool ReadFile(const std::string& logical, std::string* out) {
  int fd = Open(logical, O_RDONLY);
  if (fd < 0) return false;
  std::string data;
  bool ok = ReadFd(fd, &data);
  ::close(fd);
  if (ok) *out = std::move(data);
  return ok;
}

size_t SavesUnderWay() {
  std::lock_guard<std::mutex> g(g_saveLocksGuard);
  return SaveLocks().size();
}

std::string TemporaryOf(const std::string& logical) { return logical + ".tmp"; }

bool WriteFileAtomic(const std::string& logical, const std::string& data, mode_t mode) {
  return WriteFileAtomic(logical, data, mode, ReadBackCheck());
}

bool WriteFileAtomic(const std::string& logical, const std::string& data, mode_t mode, const ReadBackCheck& check) {
  // The temporary is made, read back and renamed in the folder the root's
  // check opened, by name: whatever the path leads to meanwhile.
  Place at;
  if (!LocateChecked(logical, &at, O_RDONLY)) return false;
  SaveTurn turn(SaveKeyOf(logical));
  const int dir = at.dir();
  const std::string tmp = at.name() + ".tmp";
  // A stale temporary may be a symbolic link or have another owner's mode:
  // start from a fresh file.
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::openat(dir, tmp.c_str(), flags, mode);
  if (fd < 0 && errno == EEXIST) {
    ::unlinkat(dir, tmp.c_str(), 0);
    fd = ::openat(dir, tmp.c_str(), flags, mode);
  }
  if (fd < 0) return false;
  ::fchmod(fd, mode);  // the umask must not widen or narrow what the caller asked
  bool ok = !fault::Hit("write") && WriteAll(fd, data.data(), data.size());
  ok = ok && !fault::Hit("fsync") && ::fsync(fd) == 0;
  ::close(fd);
  if (ok && check) {
    std::string back;
    const UniqueFd rfd(::openat(dir, tmp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    ok = rfd.get() >= 0 && PreadAll(rfd.get(), data.size(), &back);
    ok = ok && check(back);
  }
  ok = ok && !fault::Hit("rename") && ::renameat(dir, tmp.c_str(), dir, at.name().c_str()) == 0;
  if (!ok) {
    ::unlinkat(dir, tmp.c_str(), 0);
    return false;
  }
  // The rename itself must reach the disk: sync the folder.
  if (dir != AT_FDCWD) {
    ::fsync(dir);
    return true;
  }
  const std::string folder = fs::path(logical).parent_path().string();
  const UniqueFd dfd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dfd.get() >= 0) ::fsync(dfd.get());
  return true;
}

int RemoveStaleTemporaries(const std::string& logical) {
  Place at;
  if (!LocateChecked(logical, &at, O_RDONLY)) return 0;
  SaveTurn turn(SaveKeyOf(logical));
  // On the instrument the place is the path itself: its folder is opened here.
  UniqueFd own;
  int dir = at.dir();
  std::string prefix = at.name() + ".tmp";
  if (dir == AT_FDCWD) {
    const fs::path file(logical);
    const std::string folder = file.parent_path().string();
    own = UniqueFd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (own.get() < 0) return 0;
    dir = own.get();
    prefix = file.filename().string() + ".tmp";
  }
  int removed = 0;
  for (const std::string& n : NamesIn(dir)) {
    if (n.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = n.substr(prefix.size());
    const bool pidForm = rest.size() > 1 && rest[0] == '.' &&
                         rest.find_first_not_of("0123456789", 1) == std::string::npos;
    if ((rest.empty() || pidForm) && ::unlinkat(dir, n.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

bool WriteSysfs(const std::string& logical, const std::string& value) {
  int fd = Open(logical, O_WRONLY | O_CREAT, 0644);
  if (fd < 0) return false;
  bool ok = !fault::Hit("write") && WriteAll(fd, value.data(), value.size());
  if (ok) {
    struct stat st;
    // Device nodes and real sysfs files cannot be truncated; only regular files are.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ok = ::ftruncate(fd, static_cast<off_t>(value.size())) == 0;
  }
  ::close(fd);
  return ok;
}

namespace {

std::string Join(const std::string& folder, const std::string& name) {
  return folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + name;
}

std::string BaseName(std::string logical) {
  while (logical.size() > 1 && logical.back() == '/') logical.pop_back();
  return logical.substr(logical.find_last_of('/') + 1);
}

// A file to copy, opened for reading: under a root none with a second name,
// whose bytes may be a file outside the root's.
int OpenToCarry(const std::string& from, struct stat* st) {
  UniqueFd in(OpenChecked(from, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0, LastLink::kRefuse));
  if (in.get() < 0 || ::fstat(in.get(), st) != 0) return -1;
  if (HasRoot() && SecondName(*st)) {
    errno = EMLINK;
    return -1;
  }
  return in.Release();
}

// Half of a file's bytes at the target: what a disk that fills up part way
// leaves of a copy.
void CutCopy(const std::string& from, const std::string& to) {
  struct stat st;
  const UniqueFd in(OpenToCarry(from, &st));
  std::string bytes;
  if (in.get() < 0 || !ReadFd(in.get(), &bytes)) return;
  const UniqueFd out(OpenChecked(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644, LastLink::kRefuse));
  if (out.get() >= 0) WriteAll(out.get(), bytes.data(), bytes.size() / 2);
}

// One regular file; the "disk-full" point cuts it and fails. The target is
// cut only once it is known to be no other file's name nor the source itself.
bool CopyFileBytes(const std::string& from, const std::string& to) {
  if (fault::Hit("disk-full")) {
    CutCopy(from, to);
    return false;
  }
  struct stat src;
  const UniqueFd in(OpenToCarry(from, &src));
  if (in.get() < 0 || !S_ISREG(src.st_mode)) return false;
  const UniqueFd out(OpenChecked(to, O_WRONLY | O_CREAT | O_CLOEXEC, 0600, LastLink::kRefuse));
  struct stat dst;
  if (out.get() < 0 || ::fstat(out.get(), &dst) != 0 || !S_ISREG(dst.st_mode)) return false;
  if ((dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) || ::ftruncate(out.get(), 0) != 0) return false;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!WriteAll(out.get(), buf, static_cast<size_t>(n))) return false;
  }
  return ::fchmod(out.get(), src.st_mode & 07777) == 0;
}

// A folder's tree, entry by entry on logical paths, so that every entry read
// and every one written is checked against the root, in the same call that
// opens or makes it. A link is copied as a link (as cp -r does) where it leads
// nowhere outside the root, at either place; a file with a second name is
// not copied; the tree goes on after an entry that fails, and the copy fails.
bool CopyTree(const std::string& from, const std::string& to, bool top) {
  struct stat st;
  Place source;
  if (top) {
    const UniqueFd fd(OpenChecked(from, O_PATH | O_CLOEXEC, 0, LastLink::kRefuse));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return false;
  } else if (!LocateChecked(from, &source) ||
             ::fstatat(source.dir(), source.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  Place target;
  if (!LocateChecked(to, &target)) return false;
  struct stat dst;
  const bool there = ::fstatat(target.dir(), target.name().c_str(), &dst, AT_SYMLINK_NOFOLLOW) == 0;
  if (S_ISDIR(st.st_mode)) {
    if (!there) {
      if (::mkdirat(target.dir(), target.name().c_str(), st.st_mode & 07777) != 0) return false;
    } else if (!S_ISDIR(dst.st_mode)) {
      return false;
    }
    bool ok = true;
    for (const std::string& name : ListDir(from))
      if (!CopyTree(Join(from, name), Join(to, name), false)) ok = false;
    return ok;
  }
  if (S_ISREG(st.st_mode)) return CopyFileBytes(from, to);
  if (!S_ISLNK(st.st_mode)) return false;
  char buf[4096];
  const ssize_t n = ::readlinkat(source.dir(), source.name().c_str(), buf, sizeof buf);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return false;
  const std::string link(buf, static_cast<size_t>(n));
  if (there && (S_ISDIR(dst.st_mode) || ::unlinkat(target.dir(), target.name().c_str(), 0) != 0)) return false;
  if (::symlinkat(link.c_str(), target.dir(), target.name().c_str()) != 0) return false;
  std::string where;
  if (ResolveChecked(to, &where, LastLink::kRefuse)) return true;
  ::unlinkat(target.dir(), target.name().c_str(), 0);  // from its new place it would lead out of the root
  return false;
}

// Whether a folder found at dir/name (st its lstat) is the top of another
// mount: a file system other than dev, or a mount of the same one (a bind
// mount keeps its device number).
bool OtherMount(int dir, const std::string& name, const struct stat& st, dev_t dev) {
  if (st.st_dev != dev) return true;
#if defined(STATX_ATTR_MOUNT_ROOT)
  struct statx sx;
  if (::statx(dir, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &sx) == 0 &&
      (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0)
    return true;
#else
  (void)dir;
  (void)name;
#endif
  return false;
}

// A name and, for a folder, everything below it, removed on descriptors: a
// folder of the tree swapped for a link meanwhile loses the link, never what
// it leads to. As rm --one-file-system: a folder on which another file system
// is mounted (dev is the one the removal started on) is left with all below
// it, the rest goes, and the removal fails (EXDEV).
bool RemoveTreeAt(int dir, const std::string& name, dev_t dev) {
  struct stat st;
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT;
  if (OtherMount(dir, name, st, dev)) {
    errno = EXDEV;
    return false;
  }
  const UniqueFd sub(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (sub.get() < 0) {
    if (errno != ELOOP && errno != ENOTDIR) return errno == ENOENT;
    return ::unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT;  // no longer a folder
  }
  // The folder opened is the one judged: swapped for a mount meanwhile, it is left.
  struct stat opened;
  if (::fstat(sub.get(), &opened) != 0 || opened.st_dev != dev || opened.st_ino != st.st_ino) {
    errno = EXDEV;
    return false;
  }
  bool ok = true;
  int failure = 0;
  for (const std::string& n : NamesIn(sub.get()))
    if (!RemoveTreeAt(sub.get(), n, dev)) {
      ok = false;
      if (failure == 0) failure = errno;
    }
  if (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT && ok) {
    ok = false;
    failure = errno;
  }
  if (!ok) errno = failure != 0 ? failure : EIO;
  return ok;
}

// Whether a name below a folder (links not followed) is or holds a regular
// file with a second name.
bool HoldsHardLinkedAt(int dir, const std::string& name) {
  struct stat st;
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (SecondName(st)) return true;
  if (!S_ISDIR(st.st_mode)) return false;
  const UniqueFd sub(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (sub.get() < 0) return false;
  for (const std::string& n : NamesIn(sub.get()))
    if (HoldsHardLinkedAt(sub.get(), n)) return true;
  return false;
}

}  // namespace

bool CopyPath(const std::string& from, const std::string& to, bool recursive) {
  struct stat st;
  {
    const UniqueFd fd(OpenChecked(from, O_PATH | O_CLOEXEC, 0, LastLink::kRefuse));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) return false;
  }
  // "cp x existing-dir" puts x inside existing-dir, as cp does.
  const std::string target = IsDir(to) ? Join(to, BaseName(from)) : to;
  if (S_ISDIR(st.st_mode)) return recursive && CopyTree(from, target, true);
  return CopyFileBytes(from, target);
}

bool MovePath(const std::string& from, const std::string& to) {
  const std::string target = IsDir(to) ? Join(to, BaseName(from)) : to;
  Place a, b;
  if (!LocateChecked(from, &a) || !LocateChecked(target, &b)) return false;
  struct stat st;
  if (::fstatat(a.dir(), a.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  struct stat old {};
  const bool had = ::fstatat(b.dir(), b.name().c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  // A file moved to a disk that fills up: half of it lands, the source stays.
  if (!S_ISDIR(st.st_mode) && fault::Hit("disk-full")) {
    CutCopy(from, target);
  } else {
    if (::renameat(a.dir(), a.name().c_str(), b.dir(), b.name().c_str()) == 0) return true;
    if (CopyPath(from, target, true)) return RemovePath(from, true);
  }
  // A file's copy cut short is no file and the source keeps it whole: what
  // landed of it goes (a target the copy never wrote stays).
  struct stat now {};
  if (!S_ISDIR(st.st_mode) && ::fstatat(b.dir(), b.name().c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(now.st_mode) && !(now.st_dev == st.st_dev && now.st_ino == st.st_ino) &&
      (!had || now.st_size != old.st_size || now.st_mtim.tv_sec != old.st_mtim.tv_sec ||
       now.st_mtim.tv_nsec != old.st_mtim.tv_nsec))
    ::unlinkat(b.dir(), b.name().c_str(), 0);
  return false;
}

bool RemovePath(const std::string& logical, bool recursive) {
  // The name goes, a link as a link: only its folder must be the root's. A
  // closing "/" asks for what the name leads to, which is checked whole.
  const bool nameOnly = logical.empty() || logical.back() != '/';
  Place at;
  if (!LocateChecked(logical, &at, O_PATH, nameOnly)) return false;
  struct stat st;
  if (::fstatat(at.dir(), at.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (fault::Hit("remove")) {
    errno = EBUSY;
    return false;
  }
  // The file system the removal stays on: that of the folder holding the name.
  struct stat folder;
  const std::string parent = fs::path(at.name()).parent_path().string();
  const bool held = at.dir() != AT_FDCWD ? ::fstat(at.dir(), &folder) == 0
                                         : ::stat(parent.empty() ? "." : parent.c_str(), &folder) == 0;
  if (!held) return false;
  if (recursive) return RemoveTreeAt(at.dir(), at.name(), folder.st_dev);
  return ::unlinkat(at.dir(), at.name().c_str(), S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0) == 0;
}

bool HardLinked(const std::string& hostPath) {
  struct stat st;
  return HasRoot() && ::stat(hostPath.c_str(), &st) == 0 && SecondName(st);
}

bool HoldsHardLinked(const std::string& hostPath) { return HasRoot() && HoldsHardLinkedAt(AT_FDCWD, hostPath); }

std::vector<std::string> ListDir(const std::string& logical) {
  std::vector<std::string> names;
  ListDirChecked(logical, &names);
  return names;
}

bool ListDirChecked(const std::string& logical, std::vector<std::string>* names) {
  names->clear();
  DIR* d = Opendir(logical);
  if (d == nullptr) {
    // A refused path fails as a missing one does: only one the root's check
    // lets through is really not there.
    std::string p;
    return errno == ENOENT && ResolveChecked(logical, &p) && !p.empty();
  }
  const bool whole = ReadNames(::dirfd(d), names);
  ::closedir(d);
  std::sort(names->begin(), names->end());
  return whole;
}

}  // namespace host
