/*
 * Runs commands through TarSocket against a service in the test's own process, checking what the
 * service received and what Cmd_Exec returned. The fixture starts the service first, because the
 * client's port comes from it. A command succeeds once an answer byte has come and the connection
 * has closed, whatever the byte's value: "0", "1" and "k" all count. Later tests run commands
 * beside other device input, from two threads, on the device manager's thread and under a
 * temporary root.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

#include "BusRecorder.h"
#include "CFdEventHandle.h"
#include "CFdModule.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "CmdService.h"
#include "HostCommand.h"
#include "TarSocket.h"
#include "TempRoot.h"

using namespace YOZ;

namespace {

using quvo_test::WaitUntil;

void StartFramework() { quvo_test::StartBusAndDevices(); }

class PipeProbe : public CFdPipe {
 public:
  PipeProbe() : CFdPipe(1024) {}
  void FdHandleEvent(int, void*) override {
    char buf[64];
    // Counts a call only if it took bytes, so an empty wake-up cannot pass for input.
    if (FdRead(buf, sizeof buf) > 0) handled.fetch_add(1);
  }
  std::atomic<int> handled{0};
};

class CmdServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QUVO_ROOT");  // the instrument's route: the seam forwards to the client
    StartFramework();
    ASSERT_TRUE(service_.Start());
    // Port and answer wait are static settings that outlast a test, so they are set afresh for
    // each one.
    TarSocket::SetServicePort(service_.Port());
    TarSocket::SetAnswerWaitSeconds(10);
    client_ = new TarSocket;
  }
  void TearDown() override {
    delete client_;
    // NoListenerFailsAtOnce has already stopped the service by now, so Stop must bear a second
    // call.
    service_.Stop();
  }
  quvo_test::CmdService service_;
  TarSocket* client_ = nullptr;
};

}  // namespace

TEST_F(CmdServiceTest, LongestCommandArrivesWithItsNul) {
  std::string cmd(TarSocket::MAX_COMMAND, 'x');
  // Four characters replace four, so the command keeps its full length of 150000; with the closing
  // NUL the service gets 150001 bytes.
  cmd.replace(0, 4, "tar ");
  service_.SetReply("1");
  EXPECT_TRUE(client_->Cmd_Exec(cmd));
  auto req = service_.Requests();
  ASSERT_EQ(req.size(), 1u);
  ASSERT_EQ(req[0].size(), 150001u);
  EXPECT_EQ(req[0].back(), '\0');
  EXPECT_EQ(req[0].substr(0, 150000), cmd);
  EXPECT_EQ(client_->GetFd(), -1);
  EXPECT_EQ(_fd_device->FindDevice(client_->GetFd()), nullptr);
}

TEST_F(CmdServiceTest, OneByteThenCloseIsSuccess) {
  service_.SetReply("0");
  EXPECT_TRUE(client_->Cmd_Exec("cp -rf /home/quvo/etc/SystemConfig.xml  /home/quvo/data/SystemConfig.xml"));
  ASSERT_EQ(service_.Requests().size(), 1u);
  // The NUL is appended to a std::string because building one from the literal alone stops before
  // the terminator.
  EXPECT_EQ(service_.Requests()[0],
            std::string("cp -rf /home/quvo/etc/SystemConfig.xml  /home/quvo/data/SystemConfig.xml") + '\0');
}

TEST_F(CmdServiceTest, OverlongCommandRefusedUnsent) {
  EXPECT_FALSE(client_->Cmd_Exec(std::string(TarSocket::MAX_COMMAND + 1, 'y')));
  EXPECT_EQ(service_.Connections(), 0);
  EXPECT_EQ(client_->GetFd(), -1);
}

TEST_F(CmdServiceTest, NoListenerFailsAtOnce) {
  // Read while the service still runs, so that the client is then pointed at a port whose listener
  // has gone.
  int port = service_.Port();
  service_.Stop();
  TarSocket::SetServicePort(port);
  int before = _fd_device->DeviceCount();
  EXPECT_FALSE(client_->Cmd_Exec("sync"));
  EXPECT_EQ(_fd_device->DeviceCount(), before);
  EXPECT_EQ(client_->GetFd(), -1);
}

TEST_F(CmdServiceTest, CloseWithoutAnswerIsFailure) {
  service_.SetReply("");
  EXPECT_FALSE(client_->Cmd_Exec("false"));
  EXPECT_EQ(client_->GetFd(), -1);
}

TEST_F(CmdServiceTest, LongReplyDoesNotAffectTheNextCommand) {
  service_.SetReply("fifteen-bytes!!");
  EXPECT_TRUE(client_->Cmd_Exec("one"));
  service_.SetReply("");
  EXPECT_FALSE(client_->Cmd_Exec("two"));  // leftovers of the first answer are no answer
  service_.SetReply("k");
  EXPECT_TRUE(client_->Cmd_Exec("three"));
}

// An answer longer than the client's queue is read to its end through the
// queue, none of it left behind, and the command ends as answered.
TEST_F(CmdServiceTest, AnswerLongerThanTheQueueIsReadToItsEnd) {
  service_.SetReply(std::string(3 * TarSocket::RECV_QUEUE, 'a'));
  EXPECT_TRUE(client_->Cmd_Exec("tar -tzf /mnt/usb/a.tgz"));
  EXPECT_EQ(client_->GetRecvQueue().Size(), 0u);
  service_.SetReply("");
  EXPECT_FALSE(client_->Cmd_Exec("false"));
}

TEST_F(CmdServiceTest, WaitingForTheServiceDoesNotStallOtherDevices) {
  PipeProbe probe;
  ASSERT_TRUE(probe.FdOpen());
  _fd_device->AddFd(probe, 0);
  service_.SetReply("0");
  service_.SetHold(true);
  std::atomic<int> result{-1};
  // Cmd_Exec blocks until the command ends, so it runs on its own thread; result stays -1 until it
  // returns.
  std::thread caller([&] { result.store(client_->Cmd_Exec("tar -czf /mnt/usb/a.tgz x") ? 1 : 0); });
  ASSERT_TRUE(service_.WaitHeld(5000));
  // The answer byte is in, the connection still open: other input keeps flowing.
  ASSERT_EQ(write(probe.GetWriteFd(), "scan", 4), 4);
  EXPECT_TRUE(WaitUntil([&] { return probe.handled.load() == 1; }));
  // Still -1 although the answer byte is in: the command ends when the connection closes, which
  // Release brings about.
  EXPECT_EQ(result.load(), -1);
  service_.Release();
  caller.join();
  EXPECT_EQ(result.load(), 1);
  // Unregistered before closing, while the descriptor number still belongs to the probe.
  _fd_device->RemoveFd(probe);
  probe.FdClose();
}

TEST_F(CmdServiceTest, CallsFromSeveralThreadsAreSerialised) {
  service_.SetReply("0");
  std::atomic<int> ok{0};
  std::thread a([&] { ok.fetch_add(client_->Cmd_Exec("first") ? 1 : 0); });
  std::thread b([&] { ok.fetch_add(client_->Cmd_Exec("second") ? 1 : 0); });
  a.join();
  b.join();
  EXPECT_EQ(ok.load(), 2);
  // Only the number of requests is checked, since either thread may get in first.
  EXPECT_EQ(service_.Requests().size(), 2u);
}

namespace {

// A message-handling object owned by the device manager: its bus messages are
// handled on the manager thread, as those of the device modules are.
class ManagerThreadCaller : public CYozThreadDev {
 public:
  explicit ManagerThreadCaller(TarSocket* client) : client_(client) {}
  void ThreadMessageHandle(CYozMessage*) override {
    // Stored before the command runs, because the test waits on result alone and reads onManager
    // after it.
    onManager.store(_fd_device->IsCurrentThread());
    result.store(client_->Cmd_Exec("sync") ? 1 : 0);
  }
  std::atomic<int> result{-1};
  std::atomic<bool> onManager{false};

 private:
  TarSocket* client_;
};

}  // namespace

TEST_F(CmdServiceTest, CommandFromTheDeviceManagerThreadIsAnswered) {
  TarSocket::SetAnswerWaitSeconds(3);
  service_.SetReply("0");
  ManagerThreadCaller caller(client_);
  // The owner decides the thread: with it set, message 420 is handled on the manager thread, which
  // is then busy inside Cmd_Exec and cannot serve device events meanwhile.
  caller.SetOwner(_fd_device);
  ASSERT_TRUE(CYozMessageCenter::SubscribeMessage(caller, 420));
  ASSERT_TRUE(CYozMessageCenter::SendMessage(420));
  EXPECT_TRUE(quvo_test::WaitFor([&] { return caller.result.load() != -1; }, 10000));
  EXPECT_TRUE(caller.onManager.load());
  EXPECT_EQ(caller.result.load(), 1);
  ASSERT_EQ(service_.Requests().size(), 1u);
  EXPECT_EQ(service_.Requests()[0], std::string("sync") + '\0');
  EXPECT_EQ(client_->GetFd(), -1);
  // The manager still serves commands from other threads afterwards.
  EXPECT_TRUE(client_->Cmd_Exec("true"));
  // The caller is a local object, so its subscription has to end before it goes out of scope.
  CYozMessageCenter::UnsubscribeMessage(caller, 420);
}

TEST(CmdServiceUnderRoot, SeamJournalsInsteadOfConnecting) {
  StartFramework();
  quvo_test::TempRoot root;
  quvo_test::CmdService service;
  // The service really listens on the configured port, so zero connections means the command was
  // diverted, not that connecting failed.
  ASSERT_TRUE(service.Start());
  TarSocket::SetServicePort(service.Port());
  TarSocket client;
  EXPECT_TRUE(client.Cmd_Exec("reboot"));
  EXPECT_EQ(service.Connections(), 0);
  auto journal = host::CommandSeam::Journal();
  ASSERT_FALSE(journal.empty());
  // Only the newest entry is compared, so earlier journal entries do not matter.
  EXPECT_EQ(journal.back(), "reboot");
}
