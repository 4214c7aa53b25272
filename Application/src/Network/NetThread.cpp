/*
 * Takes the network thread's bus messages and runs the matching request. Wi-Fi scan, join and
 * leave, power save, the wired address and the flag resets are handled here; link supervision,
 * file transfer and record work go to the methods in NetThreadLink.cpp. ThreadMessageHandle is the
 * entry: it unpacks the payload and calls a handler by id. The handlers share state through the
 * NetConfig values and the socket flags, some of which the transfers test before sending. A Wi-Fi
 * join and a wake-up end by posting 304 and a leave begins with 305, ids this thread subscribes to
 * itself.
 */
#include "NetThread.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostCommand.h"
#include "NetConfig.h"
#include "TarSocket.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"


// Constructor and destructor both walk this list, so an id given a case in ThreadMessageHandle has
// to stand here as well. 283, 298, 301, 302 and 306 are taken but start nothing.
const int NetThread::kSubscribed[25] = {278, 279, 280, 281, 284, 285, 287, 286, 288, 289, 291, 294, 295,
                                        296, 299, 298, 300, 301, 302, 303, 304, 305, 306, 282, 283};

namespace {

enum {
  kMsgNetLine = 0,
  kMsgScreen = 50,
  kMsgWifiIcon = 159,
  kMsgPowerSaveReady = 290,
  kMsgLinkState = 293,
  kMsgClearReceive = 304,
  kMsgSocketUnusable = 305,
  kMsgWaitFailed = 308,
  kMsgWaitClose = 309,
};

using YOZ::shortcuts::Post;

using YOZ::shortcuts::PostText;

bool Exec(const std::string& line) {
  if (tf != nullptr) return tf->Cmd_Exec(line);
  return host::CommandSeam::Run(line);
}

// A payload text up to its zero byte, or to its length when none came.
std::string PayloadText(YOZ::CYozMessage* m) {
  const char* data = m->GetData();
  unsigned int length = m->GetLength();
  if (data == nullptr || length == 0) return std::string();
  return std::string(data, strnlen(data, length));
}

}  // namespace

NetThread::NetThread() : YOZ::CYozThread(0), m_pSendData(nullptr) {
  NetSaveModeFlag = false;
  for (int id : kSubscribed) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

NetThread::~NetThread() {
  for (int id : kSubscribed) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
  // A document still being sent belongs to this object; with no send under way the pointer is
  // null, which delete accepts.
  delete m_pSendData;
  m_pSendData = nullptr;
}

void NetThread::ThreadMessageHandle(YOZ::CYozMessage* msg) {
  if (msg == nullptr) return;
  const int id = msg->GetId();
  // 289 has to pass because _LeavePowerSave lowers the flag. 295 and 296 are dropped too, so
  // receive polling and link supervision rest meanwhile, and a dropped export request reports no
  // result.
  if (NetSaveModeFlag && id != 289) {
    // Power save: the request is lost, as the operator was told at sleep.
    std::fprintf(stderr, "network: message %d dropped in power save\n", id);
    return;
  }
  const unsigned int length = msg->GetLength();
  switch (id) {
    case 278: _WifiScan(); break;
    case 279: _WifiJoin(); break;
    case 280: _WifiAutoJoin(); break;
    case 281: _WifiLeave(); break;
    case 282: NetConfig::wifi_module_probe(); break;
    case 283: break;
    case 284: _LinkProbe(); break;
    case 285:
      if (length == 0) break;
      if (NetConfig::GetSocketProtocol() == 2) {
        // _LinkProbe counts this on at each 284 unless the connection is kept open: from 1 to 2,
        // to 3, then 4 exceeds the limit and it returns to 0.
        NetTranCount = 1;
        DataSendToHL7(PayloadText(msg));
      } else {
        DataSendToDM(PayloadText(msg), 1);
      }
      break;
    case 286:
      if (length != 0) DataSendToUSB(PayloadText(msg));
      break;
    case 287:
      if (length != 0) DataSendToDM(PayloadText(msg), 2);
      break;
    case 288: _EnterPowerSave(); break;
    case 289: _LeavePowerSave(); break;
    case 291:
      if (length != 0 && msg->GetData() != nullptr) {
        // The six choices of the backup screen; a shorter payload is padded
        // with "not chosen".
        char selection[6] = {0, 0, 0, 0, 0, 0};
        // DataBackUp reads all six bytes and takes a choice only where its byte is 1, so a 4-byte
        // payload leaves out choices 4 and 5.
        std::memcpy(selection, msg->GetData(), length < 6 ? length : 6);
        DataBackUp(selection);
      }
      break;
    case 294: _WiredAddressCheck(); break;
    case 295: _ReceivePoll(); break;
    case 296: _KeepLink(); break;
    case 299: _CommandDocument(); break;
    case 300: _SendFile(PayloadText(msg).c_str()); break;
    case 303: _TransferTimeout(); break;
    case 304: _ClearReceiveFlags(); break;
    case 305: _KeptSocketUnusable(); break;
    default: break;  // 298, 301, 302, 306: nothing
  }
}

void NetThread::_WifiScan() {
  if (NetConfig::wifi_module_init() == 1) {
    PostText(kMsgWifiIcon, "remove");
    if (NetConfig::GetSocketMode() == 2) PostText(kMsgLinkState, "NETWORK_NOT_CONNECT");
    if (NetConfig::wifi_scan() == 0)
      Post(kMsgWaitClose);
    else
      PostText(kMsgWaitFailed, "WIFIScanErr");
  }
  // Runs whatever the module start or the scan returned. While Net_DM_OK is 0, SendFile gives up
  // with -4.
  NetConfig::Wifi_Join_OK = 0;
  NetConfig::Net_DM_OK = 0;
  NetConfig::wifi_connect_label();
}

void NetThread::_WifiJoin() {
  PostText(kMsgLinkState, "NETWORK_NOT_CONNECT");
  if (NetConfig::Wifi_Module_Status != 1) return;
  if (NetConfig::SetWIFILocalIP(std::string(), std::string()) != 0) {
    NetConfig::SetWifiStatusToRemove();
    PostText(kMsgWaitFailed, "WIFISetErr");
    return;
  }
  PostText(kMsgWifiIcon, "add");
  Post(kMsgWaitClose);
  NetConfig::wifi_Connect_OK = 1;
  Post(kMsgClearReceive);
}

void NetThread::_WifiAutoJoin() {
  int index = -1;
  YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptIndex("Communications|port", index);
  // Index 0 skips the join; an index the lookup leaves unset stays -1 and goes on.
  if (index == 0) return;
  if (NetConfig::SetWIFILobalIP_InAutoConnect() == 0) {
    PostText(kMsgWifiIcon, "add");
    NetConfig::wifi_Connect_OK = 1;
  }
}

void NetThread::_WifiLeave() {
  // 305 lowers socket_connect_status, without which SendHl7 refuses a kept-open connection. It
  // goes out even if the disconnect then fails.
  Post(kMsgSocketUnusable);
  if (NetConfig::WIFIDisConnect() != 0) {
    PostText(kMsgWaitFailed, "unconnectwifiErr");
    return;
  }
  NetConfig::Net_DM_OK = 0;
  NetConfig::SetWifiStatusToRemove();
  PostText(kMsgLinkState, "NETWORK_NOT_CONNECT");
  Post(kMsgWaitClose);
  NetConfig::wifi_Connect_OK = 0;
  PostText(kMsgScreen, "/home/quvo/etc/GUIxml/Configuration/Net.xml");
}

void NetThread::_EnterPowerSave() {
  NetSaveModeFlag = true;
  if (!NetConfig::IsRS9113()) NetConfig::wifi_enter_pwrsave();
  if (NetConfig::GetSocketConnectType() == 1 && NetConfig::GetSocketMode() == 2) NetTranCount = 0;
  Post(kMsgPowerSaveReady);
}

void NetThread::_LeavePowerSave() {
  if (!NetConfig::IsRS9113()) NetConfig::wifi_quit_pwrsave();
  // Lowered before 304 is posted, since a message handled under the flag would be dropped.
  NetSaveModeFlag = false;
  if (NetConfig::GetSocketConnectType() == 1 && NetConfig::GetSocketMode() == 2) {
    // The kept-open Wi-Fi socket did not survive the sleep; the next 296
    // builds a new one.
    NetTranCount = 0;
    PostText(kMsgLinkState, "NETWORK_NOT_CONNECT");
  }
  Post(kMsgClearReceive);
}

void NetThread::_WiredAddressCheck() {
  if (NetConfig::GetSocketMode() != 1) return;
  int index = -1;
  YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptIndex("Net|IP", index);
  if (index == 0) return;
  if (NetConfig::Net_LAN_QUERY != 1) return;
  std::string address = NetConfig::GetLocalIPSet();
  // The address goes onto a command line: only a plain dotted address may.
  if (!NetConfig::IsDottedIPv4(address)) {
    std::fprintf(stderr, "network: the stored fixed address is no dotted IPv4 address; not applied\n");
    return;
  }
  // On a conflict the address is not applied and the network line only warns.
  if (NetConfig::QueryIPConflict(address, address) == 1) {
    PostText(kMsgNetLine, "warn");
    return;
  }
  Exec("ifconfig eth0 " + address);
}

void NetThread::_ClearReceiveFlags() {
  if (NetConfig::GetSocketConnectType() == 2 || NetConfig::GetSocketMode() == 1) {
    socket_transmit_status = 0;
  } else {
    socket_connect_icon_status = 0;
    // With this at 0 the next 296 closes the old kept-open socket and connects anew.
    NetConfig::Net_SocketCreateSW = 0;
  }
  socket_recv_status = 0;
}

void NetThread::_KeptSocketUnusable() {
  // With type 2 SendHl7 opens its own socket and never tests this flag.
  if (NetConfig::GetSocketConnectType() != 2) socket_connect_status = 0;
}
