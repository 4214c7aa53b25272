// The command seam under a root: every line journaled in order, file verbs done
// inside the root without a shell, host-changing commands only recorded.
#include <gtest/gtest.h>

#include "HostCommand.h"
#include "HostFault.h"
#include "TempRoot.h"

namespace {

using host::CommandSeam;

class CommandSeamTest : public quvo_test::RootTest {};

TEST_F(CommandSeamTest, JournalsEveryLineInOrderWithExactText) {
  const std::vector<std::string> lines = {
      "reboot", "umount -a", "pkill cupsd", "date -s \"2012-06-01 00:00:00\"", "ifconfig eth0  up",
      "sync"};
  for (const auto& l : lines) EXPECT_TRUE(CommandSeam::Run(l));
  EXPECT_EQ(CommandSeam::Journal(), lines);
}

TEST_F(CommandSeamTest, CopiesBetweenLogicalPathsInsideTheRoot) {
  root_.Write("/home/quvo/etc/SysSetup.xml", "<a/>");
  root_.Write("/home/quvo/etc/GUIxml/main.xml", "<application/>");
  ASSERT_TRUE(CommandSeam::Run("cp -rf /home/quvo/etc/SysSetup.xml /home/quvo/data/"));
  EXPECT_FALSE(root_.Exists("/home/quvo/data/SysSetup.xml")) << "target folder missing: cp fails as cp does";
  ASSERT_TRUE(CommandSeam::Run("mkdir -p /home/quvo/data"));
  ASSERT_TRUE(CommandSeam::Run("cp -rf /home/quvo/etc/SysSetup.xml /home/quvo/data/"));
  EXPECT_EQ(root_.Read("/home/quvo/data/SysSetup.xml"), "<a/>");
  ASSERT_TRUE(CommandSeam::Run("cp -rf /home/quvo/etc/GUIxml /home/quvo/data/"));
  EXPECT_EQ(root_.Read("/home/quvo/data/GUIxml/main.xml"), "<application/>");
}

TEST_F(CommandSeamTest, RemovesMovesAndGlobsInsideTheRoot) {
  root_.Write("/home/quvo/data/a.txt", "1");
  root_.Write("/home/quvo/data/b.txt", "2");
  root_.Write("/home/quvo/data/keep.db", "3");
  ASSERT_TRUE(CommandSeam::Run("rm -f /home/quvo/data/*.txt"));
  EXPECT_FALSE(root_.Exists("/home/quvo/data/a.txt"));
  EXPECT_FALSE(root_.Exists("/home/quvo/data/b.txt"));
  EXPECT_TRUE(root_.Exists("/home/quvo/data/keep.db"));
  ASSERT_TRUE(CommandSeam::Run("mv /home/quvo/data/keep.db /home/quvo/data/moved.db"));
  EXPECT_EQ(root_.Read("/home/quvo/data/moved.db"), "3");
  ASSERT_TRUE(CommandSeam::Run("echo 1 > /home/quvo/data/flag; echo 2 >> /home/quvo/data/flag"));
  EXPECT_EQ(root_.Read("/home/quvo/data/flag"), "1\n2\n");
}

TEST_F(CommandSeamTest, HostChangingCommandsAreNeverRun) {
  // Each would change this machine if run; under a root they are answered and recorded.
  for (const char* l : {"reboot", "umount -a", "pkill cupsd", "killall -9 udhcpc", "date -s 2012.06.01-00:00:00",
                        "hwclock -w", "mount /dev/sda1 /mnt/usb", "echo 1 > /sys/class/leds/SND_CTRL/brightness",
                        "route add default gw 10.0.0.1"}) {
    host::CommandOutcome o = CommandSeam::Execute(l);
    EXPECT_TRUE(o.answered) << l;
    EXPECT_EQ(o.status, 0) << l;
  }
  EXPECT_FALSE(root_.Exists("/sys/class/leds/SND_CTRL/brightness"));
  EXPECT_EQ(CommandSeam::Journal().size(), 9u);
}

TEST_F(CommandSeamTest, PathsThatLeaveTheRootAreRefused) {
  root_.Write("/home/quvo/data/a.txt", "1");
  host::CommandOutcome o = CommandSeam::Execute("cp /home/quvo/data/a.txt /../../tmp/escaped.txt");
  EXPECT_TRUE(o.answered);
  EXPECT_NE(o.status, 0);
  o = CommandSeam::Execute("rm -rf /home/../../..");
  EXPECT_NE(o.status, 0);
  EXPECT_TRUE(root_.Exists("/home/quvo/data/a.txt"));
}

TEST_F(CommandSeamTest, QuotedOutsideInputStaysOneArgument) {
  const std::string hostile = "x'; rm -rf /home/quvo/data; echo '";
  root_.Write("/home/quvo/data/keep", "k");
  std::string line = "mkdir -p " + host::ShellQuote("/home/quvo/database/" + hostile);
  ASSERT_TRUE(CommandSeam::Run(line));
  EXPECT_TRUE(root_.Exists("/home/quvo/data/keep"));
  EXPECT_TRUE(root_.Exists("/home/quvo/database/" + hostile));
}

TEST_F(CommandSeamTest, AndOrChainsFollowStatus) {
  ASSERT_TRUE(CommandSeam::Run("rm /home/quvo/nothing && mkdir -p /home/quvo/not-made"));
  EXPECT_FALSE(root_.Exists("/home/quvo/not-made"));
  ASSERT_TRUE(CommandSeam::Run("rm /home/quvo/nothing || mkdir -p /home/quvo/made"));
  EXPECT_TRUE(root_.Exists("/home/quvo/made"));
}

TEST_F(CommandSeamTest, TarRunsInsideTheRoot) {
  root_.Write("/home/quvo/data/information.db", "DB");
  ASSERT_TRUE(CommandSeam::Run("mkdir -p /mnt/usb/POCT"));
  host::CommandOutcome o = CommandSeam::Execute("tar -czf /mnt/usb/POCT/backup.tar.gz -C /home/quvo data");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(root_.Exists("/mnt/usb/POCT/backup.tar.gz"));
}

TEST_F(CommandSeamTest, InjectedFaultIsAnUnansweredCommand) {
  host::fault::Arm("command", 2);
  EXPECT_TRUE(CommandSeam::Run("sync"));
  EXPECT_FALSE(CommandSeam::Run("sync"));
  EXPECT_TRUE(CommandSeam::Run("sync"));
  host::fault::Clear();
}

TEST(ShellQuote, QuotesForAPosixShell) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"abc", "'abc'"}, {"", "''"}, {"it's", "'it'\\''s'"}, {"a b;c", "'a b;c'"}, {"$(x)", "'$(x)'"}};
  for (const auto& c : cases) {
    EXPECT_EQ(host::ShellQuote(c.in), c.out);
    std::vector<std::string> w;
    ASSERT_TRUE(host::SplitCommandLine("cmd " + host::ShellQuote(c.in), &w));
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[1], c.in);
  }
}

TEST(SplitCommandLine, WordsAndOperators) {
  std::vector<std::string> w;
  ASSERT_TRUE(host::SplitCommandLine("echo \"a b\" >>/f 2>&1; x&&y|z", &w));
  EXPECT_EQ(w, (std::vector<std::string>{"echo", "a b", ">>", "/f", "2>&1", ";", "x", "&&", "y", "|", "z"}));
  EXPECT_FALSE(host::SplitCommandLine("echo 'open", &w));
}

TEST(CommandSeamInstrument, ForwardsWithoutRoot) {
  ::unsetenv("QUVO_ROOT");
  EXPECT_FALSE(CommandSeam::Run("reboot")) << "no forwarder: not answered";
  std::vector<std::string> seen;
  CommandSeam::SetForwarder([&](const std::string& l, std::string*) {
    seen.push_back(l);
    return true;
  });
  EXPECT_TRUE(CommandSeam::Run("reboot"));
  EXPECT_EQ(seen, std::vector<std::string>{"reboot"});
  CommandSeam::SetForwarder(nullptr);
}

}  // namespace
