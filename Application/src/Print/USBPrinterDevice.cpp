#include "USBPrinterDevice.h"

#include <cups/adminutil.h>
#include <cups/cups.h>
#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/ioctl.h>
#include <unistd.h>

#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"

namespace device {

const USBPrinterInfoRow USBPrinterInfo[3] = {
    {"P1606dn", "usb://HP/LaserJet%20Professional%20P1606dn"},
    {"P2055dn", "usb://HP/LaserJet%20P2055dn"},
    {"M401dn", "usb://HP/LaserJet%20400%20M401dn"},
};

namespace {

const char* const kNode = "/dev/usblp0";
const char* const kPostScript = "/tmp/report0.ps";
const char* const kConverted = "/tmp/report.ps";
const char* const kRestart = "pkill cupsd;cupsd";
const char* const kCleanUp =
    "rm -rf /tmp/report*;rm -rf /home/quvo/var/spool/cups/*;rm -rf /home/quvo/var/log/cups/*;"
    "rm -rf /home/quvo/var/cache/cups/*";
const char* const kConvert =
    "gs -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ps2write -sOutputFile=/tmp/report.ps /tmp/report0.ps";
const char* const kHeader = "%!\n/Msimsun-UniGB-UTF8-H findfont 9 scalefont setfont\n";
const int kTopY = 745;
const int kBottomY = 20;
const int kLineFeedPoints = 12;
const unsigned long kLpGetStatus = 0x060B;
const int kPaperEmpty = 0x20;
const int kOpenAttempts = 11;

std::string g_name;  // strUSBPrinterName
std::mutex& NameLock() {
  static std::mutex m;
  return m;
}
// Probes take turns: each one writes the status word, the descriptor and the name.
std::mutex& ProbeLock() {
  static std::mutex m;
  return m;
}
std::atomic<bool> g_restartPending{true};
std::atomic<int> g_retryPauseMs{1000};

// The print service's client library is opened at the first printer query,
// not linked: nothing before it needs the library, and it brings some thirty
// others (TLS, Kerberos, D-Bus, ...) into every start of the program.
struct CupsClient {
  using SetServer = void (*)(const char*);
  using GetDevices = ipp_status_t (*)(http_t*, int, const char*, const char*, cups_device_cb_t, void*);
  SetServer setServer = nullptr;
  GetDevices getDevices = nullptr;
};

const CupsClient& Cups() {
  static const CupsClient client = [] {
    CupsClient c;
    void* lib = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      std::fprintf(stderr, "printer: the print service's client library does not load: %s\n", ::dlerror());
      return c;
    }
    c.setServer = reinterpret_cast<CupsClient::SetServer>(::dlsym(lib, "cupsSetServer"));
    c.getDevices = reinterpret_cast<CupsClient::GetDevices>(::dlsym(lib, "cupsGetDevices"));
    if (c.setServer == nullptr || c.getDevices == nullptr) c = CupsClient();
    return c;
  }();
  return client;
}

bool ReadPortStatus(int fd, int* status) { return ::ioctl(fd, kLpGetStatus, status) == 0; }
std::atomic<CUSBPrinterDevice::PortStatusReader> g_reader{&ReadPortStatus};

void SetName(const std::string& name) {
  std::lock_guard<std::mutex> g(NameLock());
  g_name = name;
}

// A device URI names a table row exactly, or up to a "?" part (back ends add
// "?serial=...").
bool SameDevice(const char* uri, const char* known) {
  size_t n = std::strlen(known);
  return std::strncmp(uri, known, n) == 0 && (uri[n] == '\0' || uri[n] == '?');
}

// A mark's position is written only when it is a plain number; anything else
// (an empty position, text that a report carried in) is written as 0, so no
// report text becomes PostScript code.
std::string Position(const std::string& s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  size_t digits = 0, dots = 0;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') ++digits;
    else if (s[i] == '.' && dots == 0) ++dots;
    else return "0";
  }
  return digits ? s : "0";
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\\' || ch == '(' || ch == ')') out += '\\';
    out += ch;
  }
  return out;
}

}  // namespace

std::string USBPrinterName() {
  std::lock_guard<std::mutex> g(NameLock());
  return g_name;
}

void CUSBPrinterDevice::SetPortStatusReader(PortStatusReader reader) {
  g_reader.store(reader ? reader : &ReadPortStatus);
}
void CUSBPrinterDevice::SetRetryPauseMs(int ms) { g_retryPauseMs.store(ms >= 0 ? ms : 1000); }
void CUSBPrinterDevice::SetRestartPending(bool pending) { g_restartPending.store(pending); }

CUSBPrinterDevice::CUSBPrinterDevice() {}

CUSBPrinterDevice::~CUSBPrinterDevice() {}

void CUSBPrinterDevice::_DeviceCB(const char* device_class, const char*, const char*, const char*,
                                  const char* device_uri, const char*, void*) {
  if (device_class == nullptr || std::strncmp(device_class, "direct", 6) != 0) return;
  std::string name;
  for (const USBPrinterInfoRow& row : USBPrinterInfo) {
    if (device_uri && SameDevice(device_uri, row.uri)) {
      name = row.name;
      break;
    }
  }
  // The last direct device decides.
  SetName(name);
}

int CUSBPrinterDevice::_GetPrinterName() {
  // Under a root only a print service on loopback (a test's own) is asked.
  if (host::HasRoot() && !host::PrintServerIsLoopback()) return -1;
  const CupsClient& cups = Cups();
  if (cups.getDevices == nullptr) return -1;
  // Read CUPS_SERVER afresh: the client library keeps the server per thread.
  cups.setServer(nullptr);
  ipp_status_t status = cups.getDevices(CUPS_HTTP_DEFAULT, CUPS_TIMEOUT_DEFAULT, CUPS_INCLUDE_ALL,
                                        CUPS_EXCLUDE_NONE, &CUSBPrinterDevice::_DeviceCB, this);
  return status == IPP_STATUS_OK ? 0 : -1;
}

int CUSBPrinterDevice::GetStatus() {
  std::lock_guard<std::mutex> probe(ProbeLock());
  if (g_restartPending.exchange(false)) host::CommandSeam::Run(kRestart);
  m_iStatus.store(PRINTER_NOT_CONNECTED);
  m_iFd = -1;
  for (int attempt = 1;; ++attempt) {
    if (_GetPrinterName() == 0 && USBPrinterName().empty()) {
      m_iStatus.store(PRINTER_NOT_CONNECTED);
      return PRINTER_NOT_CONNECTED;
    }
    m_iFd = host::Open(kNode, O_WRONLY);
    if (m_iFd >= 0) {
      int port = 0;
      int status = PRINTER_NOT_CONNECTED;
      if (g_reader.load()(m_iFd, &port)) status = ((port & kPaperEmpty) || port == 0) ? PRINTER_PAPER_SHORT : port;
      ::close(m_iFd);
      m_iFd = -1;
      m_iStatus.store(status);
      return status;
    }
    if (!host::Exists(kNode)) {
      m_iStatus.store(PRINTER_NOT_CONNECTED);
      return PRINTER_NOT_CONNECTED;
    }
    if (attempt >= kOpenAttempts) {
      // A node that stays busy is reported like a printer without paper.
      m_iStatus.store(PRINTER_PAPER_SHORT);
      return PRINTER_PAPER_SHORT;
    }
    ::usleep(static_cast<useconds_t>(g_retryPauseMs.load()) * 1000u);
  }
}

std::string CUSBPrinterDevice::PostScript(const std::string& text) {
  std::string ps = kHeader;
  int y = kTopY;
  size_t start = text.find("((");
  while (start != std::string::npos) {
    size_t next = text.find("((", start + 2);
    std::string piece = text.substr(start, next == std::string::npos ? std::string::npos : next - start);
    size_t k = 0;
    while (k < piece.size() && piece[piece.size() - 1 - k] == '\n') ++k;
    piece.erase(piece.size() - k);
    size_t close = piece.find("))", 2);
    std::string position = close == std::string::npos ? piece.substr(2) : piece.substr(2, close - 2);
    std::string words = close == std::string::npos ? std::string() : piece.substr(close + 2);
    ps += Position(position) + " " + std::to_string(y) + " moveto\n";
    ps += "(" + Escaped(words) + ") show\n\n";
    if (k > 0) {
      y -= kLineFeedPoints * static_cast<int>(k);
      if (y < kBottomY) {
        y = kTopY;
        ps += "showpage /f\n";
      }
    }
    start = next;
  }
  ps += "showpage";
  return ps;
}

void CUSBPrinterDevice::CreateReport(const char* text) {
  host::CommandSeam::Run(kCleanUp);
  std::string ps = PostScript(text ? std::string(text) : std::string());
  FILE* f = host::Fopen(kPostScript, "a");
  if (f == nullptr) return;
  bool written = std::fwrite(ps.data(), 1, ps.size(), f) == ps.size();
  if (std::fclose(f) != 0) written = false;
  if (written) host::CommandSeam::Run(kConvert);
}

int CUSBPrinterDevice::PrintReport() {
  if (GetStatus() & PRINTER_PAPER_SHORT) return -1;
  if (!host::Exists(kConverted)) return -2;
  std::string name = USBPrinterName();
  // Without a queue name lp would read its standard input.
  if (name.empty()) return -2;
  // Printed is what the print service took: lp fails when the service is
  // not there or the queue refuses jobs.
  const host::CommandOutcome lp = host::CommandSeam::Execute("lp -d " + name + " " + kConverted);
  if (!lp.answered || lp.status != 0) {
    std::fprintf(stderr, "printer: the print service did not take the report (lp status %d)\n", lp.status);
    return -3;
  }
  return 1;
}

}  // namespace device
