#include "NetworkHooks.h"

#include <mutex>

#include "AnalogBoardModule.h"
#include "DataAbstract.h"
#include "NetConfig.h"
#include "NetRecordTransfer.h"
#include "NetThread.h"
#include "QuvoClock.h"
#include "WaitingWidget.h"

namespace {

bool ReceiveDue() {
  return NetConfig::GetSocketProtocol() == 1 && NetConfig::GetSocketConnectType() == 1 &&
         socket_connect_icon_status == 1 && socket_transmit_status == 0;
}

void ReceiveStarted() { socket_transmit_status = 1; }

bool StatusDue() {
  if (NetConfig::GetSocketConnectType() != 1 || socket_recv_status != 0) return false;
  return NetConfig::GetSocketMode() != 2 || NetConfig::wifi_Connect_OK == 1;
}

bool LinkUp() { return socket_connect_icon_status == 1; }

// A result box while the data manager sends on its own stays quiet.
bool AutoSendBegin() {
  NetConfig::Net_Auto_Transmit = 1;
  return NetConfig::Net_DMS_Auto_Status != 0;
}

void AutoSendEnd() {
  NetConfig::Net_DMS_Auto_Status = 0;
  NetConfig::Net_Auto_Transmit = 0;
}

void CalibrationReported() { NetThread::NetTranCount = 1; }

}  // namespace

void RegisterNetworkHooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    widget::QuvoClock::NetLinkHooks link;
    link.receive_due = ReceiveDue;
    link.receive_started = ReceiveStarted;
    link.status_due = StatusDue;
    link.link_up = LinkUp;
    widget::QuvoClock::SetNetLinkHooks(link);
    WaitingWidget::SetAutoSendHooks(AutoSendBegin, AutoSendEnd);
    device::analog::AnalogBoardModule::SetCalibrationResultHook(CalibrationReported);
    database::DataAbstract::SetDataManagerLink(RecordTransferLink());
  });
}
