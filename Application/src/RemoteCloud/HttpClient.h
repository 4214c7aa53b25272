// A minimal HTTP client for the cell-location and device-registration
// services: each request is written as raw text on a cloud socket, and the
// reply is taken from that socket's ring, which the event thread fills. The
// status line and headers are not parsed: the JSON object from the first "{"
// is read with jsoncpp.
#pragma once

#include <string>

#include "CloudSocket.h"

class CHttpClient {
 public:
  CHttpClient();
  ~CHttpClient();
  CHttpClient(const CHttpClient&) = delete;
  CHttpClient& operator=(const CHttpClient&) = delete;

  // The first IPv4 address of host as dotted text (new[]'d, 16 bytes; the
  // caller releases it with delete[]), or null.
  static char* ResoveHostIP(const char* host);

  // The two requests exactly as they go on the wire.
  static std::string LocationRequest(const std::string& host, const char* cell, const char* lac,
                                     const char* api_key);
  static std::string RegistrationRequest(const std::string& host, const std::string& key,
                                         const std::string& serial, const std::string& title);
  // The location member a report carries: "location":{"lat":..,"lon":..},
  static std::string LocationText(const std::string& lat, const std::string& lon);

  // The host names that go into the requests (the services' names, not the
  // address the socket connects to).
  void SetRequestHost(const std::string& host) { request_host_ = host; }

  int QueryLocation(char* cell, char* lac, char* api_key);
  int GetLocation(std::string& lat, std::string& lon);
  int GetLocation(std::string& location);
  int RegisterDevice(std::string key, std::string serial, std::string title);
  int GetDeviceID(std::string& device_id);

  CSocketClient* device;

 private:
  int SendAll(const std::string& request);
  // What the ring holds now (at most 2999 bytes), taken out of it.
  std::string TakeReply();
  std::string request_host_;
};
