// Durable saves, sysfs value files and the settable clock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "HostClock.h"
#include "HostFault.h"
#include "HostFile.h"
#include "TempRoot.h"

namespace {

class HostFileTest : public quvo_test::RootTest {};

TEST_F(HostFileTest, AtomicWriteReplacesWholeOrNotAtAll) {
  root_.Write("/home/quvo/data/SysSetup.xml", "old");
  ASSERT_TRUE(host::WriteFileAtomic("/home/quvo/data/SysSetup.xml", "new", 0600));
  EXPECT_EQ(root_.Read("/home/quvo/data/SysSetup.xml"), "new");
  struct stat st;
  ASSERT_EQ(host::Stat("/home/quvo/data/SysSetup.xml", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  for (const char* point : {"write", "fsync", "rename"}) {
    host::fault::Arm(point, 1);
    EXPECT_FALSE(host::WriteFileAtomic("/home/quvo/data/SysSetup.xml", "torn")) << point;
    EXPECT_EQ(root_.Read("/home/quvo/data/SysSetup.xml"), "new") << point;
  }
  EXPECT_EQ(host::ListDir("/home/quvo/data"), std::vector<std::string>{"SysSetup.xml"}) << "no temporary left";
}

// A file's save lock lives only while a save of it runs or waits: saving many
// files (one failing) leaves none behind, and two threads saving one file
// still take turns, each save whole.
TEST_F(HostFileTest, SaveLocksLastOnlyWhileTheirSavesRun) {
  root_.MakeDir("/home/quvo/data");
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(host::WriteFileAtomic("/home/quvo/data/report" + std::to_string(i) + ".xml", "r"));
  host::fault::Arm("rename", 1);
  EXPECT_FALSE(host::WriteFileAtomic("/home/quvo/data/failed.xml", "f"));
  EXPECT_EQ(host::RemoveStaleTemporaries("/home/quvo/data/failed.xml"), 0);
  EXPECT_EQ(host::SavesUnderWay(), 0u);

  const std::string a(4096, 'a'), b(4096, 'b');
  std::thread other([&] {
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(host::WriteFileAtomic("/home/quvo/data/shared.xml", a));
  });
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(host::WriteFileAtomic("/home/quvo/data/shared.xml", b));
  other.join();
  const std::string now = root_.Read("/home/quvo/data/shared.xml");
  EXPECT_TRUE(now == a || now == b);
  EXPECT_FALSE(root_.Exists("/home/quvo/data/shared.xml.tmp"));
  EXPECT_EQ(host::SavesUnderWay(), 0u);
}

TEST_F(HostFileTest, KilledSavesLeaveOneTemporaryThatTheNextSaveReplaces) {
  // Big enough that a kill often lands between the temporary's creation and
  // its rename.
  const std::string oldText(1 << 20, 'o'), newText(1 << 20, 'n');
  root_.Write("/home/quvo/data/SysSetup.xml", oldText);
  for (int i = 0; i < 40; ++i) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) host::WriteFileAtomic("/home/quvo/data/SysSetup.xml", (i & 1) ? oldText : newText, 0600);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 731 * (i % 7)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::string now = root_.Read("/home/quvo/data/SysSetup.xml");
    ASSERT_TRUE(now == oldText || now == newText) << "torn after kill " << i;
    auto names = host::ListDir("/home/quvo/data");
    ASSERT_LE(names.size(), 2u) << "kill " << i;
    for (const auto& n : names) EXPECT_TRUE(n == "SysSetup.xml" || n == "SysSetup.xml.tmp") << n;
  }
  ASSERT_TRUE(host::WriteFileAtomic("/home/quvo/data/SysSetup.xml", "last", 0600));
  EXPECT_EQ(host::ListDir("/home/quvo/data"), std::vector<std::string>{"SysSetup.xml"});
}

TEST_F(HostFileTest, StaleTemporariesAreRemovedOnRequest) {
  for (const char* n : {"SysSetup.xml", "SysSetup.xml.tmp", "SysSetup.xml.tmp.118", "SysSetup.xml.tmp.4242",
                        "SysSetup.xml.tmpx", "SysSetup.xml.tmp.12a", "SysSetup.xml.tmp.", "SampleData.xml.tmp.7"})
    root_.Write(std::string("/home/quvo/data/") + n, "pw=804719");
  EXPECT_EQ(host::RemoveStaleTemporaries("/home/quvo/data/SysSetup.xml"), 3);
  EXPECT_EQ(host::ListDir("/home/quvo/data"),
            (std::vector<std::string>{"SampleData.xml.tmp.7", "SysSetup.xml", "SysSetup.xml.tmp.", "SysSetup.xml.tmp.12a",
                                      "SysSetup.xml.tmpx"}));
  EXPECT_EQ(host::TemporaryOf("/home/quvo/data/SysSetup.xml"), "/home/quvo/data/SysSetup.xml.tmp");
}

TEST_F(HostFileTest, ATemporaryLeftAsALinkIsNotWrittenThrough) {
  root_.Write("/elsewhere/target", "untouched");
  root_.MakeDir("/home/quvo/data");
  ASSERT_EQ(::symlink(root_.Path("/elsewhere/target").c_str(), root_.Path("/home/quvo/data/SysSetup.xml.tmp").c_str()), 0);
  ASSERT_TRUE(host::WriteFileAtomic("/home/quvo/data/SysSetup.xml", "new", 0600));
  EXPECT_EQ(root_.Read("/elsewhere/target"), "untouched");
  EXPECT_EQ(root_.Read("/home/quvo/data/SysSetup.xml"), "new");
}

TEST_F(HostFileTest, ReadBackCheckGuardsTheRename) {
  root_.Write("/home/quvo/data/SysSetup.xml", "old");
  std::string seen;
  EXPECT_FALSE(host::WriteFileAtomic("/home/quvo/data/SysSetup.xml", "refused", 0644, [&](const std::string& b) {
    seen = b;
    return false;
  }));
  EXPECT_EQ(seen, "refused") << "the check sees the bytes on disk";
  EXPECT_EQ(root_.Read("/home/quvo/data/SysSetup.xml"), "old");
  EXPECT_EQ(host::ListDir("/home/quvo/data"), std::vector<std::string>{"SysSetup.xml"});
  EXPECT_TRUE(host::WriteFileAtomic("/home/quvo/data/SysSetup.xml", "taken", 0644,
                                    [](const std::string& b) { return b == "taken"; }));
  EXPECT_EQ(root_.Read("/home/quvo/data/SysSetup.xml"), "taken");
}

TEST_F(HostFileTest, SysfsFileHoldsLastValue) {
  root_.MakeDir("/sys/class/leds/SND_CTRL");
  ASSERT_TRUE(host::WriteSysfs("/sys/class/leds/SND_CTRL/brightness", "255"));
  ASSERT_TRUE(host::WriteSysfs("/sys/class/leds/SND_CTRL/brightness", "0"));
  EXPECT_EQ(root_.Read("/sys/class/leds/SND_CTRL/brightness"), "0");
}

TEST_F(HostFileTest, EscapingPathsFailLikeMissingOnes) {
  EXPECT_EQ(host::Fopen("/../etc/passwd", "r"), nullptr);
  EXPECT_FALSE(host::Exists("/../../etc/passwd"));
  EXPECT_FALSE(host::WriteFileAtomic("/../escape.txt", "x"));
}

// A listing says whether it could look: a folder that is a link out of the
// root (at its end or on the way) or a file in its place is not read as an
// empty folder; a folder that is not there has no names.
TEST_F(HostFileTest, AListingSaysWhetherItCouldLook) {
  quvo_test::TempFolder outside;
  outside.Write("/reports/r1.xml", "x");
  root_.Write("/home/quvo/data/b.txt", "b");
  root_.Write("/home/quvo/data/a.txt", "a");
  root_.Write("/home/quvo/file", "f");
  ASSERT_EQ(::symlink(outside.Path("/reports").c_str(), root_.Path("/home/quvo/database").c_str()), 0);
  ASSERT_EQ(::symlink(outside.host().c_str(), root_.Path("/home/quvo/out").c_str()), 0);
  ASSERT_EQ(::symlink("data", root_.Path("/home/quvo/in").c_str()), 0);
  using Names = std::vector<std::string>;
  struct Case {
    const char* folder;
    bool looked;
    Names names;
  };
  const Case cases[] = {
      {"/home/quvo/data", true, {"a.txt", "b.txt"}}, {"/home/quvo/in", true, {"a.txt", "b.txt"}},
      {"/home/quvo/none", true, {}},                 {"/home/quvo/database", false, {}},
      {"/home/quvo/out/reports", false, {}},         {"/home/quvo/file", false, {}},
      {"/../outside", false, {}},
  };
  for (const Case& c : cases) {
    Names names = {"stale"};
    EXPECT_EQ(host::ListDirChecked(c.folder, &names), c.looked) << c.folder;
    EXPECT_EQ(names, c.names) << c.folder;
    EXPECT_EQ(host::ListDir(c.folder), c.names) << c.folder;
  }
}

// Under a root a copy onto a file with another name (a hard link, maybe to a
// file outside the root) is refused; on the instrument (no root) it writes the
// file, as cp does there.
TEST(HostFileHardLink, CopyOntoOneRefusedUnderARootOnly) {
  quvo_test::TempFolder outside;
  outside.Write("/old.txt", "old");
  {
    quvo_test::TempRoot root;
    root.Write("/new.txt", "new");
    ASSERT_EQ(::link(outside.Path("/old.txt").c_str(), root.Path("/hl.txt").c_str()), 0);
    EXPECT_FALSE(host::CopyPath("/new.txt", "/hl.txt", false));
    EXPECT_EQ(root.Read("/hl.txt"), "old");
    EXPECT_TRUE(host::CopyPath("/new.txt", "/single.txt", false));
    EXPECT_TRUE(host::CopyPath("/new.txt", "/single.txt", false)) << "a file of one name is overwritten";
    EXPECT_EQ(root.Read("/single.txt"), "new");
  }
  const char* prev = std::getenv("QUVO_ROOT");
  const std::string saved = prev ? prev : "";
  ::unsetenv("QUVO_ROOT");
  outside.Write("/new.txt", "new");
  ASSERT_EQ(::link(outside.Path("/old.txt").c_str(), outside.Path("/hl.txt").c_str()), 0);
  EXPECT_TRUE(host::CopyPath(outside.Path("/new.txt"), outside.Path("/hl.txt"), false));
  std::ifstream in(outside.Path("/old.txt"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  if (prev) ::setenv("QUVO_ROOT", saved.c_str(), 1);
}

// Under a root none of the program's own writes goes through a regular file
// with a second name: a hard link may be the name of a file outside the root
// (the network and MAC scripts are written so, the sysfs values, any file the
// program truncates or appends to). Reading one stays the program's own
// business, and a save replaces the name without writing the file behind it.
TEST(HostFileHardLink, NoWriteGoesThroughOneUnderARoot) {
  quvo_test::TempFolder outside;
  outside.Write("/marker.txt", "host");
  const std::string before = outside.Snapshot();
  quvo_test::TempRoot root;
  root.MakeDir("/home/quvo/data");
  const std::string marker = "/home/quvo/data/marker.txt";
  ASSERT_EQ(::link(outside.Path("/marker.txt").c_str(), root.Path(marker).c_str()), 0);
  const auto opened = [](int fd) {
    if (fd < 0) return false;
    const bool wrote = ::write(fd, "x", 1) == 1;
    ::close(fd);
    return wrote;
  };
  const auto put = [](FILE* f) {
    if (f == nullptr) return false;
    std::fputs("x", f);
    return std::fclose(f) == 0;
  };
  const struct {
    const char* what;
    std::function<bool()> write;
  } cases[] = {
      {"Open(O_TRUNC)", [&] { return opened(host::Open(marker, O_WRONLY | O_CREAT | O_TRUNC, 0755)); }},
      {"Open(O_RDWR|O_TRUNC)", [&] { return opened(host::Open(marker, O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK, 0755)); }},
      {"Open(O_WRONLY)", [&] { return opened(host::Open(marker, O_WRONLY)); }},
      {"Open(O_APPEND)", [&] { return opened(host::Open(marker, O_WRONLY | O_CREAT | O_APPEND, 0644)); }},
      {"Fopen(w)", [&] { return put(host::Fopen(marker, "w")); }},
      {"Fopen(wb)", [&] { return put(host::Fopen(marker, "wb")); }},
      {"Fopen(a)", [&] { return put(host::Fopen(marker, "a")); }},
      {"Fopen(r+)", [&] { return put(host::Fopen(marker, "r+")); }},
      {"WriteSysfs", [&] { return host::WriteSysfs(marker, "1"); }},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.write()) << c.what;
    EXPECT_EQ(outside.Snapshot(), before) << c.what;
  }
  std::string text;
  EXPECT_TRUE(host::ReadFile(marker, &text));
  EXPECT_EQ(text, "host");
  EXPECT_TRUE(host::WriteFileAtomic(marker, "new"));
  EXPECT_EQ(root.Read(marker), "new");
  EXPECT_EQ(outside.Snapshot(), before);
  // A file of one name is written and truncated as open(2) does it.
  ASSERT_TRUE(opened(host::Open("/home/quvo/data/single.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644)));
  EXPECT_TRUE(put(host::Fopen("/home/quvo/data/single.txt", "a")));
  EXPECT_EQ(root.Read("/home/quvo/data/single.txt"), "xx");
  ASSERT_TRUE(opened(host::Open("/home/quvo/data/single.txt", O_WRONLY | O_TRUNC)));
  EXPECT_EQ(root.Read("/home/quvo/data/single.txt"), "x");
}

// On the instrument (no root) a file with a second name is written as open(2)
// writes it.
TEST(HostFileHardLink, WrittenOnTheInstrument) {
  quvo_test::TempFolder folder;
  folder.Write("/marker.txt", "old");
  ASSERT_EQ(::link(folder.Path("/marker.txt").c_str(), folder.Path("/second.txt").c_str()), 0);
  const char* prev = std::getenv("QUVO_ROOT");
  const std::string saved = prev ? prev : "";
  ::unsetenv("QUVO_ROOT");
  const int fd = host::Open(folder.Path("/second.txt"), O_WRONLY | O_TRUNC);
  EXPECT_GE(fd, 0);
  if (fd >= 0) {
    EXPECT_EQ(::write(fd, "new", 3), 3);
    ::close(fd);
  }
  std::ifstream in(folder.Path("/marker.txt"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  if (prev) ::setenv("QUVO_ROOT", saved.c_str(), 1);
}

TEST(HostClock, FreezeSetAndAdvance) {
  host::Clock::Freeze(1338508800);  // 2012-06-01 00:00:00 UTC
  EXPECT_EQ(host::Clock::Now(), 1338508800);
  host::Clock::Advance(90);
  EXPECT_EQ(host::Clock::Now(), 1338508890);
  host::Clock::SetWall(1000);
  EXPECT_EQ(host::Clock::Now(), 1000);
  struct tm tm;
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  ASSERT_TRUE(host::Clock::LocalTime(1338508800, &tm));
  EXPECT_EQ(tm.tm_year, 112);
  EXPECT_EQ(tm.tm_mon, 5);
  host::Clock::Reset();
  EXPECT_LT(std::labs(host::Clock::Now() - ::time(nullptr)), 5);
  host::Clock::SetWall(::time(nullptr) + 3600);
  EXPECT_GE(host::Clock::Now() - ::time(nullptr), 3599);
  host::Clock::Reset();
}

}  // namespace
