// The scan-request router: a request (message 228: requester, kind) goes to
// the USB scanner when its node is present, else to the serial scanner. The
// node is looked for at every request, so a USB scanner plugged in later
// takes over at once.
#pragma once

#include "CYozMessageCenter.h"
#include "CYozThread.h"

class BarcodeScannerInterface : public YOZ::CYozThreadDev {
 public:
  BarcodeScannerInterface();
  ~BarcodeScannerInterface() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

 protected:
  bool _GetScannerType();
};
