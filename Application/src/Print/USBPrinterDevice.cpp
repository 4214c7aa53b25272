#include "USBPrinterDevice.h"

namespace device {

CUSBPrinterDevice::CUSBPrinterDevice() {}

CUSBPrinterDevice::~CUSBPrinterDevice() {}

int CUSBPrinterDevice::GetStatus() { return m_iStatus.load(); }

void CUSBPrinterDevice::CreateReport(const char*) {}

int CUSBPrinterDevice::PrintReport() {
  if (GetStatus() & PRINTER_PAPER_SHORT) return -1;
  return -2;
}

}  // namespace device
