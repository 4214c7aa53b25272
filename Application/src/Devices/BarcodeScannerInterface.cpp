/*
 * Keeps the pending scan request in step with the current screen and passes it to whichever
 * scanner is present. ThreadMessageHandle records a request and forwards it; ScreenShown compares
 * the screen now shown with the recorded one and calls CancelRequest when they differ. The state
 * is static, so these static calls and the message handler share it without an instance.
 */
#include "BarcodeScannerInterface.h"

#include "BarcodeRules.h"
#include "HostFile.h"
#include "LinkMessageIds.h"

std::string BarcodeScannerInterface::_bound_screen;
std::string BarcodeScannerInterface::_current_screen;
bool BarcodeScannerInterface::_pending = false;

BarcodeScannerInterface::BarcodeScannerInterface() {
  YOZ::CYozMessageCenter::SubscribeMessage(*this, device::linkmsg::SCAN_REQUEST);
}

BarcodeScannerInterface::~BarcodeScannerInterface() {
  YOZ::CYozMessageCenter::UnsubscribeMessage(*this, device::linkmsg::SCAN_REQUEST);
}

bool BarcodeScannerInterface::_GetScannerType() { return host::Exists("/dev/usbscanner"); }

void BarcodeScannerInterface::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (!message || message->GetId() != device::linkmsg::SCAN_REQUEST) return;
  const int target = _GetScannerType() ? device::linkmsg::SCAN_REQUEST_USB : device::linkmsg::SCAN_REQUEST_UART;
  const char* data = message->GetData();
  // A request under two bytes leaves the state as it was; it is still forwarded, and the scanner
  // modules ignore it.
  if (data != nullptr && message->GetLength() >= 2) {
    // Each request replaces the one pending.
    const unsigned char kind = static_cast<unsigned char>(data[1]);
    _bound_screen = ScreenBound(kind) ? _current_screen : std::string();
    _pending = kind != device::barcode::KIND_NONE;
  }
  YOZ::CYozMessageCenter::SendMessage(target, message->GetLength(), message->GetData());
}

void BarcodeScannerInterface::CancelRequest() {
  _bound_screen.clear();
  // Clearing _pending below makes a repeated cancel send nothing.
  if (!_pending) return;
  _pending = false;
  const char none[2] = {device::barcode::REQ_NONE, device::barcode::KIND_NONE};
  const int target = _GetScannerType() ? device::linkmsg::SCAN_REQUEST_USB : device::linkmsg::SCAN_REQUEST_UART;
  YOZ::CYozMessageCenter::SendMessage(target, 2, none);
}

bool BarcodeScannerInterface::ScreenBound(unsigned char kind) {
  using namespace device::barcode;
  switch (kind) {
    case KIND_PATIENT_ID:
    case KIND_OPERATOR_ID:
    case KIND_SAMPLE_ID:
    case KIND_SYSTEM_ID:
    case KIND_CALIBRATION_DATA:
    case KIND_BIRTH_DATE:
      return true;
    // Card, pack, control and lot kinds stay pending across screen changes.
    default:
      return false;
  }
}

void BarcodeScannerInterface::ScreenShown(const std::string& path) {
  // Patient ID (6) requested on screen A binds A: showing A again keeps it, showing B sends {0,
  // 0}.
  _current_screen = path;
  if (!_bound_screen.empty() && path != _bound_screen) CancelRequest();
}
