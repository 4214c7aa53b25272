/*
 * Tests the message bus from the send to the freeing of the message. A send puts a copy in the
 * channel; dispatch, on the test's own thread, parks it in a numbered slot, passes the slot to
 * widgets as an FLTK event and hands it to threads and handlers. When the last receiver has
 * reported, the slot is freed and the message waits in the recycle queue until that is emptied.
 * The receivers here write what they get to one locked log, which the tests compare with what was
 * sent. Subscriptions outlast a test unless removed, so each test unsubscribes its receivers.
 */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BusRecorder.h"
#include "CYozMessageCenter.h"
#include "Screenshot.h"

using namespace YOZ;

namespace {

using quvo_test::WaitFor;

// Holds copies of all it needs, because the message itself is freed once it has been handled and
// recycled. The slot is -1 for threads and handlers, which are given the message directly.
struct Delivery {
  std::string who;
  int event;
  int slot;
  int id;
  unsigned length;
  bool nullData;
  std::string payload;
  pthread_t thread;
};

// Deliveries are recorded on the test's thread and on bus threads at the same time, so the log is
// touched only under this lock.
std::mutex g_logMutex;
std::vector<Delivery> g_log;

void Record(const std::string& who, int event, int slot, CYozMessage* m) {
  std::lock_guard<std::mutex> g(g_logMutex);
  // A null message is recorded with id -1 and length 0. The payload is copied by length, so zero
  // bytes in it are kept.
  g_log.push_back(Delivery{who, event, slot, m ? m->GetId() : -1, m ? m->GetLength() : 0,
                           !m || m->GetData() == nullptr,
                           m && m->GetData() ? std::string(m->GetData(), m->GetLength()) : std::string(),
                           pthread_self()});
}

// Returns a copy, so a test can look through it without the lock while other threads go on
// recording.
std::vector<Delivery> Log() {
  std::lock_guard<std::mutex> g(g_logMutex);
  return g_log;
}

class Receiver : public Fl_Box {
 public:
  explicit Receiver(const char* name) : Fl_Box(0, 0, 10, 10), name_(name) {}
  int handle(int event) override {
    // The bus reaches widgets through handle() with event numbers of its own; ordinary FLTK events
    // go on to Fl_Box.
    if (!IsMsgWidgetEvent(event)) return Fl_Box::handle(event);
    int slot = MsgWidgetEventSlot(event);
    CYozMessage* m = CYozMessageBox::FetchMessageBox(slot);
    Record(name_, event, slot, m);
    // Runs after the delivery is in the log, so a callback that reads the log already finds its
    // own message there.
    if (onMessage) onMessage(m);
    return 1;
  }
  std::function<void(CYozMessage*)> onMessage;

 private:
  std::string name_;
};

class BusThread : public CYozThread {
 public:
  BusThread() : CYozThread(0) {}
  void SetupThread() override {}
  void ThreadTaskHandle() override {}
  void ThreadMessageHandle(CYozMessage* m) override { Record("thread", 0, -1, m); }
};

// Leaves message handling to the base class, so its deliveries do not appear in the log.
class SilentThread : public CYozThread {
 public:
  SilentThread() : CYozThread(0) {}
  void SetupThread() override {}
  void ThreadTaskHandle() override {}
};

class Handler : public CYozThreadDev {
 public:
  void ThreadMessageHandle(CYozMessage* m) override { Record("dev", 0, -1, m); }
};

class BusTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { YozInit(""); }
  void SetUp() override {
    std::lock_guard<std::mutex> g(g_logMutex);
    g_log.clear();
  }
  // Sends off what is still queued and empties the recycle queue, because the next test expects
  // these process-wide counts to start at 0.
  void TearDown() override {
    CYozMessageCenter::DispatchPending();
    CYozMessageBox::EmptyRecycleQueue();
  }
};

}  // namespace

TEST_F(BusTest, WidgetsThenThreadInPlaceOrder) {
  Receiver a("a"), b("b");
  BusThread t;
  ASSERT_EQ(t.StartThread(), 0);
  ASSERT_TRUE(CYozMessageCenter::SubscribeMessage(a, 300));
  ASSERT_TRUE(CYozMessageCenter::SubscribeMessage(b, 300));
  ASSERT_TRUE(CYozMessageCenter::SubscribeMessage(t, 300));
  // The refused second subscription also means that a appears only once in the log.
  EXPECT_FALSE(CYozMessageCenter::SubscribeMessage(a, 300));  // once per id

  ASSERT_TRUE(CYozMessageCenter::SendText(300, "hello"));
  ASSERT_TRUE(WaitFor([] { return Log().size() == 3; }));
  auto log = Log();
  ASSERT_EQ(log[0].who, "a");
  ASSERT_EQ(log[1].who, "b");
  ASSERT_EQ(log[2].who, "thread");
  int slot = log[0].slot;
  // The slot travels in the upper part of the event number: slot 2 gives 0xABCD + 2 * 65536 =
  // 0x2ABCD.
  EXPECT_EQ(log[0].event, 0xABCD + slot * 65536);
  EXPECT_EQ(log[1].event, log[0].event);
  // SendText includes the closing zero byte, so "hello" arrives as 6 bytes.
  EXPECT_EQ(log[0].payload, std::string("hello", 6));
  EXPECT_EQ(log[2].payload, std::string("hello", 6));
  EXPECT_FALSE(pthread_equal(log[2].thread, pthread_self()));
  EXPECT_TRUE(pthread_equal(log[0].thread, pthread_self()));
  // The slot is freed once the thread reported; the message waits for the tick.
  EXPECT_TRUE(WaitFor([] { return CYozMessageBox::ParkedCount() == 0; }));
  // One message was sent to three receivers, yet it is recycled once.
  EXPECT_EQ(CYozMessageBox::RecycleCount(), 1);
  CYozMessageBox::EmptyRecycleQueue();
  EXPECT_EQ(CYozMessageBox::RecycleCount(), 0);

  // Subscriptions go before the thread stops and the widgets leave scope, so the bus has no
  // receiver left that cannot answer.
  CYozMessageCenter::UnsubscribeMessage(a, 300);
  CYozMessageCenter::UnsubscribeMessage(b, 300);
  CYozMessageCenter::UnsubscribeMessage(t, 300);
  EXPECT_EQ(t.StopThread(), 0);
}

TEST_F(BusTest, PayloadsAreCopiedAndEmptyIsNull) {
  Receiver a("a");
  CYozMessageCenter::SubscribeMessage(a, 301);
  char* buf = new char[4];
  std::memcpy(buf, "xyz", 4);
  ASSERT_TRUE(CYozMessageCenter::SendMessage(301, 4, buf));
  // Overwrites and frees the buffer before the message is dispatched; without a copy the receiver
  // would see Q or freed memory.
  std::memset(buf, 'Q', 4);
  delete[] buf;  // the bus holds its own copy
  ASSERT_TRUE(CYozMessageCenter::SendMessage(301, 0, static_cast<const char*>(nullptr)));
  ASSERT_TRUE(WaitFor([] { return Log().size() == 2; }));
  auto log = Log();
  EXPECT_EQ(log[0].payload, std::string("xyz", 4));
  EXPECT_EQ(log[0].length, 4u);
  EXPECT_EQ(log[1].length, 0u);
  EXPECT_TRUE(log[1].nullData);
  CYozMessageCenter::UnsubscribeMessage(a, 301);
}

TEST_F(BusTest, OutOfRangeAndUnsubscribedIdsLeaveNothing) {
  Receiver a("a");
  CYozMessageCenter::SubscribeMessage(a, 302);
  // 1024 and -5 lie outside the subscriber table, which ends at 1023, while 1 and 168 fit but have
  // no subscriber. Sending succeeds all the same, as the ids are sorted out at dispatch.
  for (int id : {1024, -5, 1, 168}) ASSERT_TRUE(CYozMessageCenter::SendText(id, "gone"));
  CYozMessageCenter::DispatchPending();
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(CYozMessageBox::ParkedCount(), 0);
  EXPECT_EQ(CYozMessageBox::RecycleCount(), 0);  // freed at once, not parked
  CYozMessageCenter::UnsubscribeMessage(a, 302);
}

TEST_F(BusTest, SubscriberRemovedDuringDispatchStillRecycles) {
  Receiver a("a"), b("b");
  Handler d;
  CYozMessageCenter::SubscribeMessage(a, 303);
  CYozMessageCenter::SubscribeMessage(b, 303);
  CYozMessageCenter::SubscribeMessage(d, 303);
  // Widget a comes first, so both others are removed while the same message is still on its way to
  // them.
  a.onMessage = [&](CYozMessage*) {
    CYozMessageCenter::UnsubscribeMessage(b, 303);
    CYozMessageCenter::UnsubscribeMessage(d, 303);
  };
  ASSERT_TRUE(CYozMessageCenter::SendText(303, "x"));
  ASSERT_TRUE(WaitFor([] { return Log().size() >= 1; }));
  CYozMessageCenter::DispatchPending();
  EXPECT_EQ(Log().size(), 1u);
  // The removed receivers must not be waited for. If they were, the slot would stay taken and the
  // message would never reach the recycle queue.
  EXPECT_EQ(CYozMessageBox::ParkedCount(), 0);
  EXPECT_EQ(CYozMessageBox::RecycleCount(), 1);
  CYozMessageCenter::UnsubscribeMessage(a, 303);
}

// Every message the bus makes is freed: at once when nobody listens, by the
// recycling tick once handled, and with the recycle queue itself when the
// process ends before the next tick (what the queue holds then is its own).
TEST_F(BusTest, EveryMessageIsFreedOnceHandledEvenWhenTheProcessEndsFirst) {
  // The count covers the whole process, so the checks are made against its value at the start.
  const int before = CYozMessage::LiveCount();
  Receiver a("a");
  Handler d;
  CYozMessageCenter::SubscribeMessage(a, 314);
  CYozMessageCenter::SubscribeMessage(d, 314);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(CYozMessageCenter::SendText(314, "kept until the tick"));
  ASSERT_TRUE(CYozMessageCenter::SendText(315, "nobody listens"));
  CYozMessageCenter::DispatchPending();
  // Five messages to two receivers make ten deliveries. The message with id 315 has no receiver
  // and is already freed, so only five remain alive.
  EXPECT_EQ(Log().size(), 10u);
  EXPECT_EQ(CYozMessageBox::RecycleCount(), 5);
  EXPECT_EQ(CYozMessage::LiveCount(), before + 5);
  CYozMessageBox::EmptyRecycleQueue();
  EXPECT_EQ(CYozMessage::LiveCount(), before);
  CYozMessageCenter::UnsubscribeMessage(a, 314);
  CYozMessageCenter::UnsubscribeMessage(d, 314);

  // A queue that goes with messages on it (the process's own at its end).
  {
    CYozRecycleQueue queue;
    for (int i = 0; i < 3; ++i) {
      CYozMessage* m = new CYozMessage;
      m->m_uLength = 8;
      m->m_pData = new char[8]();
      // Push hands the message over: the queue frees it when the block ends, and the test must not
      // delete it.
      ASSERT_TRUE(queue.Push(m));
    }
    EXPECT_EQ(CYozMessage::LiveCount(), before + 3);
  }
  EXPECT_EQ(CYozMessage::LiveCount(), before);
}

TEST_F(BusTest, HandlersWithoutOwnerRunAtOnceWithOwnerOnIt) {
  // A handler without an owner runs on the dispatching thread, during dispatch itself. One with an
  // owner is queued to that thread and runs there, so the log has free before owned.
  Handler free, owned;
  BusThread owner;
  ASSERT_EQ(owner.StartThread(), 0);
  owned.SetOwner(&owner);
  CYozMessageCenter::SubscribeMessage(free, 304);
  CYozMessageCenter::SubscribeMessage(owned, 304);
  ASSERT_TRUE(CYozMessageCenter::SendText(304, "d"));
  ASSERT_TRUE(WaitFor([] { return Log().size() == 2; }));
  auto log = Log();
  EXPECT_TRUE(pthread_equal(log[0].thread, pthread_self()));
  EXPECT_FALSE(pthread_equal(log[1].thread, pthread_self()));
  EXPECT_TRUE(WaitFor([] { return CYozMessageBox::ParkedCount() == 0; }));
  CYozMessageCenter::UnsubscribeMessage(free, 304);
  CYozMessageCenter::UnsubscribeMessage(owned, 304);
  owner.StopThread();
}

TEST_F(BusTest, FullBoxDropsUntilSlotsFree) {
  SilentThread stalled;  // subscribed but not running: its deliveries stay parked
  Receiver a("a");
  CYozMessageCenter::SubscribeMessage(stalled, 305);
  CYozMessageCenter::SubscribeMessage(a, 306);
  // Each delivery waits for a thread that has not started and so keeps its slot, until all 1024
  // are taken.
  for (int i = 0; i < 1024; ++i) ASSERT_TRUE(CYozMessageCenter::SendMessage(305));
  ASSERT_TRUE(WaitFor([] { return CYozMessageBox::ParkedCount() == 1024; })) << CYozMessageBox::ParkedCount() << " overflow " << CYozMessageCenter::OverflowCount();
  // The send still returns true, because the message is lost only when dispatch finds no free
  // slot.
  ASSERT_TRUE(CYozMessageCenter::SendText(306, "dropped"));
  CYozMessageCenter::DispatchPending();
  EXPECT_TRUE(Log().empty());
  // The thread now works through its queue and reports each delivery, which frees the slots.
  // Message 306 can then get through, and the dropped one does not come back.
  ASSERT_EQ(stalled.StartThread(), 0);  // its queued tasks report done now
  ASSERT_TRUE(WaitFor([] { return CYozMessageBox::ParkedCount() == 0; }));
  ASSERT_TRUE(CYozMessageCenter::SendText(306, "kept"));
  ASSERT_TRUE(WaitFor([] { return Log().size() == 1; })) << CYozMessageBox::ParkedCount() << " overflow "
                                                          << CYozMessageCenter::OverflowCount();
  EXPECT_EQ(Log()[0].payload, std::string("kept", 5));
  CYozMessageCenter::UnsubscribeMessage(stalled, 305);
  CYozMessageCenter::UnsubscribeMessage(a, 306);
  stalled.StopThread();
}

TEST_F(BusTest, GuiHandlerFloodingTheChannelDoesNotHang) {
  Receiver trigger("trigger"), sink("sink");
  CYozMessageCenter::SubscribeMessage(trigger, 307);
  CYozMessageCenter::SubscribeMessage(sink, 308);
  std::vector<int> got;
  sink.onMessage = [&](CYozMessage* m) {
    int v;
    // The payload is plain bytes with no promise of alignment, so the number is copied out and not
    // read through an int pointer.
    std::memcpy(&v, m->GetData(), sizeof v);
    got.push_back(v);
  };
  trigger.onMessage = [&](CYozMessage*) {
    // The handler keeps the thread that dispatches, so nothing empties the channel during the
    // loop. A send that waited for room would never return.
    for (int i = 0; i < 10000; ++i)
      ASSERT_TRUE(CYozMessageCenter::SendMessage(308, sizeof i, reinterpret_cast<const char*>(&i)));
  };
  ASSERT_TRUE(CYozMessageCenter::SendMessage(307));
  ASSERT_TRUE(WaitFor([&] { return got.size() == 10000; }, 20000));
  // Messages that found the channel full must not overtake those already in it, so the numbers
  // have to arrive in the order sent.
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], i);
  EXPECT_EQ(CYozMessageCenter::OverflowCount(), 0);
  CYozMessageCenter::UnsubscribeMessage(trigger, 307);
  CYozMessageCenter::UnsubscribeMessage(sink, 308);
  CYozMessageBox::EmptyRecycleQueue();
}

TEST_F(BusTest, OtherThreadsPostInOrderWhileGuiDrains) {
  Receiver sink("sink");
  std::vector<int> got;
  sink.onMessage = [&](CYozMessage* m) {
    int v;
    std::memcpy(&v, m->GetData(), sizeof v);
    got.push_back(v);
  };
  CYozMessageCenter::SubscribeMessage(sink, 309);
  std::thread poster([] {
    for (int i = 0; i < 3000; ++i) CYozMessageCenter::SendMessage(309, sizeof i, reinterpret_cast<const char*>(&i));
  });
  bool all = WaitFor([&] { return got.size() == 3000; }, 20000);
  // Joined before the result is asserted, since a failed assertion returns at once and destroying
  // a thread that was not joined ends the program.
  poster.join();
  ASSERT_TRUE(all);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(got[static_cast<size_t>(i)], i);
  CYozMessageCenter::UnsubscribeMessage(sink, 309);
  CYozMessageBox::EmptyRecycleQueue();
}

// Several threads flooding payloads of every size, up to ones the channel
// cannot take while it is busy (handed over in process): each message arrives
// whole, with its own payload, in each sender's order.
TEST_F(BusTest, ConcurrentSendersEachPayloadWithItsOwnRecord) {
  Receiver sink("sink");
  const int kSenders = 4, kEach = 400;
  // The sequence number expected next from each sender. Messages of different senders may mix, but
  // those of one sender may not change order.
  std::vector<int> next(kSenders, 0);
  int bad = 0, total = 0;
  sink.onMessage = [&](CYozMessage* m) {
    ++total;
    if (m->GetLength() < 8) {
      ++bad;
      return;
    }
    int sender, seq;
    std::memcpy(&sender, m->GetData(), sizeof sender);
    std::memcpy(&seq, m->GetData() + 4, sizeof seq);
    // The expected number moves on only after a match, so one lost message makes every later one
    // from that sender count as bad.
    if (sender < 0 || sender >= kSenders || seq != next[static_cast<size_t>(sender)]) {
      ++bad;
      return;
    }
    ++next[static_cast<size_t>(sender)];
    // The receiver works out the size from the header with the sender's own formula, which gives 8
    // to 40007 bytes. Sender 1 with sequence 0 gives 104729 % 40000 = 24729, plus 8 makes 24737.
    const unsigned want = 8u + static_cast<unsigned>((seq * 7919 + sender * 104729) % 40000);
    if (m->GetLength() != want) ++bad;
    for (unsigned i = 8; i < m->GetLength(); ++i)
      if (static_cast<unsigned char>(m->GetData()[i]) != static_cast<unsigned char>(seq + sender + i)) {
        // One wrong byte is enough; leaving the loop keeps the count at one for each damaged
        // payload.
        ++bad;
        break;
      }
  };
  CYozMessageCenter::SubscribeMessage(sink, 309);
  std::vector<std::thread> senders;
  for (int t = 0; t < kSenders; ++t)
    senders.emplace_back([t] {
      for (int seq = 0; seq < kEach; ++seq) {
        std::string p(8u + static_cast<unsigned>((seq * 7919 + t * 104729) % 40000), '\0');
        // Bytes 0 to 3 hold the sender and 4 to 7 the sequence number. The rest follow from both
        // and the position, so sender 1, sequence 2 puts 11 in byte 8, and bytes from another
        // message are noticed.
        std::memcpy(&p[0], &t, 4);
        std::memcpy(&p[4], &seq, 4);
        for (size_t i = 8; i < p.size(); ++i) p[i] = static_cast<char>(seq + t + static_cast<int>(i));
        CYozMessageCenter::SendMessage(309, static_cast<unsigned>(p.size()), p.data());
      }
    });
  bool all = WaitFor([&] { return total == kSenders * kEach; }, 60000);
  for (auto& t : senders) t.join();
  EXPECT_TRUE(all) << total;
  EXPECT_EQ(bad, 0);
  CYozMessageCenter::UnsubscribeMessage(sink, 309);
  CYozMessageBox::EmptyRecycleQueue();
}

TEST_F(BusTest, OversizedPayloadRefusedBeforeWriting) {
  Receiver a("a");
  CYozMessageCenter::SubscribeMessage(a, 310);
  // One byte over the limit is refused, and a payload of exactly the limit is accepted.
  std::vector<char> big(MSG_MAX_PAYLOAD + 1, 'b');
  EXPECT_FALSE(CYozMessageCenter::SendMessage(310, static_cast<unsigned>(big.size()), big.data()));
  std::vector<char> largest(MSG_MAX_PAYLOAD, 'c');
  EXPECT_TRUE(CYozMessageCenter::SendMessage(310, static_cast<unsigned>(largest.size()), largest.data()));
  // Arrives whole right after the largest payload, which shows that the refused send left nothing
  // behind in the channel.
  EXPECT_TRUE(CYozMessageCenter::SendText(310, "next"));
  ASSERT_TRUE(WaitFor([] { return Log().size() == 2; }));
  EXPECT_EQ(Log()[0].length, static_cast<unsigned>(MSG_MAX_PAYLOAD));
  EXPECT_EQ(Log()[1].payload, std::string("next", 5));
  CYozMessageCenter::UnsubscribeMessage(a, 310);
}

TEST_F(BusTest, HandlerPostSeenOnlyAfterItReturns) {
  Receiver a("a");
  CYozMessageCenter::SubscribeMessage(a, 311);
  CYozMessageCenter::SubscribeMessage(a, 312);
  // Starts at a value the log cannot reach here, so a callback that never ran is not mistaken for
  // a pass.
  size_t seenInside = 99;
  a.onMessage = [&](CYozMessage* m) {
    if (m->GetId() == 311) {
      CYozMessageCenter::SendMessage(312);
      // Only message 311 is in the log at this point. If the send ran the handler at once, 312
      // would be there too and the size would be 2.
      seenInside = Log().size();
    }
  };
  ASSERT_TRUE(CYozMessageCenter::SendMessage(311));
  ASSERT_TRUE(WaitFor([] { return Log().size() == 2; }));
  EXPECT_EQ(seenInside, 1u);
  CYozMessageCenter::UnsubscribeMessage(a, 311);
  CYozMessageCenter::UnsubscribeMessage(a, 312);
}

TEST_F(BusTest, ThreadPassEndSlotDefersLaterTasks) {
  // Opens up the single message pass so that the test can call it. The thread is never started, so
  // nothing else takes tasks from the queue.
  class Probe : public BusThread {
   public:
    int Pass() { return _ThreadMessage(); }
  } probe;
  ASSERT_TRUE(probe.AddMessageTask(THREAD_SLOT_PASS_END));
  ASSERT_TRUE(probe.AddMessageTask(THREAD_SLOT_EXIT));
  // The pass-end mark stops this pass with 0 and leaves the exit task queued; the next pass
  // reaches it and returns -1.
  EXPECT_EQ(probe.Pass(), 0);
  EXPECT_FALSE(probe.CheckMessageTaskEmpty());
  EXPECT_EQ(probe.Pass(), -1);
  EXPECT_TRUE(probe.CheckMessageTaskEmpty());
}

TEST_F(BusTest, SubscriberTableRefusals) {
  CYozMsgObjMap<Receiver>* map = new CYozMsgObjMap<Receiver>;
  std::vector<Receiver*> r;
  for (int i = 0; i < 64; ++i) r.push_back(new Receiver("r"));
  // An id has room for 63 receivers, so the 64th is refused. Ids run from 0 to 1023, which is why
  // 1024 and -1 are refused as well.
  for (int i = 0; i < 63; ++i) ASSERT_TRUE(map->AddItem(*r[static_cast<size_t>(i)], 7));
  EXPECT_FALSE(map->AddItem(*r[63], 7));
  EXPECT_FALSE(map->AddItem(*r[0], 7));
  EXPECT_FALSE(map->AddItem(*r[0], 1024));
  EXPECT_FALSE(map->AddItem(*r[0], -1));
  EXPECT_EQ(map->GetObjectNum(7), 63);
  EXPECT_EQ(map->GetObjectNum(1024), -1);
  EXPECT_TRUE(map->DelItem(*r[5], 7));
  EXPECT_FALSE(map->DelItem(*r[5], 7));
  EXPECT_FALSE(map->DelItem(*r[5], 8));
  // Removing a receiver leaves a gap at its place and does not move the later ones up, so whoever
  // walks the places must expect null.
  EXPECT_EQ(map->GetObject(7, 5), nullptr);
  EXPECT_TRUE(map->AddItem(*r[63], 7));
  EXPECT_EQ(map->GetObject(7, 5), r[63]);  // the lowest free place
  EXPECT_EQ(map->GetObject(7, 63), nullptr);
  // The map only refers to the receivers, so the test deletes them itself.
  for (Receiver* p : r) delete p;
  delete map;
}

TEST_F(BusTest, DispatchRunsInTheFltkLoop) {
  Fl_Double_Window win(200, 100, "bus");
  // Made while the window is the open group, so it becomes its child and is deleted with it.
  Receiver* box = new Receiver("box");
  box->resize(0, 0, 200, 100);
  box->label("waiting");
  win.end();
  win.show();
  CYozMessageCenter::SubscribeMessage(*box, 313);
  box->onMessage = [&](CYozMessage* m) {
    // copy_label makes the label its own text; a plain label would keep pointing into the message,
    // which is soon freed.
    box->copy_label(m->GetData());
    box->redraw();
  };
  std::thread poster([] { CYozMessageCenter::SendText(313, "delivered"); });
  poster.join();
  bool got = false;
  // The FLTK loop alone has to bring the message in, as nothing here calls dispatch. It gets up to
  // 500 short waits, about 5 s.
  for (int i = 0; i < 500 && !got; ++i) {
    Fl::wait(0.01);
    got = !Log().empty();
  }
  ASSERT_TRUE(got);
  // Lets the redraw reach the screen before the picture is taken.
  for (int i = 0; i < 20; ++i) Fl::wait(0.01);
  quvo_test::SaveScreenshot("yozcore_bus_fltk_dispatch");
  EXPECT_STREQ(box->label(), "delivered");
  // Must come before the window goes, since the window deletes the box.
  CYozMessageCenter::UnsubscribeMessage(*box, 313);
  win.hide();
}
