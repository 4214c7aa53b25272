// The GUI side of applying the instrument's wired address: the network
// screen's Save stores the address pages, checks a typed fixed address (dotted
// form, then the ARP conflict probe) and applies it, under a wait box.
#include <FL/Fl.H>

#include <cstring>
#include <string>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostCommand.h"
#include "IPSet.h"
#include "NetConfig.h"
#include "NetThread.h"
#include "WaitingWidget.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace {

enum { kMsgWifiIcon = 159, kMsgNetworkIcon = 293, kMsgCloseWait = 309 };

using YOZ::shortcuts::Tr;

using YOZ::shortcuts::PostText;

using YOZ::shortcuts::Post;

int AddressMode() {
  int index = -1;
  if (!YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptIndex("Net|IP", index)) return -1;
  return index;
}

void Warn(const char* id) { WarningWidget box(Tr(id), "", Tr("OK"), WarningWidget::kWarn); }

}  // namespace

int NetConfig::SetLocalIP() {
  // A refused octet on the pages: nothing is stored or applied.
  if (!widget::IPSet::octets_valid()) {
    Warn("IPInvalid");
    return -1;
  }
  // Closed by the 309 posted below, when the GUI thread next dispatches.
  WaitingWidget::OpenForWorker(Tr("NetSetWait"));
  // Addresses the file did not take are not applied: the link stays as stored.
  if (!widget::IPSet::ip_save()) {
    Post(kMsgCloseWait);
    Warn("SettingsNotSaved");
    return -1;
  }

  if (GetSocketMode() == 1) {
    if (Wifi_Join_OK == 1 && WIFIDisConnect() == 0) {
      Net_DM_OK = 0;
      PostText(kMsgWifiIcon, "remove");
      PostText(kMsgNetworkIcon, "NETWORK_NOT_CONNECT");
    }
    if (AddressMode() != 0) {
      const std::string typed = widget::IPSet::GetCurInputIP();
      const std::string present = GetCurrentIP();
      if (!IsDottedIPv4(typed)) {
        Post(kMsgCloseWait);
        // An empty or malformed octet: the operator is told, the screen stays.
        Warn("IPInvalid");
        return -1;
      }
      if (IsDottedIPv4(present) && QueryIPConflict(present, typed) == 1) {
        Post(kMsgCloseWait);
        Warn("IPConflict");
        return -1;
      }
      SetLANLocalIP();
      Post(kMsgCloseWait);
      return 0;
    }
    RestartLANDhcp();
    const std::string now = GetCurrentIP();
    // The text comes from the interface itself; only a dotted address goes on.
    if (IsDottedIPv4(now)) host::CommandSeam::Run("ifconfig eth0 " + now);
    Post(kMsgCloseWait);
    return 0;
  }

  Net_SocketCreateSW = 0;
  Wifi_Join_OK = 0;
  Net_DM_OK = 0;
  PostText(kMsgWifiIcon, "remove");
  PostText(kMsgNetworkIcon, "NETWORK_NOT_CONNECT");
  NetThread::NetTranCount = 0;
  Net_LAN_QUERY = 0;
  SetLANLocalIP();
  Post(kMsgCloseWait);
  return 0;
}
