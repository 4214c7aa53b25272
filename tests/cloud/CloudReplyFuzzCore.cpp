/*
 * Runs one fuzz input through an HTTP or MQTT client, then checks that the sample document still
 * reads back. The first byte picks the case and the rest is the payload. The HTTP cases build a
 * new client per input and put the payload straight into its ring, while the broker case sends it
 * over a socket pair to one client that lives as long as the process. That shared client sits in a
 * bench, which sets QUVO_ROOT and copies the sample document in before it asks for the SampleData
 * singleton.
 */
#include "CloudReplyFuzzCore.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CYozSingleton.h"
#include "DocumentCheck.h"
#include "HttpClient.h"
#include "MqttClient.h"
#include "OneNetThread.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

namespace cloudtest {

namespace {

namespace fs = std::filesystem;

struct Bench {
  CMqttManager* mqtt = nullptr;
  int far = -1;
  bool ready = false;
  Bench() {
    char tmpl[] = "/tmp/quvo-cloudfuzz-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (dir == nullptr) return;
    setenv("QUVO_ROOT", dir, 1);
    // Static, because the exit handler captures nothing and runs long after this constructor has
    // returned.
    static std::string root = dir;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(root, ec);
    });
    std::error_code ec;
    fs::create_directories(root + "/home/quvo/data", ec);
    fs::copy_file(quvo_test::InstrumentDir() + "/home/quvo/etc/SampleData.xml", root + "/home/quvo/data/SampleData.xml",
                  ec);
    YOZ::CYozSingleton<SampleData>::Instance();
    mqtt = new CMqttManager();
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return;
    // Both ends are non-blocking, so the loops that read until nothing is left stop on -1 instead
    // of hanging.
    fcntl(sv[0], F_SETFL, O_NONBLOCK);
    fcntl(sv[1], F_SETFL, O_NONBLOCK);
    mqtt->socket->fd = sv[0];
    far = sv[1];
    ready = mqtt->Init() == 0;
  }
  void Drain() {
    char buf[4096];
    while (read(far, buf, sizeof buf) > 0) {
    }
  }
};

Bench& TheBench() {
  static Bench* b = new Bench;
  return *b;
}

// True only if strtod consumes the whole text: "-0.5" passes, "12x" and the empty string do not.
bool Number(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return end != nullptr && *end == '\0';
}

}  // namespace

int CloudReplyFuzzOne(const uint8_t* data, size_t size) {
  Bench& b = TheBench();
  if (!b.ready || size < 1) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      CHttpClient http;
      if (bytes.size() > 2999) return 0;
      http.device->ring.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
      std::string lat, lon;
      if (http.GetLocation(lat, lon) == 0 && (!Number(lat) || !Number(lon)))
        quvo_test::FailFuzzProperty("a location that is no number: " + lat + "," + lon);
      break;
    }
    case 1: {
      CHttpClient http;
      if (bytes.size() > 2999) return 0;
      http.device->ring.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
      std::string id;
      if (http.GetDeviceID(id) == 0 && !id.empty()) SetOneNetDeviceID(id);
      break;
    }
    default: {
      // The broker's bytes in pieces, each read to its end as the event
      // thread does when the socket turns readable.
      size_t at = 0;
      // A payload of 1200 bytes goes in as 512, 512 and 176; draining after each piece keeps the
      // client's answers from filling the socket.
      while (at < bytes.size()) {
        const size_t n = bytes.size() - at < 512 ? bytes.size() - at : 512;
        if (write(b.far, bytes.data() + at, n) < 0) break;
        at += n;
        b.mqtt->OnReadable();
        b.Drain();
      }
      // A link broken by one input starts afresh for the next.
      char buf[4096];
      while (read(b.mqtt->socket->fd, buf, sizeof buf) > 0) {
      }
      b.mqtt->Init();
      break;
    }
  }
  quvo_test::RequireDocumentsReadBack({{xmlfile::kSampleData, {{"Version", "1"}}}});
  return 0;
}

}  // namespace cloudtest
