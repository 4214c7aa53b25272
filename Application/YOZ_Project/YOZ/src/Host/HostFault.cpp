/*
 * Keeps a mutex-guarded table of armed points, which Arm fills and Hit counts down.
 */
#include "HostFault.h"

#include <map>
#include <mutex>

namespace host {
namespace fault {
namespace {
struct Armed {
  int skip;
  int count;
};
std::mutex& Lock() {
  static std::mutex m;
  return m;
}
std::map<std::string, Armed>& Table() {
  static std::map<std::string, Armed> t;
  return t;
}
}  // namespace

void Arm(const std::string& point, int nth, int count) {
  std::lock_guard<std::mutex> g(Lock());
  // Arming a point again replaces its counts; nth 3 stores skip 2, so two hits pass and the third
  // fails.
  Table()[point] = Armed{nth > 0 ? nth - 1 : 0, count > 0 ? count : 1};
}

void Clear() {
  std::lock_guard<std::mutex> g(Lock());
  Table().clear();
}

bool Hit(const std::string& point) {
  std::lock_guard<std::mutex> g(Lock());
  auto it = Table().find(point);
  if (it == Table().end()) return false;
  if (it->second.skip > 0) {
    --it->second.skip;
    return false;
  }
  // The last failure erases the entry, so later hits pass.
  if (--it->second.count <= 0) Table().erase(it);
  return true;
}

}  // namespace fault
}  // namespace host
