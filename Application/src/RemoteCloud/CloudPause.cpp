#include "CloudPause.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace cloud {

namespace {
std::atomic<int> g_scale{100};
}

void Pause(int ms) {
  const long scaled = static_cast<long>(ms) * g_scale.load() / 100;
  if (scaled > 0) std::this_thread::sleep_for(std::chrono::milliseconds(scaled));
}

void SetPauseScale(int percent) { g_scale.store(percent < 0 ? 0 : percent); }
int PauseScale() { return g_scale.load(); }

}  // namespace cloud
