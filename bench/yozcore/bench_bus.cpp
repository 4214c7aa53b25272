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
#include <string>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

#include "CYozMessageCenter.h"

namespace {

// The one id that both bus runs subscribe to and post; each run drops its subscription before it
// returns.
const int kId = 500;

// Monotonic, so setting the wall clock during a run cannot bend a delay, and stamps from the
// posting and handling threads can be subtracted.
int64_t NowNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Travels as raw bytes within one process; the stamp rides along, so the receiver gets the delay
// without sharing a table with the poster.
struct Payload {
  int64_t sentNs;
  int64_t seq;
};
static_assert(sizeof(Payload) == 16, "16-byte payload");

// One run: every message's post-to-handler delay and the time for all of them.
struct Run {
  std::vector<int64_t> lat;
  int64_t elapsedNs;
};

// For example, 40000 messages in 200,000,000 ns give 200,000 a second.
double PerSecond(const Run& r) {
  return static_cast<double>(r.lat.size()) * 1e9 / static_cast<double>(r.elapsedNs);
}

// The q-quantile (0..1) in microseconds; sorts v.
double QuantileUs(std::vector<int64_t>& v, double q) {
  // v must hold at least one sample, and the caller's vector stays sorted afterwards.
  std::sort(v.begin(), v.end());
  // With 10000 samples and q = 0.99 this picks index 9900; q = 1 would land one past the end,
  // hence the clamp.
  size_t i = static_cast<size_t>(q * static_cast<double>(v.size()));
  if (i >= v.size()) i = v.size() - 1;
  return static_cast<double>(v[i]) / 1000.0;
}

// Takes a copy, so the caller's order stays; seven values give index 3, the middle one, and an
// even count gives the upper of the two middle ones. v must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

class Sink : public YOZ::CYozThreadDev {
 public:
  // Runs on the thread that calls _HandleMessage, which is why the loops below can read lat's size
  // without a lock.
  void ThreadMessageHandle(YOZ::CYozMessage* m) override {
    Payload p;
    // Copied out instead of cast, so nothing is assumed about the alignment of the message's data.
    std::memcpy(&p, m->GetData(), sizeof p);
    lat.push_back(NowNs() - p.sentNs);
  }
  std::vector<int64_t> lat;
};

// The poster does not wait for the handler, so these delays include time spent queued; main uses
// only the elapsed time of a flood.
Run RunBus(int count) {
  Sink sink;
  YOZ::CYozMessageCenter::SubscribeMessage(sink, kId);
  // Reserved up front so that no regrowth of the vector falls inside the timed stretch.
  sink.lat.reserve(count);
  int64_t start = NowNs();
  std::thread poster([count] {
    for (int i = 0; i < count; ++i) {
      Payload p{NowNs(), i};
      YOZ::CYozMessageCenter::SendMessage(kId, sizeof p, reinterpret_cast<const char*>(&p));
    }
  });
  int fd = YOZ::CYozMessageCenter::_m_arrSocket[0];
  // The count of handled messages is the only way out, so every post has to arrive; the poll
  // timeout just rechecks it.
  while (sink.lat.size() < static_cast<size_t>(count)) {
    struct pollfd pfd = {fd, POLLIN, 0};
    if (poll(&pfd, 1, 100) > 0) YOZ::CYozMessageCenter::_HandleMessage(fd, nullptr);
    // Frees handled messages in batches during the flood, so they do not pile up until the end;
    // the cost counts in the bus's time.
    if (sink.lat.size() % 1024 == 0) YOZ::CYozMessageBox::EmptyRecycleQueue();
  }
  // Read before the join, so the poster's wind-down is not timed.
  int64_t elapsed = NowNs() - start;
  poster.join();
  YOZ::CYozMessageBox::EmptyRecycleQueue();
  // The bus was handed sink by reference, so it must let go before sink leaves scope.
  YOZ::CYozMessageCenter::UnsubscribeMessage(sink, kId);
  return Run{std::move(sink.lat), elapsed};
}

Run RunBare(int count) {
  int sv[2];
  // Datagrams keep message boundaries: one recv yields one whole Payload, with nothing to
  // reassemble.
  socketpair(AF_UNIX, SOCK_DGRAM, 0, sv);
  int size = 65535;
  for (int s : sv) {
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  std::vector<int64_t> lat;
  lat.reserve(count);
  int64_t start = NowNs();
  std::thread poster([&] {
    for (int i = 0; i < count; ++i) {
      Payload p{NowNs(), i};
      if (send(sv[1], &p, sizeof p, 0) < 0) break;
    }
  });
  while (lat.size() < static_cast<size_t>(count)) {
    struct pollfd pfd = {sv[0], POLLIN, 0};
    if (poll(&pfd, 1, 100) <= 0) continue;
    Payload p;
    if (recv(sv[0], &p, sizeof p, 0) == sizeof p) lat.push_back(NowNs() - p.sentNs);
  }
  int64_t elapsed = NowNs() - start;
  poster.join();
  close(sv[0]);
  close(sv[1]);
  return Run{std::move(lat), elapsed};
}

// One message in flight at a time: the pure post-to-handler delay.
Run PingPongBus(int n) {
  Sink sink;
  YOZ::CYozMessageCenter::SubscribeMessage(sink, kId);
  std::atomic<int> handled{0};
  int fd = YOZ::CYozMessageCenter::_m_arrSocket[0];
  int64_t start = NowNs();
  // Message i + 1 is stamped only once handled exceeds i, so no delay contains a wait behind an
  // earlier message.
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
      // Lets the poster go on; it sees only this atomic count, while sink.lat stays with the
      // dispatching thread.
      handled.store(static_cast<int>(sink.lat.size()));
      // The poster is already released here, so a recycling pass can lengthen the next delay: at
      // most 9 of 10000 samples, under the 1% that p99 leaves out.
      if (sink.lat.size() % 1024 == 0) YOZ::CYozMessageBox::EmptyRecycleQueue();
    }
  }
  int64_t elapsed = NowNs() - start;
  poster.join();
  YOZ::CYozMessageBox::EmptyRecycleQueue();
  YOZ::CYozMessageCenter::UnsubscribeMessage(sink, kId);
  return Run{std::move(sink.lat), elapsed};
}

Run PingPongBare(int n) {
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
  return Run{std::move(lat), elapsed};
}

void Append(std::vector<int64_t>& all, const Run& r) { all.insert(all.end(), r.lat.begin(), r.lat.end()); }

}  // namespace

// Rounds of bare and bus runs taking turns (which goes first alternates), after
// a warm-up of each; the figures pool every round's samples, and the spread of
// the per-round ratios is printed beside them.
int main() {
  const int kRounds = 7;
  const int kFlood = 40000;
  const int kPing = 10000;
  YOZ::YozInit("");
  // Warm-up results are discarded; a quarter of each load is 10000 flooded and 2500 single
  // messages.
  RunBare(kFlood / 4);
  RunBus(kFlood / 4);
  PingPongBare(kPing / 4);
  PingPongBus(kPing / 4);
  std::vector<double> floodRatio, medianRatio, p99Ratio;
  std::vector<int64_t> bareLat, busLat;
  int64_t bareFloodNs = 0, busFloodNs = 0;
  for (int round = 0; round < kRounds; ++round) {
    Run bare, bus, pingBare, pingBus;
    // Swapping the order keeps a drift in machine load from always falling on the same side.
    if (round % 2 == 0) {
      bare = RunBare(kFlood);
      bus = RunBus(kFlood);
      pingBare = PingPongBare(kPing);
      pingBus = PingPongBus(kPing);
    } else {
      bus = RunBus(kFlood);
      bare = RunBare(kFlood);
      pingBus = PingPongBus(kPing);
      pingBare = PingPongBare(kPing);
    }
    // Bare over bus for rates, but bus over bare for the delays below, so in each ratio a value
    // above 1 means the bus is slower.
    floodRatio.push_back(PerSecond(bare) / PerSecond(bus));
    bareFloodNs += bare.elapsedNs;
    busFloodNs += bus.elapsedNs;
    Append(bareLat, pingBare);
    Append(busLat, pingBus);
    medianRatio.push_back(QuantileUs(pingBus.lat, 0.5) / QuantileUs(pingBare.lat, 0.5));
    p99Ratio.push_back(QuantileUs(pingBus.lat, 0.99) / QuantileUs(pingBare.lat, 0.99));
  }
  // All messages over all time (280,000 a side), so a slow round weighs more than it would in a
  // mean of the rounds' rates.
  const double barePerSecond = static_cast<double>(kFlood) * kRounds * 1e9 / static_cast<double>(bareFloodNs);
  const double busPerSecond = static_cast<double>(kFlood) * kRounds * 1e9 / static_cast<double>(busFloodNs);
  const double bareMedian = QuantileUs(bareLat, 0.5), bareP99 = QuantileUs(bareLat, 0.99);
  const double busMedian = QuantileUs(busLat, 0.5), busP99 = QuantileUs(busLat, 0.99);
  // Returns a string of its own, so two calls within one printf do not overwrite each other
  // through the shared buffer.
  auto range = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    static char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f-%.2f", v.front(), v.back());
    return std::string(buf);
  };
  std::printf("%d rounds, each %d messages flooded and %d one at a time, bare pair and bus taking turns\n", kRounds,
              kFlood, kPing);
  std::printf("bus flood: bus %.0f msg/s, bare datagram pair %.0f msg/s, ratio bare/bus %.2f (rounds %s, median %.2f)\n",
              busPerSecond, barePerSecond, barePerSecond / busPerSecond, range(floodRatio).c_str(),
              Median(floodRatio));
  std::printf("bus latency: median %.2f us (bare %.2f us), p99 %.2f us (bare %.2f us), ratio median %.2f p99 %.2f "
              "(rounds median %s, p99 %s)\n",
              busMedian, bareMedian, busP99, bareP99, busMedian / bareMedian, busP99 / bareP99,
              range(medianRatio).c_str(), range(p99Ratio).c_str());
  // Printed for the reader only: no figure is compared with it, and the exit status does not
  // depend on it.
  std::printf("target: flood within 2x, latency within 1.2x median and 1.5x p99 of the bare pair\n");
  return 0;
}
