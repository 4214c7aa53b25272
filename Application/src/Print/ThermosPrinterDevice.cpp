#include "ThermosPrinterDevice.h"

#include <unistd.h>

#include "HostFile.h"

namespace device {

namespace {
const char* const kReportBitmap = "/tmp/report.bin";
const unsigned char kStatusRequest[] = {0x1C, 0xEE, 0x00};
const unsigned char kReset[] = {0x1C, 0xED, 0x28};
}  // namespace

CThermosPrinterDevice::CThermosPrinterDevice() {}

CThermosPrinterDevice::~CThermosPrinterDevice() {
  if (m_iFd >= 0) ::close(m_iFd);
}

int CThermosPrinterDevice::GetStatus() { return m_iStatus.load(); }

void CThermosPrinterDevice::CreateReport(const char*) {}

int CThermosPrinterDevice::PrintReport() {
  query_status();
  int status = m_iStatus.load();
  int result = 1;
  if (status & PRINTER_PAPER_SHORT)
    result = -1;
  else if (status & PRINTER_NOT_CONNECTED)
    result = -2;
  // The rendered report is dropped whatever the outcome, so it never prints
  // with the next report.
  host::Unlink(kReportBitmap);
  return result;
}

int CThermosPrinterDevice::_Write(const unsigned char* bytes, int length) {
  if (m_iFd < 0) return -1;
  return static_cast<int>(::write(m_iFd, bytes, static_cast<size_t>(length)));
}

int CThermosPrinterDevice::query_status() { return _Write(kStatusRequest, sizeof kStatusRequest); }

int CThermosPrinterDevice::reset() { return _Write(kReset, sizeof kReset); }

}  // namespace device
