/*
 * Brings the program up in one straight run on the calling thread, wiring callbacks and repairing
 * the clock before anything is opened. The globals made on the way, _fd_device, _usb_module and
 * tf, are shared state that the status bar uses later, so they must exist before its windows do.
 * Work that needs a running event loop is left to StartTimerCB, which a timeout calls once and
 * which mostly posts messages instead of acting itself.
 */
#include "ProcessStart.h"

#include <FL/Fl.H>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "AnalogBoardModule.h"
#include "BarcodeScannerModule.h"
#include "CDeviceMonitor.h"
#include "CFdDevice.h"
#include "CGpioDevice.h"
#include "CSoundManager.h"
#include "CSqlite3DB.h"
#include "CSystemInit.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DebugModule.h"
#include "HostClock.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"
#include "LogInUI.h"
#include "LoginSecrets.h"
#include "MeasureCommon.h"
#include "PatientDatDatabase.h"
#include "PowerBoardModule.h"
#include "PowerBoardMonitor.h"
#include "PrinterManager.h"
#include "StartupHooks.h"
#include "StartupTables.h"
#include "StatusUI.h"
#include "TarSocket.h"
#include "UIManager.h"
#include "WidgetCallBack.h"
#include "XmlDocuments.h"

namespace {

// Four of these follow the shared YOZ names, but kMsgWifiProbe is a bare number and has to be kept
// in step by hand.
enum {
  kMsgCaliPackCheck = YOZ::MSG_CALI_CHANGE_LAST,  // 148
  kMsgCaliPackQuery = YOZ::MSG_CALI_PACK_QUERY,   // 150
  kMsgBoardVersions = YOZ::MSG_ANALOG_EXTRA_FIRST, // 252
  kMsgMainBoardVersions = YOZ::MSG_SERVICE_VERSIONS, // 251
  kMsgWifiProbe = 282,
};

// Opens a module and hands it to the device manager only when it opened.
void OpenAndRegister(YOZ::CFdDevice* module) {
  // A module that fails to open is neither registered nor deleted, so a pointer kept to it, such
  // as _usb_module, stays valid for a later attempt.
  if (module->FdOpen()) _fd_device->AddFd(*module, 0);
}

}  // namespace

bool RepairClock() {
  // Text comparison works because the time string starts with the year: "2011-12-31" sorts before
  // "2012", while "2012-01-01" sorts after it, being longer.
  if (get_current_time().compare("2012") >= 0) return false;
  struct tm t = {};
  t.tm_year = 2012 - 1900;
  // Months count from 0 in struct tm, so 5 is June.
  t.tm_mon = 5;
  t.tm_mday = 1;
  // A negative value leaves it to the C library to find out whether summer time applies.
  t.tm_isdst = -1;
  // Under a root prefix the host's clock is never touched: the request is
  // recorded and only this process's clock moves.
  host::SystemClock::SetSystem(t);
  return true;
}

void StartTimerCB(void*) {
  auto* sample = YOZ::CYozSingleton<SampleData>::Instance();
  int clean = 0, update = 0, remainOpen = 0;
  sample->GetNumericalNodeValue<int>("CalibrationInformation|SysCleanFlag", clean);
  sample->GetNumericalNodeValue<int>("CalibrationInformation|SysUpdateFlag", update);
  // A missing count is taken as not zero, so a missing element never exempts.
  if (!sample->GetNumericalNodeValue<int>("CalibrationInformation|RemainTimesOpen", remainOpen)) remainOpen = -1;
  std::string version;
  sample->GetStringNodeValue("Version", version);
  // strtod stops at the first character it can't use, so "1.4", "1.40" and "1.4.2" all match,
  // while "1.5" does not. Exact comparison holds here because the text and the literal round to
  // the same double.
  bool exempt = update == 1 && remainOpen == 0 && !version.empty() && std::strtod(version.c_str(), nullptr) == 1.4;
  if (!exempt && clean != 0) YOZ::CYozMessageCenter::SendMessage(kMsgCaliPackCheck);
  database::PatientDatDatabase::patientcalculate_add_column();
  YOZ::CYozMessageCenter::SendMessage(kMsgCaliPackQuery);
  YOZ::CYozMessageCenter::SendMessage(kMsgBoardVersions);
  YOZ::CYozMessageCenter::SendMessage(kMsgMainBoardVersions);
}

void ProcessStart() {
  // Before any device is opened: a board report handled in the first
  // milliseconds reaches the workflows and stores through these hooks.
  RegisterStartupHooks();
  RepairClock();
  host::Mkdir("/home/quvo/data/Log", 0700);
  objDB.Open(database::DataAbstract::kDatabaseFile);
  YOZ::YozInit("/home/quvo/Template/log4cplus.properties");

  YOZ::MxSoundInit();
  YOZ::MxSoundRegister(AppSound, 5);
  YOZ::MxSetSoundSpeed(16000);
  YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOInit(AppGPIO, 8);
  MxPrinterInit();

  // Must come before the first OpenAndRegister, which uses this pointer without testing it.
  _fd_device = new YOZ::CFdDeviceManager();
  OpenAndRegister(new device::UARTScannerModule());
  _usb_module = new device::USBScannerModule();
  OpenAndRegister(_usb_module);
  tf = new TarSocket();
  // Driven by messages on the GUI thread only; never watched.
  (new device::PowerBoardModule())->FdOpen();
  OpenAndRegister(new device::PowerBoardMonitor());
  OpenAndRegister(new device::analog::AnalogBoardModule(16384));
  _debug_module = new device::DebugModule();
  OpenAndRegister(_debug_module);
  OpenAndRegister(new YOZ::CDeviceMonitor("/tmp/dev.monitor", 8192));

  LoginSecrets::Load();

  CSystemInit::SystemConfigFileInit();
  CSystemInit::MacTableInit();
  CSystemInit::SysSetupFileInit();
  CSystemInit::DmsConfigInit();
  CSystemInit::LanguageInit();
  CSystemInit::CallBackRegister();
  CSystemInit::TempDataFileInit();
  CSystemInit::SampleDataFileInit();
  CSystemInit::DataStatisticsFileInit();
  CSystemInit::FunctionInit();
  CSystemInit::DatabaseInit();
  CSystemInit::QueryAnalogState();
  CSystemInit::SysConfigInit();
  CSystemInit::UpdateCalibrationInfoStart();
  CSystemInit::GetManufacturer();
  CSystemInit::GetInstru();
  CSystemInit::DatabaseCompatibility();

  new widget::WidgetCallBack();
  new UIManager();
  new widget::LogInUI(0, 0, 800, 430, nullptr);
  (new widget::StatusUI(0, 430, 800, 50, nullptr))->show();
  // Until this is set, the status bar raises no low-battery or power-fault alarm, so no box opens
  // over a half-built screen.
  g_bSystemReady = true;
  Fl::add_timeout(3.0, StartTimerCB, nullptr);
  YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOSet(YOZ::GPIO_SND_CTRL, 1);
  // Goes out after the status bar has subscribed to its messages, Wi-Fi module reports among them.
  YOZ::CYozMessageCenter::SendMessage(kMsgWifiProbe);
}
