// The one object through which the cloud thread uses the IoT service: start-up
// (modem, cell location, MQTT client), broker configuration, publication,
// device registration and ping. Everything runs on the cloud thread; the event
// thread only delivers replies.
#pragma once

#include <atomic>
#include <string>

class CMqttManager;
class CMqttCommand;

// The service addresses and the location key, read from the instrument-state
// document ("RemoteCloudInfo|..."), with the factory values as defaults.
struct CloudSettings {
  std::string locationHost;
  std::string locationFallback;
  std::string registerHost;
  std::string registerFallback;
  std::string brokerAddress;
  int brokerPort = 6002;
  int httpPort = 80;
  std::string locationApiKey;
  static CloudSettings Read();
};

class COneNetInterface {
 public:
  static constexpr int kConnAckWaitMs = 5000;

  static COneNetInterface* instance();
  ~COneNetInterface();

  int Init();
  int OneNetConfigure(const char* product_id, const char* api_key, const char* device_id);
  int OneNetPing();
  int OneNetPublish(std::string text);
  void CellLocation(std::string& location);
  void CellLocation(std::string& latitude, std::string& longitude);
  std::string OneNetRegisterDevice(std::string key, std::string serial, std::string title);

  // The broker answered the last CONNECT with 0 and the connection still holds.
  bool LinkUp() const;
  // Reconnects a link that is down (closed, refused or never up); 0 when up.
  int EnsureLink();

  CMqttManager* manager() const { return manager_; }

 private:
  COneNetInterface() = default;
  void ReleaseManager();
  int Connect();

  std::string product_id_;
  std::string device_id_;
  std::string api_key_;
  std::atomic<CMqttManager*> manager_{nullptr};  // read by LinkUp from other threads
  CMqttCommand* command_ = nullptr;
  std::string location_;
  std::string latitude_;
  std::string longitude_;
  std::atomic<bool> socket_opened_{false};
};
