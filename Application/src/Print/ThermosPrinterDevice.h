// The built-in thermal printer on its serial port. Until its port, status
// frames and rasteriser land it stands as a printer whose port could not be
// opened: not connected, and every print fails as such.
#pragma once

#include "AbstractPrinterDevice.h"

namespace device {

class CThermosPrinterDevice : public CAbstractPrinterDevice {
 public:
  CThermosPrinterDevice();
  ~CThermosPrinterDevice() override;

  int GetStatus() override;
  void CreateReport(const char* text) override;
  // 1 printed or nothing to print, -1 paper short, -2 not connected.
  int PrintReport() override;

  // Send the status request or the reset frame; the write's result (-1 while
  // the port is not open).
  int query_status();
  int reset();

 private:
  int _Write(const unsigned char* bytes, int length);
};

}  // namespace device
