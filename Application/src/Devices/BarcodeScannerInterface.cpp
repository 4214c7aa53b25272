#include "BarcodeScannerInterface.h"

#include "HostFile.h"
#include "LinkMessageIds.h"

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
  YOZ::CYozMessageCenter::SendMessage(target, message->GetLength(), message->GetData());
}
