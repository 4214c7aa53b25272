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
}  // namespace

int Open(const std::string& logical, int flags, mode_t mode) {
  std::string p;
  const bool reads = (flags & O_ACCMODE) == O_RDONLY && (flags & (O_CREAT | O_TRUNC)) == 0;
  if (!R(logical, &p, reads ? LastLink::kReadable : LastLink::kDevice)) return -1;
  return ::open(p.c_str(), flags, mode);
}

FILE* Fopen(const std::string& logical, const char* mode) {
  std::string p;
  const bool reads = std::string(mode).find_first_of("wa+") == std::string::npos;
  if (!R(logical, &p, reads ? LastLink::kReadable : LastLink::kDevice)) return nullptr;
  return ::fopen(p.c_str(), mode);
}

int Stat(const std::string& logical, struct stat* st) {
  std::string p;
  if (!R(logical, &p, LastLink::kReadable)) return -1;
  return ::stat(p.c_str(), st);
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
  std::string p;
  if (!R(logical, &p, LastLink::kRefuse)) return -1;
  return ::mkdir(p.c_str(), mode);
}

bool MkdirP(const std::string& logical, mode_t mode) {
  std::string p;
  if (!R(logical, &p, LastLink::kRefuse)) return false;
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec) return false;
  ::chmod(p.c_str(), mode);
  return fs::is_directory(p, ec);
}

int Unlink(const std::string& logical) {
  std::string p;
  if (!R(logical, &p, LastLink::kRefuse)) return -1;
  if (fault::Hit("remove")) {
    errno = EBUSY;
    return -1;
  }
  return ::unlink(p.c_str());
}

int Rename(const std::string& from, const std::string& to) {
  std::string a, b;
  if (!R(from, &a, LastLink::kRefuse) || !R(to, &b, LastLink::kRefuse)) return -1;
  return ::rename(a.c_str(), b.c_str());
}

DIR* Opendir(const std::string& logical) {
  std::string p;
  if (!R(logical, &p)) return nullptr;
  return ::opendir(p.c_str());
}

int Mkfifo(const std::string& logical, mode_t mode) {
  std::string p;
  if (!R(logical, &p, LastLink::kRefuse)) return -1;
  return ::mkfifo(p.c_str(), mode);
}

int Statfs(const std::string& logical, struct statfs* st) {
  std::string p;
  if (!R(logical, &p)) return -1;
  return ::statfs(p.c_str(), st);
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
  std::string p;
  if (!R(logical, &p, LastLink::kRefuse)) return false;
  SaveTurn turn(p);
  std::string tmp = p + ".tmp";
  // A stale temporary may be a symbolic link or have another owner's mode:
  // start from a fresh file.
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_EXCL | O_NOFOLLOW;
  int fd = ::open(tmp.c_str(), flags, mode);
  if (fd < 0 && errno == EEXIST) {
    ::unlink(tmp.c_str());
    fd = ::open(tmp.c_str(), flags, mode);
  }
  if (fd < 0) return false;
  ::fchmod(fd, mode);  // the umask must not widen or narrow what the caller asked
  bool ok = !fault::Hit("write") && WriteAll(fd, data.data(), data.size());
  ok = ok && !fault::Hit("fsync") && ::fsync(fd) == 0;
  ::close(fd);
  if (ok && check) {
    std::string back;
    int rfd = ::open(tmp.c_str(), O_RDONLY | O_NOFOLLOW);
    ok = rfd >= 0 && PreadAll(rfd, data.size(), &back);
    if (rfd >= 0) ::close(rfd);
    ok = ok && check(back);
  }
  ok = ok && !fault::Hit("rename") && ::rename(tmp.c_str(), p.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself must reach the disk: sync the folder.
  std::string dir = fs::path(p).parent_path().string();
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

int RemoveStaleTemporaries(const std::string& logical) {
  std::string p;
  if (!R(logical, &p, LastLink::kRefuse)) return 0;
  SaveTurn turn(p);
  fs::path file(p);
  std::string dir = file.parent_path().string();
  std::string prefix = file.filename().string() + ".tmp";
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return 0;
  std::vector<std::string> stale;
  while (struct dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n.compare(0, prefix.size(), prefix) != 0) continue;
    std::string rest = n.substr(prefix.size());
    bool pidForm = rest.size() > 1 && rest[0] == '.' &&
                   rest.find_first_not_of("0123456789", 1) == std::string::npos;
    if (rest.empty() || pidForm) stale.push_back(n);
  }
  ::closedir(d);
  int removed = 0;
  for (const auto& n : stale)
    if (::unlink((fs::path(dir) / n).c_str()) == 0) ++removed;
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

// Half of a file's bytes at the target: what a disk that fills up part way
// leaves of a copy.
void CutCopy(const std::string& from, const std::string& to) {
  if (HardLinked(to)) return;
  const int in = ::open(from.c_str(), O_RDONLY);
  std::string bytes;
  const bool read = in >= 0 && ReadFd(in, &bytes);
  if (in >= 0) ::close(in);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (read && out >= 0) WriteAll(out, bytes.data(), bytes.size() / 2);
  if (out >= 0) ::close(out);
}

// One regular file (host paths); the "disk-full" point cuts it and fails.
bool CopyFileBytes(const std::string& from, const std::string& to) {
  if (HardLinked(to)) return false;
  if (fault::Hit("disk-full")) {
    CutCopy(from, to);
    return false;
  }
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

// A folder's tree, entry by entry on logical paths, so that every entry read
// and every one written is checked against the root. A link is copied as a
// link (as cp -r does) where it leads nowhere outside the root, at either
// place; the tree goes on after an entry that fails, and the copy fails.
bool CopyTree(const std::string& from, const std::string& to, bool top) {
  std::string a, b;
  if (!R(from, &a, LastLink::kRefuse) || !R(to, &b, LastLink::kRefuse)) return false;
  struct stat st;
  if ((top ? ::stat(a.c_str(), &st) : ::lstat(a.c_str(), &st)) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    struct stat dst;
    if (::lstat(b.c_str(), &dst) != 0) {
      if (::mkdir(b.c_str(), st.st_mode & 07777) != 0) return false;
    } else if (!S_ISDIR(dst.st_mode)) {
      return false;
    }
    bool ok = true;
    for (const std::string& name : ListDir(from))
      if (!CopyTree(Join(from, name), Join(to, name), false)) ok = false;
    return ok;
  }
  if (S_ISREG(st.st_mode)) return CopyFileBytes(a, b);
  if (!S_ISLNK(st.st_mode)) return false;
  std::error_code ec;
  const fs::path target = fs::read_symlink(a, ec);
  if (ec) return false;
  struct stat dst;
  if (::lstat(b.c_str(), &dst) == 0 && (S_ISDIR(dst.st_mode) || ::unlink(b.c_str()) != 0)) return false;
  if (::symlink(target.c_str(), b.c_str()) != 0) return false;
  std::string there;
  if (ResolveChecked(to, &there, LastLink::kRefuse)) return true;
  ::unlink(b.c_str());  // from its new place it would lead out of the root
  return false;
}

}  // namespace

bool CopyPath(const std::string& from, const std::string& to, bool recursive) {
  std::string a;
  if (!R(from, &a, LastLink::kRefuse)) return false;
  struct stat st;
  if (::stat(a.c_str(), &st) != 0) return false;
  // "cp x existing-dir" puts x inside existing-dir, as cp does.
  const std::string target = IsDir(to) ? Join(to, BaseName(from)) : to;
  if (S_ISDIR(st.st_mode)) return recursive && CopyTree(from, target, true);
  std::string b;
  if (!R(target, &b, LastLink::kRefuse)) return false;
  return CopyFileBytes(a, b);
}

bool MovePath(const std::string& from, const std::string& to) {
  std::string a, b;
  const std::string target = IsDir(to) ? Join(to, BaseName(from)) : to;
  if (!R(from, &a, LastLink::kRefuse) || !R(target, &b, LastLink::kRefuse)) return false;
  struct stat st;
  if (::lstat(a.c_str(), &st) != 0) return false;
  // A file moved to a disk that fills up: half of it lands, the source stays.
  if (!S_ISDIR(st.st_mode) && fault::Hit("disk-full")) {
    CutCopy(a, b);
    return false;
  }
  if (::rename(a.c_str(), b.c_str()) == 0) return true;
  return CopyPath(from, target, true) && RemovePath(from, true);
}

bool RemovePath(const std::string& logical, bool recursive) {
  std::string p;
  if (!R(logical, &p, LastLink::kRefuse)) return false;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(p, ec))) return false;
  if (fault::Hit("remove")) return false;
  if (recursive) {
    fs::remove_all(p, ec);
  } else {
    fs::remove(p, ec);
  }
  return !ec;
}

bool HardLinked(const std::string& hostPath) {
  struct stat st;
  return HasRoot() && ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

std::vector<std::string> ListDir(const std::string& logical) {
  std::vector<std::string> names;
  DIR* d = Opendir(logical);
  if (d == nullptr) return names;
  while (struct dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace host
