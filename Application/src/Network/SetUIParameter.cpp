#include "SetUIParameter.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostFile.h"
#include "XmlDocuments.h"

namespace function {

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

// The command dispatcher and its packs are built with the command documents;
// until then a received document is stored and nothing is answered.
void SetUIParameter::AnalyseFromDMSPro() {}
void SetUIParameter::SendCMDFromInstrumentPro() {}
void SetUIParameter::UpdateXMLFunction() {}

int SetUIParameter::GetCalibrationRemainDays() {
  SampleData* sample = YOZ::CYozSingleton<SampleData>::Instance();
  int minutes = 0;
  int abnormal = 0;
  if (!sample->GetNumericalNodeValue<int>("CalibrationInformation|RemainDaysOpen", minutes)) minutes = 0;
  if (!sample->GetNumericalNodeValue<int>("CaliOutAbnormal", abnormal)) abnormal = 0;
  if (abnormal == 1) return 0;
  // C++ division cuts toward zero and the remainder keeps m's sign: any
  // remainder at all (even of a negative count) adds the started day.
  int days = minutes / 1440;
  if (minutes % 1440 != 0) days += 1;
  return days;
}

}  // namespace function
