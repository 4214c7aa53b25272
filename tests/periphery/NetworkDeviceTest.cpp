// Interface flags under a root prefix: recorded through the command seam, the
// host's interfaces untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CNetworkDevice.h"
#include "HostCommand.h"
#include "TempRoot.h"

using YOZ::CNetworkDevice;

namespace {

// Checks CNetworkDevice's interface flags while its commands go to a journal instead of the host.
// Under a temporary root, IfDown and IfUp record an ifconfig command and change what
// GetNetlinkStatus reports next: 1 for up, 0 for down, -1 for a refused name. A new root starts
// again from the host's real state.
class NetworkDevice : public quvo_test::RootTest {
 protected:
  CNetworkDevice device_;
};

TEST_F(NetworkDevice, UpAndDownAreRecordedAndReported) {
  EXPECT_EQ(CNetworkDevice::GetNetlinkStatus("lo"), 1);  // the host's loopback is up
  EXPECT_EQ(CNetworkDevice::IfDown("lo"), 0);
  EXPECT_EQ(CNetworkDevice::GetNetlinkStatus("lo"), 0);
  EXPECT_EQ(CNetworkDevice::IfUp("lo"), 0);
  EXPECT_EQ(CNetworkDevice::GetNetlinkStatus("lo"), 1);
  std::vector<std::string> expected = {"ifconfig lo down", "ifconfig lo up"};
  EXPECT_EQ(host::CommandSeam::Journal(), expected);
}

TEST_F(NetworkDevice, EachRootStartsFromTheHostsState) {
  EXPECT_EQ(CNetworkDevice::IfDown("lo"), 0);
  {
    quvo_test::TempRoot other;
    EXPECT_EQ(CNetworkDevice::GetNetlinkStatus("lo"), 1);  // the real interface never went down
  }
}

TEST_F(NetworkDevice, BadNamesAreRefusedAndNothingIsRecorded) {
  // An unknown interface, an empty name, a name of 16 characters where Linux allows 15, and two
  // names carrying shell text, which must not end up in a recorded command.
  const char* names[] = {"nosuchif0", "", "abcdefghijklmnop", "lo;reboot", "lo up && reboot"};
  for (const char* n : names) {
    EXPECT_EQ(CNetworkDevice::IfUp(n), -1) << n;
    EXPECT_EQ(CNetworkDevice::IfDown(n), -1) << n;
    EXPECT_EQ(CNetworkDevice::GetNetlinkStatus(n), -1) << n;
  }
  EXPECT_EQ(CNetworkDevice::IfUp(nullptr), -1);
  EXPECT_TRUE(host::CommandSeam::Journal().empty());
}

TEST(NetworkDeviceNoObject, StaticCallsWorkWithoutAnObject) {
  quvo_test::TempRoot root;
  EXPECT_EQ(CNetworkDevice::GetNetlinkStatus("lo"), 1);
}

}  // namespace
