// A USB laser printer reached through the print service. Until its discovery,
// page writer and print command land it stands as a printer that was not
// found: not connected, nothing converted, nothing sent.
#pragma once

#include "AbstractPrinterDevice.h"

namespace device {

class CUSBPrinterDevice : public CAbstractPrinterDevice {
 public:
  CUSBPrinterDevice();
  ~CUSBPrinterDevice() override;

  int GetStatus() override;
  void CreateReport(const char* text) override;
  // 1 handed to the print service, -1 paper short, -2 no converted file.
  int PrintReport() override;
};

}  // namespace device
