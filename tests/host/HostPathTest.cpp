// Logical paths resolve under the root prefix at the call and never escape it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "HostFile.h"
#include "HostPath.h"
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
