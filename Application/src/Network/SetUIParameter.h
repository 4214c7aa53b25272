// The data-manager command documents: the dispatcher of a received command,
// the status packs and the setting packs. Every operation is static and runs
// on the network thread; the state lies in the documents under
// "/home/quvo/data/dms_config/" and in the settings.
#pragma once

#include <string>
#include <vector>

#include "CYozThread.h"

namespace function {

// Full paths of the connect-time template, the system-ID pack, the received
// command document and the settings pack.
extern const char* const GET_TEMP_FILE_FP;
extern const char* const GET_SystemID_FILE_FP;
extern const char* const SET_INS_FILE_FP;
extern const char* const SET_DMS_FILE_FP;

// Section of the received document the setting readers work on ("ROOT1" to
// "ROOT24"); set by the dispatcher before each reader runs.
extern std::string root_num_cfg;

// Entry names of the option packs.
extern const std::string patient_info_parameter[27];
extern const std::string printer_setting_parameter[5];
extern const std::string Calculate_setting_parameter[24];

class SetUIParameter : public YOZ::CYozThreadDev {
 public:
  SetUIParameter();
  ~SetUIParameter() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // The whole file as text into out: 0, or -1 when it cannot be read.
  static int ReadFileContent(std::string path, std::string& out);
  // Applies the command document the server sent (SetInstrumentData.xml).
  static void AnalyseFromDMSPro();
  // Chooses the reply to the stored command and names its file in 300.
  static void SendCMDFromInstrumentPro();
  // The connect-time copy of the instrument's announcement.
  static void UpdateXMLFunction();
  // The two steps of the automatic-transmission command.
  static void UpdateSampleTransmitDate();
  static void UpdateSampleReport();

  // Status packs.
  static void SendSystemIDPack();
  static void SendCaliChangeStatusPack();
  static void SendWorkEnvStatusPack();
  static void SendLiquidStatusPack();
  static void SendInstrumentVersionPack();
  static void SendStructureSelfCheckPack();
  static void SendInterSelfCheckPack();
  static void SendSystemStatusPack();
  // Whole days left before the calibrant pack must be changed: the minutes of
  // SampleData "CalibrationInformation|RemainDaysOpen" over 1440, a started day
  // counting whole; 0 when the pack was taken out abnormally.
  static int GetCalibrationRemainDays();

  // Reference ranges, units and correlation factors.
  static void SendRangeSettingPack();
  static void SendUnitSettingPack();
  static void SendCorrelationSettingPack();
  static void RangeSettingPackage();
  static void UnitSettingPackage();
  // Not reached by any setting code; kept for a server that may send one.
  static void CorrelationSettingPackage();

  // Operator accounts.
  static void SendUserDataSettingPack();
  static void UserDataSettingPackage();

  // On/off option packs.
  static void SendPatientInforSettingPack();
  static void SendPrinterSettingPack();
  static void SendCalculateResultOptionSettingPack();
  static void SendLiquidLockoutSettingPack();
  static void SendCaliParameterSettingPack();
  static void PatientInforSettingPackage();
  static void PrinterSettingPackage();
  static void CalculateResultOptionSettingPackage();
  static void LiquidLockoutSettingPackage();
  static void CaliParameterSettingPackage();

  // A received list split at ";" with empty entries dropped.
  static std::vector<std::string> SplitList(const std::string& text);
  // Limits of a received user list.
  static const size_t kMaxListText = 499;
  static const size_t kMaxListEntries = 200;
  // A received range text longer than this skips its parameter.
  static const size_t kMaxRangeText = 19;
};

}  // namespace function
