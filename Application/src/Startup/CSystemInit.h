// The start-up steps that main runs one after the other before the screens
// exist: data documents put in place and merged with new factory defaults, the
// MAC assignment, the language, the screen callbacks by name, the long-lived
// workflow objects, the first board queries, the settings applied, the
// calibrant pack's open time brought up to date, the kernel command-line codes
// and the late record-database columns.
#pragma once

#include <string>
#include <vector>

namespace YOZ {
class CYozThreadDev;
}

class CSystemInit {
 public:
  CSystemInit() {}
  ~CSystemInit() {}

  static void SystemConfigFileInit();
  static void MacTableInit();
  static void SysSetupFileInit();
  static void DmsConfigInit();
  static void LanguageInit();
  static void CallBackRegister();
  static void TempDataFileInit();
  static void SampleDataFileInit();
  static void DataStatisticsFileInit();
  static void FunctionInit();
  static void DatabaseInit();
  // The long-lived objects the two steps above made, in the order made.
  static const std::vector<YOZ::CYozThreadDev*>& LongLivedObjects();
  static void QueryAnalogState();
  static void SysConfigInit();
  static void CheckMac();
  static void UpdateCalibrationInfoStart();
  static void GetManufacturer();
  static void GetInstru();
  static void DatabaseCompatibility();

  static void _StoreSerialNo(int& sample, int& calver, int& liquidControl, int& proficiency, int& simulator,
                             int& error, int& note);
  static void _RestoreSerialNo(int sample, int calver, int liquidControl, int proficiency, int simulator, int error,
                               int note);

  // The five groups of screen callbacks, in the order CallBackRegister runs them.
  static void _LogInUICBRegister();
  static void _MainUICBRegister();
  static void _ConfigUICBRegister();
  static void _FunctionUICBRegister();
  static void _DatabaseUICBRegister();

  // Instrument type from "instru=" ("q73VET" unless the kernel says otherwise);
  // the sample workflow refuses to run on any other.
  static std::string sQ73Instru;
  // Manufacturer code from "pic=" ("00" by default).
  static std::string sQ73Dept;

  // A MAC text the boot script may take: six two-digit hex pairs joined by ':'.
  static bool _IsValidMac(const std::string& mac);

 private:
  static bool _Exec(const std::string& line);
  static bool _ReadCmdline(std::string& out);
};
