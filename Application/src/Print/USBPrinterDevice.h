// A USB laser printer reached through the print service: found among the
// service's devices by its device URI, its paper state read from the printer
// node, each report written as a small PostScript program, converted with
// Ghostscript and handed to the printer's queue with lp.
#pragma once

#include <string>

#include "AbstractPrinterDevice.h"

namespace device {

// The known printers in the order they are compared: queue name, device URI.
struct USBPrinterInfoRow {
  const char* name;
  const char* uri;
};
extern const USBPrinterInfoRow USBPrinterInfo[3];

// The queue name of the printer found by the last probe ("" when none).
std::string USBPrinterName();

class CUSBPrinterDevice : public CAbstractPrinterDevice {
 public:
  CUSBPrinterDevice();
  ~CUSBPrinterDevice() override;

  // Probes the printer: 1 not connected, 2 paper short (or a node that stayed
  // busy), else the raw port status. Can take about 10 s.
  int GetStatus() override;
  void CreateReport(const char* text) override;
  // 1 taken by the print service, -1 paper short, -2 nothing to print (no
  // converted file, or no known printer to print to), -3 the service did not
  // take the job (lp failed: no service, or the queue refuses jobs).
  int PrintReport() override;

  // Asks the print service for its devices; 0 when it answered.
  int _GetPrinterName();
  static void _DeviceCB(const char* device_class, const char* device_id, const char* device_info,
                        const char* device_make_and_model, const char* device_uri,
                        const char* device_location, void* user_data);

  // The PostScript program of one report text.
  static std::string PostScript(const std::string& text);

  // Seams for tests: the port status read (the LPGETSTATUS ioctl on the
  // instrument; returns false when the read failed), the pause between two
  // opening attempts (1 s), and whether the daemon restart is still due.
  using PortStatusReader = bool (*)(int fd, int* status);
  static void SetPortStatusReader(PortStatusReader reader);
  static void SetRetryPauseMs(int ms);
  static void SetRestartPending(bool pending);
};

}  // namespace device
