#include "NetConfig.h"

#include "CYozSingleton.h"
#include "XmlDocuments.h"

int socket_connect_icon_status = 0;
int socket_transmit_status = 0;
int socket_recv_status = 0;

unsigned char NetConfig::wifi_Connect_OK = 0;
unsigned char& NetConfig::Wifi_Join_OK = NetConfig::wifi_Connect_OK;
bool NetConfig::Net_DM_OK = false;
bool NetConfig::Net_DMS_Auto_Status = false;
bool NetConfig::Net_Auto_Transmit = false;

namespace {
// The option index of a communications setting; -1 when it cannot be read.
int OptionOf(const char* key) {
  int index = -1;
  if (!YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptIndex(key, index)) return -1;
  return index;
}
}  // namespace

int NetConfig::GetSocketMode() { return OptionOf("Communications|port") == 1 ? 2 : 1; }

int NetConfig::GetSocketConnectType() {
  return OptionOf("Communications|mode") == 0 ? 2 : 1;
}

int NetConfig::GetSocketProtocol() { return OptionOf("Communications|format") == 1 ? 2 : 1; }

void NetConfig::wifi_scan_cb(Fl_Widget*, void*) {}
void NetConfig::wifi_select_cb(Fl_Widget*, void*) {}
void NetConfig::net_tab_cb(Fl_Widget*, void*) {}
