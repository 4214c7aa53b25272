/*
 * Feeds one fuzz input to a thermal or a USB printer device and fails when the status or queue
 * name that comes back is outside the allowed set. The first call builds a bench kept for the
 * whole process: a temporary root, a pipe in place of the serial line, and both devices. Later
 * calls reuse it, so g_port and the device objects carry over from one input to the next. Bit 0 of
 * the first byte picks the path.
 */
#include "PrinterStatusFuzzCore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AbstractPrinterDevice.h"
#include "DocumentCheck.h"
#include "ThermosPrinterDevice.h"
#include "USBPrinterDevice.h"

namespace printtest {

namespace {

namespace fs = std::filesystem;

int g_port = 0;
bool FuzzPortStatus(int, int* status) {
  *status = g_port;
  return true;
}

struct Bench {
  device::CThermosPrinterDevice* thermal = nullptr;
  device::CUSBPrinterDevice* usb = nullptr;
  int in = -1, out = -1;
  Bench() {
    char tmpl[] = "/tmp/quvo-printfuzz-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    // An early return leaves thermal null, and PrinterStatusFuzzOne then ignores its input.
    if (dir == nullptr) return;
    setenv("QUVO_ROOT", dir, 1);
    unsetenv("CUPS_SERVER");
    static std::string root = dir;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(root, ec);
    });
    std::error_code ec;
    fs::create_directories(root + "/dev", ec);
    { std::FILE* f = std::fopen((root + "/dev/usblp0").c_str(), "w"); if (f) std::fclose(f); }
    int p[2];
    if (pipe(p) != 0) return;
    // With O_NONBLOCK a read of the drained pipe returns at once; the same thread writes and
    // reads, so a blocking read would hang.
    fcntl(p[0], F_SETFL, O_NONBLOCK);
    in = p[0];
    out = p[1];
    thermal = new device::CThermosPrinterDevice();
    usb = new device::CUSBPrinterDevice();
    device::CUSBPrinterDevice::SetRestartPending(false);
    device::CUSBPrinterDevice::SetRetryPauseMs(0);
    device::CUSBPrinterDevice::SetPortStatusReader(&FuzzPortStatus);
  }
};

Bench& TheBench() {
  static Bench* b = new Bench;
  return *b;
}

const int kAllBits = device::PRINTER_NOT_CONNECTED | device::PRINTER_PAPER_SHORT | device::PRINTER_BUSY |
                     device::PRINTER_FOURTH_STATE;

}  // namespace

int PrinterStatusFuzzOne(const uint8_t* data, size_t size) {
  Bench& b = TheBench();
  if (b.thermal == nullptr || size < 1 || size > 8192) return 0;
  if ((data[0] & 1) == 0) {
    // In pieces of the port's reads, each decoded as it arrives.
    size_t at = 1;
    while (at < size) {
      // An input of 200 bytes has 199 status bytes, which go out as 97, 97 and 5.
      const size_t n = size - at < 97 ? size - at : 97;
      if (write(b.out, data + at, n) != static_cast<ssize_t>(n)) break;
      at += n;
      device::CThermosPrinterDevice::fd_callback(b.in, b.thermal);
    }
    const int status = b.thermal->GetStatus();
    if ((status & ~kAllBits) != 0) quvo_test::FailFuzzProperty("a thermal status outside its bits");
    return 0;
  }
  if (size >= 5) std::memcpy(&g_port, data + 1, 4);
  const int status = b.usb->GetStatus();
  // A port word may come back as itself only if it is non-zero with bit 0x20 clear: 0x18 may, 0
  // and 0x20 must become one of the two named states.
  const bool known = status == device::PRINTER_NOT_CONNECTED || status == device::PRINTER_PAPER_SHORT ||
                     (status == g_port && status != 0 && (status & 0x20) == 0);
  if (!known) quvo_test::FailFuzzProperty("a USB status the port did not give");
  // The device list: class, then URI, pairs of texts.
  std::vector<std::string> texts;
  size_t at = size >= 5 ? 5 : size;
  while (at < size) {
    size_t end = at;
    while (end < size && data[end] != 0) ++end;
    texts.emplace_back(reinterpret_cast<const char*>(data) + at, end - at);
    at = end + 1;
  }
  // A text without a partner is dropped: three texts make one call.
  for (size_t i = 0; i + 1 < texts.size(); i += 2)
    device::CUSBPrinterDevice::_DeviceCB(texts[i].c_str(), "", "", "", texts[i + 1].c_str(), "", b.usb);
  const std::string name = device::USBPrinterName();
  bool named = name.empty();
  for (const device::USBPrinterInfoRow& row : device::USBPrinterInfo) named = named || name == row.name;
  if (!named) quvo_test::FailFuzzProperty("a printer queue that is none of the known ones: " + name);
  return 0;
}

}  // namespace printtest
