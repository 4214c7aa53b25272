#include "HostPath.h"

#include <cstdlib>
#include <vector>

namespace host {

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

bool ResolveChecked(const std::string& logical, std::string* out) {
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
  *out = (norm == "/") ? root : root + norm;
  return true;
}

std::string Resolve(const std::string& logical) {
  std::string out;
  ResolveChecked(logical, &out);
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
