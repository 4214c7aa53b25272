// Durable saves, sysfs value files and the settable clock.
#include <gtest/gtest.h>

#include <sys/stat.h>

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
