// The cloud report: which document element fills which member of the report
// for each report kind, and the getters of the cloud's own values.
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CYozSingleton.h"
#include "CloudJsonModel.h"
#include "ErrorDatabase.h"
#include "MeasureCommon.h"
#include "OneNetThread.h"
#include "SetUIParameter.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace {

using YOZ::shortcuts::Sample;
using YOZ::shortcuts::Temp;

std::string Text(YOZ::CXmlEditor* doc, const std::string& path) {
  std::string value;
  doc->GetStringNodeValue(path, value);
  return value;
}

// The value that an integer element that cannot be read gives.
int Integer(YOZ::CXmlEditor* doc, const std::string& path, int fallback) {
  int value = fallback;
  if (!doc->GetNumericalNodeValue(path, value)) return fallback;
  return value;
}

int PassFail(const std::string& text) {
  if (text == "Pass") return 1;
  if (text == "Fail") return 2;
  return 0;
}

std::string ControlCode(const std::string& text) {
  if (text == "UnderControl") return "1";
  if (text == "OutControl") return "2";
  return "0";
}

const char* const kParameters[13] = {"pH", "pCO2", "pO2", "Na", "K", "Ca", "Cl",
                                     "Glu", "Lac", "Hct", "Cre", "BUN", "TCO2"};

int32_t* CalibrateSlot(jsonModel::CalibrateData& d, int i) {
  int32_t* slots[13] = {&d.pH, &d.pCO2, &d.pO2, &d.Na, &d.K, &d.Ca, &d.Cl,
                        &d.Glu, &d.Lac, &d.Hct, &d.Cre, &d.BUN, &d.TCO2};
  return slots[i];
}

std::string* MeasureSlot(jsonModel::MeasureData& d, int i) {
  std::string* slots[13] = {&d.pH, &d.pCO2, &d.pO2, &d.Na, &d.K, &d.Ca, &d.Cl,
                            &d.Glu, &d.Lac, &d.Hct, &d.Cre, &d.BUN, &d.TCO2};
  return slots[i];
}

}  // namespace

std::string GetOneNetDeviceID() { return Text(Sample(), "RemoteCloudInfo|OneNetDeviceID"); }

void SetOneNetDeviceID(std::string id) {
  SampleData* doc = Sample();
  doc->LockedSave(true);
  doc->SetStringNodeValue("RemoteCloudInfo|OneNetDeviceID", id);
  doc->LockedSave(false);
  doc->SaveFile();
}

std::string GetOneNetProductID() { return Text(Sample(), "RemoteCloudInfo|ProductID"); }
std::string GetOneNetAPIKey() { return Text(Sample(), "RemoteCloudInfo|APIKey"); }
std::string GetOneNetRegisterKey() { return Text(Sample(), "RemoteCloudInfo|RegisterKey"); }
std::string GetCurrentProceduce() { return Text(Sample(), "RemoteCloudInfo|CurrentProceduce"); }

int TransformCurrentProceduce() {
  const std::string p = GetCurrentProceduce();
  if (p == "Sample") return 1;
  if (p == "Liquid") return 2;
  if (p == "Calver") return 3;
  if (p == "Proficiency") return 4;
  if (p == "Simulator") return 5;
  return 0;
}

std::string GetMeasureReuslt(std::string p) { return Text(Sample(), "MeasureResult|" + p + "|Result"); }
// An unreadable calibration result counts as none (-1, left out of the report).
int GetCalibrateReuslt(std::string p) { return Integer(Sample(), "CalibrateResult|" + p + "|Result", -1); }
int GetCalibrationRemainTimes() { return Integer(Sample(), "CalibrationInformation|RemainTimesOpen", 0); }
std::string GetCalibrationLot() { return Text(Sample(), "CalibrationInformation|Lot"); }
int GetCalibrationRemainDay() { return function::SetUIParameter::GetCalibrationRemainDays(); }
int GetCartridgeRemainDay() { return Integer(Sample(), "CartridgeInformation|RemainDay", 0); }
// Unreadable: no card (-1), so the report leaves cardInfo out.
int GetCartridgeType() { return Integer(Sample(), "CartridgeInformation|Type", -1); }
std::string GetCartridgeLot() { return Text(Sample(), "CartridgeInformation|Lot"); }
std::string GetEnvironmentPressure() { return Text(Sample(), "Environment|AnalogBoard|Pressure"); }
std::string GetPowerBoradVersion() { return Text(Sample(), "BoardVersion|PowerBoard|SoftWare"); }
std::string GetMainBoradVersion() { return Text(Sample(), "BoardVersion|MainBoard|SoftWare"); }
std::string GetAnalogVersion() { return Text(Sample(), "BoardVersion|AnalogBoard|SoftWare"); }
std::string GetSampleMeasureTime() { return Text(Temp(), "PatientMeasureDB|Date"); }
std::string GetLiquidControlTime() { return Text(Temp(), "LiquidCtlDB|Date"); }
std::string GetCalverControlTime() { return Text(Temp(), "CalverDB|Date"); }
std::string GetProficiencyControlTime() { return Text(Temp(), "ProficiencyMeasureDB|Date"); }
std::string GetSimulatorTime() { return Text(Temp(), "SimulatorDB|Date"); }

int GetSampleType() {
  const std::string t = Text(Temp(), "PatientInforDB|SampleType");
  static const char* const kTypes[6] = {"Arterial", "Venous", "Mixed Venous", "Capillary", "CPB", "Aqueous"};
  for (int i = 0; i < 6; ++i)
    if (t == kTypes[i]) return i + 1;
  return -1;
}

std::string GetSimulatorType() {
  const std::string t = Text(Temp(), "SimulatorDB|Type");
  if (t == "Inter") return "1";
  if (t == "Exter") return "2";
  return "0";
}

std::string GetSimulatorControlResult() {
  const std::string t = Text(Temp(), "SimulatorDB|Pf");
  return t == "Pass" ? "1" : t == "Fail" ? "2" : "0";
}

std::string GetLiquidControlResult(std::string p) { return ControlCode(Text(Temp(), "LiquidCtlDB|" + p + "|Pf")); }
std::string GetCalverControlResult(std::string p) { return ControlCode(Text(Temp(), "CalverDB|" + p + "|Pf")); }

std::string GetProficiencyControlResult(std::string p) {
  const int code = PassFail(Text(Temp(), "ProficiencyMeasureDB|" + p + "|CaliRt"));
  return std::to_string(code);
}

int GetLiquidControlCaliResult(std::string p) { return PassFail(Text(Temp(), "LiquidCtlDB|" + p + "|CaliRt")); }
int GetCalverControlCaliResult(std::string p) { return PassFail(Text(Temp(), "CalverDB|" + p + "|CaliRt")); }
int GetProficiencyControlCaliResult(std::string p) {
  return PassFail(Text(Temp(), "ProficiencyMeasureDB|" + p + "|CaliRt"));
}

bool IsSystemIdVaild() { return GetSystemID() != "A0001"; }

std::string FormatMacAddress(const unsigned char bytes[6]) {
  char text[13];
  std::snprintf(text, sizeof text, "%2x%2x%2x%2x%2x%2x", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                bytes[5]);
  return text;
}

std::string GetLocalMacAddress(const char* ifname) {
  if (ifname == nullptr) return "";
  const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return "";
  struct ifreq req;
  std::memset(&req, 0, sizeof req);
  std::strncpy(req.ifr_name, ifname, IFNAMSIZ - 1);
  const bool ok = ioctl(s, SIOCGIFHWADDR, &req) == 0;
  close(s);
  if (!ok) return "";
  return FormatMacAddress(reinterpret_cast<const unsigned char*>(req.ifr_hwaddr.sa_data));
}

bool OneNetThread::GenerateJsonFile(int kind, std::string& out) {
  jsonModel::CalibrateData calibrate;
  jsonModel::MeasureData measure;
  int errorMode = 0;
  int cardType = -1;
  int sampleType = -1;
  std::string measureTime;
  std::string simType;
  std::string simResult;

  for (int i = 0; i < 13; ++i) {
    const std::string p = kParameters[i];
    switch (kind) {
      case 1:
        *MeasureSlot(measure, i) = GetMeasureReuslt(p);
        *CalibrateSlot(calibrate, i) = GetCalibrateReuslt(p);
        break;
      case 2:
        *MeasureSlot(measure, i) = GetLiquidControlResult(p);
        *CalibrateSlot(calibrate, i) = GetLiquidControlCaliResult(p);
        break;
      case 3:
        *MeasureSlot(measure, i) = GetCalverControlResult(p);
        *CalibrateSlot(calibrate, i) = GetCalverControlCaliResult(p);
        break;
      case 4:
        *MeasureSlot(measure, i) = GetProficiencyControlResult(p);
        *CalibrateSlot(calibrate, i) = GetProficiencyControlCaliResult(p);
        break;
      default:
        break;
    }
  }

  // An error report names the procedure in progress, without its values.
  if (kind == 6) {
    errorMode = 1;
    const int procedure = TransformCurrentProceduce();
    if (procedure != 0) {
      cardType = GetCartridgeType();
      kind = procedure;
      SetCurrentProceduce("Unkown");
    }
  }

  switch (kind) {
    case 1:
      measureTime = GetSampleMeasureTime();
      sampleType = GetSampleType();
      cardType = GetCartridgeType();
      break;
    case 2:
      measureTime = GetLiquidControlTime();
      cardType = GetCartridgeType();
      break;
    case 3:
      measureTime = GetCalverControlTime();
      cardType = GetCartridgeType();
      break;
    case 4:
      measureTime = GetProficiencyControlTime();
      cardType = GetCartridgeType();
      break;
    case 5:
      measureTime = GetSimulatorTime();
      simType = GetSimulatorType();
      simResult = GetSimulatorControlResult();
      break;
    default:
      break;
  }

  jsonModel::DataPointContent point;
  point.at = get_current_time();
  point.value.productTitle = "q73";
  point.value.location = "";
  jsonModel::DataPointBody& body = point.value.body;
  body.deviceInfo.SystemID = GetSystemID();
  body.deviceInfo.MainBoardVersion = GetMainBoradVersion();
  body.deviceInfo.AnalogBoardVersion = GetAnalogVersion();
  body.deviceInfo.PowerBoardVersion = GetPowerBoradVersion();
  body.deviceInfo.Pressure = GetEnvironmentPressure();
  body.cardInfo.cardType = cardType;
  body.cardInfo.CardNum = GetCartridgeLot();
  body.cardInfo.ProductDate = "2016-07-02";
  body.cardInfo.LifeTime = GetCartridgeRemainDay();
  body.calibrateInfo.CalibrateNum = GetCalibrationLot();
  body.calibrateInfo.RemainTimes = GetCalibrationRemainTimes();
  body.calibrateInfo.RemainDays = GetCalibrationRemainDay();
  body.measureInfo.RecordType = kind;
  body.measureInfo.SampleType = sampleType;
  body.measureInfo.MeasureTime = measureTime;
  body.calibrateData = calibrate;
  body.measureData = measure;
  body.simulatorInfo.type = simType;
  body.simulatorInfo.result = simResult;

  std::vector<database::Errordata> rows;
  database::ErrorDatabase::GetErrorInfos(errorMode, rows);
  for (const database::Errordata& row : rows) {
    jsonModel::ErrorInfo info;
    info.ErrorTime = row.date;
    info.ErrorCode = static_cast<int32_t>(std::strtol(row.code.c_str(), nullptr, 10));
    body.warningInfo.ErrorList.items.push_back(info);
  }

  jsonModel::DataStream stream;
  stream.id = "sample";
  stream.datapoints.items.push_back(point);
  jsonModel::DataStreams streams;
  streams.datastreams.items.push_back(stream);
  out = streams.ToJson();

  // The location member is written as an empty text ("location":"", is 14
  // characters) and replaced by the cell location, or by nothing.
  const size_t at = out.find("\"location\"");
  if (at != std::string::npos && out.compare(at, 14, "\"location\":\"\",") == 0) out.replace(at, 14, location);
  return true;
}
