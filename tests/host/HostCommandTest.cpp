// The command seam under a root: every line journaled in order, file verbs done
// inside the root without a shell, host-changing commands only recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "HostCommand.h"
#include "HostFault.h"
#include "HostFile.h"
#include "InChild.h"
#include "PrivateMounts.h"
#include "PtyPeer.h"
#include "SyscallRefusal.h"
#include "TempRoot.h"
#include "TftpServer.h"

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
// target and fails, a move takes the half it wrote off again; the source
// stays; the next copy is whole again.
TEST_F(CommandSeamTest, InjectedFullDiskLeavesHalfAFileAndFails) {
  root_.Write("/home/quvo/data/a.tar.gz", "0123456789");
  root_.Write("/home/quvo/data/b.tar.gz", "abcdefgh");
  root_.Write("/home/quvo/data/c.tar.gz", "ABCDEFGH");
  root_.Write("/mnt/usb/POCT/c.tar.gz", "older");
  host::fault::Arm("disk-full", 2, 2);
  CommandSeam::Run("cp /home/quvo/data/a.tar.gz /mnt/usb/POCT/a1.tar.gz");
  const host::CommandOutcome cut = CommandSeam::Execute("mv /home/quvo/data/a.tar.gz /mnt/usb/POCT/");
  EXPECT_NE(cut.status, 0);
  EXPECT_FALSE(root_.Exists("/mnt/usb/POCT/a.tar.gz")) << "half an archive left on the disk";
  EXPECT_EQ(root_.Read("/home/quvo/data/a.tar.gz"), "0123456789");
  // Over a file of that name: the cut one goes as well.
  EXPECT_NE(CommandSeam::Execute("mv /home/quvo/data/c.tar.gz /mnt/usb/POCT/").status, 0);
  EXPECT_FALSE(root_.Exists("/mnt/usb/POCT/c.tar.gz"));
  EXPECT_EQ(root_.Read("/home/quvo/data/c.tar.gz"), "ABCDEFGH");
  host::fault::Arm("disk-full", 1);
  EXPECT_NE(CommandSeam::Execute("cp /home/quvo/data/c.tar.gz /mnt/usb/POCT/").status, 0);
  EXPECT_EQ(root_.Read("/mnt/usb/POCT/c.tar.gz"), "ABCD") << "cp leaves what it wrote, as cp does";
  EXPECT_EQ(root_.Read("/mnt/usb/POCT/a1.tar.gz"), "0123456789");
  EXPECT_EQ(CommandSeam::Execute("mv /home/quvo/data/b.tar.gz /mnt/usb/POCT/").status, 0);
  EXPECT_EQ(root_.Read("/mnt/usb/POCT/b.tar.gz"), "abcdefgh");
  host::fault::Clear();
}

// A really full disk: a small file system of its own where the USB disk is
// mounted, in a mount namespace of the child's. The move across file systems
// meets ENOSPC part way: it fails, nothing of the file stays on the disk and
// the source keeps it; a file that fits then moves.
TEST_F(CommandSeamTest, AMoveOntoAReallyFullDiskFailsAndLeavesNoPartOfTheFile) {
  std::string why;
  if (!quvo_test::MountsPossible(&why)) GTEST_SKIP() << "no mount can be made here: " << why;
  std::string big;
  for (int i = 0; big.size() < 256 * 1024; ++i) big += std::to_string(i * 7919) + ",";
  root_.Write("/home/quvo/database/SampleReport/PatientSample.tar.gz", big);
  root_.Write("/home/quvo/database/SampleReport/small.tar.gz", "small");
  root_.MakeDir("/mnt/usb");
  quvo_test::InChild([&] {
    ASSERT_TRUE(quvo_test::MountSmallDisk(root_.Path("/mnt/usb"), "64k"));
    ASSERT_EQ(CommandSeam::Execute("mkdir -p /mnt/usb/POCT/PatientSample").status, 0);
    const host::CommandOutcome full = CommandSeam::Execute(
        "mv /home/quvo/database/SampleReport/PatientSample.tar.gz /mnt/usb/POCT/PatientSample/PatientSample_1.tar.gz");
    EXPECT_NE(full.status, 0);
    EXPECT_TRUE(host::ListDir("/mnt/usb/POCT/PatientSample").empty());
    EXPECT_EQ(root_.Read("/home/quvo/database/SampleReport/PatientSample.tar.gz"), big);
    EXPECT_EQ(CommandSeam::Execute("mv /home/quvo/database/SampleReport/small.tar.gz /mnt/usb/POCT/PatientSample/")
                  .status,
              0);
    EXPECT_EQ(root_.Read("/mnt/usb/POCT/PatientSample/small.tar.gz"), "small");
    ::umount(root_.Path("/mnt/usb").c_str());
  });
}

// A folder copied (cp -r) meets the full disk too: the file it is writing
// when the disk fills up lands half written and the copy fails.
TEST_F(CommandSeamTest, InjectedFullDiskCutsAFileOfAFolderCopied) {
  root_.Write("/mnt/usb/POCT/Backup/PatientSample/a.tar.gz", "0123456789");
  root_.Write("/mnt/usb/POCT/Backup/PatientSample/b.tar.gz", "abcdefgh");
  root_.MakeDir("/mnt/usb/q73Vet/A1/Database");
  host::fault::Arm("disk-full", 2);
  const host::CommandOutcome cut =
      CommandSeam::Execute("cp -rf /mnt/usb/POCT/Backup/*  /mnt/usb/q73Vet/A1/Database/");
  host::fault::Clear();
  EXPECT_NE(cut.status, 0);
  EXPECT_EQ(root_.Read("/mnt/usb/q73Vet/A1/Database/PatientSample/a.tar.gz"), "0123456789");
  EXPECT_EQ(root_.Read("/mnt/usb/q73Vet/A1/Database/PatientSample/b.tar.gz"), "abcd");
  EXPECT_EQ(root_.Read("/mnt/usb/POCT/Backup/PatientSample/b.tar.gz"), "abcdefgh");
}

// Links inside the root that lead out of it (to a folder of the test's own
// outside it): every file verb refuses a path that reaches the outside
// through one, wherever the link stands on the path, and nothing is done;
// tar takes no link out of the root, and no operand climbs out of the folder
// it is taken in. A hard link to a file outside is neither written nor
// truncated nor has its mode changed.
void ExpectLinksAndClimbsRefused(const quvo_test::TempRoot& root_) {
  quvo_test::TempFolder outside;
  const std::string away = std::filesystem::path(outside.host()).filename().string();
  ASSERT_EQ(std::filesystem::path(outside.host()).parent_path(), std::filesystem::path(root_.host()).parent_path());
  struct Case {
    std::string line;
    std::string absent;  // what the verb must not have made in the root
  };
  const std::string out = "/home/quvo/out.tar.gz";
  const Case cases[] = {
      // cp
      {"cp /home/quvo/data/a.txt /home/quvo/data/sl/", ""},
      {"cp /home/quvo/data/a.txt /home/quvo/data/sl/victim/keep.txt", ""},
      {"cp /home/quvo/data/a.txt /home/quvo/data/hf", ""},
      {"cp /home/quvo/data/a.txt /home/quvo/data/here/", ""},
      {"cp /home/quvo/data/hf /home/quvo/copy.txt", "/home/quvo/copy.txt"},
      {"cp /home/quvo/data/sl/host.txt /home/quvo/copy.txt", "/home/quvo/copy.txt"},
      {"cp /home/quvo/data/a.txt /mnt/usb/POCT/", ""},
      // cp -r
      {"cp -rf /home/quvo/data/dir /home/quvo/data/sl/", ""},
      {"cp -r /home/quvo/data/sl /home/quvo/copy", "/home/quvo/copy"},
      {"cp -rf /home/quvo/data/sl/victim /home/quvo/copy", "/home/quvo/copy"},
      {"cp -rf /home/quvo/data /home/quvo/copy", "/home/quvo/copy/sl"},
      {"cp -rf /home/quvo/data/dir /mnt/usb/POCT/", ""},
      // mv
      {"mv /home/quvo/data/a.txt /home/quvo/data/sl/", ""},
      {"mv /home/quvo/data/sl/victim /home/quvo/moved", "/home/quvo/moved"},
      {"mv /home/quvo/data/sl /home/quvo/moved", "/home/quvo/moved"},
      {"mv /home/quvo/data/a.txt /mnt/usb/POCT/PatientSample/a.tar.gz", ""},
      // rm -rf
      {"rm -rf /home/quvo/data/sl/victim", ""},
      {"rm -rf /home/quvo/data/sl/", ""},
      {"rm -rf /home/quvo/data/sl/*", ""},
      {"rm -rf /mnt/usb/POCT/PatientSample", ""},
      // mkdir, touch, the redirection, chmod
      {"mkdir -p /home/quvo/data/sl/new", ""},
      {"mkdir /home/quvo/data/sl/new", ""},
      {"mkdir -p /mnt/usb/POCT/Backup", ""},
      {"touch /home/quvo/data/sl/new.txt", ""},
      {"touch /home/quvo/data/hf", ""},
      {"echo x > /home/quvo/data/sl/new.txt", ""},
      {"echo x > /home/quvo/data/hf", ""},
      {"echo x >> /home/quvo/data/sl/host.txt", ""},
      {"chmod 600 /home/quvo/data/hf", ""},
      {"chmod 700 /home/quvo/data/sl/victim", ""},
      // gzip
      {"gzip /home/quvo/data/sl/host.txt", ""},
      {"gzip -f /home/quvo/data/hf", "/home/quvo/data/hf.gz"},
      {"cd /home/quvo/data;gzip -f hf", "/home/quvo/data/hf.gz"},
      {"cd /home/quvo/data;gzip sl/host.txt", ""},
      {"cd /home/quvo/data/sl;gzip *.txt", ""},
      {"gzip -rf /home/quvo/data", "/home/quvo/data/a.txt.gz"},
      // tar
      {"tar -czf " + out + " -C /home/quvo/data/sl victim", out},
      {"tar -czf " + out + " --directory=/home/quvo/data/sl victim", out},
      {"tar -czf " + out + " -C / home/quvo/data/sl/victim", out},
      {"tar -czf " + out + " /home/quvo/data/sl/victim", out},
      {"tar -czf " + out + " -C /home/quvo/data sl", out},
      {"cd /home/quvo/data;tar -czf " + out + " sl/victim", out},
      {"tar -czhf " + out + " -C /home/quvo data", out},
      {"tar -czf " + out + " -h -C /home/quvo data", out},
      {"tar --dereference -czf " + out + " -C /home/quvo data", out},
      {"tar czf " + out + " -C /home/quvo data/dir", out},
      {"tar -czf /home/quvo/data/sl/out.tar.gz -C /home/quvo data/dir", ""},
      {"tar -czf /home/quvo/data/hf -C /home/quvo data/dir", ""},
      {"tar -czf /mnt/usb/POCT/out.tar.gz -C /home/quvo data/dir", ""},
      {"tar -xzf /home/quvo/data/planted.tar.gz -C /home/quvo/data", ""},
      // Every "../" form: none climbs out of the root or of its folder.
      {"tar -czf " + out + " -C /home/quvo ../../../" + away + "/victim", out},
      {"tar -czf " + out + " -C / ../" + away, out},
      {"tar -czf " + out + " -C /home/quvo data/../../../../" + away, out},
      {"tar -czf " + out + " -C /home/quvo -C ../../../" + away + " victim", out},
      {"tar -czf " + out + " --directory=../" + away + " victim", out},
      {"tar -czf ../" + away + "/out.tar.gz -C /home/quvo data/dir", ""},
      {"cd /home/quvo;tar -czf ../../../" + away + "/out.tar.gz data/dir", ""},
      {"tar -czf " + out + " /home/../../" + away, out},
      {"cd /home/quvo;gzip ../../../" + away + "/host.txt", ""},
      {"gzip /home/../../" + away + "/host.txt", ""},
      {"cp /home/quvo/data/a.txt ../" + away + "/", ""},
      {"cp -r ../" + away + " /home/quvo/copy", "/home/quvo/copy"},
      {"mv /home/quvo/data/a.txt /home/../../" + away + "/", ""},
      {"rm -rf ../" + away + "/victim", ""},
      {"mkdir -p /home/../../" + away + "/new", ""},
      {"touch ../" + away + "/new.txt", ""},
      {"echo x > ../" + away + "/new.txt", ""},
      {"chmod 600 /../" + away + "/host.txt", ""},
      // The hard links "hl" (to host.txt) and "copyto/dir/f.txt" (to victim/keep.txt).
      {"echo x > /home/quvo/data/hl", ""},
      {"echo x >> /home/quvo/data/hl", ""},
      {"cp /home/quvo/data/a.txt /home/quvo/data/hl", ""},
      {"cp -rf /home/quvo/data/dir /home/quvo/data/copyto/", ""},
      {"tar -czf /home/quvo/data/hl -C /home/quvo data/dir", ""},
      {"cd /home/quvo/data;tar -czf hl dir", ""},
      {"tar --create --file=/home/quvo/data/hl -C /home/quvo data/dir", ""},
      {"chmod 600 /home/quvo/data/hl", ""},
      {"gs -dNOPAUSE -dBATCH -sDEVICE=ps2write -sOutputFile=/home/quvo/data/hl /home/quvo/data/in.ps", ""},
      // Nor are their bytes carried into an archive or a copy.
      {"tar -czf " + out + " -C /home/quvo/data hl", out},
      {"tar -czf " + out + " -C /home/quvo data/copyto", out},
      {"cd /home/quvo/data;tar -czf /home/quvo/out.tar.gz copyto/dir", out},
      {"tar -czf " + out + " /home/quvo/data", out},
      {"cp /home/quvo/data/hl /home/quvo/copy.txt", "/home/quvo/copy.txt"},
      {"cp -rf /home/quvo/data/copyto /home/quvo/copy", "/home/quvo/copy/dir/f.txt"},
      {"cd /home/quvo/data;gzip -f hl", "/home/quvo/data/hl.gz"},
      {"gzip -f /home/quvo/data/copyto/dir/f.txt", "/home/quvo/data/copyto/dir/f.txt.gz"},
  };
  // An archive whose member would land through the link "sl".
  root_.Write("/stage/sl/planted", "p");
  ASSERT_EQ(std::system(("tar -czf " + root_.Path("/planted.tar.gz") + " -C " + root_.Path("/stage") + " sl/planted").c_str()),
            0);
  const std::string planted = root_.Read("/planted.tar.gz");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::error_code ec;
    std::filesystem::remove_all(outside.host(), ec);
    outside.Write("/victim/keep.txt", "keep");
    outside.Write("/host.txt", "host");
    outside.Write("/usb/PatientSample/old.tar.gz", "old");
    const std::string before = outside.Snapshot();
    for (const char* top : {"/home", "/mnt"}) std::filesystem::remove_all(root_.Path(top), ec);
    root_.Write("/home/quvo/data/a.txt", "1");
    root_.Write("/home/quvo/data/dir/f.txt", "2");
    root_.MakeDir("/mnt/usb");
    ASSERT_EQ(::symlink(outside.host().c_str(), root_.Path("/home/quvo/data/sl").c_str()), 0);
    ASSERT_EQ(::symlink(outside.Path("/host.txt").c_str(), root_.Path("/home/quvo/data/hf").c_str()), 0);
    ASSERT_EQ(::symlink("sl", root_.Path("/home/quvo/data/here").c_str()), 0);
    ASSERT_EQ(::symlink(outside.Path("/usb").c_str(), root_.Path("/mnt/usb/POCT").c_str()), 0);
    root_.Write("/home/quvo/data/planted.tar.gz", planted);
    root_.Write("/home/quvo/data/in.ps", "%!\nshowpage\n");
    root_.MakeDir("/home/quvo/data/copyto/dir");
    ASSERT_EQ(::link(outside.Path("/host.txt").c_str(), root_.Path("/home/quvo/data/hl").c_str()), 0);
    ASSERT_EQ(::link(outside.Path("/victim/keep.txt").c_str(), root_.Path("/home/quvo/data/copyto/dir/f.txt").c_str()),
              0);

    const host::CommandOutcome o = CommandSeam::Execute(c.line);
    EXPECT_TRUE(o.answered);
    EXPECT_NE(o.status, 0);
    EXPECT_EQ(outside.Snapshot(), before) << "the outside was changed";
    if (!c.absent.empty()) {
      EXPECT_FALSE(root_.Exists(c.absent)) << c.absent;
    }
    EXPECT_TRUE(root_.Exists("/home/quvo/data/sl"));
    EXPECT_TRUE(root_.Exists("/home/quvo/data/hf"));
    EXPECT_TRUE(root_.Exists("/home/quvo/data/hl"));
  }
}

TEST_F(CommandSeamTest, LinksAndClimbsOutOfTheRootAreRefused) { ExpectLinksAndClimbsRefused(root_); }

// The same where the kernel refuses its confined lookup (a seccomp filter):
// the component walk draws the line.
#ifdef SYS_openat2
TEST_F(CommandSeamTest, LinksAndClimbsOutAreRefusedWithoutTheKernelsConfinedLookup) {
  quvo_test::InChild([this] {
    ASSERT_TRUE(quvo_test::RefuseSyscall(SYS_openat2, ENOSYS));
    ExpectLinksAndClimbsRefused(root_);
  });
}
#endif

// Removal stays on the file system it starts on, as rm --one-file-system: a
// folder with another file system mounted on it (a tmpfs, or a folder of
// the outside bound there, which keeps its device number) is left with all
// below it, the rest goes, and the removal fails. Real mounts, in a mount
// namespace of the test's own.
TEST_F(CommandSeamTest, RemovalLeavesWhatIsMountedInTheTree) {
  std::string why;
  if (!quvo_test::MountsPossible(&why)) GTEST_SKIP() << "no mount can be made here: " << why;
  struct Form {
    const char* name;
    std::function<bool()> remove;
  };
  const auto seam = [](const char* line) { return [line] { return CommandSeam::Execute(line).status == 0; }; };
  const Form forms[] = {
      {"rm -rf folder/*", seam("rm -rf /home/quvo/database/*")},
      {"rm -r folder/*", seam("rm -r /home/quvo/database/*")},
      {"rm -rf folder", seam("rm -rf /home/quvo/database")},
      {"rm -rf the mount point", seam("rm -rf /home/quvo/database/Mounted")},
      {"RemovePath", [] { return host::RemovePath("/home/quvo/database", true); }},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    quvo_test::TempFolder outside;
    outside.Write("/bound/bound.txt", "b");
    const std::string before = outside.Snapshot();
    root_.Write("/home/quvo/database/SampleReport/SampleReport_1.xml", "a");
    root_.Write("/home/quvo/database/q73Data/Sample/raw.txt", "r");
    root_.MakeDir("/home/quvo/database/Mounted");
    root_.MakeDir("/home/quvo/database/q73Data/Bound");
    const bool whole = std::string(f.name) != "rm -rf the mount point";
    quvo_test::InChild([&] {
      std::string failed;
      ASSERT_TRUE(quvo_test::EnterPrivateMounts(&failed)) << failed;
      ASSERT_TRUE(quvo_test::MountTmpfs(root_.Path("/home/quvo/database/Mounted")));
      ASSERT_TRUE(quvo_test::BindMount(outside.Path("/bound"), root_.Path("/home/quvo/database/q73Data/Bound")));
      root_.Write("/home/quvo/database/Mounted/kept.txt", "k");
      root_.Write("/home/quvo/database/Mounted/sub/deep.txt", "d");
      EXPECT_FALSE(f.remove()) << "a removal that left a mount point fails";
      EXPECT_EQ(root_.Read("/home/quvo/database/Mounted/kept.txt"), "k");
      EXPECT_EQ(root_.Read("/home/quvo/database/Mounted/sub/deep.txt"), "d");
      EXPECT_EQ(root_.Read("/home/quvo/database/q73Data/Bound/bound.txt"), "b");
      EXPECT_EQ(root_.Exists("/home/quvo/database/SampleReport"), !whole);
      EXPECT_EQ(root_.Exists("/home/quvo/database/q73Data/Sample"), !whole);
      EXPECT_EQ(outside.Snapshot(), before);
    });
    EXPECT_EQ(outside.Snapshot(), before) << "the bound folder's files are all there";
    std::error_code ec;
    std::filesystem::remove_all(root_.Path("/home/quvo/database"), ec);
  }
}

// A link met by a removal goes as a link, wherever it leads, and never what
// it leads to: a folder of the tree swapped for a link out of the root, a
// link below it, a link inside the root to a folder that stays. The
// removal succeeds, so a clearing that meets one is not refused for ever.
TEST_F(CommandSeamTest, RemovalTakesALinkItselfNeverWhatItLeadsTo) {
  struct Row {
    const char* what;
    std::function<bool()> remove;
    std::vector<std::string> gone;  // below /home/quvo/database
  };
  const auto seam = [](const char* line) { return [line] { return CommandSeam::Execute(line).status == 0; }; };
  const std::vector<std::string> all = {"SampleReport", "q73Data", "ToData"};
  const Row rows[] = {
      {"rm -rf folder/*", seam("rm -rf /home/quvo/database/*"), all},
      {"rm -rf folder", seam("rm -rf /home/quvo/database"), all},
      {"rm -rf the link", seam("rm -rf /home/quvo/database/SampleReport"), {"SampleReport"}},
      {"rm the link", seam("rm /home/quvo/database/SampleReport"), {"SampleReport"}},
      {"rm -f a link to a file", seam("rm -f /home/quvo/database/q73Data/Sample/raw.txt"), {"q73Data/Sample/raw.txt"}},
      {"RemovePath of the link", [] { return host::RemovePath("/home/quvo/database/SampleReport", true); },
       {"SampleReport"}},
      {"RemovePath of the folder", [] { return host::RemovePath("/home/quvo/database", true); }, all},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    quvo_test::TempFolder outside;
    outside.Write("/reports/SampleReport_1.xml", "outside");
    outside.Write("/host.txt", "host");
    const std::string before = outside.Snapshot();
    root_.Write("/home/quvo/data/keep.txt", "kept");
    root_.Write("/home/quvo/database/q73Data/Statistics/s.csv", "s");
    ASSERT_EQ(::symlink(outside.Path("/reports").c_str(), root_.Path("/home/quvo/database/SampleReport").c_str()), 0);
    root_.MakeDir("/home/quvo/database/q73Data/Sample");
    ASSERT_EQ(::symlink(outside.Path("/host.txt").c_str(), root_.Path("/home/quvo/database/q73Data/Sample/raw.txt").c_str()),
              0);
    ASSERT_EQ(::symlink("../data", root_.Path("/home/quvo/database/ToData").c_str()), 0);
    EXPECT_TRUE(r.remove());
    for (const std::string& g : r.gone) {
      struct stat st;
      EXPECT_NE(::lstat(root_.Path("/home/quvo/database/" + g).c_str(), &st), 0) << g;
    }
    EXPECT_EQ(outside.Snapshot(), before) << "nothing a link leads to was removed";
    EXPECT_EQ(root_.Read("/home/quvo/data/keep.txt"), "kept");
    std::error_code ec;
    std::filesystem::remove_all(root_.Path("/home/quvo/database"), ec);
  }
}

// Ghostscript writes a file per page where its output name holds a page
// number: each page file that name leads to is checked as the name itself
// would be, so one that is a hard link to a file outside the root, or a
// link out of it, keeps gs from running; a template whose pages are all new
// runs and writes them.
TEST_F(CommandSeamTest, GhostscriptChecksEachPageFileItsTemplateNames) {
  struct Row {
    const char* output;    // the -sOutputFile= value
    const char* planted;   // a page file put in its way, "" none
    bool hardLink;         // planted as a hard link (else a symbolic link)
    int status;
    const char* written;   // a page file gs made, "" none
  };
  const Row rows[] = {
      {"/tmp/page%d.ps", "/tmp/page1.ps", true, 1, ""},
      {"/tmp/page%d.ps", "/tmp/page2.ps", false, 1, ""},
      {"/tmp/p%03d.ps", "/tmp/p001.ps", true, 1, ""},
      {"/tmp/p%%%ld.ps", "/tmp/p%1.ps", true, 1, ""},
      {"/tmp/%d/page.ps", "", true, 1, ""},
      {"/tmp/page%d.ps", "/tmp/other1.ps", true, 0, "/tmp/page2.ps"},
      {"/tmp/page%d.ps", "", true, 0, "/tmp/page1.ps"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.output) + " " + r.planted);
    quvo_test::TempFolder outside;
    outside.Write("/host.txt", "host");
    const std::string before = outside.Snapshot();
    std::error_code ec;
    std::filesystem::remove_all(root_.Path("/tmp"), ec);
    root_.Write("/tmp/in.ps", "%!\nshowpage\nshowpage\n");
    if (*r.planted != '\0') {
      const int made = r.hardLink ? ::link(outside.Path("/host.txt").c_str(), root_.Path(r.planted).c_str())
                                  : ::symlink(outside.Path("/host.txt").c_str(), root_.Path(r.planted).c_str());
      ASSERT_EQ(made, 0);
    }
    const host::CommandOutcome o = CommandSeam::Execute(std::string("gs -dNOPAUSE -dBATCH -sDEVICE=ps2write -sOutputFile=") +
                                                        r.output + " /tmp/in.ps");
    EXPECT_EQ(o.status, r.status);
    EXPECT_EQ(outside.Snapshot(), before) << "no page went outside the root";
    if (*r.written != '\0') {
      EXPECT_EQ(root_.Read(r.written).rfind("%!PS", 0), 0u) << r.written;
    }
  }
}

// A tftp fetch lands in the line's working folder under the file's remote
// name: where that name is a file with a second name (maybe one outside the
// root) nothing is fetched into it.
TEST_F(CommandSeamTest, TftpFetchesIntoNoFileWithASecondName) {
  quvo_test::TempFolder outside;
  outside.Write("/host.txt", "host");
  const std::string before = outside.Snapshot();
  quvo_test::TempFolder served;
  served.Write("/q73_Analog.bin", "image");
  quvo_test::TftpServer server;
  ASSERT_TRUE(server.Start(served.host()));
  root_.MakeDir("/tmp");
  ASSERT_EQ(::link(outside.Path("/host.txt").c_str(), root_.Path("/tmp/q73_Analog.bin").c_str()), 0);
  const std::string line = "cd /tmp; tftp -gr q73_Analog.bin 127.0.0.1";
  EXPECT_NE(CommandSeam::Execute(line).status, 0);
  EXPECT_EQ(outside.Snapshot(), before);
  ASSERT_EQ(::unlink(root_.Path("/tmp/q73_Analog.bin").c_str()), 0);
  EXPECT_EQ(CommandSeam::Execute(line).status, 0);
  EXPECT_EQ(root_.Read("/tmp/q73_Analog.bin"), "image");
}

// The seam's own files ("/.host": the journal, Ghostscript's copy of the font
// map) are opened through the same checked resolution as every other path:
// a ".host" that leads out of the root takes nothing and clearing the journal
// removes nothing there; a journal or map that is a hard link to a file
// outside is not written through.
TEST_F(CommandSeamTest, TheSeamsOwnFilesStayInTheRoot) {
  quvo_test::TempFolder outside;
  outside.Write("/commands.journal", "host\n");
  outside.Write("/gs/cidfmap", "host\n");
  outside.Write("/journal", "host\n");
  outside.Write("/map", "host\n");
  const std::string before = outside.Snapshot();
  root_.Write("/home/quvo/Template/cidfmap", "/Msimsun << /Path (/home/quvo/Template/simsun.ttf) >> ;\n");
  root_.Write("/tmp/in.ps", "%!\nshowpage\n");
  const std::string gs = "gs -dNOPAUSE -dBATCH -sDEVICE=ps2write -sOutputFile=/tmp/out.ps /tmp/in.ps";

  ASSERT_EQ(::symlink(outside.host().c_str(), root_.Path("/.host").c_str()), 0);
  CommandSeam::Record("reboot");
  EXPECT_TRUE(CommandSeam::Run("reboot")) << "still answered";
  EXPECT_EQ(CommandSeam::Execute(gs).status, 0);
  EXPECT_TRUE(CommandSeam::Journal().empty()) << "nothing read from outside the root";
  CommandSeam::ClearJournal();
  EXPECT_EQ(outside.Snapshot(), before);

  ASSERT_EQ(::unlink(root_.Path("/.host").c_str()), 0);
  root_.MakeDir("/.host/gs");
  ASSERT_EQ(::link(outside.Path("/journal").c_str(), root_.Path("/.host/commands.journal").c_str()), 0);
  ASSERT_EQ(::link(outside.Path("/map").c_str(), root_.Path("/.host/gs/cidfmap").c_str()), 0);
  CommandSeam::Record("reboot");
  EXPECT_TRUE(CommandSeam::Run("sync"));
  EXPECT_EQ(CommandSeam::Execute(gs).status, 0);
  EXPECT_EQ(outside.Snapshot(), before);
}

// Links that stay inside the root work as before, and the serial line's
// device link is still a device: a redirect to it is only recorded.
TEST_F(CommandSeamTest, LinksInsideTheRootKeepWorking) {
  root_.Write("/home/quvo/real/f.txt", "f");
  root_.Write("/home/quvo/data/dir/g.txt", "g");
  ASSERT_EQ(::symlink("../real", root_.Path("/home/quvo/data/in").c_str()), 0);
  ASSERT_EQ(::symlink("g.txt", root_.Path("/home/quvo/data/dir/g-link").c_str()), 0);
  quvo_test::PtyPeer serial("/dev/ttyS1");
  ASSERT_TRUE(serial.ok());
  for (const char* line : {"cp /home/quvo/data/dir/g.txt /home/quvo/data/in/", "cp -rf /home/quvo/data/dir /home/quvo/data/in/",
                           "mkdir -p /home/quvo/data/in/sub", "echo x > /home/quvo/data/in/sub/e.txt",
                           "tar -czf /home/quvo/in.tar.gz -C /home/quvo/data/in f.txt dir",
                           "cd /home/quvo/data/in;gzip f.txt", "rm -rf /home/quvo/data/in/sub", "echo 1 > /dev/ttyS1"}) {
    EXPECT_EQ(CommandSeam::Execute(line).status, 0) << line;
  }
  EXPECT_EQ(root_.Read("/home/quvo/real/g.txt"), "g");
  EXPECT_EQ(root_.Read("/home/quvo/real/dir/g.txt"), "g");
  ASSERT_TRUE(std::filesystem::is_symlink(root_.Path("/home/quvo/real/dir/g-link")))
      << "a folder's copy takes its links as links";
  EXPECT_EQ(std::filesystem::read_symlink(root_.Path("/home/quvo/real/dir/g-link")).string(), "g.txt");
  EXPECT_TRUE(root_.Exists("/home/quvo/real/f.txt.gz"));
  EXPECT_FALSE(root_.Exists("/home/quvo/real/sub"));
  const std::string listed = CommandSeam::Execute("tar -tzf /home/quvo/in.tar.gz").output;
  for (const char* member : {"f.txt\n", "dir/\n", "dir/g.txt\n", "dir/g-link\n"})
    EXPECT_NE(listed.find(member), std::string::npos) << member;
  const std::vector<std::string> journal = CommandSeam::Journal();
  EXPECT_NE(std::find(journal.begin(), journal.end(), "echo 1 > /dev/ttyS1"), journal.end());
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

// The run command asks for the instrument's restart (QUVO_RESTART_STATUS): a
// reboot ends the program there, with that status, once its line is in the
// journal and the program's buffered lines are out; nothing after it in the
// line runs. Any other value, or none (a test program), keeps the reboot a
// journal line.
TEST_F(CommandSeamTest, ARestartEndsTheProgramOnlyWhenTheRunCommandAsks) {
  struct Case {
    const char* setting;  // nullptr: not set
    int ends;             // the exit status, 0 when the program goes on
  };
  const Case cases[] = {{"75", 75}, {"1", 1}, {nullptr, 0}, {"", 0}, {"0", 0}, {"256", 0}, {"7x", 0}};
  for (const Case& c : cases) {
    const std::string what = c.setting == nullptr ? "unset" : c.setting;
    CommandSeam::ClearJournal();
    ::rmdir(root_.Path("/home/quvo/after").c_str());
    const std::string out = root_.Path("/stdout.txt");
    std::fflush(stdout);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (std::freopen(out.c_str(), "w", stdout) == nullptr) ::_exit(100);
      if (c.setting != nullptr) ::setenv("QUVO_RESTART_STATUS", c.setting, 1);
      std::printf("a line before the restart");
      CommandSeam::Run("reboot; mkdir -p /home/quvo/after");
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid) << what;
    ASSERT_TRUE(WIFEXITED(status)) << what;
    EXPECT_EQ(WEXITSTATUS(status), c.ends) << what;
    EXPECT_EQ(CommandSeam::Journal(), std::vector<std::string>{"reboot; mkdir -p /home/quvo/after"}) << what;
    EXPECT_EQ(root_.Exists("/home/quvo/after"), c.ends == 0) << what;
    if (c.ends != 0) {
      EXPECT_EQ(root_.Read("/stdout.txt"), "a line before the restart") << what;
    }
  }
}

// A stream another thread holds (a read that waits on it) does not keep the
// restart from happening: only the program's own lines are flushed first.
TEST_F(CommandSeamTest, ARestartIsNotHeldUpByAStreamAnotherThreadHolds) {
  const std::string out = root_.Path("/stdout.txt");
  std::fflush(stdout);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (std::freopen(out.c_str(), "w", stdout) == nullptr) ::_exit(100);
    ::setenv("QUVO_RESTART_STATUS", "75", 1);
    FILE* held = std::fopen("/dev/null", "r");
    if (held == nullptr) ::_exit(101);
    std::mutex m;
    std::condition_variable cv;
    bool locked = false;
    std::thread([&] {
      ::flockfile(held);
      {
        std::lock_guard<std::mutex> g(m);
        locked = true;
      }
      cv.notify_one();
      for (;;) ::pause();
    }).detach();
    {
      std::unique_lock<std::mutex> g(m);
      cv.wait(g, [&] { return locked; });
    }
    std::printf("a line before the restart");
    CommandSeam::Run("reboot");
    ::_exit(0);
  }
  // A child the restart never ended is stopped, and the case fails.
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 3000 && done == 0; ++i) {
    done = ::waitpid(pid, &status, WNOHANG);
    if (done == 0) ::usleep(10000);
  }
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "the restart waited for a stream another thread holds";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 75);
  EXPECT_EQ(root_.Read("/stdout.txt"), "a line before the restart");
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
