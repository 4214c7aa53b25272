#include "ConfigFunction.h"

#include <fcntl.h>

#include <csignal>
#include <cstring>

#include "CFontManager.h"
#include "CGpioDevice.h"
#include "CLanguageManager.h"
#include "CSoundManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "NetConfig.h"
#include "NetThread.h"
#include "NetWifiKit.h"
#include "PrinterManager.h"
#include "TarSocket.h"
#include "XmlDocuments.h"

namespace function {

namespace {

enum { kMsgWifiAutoJoin = 280 };

SysSetup* Setup() { return YOZ::CYozSingleton<SysSetup>::Instance(); }

bool Exec(const std::string& line) {
  if (tf != nullptr) return tf->Cmd_Exec(line);
  return host::CommandSeam::Run(line);
}

}  // namespace

void Print(int) {}

const char* const ConfigFunction::kLanguageStems[10] = {"Ch",      "En",      "French",     "German",  "Italian",
                                                        "Russian", "Spanish", "Portuguese", "Turkish", "Polish"};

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
  if (thread == nullptr) {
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
  int index = 1;
  ReadChosenOption("System|Language", index);
  YOZ::CLanguageManager::LoadString(LanguageFile(index), "", '/');
  YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->SetDefaultFont(YOZ::FONT_YAHEI);
}

void ConfigFunction::net_save_cb(Fl_Widget*, void*) {}

}  // namespace function
