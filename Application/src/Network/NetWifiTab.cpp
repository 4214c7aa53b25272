// The Wi-Fi tab of the network screen: the access-point list of the last scan,
// the scan and connect buttons and the pass-phrase window. The callbacks run
// on the GUI thread; they open wait boxes and hand the module work to the
// network thread (278 scan, 279 join, 281 leave).
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CQuvoImageTextButton.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "MwSecretInput.h"
#include "MwTabs.h"
#include "NetConfig.h"
#include "NetThread.h"
#include "QuvoClock.h"
#include "QuvoMwBrowser.h"
#include "QuvoPngLoad.h"
#include "QuvoWindow.h"
#include "UIManager.h"
#include "WaitingWidget.h"
#include "WarningWidget.h"
#include "WindowElements.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace {

const char* const kNetScreen = "/home/quvo/etc/GUIxml/Configuration/Net.xml";
const char* const kRowFormat = "@c%s\t@c%s\t@c%s\t";
enum { kMsgScan = 278, kMsgJoin = 279, kMsgLeave = 281 };

// Screen state of the tab (GUI thread only).
widget::QuvoMwBrowser* scan_br = nullptr;
std::string ssid;
std::string cur_wifi_rssivalue;
int wifilist_column[4] = {130, 130, 130, 0};
std::string security[NetConfig::kScanEntries];
std::string intensity[NetConfig::kScanEntries];
// List row n (1-based) shows scan entry g_rowEntry[n - 1]; weak entries are
// left out of the list, so rows and entries differ.
int g_rowEntry[NetConfig::kScanEntries] = {};
int g_rows = 0;

using YOZ::shortcuts::Tr;

using YOZ::shortcuts::Post;

void Warn(const char* id) { WarningWidget box(Tr(id), "", Tr("OK"), WarningWidget::kWarn); }

Fl_Group* WifiGroup() {
  Fl_Window* w = window::win;
  if (w == nullptr || w->children() < 2) return nullptr;
  auto* tabs = dynamic_cast<widget::MwTabs*>(w->child(1));
  if (tabs == nullptr || tabs->children() < 3) return nullptr;
  return dynamic_cast<Fl_Group*>(tabs->child(2));
}

Fl_Button* ConnectButton(Fl_Group* group) {
  if (group == nullptr || group->children() < 6) return nullptr;
  return dynamic_cast<Fl_Button*>(group->child(5));
}

widget::QuvoMwBrowser* ListOf(Fl_Group* group) {
  if (group == nullptr || group->children() < 1) return nullptr;
  return dynamic_cast<widget::QuvoMwBrowser*>(group->child(0));
}

// The security column's word, in the operator's language.
std::string SecurityWord(bool secured) { return Tr(secured ? "WifiSecured" : "WifiOpen"); }

void ClearList(widget::QuvoMwBrowser* list) {
  list->clear();
  list->current_line(0);
  list->column_widths(wifilist_column);
  g_rows = 0;
}

void AddRow(widget::QuvoMwBrowser* list, const std::string& a, const std::string& b, const std::string& c) {
  char row[256];
  std::snprintf(row, sizeof row, kRowFormat, a.c_str(), b.c_str(), c.c_str());
  list->add(row);
}

void LabelNow() {
  if (UIManager::get_cur_ui_file() != kNetScreen) return;
  Fl_Button* button = ConnectButton(WifiGroup());
  if (button == nullptr) return;
  button->copy_label(Tr(NetConfig::Wifi_Join_OK == 1 ? "unconnectwifi" : "connectwifi").c_str());
  button->redraw();
}

void OpenWait(const char* id, void (*closeCb)()) {
  WaitingWidget* box = WaitingWidget::OpenForWorker(Tr(id));
  box->_close_cb = closeCb;
}

// The scheme in use before the pass-phrase window set its own.
std::string g_scheme;
void RestoreScheme() { Fl::scheme(g_scheme.empty() ? "none" : g_scheme.c_str()); }

void Picture(Fl_Widget* w, const char* picture, const char* id) {
  auto* button = dynamic_cast<Fl_Button*>(w);
  if (button == nullptr) return;
  button->image(widget::SharedPng(picture));
  button->copy_label(Tr(id).c_str());
  if (auto* text = dynamic_cast<widget::CQuvoImageTextButton*>(button)) text->LayoutText(60, 120);
  button->redraw();
}

widget::CQuvoImageTextButton* WindowButton(int x, const char* id, const char* picture, Fl_Callback* cb,
                                           void* data) {
  auto* b = new widget::CQuvoImageTextButton(x, 200, 130, 65);
  b->image(widget::SharedPng(picture));
  b->align(FL_ALIGN_IMAGE_BACKDROP | FL_ALIGN_TEXT_OVER_IMAGE | FL_ALIGN_INSIDE | FL_ALIGN_RIGHT);
  b->copy_label(Tr(id).c_str());
  b->labelfont(static_cast<Fl_Font>(YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont()));
  b->labelsize(18);
  b->LayoutText(60, 120);
  b->callback(cb, data);
  return b;
}

// Overwrites what the pass-phrase line held before it goes.
void Wipe(widget::MwSecretInput* field) {
  if (field == nullptr) return;
  std::string blank(static_cast<size_t>(field->size()), ' ');
  field->value(blank.c_str());
  field->value("");
}

}  // namespace

int NetConfig::StrengthOf(int magnitude) {
  if (magnitude >= 85) return -1;
  const int r = magnitude < 50 ? 50 : magnitude;
  return (85 - r) * 100 / 35;
}

int NetConfig::EntryOfRow(int row) {
  if (row < 1 || row > g_rows) return -1;
  return g_rowEntry[row - 1];
}

void NetConfig::wifi_connect_label() {
  // Off the GUI thread nothing is relabelled: every request the tab hands to
  // the network thread ends in a wait box whose closing relabels the button
  // on the GUI thread. A wake-up of the GUI loop from here could arrive while
  // that closing runs its own nested loop (a warning box), and the loop would
  // then wait for ever on the wake-up pipe it had already emptied.
  if (!YOZ::CYozMessageCenter::IsGuiThread()) return;
  LabelNow();
}

// Beside the relabelling it ends in, so that the core of the link never calls
// up into the tab.
int NetConfig::GetWIFIStatus() {
  if (QueryWIFIConnect() == 0) return 0;
  Wifi_Join_OK = 0;
  wifi_connect_label();
  return -1;
}

void NetConfig::wifi_scan_cb(Fl_Widget* widget, void*) {
  if (NetThread::NetSaveModeFlag) return;
  if (widget == nullptr || widget->parent() == nullptr) return;
  widget::QuvoMwBrowser* list = ListOf(widget->parent());
  if (list == nullptr) return;
  scan_br = list;
  OpenWait("WIFIScanWait", load_scan_result);
  widget::QuvoClock::SocketStatusTimerStop();
  Post(kMsgScan);
}

void NetConfig::load_scan_result() {
  if (!IsRS9113()) LoadOlderScanResponse();
  wifi_connect_label();
  const ScanTable table = GetScanTable();
  if (table.count < 1 || table.count > 199) {
    Warn("WIFIScanErr");
    return;
  }
  // The list may have gone with its screen while the scan ran.
  widget::QuvoMwBrowser* list = ListOf(WifiGroup());
  if (list == nullptr || list != scan_br) return;
  ClearList(list);
  const int entries = table.count < kScanEntries ? table.count : kScanEntries;
  for (int i = 0; i < entries; ++i) {
    security[i] = SecurityWord(table.security[i] != 0);
    const int strength = StrengthOf(table.rssi[i]);
    if (strength < 0) continue;
    intensity[i] = std::to_string(strength);
    g_rowEntry[g_rows++] = i;
    AddRow(list, table.ssid[i], security[i], intensity[i] + "%");
  }
  list->redraw();
}

void NetConfig::net_tab_cb(Fl_Widget* widget, void*) {
  auto* tabs = dynamic_cast<widget::MwTabs*>(widget);
  if (tabs == nullptr || tabs->parent() == nullptr) return;
  Fl_Group* holder = tabs->parent();
  const int n = holder->children();
  if (n < 2) return;
  Fl_Widget* last = holder->child(n - 1);
  Fl_Widget* before = holder->child(n - 2);
  if (tabs->children() > 2 && tabs->value() == tabs->child(2)) {
    if (Wifi_Module_Status == 1 && Wifi_Join_OK == 1) {
      if (Fl_Button* button = ConnectButton(dynamic_cast<Fl_Group*>(tabs->child(2))))
        button->copy_label(Tr("unconnectwifi").c_str());
      load_wifi_connect_ssid(tabs->child(2), nullptr);
    }
    Picture(last, "/home/quvo/pics/return.png", "Return");
    before->hide();
  } else {
    Picture(last, "/home/quvo/pics/cancel.png", "ButtonCancel");
    before->show();
  }
}

void NetConfig::load_wifi_connect_ssid(Fl_Widget* widget, void*) {
  Fl_Group* group = dynamic_cast<Fl_Group*>(widget);
  if (group == nullptr) group = WifiGroup();
  widget::QuvoMwBrowser* list = ListOf(group);
  if (list == nullptr) return;
  scan_br = list;
  const std::string stored = _GetWiFiSSID();
  const std::string text = SecurityWord(!_GetWiFiPSK().empty());
  ClearList(list);
  AddRow(list, stored, text, cur_wifi_rssivalue);
  list->redraw();
}

void NetConfig::wifi_select_cb(Fl_Widget* widget, void*) {
  if (GetSocketMode() == 1) {
    Warn("NetSetLAN");
    return;
  }
  if (NetThread::NetSaveModeFlag) return;
  if (Wifi_Join_OK == 1) {
    widget::QuvoClock::SocketStatusTimerStop();
    Post(kMsgLeave);
    OpenWait("WIFICutWait", wifi_connect_label);
    return;
  }
  widget::QuvoMwBrowser* list = widget != nullptr ? ListOf(widget->parent()) : nullptr;
  const int row = list != nullptr ? list->value() : 0;
  const int entry = EntryOfRow(row);
  const ScanTable table = GetScanTable();
  if (entry < 0 || entry >= table.count) {
    Warn("UnselectAP");
    return;
  }
  ssid = table.ssid[entry];
  cur_wifi_rssivalue = intensity[entry] + "%";
  if (table.security[entry] == 0) {
    SetJoinTarget(ssid, std::string(), 0);
    OpenWait("WIFISetWait", wifi_connect_label);
    Post(kMsgJoin);
    widget::QuvoClock::SocketStatusTimerStart();
    return;
  }
  SetJoinTarget(ssid, std::string(), table.security[entry]);
  g_scheme = Fl::scheme() != nullptr ? Fl::scheme() : "";
  Fl::scheme("plastic");
  // Below the tab bar, whose titles it would otherwise hide.
  auto* window = new widget::QuvoWindow(100, 110, 600, 270);
  window->color(fl_rgb_color(240, 240, 240));
  window->clear_border();
  auto* title = new Fl_Box(50, 50, 500, 30);
  title->box(FL_NO_BOX);
  title->labelsize(20);
  title->labelfont(YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont());
  title->copy_label(Tr("InputPassword").c_str());
  new widget::MwSecretInput(150, 100, 300, 50);
  WindowButton(320, "ButtonOK", "/home/quvo/pics/ok.png", SelectWIFISet, window);
  WindowButton(460, "ButtonCancel", "/home/quvo/pics/cancel.png", SelectWIFICancel, window);
  window->end();
  window->set_modal();
  widget::ShowFramed(window);
}

void NetConfig::SelectWIFISet(Fl_Widget*, void* data) {
  auto* window = static_cast<Fl_Group*>(data);
  if (window == nullptr || window->children() < 2) return;
  auto* field = dynamic_cast<widget::MwSecretInput*>(window->child(1));
  std::string pas = field != nullptr && field->value() != nullptr ? field->value() : "";
  SetJoinTarget(ssid, pas, GetJoinSecurity());
  std::fill(pas.begin(), pas.end(), '\0');
  Wipe(field);
  OpenWait("WIFISetWait", wifi_connect_label);
  Post(kMsgJoin);
  Fl::delete_widget(window);
  RestoreScheme();
  widget::QuvoClock::SocketStatusTimerStart();
}

void NetConfig::SelectWIFICancel(Fl_Widget*, void* data) {
  auto* window = static_cast<Fl_Group*>(data);
  if (window == nullptr) return;
  if (window->children() > 1) Wipe(dynamic_cast<widget::MwSecretInput*>(window->child(1)));
  Fl::delete_widget(window);
  RestoreScheme();
}
