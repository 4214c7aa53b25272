// The status packs: who the instrument is and in what state, copied from the
// state document and the settings into the outgoing pack documents.
#include <string>

#include "MeasureCommon.h"
#include "SetUIPackCommon.h"
#include "SetUIParameter.h"

namespace function {

namespace {

void CopyInt(const std::string& from, const std::string& to) {
  dms::Pack()->SetNumericalNodeValue<int>(to, dms::Int(dms::State(), from));
}

void CopyText(const std::string& from, const std::string& to) {
  dms::Pack()->SetStringNodeValue(to, dms::Text(dms::State(), from));
}

bool CalibrantOutAbnormally() { return dms::Int(dms::State(), "CaliOutAbnormal") == 1; }

}  // namespace

void SetUIParameter::SendSystemIDPack() {
  const std::string id = GetSystemID();
  SystemIDPack* pack = YOZ::CYozSingleton<SystemIDPack>::Instance();
  dms::SaveFrame frame(pack);
  pack->SetStringNodeValue("ROOT1|DATA|ControlID", id);
}

int SetUIParameter::GetCalibrationRemainDays() {
  const int minutes = dms::Int(dms::State(), "CalibrationInformation|RemainDaysOpen");
  if (CalibrantOutAbnormally()) return 0;
  // Division cuts toward zero and the remainder keeps the sign of the
  // minutes: any remainder at all (even of a negative count) adds the
  // started day.
  int days = minutes / 1440;
  if (minutes % 1440 != 0) days += 1;
  return days;
}

void SetUIParameter::SendCaliChangeStatusPack() {
  DMSDataSettingPack* pack = dms::Pack();
  dms::SaveFrame frame(pack);
  const bool abnormal = CalibrantOutAbnormally();
  // Present: a calibrant pack is in place unless it was taken out abnormally.
  pack->SetNumericalNodeValue<int>("ROOT15|DATA|Present", abnormal ? 0 : 1);
  pack->SetNumericalNodeValue<int>("ROOT15|DATA|Day", GetCalibrationRemainDays());
  const int times = dms::Int(dms::State(), "CalibrationInformation|RemainTimesOpen");
  pack->SetNumericalNodeValue<int>("ROOT15|DATA|Times", abnormal ? 0 : times);
}

void SetUIParameter::SendWorkEnvStatusPack() {
  dms::SaveFrame frame(dms::Pack());
  CopyText("Environment|AnalogBoard|Temperature", "ROOT16|DATA|Temperature");
  CopyText("Environment|AnalogBoard|Pressure", "ROOT16|DATA|Pressure");
}

void SetUIParameter::SendLiquidStatusPack() {
  DMSDataSettingPack* pack = dms::Pack();
  dms::SaveFrame frame(pack);
  for (const std::string& p : measure_para) {
    const int status = dms::Int(dms::State(), "QCStatus|" + p + "|status");
    pack->SetNumericalNodeValue<int>("ROOT17|DATA|" + p, status);
    pack->SetNumericalNodeValue<int>("ROOT18|DATA|" + p, status);
  }
}

void SetUIParameter::SendInstrumentVersionPack() {
  const std::string id = GetSystemID();
  dms::SaveFrame frame(dms::Pack());
  CopyText("BoardVersion|MainBoard|SoftWare", "ROOT19|DATA|Main");
  CopyText("BoardVersion|AnalogBoard|SoftWare", "ROOT19|DATA|Analog");
  CopyText("BoardVersion|PowerBoard|SoftWare", "ROOT19|DATA|Power");
  dms::Pack()->SetStringNodeValue("ROOT19|DATA|ControlID", id);
}

void SetUIParameter::SendStructureSelfCheckPack() {
  dms::SaveFrame frame(dms::Pack());
  CopyInt("InstructureCheck|Valve", "ROOT20|DATA|Valve");
  CopyInt("InstructureCheck|Pump", "ROOT20|DATA|Pump");
}

void SetUIParameter::SendInterSelfCheckPack() {
  dms::SaveFrame frame(dms::Pack());
  CopyInt("SimulatorResult|Result", "ROOT21|DATA|Result");
  for (const std::string& p : measure_para) CopyInt("SimulatorResult|" + p, "ROOT21|DATA|" + p);
}

void SetUIParameter::SendSystemStatusPack() {
  dms::SaveFrame frame(dms::Pack());
  CopyInt("SystemStatus|Status", "ROOT22|DATA|Status");
}

}  // namespace function
