#include "HostPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "HostFd.h"

#if defined(SYS_openat2) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#define QUVO_HAVE_OPENAT2 1
#endif

namespace host {

namespace {

bool Within(const std::string& path, const std::string& dir) {
  if (dir.empty()) return false;
  if (dir == "/") return true;
  return path.compare(0, dir.size(), dir) == 0 && (path.size() == dir.size() || path[dir.size()] == '/');
}

// The components of path onto the stack, the first on top.
void PushParts(const std::string& path, std::vector<std::string>* todo) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  todo->insert(todo->end(), parts.rbegin(), parts.rend());
}

// The target of the link an O_PATH descriptor holds.
std::string ReadLinkFd(int fd) {
  std::string buf(256, '\0');
  while (buf.size() <= 65536) {
    const ssize_t n = ::readlinkat(fd, "", &buf[0], buf.size());
    if (n <= 0) return std::string();
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
  return std::string();
}

// The logical path's host form ("/" is the root itself).
std::string HostOf(const std::string& root, const std::string& norm) { return norm == "/" ? root : root + norm; }

// The path relative to the root's folder.
std::string RelativeOf(const std::string& norm) { return norm == "/" ? std::string(".") : norm.substr(1); }

// The kernel's lookup with its resolve flags. Set once the kernel (or a
// seccomp filter) refuses openat2 itself; ENOSYS is always a refusal, EPERM,
// EINVAL and E2BIG may be the call's own answer and are asked again plainly.
std::atomic<bool> g_noOpenat2{false};

bool RefusalErrno(int e) { return e == ENOSYS || e == EPERM || e == EINVAL || e == E2BIG; }

bool Openat2Usable() {
#ifdef QUVO_HAVE_OPENAT2
  return !g_noOpenat2.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

#ifdef QUVO_HAVE_OPENAT2
long RawOpenat2(int dirFd, const char* path, int flags, mode_t mode, uint64_t resolve) {
  struct open_how how = {};
  how.flags = static_cast<__u64>(static_cast<unsigned>(flags));
  // The kernel takes a mode only with O_CREAT or O_TMPFILE.
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) how.mode = mode & 07777;
  how.resolve = resolve;
  return ::syscall(SYS_openat2, dirFd, path, &how, sizeof how);
}
#endif

int Openat2(int dirFd, const char* path, int flags, mode_t mode, uint64_t resolve) {
#ifdef QUVO_HAVE_OPENAT2
  const long fd = RawOpenat2(dirFd, path, flags, mode, resolve);
  if (fd >= 0) return static_cast<int>(fd);
  const int e = errno;
  if (e == ENOSYS) {
    g_noOpenat2.store(true, std::memory_order_relaxed);
  } else if (RefusalErrno(e)) {
    const long probe = RawOpenat2(AT_FDCWD, "/", O_PATH | O_CLOEXEC, 0, 0);
    if (probe >= 0) ::close(static_cast<int>(probe));
    else if (RefusalErrno(errno)) g_noOpenat2.store(true, std::memory_order_relaxed);
  }
  errno = e;
  return -1;
#else
  (void)dirFd;
  (void)path;
  (void)flags;
  (void)mode;
  (void)resolve;
  errno = ENOSYS;
  return -1;
#endif
}

#ifdef QUVO_HAVE_OPENAT2
const uint64_t kNoLinks = RESOLVE_NO_SYMLINKS;
const uint64_t kBeneath = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
#else
const uint64_t kNoLinks = 0;
const uint64_t kBeneath = 0;
#endif

// What a road of the kernel's lookup leaves to the next: a link it would not
// follow (ELOOP), one that leaves its folder or is absolute (EXDEV), a rename
// during a climb (EAGAIN), or the lookup itself refused.
bool Unsettled(int e) { return e == ELOOP || e == EXDEV || e == EAGAIN || RefusalErrno(e); }

// The root's folder, opened once and kept while the root's name leads to it.
struct RootDir {
  std::string given;  // QUVO_ROOT as given
  std::string real;   // its path with the links resolved ("" when unsure)
  int fd = -1;        // O_PATH of the folder
  dev_t dev = 0;
  ino_t ino = 0;
  // No link on the root's own name: a path below it with no link in it is
  // looked up from "/" in one call, the root's name and all.
  bool plainName = false;
  ~RootDir() {
    if (fd >= 0) ::close(fd);
  }
};

std::mutex& RootDirLock() {
  static std::mutex m;
  return m;
}
std::shared_ptr<const RootDir>& CachedRootDir() {
  static std::shared_ptr<const RootDir> dir;
  return dir;
}

std::shared_ptr<const RootDir> OpenRootDir(const std::string& root) {
  auto dir = std::make_shared<RootDir>();
  dir->given = root;
  dir->fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (dir->fd < 0 || ::fstat(dir->fd, &st) != 0) return nullptr;
  dir->dev = st.st_dev;
  dir->ino = st.st_ino;
  if (char* r = ::realpath(root.c_str(), nullptr)) {
    struct stat there;
    // Only the folder itself: an absolute link's target is inside under it.
    if (::stat(r, &there) == 0 && there.st_dev == st.st_dev && there.st_ino == st.st_ino) dir->real = r;
    std::free(r);
  }
  if (root[0] == '/' && Openat2Usable()) {
    const int probe = Openat2(AT_FDCWD, root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0, kNoLinks);
    dir->plainName = probe >= 0;
    if (probe >= 0) ::close(probe);
  }
  return dir;
}

// The root's folder as its name leads to it now: the kept one while it is that
// folder, else the folder opened again (a root renamed away or removed, and
// another made at its name, is the new one). Null while there is none. A
// relative root moves with the working folder: never kept.
std::shared_ptr<const RootDir> CurrentRootDir(const std::string& root) {
  struct stat named;
  if (::stat(root.c_str(), &named) != 0 || !S_ISDIR(named.st_mode)) return nullptr;
  if (root[0] == '/') {
    std::lock_guard<std::mutex> g(RootDirLock());
    const auto& kept = CachedRootDir();
    if (kept && kept->given == root && kept->dev == named.st_dev && kept->ino == named.st_ino) return kept;
  }
  std::shared_ptr<const RootDir> fresh = OpenRootDir(root);
  if (fresh && root[0] == '/') {
    std::lock_guard<std::mutex> g(RootDirLock());
    CachedRootDir() = fresh;
  }
  return fresh;
}

// Whether the one-call lookup from "/" applies. A stale answer costs a road,
// never the check: a link on the root's name makes that lookup fail (ELOOP).
bool PlainRootName(const std::string& root) {
  if (root[0] != '/' || !Openat2Usable()) return false;
  {
    std::lock_guard<std::mutex> g(RootDirLock());
    const auto& kept = CachedRootDir();
    if (kept && kept->given == root) return kept->plainName;
  }
  const std::shared_ptr<const RootDir> dir = CurrentRootDir(root);
  return dir && dir->plainName;
}

// What the component walk found at a path's end.
struct Walked {
  bool found = false;    // the end is there
  bool outside = false;  // beyond a last link that leads out, and accepted
  UniqueFd holder;       // owns dir when it is not the root's own folder
  int dir = -1;          // the folder that holds the end (or would), -1 when none is
  std::string name;      // the end's name in it ("." for the folder itself)
  UniqueFd end;          // O_PATH of the end when found
  int error = 0;         // why the end is not there
};

// No ".." is left in what is still to walk: the part not there lies where it
// is written.
bool NoClimbLeft(const std::vector<std::string>& todo) { return std::find(todo.begin(), todo.end(), "..") == todo.end(); }

// The end beyond the last component's link that leads out of the root, which
// the kernel follows from the link's folder: taken only as last allows, and
// judged on what was opened, so a link changed meanwhile gains nothing.
bool OutsideEnd(UniqueFd* linkDir, const std::string& linkName, LastLink last, Walked* w) {
  if (last == LastLink::kRefuse || linkDir->get() < 0) return false;
  UniqueFd end(::openat(linkDir->get(), linkName.c_str(), O_PATH | O_CLOEXEC));
  struct stat st;
  if (end.get() < 0 || ::fstat(end.get(), &st) != 0) return false;
  if (!S_ISCHR(st.st_mode) && !(last == LastLink::kReadable && S_ISREG(st.st_mode))) return false;
  w->holder = std::move(*linkDir);
  w->dir = w->holder.get();
  w->name = linkName;
  w->end = std::move(end);
  w->found = w->outside = true;
  return true;
}

// Follows a normalised logical path from the root's folder as the kernel
// would, one component at a time on descriptors (each opened from the one
// before, never followed by the kernel), links by hand: each existing
// component, links included, must stay inside the root. False when the path
// leads out of it. Nothing that changes the path during or after the walk
// moves what it hands back out of the root.
bool Walk(const RootDir& root, const std::string& norm, LastLink last, Walked* w) {
  std::vector<std::string> todo;
  PushParts(norm, &todo);
  std::vector<UniqueFd> folders;  // below the root's folder, the deepest last
  const auto top = [&] { return folders.empty() ? root.fd : folders.back().get(); };
  const auto holdTop = [&] {
    if (folders.empty()) {
      w->dir = root.fd;
    } else {
      w->holder = std::move(folders.back());
      w->dir = w->holder.get();
    }
  };
  bool inLast = false;  // following the last component's link
  UniqueFd linkDir;     // the folder of that link
  std::string linkName;
  int links = 0;
  while (!todo.empty()) {
    const std::string c = todo.back();
    todo.pop_back();
    if (c == ".") continue;
    if (c == "..") {
      if (folders.empty()) return inLast && OutsideEnd(&linkDir, linkName, last, w);
      folders.pop_back();
      continue;
    }
    const bool lastPart = todo.empty();
    if (!lastPart) {
      const int fd = ::openat(top(), c.c_str(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC);
      if (fd >= 0) {
        folders.emplace_back(fd);
        continue;
      }
      if (errno != ENOTDIR) {
        w->error = errno;
        return NoClimbLeft(todo);
      }
      // A link, or a file with more below it: looked at as it is.
    }
    UniqueFd obj(::openat(top(), c.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (obj.get() < 0) {
      // The rest is not there (yet): it lies where it is written, unless a
      // link's target climbs back from it.
      w->error = errno;
      if (lastPart) {
        holdTop();
        w->name = c;
      }
      return NoClimbLeft(todo);
    }
    struct stat st;
    if (::fstat(obj.get(), &st) != 0) return false;
    if (!S_ISLNK(st.st_mode)) {
      if (!lastPart) {
        w->error = ENOTDIR;
        return NoClimbLeft(todo);
      }
      holdTop();
      w->name = c;
      w->end = std::move(obj);
      w->found = true;
      return true;
    }
    if (++links > 40) {
      w->error = ELOOP;
      return false;
    }
    if (lastPart) {
      inLast = true;
      linkDir = UniqueFd(::fcntl(top(), F_DUPFD_CLOEXEC, 0));
      linkName = c;
    }
    const std::string target = ReadLinkFd(obj.get());
    if (target.empty()) return false;
    if (target[0] != '/') {
      PushParts(target, &todo);
      continue;
    }
    // An absolute target is a host path: inside only under the root.
    std::string rest;
    if (Within(target, root.real)) {
      rest = target.substr(root.real.size());
    } else if (Within(target, root.given)) {
      rest = target.substr(root.given.size());
    } else {
      return inLast && OutsideEnd(&linkDir, linkName, last, w);
    }
    folders.clear();
    PushParts(rest, &todo);
  }
  // The path ends on a folder the walk holds (the root's "/", or a "..").
  holdTop();
  w->name = ".";
  w->end = UniqueFd(::openat(w->dir, ".", O_PATH | O_CLOEXEC));
  w->found = w->end.get() >= 0;
  return true;
}

// The check under a root, with what it saw of the path's end.
bool CheckUnderRoot(const std::string& root, const std::string& norm, LastLink last, Presence* found) {
  // One lookup from "/" that follows no link at all cannot leave the root's
  // name: most paths are settled so.
  const bool fromSlash = PlainRootName(root);
  if (fromSlash) {
    const int fd = Openat2(AT_FDCWD, HostOf(root, norm).c_str(), O_PATH | O_CLOEXEC, 0, kNoLinks);
    if (fd >= 0) {
      ::close(fd);
      *found = Presence::kThere;
      return true;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
      *found = Presence::kNotThere;
      return true;
    }
    if (!Unsettled(errno)) return true;  // stopped before any link (no search right)
  }
  const std::shared_ptr<const RootDir> dir = CurrentRootDir(root);
  if (!dir) return true;  // no root folder: nothing in it can be a link
  if (Openat2Usable() && !fromSlash) {
    // A link on the root's own name: the same one lookup that follows no
    // link, from the root's folder. Not there means not there here too; only
    // a link below the root is left to the roads that follow links.
    const int fd = Openat2(dir->fd, RelativeOf(norm).c_str(), O_PATH | O_CLOEXEC, 0, kNoLinks | kBeneath);
    if (fd >= 0) {
      ::close(fd);
      *found = Presence::kThere;
      return true;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
      *found = Presence::kNotThere;
      return true;
    }
    if (!Unsettled(errno)) return true;
  }
  // The confined lookup from the root's folder: links that stay inside.
  if (Openat2Usable()) {
    const int fd = Openat2(dir->fd, RelativeOf(norm).c_str(), O_PATH | O_CLOEXEC, 0, kBeneath);
    if (fd >= 0) {
      ::close(fd);
      *found = Presence::kThere;
      return true;
    }
  }
  Walked w;
  if (!Walk(*dir, norm, last, &w)) return false;
  // A closing "/" asks for a folder, as it does of the call that follows.
  struct stat st;
  const bool there = w.found && (norm.back() != '/' || (::fstat(w.end.get(), &st) == 0 && S_ISDIR(st.st_mode)));
  *found = there ? Presence::kThere : Presence::kNotThere;
  return true;
}

// A normalised path's folder and its last name, a closing "/" left out (the
// root's own name is "." in "/").
void SplitLast(const std::string& norm, std::string* folder, std::string* name) {
  std::string path = norm;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  *name = path == "/" ? "." : path.substr(slash + 1);
  *folder = slash == 0 ? "/" : path.substr(0, slash);
}

// The path from the walk opened with flags: the last component not followed
// by the kernel (the walk has followed it), an accepted end outside opened
// again from what the walk judged.
int OpenByWalk(const RootDir& root, const std::string& norm, int flags, mode_t mode, LastLink last) {
  const bool follow = (flags & O_NOFOLLOW) == 0 && !((flags & O_CREAT) && (flags & O_EXCL));
  std::string path = norm, name;
  // Not followed: the folder is walked, and the name is the open's own.
  if (!follow) SplitLast(norm, &path, &name);
  const int folderOnly = norm.size() > 1 && norm.back() == '/' && !(flags & O_CREAT) ? O_DIRECTORY : 0;
  // A name that turns into a link between the walk and the open is walked
  // again; one that keeps turning fails.
  for (int tries = 0; tries < 3; ++tries) {
    Walked w;
    if (!Walk(root, path, follow ? last : LastLink::kRefuse, &w)) {
      errno = ENOENT;
      return -1;
    }
    int dir = w.dir;
    std::string at = w.name;
    if (!follow) {
      if (!w.found || w.outside) {
        errno = w.found ? ENOENT : (w.error != 0 ? w.error : ENOENT);
        return -1;
      }
      dir = w.end.get();
      at = name;
    } else if (w.outside) {
      if (flags & O_PATH) return w.end.Release();
      const int again = flags & ~(O_CREAT | O_EXCL | O_NOFOLLOW | O_TRUNC);
      const int fd = ::open(("/proc/self/fd/" + std::to_string(w.end.get())).c_str(), again);
      if (fd >= 0 || errno != ENOENT) return fd;
      // No /proc: the link opened from its folder, kept only if it is what
      // was judged.
      UniqueFd opened(::openat(w.dir, w.name.c_str(), again));
      struct stat a, b;
      if (opened.get() < 0) return -1;
      if (::fstat(opened.get(), &a) != 0 || ::fstat(w.end.get(), &b) != 0 || a.st_dev != b.st_dev ||
          a.st_ino != b.st_ino) {
        errno = ENOENT;
        return -1;
      }
      return opened.Release();
    } else if (dir < 0) {
      errno = w.error != 0 ? w.error : ENOENT;
      return -1;
    }
    const int fd = ::openat(dir, at.c_str(), flags | O_NOFOLLOW | folderOnly, mode);
    if (fd >= 0) {
      if (!follow || !(flags & O_PATH)) return fd;
      // O_PATH with O_NOFOLLOW opens a link itself.
      struct stat st;
      if (::fstat(fd, &st) == 0 && !S_ISLNK(st.st_mode)) return fd;
      ::close(fd);
    } else if (errno != ELOOP || !follow) {
      return -1;
    }
  }
  errno = ELOOP;
  return -1;
}

// The open under a root through the roads of the check: the one call from
// "/" with no link on the way, the kernel's confined lookup from the root's
// folder, the walk.
int OpenUnderRoot(const std::string& root, const std::string& norm, int flags, mode_t mode, LastLink last) {
  if (PlainRootName(root)) {
    const int fd = Openat2(AT_FDCWD, HostOf(root, norm).c_str(), flags, mode, kNoLinks);
    if (fd >= 0 || !Unsettled(errno)) return fd;
  }
  const std::shared_ptr<const RootDir> dir = CurrentRootDir(root);
  if (!dir) {
    errno = ENOENT;
    return -1;
  }
  if (Openat2Usable()) {
    const int fd = Openat2(dir->fd, RelativeOf(norm).c_str(), flags, mode, kBeneath);
    if (fd >= 0 || !Unsettled(errno)) return fd;
  }
  return OpenByWalk(*dir, norm, flags, mode, last);
}

// A descriptor opened to write is kept only when it is no regular file of
// more than one name; it is then cut when the caller asked to.
int KeptIfOneName(int fd, bool truncate, bool writable) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    UniqueFd drop(fd);
    return -1;
  }
  if (SecondName(st)) {
    UniqueFd drop(fd);
    errno = EMLINK;
    return -1;
  }
  if (truncate && writable && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    UniqueFd drop(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::string RootPrefix() {
  const char* root = std::getenv("QUVO_ROOT");
  if (root == nullptr || root[0] == '\0') return std::string();
  std::string r(root);
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

bool HasRoot() { return !RootPrefix().empty(); }

bool NormaliseLogical(const std::string& logical, std::string* out) {
  // One pass into the result, no list of parts: every file call under a root
  // comes through here.
  std::string r;
  r.reserve(logical.size() + 1);
  const size_t n = logical.size();
  size_t i = 0;
  while (i < n) {
    while (i < n && logical[i] == '/') ++i;
    size_t j = logical.find('/', i);
    if (j == std::string::npos) j = n;
    const size_t len = j - i;
    if (len == 0 || (len == 1 && logical[i] == '.')) {
      // skip
    } else if (len == 2 && logical[i] == '.' && logical[i + 1] == '.') {
      if (r.empty()) return false;
      r.erase(r.rfind('/'));
    } else {
      r += '/';
      r.append(logical, i, len);
    }
    i = j;
  }
  if (r.empty()) r = "/";
  // Keep a trailing slash: callers use it to mean "a folder" ("/mnt/usb/POCT/").
  if (logical.size() > 1 && logical.back() == '/' && r != "/") r += "/";
  *out = std::move(r);
  return true;
}

bool NormaliseUnderRoot(const std::string& logical, std::string* out) {
  return !logical.empty() && NormaliseLogical(logical[0] == '/' ? logical : "/" + logical, out);
}

bool ResolveChecked(const std::string& logical, std::string* out, LastLink last) {
  return ResolveChecked(logical, out, last, nullptr);
}

bool ResolveChecked(const std::string& logical, std::string* out, LastLink last, Presence* found) {
  if (found != nullptr) *found = Presence::kUnsettled;
  std::string root = RootPrefix();
  if (root.empty() || logical.empty()) {
    *out = logical;
    return true;
  }
  // Under a root a relative path is taken from the root's "/", as the command
  // seam takes file operands.
  std::string norm;
  Presence seen = Presence::kUnsettled;
  if (!NormaliseUnderRoot(logical, &norm) ||
      !CheckUnderRoot(root, norm, last, &seen)) {
    out->clear();
    return false;
  }
  if (found != nullptr) *found = seen;
  *out = HostOf(root, norm);
  return true;
}

std::string Resolve(const std::string& logical, LastLink last) {
  std::string out;
  ResolveChecked(logical, &out, last);
  return out;
}

std::string ToLogical(const std::string& hostPath) {
  std::string root = RootPrefix();
  if (root.empty()) return hostPath;
  if (hostPath == root) return "/";
  if (hostPath.compare(0, root.size(), root) == 0 && hostPath.size() > root.size() &&
      hostPath[root.size()] == '/')
    return hostPath.substr(root.size());
  return std::string();
}

int OpenChecked(const std::string& logical, int flags, mode_t mode, LastLink last) {
  const std::string root = RootPrefix();
  if (root.empty()) return ::open(logical.c_str(), flags, mode);
  std::string norm;
  if (!NormaliseUnderRoot(logical, &norm)) {
    errno = ENOENT;
    return -1;
  }
  // Opened to write without O_TRUNC: the file is cut only once it is known
  // to have one name.
  const bool writable = (flags & O_ACCMODE) != O_RDONLY;
  const bool truncate = (flags & O_TRUNC) != 0;
  const int fd = OpenUnderRoot(root, norm, truncate ? flags & ~O_TRUNC : flags, mode, last);
  if (fd < 0 || !(writable || truncate)) return fd;
  return KeptIfOneName(fd, truncate, writable);
}

bool LocateChecked(const std::string& logical, Place* place, int folderFlags, bool nameOnly) {
  const std::string root = RootPrefix();
  if (root.empty()) {
    place->folder_ = UniqueFd();
    place->name_ = logical;
    return true;
  }
  std::string norm;
  if (!NormaliseUnderRoot(logical, &norm)) {
    errno = ENOENT;
    return false;
  }
  while (norm.size() > 1 && norm.back() == '/') norm.pop_back();
  std::string folder, name;
  SplitLast(norm, &folder, &name);
  const int dir = OpenUnderRoot(root, folder, folderFlags | O_DIRECTORY | O_CLOEXEC, 0, LastLink::kRefuse);
  if (dir < 0) return false;
  UniqueFd held(dir);
  // A name that is a link must not lead out (the callers make, rename and
  // remove names; none follows it, so the answer is policy, not safety).
  struct stat st;
  if (!nameOnly && name != "." && ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    Presence seen;
    if (!CheckUnderRoot(root, norm, LastLink::kRefuse, &seen)) {
      errno = ENOENT;
      return false;
    }
  }
  place->folder_ = std::move(held);
  place->name_ = std::move(name);
  return true;
}

}  // namespace host
