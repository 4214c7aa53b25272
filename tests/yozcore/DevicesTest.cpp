#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BusRecorder.h"
#include "CDeviceMonitor.h"
#include "CFdEventHandle.h"
#include "CFdModule.h"
#include "CGpioDevice.h"
#include "CYozBind.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostPath.h"
#include "TempRoot.h"

using namespace YOZ;

namespace {

using quvo_test::WaitFor;

CFdDeviceManager* Manager() {
  quvo_test::StartBusAndDevices();
  return _fd_device;
}

class PipeDevice : public CFdPipe {
 public:
  PipeDevice() : CFdPipe(4096) {}
  bool FdCallback(int fd, void* data) override {
    callbackOnWatcher.store(pthread_equal(pthread_self(), CYozSingleton<CFdEventHandle>::Instance()->GetThreadHandle()));
    return CFdPipe::FdCallback(fd, data);
  }
  void FdHandleEvent(int, void*) override {
    handlerOnManager.store(pthread_equal(pthread_self(), Manager()->GetThreadHandle()));
    char buf[64];
    int n = FdRead(buf, sizeof buf);
    std::lock_guard<std::mutex> g(mu);
    if (n > 0) got.append(buf, static_cast<size_t>(n));
    handled.fetch_add(1);
  }
  void FdTimeoutHandleEvent(int, void*) override {
    timeoutOnManager.store(pthread_equal(pthread_self(), Manager()->GetThreadHandle()));
    timeouts.fetch_add(1);
  }
  void ThreadMessageHandle(CYozMessage* m) override {
    messageOnManager.store(pthread_equal(pthread_self(), Manager()->GetThreadHandle()));
    messages.fetch_add(m ? 1 : 0);
  }
  std::string Got() {
    std::lock_guard<std::mutex> g(mu);
    return got;
  }
  std::mutex mu;
  std::string got;
  std::atomic<bool> callbackOnWatcher{false}, handlerOnManager{false}, timeoutOnManager{false},
      messageOnManager{false};
  std::atomic<int> handled{0}, timeouts{0}, messages{0};
};

struct Posted {
  int id;
  std::string payload;
};

class HotplugSink : public CYozThreadDev {
 public:
  void ThreadMessageHandle(CYozMessage* m) override {
    got.push_back(Posted{m->GetId(), std::string(m->GetData() ? m->GetData() : "", m->GetLength())});
  }
  std::vector<Posted> got;
};

class CountingMonitor : public CDeviceMonitor {
 public:
  using CDeviceMonitor::CDeviceMonitor;
  void FdHandleEvent(int fd, void* data) override {
    CDeviceMonitor::FdHandleEvent(fd, data);
    handled.fetch_add(1);
  }
  std::atomic<int> handled{0};
};

void Noop(int, void*) {}

struct PlainPipe : CFdPipe {
  using CFdPipe::CFdPipe;
  void FdHandleEvent(int, void*) override {}
};

struct PlainFifo : CFdFIFO {
  using CFdFIFO::CFdFIFO;
  void FdHandleEvent(int, void*) override {}
};

}  // namespace

TEST(YozDevices, PipeReaderAndHandlersRunOnTheirThreads) {
  CFdDeviceManager* mgr = Manager();
  PipeDevice dev;
  ASSERT_TRUE(dev.FdOpen());
  mgr->AddFd(dev, 0);
  EXPECT_EQ(dev.GetOwner(), mgr);
  EXPECT_EQ(mgr->FindDevice(dev.GetFd()), &dev);
  ASSERT_EQ(write(dev.GetWriteFd(), "ping", 4), 4);
  ASSERT_TRUE(WaitFor([&] { return dev.Got() == "ping"; }));
  EXPECT_TRUE(dev.callbackOnWatcher.load());
  EXPECT_TRUE(dev.handlerOnManager.load());

  // A bus message to an owned device is handled on the manager thread.
  CYozMessageCenter::SubscribeMessage(dev, 400);
  ASSERT_TRUE(CYozMessageCenter::SendMessage(400));
  ASSERT_TRUE(WaitFor([&] { return dev.messages.load() == 1; }));
  EXPECT_TRUE(dev.messageOnManager.load());
  CYozMessageCenter::UnsubscribeMessage(dev, 400);

  mgr->RemoveFd(dev);
  EXPECT_EQ(dev.GetOwner(), nullptr);
  EXPECT_EQ(mgr->FindDevice(dev.GetFd()), nullptr);
  EXPECT_FALSE(CFdEventHandle::HasEntry(dev.GetFd(), FD_EVENT_READ));
  EXPECT_TRUE(dev.FdClose());
  EXPECT_EQ(dev.GetFd(), -1);
}

TEST(YozDevices, TimeoutHandlerFiresAfterItsPeriod) {
  CFdDeviceManager* mgr = Manager();
  PipeDevice dev;
  ASSERT_TRUE(dev.FdOpen());
  mgr->AddFd(dev, 20);
  EXPECT_EQ(mgr->GetCondWaitTime(), 10u);
  EXPECT_EQ(mgr->TimeoutCount(), 1);
  ASSERT_TRUE(WaitFor([&] { return dev.timeouts.load() >= 2; }));
  EXPECT_TRUE(dev.timeoutOnManager.load());
  mgr->RemoveFd(dev);
  EXPECT_EQ(mgr->TimeoutCount(), 0);
  EXPECT_EQ(mgr->GetCondWaitTime(), 0u);  // back to waiting without limit
  dev.FdClose();
}

namespace {

// Holds the watcher inside its read until its own time-out handler has begun,
// then unregisters itself from that handler while the watcher is still
// finishing the read of the same descriptor.
class SelfRemovingDevice : public CFdPipe {
 public:
  SelfRemovingDevice() : CFdPipe(4096) {}
  bool FdCallback(int fd, void* data) override {
    inRead.store(true);
    WaitFor([&] { return timeoutStarted.load(); }, 2000);
    return CFdPipe::FdCallback(fd, data);
  }
  void FdHandleEvent(int, void*) override {}
  void FdTimeoutHandleEvent(int, void*) override {
    if (timeoutStarted.exchange(true)) return;
    WaitFor([&] { return inRead.load(); }, 2000);
    usleep(20000);  // the watcher now goes on to note the input's time
    _fd_device->RemoveFd(*this);
    removed.store(true);
  }
  std::atomic<bool> inRead{false}, timeoutStarted{false}, removed{false};
};

}  // namespace

TEST(YozDevices, TimeoutHandlerMayUnregisterWhileInputArrives) {
  CFdDeviceManager* mgr = Manager();
  // Left allocated if the threads hang, so that nothing they use is freed.
  SelfRemovingDevice* dev = new SelfRemovingDevice;
  ASSERT_TRUE(dev->FdOpen());
  mgr->AddFd(*dev, 30);
  ASSERT_EQ(write(dev->GetWriteFd(), "x", 1), 1);
  ASSERT_TRUE(WaitFor([&] { return dev->removed.load(); }));
  EXPECT_EQ(mgr->FindDevice(dev->GetFd()), nullptr);
  EXPECT_EQ(mgr->TimeoutCount(), 0);
  // The manager thread is still serving other devices.
  PipeDevice other;
  ASSERT_TRUE(other.FdOpen());
  mgr->AddFd(other, 0);
  ASSERT_EQ(write(other.GetWriteFd(), "ok", 2), 2);
  ASSERT_TRUE(WaitFor([&] { return other.Got() == "ok"; }));
  mgr->RemoveFd(other);
  other.FdClose();
  dev->FdClose();
  delete dev;
}

namespace {

// Keeps the watcher in its read until the manager's thread has ended, that is
// until the manager is being destroyed.
class StallingPipe : public CFdPipe {
 public:
  explicit StallingPipe(CFdDeviceManager* mgr) : CFdPipe(4096), mgr_(mgr) {}
  bool FdCallback(int fd, void* data) override {
    inRead.store(true);
    WaitFor([&] { return mgr_->GetThreadState() == 2; }, 2000);
    usleep(20000);  // the destructor now unregisters the devices
    return CFdPipe::FdCallback(fd, data);
  }
  void FdHandleEvent(int, void*) override {}
  std::atomic<bool> inRead{false};

 private:
  CFdDeviceManager* mgr_;
};

// Always readable: it never takes its input.
struct UnreadPipe : CFdPipe {
  UnreadPipe() : CFdPipe(64) {}
  bool FdCallback(int, void*) override { return false; }
  void FdHandleEvent(int, void*) override {}
};

}  // namespace

TEST(YozDevices, ManagerDestroyedWhileInputArrives) {
  Manager();  // the watcher runs
  CFdDeviceManager* mgr = new CFdDeviceManager;
  StallingPipe* first = new StallingPipe(mgr);
  UnreadPipe* second = new UnreadPipe;
  ASSERT_TRUE(first->FdOpen());
  ASSERT_TRUE(second->FdOpen());
  ASSERT_LT(first->GetFd(), second->GetFd());
  mgr->AddFd(*first, 0);
  mgr->AddFd(*second, 0);
  ASSERT_EQ(write(second->GetWriteFd(), "y", 1), 1);
  ASSERT_EQ(write(first->GetWriteFd(), "x", 1), 1);
  ASSERT_TRUE(WaitFor([&] { return first->inRead.load(); }));
  std::atomic<bool> destroyed{false};
  std::thread([&destroyed, mgr] {
    delete mgr;
    destroyed.store(true);
  }).detach();
  // Left allocated if the threads hang, so that nothing they use is freed.
  ASSERT_TRUE(WaitFor([&] { return destroyed.load(); }));
  EXPECT_FALSE(CFdEventHandle::HasEntry(first->GetFd(), FD_EVENT_READ));
  EXPECT_FALSE(CFdEventHandle::HasEntry(second->GetFd(), FD_EVENT_READ));
  first->FdClose();
  second->FdClose();
  delete first;
  delete second;
}

TEST(YozDevices, ReaderLoopDrainsEverythingReady) {
  PlainPipe dev(4096);
  ASSERT_TRUE(dev.FdOpen());
  std::string data(3000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  ASSERT_EQ(write(dev.GetWriteFd(), data.data(), data.size()), 3000);
  EXPECT_TRUE(dev.FdCallback(dev.GetFd(), &dev));
  EXPECT_FALSE(dev.FdCallback(dev.GetFd(), &dev));  // nothing ready now
  std::vector<char> out(4096);
  ASSERT_EQ(dev.FdRead(out.data(), 4096), 3000);
  EXPECT_EQ(std::string(out.data(), 3000), data);
  EXPECT_EQ(dev.FdRead(out.data(), 1), 0);
  EXPECT_TRUE(dev.FdClose());
}

namespace {

// One end of a socket pair as a device; the test writes into the other.
class PairSocket : public CFdSocket {
 public:
  explicit PairSocket(unsigned int queueBytes) : CFdSocket(queueBytes) {}
  ~PairSocket() override {
    if (m_iFd >= 0) close(m_iFd);
    if (peer_ >= 0) close(peer_);
  }
  bool FdOpen() override {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL, 0) | O_NONBLOCK);
    m_iFd = ends[0];
    peer_ = ends[1];
    return true;
  }
  int GetWriteFd() const { return peer_; }

 private:
  int peer_ = -1;
};

// Its handler takes the queue only once the gate is open, so the test decides
// how long the queue stays full; the reader's calls are counted.
template <typename Base>
class GatedDevice : public Base {
 public:
  explicit GatedDevice(unsigned int queueBytes) : Base(queueBytes) {}
  bool FdCallback(int fd, void* data) override {
    reads.fetch_add(1);
    return Base::FdCallback(fd, data);
  }
  void FdHandleEvent(int, void*) override {
    entered.fetch_add(1);
    quvo_test::WaitUntil([&] { return gate.load(); }, 20000);
    char buf[100];
    int n;
    while ((n = this->FdRead(buf, sizeof buf)) > 0) {
      std::lock_guard<std::mutex> g(mu);
      got.append(buf, static_cast<size_t>(n));
    }
  }
  std::string Got() {
    std::lock_guard<std::mutex> g(mu);
    return got;
  }
  std::atomic<bool> gate{false};
  std::atomic<int> reads{0}, entered{0};
  std::mutex mu;
  std::string got;
};

// Counts the watcher's calls of its reader, each once it has read (a byte
// written after that needs another call); its bus messages, handled on the
// manager thread, show that thread has finished what it was doing before.
struct CountingPipe : CFdPipe {
  CountingPipe() : CFdPipe(4096) {}
  bool FdCallback(int fd, void* data) override {
    const bool got = CFdPipe::FdCallback(fd, data);
    reads.fetch_add(1);
    return got;
  }
  void FdHandleEvent(int, void*) override {
    char buf[64];
    while (FdRead(buf, sizeof buf) > 0) {
    }
  }
  void ThreadMessageHandle(CYozMessage*) override { messages.fetch_add(1); }
  std::atomic<int> reads{0}, messages{0};
};

// Waits until the manager thread has done everything queued before now.
void ManagerRoundTrip(CountingPipe& probe) {
  const int before = probe.messages.load();
  ASSERT_TRUE(CYozMessageCenter::SendMessage(401));
  ASSERT_TRUE(WaitFor([&] { return probe.messages.load() > before; }));
}

// A queue the reader has filled takes no more: the rest waits in the kernel,
// the watcher leaves the descriptor alone while the handler has not made room
// (it would come back at once, the descriptor being still readable), and then
// every byte arrives once, in order.
template <typename Device>
void FullQueueLeavesTheRestInTheKernel() {
  CFdDeviceManager* mgr = Manager();
  CountingPipe probe;
  ASSERT_TRUE(probe.FdOpen());
  mgr->AddFd(probe, 0);
  CYozMessageCenter::SubscribeMessage(probe, 401);
  Device dev(1024);
  // However the test ends, neither device stays registered or in use.
  struct Cleanup {
    CFdDeviceManager* mgr;
    Device& dev;
    CountingPipe& probe;
    ~Cleanup() {
      dev.gate.store(true);
      mgr->RemoveFd(dev);
      ManagerRoundTrip(probe);
      CYozMessageCenter::UnsubscribeMessage(probe, 401);
      mgr->RemoveFd(probe);
    }
  } cleanup{mgr, dev, probe};
  ASSERT_TRUE(dev.FdOpen());
  mgr->AddFd(dev, 0);
  const int fd = dev.GetFd();
  std::string data(5000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + (i * 7) % 26);
  ASSERT_EQ(write(dev.GetWriteFd(), data.data(), data.size()), 5000);

  ASSERT_TRUE(WaitFor([&] { return dev.GetRecvQueue().FreeSize() == 0; }));
  const int readsWhileFull = dev.reads.load();
  // Twenty passes of the watcher for another descriptor, none for this one.
  for (int i = 0; i < 20; ++i) {
    const int before = probe.reads.load();
    ASSERT_EQ(write(probe.GetWriteFd(), "p", 1), 1);
    ASSERT_TRUE(WaitFor([&] { return probe.reads.load() > before; }));
  }
  EXPECT_EQ(dev.reads.load(), readsWhileFull);
  dev.gate.store(true);
  ASSERT_TRUE(WaitFor([&] { return dev.Got().size() >= data.size(); }));
  EXPECT_EQ(dev.Got(), data);

  // Unregistered while full: the room its handler makes then does not bring
  // the descriptor back into the watch.
  ManagerRoundTrip(probe);
  dev.gate.store(false);
  const int entered = dev.entered.load();
  ASSERT_EQ(write(dev.GetWriteFd(), data.data(), data.size()), 5000);
  // Its handler waits at the gate (a task still queued would not be served
  // once the device is unregistered).
  ASSERT_TRUE(WaitFor([&] {
    return dev.entered.load() > entered && dev.GetRecvQueue().FreeSize() == 0 &&
           !CFdEventHandle::HasEntry(fd, FD_EVENT_READ);
  }));
  mgr->RemoveFd(dev);
  dev.gate.store(true);
  ASSERT_TRUE(WaitFor([&] { return dev.GetRecvQueue().Size() == 0; }));
  ManagerRoundTrip(probe);
  EXPECT_FALSE(CFdEventHandle::HasEntry(fd, FD_EVENT_READ));
  EXPECT_EQ(mgr->FindDevice(fd), nullptr);
}

}  // namespace

TEST(YozDevices, FullQueueLeavesTheRestOfAPipeInTheKernel) { FullQueueLeavesTheRestInTheKernel<GatedDevice<CFdPipe>>(); }

TEST(YozDevices, FullQueueLeavesTheRestOfASocketInTheKernel) {
  FullQueueLeavesTheRestInTheKernel<GatedDevice<PairSocket>>();
}

TEST(YozDevices, WatcherMaskRemoval) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ASSERT_TRUE(CFdEventHandle::AddFd(p[0], FD_EVENT_READ, Noop, nullptr));
  ASSERT_TRUE(CFdEventHandle::AddFd(p[0], FD_EVENT_WRITE, Noop, nullptr));
  CFdEventHandle::RemoveFd(p[0], FD_EVENT_READ);
  EXPECT_FALSE(CFdEventHandle::HasEntry(p[0], FD_EVENT_READ));
  EXPECT_TRUE(CFdEventHandle::HasEntry(p[0], FD_EVENT_WRITE));
  EXPECT_GE(CFdEventHandle::GetMaxFd(), p[0]);
  CFdEventHandle::RemoveFd(p[0]);
  EXPECT_FALSE(CFdEventHandle::HasEntry(p[0], -1));
  EXPECT_FALSE(CFdEventHandle::AddFd(FD_SETSIZE, Noop, nullptr));
  close(p[0]);
  close(p[1]);
}

class YozRootDevices : public quvo_test::RootTest {};

TEST_F(YozRootDevices, FifoReplacesOldFile) {
  root_.Write("/tmp/dev.monitor", "stale");
  PlainFifo fifo("/tmp/dev.monitor", 1024);
  ASSERT_TRUE(fifo.FdOpen());
  struct stat st;
  ASSERT_EQ(stat(host::Resolve("/tmp/dev.monitor").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(fifo.FdClose());
}

TEST_F(YozRootDevices, HotplugLinesThroughTheFifo) {
  CFdDeviceManager* mgr = Manager();
  HotplugSink sink;
  for (int id = 0; id <= 5; ++id) CYozMessageCenter::SubscribeMessage(sink, id);
  root_.MakeDir("/tmp");
  CountingMonitor mon("/tmp/dev.monitor", 8192);
  ASSERT_TRUE(mon.FdOpen());
  mgr->AddFd(mon, 0);
  int w = open(host::Resolve("/tmp/dev.monitor").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(w, 0);
  const char* lines[] = {"7 sdb1\n", "3 aaaaaaaaaaaaaaaaaaaaaaaa\n", "x sdc\n", "\n", "1 bad/name\n",
                         "2 eth0\n", "0 sda1\n"};
  int expectHandled = 0;
  for (const char* line : lines) {
    ASSERT_EQ(write(w, line, std::strlen(line)), static_cast<ssize_t>(std::strlen(line)));
    ++expectHandled;
    ASSERT_TRUE(WaitFor([&] { return mon.handled.load() >= expectHandled; })) << line;
  }
  ASSERT_TRUE(WaitFor([&] { return sink.got.size() >= 2; }));
  CYozMessageCenter::DispatchPending();
  ASSERT_EQ(sink.got.size(), 2u);
  EXPECT_EQ(sink.got[0].id, 0);
  EXPECT_EQ(sink.got[0].payload, std::string("eth0", 5));
  EXPECT_EQ(sink.got[1].id, 2);
  EXPECT_EQ(sink.got[1].payload, std::string("sda1", 5));
  close(w);
  mgr->RemoveFd(mon);
  mon.FdClose();
  for (int id = 0; id <= 5; ++id) CYozMessageCenter::UnsubscribeMessage(sink, id);
}

// Lines that wait in the FIFO together (a disk put in and taken out a moment
// apart, as scripts/usb.sh does it) are each posted, in order; a line split
// between two writes is posted once, whole, when its end comes; a line too
// long for the line buffer keeps its head and holds back nothing after it.
TEST_F(YozRootDevices, HotplugBurstsPostEveryLineInOrder) {
  CFdDeviceManager* mgr = Manager();
  root_.MakeDir("/tmp");
  struct Case {
    const char* name;
    std::vector<std::string> writes;  // one write() each
    std::vector<std::string> posts;   // "id name" of each message, in order
  };
  const Case cases[] = {
      {"insert and removal in one read", {"0 add\n0 remove\n"}, {"2 add", "2 remove"}},
      {"three devices in one read", {"0 add\n5 mouse\n0 remove\n"}, {"2 add", "5 mouse", "2 remove"}},
      {"lines that post nothing between", {"0 add\nx y\n\n7 sdb1\n2 eth0\n"}, {"2 add", "0 eth0"}},
      {"a line split between two writes", {"0 re", "move\n"}, {"2 remove"}},
      {"a split line behind a whole one", {"2 eth0\n0 sd", "a1\n5 add\n"}, {"0 eth0", "2 sda1", "5 add"}},
      {"a line longer than the buffer", {std::string(600, 'x') + "\n0 sda1\n"}, {"2 sda1"}},
      {"a long line over three writes", {std::string(300, 'a'), std::string(300, 'b'), "\n0 sdb1\n"}, {"2 sdb1"}},
      {"a long line's head is its notice", {"0 sdc1 " + std::string(400, 'z') + "\n5 remove\n"},
       {"2 sdc1", "5 remove"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quvo_test::MessageRecorder rec({0, 1, 2, 3, 4, 5});
    CountingMonitor mon("/tmp/dev.monitor", 8192);
    ASSERT_TRUE(mon.FdOpen());
    mgr->AddFd(mon, 0);
    int w = open(host::Resolve("/tmp/dev.monitor").c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(w, 0);
    int handled = 0;
    for (size_t i = 0; i < c.writes.size(); ++i) {
      const std::string& bytes = c.writes[i];
      ASSERT_EQ(write(w, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      ++handled;
      ASSERT_TRUE(WaitFor([&] { return mon.handled.load() >= handled; }));
      // The first part of a split line is no notice yet.
      if (i + 1 < c.writes.size() && c.writes[i].find('\n') == std::string::npos) {
        CYozMessageCenter::DispatchPending();
        EXPECT_EQ(rec.Count(), 0u);
      }
    }
    // What the handler posted is in the channel once it has returned.
    CYozMessageCenter::DispatchPending();
    std::vector<std::string> got;
    for (const quvo_test::Posted& p : rec.Messages()) {
      // The name comes with its NUL and nothing else.
      EXPECT_EQ(p.payload.size(), std::strlen(p.payload.c_str()) + 1) << p.payload;
      got.push_back(std::to_string(p.id) + " " + p.payload.c_str());
    }
    EXPECT_EQ(got, c.posts);
    close(w);
    mgr->RemoveFd(mon);
    mon.FdClose();
  }
}

TEST(YozDevices, HotplugParseAndMapping) {
  const int expect[] = {2, 3, 0, 1, 4, 5};
  for (int e = 0; e <= 5; ++e) EXPECT_EQ(CDeviceMonitor::EventToMessage(e), expect[e]);
  EXPECT_EQ(CDeviceMonitor::EventToMessage(6), -1);
  EXPECT_EQ(CDeviceMonitor::EventToMessage(-1), -1);
  struct { const char* line; bool ok; int event; const char* name; } cases[] = {
      {"0 sda1\n", true, 0, "sda1"},
      {"5 usb-mouse:1.0\n", true, 5, "usb-mouse:1.0"},
      {"4 abcdefghijklmnopqrs", true, 4, "abcdefghijklmnopqrs"},  // 19 fit the field
      {"4 abcdefghijklmnopqrst", false, 0, ""},                    // 20 do not
      {"", false, 0, ""},
      {"abc", false, 0, ""},
      {"3\n", false, 0, ""},
      {"3sda", false, 0, ""},
      {"1 a;rm\n", false, 0, ""},
      {"99999999999 x", false, 0, ""},
  };
  for (auto& c : cases) {
    int ev = -1;
    std::string name;
    EXPECT_EQ(CDeviceMonitor::ParseLine(c.line, &ev, &name), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(ev, c.event);
      EXPECT_EQ(name, c.name);
    }
  }
}

TEST_F(YozRootDevices, GpioLinesWriteLastValue) {
  static const char* names[] = {"BAR_TRIG", "PWR_RED", "PWR_GREEN", "BAT_RED", "BAT_GREEN",
                                "LCD_BRIGHTNESS_CTRL", "SND_CTRL", "LCD_BACKLIGHT_CTRL"};
  SGPIOConfigFile table[8];
  for (int i = 0; i < 8; ++i) {
    table[i].path = std::string("/sys/class/leds/") + names[i] + "/brightness";
    table[i].fd = -1;
    root_.MakeDir(std::string("/sys/class/leds/") + names[i]);
  }
  CGpioDevice* gpio = CYozSingleton<CGpioDevice>::Instance();
  EXPECT_EQ(gpio->GPIOInit(table, 8), 0);
  gpio->GPIOSet(GPIO_SND_CTRL, 1);
  EXPECT_EQ(root_.Read("/sys/class/leds/SND_CTRL/brightness"), "1");
  gpio->GPIOSet(GPIO_LCD_BRIGHTNESS_CTRL, 100);
  gpio->GPIOSet(GPIO_LCD_BRIGHTNESS_CTRL, 7);
  EXPECT_EQ(root_.Read("/sys/class/leds/LCD_BRIGHTNESS_CTRL/brightness"), "7");
  gpio->GPIOSet(8, 1);
  gpio->GPIOSet(-1, 1);
  EXPECT_FALSE(root_.Exists("/sys/class/leds/8"));
  gpio->GPIOClose();
  gpio->GPIOSet(GPIO_SND_CTRL, 0);  // closed lines are ignored
  EXPECT_EQ(root_.Read("/sys/class/leds/SND_CTRL/brightness"), "1");
  table[0].path = "/sys/class/leds/MISSING/brightness";
  EXPECT_EQ(gpio->GPIOInit(table, 8), -1);
  gpio->GPIOClose();
}

TEST(YozBind, BindReplaceRefuseAndGrow) {
  Manager();  // the bus and the binding registry are running
  CYozBindDev src, other;
  std::vector<Fl_Widget*> widgets;
  for (int i = 0; i < 21; ++i) widgets.push_back(reinterpret_cast<Fl_Widget*>(0x1000 + i * 16));
  auto cb = [](CYozBindDev*, Fl_Widget*) {};
  EXPECT_FALSE(CYozBind::Bind(nullptr, widgets[0], cb, 0, 16));
  EXPECT_FALSE(CYozBind::Bind(&src, widgets[0], cb, 0, 0));
  ASSERT_TRUE(CYozBind::Bind(&src, widgets[0], cb, 0, 16));
  CYozPipe* first = CYozBind::GetPipe(&src, widgets[0]);
  ASSERT_NE(first, nullptr);
  first->GetBuf().Write("abc", 3);
  EXPECT_EQ(CYozBind::GetDataLen(&src, widgets[0]), 3);
  ASSERT_TRUE(CYozBind::Bind(&src, widgets[0], cb, 0, 16));  // replaces the first
  EXPECT_EQ(CYozBind::GetDataLen(&src, widgets[0]), 0);
  EXPECT_FALSE(CYozBind::Bind(&src, widgets[1], cb, 0, 16));  // same source, same tag
  for (int i = 1; i < 21; ++i) ASSERT_TRUE(CYozBind::Bind(&other, widgets[static_cast<size_t>(i)], cb, i, 8));
  EXPECT_EQ(CYozBind::_m_iBindNum, 21);
  EXPECT_EQ(CYozBind::_m_iListSize, 40);
  CYozBind::_ProcessBindEvent(nullptr);
  EXPECT_TRUE(CYozBind::Unbind(&src, widgets[0]));
  EXPECT_FALSE(CYozBind::Unbind(&src, widgets[0]));
  EXPECT_EQ(CYozBind::GetDataLen(&src, widgets[0]), -1);
  for (int i = 1; i < 21; ++i) CYozBind::Unbind(&other, widgets[static_cast<size_t>(i)]);
  EXPECT_EQ(CYozBind::_m_iBindNum, 0);
}
