#include "HttpClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <json/json.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

namespace {

// JSON string content: the registration's serial and title come from the
// settings and the interface, and must not break the body.
std::string JsonEscape(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

bool PlainToken(const std::string& text) {
  if (text.size() > 64) return false;
  for (unsigned char c : text)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

bool ParseFrom(const std::string& text, size_t at, Json::Value* root) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  const char* begin = text.data() + at;
  return reader->parse(begin, text.data() + text.size(), root, &errors);
}

}  // namespace

CHttpClient::CHttpClient() : device(new CSocketClient) { device->ring.SetCapacity(4096); }

CHttpClient::~CHttpClient() {
  if (device != nullptr) {
    CDeviceMonitorThread::instance()->RemoveFd(device);
    device->FdClose();
    delete device;
    device = nullptr;
  }
}

char* CHttpClient::ResoveHostIP(const char* host) {
  struct addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* found = nullptr;
  const int rc = getaddrinfo(host, nullptr, &hints, &found);
  if (rc != 0 || found == nullptr) {
    std::fprintf(stderr, "Can't get IP %s\n", gai_strerror(rc));
    return nullptr;
  }
  char* text = new char[16];
  std::memset(text, 0, 16);
  const auto* in = reinterpret_cast<const struct sockaddr_in*>(found->ai_addr);
  if (inet_ntop(AF_INET, &in->sin_addr, text, 16) == nullptr) {
    std::fprintf(stderr, "Can't resolve host %s\n", std::strerror(errno));
    delete[] text;
    freeaddrinfo(found);
    return nullptr;
  }
  freeaddrinfo(found);
  return text;
}

std::string CHttpClient::LocationRequest(const std::string& host, const char* cell, const char* lac,
                                         const char* api_key) {
  std::string r = "GET http://";
  r += host;
  r += "/api/gsmlbs?";
  r += "mcc=460&mnc=0";
  r += "&cell=";
  r += cell;
  r += "&lac=";
  r += lac;
  r += "&apikey=";
  r += api_key;
  r += "\n";
  r += "HTTP/1.1 \n";
  r += "Host:" + host + "\n";
  return r;
}

std::string CHttpClient::RegistrationRequest(const std::string& host, const std::string& key,
                                             const std::string& serial, const std::string& title) {
  const std::string body = "{\"sn\":\"" + JsonEscape(serial) + "\",\"title\":\"" + JsonEscape(title) + "\"}\n";
  std::string r = "POST http://";
  r += host;
  r += "/register_de?register_code=" + key;
  r += " HTTP/1.1 \n";
  r += "Host: " + host + "\n";
  r += "Content-Length: " + std::to_string(body.size());
  r += "\n\n";
  r += body;
  return r;
}

std::string CHttpClient::LocationText(const std::string& lat, const std::string& lon) {
  return "\"location\":{\"lat\":" + lat + ",\"lon\":" + lon + "},";
}

int CHttpClient::SendAll(const std::string& request) {
  std::string copy = request;
  size_t done = 0;
  while (done < copy.size()) {
    const int n = device->FdWrite(&copy[done], static_cast<unsigned>(copy.size() - done));
    if (n == -1) {
      struct pollfd p = {device->fd, POLLOUT, 0};
      if ((errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) && poll(&p, 1, 5000) > 0) continue;
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

std::string CHttpClient::TakeReply() {
  char buf[3000];
  std::memset(buf, 0, sizeof buf);
  int got = device->ring.Read(buf, sizeof buf - 1);
  if (got < 0) got = 0;
  return std::string(buf, static_cast<size_t>(got));
}

int CHttpClient::QueryLocation(char* cell, char* lac, char* api_key) {
  if (cell == nullptr || lac == nullptr || api_key == nullptr) return -1;
  return SendAll(LocationRequest(request_host_, cell, lac, api_key));
}

int CHttpClient::GetLocation(std::string& lat, std::string& lon) {
  const std::string reply = TakeReply();
  std::printf("%s", reply.c_str());
  const size_t brace = reply.find('{');
  if (brace == std::string::npos) {
    std::fflush(stdout);
    return -1;
  }
  Json::Value root;
  if (!ParseFrom(reply, brace, &root) || !root.isObject()) {
    std::fflush(stdout);
    return -1;
  }
  const double la = root.isMember("b_lat") && root["b_lat"].isNumeric() ? root["b_lat"].asDouble() : 0.0;
  const double lo = root.isMember("b_lng") && root["b_lng"].isNumeric() ? root["b_lng"].asDouble() : 0.0;
  std::printf("%f=%f\n", la, lo);
  std::fflush(stdout);
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", la);
  lat = text;
  std::snprintf(text, sizeof text, "%.6f", lo);
  lon = text;
  return 0;
}

int CHttpClient::GetLocation(std::string& location) {
  std::string lat, lon;
  if (GetLocation(lat, lon) != 0) return -1;
  location = LocationText(lat, lon);
  return 0;
}

int CHttpClient::RegisterDevice(std::string key, std::string serial, std::string title) {
  return SendAll(RegistrationRequest(request_host_, key, serial, title));
}

int CHttpClient::GetDeviceID(std::string& device_id) {
  // The reply carries the device's cloud ID, a credential: it is not printed.
  const std::string reply = TakeReply();
  const size_t brace = reply.find('{');
  if (brace == std::string::npos) {
    std::printf("Invalid response.\n");
    std::fflush(stdout);
    return -1;
  }
  std::fflush(stdout);
  Json::Value root;
  if (!ParseFrom(reply, brace, &root)) return 0;
  std::string id;
  if (root.isObject() && root["data"].isObject() && root["data"]["device_id"].isString())
    id = root["data"]["device_id"].asString();
  // The ID goes into the settings and into the broker's log-in: only a plain
  // token is taken, anything else counts as no ID.
  if (!PlainToken(id)) id.clear();
  device_id = id;
  return 0;
}
