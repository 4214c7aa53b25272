#include "ThermosPrinterDevice.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "CFdEventHandle.h"
#include "HostFile.h"
#include "PrinterReport.h"
#include "SerialSetup.h"

namespace device {

namespace {
const char* const kPort = "/dev/ttyS4";
const unsigned kQueueBytes = 1024;
const unsigned char kStatusRequest[] = {0x1C, 0xEE, 0x00};
const unsigned char kReset[] = {0x1C, 0xED, 0x28};
const unsigned char kDotLine[] = {0x1B, 0xF8, 0x30};
const unsigned char kFeedBefore = 1;
const unsigned char kFeedAfter = 14;
const int kFrameBytes = 6;

std::atomic<int> g_busyBoundMs{5000};
std::atomic<int> g_answerBoundMs{2000};

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Applies one decoded frame to the status word: not connected is cleared, then
// the condition kind sets or clears its bits.
int ApplyFrame(int status, unsigned kind, unsigned value) {
  status &= ~PRINTER_NOT_CONNECTED;
  auto put = [&status](int bit, bool on) { status = on ? (status | bit) : (status & ~bit); };
  switch (kind) {
    case 1:
      put(PRINTER_PAPER_SHORT, value & 1);
      put(PRINTER_FOURTH_STATE, value & 2);
      break;
    case 2:
      put(PRINTER_BUSY, value & 1);
      break;
    case 3:
      put(PRINTER_PAPER_SHORT, value & 1);
      break;
    case 4:
      put(PRINTER_FOURTH_STATE, value & 1);
      break;
    default:
      break;
  }
  return status;
}
}  // namespace

void CThermosPrinterDevice::SetBusyBoundMs(int ms) { g_busyBoundMs.store(ms > 0 ? ms : 5000); }
void CThermosPrinterDevice::SetAnswerBoundMs(int ms) { g_answerBoundMs.store(ms > 0 ? ms : 2000); }

CThermosPrinterDevice::CThermosPrinterDevice() {
  m_queue.SetCapacity(kQueueBytes);
  int fd = OpenRawSerial(kPort);
  if (fd < 0) return;
  // The set-up opens the port non-blocking; writes must wait for room in the
  // output queue, or dot lines would be lost when the printer lags.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return;
  }
  m_iFd = fd;
  m_iStatus.store(PRINTER_NOT_CONNECTED);
  reset();
  YOZ::CFdEventHandle::AddFd(m_iFd, YOZ::FD_EVENT_READ, &CThermosPrinterDevice::fd_callback, this);
  query_status();
}

CThermosPrinterDevice::~CThermosPrinterDevice() {
  if (m_iFd >= 0) {
    YOZ::CFdEventHandle::RemoveFd(m_iFd);
    ::close(m_iFd);
    m_iFd = -1;
  }
}

// The last frame answered is the status only while the printer still
// answers: a line gone silent keeps no "ready".
int CThermosPrinterDevice::GetStatus() {
  _ExpireRequest();
  return m_iStatus.load();
}

void CThermosPrinterDevice::_ExpireRequest() {
  std::lock_guard<std::mutex> g(m_answerLock);
  if (m_askedAtMs != 0 && NowMs() - m_askedAtMs >= g_answerBoundMs.load()) m_iStatus.fetch_or(PRINTER_NOT_CONNECTED);
}

bool CThermosPrinterDevice::_WaitForAnswer() {
  for (;;) {
    {
      std::lock_guard<std::mutex> g(m_answerLock);
      if (m_askedAtMs == 0) return true;
      if (NowMs() - m_askedAtMs >= g_answerBoundMs.load()) {
        m_iStatus.fetch_or(PRINTER_NOT_CONNECTED);
        return false;
      }
    }
    ::usleep(1000);
  }
}

void CThermosPrinterDevice::CreateReport(const char* text) {
  CPrinterReport renderer;
  renderer.CreateReport(text ? std::string(text) : std::string());
}

bool CThermosPrinterDevice::_WaitWhileBusy(int stepUs) {
  if (!(m_iStatus.load() & PRINTER_BUSY)) return true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_busyBoundMs.load());
  while (m_iStatus.load() & PRINTER_BUSY) {
    if (std::chrono::steady_clock::now() >= until) {
      // A printer that stopped answering while busy is treated as gone until
      // it sends a valid frame again.
      m_iStatus.fetch_or(PRINTER_NOT_CONNECTED);
      return false;
    }
    ::usleep(static_cast<useconds_t>(stepUs));
  }
  return true;
}

int CThermosPrinterDevice::PrintReport() {
  // Nothing goes into a line that does not answer; the status word then says
  // why (paper short as last reported, else not connected).
  const bool answered = query_status() > 0 && _WaitForAnswer();
  if (!answered) m_iStatus.fetch_or(PRINTER_NOT_CONNECTED);
  if (answered && !_WaitWhileBusy(1000)) {
    host::Unlink(g_strReportFileName);
    return -2;
  }
  int status = m_iStatus.load();
  int result = 1;
  if (status & PRINTER_PAPER_SHORT)
    result = -1;
  else if (status & PRINTER_NOT_CONNECTED)
    result = -2;
  if (result != 1) {
    // The rendered report is dropped, so it never prints with the next one.
    host::Unlink(g_strReportFileName);
    return result;
  }
  FILE* file = host::Fopen(g_strReportFileName, "rb");
  if (file == nullptr) {
    host::Unlink(g_strReportFileName);
    return 1;
  }
  _print_scroll(kFeedBefore);
  unsigned char row[CPrinterReport::kRowBytes];
  for (;;) {
    size_t n = std::fread(row, 1, sizeof row, file);
    if (n == 0) break;
    if (n < sizeof row) std::memset(row + n, 0, sizeof row - n);
    _print_line(row);
    if (m_iStatus.load() & PRINTER_PAPER_SHORT) {
      result = -1;
      break;
    }
    if (!_WaitWhileBusy(5)) {
      result = -2;
      break;
    }
    if (n < sizeof row) break;
  }
  _print_scroll(kFeedAfter);
  std::fclose(file);
  host::Unlink(g_strReportFileName);
  return result;
}

void CThermosPrinterDevice::fd_callback(int fd, void* device) {
  CThermosPrinterDevice* self = static_cast<CThermosPrinterDevice*>(device);
  if (self == nullptr) return;
  char buf[kQueueBytes];
  ssize_t n = ::read(fd, buf, sizeof buf);
  if (n < 0) return;
  if (n > 0) self->m_queue.Write(buf, static_cast<unsigned>(n));
  self->_Decode();
}

void CThermosPrinterDevice::_Decode() {
  while (m_queue.Size() >= static_cast<unsigned>(kFrameBytes)) {
    if (m_queue.Pop() != 0xFF) {
      // A stray byte: the line is not trusted until the next valid frame.
      m_iStatus.fetch_or(PRINTER_NOT_CONNECTED);
      continue;
    }
    unsigned char f[kFrameBytes - 1];
    m_queue.ReadTry(reinterpret_cast<char*>(f), sizeof f);
    unsigned sum = static_cast<unsigned>(f[0]) + f[1] + f[2];
    if (sum != static_cast<unsigned>(f[3]) * 256u + f[4]) continue;
    m_queue.Skip(sizeof f);
    std::lock_guard<std::mutex> g(m_answerLock);
    m_askedAtMs = 0;
    int old = m_iStatus.load();
    while (!m_iStatus.compare_exchange_weak(old, ApplyFrame(old, f[1], f[2]))) {
    }
  }
}

int CThermosPrinterDevice::_Write(const unsigned char* bytes, int length) {
  if (m_iFd < 0) return -1;
  int done = 0;
  while (done < length) {
    ssize_t w = ::write(m_iFd, bytes + done, static_cast<size_t>(length - done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? done : -1;
    }
    done += static_cast<int>(w);
  }
  return done;
}

int CThermosPrinterDevice::query_status() {
  if (m_iFd < 0) return -1;
  {
    // Stamped before the request goes out: its answer may be decoded before
    // the write returns. The oldest unanswered request counts, so asking
    // again does not give a silent printer more time; once that time is up
    // the printer is not connected and this request's own time starts, so a
    // printer that is back is found by its answer.
    std::lock_guard<std::mutex> g(m_answerLock);
    const long long now = NowMs();
    if (m_askedAtMs != 0 && now - m_askedAtMs >= g_answerBoundMs.load()) {
      m_iStatus.fetch_or(PRINTER_NOT_CONNECTED);
      m_askedAtMs = 0;
    }
    if (m_askedAtMs == 0) m_askedAtMs = now;
  }
  return _Write(kStatusRequest, sizeof kStatusRequest);
}

int CThermosPrinterDevice::reset() { return _Write(kReset, sizeof kReset); }

int CThermosPrinterDevice::_print_scroll(unsigned char n) {
  const unsigned char frame[] = {0x1C, 0xEC, n};
  return _Write(frame, sizeof frame);
}

int CThermosPrinterDevice::_print_line(unsigned char* data) {
  _Write(kDotLine, sizeof kDotLine);
  return _Write(data, CPrinterReport::kRowBytes);
}

int CThermosPrinterDevice::_set_speed(unsigned char n) {
  const unsigned char frame[] = {0x1C, 0xE8, n};
  return _Write(frame, sizeof frame);
}

}  // namespace device
