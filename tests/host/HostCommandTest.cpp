// The command seam under a root: every line journaled in order, file verbs done
// inside the root without a shell, host-changing commands only recorded.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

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

// The program forks for its archivers while other threads allocate: a child
// that allocated before its exec could find the allocator's lock held by a
// thread that no longer exists in it, and wait for ever (the export's tar
// never ended and the program waited with it).
TEST_F(CommandSeamTest, ArchiversRunWhileOtherThreadsAllocate) {
  root_.Write("/home/quvo/data/information.db", "DB");
  std::atomic<bool> stop{false};
  std::vector<std::thread> churn;
  for (int t = 0; t < 8; ++t) {
    churn.emplace_back([&stop, t] {
      std::vector<std::unique_ptr<char[]>> held(64);
      for (size_t i = 0; !stop.load(std::memory_order_relaxed); ++i)
        held[i % held.size()].reset(new char[1 + (i * 7 + static_cast<size_t>(t)) % 40]);
    });
  }
  int made = 0;
  for (int i = 0; i < 300; ++i)
    if (CommandSeam::Execute("tar -cf /home/quvo/t.tar -C /home/quvo data").status == 0) ++made;
  stop = true;
  for (auto& th : churn) th.join();
  EXPECT_EQ(made, 300);
  EXPECT_TRUE(root_.Exists("/home/quvo/t.tar"));
}

// "cd" sets the working folder for the rest of its line; "*" operands of gzip
// and tar expand there to plain names.
TEST_F(CommandSeamTest, CdSetsTheArchiversFolderAndStarsExpandThere) {
  root_.Write("/home/quvo/database/NoteReport/NoteReport_1.xml", "<a/>");
  root_.Write("/home/quvo/database/NoteReport/NoteReport_2.xml", "<b/>");
  root_.Write("/home/quvo/database/NoteReport/keep.txt", "k");
  root_.Write("/home/quvo/loose.xml", "<c/>");
  host::CommandOutcome o = CommandSeam::Execute("cd /home/quvo/database/NoteReport;gzip *.xml");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(root_.Exists("/home/quvo/database/NoteReport/NoteReport_1.xml.gz"));
  EXPECT_TRUE(root_.Exists("/home/quvo/database/NoteReport/NoteReport_2.xml.gz"));
  EXPECT_FALSE(root_.Exists("/home/quvo/database/NoteReport/NoteReport_1.xml"));
  EXPECT_TRUE(root_.Exists("/home/quvo/database/NoteReport/keep.txt"));
  EXPECT_TRUE(root_.Exists("/home/quvo/loose.xml"));  // outside the folder: untouched
  o = CommandSeam::Execute(
      "cd /home/quvo/database/NoteReport;tar -zcvf EventsLog.tar.gz NoteReport_1.xml.gz NoteReport_2.xml.gz");
  EXPECT_EQ(o.status, 0);
  o = CommandSeam::Execute("cd /home/quvo/database/NoteReport;tar -tzf EventsLog.tar.gz");
  EXPECT_EQ(o.output, "NoteReport_1.xml.gz\nNoteReport_2.xml.gz\n");
  // The folder holds only for its own line; a folder outside the root is refused.
  EXPECT_EQ(CommandSeam::Execute("cd /home/quvo/none;gzip *.txt").status, 1);
  EXPECT_NE(CommandSeam::Execute("cd /home/quvo/../../..").status, 0);
  EXPECT_TRUE(root_.Exists("/home/quvo/database/NoteReport/keep.txt"));
  // A folder written with its closing "/" is the same folder.
  root_.Write("/home/quvo/database/NoteReport/NoteReport_3.xml", "<c/>");
  EXPECT_EQ(CommandSeam::Execute("cd /home/quvo/database/NoteReport/;gzip *.xml").status, 0);
  EXPECT_TRUE(root_.Exists("/home/quvo/database/NoteReport/NoteReport_3.xml.gz"));
  o = CommandSeam::Execute("cd /home/quvo/database/NoteReport/;tar -zcvf Two.tar.gz 'NoteReport_3.xml.gz'");
  EXPECT_EQ(o.status, 0);
  o = CommandSeam::Execute("cd /home/quvo/database/NoteReport/;tar -tzf Two.tar.gz");
  EXPECT_EQ(o.output, "NoteReport_3.xml.gz\n");
}

TEST_F(CommandSeamTest, GhostscriptRunsOnResolvedPathsAndSafe) {
  root_.Write("/tmp/in.ps", "%!\n/Helvetica findfont 12 scalefont setfont 72 720 moveto (page) show showpage\n");
  host::CommandOutcome o = CommandSeam::Execute("gs -dNOPAUSE -dBATCH -sDEVICE=ps2write -sOutputFile=/tmp/out.ps /tmp/in.ps");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(root_.Read("/tmp/out.ps").rfind("%!PS", 0), 0u);
  // -dSAFER is kept even when a line asks to drop it: the page cannot open
  // the host's files.
  root_.Write("/tmp/evil.ps", "%!\n(/etc/passwd) (r) file closefile\n");
  o = CommandSeam::Execute("gs -dNOPAUSE -dBATCH -dNOSAFER -sDEVICE=ps2write -sOutputFile=/tmp/out2.ps /tmp/evil.ps");
  EXPECT_NE(o.status, 0);
  // A path that leaves the root is refused, nothing runs.
  o = CommandSeam::Execute("gs -dNOPAUSE -dBATCH -sDEVICE=ps2write -sOutputFile=/../../out.ps /tmp/in.ps");
  EXPECT_EQ(o.status, 1);
}

TEST_F(CommandSeamTest, GhostscriptFindsTheRootsFontMap) {
  root_.Write("/home/quvo/Template/cidfmap", "/Msimsun << /FileType /TrueType /Path (/home/quvo/Template/simsun.ttf) /SubfontID 0 /CSI [(GB1) 5] >> ;\n");
  root_.Write("/tmp/in.ps", "%!\nshowpage\n");
  CommandSeam::Execute("gs -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ps2write -sOutputFile=/tmp/out.ps /tmp/in.ps");
  EXPECT_EQ(root_.Read("/.host/gs/cidfmap"),
            "/Msimsun << /FileType /TrueType /Path (" + root_.Path("/home/quvo/Template/simsun.ttf") +
                ") /SubfontID 0 /CSI [(GB1) 5] >> ;\n");
}

TEST_F(CommandSeamTest, LpRunsOnlyForALoopbackPrintService) {
  const char* prev = std::getenv("CUPS_SERVER");
  std::string saved = prev ? prev : "";
  ::unsetenv("CUPS_SERVER");
  root_.Write("/tmp/report.ps", "%!\nshowpage\n");
  host::CommandOutcome o = CommandSeam::Execute("lp -d P1606dn /tmp/report.ps");
  EXPECT_TRUE(o.answered);
  EXPECT_EQ(o.status, 0) << "recorded only: the machine's print service is never reached";
  EXPECT_EQ(CommandSeam::Journal().back(), "lp -d P1606dn /tmp/report.ps");
  struct {
    const char* server;
    bool loopback;
  } cases[] = {{"127.0.0.1:631", true}, {"127.0.0.1", true}, {"[::1]:631", true}, {"::1", true},
               {"localhost:8631", true}, {"192.168.1.5:631", false}, {"/run/cups/cups.sock", false},
               {"127.0.0.1.example.com:631", false}, {"", false}};
  for (const auto& c : cases) {
    ::setenv("CUPS_SERVER", c.server, 1);
    EXPECT_EQ(host::PrintServerIsLoopback(), c.loopback) << c.server;
  }
  if (prev) ::setenv("CUPS_SERVER", saved.c_str(), 1);
  else ::unsetenv("CUPS_SERVER");
}

TEST_F(CommandSeamTest, InjectedFaultIsAnUnansweredCommand) {
  host::fault::Arm("command", 2);
  EXPECT_TRUE(CommandSeam::Run("sync"));
  EXPECT_FALSE(CommandSeam::Run("sync"));
  EXPECT_TRUE(CommandSeam::Run("sync"));
  host::fault::Clear();
}

// A disk that fills up part way: the chosen copy leaves half the file at the
// target and fails; the source stays; the next copy is whole again.
TEST_F(CommandSeamTest, InjectedFullDiskLeavesHalfAFileAndFails) {
  root_.Write("/home/quvo/data/a.tar.gz", "0123456789");
  root_.Write("/home/quvo/data/b.tar.gz", "abcdefgh");
  root_.MakeDir("/mnt/usb/POCT");
  host::fault::Arm("disk-full", 2);
  CommandSeam::Run("cp /home/quvo/data/a.tar.gz /mnt/usb/POCT/a1.tar.gz");
  const host::CommandOutcome cut = CommandSeam::Execute("mv /home/quvo/data/a.tar.gz /mnt/usb/POCT/");
  EXPECT_NE(cut.status, 0);
  EXPECT_EQ(root_.Read("/mnt/usb/POCT/a.tar.gz"), "01234");
  EXPECT_EQ(root_.Read("/home/quvo/data/a.tar.gz"), "0123456789");
  EXPECT_EQ(root_.Read("/mnt/usb/POCT/a1.tar.gz"), "0123456789");
  EXPECT_EQ(CommandSeam::Execute("mv /home/quvo/data/b.tar.gz /mnt/usb/POCT/").status, 0);
  EXPECT_EQ(root_.Read("/mnt/usb/POCT/b.tar.gz"), "abcdefgh");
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
