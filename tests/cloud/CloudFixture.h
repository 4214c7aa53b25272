// The cloud link's tests: a root with the instrument documents in place and
// the cloud's settings pointed at loopback peers.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CYozSingleton.h"
#include "CloudPause.h"
#include "InChild.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

namespace cloud_test {

inline void StageDocs(const quvo_test::TempRoot& root) {
  for (const char* f : {"TempData", "SampleData", "SysSetup"}) {
    const std::string etc = std::string("/home/quvo/etc/") + f + ".xml";
    root.Stage(etc);
    root.Write(std::string("/home/quvo/data/") + f + ".xml", root.Read(etc));
  }
}

inline void SetCloud(const std::string& key, const std::string& value) {
  ASSERT_TRUE(YOZ::CYozSingleton<SampleData>::Instance()->SetStringNodeValue("RemoteCloudInfo|" + key, value)) << key;
}

// Every service on loopback: the HTTP services on httpPort, the broker on
// brokerPort; IDs and keys as a provisioned instrument has them.
inline void PointAtLoopback(int httpPort, int brokerPort, const std::string& deviceId = "4711") {
  SetCloud("LocationHost", "127.0.0.1");
  SetCloud("LocationFallback", "127.0.0.1");
  SetCloud("RegisterHost", "127.0.0.1");
  SetCloud("RegisterFallback", "127.0.0.1");
  SetCloud("BrokerAddress", "127.0.0.1");
  SetCloud("BrokerPort", std::to_string(brokerPort));
  SetCloud("HttpPort", std::to_string(httpPort));
  SetCloud("ProductID", "qv73prod");
  SetCloud("APIKey", "s3cretKey0");
  SetCloud("RegisterKey", "regKey9");
  SetCloud("OneNetDeviceID", deviceId);
  YOZ::CYozSingleton<SampleData>::Instance()->SaveFile();
}

inline void SetSystemID(const std::string& id) {
  ASSERT_TRUE(YOZ::CYozSingleton<SysSetup>::Instance()->SetStringNodeValue("SystemInfor|SystemID", id));
}

class CloudTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    StageDocs(root_);
    cloud::SetPauseScale(5);
  }
};

}  // namespace cloud_test
