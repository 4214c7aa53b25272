/*
 * Applies stored settings to the hardware and the network link, and writes network choices from
 * the screens back into the settings document. config_init does the first at start; loading the
 * language is a separate call. The save callbacks find their fields by child position in the
 * widget tree, write between a pair of LockedSave calls and go on only when the page was saved.
 * The link's state is held in global socket flags and NetConfig statics, so net_save_cb halts
 * transfers and polls before it changes settings and lets them go on afterwards in a fixed order.
 */
#include "ConfigFunction.h"

#include <fcntl.h>

#include <sys/random.h>

#include <FL/Fl_Group.H>

#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "CFontManager.h"
#include "CGpioDevice.h"
#include "CLanguageManager.h"
#include "CSoundManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "IPSet.h"
#include "LoginSecrets.h"
#include "MwComboList.h"
#include "MwInput.h"
#include "MwSecretInput.h"
#include "NetConfig.h"
#include "NetThread.h"
#include "NetWifiKit.h"
#include "PrinterManager.h"
#include "QuvoClock.h"
#include "TarSocket.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

namespace {

enum { kMsgWifiIcon = 159, kMsgWifiAutoJoin = 280, kMsgNetworkIcon = 293, kMsgDropKeptSocket = 305 };

using YOZ::shortcuts::Setup;

// Commands go through tf once that object exists; before that, or without it, they go straight to
// the command seam.
bool Exec(const std::string& line) {
  if (tf != nullptr) return tf->Cmd_Exec(line);
  return host::CommandSeam::Run(line);
}

// A null parent, a widget that is no group and an index out of range all give null, so lookups can
// be nested and checked once at the end.
Fl_Widget* ChildOf(Fl_Widget* parent, int index) {
  Fl_Group* g = parent != nullptr ? parent->as_group() : nullptr;
  if (g == nullptr || index < 0 || index >= g->children()) return nullptr;
  return g->child(index);
}

// The cast gives null when the child is another kind of widget, so a changed screen layout shows
// up as a missing list and not as a bad pointer.
widget::MwComboList* ListAt(Fl_Widget* parent, int index) {
  return dynamic_cast<widget::MwComboList*>(ChildOf(parent, index));
}

using YOZ::shortcuts::PostText;

// The option index of a key; 0 when it cannot be read.
int OptionOr0(const char* key) {
  int index = 0;
  if (!Setup()->GetCurOptIndex(key, index)) index = 0;
  return index;
}

// The pass phrase as a salted PBKDF2-HMAC-SHA256 line; "" when no salt can be had.
std::string ProtectedPassPhrase(const std::string& phrase) {
  unsigned char salt[16];
  // A short read counts as a failure too: the salt is either 16 random bytes or the result is
  // empty.
  if (::getrandom(salt, sizeof salt, 0) != static_cast<ssize_t>(sizeof salt)) return std::string();
  // The salt is passed with its length because random bytes may include a zero, which would cut
  // off a C string.
  return LoginSecrets::MakeEntry("pbkdf2-sha256", phrase, std::string(reinterpret_cast<char*>(salt), sizeof salt),
                                 10000);
}

}  // namespace

// The empty body is enough, since catching the signal already stops it from ending the process.
// Unlike an ignored signal, a caught one goes back to its default in programs started through
// exec.
void Print(int) {}

const char* const ConfigFunction::kLanguageStems[10] = {"Ch",      "En",      "French",     "German",  "Italian",
                                                        "Russian", "Spanish", "Portuguese", "Turkish", "Polish"};

// Index 1 gives "/home/quvo/etc/En.xml"; -1 or 10 lies outside the table and gives the Ch file.
std::string ConfigFunction::LanguageFile(int index) {
  if (index >= 0 && index < 10) return std::string("/home/quvo/etc/") + kLanguageStems[index] + ".xml";
  return "/home/quvo/etc/Ch.xml";
}

bool ConfigFunction::ReadChosenOption(const std::string& key, int& index) {
  std::string chosen;
  if (!Setup()->GetStringAttribute(key, "CurrentOption", chosen) || chosen.empty()) return false;
  return Setup()->GetCurOptIndex(key, index);
}

void ConfigFunction::config_init() {
  _set_volume();
  _set_backlight();
  _SetPrinterType();
  const int mode = NetConfig::GetSocketMode();

  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = Print;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &sa, nullptr);

  // One network thread for the process; it is never deleted. The board's
  // Wi-Fi module (if one is fitted) is driven through the kit; the probe at
  // start finds out.
  static NetThread* thread = nullptr;
  // The static pointer keeps a second call from starting another thread, though the rest of
  // config_init would run again.
  if (thread == nullptr) {
    // The module is set before the thread is created and started, so the thread finds it in place.
    // One that was set earlier is kept.
    if (NetConfig::GetWifiModule() == nullptr) NetConfig::SetWifiModule(NetWifiKit::Board());
    thread = new NetThread();
    thread->StartThread();
  }

  if (mode == 1) {
    Exec("ifconfig eth0 down;");
    Exec("ifconfig eth0 up;");
  } else if (mode == 2) {
    YOZ::CYozMessageCenter::SendMessage(kMsgWifiAutoJoin, 0, static_cast<const char*>(nullptr));
  }
  // Stored unchecked: the socket layer opens the node itself when this failed.
  socket_dev_fd = host::Open("/dev/spidev1.0", O_RDWR | O_CLOEXEC);
  socket_transmit_status = 1;
}

void ConfigFunction::_set_volume() {
  static const int kVolumes[4] = {0, 60, 80, 100};
  // The starting value stands when no option was chosen, giving volume 60. A stored 3 gives 100,
  // and 4 falls outside the table and gives 0.
  int index = 1;
  ReadChosenOption("System|Audio|VolumeLevel", index);
  const int volume = index >= 0 && index <= 3 ? kVolumes[index] : 0;
  YOZ::CYozSingleton<YOZ::CSoundManager>::Instance()->SetVolume(volume);
}

void ConfigFunction::_set_backlight() {
  int level = 20;
  Setup()->GetNumericalNodeValue<int>("PowerSetup|BackLightMode", level);
  set_lcd_brightness_level(level);
}

void ConfigFunction::set_lcd_brightness_level(int level) {
  YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOSet(YOZ::GPIO_LCD_BRIGHTNESS_CTRL, level);
}

void ConfigFunction::_SetPrinterType() {
  int value = 0;
  Setup()->GetNumericalNodeValue<int>("Printer|USBPrinter", value);
  MxPrinterSetType(value != 0 ? 1 : 0);
}

void ConfigFunction::_set_language() {
  // With no stored choice index 1 loads the En file, whereas a stored index outside the table
  // loads Ch.
  int index = 1;
  ReadChosenOption("System|Language", index);
  YOZ::CLanguageManager::LoadString(LanguageFile(index), "", '/');
  YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->SetDefaultFont(YOZ::FONT_YAHEI);
}

void ConfigFunction::net_save_cb(Fl_Widget* w, void* data) {
  if (w == nullptr || data == nullptr) return;
  Fl_Widget* tabs = ChildOf(static_cast<Fl_Widget*>(data), 1);
  Fl_Widget* comm = ChildOf(tabs, 0);
  if (comm == nullptr) return;

  // A refused octet still stands in its field: nothing on the screen is
  // applied, the link stays as it is, the operator corrects the field.
  if (!widget::IPSet::octets_valid()) {
    WarningWidget box(YOZ::CLanguageManager::GetStringByID("IPInvalid"), "",
                      YOZ::CLanguageManager::GetStringByID("OK"), WarningWidget::kWarn);
    return;
  }

  // Both addresses are copied before anything is saved or the screen is reloaded, because they are
  // compared again after the page's widgets may be gone.
  const std::string stored = NetConfig::GetLocalIPSet();
  const std::string typed = widget::IPSet::GetCurInputIP();

  // No transfer or poll may start while the settings change under it.
  socket_connect_status = 0;
  socket_transmit_status = 1;
  socket_recv_status = 1;
  widget::QuvoClock::SocketStatusTimerStop();

  // The old options must be read before the save; afterwards the document holds only the new ones.
  const int oldFormat = OptionOr0("Communications|format");
  const int oldMode = OptionOr0("Communications|mode");
  const int oldPort = OptionOr0("Communications|port");

  widget::MwComboList* lists[4];
  for (int i = 0; i < 4; ++i) {
    lists[i] = ListAt(comm, i);
    if (lists[i] == nullptr) return;
  }
  SysSetup* setup = Setup();
  // The four choices are written as one group and judged by a single _PageSaved call, so a failure
  // concerns the whole page.
  setup->LockedSave(true);
  setup->SetCurOptIndex("Communications|format", lists[0]->get_index());
  setup->SetCurOptIndex("Communications|mode", lists[1]->get_index());
  setup->SetCurOptIndex("Communications|Export", lists[2]->get_index());
  setup->SetCurOptIndex("Communications|port", lists[3]->get_index());
  setup->LockedSave(false);
  if (!_PageSaved(setup)) {
    // Nothing changed: the link goes on as it was.
    socket_recv_status = 0;
    if (NetConfig::GetSocketMode() == 1) widget::QuvoClock::SocketStatusTimerStart();
    _ShowPageAgain();
    return;
  }

  // The new values are read back from the document, not from the lists. Going from format 0 to 1
  // counts as a link change, but a change of Export alone does not and leaves the connection up.
  const bool portChanged = OptionOr0("Communications|port") != oldPort;
  const bool linkChanged = OptionOr0("Communications|format") != oldFormat ||
                           OptionOr0("Communications|mode") != oldMode || portChanged;

  if (linkChanged || typed != stored) {
    NetConfig::Net_SocketCreateSW = 0;
    NetConfig::Net_DM_OK = 0;
    NetThread::NetTranCount = 0;
    PostText(kMsgNetworkIcon, "NETWORK_NOT_CONNECT");
    YOZ::CYozMessageCenter::SendMessage(kMsgDropKeptSocket, 0, nullptr);
    // The Wi-Fi icon goes only when the disconnect reports 0.
    if (NetConfig::WIFIDisConnect() == 0) PostText(kMsgWifiIcon, "remove");
  }

  // -1: the address was refused and said so; the screen stays for a correction.
  if (NetConfig::SetLocalIP() != -1) _LoadConfigUI();

  // The screen may be gone from here on.
  socket_recv_status = 0;
  // The sleep holds up the calling thread, so the screens do not respond for that second.
  if (portChanged) {
    socket_transmit_status = 1;
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  // The mode is read again here and is the one just saved. A new address on Wi-Fi also clears the
  // joined flag, which the earlier reset leaves alone.
  if (NetConfig::GetSocketMode() == 2 && typed != stored) {
    NetConfig::Wifi_Join_OK = 0;
    NetConfig::Net_SocketCreateSW = 0;
    NetConfig::Net_DM_OK = 0;
    PostText(kMsgNetworkIcon, "NETWORK_NOT_CONNECT");
    PostText(kMsgWifiIcon, "remove");
  }
  // On Wi-Fi the polls wait until a network is chosen on the Wi-Fi tab.
  if (NetConfig::GetSocketMode() == 1) widget::QuvoClock::SocketStatusTimerStart();
}

// The lists are children 2 to 4 of the group, and they are checked before the first write so that
// a missing one leaves the settings untouched. The mode option is not written here.
void ConfigFunction::com_save_cb(Fl_Widget* w, void* data) {
  if (w == nullptr || data == nullptr) return;
  Fl_Widget* group = static_cast<Fl_Widget*>(data);
  widget::MwComboList* format = ListAt(group, 2);
  widget::MwComboList* exportList = ListAt(group, 3);
  widget::MwComboList* port = ListAt(group, 4);
  if (format == nullptr || exportList == nullptr || port == nullptr) return;
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  setup->SetCurOptIndex("Communications|format", format->get_index());
  setup->SetCurOptIndex("Communications|Export", exportList->get_index());
  setup->SetCurOptIndex("Communications|port", port->get_index());
  setup->LockedSave(false);
  if (!_PageSavedOrShown(setup)) return;
  _LoadConfigUI();
}

// Returns 1 only when the file took the network; a missing field, an empty name, a failed hash or
// a failed save gives 0. Joining the network is not part of it.
int ConfigFunction::_wifi_save(Fl_Widget*, void* data) {
  if (data == nullptr) return 0;
  Fl_Widget* group = ChildOf(ChildOf(static_cast<Fl_Widget*>(data), 1), 2);
  widget::MwInput* name = dynamic_cast<widget::MwInput*>(ChildOf(group, 0));
  widget::MwSecretInput* phrase = dynamic_cast<widget::MwSecretInput*>(ChildOf(group, 1));
  if (name == nullptr || phrase == nullptr) return 0;
  const std::string ssid = name->value() != nullptr ? name->value() : "";
  if (ssid.empty()) {
    WarningWidget box(YOZ::CLanguageManager::GetStringByID("Inputssid"), "",
                      YOZ::CLanguageManager::GetStringByID("OK"), WarningWidget::kWarn);
    return 0;
  }
  const std::string psk = phrase->value() != nullptr ? phrase->value() : "";
  std::string kept = "NUL";
  if (!psk.empty()) {
    // Nothing reads it back: a salted hash, never the phrase itself.
    kept = ProtectedPassPhrase(psk);
    // Without a salt nothing has been written yet, so the earlier name and phrase stay stored
    // together.
    if (kept.empty()) return 0;
  }
  SysSetup* setup = Setup();
  setup->LockedSave(true);
  setup->SetStringNodeValue("Net|WiFi|ssid", ssid);
  setup->SetStringNodeValue("Net|WiFi|psk", kept);
  setup->LockedSave(false);
  return _PageSaved(setup) ? 1 : 0;
}

// A refused address returns 0 before the icon is touched. Otherwise the result is 1 even when
// Wi-Fi is not connected; the query, where 0 means connected, decides only the icon.
int ConfigFunction::_set_net_config() {
  if (NetConfig::SetLocalIP() == -1) return 0;
  PostText(kMsgWifiIcon, NetConfig::QueryWIFIConnect() == 0 ? "add" : "remove");
  return 1;
}

}  // namespace function
