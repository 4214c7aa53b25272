// The barcode scanners: the serial scanner on "/dev/ttyS3", triggered through
// GPIO line 0 and sending CR LF-ended lines, and the USB scanner on the node
// "/dev/usbscanner", triggered by hand, one barcode per line. Each keeps the
// pending scan request and applies the barcode rules (BarcodeRules.h) to what
// arrives: values into SampleData, results and refusals onto the bus.
#pragma once

#include "CFdModule.h"
#include "CYozMessageCenter.h"

namespace device {

class BarcodeScannerModule : public YOZ::CFdModule {
 public:
  explicit BarcodeScannerModule(unsigned int queueBytes = 8192);
  ~BarcodeScannerModule() override;

  bool FdOpen() override = 0;
  bool FdClose() override = 0;
  void FdHandleEvent(int fd, void* data) override = 0;

  void SetBarCodeType(char requester, char kind);
  // text: the characters and a NUL; length: the character count + 1. The
  // pending kind is cleared afterwards, accepted or refused.
  void AnalyzeBarCode(char* text, int length);
  bool _CheckBarCodeLenValid(char* text, int n);
  bool _CheckBarCodeSumValid(char* text, int n);
  // The name of a MECARD text as NUL-ended UTF-8 in out (at least 100 bytes);
  // returns its byte count.
  int Barcode_GBtoUtf8(char* out, char* text, int length);

  unsigned char GetRequester() const { return _m_cRequester; }
  unsigned char GetBarCodeType() const { return _m_cBarCodeType; }

 protected:
  unsigned char _m_cRequester;
  unsigned char _m_cBarCodeType;
};

class UARTScannerModule : public BarcodeScannerModule {
 public:
  UARTScannerModule();
  ~UARTScannerModule() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
  bool FdOpen() override;
  bool FdClose() override;
  void FdHandleEvent(int fd, void* data) override;
  // A 20 ms pulse on the trigger line.
  void StartScanner();
};

class USBScannerModule : public BarcodeScannerModule {
 public:
  USBScannerModule();
  ~USBScannerModule() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
  bool FdOpen() override;
  bool FdClose() override;
  // Each line that arrives is one barcode; a line too long for any barcode
  // is dropped whole.
  void FdHandleEvent(int fd, void* data) override;

 private:
  // The rest of an overlong line is still to come and to be dropped.
  bool _m_bDropLine;
};

}  // namespace device

// The USB scanner module made at start (null before).
extern device::USBScannerModule* _usb_module;
