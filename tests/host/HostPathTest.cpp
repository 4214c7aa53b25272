// Logical paths resolve under the root prefix at the call and never escape it.
#include <gtest/gtest.h>

#include <cstdlib>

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

TEST(HostPath, UnchangedWithoutRoot) {
  const char* prev = std::getenv("QUVO_ROOT");
  std::string saved = prev ? prev : "";
  ::unsetenv("QUVO_ROOT");
  EXPECT_FALSE(host::HasRoot());
  EXPECT_EQ(host::Resolve("/home/quvo/data/a.xml"), "/home/quvo/data/a.xml");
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
