// Messages per second and post-to-handler latency of the bus (16-byte payload,
// posted from a worker thread, handled on the dispatching thread), beside a
// bare AF_UNIX datagram pair doing the same write and read in the same run.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CYozMessageCenter.h"

namespace {

const int kCount = 200000;
const int kId = 500;

int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Payload {
  int64_t sentNs;
  int64_t seq;
};
static_assert(sizeof(Payload) == 16, "16-byte payload");

struct Result {
  double perSecond;
  double medianUs;
  double p99Us;
};

Result Summarise(std::vector<int64_t>& lat, int64_t elapsedNs) {
  std::sort(lat.begin(), lat.end());
  Result r;
  r.perSecond = static_cast<double>(lat.size()) * 1e9 / static_cast<double>(elapsedNs);
  r.medianUs = static_cast<double>(lat[lat.size() / 2]) / 1000.0;
  r.p99Us = static_cast<double>(lat[lat.size() * 99 / 100]) / 1000.0;
  return r;
}

class Sink : public YOZ::CYozThreadDev {
 public:
  void ThreadMessageHandle(YOZ::CYozMessage* m) override {
    Payload p;
    std::memcpy(&p, m->GetData(), sizeof p);
    lat.push_back(NowNs() - p.sentNs);
  }
  std::vector<int64_t> lat;
};

Result RunBus() {
  Sink sink;
  YOZ::CYozMessageCenter::SubscribeMessage(sink, kId);
  sink.lat.reserve(kCount);
  int64_t start = NowNs();
  std::thread poster([] {
    for (int i = 0; i < kCount; ++i) {
      Payload p{NowNs(), i};
      YOZ::CYozMessageCenter::SendMessage(kId, sizeof p, reinterpret_cast<const char*>(&p));
    }
  });
  int fd = YOZ::CYozMessageCenter::_m_arrSocket[0];
  while (sink.lat.size() < static_cast<size_t>(kCount)) {
    struct pollfd pfd = {fd, POLLIN, 0};
    if (poll(&pfd, 1, 100) > 0) YOZ::CYozMessageCenter::_HandleMessage(fd, nullptr);
    if (sink.lat.size() % 1024 == 0) YOZ::CYozMessageBox::EmptyRecycleQueue();
  }
  int64_t elapsed = NowNs() - start;
  poster.join();
  YOZ::CYozMessageBox::EmptyRecycleQueue();
  YOZ::CYozMessageCenter::UnsubscribeMessage(sink, kId);
  return Summarise(sink.lat, elapsed);
}

Result RunBare() {
  int sv[2];
  socketpair(AF_UNIX, SOCK_DGRAM, 0, sv);
  int size = 65535;
  for (int s : sv) {
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  std::vector<int64_t> lat;
  lat.reserve(kCount);
  int64_t start = NowNs();
  std::thread poster([&] {
    for (int i = 0; i < kCount; ++i) {
      Payload p{NowNs(), i};
      if (send(sv[1], &p, sizeof p, 0) < 0) break;
    }
  });
  while (lat.size() < static_cast<size_t>(kCount)) {
    struct pollfd pfd = {sv[0], POLLIN, 0};
    if (poll(&pfd, 1, 100) <= 0) continue;
    Payload p;
    if (recv(sv[0], &p, sizeof p, 0) == sizeof p) lat.push_back(NowNs() - p.sentNs);
  }
  int64_t elapsed = NowNs() - start;
  poster.join();
  close(sv[0]);
  close(sv[1]);
  return Summarise(lat, elapsed);
}

// One message in flight at a time: the pure post-to-handler delay.
Result PingPongBus(int n) {
  Sink sink;
  YOZ::CYozMessageCenter::SubscribeMessage(sink, kId);
  std::atomic<int> handled{0};
  int fd = YOZ::CYozMessageCenter::_m_arrSocket[0];
  int64_t start = NowNs();
  std::thread poster([&] {
    for (int i = 0; i < n; ++i) {
      Payload p{NowNs(), i};
      YOZ::CYozMessageCenter::SendMessage(kId, sizeof p, reinterpret_cast<const char*>(&p));
      while (handled.load() <= i) std::this_thread::yield();
    }
  });
  while (sink.lat.size() < static_cast<size_t>(n)) {
    struct pollfd pfd = {fd, POLLIN, 0};
    if (poll(&pfd, 1, 100) > 0) {
      YOZ::CYozMessageCenter::_HandleMessage(fd, nullptr);
      handled.store(static_cast<int>(sink.lat.size()));
      if (sink.lat.size() % 1024 == 0) YOZ::CYozMessageBox::EmptyRecycleQueue();
    }
  }
  int64_t elapsed = NowNs() - start;
  poster.join();
  YOZ::CYozMessageBox::EmptyRecycleQueue();
  YOZ::CYozMessageCenter::UnsubscribeMessage(sink, kId);
  return Summarise(sink.lat, elapsed);
}

Result PingPongBare(int n) {
  int sv[2];
  socketpair(AF_UNIX, SOCK_DGRAM, 0, sv);
  std::vector<int64_t> lat;
  std::atomic<int> handled{0};
  int64_t start = NowNs();
  std::thread poster([&] {
    for (int i = 0; i < n; ++i) {
      Payload p{NowNs(), i};
      send(sv[1], &p, sizeof p, 0);
      while (handled.load() <= i) std::this_thread::yield();
    }
  });
  while (lat.size() < static_cast<size_t>(n)) {
    struct pollfd pfd = {sv[0], POLLIN, 0};
    if (poll(&pfd, 1, 100) <= 0) continue;
    Payload p;
    if (recv(sv[0], &p, sizeof p, 0) == sizeof p) lat.push_back(NowNs() - p.sentNs);
    handled.store(static_cast<int>(lat.size()));
  }
  int64_t elapsed = NowNs() - start;
  poster.join();
  close(sv[0]);
  close(sv[1]);
  return Summarise(lat, elapsed);
}

}  // namespace

int main() {
  YOZ::YozInit("");
  Result bare = RunBare();
  Result bus = RunBus();
  Result bareLat = PingPongBare(20000);
  Result busLat = PingPongBus(20000);
  std::printf("flood (throughput):\n");
  std::printf("  bare pair : %10.0f msg/s\n", bare.perSecond);
  std::printf("  bus       : %10.0f msg/s   ratio bare/bus %.2f\n", bus.perSecond, bare.perSecond / bus.perSecond);
  std::printf("one in flight (post-to-handler latency):\n");
  std::printf("  bare pair : median %7.2f us  p99 %7.2f us\n", bareLat.medianUs, bareLat.p99Us);
  std::printf("  bus       : median %7.2f us  p99 %7.2f us   ratio median %.2f p99 %.2f\n", busLat.medianUs,
              busLat.p99Us, busLat.medianUs / bareLat.medianUs, busLat.p99Us / bareLat.p99Us);
  std::printf("target: the bus within 2x of the bare pair\n");
  return 0;
}
