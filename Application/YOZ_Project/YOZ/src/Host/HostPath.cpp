#include "HostPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#if defined(SYS_openat2) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#define QUVO_HAVE_OPENAT2 1
#endif

namespace host {

namespace {

// The root's own host path with its links resolved; "" while it is not there.
// Kept for an absolute root (a relative one moves with the working folder).
std::string RealRoot(const std::string& root) {
  thread_local std::string given, real;
  if (!real.empty() && given == root) return real;
  char* r = ::realpath(root.c_str(), nullptr);
  if (r == nullptr) return std::string();
  std::string found = r;
  std::free(r);
  if (root[0] == '/') {
    given = root;
    real = found;
  }
  return found;
}

bool Within(const std::string& path, const std::string& dir) {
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

std::string ReadLink(const std::string& path) {
  std::string buf(256, '\0');
  while (buf.size() <= 65536) {
    const ssize_t n = ::readlink(path.c_str(), &buf[0], buf.size());
    if (n <= 0) return std::string();
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
  return std::string();
}

// What a last component's link that leads out of the root ends at.
bool EndAccepted(const std::string& hostPath, LastLink last) {
  if (last == LastLink::kRefuse) return false;
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0) return false;
  if (S_ISCHR(st.st_mode)) return true;
  return last == LastLink::kReadable && S_ISREG(st.st_mode);
}

// Follows a normalised logical path from the root as the kernel will: each
// existing component, links included, must stay inside the root.
bool StaysInRoot(const std::string& root, const std::string& norm, LastLink last) {
  const std::string real = RealRoot(root);
  if (real.empty()) return true;  // no root folder: nothing in it can be a link
  std::vector<std::string> todo;
  PushParts(norm, &todo);
  std::string pos = real;
  bool inLast = false;  // following the last component's link
  int links = 0;
  while (!todo.empty()) {
    const std::string c = todo.back();
    todo.pop_back();
    if (c == ".") continue;
    if (c == "..") {
      if (pos == real) return inLast && EndAccepted(root + norm, last);
      pos.erase(pos.find_last_of('/'));
      if (pos.empty()) pos = "/";
      continue;
    }
    const std::string next = (pos == "/" ? "" : pos) + "/" + c;
    struct stat st;
    if (::lstat(next.c_str(), &st) != 0) {
      // The rest is not there (yet): it lies where it is written, unless a
      // link's target climbs back from it.
      return std::find(todo.begin(), todo.end(), "..") == todo.end();
    }
    if (!S_ISLNK(st.st_mode)) {
      pos = next;
      continue;
    }
    if (++links > 40) return false;
    if (todo.empty()) inLast = true;
    const std::string target = ReadLink(next);
    if (target.empty()) return false;
    if (target[0] == '/') {
      // An absolute target is a host path: inside only under the root.
      std::string rest;
      if (Within(target, real)) {
        rest = target.substr(real.size());
      } else if (Within(target, root)) {
        rest = target.substr(root.size());
      } else {
        return inLast && EndAccepted(root + norm, last);
      }
      pos = real;
      PushParts(rest, &todo);
    } else {
      PushParts(target, &todo);
    }
  }
  return true;
}

#ifdef QUVO_HAVE_OPENAT2
// The kernel's confined lookup: most paths are settled in one call from a
// descriptor of the root, which refuses any resolution that would leave it.
// What it refuses (absolute links, a ".." above the root, the accepted
// last-component links, a kernel or filter without openat2) goes to the walk.

// The root's folder, opened once and kept while QUVO_ROOT names it.
struct RootDir {
  std::string given;
  int fd = -1;
  RootDir(const std::string& g, int f) : given(g), fd(f) {}
  ~RootDir() { ::close(fd); }
};

std::mutex& RootDirLock() {
  static std::mutex m;
  return m;
}
std::shared_ptr<const RootDir>& CachedRootDir() {
  static std::shared_ptr<const RootDir> dir;
  return dir;
}
// Set once the kernel (or a seccomp filter) refuses openat2 itself.
std::atomic<bool> g_noOpenat2{false};

// A relative root moves with the working folder: never kept.
std::shared_ptr<const RootDir> RootDirOf(const std::string& root) {
  if (root[0] != '/') return nullptr;
  {
    std::lock_guard<std::mutex> g(RootDirLock());
    const auto& cached = CachedRootDir();
    if (cached && cached->given == root) return cached;
  }
  const int fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto dir = std::make_shared<const RootDir>(root, fd);
  std::lock_guard<std::mutex> g(RootDirLock());
  CachedRootDir() = dir;
  return dir;
}

// A kept descriptor whose folder is no longer the one QUVO_ROOT names (the
// root removed and made again) is let go, so the next call opens the new one.
void ForgetIfReplaced(const RootDir& dir) {
  struct stat kept, named;
  if (::fstat(dir.fd, &kept) == 0 && ::stat(dir.given.c_str(), &named) == 0 && kept.st_dev == named.st_dev &&
      kept.st_ino == named.st_ino)
    return;
  std::lock_guard<std::mutex> g(RootDirLock());
  if (CachedRootDir().get() == &dir) CachedRootDir().reset();
}

int OpenBeneath(int dirFd, const char* relative, int flags) {
  struct open_how how = {};
  how.flags = static_cast<__u64>(O_PATH | O_CLOEXEC | flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, dirFd, relative, &how, sizeof how);
  if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == EINVAL || errno == E2BIG))
    g_noOpenat2.store(true, std::memory_order_relaxed);
  return static_cast<int>(fd);
}

// kThere when the kernel finds the whole of a normalised logical path
// beneath the root's folder, links followed; kNotThere when it finds its
// folder so and the last component is not there (a file about to be made);
// kUnsettled otherwise: the walk decides. (System calls cost more than path
// components here: an existing path is settled in one lookup and its close.)
Presence KernelFindsBeneath(const RootDir& dir, const std::string& norm) {
  std::string rel(norm, 1);
  if (rel.empty()) return Presence::kThere;
  // A closing "/" asks for a folder, as it does of the call that follows.
  const int fd = OpenBeneath(dir.fd, rel.c_str(), 0);
  if (fd >= 0) {
    ::close(fd);
    return Presence::kThere;
  }
  if (errno != ENOENT) return Presence::kUnsettled;
  while (!rel.empty() && rel.back() == '/') rel.pop_back();
  const size_t slash = rel.rfind('/');
  int folder = dir.fd;
  const char* name = rel.c_str();
  if (slash != std::string::npos) {
    rel[slash] = '\0';
    folder = OpenBeneath(dir.fd, rel.c_str(), O_DIRECTORY);
    if (folder < 0) return Presence::kUnsettled;
    name += slash + 1;
  }
  struct stat st;
  // A dangling link there is the walk's to judge.
  bool absent = ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
  if (folder != dir.fd) {
    ::close(folder);
  } else if (absent) {
    // Right below the root: a kept folder removed since holds no name at all.
    absent = ::fstat(dir.fd, &st) == 0 && st.st_nlink > 0;
  }
  return absent ? Presence::kNotThere : Presence::kUnsettled;
}

Presence FoundBeneath(const std::string& root, const std::string& norm) {
  if (g_noOpenat2.load(std::memory_order_relaxed)) return Presence::kUnsettled;
  const std::shared_ptr<const RootDir> dir = RootDirOf(root);
  if (!dir) return Presence::kUnsettled;
  const Presence found = KernelFindsBeneath(*dir, norm);
  if (found == Presence::kUnsettled) ForgetIfReplaced(*dir);
  return found;
}
#else
Presence FoundBeneath(const std::string&, const std::string&) { return Presence::kUnsettled; }
#endif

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
  // seam takes file operands: the process's working folder lies outside it.
  std::string norm;
  if (!NormaliseLogical(logical[0] == '/' ? logical : "/" + logical, &norm)) {
    out->clear();
    return false;
  }
  const Presence kernel = FoundBeneath(root, norm);
  if (kernel == Presence::kUnsettled && !StaysInRoot(root, norm, last)) {
    out->clear();
    return false;
  }
  if (found != nullptr) *found = kernel;
  *out = (norm == "/") ? root : root + norm;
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

}  // namespace host
