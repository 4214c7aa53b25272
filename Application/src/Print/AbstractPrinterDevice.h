// The base of the printer devices behind the printer manager. A device renders
// a report text into its own intermediate file and prints what it rendered;
// its status word is what the callers and the printer thread test.
#pragma once

#include <atomic>

namespace device {

// Status word bits; 0 is ready.
enum {
  PRINTER_NOT_CONNECTED = 1,
  PRINTER_PAPER_SHORT = 2,
  PRINTER_BUSY = 4,          // thermal printer only
  PRINTER_FOURTH_STATE = 8,  // thermal printer only; nothing reads it
};

class CAbstractPrinterDevice {
 public:
  CAbstractPrinterDevice() : m_iFd(-1), m_iStatus(PRINTER_NOT_CONNECTED) {}
  virtual ~CAbstractPrinterDevice() {}
  CAbstractPrinterDevice(const CAbstractPrinterDevice&) = delete;
  CAbstractPrinterDevice& operator=(const CAbstractPrinterDevice&) = delete;

  virtual int GetStatus() = 0;
  // Renders one report text into the device's intermediate file.
  virtual void CreateReport(const char* text) = 0;
  // Prints what was rendered: 1 printed (or nothing to print), -1 paper short,
  // another negative value for other failures.
  virtual int PrintReport() = 0;

 protected:
  int m_iFd;  // -1 while no port is open
  // Written whole by the thread that decodes the printer's answers and read by
  // the others without a lock.
  std::atomic<int> m_iStatus;
};

}  // namespace device
