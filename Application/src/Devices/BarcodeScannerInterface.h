// The scan-request router: a request (message 228: requester, kind) goes to
// the USB scanner when its node is present, else to the serial scanner. The
// node is looked for at every request, so a USB scanner plugged in later
// takes over at once.
//
// A request for one of a screen's own fields (an operator, patient or sample
// ID, a date of birth, the system ID, calibration data) belongs to the screen
// that made it: when another screen becomes current the request is cancelled,
// so a barcode read later elsewhere is not taken for that field. A cancel is
// the request {0, 0}: nothing pending, no trigger.
#pragma once

#include <string>

#include "CYozMessageCenter.h"
#include "CYozThread.h"

class BarcodeScannerInterface : public YOZ::CYozThreadDev {
 public:
  BarcodeScannerInterface();
  ~BarcodeScannerInterface() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // Ends the pending request, whoever made it (log-out, a screen left).
  static void CancelRequest();
  // True for the field kinds above.
  static bool ScreenBound(unsigned char kind);
  // The screen switcher's hook (start-up adds it): follows the current
  // screen and cancels a screen-bound request once its screen is left.
  static void ScreenShown(const std::string& path);

 protected:
  static bool _GetScannerType();
  // The screen of the pending screen-bound request; empty for none.
  static std::string _bound_screen;
  static std::string _current_screen;
  // A request went out since the last cancel (a barcode read clears the
  // scanner's kind too, but a cancel then costs one message only).
  static bool _pending;
};
