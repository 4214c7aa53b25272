// Logical paths resolve under the root prefix at the call and never escape it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "HostFile.h"
#include "HostPath.h"
#include "InChild.h"
#include "PtyPeer.h"
#include "SyscallRefusal.h"
#include "TempRoot.h"

namespace {

struct Case {
  const char* logical;
  bool ok;
  const char* expected;  // relative to the root
};

TEST(HostPath, ResolvesUnderRootAndRefusesEscapes) {
  quvo_test::TempRoot root;
  const Case cases[] = {
      {"/home/quvo/data/SysSetup.xml", true, "/home/quvo/data/SysSetup.xml"},
      {"/dev/ttyS1", true, "/dev/ttyS1"},
      {"/mnt/usb/POCT/", true, "/mnt/usb/POCT/"},
      {"//home//quvo/./etc", true, "/home/quvo/etc"},
      {"/home/quvo/../quvo/etc", true, "/home/quvo/etc"},
      {"/", true, ""},
      {"/..", false, nullptr},
      {"/home/../../etc/passwd", false, nullptr},
      {"/mnt/usb/../../../../tmp", false, nullptr},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(host::ResolveChecked(c.logical, &out), c.ok) << c.logical;
    if (c.ok) {
      EXPECT_EQ(out, root.host() + c.expected) << c.logical;
    } else {
      EXPECT_EQ(out, "") << c.logical;
      EXPECT_EQ(host::Resolve(c.logical), "") << c.logical;
    }
  }
}

TEST(HostPath, RelativePathsStayInTheRoot) {
  // The working folder lies outside the root and holds a file of the same name.
  quvo_test::TempRoot outside;
  std::string cwd = outside.host();
  outside.Write("/etc/passwd", "host file");
  quvo_test::TempRoot root;
  root.Write("/etc/passwd", "root file");
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  const Case cases[] = {
      {"etc/passwd", true, "/etc/passwd"},
      {"./etc/passwd", true, "/etc/passwd"},
      {"home/quvo/../../etc", true, "/etc"},
      {"../etc/passwd", false, nullptr},
      {"etc/../../x", false, nullptr},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(host::ResolveChecked(c.logical, &out), c.ok) << c.logical;
    EXPECT_EQ(out, c.ok ? root.host() + c.expected : "") << c.logical;
  }
  std::string text;
  EXPECT_TRUE(host::ReadFile("etc/passwd", &text));
  EXPECT_EQ(text, "root file");
  EXPECT_TRUE(host::WriteFileAtomic("etc/new", "x"));
  EXPECT_TRUE(root.Exists("/etc/new"));
  EXPECT_FALSE(std::filesystem::exists(cwd + "/etc/new"));
  ASSERT_EQ(::chdir(before), 0);
}

// The part of a path that exists is followed through the file system: a
// link inside the root that leads out of it is refused wherever it stands on
// the path, except as the last part where the program opens a device node
// (a serial line's pseudo-terminal) or only reads a file (the report font).
// The kernel settles most paths in one confined lookup; what it cannot (or a
// kernel or filter without that lookup) the component walk decides, so the
// same line is drawn with the lookup refused too.
// With rootThroughLink the root is named by a link to its folder (QUVO_ROOT
// holds a symbolic link): every path takes the roads from the root's folder.
void ExpectLinksThatLeadOutRefused(bool rootThroughLink = false) {
  quvo_test::TempFolder outside;
  outside.Write("/dir/f.txt", "host");
  outside.Write("/file.txt", "host");
  outside.Write("/usb/PatientSample/a.tar.gz", "host");
  const std::string untouched = outside.Snapshot();
  quvo_test::TempRoot root;
  const std::string named = root.host() + "-named";
  if (rootThroughLink) {
    ASSERT_EQ(::symlink(root.host().c_str(), named.c_str()), 0);
    ::setenv("QUVO_ROOT", named.c_str(), 1);
  }
  root.Write("/home/quvo/real/f.txt", "root");
  root.MakeDir("/home/quvo/data");
  root.MakeDir("/mnt/usb");
  root.StageReportFont();
  const std::string rootName = std::filesystem::path(root.host()).filename().string();
  const auto link = [&](const std::string& target, const std::string& logical) {
    ASSERT_EQ(::symlink(target.c_str(), root.Path(logical).c_str()), 0) << logical;
  };
  link(outside.Path("/dir"), "/home/quvo/data/out");
  link(outside.Path("/file.txt"), "/home/quvo/data/hostfile");
  link(outside.Path("/usb"), "/mnt/usb/POCT");
  link("../real", "/home/quvo/data/in");
  link(root.Path("/home/quvo/real"), "/home/quvo/data/inAbsolute");
  link("in/../../../..", "/home/quvo/data/climb");
  link("../../../../" + rootName + "/home/quvo/real", "/home/quvo/data/outAndBack");
  link("out", "/home/quvo/data/chain");
  link("/nonexistent/x", "/home/quvo/data/dangling");
  link("nothere/../../../../../tmp", "/home/quvo/data/climbsPastAGap");
  link("nothere", "/home/quvo/data/danglingInside");
  link("loop2", "/home/quvo/data/loop1");
  link("loop1", "/home/quvo/data/loop2");
  quvo_test::PtyPeer serial("/dev/ttyS1");
  ASSERT_TRUE(serial.ok());
  using host::LastLink;
  struct Case {
    const char* logical;
    bool refuse, device, readable;  // accepted under each kind of last part
  };
  const Case cases[] = {
      {"/home/quvo/data/out/f.txt", false, false, false},
      {"/home/quvo/data/out", false, false, false},
      {"/home/quvo/data/out/", false, false, false},
      {"/home/quvo/data/out/new/file", false, false, false},
      {"/home/quvo/data/out/new", false, false, false},
      {"/home/quvo/data/chain/f.txt", false, false, false},
      {"/home/quvo/data/climb", false, false, false},
      {"/home/quvo/data/climb/tmp", false, false, false},
      {"/home/quvo/data/outAndBack/f.txt", false, false, false},
      {"/home/quvo/data/outAndBack", false, false, false},
      {"/home/quvo/data/dangling", false, false, false},
      {"/home/quvo/data/climbsPastAGap", false, false, false},
      {"/home/quvo/data/climbsPastAGap/x", false, false, false},
      {"/home/quvo/data/loop1", false, false, false},
      {"/mnt/usb/POCT/PatientSample/a.tar.gz", false, false, false},
      {"/mnt/usb/POCT/PatientSample/new.tar.gz", false, false, false},
      {"/mnt/usb/POCT/", false, false, false},
      {"/home/quvo/data/hostfile", false, false, true},
      {"/home/quvo/Template/simsun.ttf", false, false, true},
      {"/dev/ttyS1", false, true, true},
      {"/home/quvo/data/in/f.txt", true, true, true},
      {"/home/quvo/data/in", true, true, true},
      {"/home/quvo/data/inAbsolute/f.txt", true, true, true},
      {"/home/quvo/data/in/new/file", true, true, true},
      {"/home/quvo/data/in/new", true, true, true},
      {"/home/quvo/data/plain/new", true, true, true},
      {"/home/quvo/data/danglingInside", true, true, true},
      {"/home/quvo/real/f.txt", true, true, true},
      {"/", true, true, true},
      {"home/quvo/data/out/f.txt", false, false, false},
  };
  for (const auto& c : cases) {
    const std::pair<LastLink, bool> kinds[] = {
        {LastLink::kRefuse, c.refuse}, {LastLink::kDevice, c.device}, {LastLink::kReadable, c.readable}};
    for (const auto& k : kinds) {
      std::string out;
      EXPECT_EQ(host::ResolveChecked(c.logical, &out, k.first), k.second)
          << c.logical << " kind " << static_cast<int>(k.first);
      EXPECT_EQ(out.empty(), !k.second) << c.logical;
    }
  }
  // Whether a path is there, as access() says, whichever road settled it.
  const std::pair<const char*, bool> there[] = {
      {"/home/quvo/real/f.txt", true},          {"/home/quvo/real/none", false},
      {"/home/quvo/real/f.txt/", false},        {"/home/quvo/real/", true},
      {"/home/quvo/none/f.txt", false},         {"/home/quvo/data/in/f.txt", true},
      {"/home/quvo/data/danglingInside", false}, {"/home/quvo/Template/simsun.ttf", true},
      {"/home/quvo/data/out/f.txt", false},     {"/", true},
  };
  for (const auto& t : there) EXPECT_EQ(host::Exists(t.first), t.second) << t.first;
  // The calls on logical paths draw the same line.
  std::string text;
  EXPECT_TRUE(host::ReadFile("/home/quvo/data/hostfile", &text)) << "read only";
  EXPECT_EQ(text, "host");
  EXPECT_LT(host::Open("/home/quvo/data/hostfile", O_WRONLY), 0);
  EXPECT_EQ(host::Fopen("/home/quvo/data/hostfile", "a"), nullptr);
  EXPECT_FALSE(host::WriteFileAtomic("/home/quvo/data/hostfile", "x"));
  EXPECT_FALSE(host::ReadFile("/home/quvo/data/out/f.txt", &text));
  EXPECT_FALSE(host::IsDir("/home/quvo/data/out"));
  EXPECT_FALSE(host::MkdirP("/home/quvo/data/out/made"));
  EXPECT_NE(host::Unlink("/home/quvo/data/out/f.txt"), 0);
  EXPECT_NE(host::Unlink("/home/quvo/data/hostfile/"), 0) << "what the link leads to is not removed";
  EXPECT_FALSE(host::WriteFileAtomic("/home/quvo/data/out/new.txt", "x"));
  EXPECT_FALSE(host::WriteFileAtomic("/mnt/usb/POCT/PatientSample/new.tar.gz", "x"));
  EXPECT_FALSE(host::CopyPath("/home/quvo/real/f.txt", "/home/quvo/data/out", false));
  EXPECT_FALSE(host::RemovePath("/home/quvo/data/out/", true)) << "what the link leads to is not removed";
  EXPECT_TRUE(host::ListDir("/home/quvo/data/out").empty());
  const int fd = host::Open("/dev/ttyS1", O_RDWR | O_NOCTTY);
  EXPECT_GE(fd, 0) << "the serial line's device node opens";
  if (fd >= 0) ::close(fd);
  struct stat font;
  EXPECT_EQ(host::Stat("/home/quvo/Template/simsun.ttf", &font), 0) << "the report font is read";
  EXPECT_TRUE(host::ReadFile("/home/quvo/data/in/f.txt", &text));
  EXPECT_EQ(text, "root");
  EXPECT_TRUE(host::WriteFileAtomic("/home/quvo/data/in/g.txt", "y"));
  EXPECT_EQ(root.Read("/home/quvo/real/g.txt"), "y");
  // A removal takes the link itself, never what it leads to.
  EXPECT_TRUE(host::RemovePath("/home/quvo/data/out", true));
  EXPECT_FALSE(std::filesystem::is_symlink(root.Path("/home/quvo/data/out")));
  EXPECT_EQ(host::Unlink("/home/quvo/data/hostfile"), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(root.Path("/home/quvo/data/hostfile")));
  EXPECT_EQ(outside.Snapshot(), untouched);
  if (rootThroughLink) ::unlink(named.c_str());
}

TEST(HostPath, LinksThatLeadOutOfTheRootAreRefused) { ExpectLinksThatLeadOutRefused(); }

// The same line, and the same answer of what is there, where the root's own
// name holds a link: a name not there is not there on this road too.
TEST(HostPath, LinksThatLeadOutAreRefusedUnderARootNamedThroughALink) { ExpectLinksThatLeadOutRefused(true); }

#ifdef SYS_openat2
TEST(HostPath, LinksThatLeadOutAreRefusedWithoutTheKernelsConfinedLookup) {
  quvo_test::InChildRefusing(SYS_openat2, [] { ExpectLinksThatLeadOutRefused(); });
}
#endif

// The root's folder is kept open between calls: a root removed and made again
// at the same place is the new one, links and all.
TEST(HostPath, ARootMadeAgainAtThePlaceIsTheNewOne) {
  quvo_test::TempFolder outside;
  outside.Write("/f.txt", "host");
  quvo_test::TempRoot root;
  root.Write("/home/quvo/data/out/f.txt", "root");
  EXPECT_TRUE(host::Exists("/home/quvo/data/out/f.txt"));
  std::filesystem::remove_all(root.host());
  root.MakeDir("/home/quvo/data");
  ASSERT_EQ(::symlink(outside.host().c_str(), root.Path("/home/quvo/data/out").c_str()), 0);
  root.Write("/home/quvo/data/g.txt", "new");
  // A link out right below the new root: the kept folder, emptied and gone,
  // does not hold it, and must not say the name is free.
  ASSERT_EQ(::symlink(outside.Path("/f.txt").c_str(), root.Path("/top").c_str()), 0);
  for (int i = 0; i < 2; ++i) {
    std::string p;
    EXPECT_FALSE(host::ResolveChecked("/top", &p, host::LastLink::kRefuse)) << i;
    EXPECT_FALSE(host::Exists("/home/quvo/data/out/f.txt")) << i;
    std::string text;
    EXPECT_TRUE(host::ReadFile("/home/quvo/data/g.txt", &text)) << i;
    EXPECT_EQ(text, "new");
  }
}

// The root's folder is kept only while the root's name leads to it: a root
// renamed away while the program runs, and a new folder made at its name whose
// data folder is a link out, is the new folder, link and all. Drawn with the
// kernel's confined lookup and without it.
void ExpectARootRenamedAwayLetGo() {
  quvo_test::TempFolder outside;
  outside.Write("/f.txt", "host");
  const std::string before = outside.Snapshot();
  quvo_test::TempRoot root;
  root.Write("/home/quvo/data/f.txt", "root");
  std::string text;
  ASSERT_TRUE(host::ReadFile("/home/quvo/data/f.txt", &text));
  ASSERT_TRUE(host::Exists("/home/quvo/data/f.txt"));
  const std::string away = root.host() + ".away";
  ASSERT_EQ(::rename(root.host().c_str(), away.c_str()), 0);
  root.MakeDir("/home/quvo");
  ASSERT_EQ(::symlink(outside.host().c_str(), root.Path("/home/quvo/data").c_str()), 0);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    std::string p;
    EXPECT_FALSE(host::ResolveChecked("/home/quvo/data/f.txt", &p, host::LastLink::kRefuse));
    EXPECT_FALSE(host::ResolveChecked("/home/quvo/data/f.txt", &p, host::LastLink::kReadable));
    EXPECT_FALSE(host::Exists("/home/quvo/data/f.txt"));
    EXPECT_FALSE(host::ReadFile("/home/quvo/data/f.txt", &text));
    EXPECT_FALSE(host::WriteFileAtomic("/home/quvo/data/g.txt", "x"));
    EXPECT_LT(host::Open("/home/quvo/data/f.txt", O_WRONLY | O_TRUNC), 0);
  }
  EXPECT_EQ(outside.Snapshot(), before);
  std::error_code ec;
  std::filesystem::remove_all(away, ec);
}

TEST(HostPath, ARootRenamedAwayIsLetGo) { ExpectARootRenamedAwayLetGo(); }

#ifdef SYS_openat2
TEST(HostPath, ARootRenamedAwayIsLetGoWithoutTheKernelsConfinedLookup) {
  quvo_test::InChildRefusing(SYS_openat2, [] { ExpectARootRenamedAwayLetGo(); });
}
#endif

TEST(HostPath, UnchangedWithoutRoot) {
  const char* prev = std::getenv("QUVO_ROOT");
  std::string saved = prev ? prev : "";
  ::unsetenv("QUVO_ROOT");
  EXPECT_FALSE(host::HasRoot());
  EXPECT_EQ(host::Resolve("/home/quvo/data/a.xml"), "/home/quvo/data/a.xml");
  EXPECT_EQ(host::Resolve("data/a.xml"), "data/a.xml");
  if (prev) ::setenv("QUVO_ROOT", saved.c_str(), 1);
}

TEST(HostPath, RootReadAtEachCall) {
  quvo_test::TempRoot a;
  std::string first = host::Resolve("/x");
  {
    quvo_test::TempRoot b;
    EXPECT_EQ(host::Resolve("/x"), b.host() + "/x");
  }
  EXPECT_EQ(host::Resolve("/x"), first);
}

TEST(HostPath, ToLogicalInverts) {
  quvo_test::TempRoot root;
  EXPECT_EQ(host::ToLogical(root.host() + "/home/quvo"), "/home/quvo");
  EXPECT_EQ(host::ToLogical("/elsewhere/file"), "");
  EXPECT_EQ(host::ToLogical(root.host() + "x/file"), "");
}

}  // namespace
