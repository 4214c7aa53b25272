#include "HostPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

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
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= logical.size()) {
    size_t j = logical.find('/', i);
    if (j == std::string::npos) j = logical.size();
    std::string seg = logical.substr(i, j - i);
    if (seg.empty() || seg == ".") {
      // skip
    } else if (seg == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else {
      parts.push_back(seg);
    }
    i = j + 1;
  }
  std::string r;
  for (const auto& p : parts) r += "/" + p;
  if (r.empty()) r = "/";
  // Keep a trailing slash: callers use it to mean "a folder" ("/mnt/usb/POCT/").
  if (logical.size() > 1 && logical.back() == '/' && r != "/") r += "/";
  *out = r;
  return true;
}

bool ResolveChecked(const std::string& logical, std::string* out, LastLink last) {
  std::string root = RootPrefix();
  if (root.empty() || logical.empty()) {
    *out = logical;
    return true;
  }
  // Under a root a relative path is taken from the root's "/", as the command
  // seam takes file operands: the process's working folder lies outside it.
  std::string norm;
  if (!NormaliseLogical(logical[0] == '/' ? logical : "/" + logical, &norm) || !StaysInRoot(root, norm, last)) {
    out->clear();
    return false;
  }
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
