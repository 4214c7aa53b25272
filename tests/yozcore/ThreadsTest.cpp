#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "CFdEventHandle.h"
#include "CYozLinkList.h"
#include "CYozSingleton.h"
#include "CYozThread.h"
#include "WaitUntil.h"

using namespace YOZ;

namespace {

// Bounded wait for a condition set by another thread.
using quvo_test::WaitUntil;

class Worker : public CYozThread {
 public:
  explicit Worker(unsigned int waitMs) : CYozThread(waitMs) {}
  void SetupThread() override { setup.store(true); }
  void ThreadTaskHandle() override { passes.fetch_add(1); }
  std::atomic<bool> setup{false};
  std::atomic<int> passes{0};
};

class Tasks : public CYozManagerThread<int*> {
 public:
  void SetupThread() override {}
  void ThreadTaskHandle() override {
    while (int* t = FetchTask()) {
      done.fetch_add(*t);
      delete t;
    }
  }
  std::atomic<int> done{0};
};

struct Counted {
  Counted() { made.fetch_add(1); }
  virtual ~Counted() {}
  static std::atomic<int> made;
};
std::atomic<int> Counted::made{0};

}  // namespace

TEST(YozLinkList, PriorityOrderIsStable) {
  CYozLinkList<const char*> list;
  const std::pair<const char*, unsigned> pushes[] = {{"a", 5}, {"b", 3}, {"c", 3}, {"d", 0},
                                                     {"e", 3}, {"f", 6}, {"g", 0}};
  for (auto& p : pushes) ASSERT_TRUE(list.Push(p.first, p.second));
  EXPECT_EQ(list.Size(), 7);
  EXPECT_STREQ(list.Front(), "f");
  std::string order;
  while (const char* s = list.Pop()) order += s;
  EXPECT_EQ(order, "fabcedg");
  EXPECT_EQ(list.Pop(), nullptr);
  EXPECT_EQ(list.Front(), nullptr);
}

TEST(YozLinkList, LowerPriorityAfterSingleHeadBecomesTail) {
  CYozLinkList<int> list;
  list.Push(5, 5);
  list.Push(3, 3);
  list.Push(0);
  list.Push(4, 4);  // between 5 and 3: the tail must still be the 0
  list.Push(1, 0);
  std::vector<int> got;
  while (list.Size()) got.push_back(list.Pop());
  EXPECT_EQ(got, (std::vector<int>{5, 4, 3, 0, 1}));
}

TEST(YozThread, StopThreadResults) {
  Worker never(0);
  EXPECT_EQ(never.StopThread(), 0);
  EXPECT_EQ(never.GetThreadState(), 0);

  Worker w(0);
  ASSERT_EQ(w.StartThread(), 0);
  ASSERT_TRUE(WaitUntil([&] { return w.setup.load() && w.GetThreadState() == 1; }));
  EXPECT_EQ(w.StopThread(), 0);
  EXPECT_EQ(w.GetThreadState(), 2);
  EXPECT_EQ(w.GetThreadHandle(), static_cast<pthread_t>(0));
  EXPECT_EQ(w.StopThread(), 0);
}

TEST(YozThread, ConditionWaitWakesOnTask) {
  Tasks t;
  ASSERT_EQ(t.StartThread(), 0);
  ASSERT_TRUE(WaitUntil([&] { return t.GetThreadState() == 1; }));
  // Waiting without limit: only the signal of AddTask can bring it round.
  for (int i = 1; i <= 100; ++i) ASSERT_TRUE(t.AddTask(new int(i)));
  EXPECT_TRUE(WaitUntil([&] { return t.done.load() == 5050; }));
  EXPECT_EQ(t.StopThread(), 0);
}

TEST(YozThread, SetCondWaitTimeWakesAndRepeats) {
  Worker w(0);
  ASSERT_EQ(w.StartThread(), 0);
  ASSERT_TRUE(WaitUntil([&] { return w.passes.load() >= 1; }));
  int before = w.passes.load();
  w.SetCondWaitTime(10);
  EXPECT_EQ(w.GetCondWaitTime(), 10u);
  // With a period the loop comes round on its own, again and again.
  EXPECT_TRUE(WaitUntil([&] { return w.passes.load() >= before + 5; }));
  EXPECT_EQ(w.StopThread(), 0);
}

TEST(YozThread, ManagerThreadPeekLeavesTask) {
  Tasks t;  // not started: the list is only inspected
  EXPECT_TRUE(t.CheckTaskEmpty());
  t.AddTask(new int(7), 3);
  EXPECT_FALSE(t.CheckTaskEmpty());
  int* p = t.FetchTaskTry();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p, 7);
  EXPECT_EQ(t.FetchTask(), p);
  delete p;
  EXPECT_TRUE(t.CheckTaskEmpty());
}

TEST(YozSingleton, OneInstanceAcrossThreads) {
  std::vector<std::thread> threads;
  std::vector<Counted*> seen(16);
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] { seen[static_cast<size_t>(i)] = CYozSingleton<Counted>::Instance(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Counted::made.load(), 1);
  for (Counted* p : seen) EXPECT_EQ(p, seen[0]);
}

TEST(YozThreadMutex, RecursiveAndTry) {
  CYozThreadMutex m;
  EXPECT_EQ(m.Lock(), 0);
  EXPECT_EQ(m.Lock(), 0);
  EXPECT_EQ(m.TryLock(), 0);
  int other = -1;
  std::thread([&] { other = m.TryLock(); }).join();
  EXPECT_NE(other, 0);
  EXPECT_EQ(m.Unlock(), 0);
  EXPECT_EQ(m.Unlock(), 0);
  EXPECT_EQ(m.Unlock(), 0);
  std::thread([&] {
    other = m.TryLock();
    if (other == 0) m.Unlock();
  }).join();
  EXPECT_EQ(other, 0);
  CYozThreadRWMutex rw;
  EXPECT_EQ(rw.RDLock(), 0);
  EXPECT_EQ(rw.TryRDLock(), 0);
  EXPECT_NE(rw.TryWRLock(), 0);
  EXPECT_EQ(rw.Unlock(), 0);
  EXPECT_EQ(rw.Unlock(), 0);
  EXPECT_EQ(rw.TryWRLock(), 0);
  EXPECT_EQ(rw.Unlock(), 0);
}

namespace {
std::atomic<int> g_watched{0};
void CountAndDrain(int fd, void*) {
  char buf[64];
  while (read(fd, buf, sizeof buf) > 0) {
  }
  g_watched.fetch_add(1);
}
}  // namespace

// The only watcher of this program: no bus runs here.
TEST(YozWatcher, SleepsWhenIdleAndWakesForEveryChange) {
  YOZ::CFdEventHandle watcher;
  ASSERT_EQ(watcher.StartThread(), 0);
  for (int i = 0; i < 2000 && watcher.GetThreadState() != 1; ++i) usleep(1000);
  usleep(20000);
  // Idle: the loop waits, it does not poll (it made thousands of passes in
  // this time when it polled every 100 microseconds).
  unsigned long before = YOZ::CFdEventHandle::GetPassCount();
  usleep(300000);
  EXPECT_LE(YOZ::CFdEventHandle::GetPassCount() - before, 3u);

  // An entry added while the watcher waits is watched at once.
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  fcntl(p[0], F_SETFL, fcntl(p[0], F_GETFL, 0) | O_NONBLOCK);
  ASSERT_TRUE(YOZ::CFdEventHandle::AddFd(p[0], CountAndDrain, nullptr));
  ASSERT_EQ(write(p[1], "x", 1), 1);
  for (int i = 0; i < 5000 && g_watched.load() == 0; ++i) usleep(1000);
  EXPECT_EQ(g_watched.load(), 1);
  // A second byte after the quiet time is served as well.
  usleep(50000);
  ASSERT_EQ(write(p[1], "y", 1), 1);
  for (int i = 0; i < 5000 && g_watched.load() == 1; ++i) usleep(1000);
  EXPECT_EQ(g_watched.load(), 2);

  // A removed entry is not served any more.
  YOZ::CFdEventHandle::RemoveFd(p[0]);
  ASSERT_EQ(write(p[1], "z", 1), 1);
  usleep(50000);
  EXPECT_EQ(g_watched.load(), 2);
  before = YOZ::CFdEventHandle::GetPassCount();
  usleep(200000);
  EXPECT_LE(YOZ::CFdEventHandle::GetPassCount() - before, 3u) << "a removed ready entry must not keep it awake";

  // The exit task wakes it too.
  EXPECT_EQ(watcher.StopThread(), 0);
  EXPECT_EQ(watcher.GetThreadState(), 2);
  close(p[0]);
  close(p[1]);
}
