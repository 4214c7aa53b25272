#include "OneNetInterface.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "CYozSingleton.h"
#include "CloudPause.h"
#include "CloudSocket.h"
#include "HttpClient.h"
#include "Modem4G.h"
#include "MqttClient.h"
#include "XmlDocuments.h"

namespace {

std::string Setting(const char* name, const char* fallback) {
  std::string value;
  if (!YOZ::CYozSingleton<SampleData>::Instance()->GetStringNodeValue(std::string("RemoteCloudInfo|") + name, value) ||
      value.empty())
    return fallback;
  return value;
}

int IntSetting(const char* name, int fallback) {
  int value = 0;
  if (!YOZ::CYozSingleton<SampleData>::Instance()->GetNumericalNodeValue(std::string("RemoteCloudInfo|") + name,
                                                                          value) ||
      value <= 0 || value > 65535)
    return fallback;
  return value;
}

// Points the client's socket at host (or its fallback when it cannot be
// resolved) on port.
void AimAt(CHttpClient& http, const std::string& host, const std::string& fallback, int port) {
  std::unique_ptr<char[]> ip(CHttpClient::ResoveHostIP(host.c_str()));
  std::string address;
  if (ip) {
    address = ip.get();
  } else {
    std::printf("Can't resove host ip.\n");
    address = fallback;
  }
  std::printf("%s\n", address.c_str());
  std::fflush(stdout);
  http.device->SetServerIP(address.c_str(), port);
  http.SetRequestHost(host);
}

}  // namespace

CloudSettings CloudSettings::Read() {
  CloudSettings s;
  s.locationHost = Setting("LocationHost", "api.cellocation.com");
  s.locationFallback = Setting("LocationFallback", "116.62.92.91");
  s.registerHost = Setting("RegisterHost", "api.heclouds.com");
  s.registerFallback = Setting("RegisterFallback", "183.230.40.33");
  s.brokerAddress = Setting("BrokerAddress", "183.230.40.39");
  s.brokerPort = IntSetting("BrokerPort", 6002);
  s.httpPort = IntSetting("HttpPort", 80);
  s.locationApiKey = Setting("LocationApiKey", "C1E7A05D3B92F46E8A0D7C15E3B964F2");
  return s;
}

COneNetInterface* COneNetInterface::instance() {
  static COneNetInterface object;
  return &object;
}

COneNetInterface::~COneNetInterface() { ReleaseManager(); }

void COneNetInterface::ReleaseManager() {
  // The event thread must be done with the manager before it goes.
  g_smpctx.store(nullptr);
  CMqttManager* old = manager_.exchange(nullptr);
  if (old != nullptr) {
    CDeviceMonitorThread::instance()->RemoveFd(old->socket);
    std::lock_guard<std::mutex> rx(old->rx_mutex);  // a reader still running finishes first
  }
  delete command_;
  command_ = nullptr;
  delete old;
  socket_opened_ = false;
}

int COneNetInterface::Init() {
  CDeviceMonitorThread::instance()->StartThread();
  char cell[64];
  char lac[64];
  std::memset(cell, 0, sizeof cell);
  std::memset(lac, 0, sizeof lac);
  {
    CModem4GDevice modem;
    modem.Open();
    modem.Dial();
    cloud::Pause(1000);
    modem.QueryNetworkInfo(cell, lac);
    cloud::Pause(1000);
    modem.ConfigureNetwork();
    modem.Close();
  }
  cloud::Pause(2000);

  const CloudSettings settings = CloudSettings::Read();
  auto http = std::make_unique<CHttpClient>();
  AimAt(*http, settings.locationHost, settings.locationFallback, settings.httpPort);

  ReleaseManager();
  CMqttManager* made = new CMqttManager();
  command_ = new CMqttCommand(made);
  manager_.store(made);
  g_smpctx.store(made);

  if (!CDeviceMonitorThread::instance()->OpenAndAddFd(http->device)) {
    http.reset();
    ReleaseManager();
    return -1;
  }
  std::string key = settings.locationApiKey;
  if (http->QueryLocation(cell, lac, &key[0]) != 0) {
    http.reset();
    ReleaseManager();
    return -1;
  }
  // The service's reply is complete when it closes its side; a service that
  // keeps the connection gets the full second.
  http->device->WaitReply(1000);
  http->GetLocation(location_);
  return 0;
}

int COneNetInterface::Connect() {
  if (manager_ == nullptr) return -1;
  const CloudSettings settings = CloudSettings::Read();
  CDeviceMonitorThread* monitor = CDeviceMonitorThread::instance();
  if (socket_opened_) {
    monitor->RemoveFd(manager_.load()->socket);
    manager_.load()->socket->FdClose();
    socket_opened_ = false;
  }
  manager_.load()->MarkDown();
  if (!manager_.load()->socket->SetServerIP(settings.brokerAddress.c_str(), settings.brokerPort)) return -1;
  const bool opened = monitor->OpenAndAddFd(manager_.load()->socket);
  socket_opened_ = opened;
  manager_.load()->Init();
  if (!opened) return -1;
  // One CONNECT per connection: the link counts as up only once the broker
  // accepted it.
  if (command_->Connect(product_id_.c_str(), api_key_.c_str(), device_id_.c_str()) != 0) return -1;
  if (manager_.load()->WaitConnAck(kConnAckWaitMs) != 0) {
    manager_.load()->MarkDown();
    return -1;
  }
  return 0;
}

int COneNetInterface::OneNetConfigure(const char* product_id, const char* api_key, const char* device_id) {
  product_id_ = product_id ? product_id : "";
  api_key_ = api_key ? api_key : "";
  device_id_ = device_id ? device_id : "";
  if (manager_ == nullptr) return -1;
  return Connect();
}

bool COneNetInterface::LinkUp() const {
  CMqttManager* m = manager_.load();
  return m != nullptr && socket_opened_.load() && m->LinkUp();
}

int COneNetInterface::EnsureLink() {
  if (manager_ == nullptr) return -1;
  if (LinkUp()) return 0;
  if (product_id_.empty() || api_key_.empty() || device_id_.empty()) return -1;
  return Connect();
}

int COneNetInterface::OneNetPing() {
  if (command_ == nullptr) return -2;
  EnsureLink();
  return command_->Ping();
}

int COneNetInterface::OneNetPublish(std::string text) {
  if (product_id_.empty() || api_key_.empty() || device_id_.empty()) return -2;
  if (command_ == nullptr) return -1;
  if (EnsureLink() != 0) return -1;
  const int rc = command_->Publish(text.c_str());
  if (rc == -1) manager_.load()->MarkDown();
  return rc;
}

void COneNetInterface::CellLocation(std::string& location) { location = location_; }

void COneNetInterface::CellLocation(std::string& latitude, std::string& longitude) {
  latitude = latitude_;
  longitude = longitude_;
}

std::string COneNetInterface::OneNetRegisterDevice(std::string key, std::string serial, std::string title) {
  CDeviceMonitorThread::instance()->StartThread();
  const CloudSettings settings = CloudSettings::Read();
  CHttpClient http;
  AimAt(http, settings.registerHost, settings.registerFallback, settings.httpPort);
  std::string id;
  if (CDeviceMonitorThread::instance()->OpenAndAddFd(http.device)) {
    if (http.RegisterDevice(key, serial, title) >= 0) {
      http.device->WaitReply(2000);
      http.GetDeviceID(id);
    }
  }
  return id;
}
