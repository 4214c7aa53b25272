#include "SetUIParameter.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "CYozMessageCenter.h"
#include "HostFile.h"
#include "NetConfig.h"
#include "SetUIPackCommon.h"
#include "YozShortcuts.h"

namespace function {

const char* const GET_TEMP_FILE_FP = "/home/quvo/data/dms_config/temp.xml";
const char* const GET_SystemID_FILE_FP = "/home/quvo/data/dms_config/SystemIDPack.xml";
const char* const SET_INS_FILE_FP = "/home/quvo/data/dms_config/SetInstrumentData.xml";
const char* const SET_DMS_FILE_FP = "/home/quvo/data/dms_config/DMSSettingPack.xml";

std::string root_num_cfg;

namespace {

const int kMsgBusy = 171;
const int kMsgExport = 287;
const int kMsgSendFile = 300;
// The connect-time copy takes this much of the template.
const size_t kAnnouncementBytes = 150;
const mode_t kReceivedMode = 0600;

using YOZ::shortcuts::PostText;

void SetAutoBit(int value) {
  SampleData* sample = dms::State();
  sample->LockedSave(true);
  sample->SetNumericalNodeValue<int>("Accession|AutoUpdateBit", value);
  sample->LockedSave(false);
  sample->SaveFile();
}

// The setting code of a received section: "22_1" to "22_6" count as 22.
int SectionCode(const std::string& text) {
  if (text.size() == 4 && text.compare(0, 3, "22_") == 0 && text[3] >= '1' && text[3] <= '6') return 22;
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

void ApplySection(int code) {
  switch (code) {
    case 22: SetUIParameter::RangeSettingPackage(); break;
    case 24: SetUIParameter::UnitSettingPackage(); break;
    case 28: SetUIParameter::PatientInforSettingPackage(); break;
    case 30: SetUIParameter::PrinterSettingPackage(); break;
    case 32: SetUIParameter::CalculateResultOptionSettingPackage(); break;
    case 34: SetUIParameter::LiquidLockoutSettingPackage(); break;
    case 36: SetUIParameter::CaliParameterSettingPackage(); break;
    case 38: SetUIParameter::UserDataSettingPackage(); break;
    default: break;
  }
}

}  // namespace

SetUIParameter::SetUIParameter() {}

SetUIParameter::~SetUIParameter() {}

void SetUIParameter::ThreadMessageHandle(YOZ::CYozMessage*) {}

int SetUIParameter::ReadFileContent(std::string path, std::string& out) {
  FILE* fp = host::Fopen(path, "rb");
  if (fp == nullptr) return -1;
  std::string text;
  char chunk[4096];
  for (;;) {
    size_t got = std::fread(chunk, 1, sizeof chunk, fp);
    if (got == 0) break;
    text.append(chunk, got);
  }
  std::fclose(fp);
  // The documents are text: the content ends at its first zero byte.
  out.assign(text.c_str());
  return 0;
}

void SetUIParameter::AnalyseFromDMSPro() {
  SetInstrumentData* received = dms::Received();
  // No cached text of an earlier document may answer for this one.
  received->LoadFromOtherFile(SET_INS_FILE_FP);
  const int command = dms::Int(received, "HDR|Command");
  if (command == 253) {
    SendSystemIDPack();
    return;
  }
  if (command == 10) {
    // A state document without the bit cannot carry the request: the write
    // below is dropped at the save, so stop after it.
    int bit = -1;
    const bool hasBit = dms::State()->GetNumericalNodeValue<int>("Accession|AutoUpdateBit", bit);
    SetAutoBit(0);
    if (NetConfig::Net_Auto_Transmit) return;
    if (!hasBit || !dms::State()->GetNumericalNodeValue<int>("Accession|AutoUpdateBit", bit) || bit != 0) return;
    NetConfig::Net_DMS_Auto_Status = 1;
    UpdateSampleTransmitDate();
    UpdateSampleReport();
    return;
  }
  if (command == 254) {
    // The packs carry the saved settings: unsaved changes are dropped here.
    dms::Setup()->LoadFromOtherFile(xmlfile::kSysSetup);
    SendRangeSettingPack();
    SendUnitSettingPack();
    SendCorrelationSettingPack();
    SendPatientInforSettingPack();
    SendPrinterSettingPack();
    SendCalculateResultOptionSettingPack();
    SendLiquidLockoutSettingPack();
    SendCaliParameterSettingPack();
    SendUserDataSettingPack();
    SendCaliChangeStatusPack();
    SendWorkEnvStatusPack();
    SendLiquidStatusPack();
    SendInstrumentVersionPack();
    SendStructureSelfCheckPack();
    SendInterSelfCheckPack();
    SendSystemStatusPack();
    return;
  }
  for (int n = 1; n <= 24; ++n) {
    root_num_cfg = "ROOT" + std::to_string(n);
    const std::string code = dms::Text(received, root_num_cfg + "|HDR|Command");
    if (code.empty()) continue;
    ApplySection(SectionCode(code));
  }
}

void SetUIParameter::UpdateSampleTransmitDate() {
  SampleReportAutoPack* pack = YOZ::CYozSingleton<SampleReportAutoPack>::Instance();
  SetInstrumentData* received = dms::Received();
  {
    dms::SaveFrame frame(pack);
    pack->SetNumericalNodeValue<int>("ROOT|DATA|Type", dms::Int(received, "ROOT|DATA|Type"));
    pack->SetNumericalNodeValue<int>("ROOT|DATA|Mode", dms::Int(received, "ROOT|DATA|Mode"));
  }
  SetAutoBit(1);
}

void SetUIParameter::UpdateSampleReport() {
  YOZ::CYozMessageCenter::SendMessage(kMsgBusy);
  char request[32];
  std::snprintf(request, sizeof request, "%d,%s", 0, "ALL");
  PostText(kMsgExport, request);
}

void SetUIParameter::SendCMDFromInstrumentPro() {
  const int command = dms::Int(dms::Received(), "HDR|Command");
  if (command == 253)
    PostText(kMsgSendFile, GET_SystemID_FILE_FP);
  else if (command == 254)
    PostText(kMsgSendFile, SET_DMS_FILE_FP);
}

void SetUIParameter::UpdateXMLFunction() {
  FILE* in = host::Fopen(GET_TEMP_FILE_FP, "rb");
  char bytes[kAnnouncementBytes];
  size_t got = 0;
  if (in != nullptr) {
    got = std::fread(bytes, 1, sizeof bytes, in);
    std::fclose(in);
  }
  // Without a template the document is emptied; it is saved as every received
  // document is (whole, owner-only: the same file carries operator passwords).
  const bool written = host::WriteFileAtomic(SET_INS_FILE_FP, std::string(bytes, got), kReceivedMode);
  if (got == 0 || !written) return;
  dms::Received()->LoadFromOtherFile(SET_INS_FILE_FP);
  SendSystemIDPack();
}

}  // namespace function
