#include "CaliChangeFunction.h"

#include <cstdlib>
#include <string>

#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "XmlDocuments.h"

namespace {
const int kMessages[] = {139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 150, 151, 152};
}  // namespace

CaliChangeFunction::CaliChangeFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

CaliChangeFunction::~CaliChangeFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void CaliChangeFunction::ThreadMessageHandle(YOZ::CYozMessage*) {}

void CaliChangeFunction::ScanCalBarcodeCB(Fl_Widget*, void*) {}
void CaliChangeFunction::CancelOpenDoorCB(Fl_Widget*, void*) {}
void CaliChangeFunction::CancelRemovePackCB(Fl_Widget*, void*) {}
void CaliChangeFunction::CancelSwipCaliCB(Fl_Widget*, void*) {}

int CaliChangeFunction::_remain_times = -1;
int CaliChangeFunction::_remain_days = -1;
int CaliChangeFunction::_remain_days_open = -1;

namespace {
// The node's integer, or -1 when it is missing or empty (not set).
int Counter(const char* node) {
  std::string text;
  if (!YOZ::CYozSingleton<SampleData>::Instance()->GetStringNodeValue(std::string("CalibrationInformation|") + node,
                                                                      text) ||
      text.empty()) {
    return -1;
  }
  return std::atoi(text.c_str());
}
}  // namespace

void CaliChangeFunction::QueryCalInfo() {
  _remain_times = Counter("RemainTimesOpen");
  _remain_days = Counter("RemainDays");
  _remain_days_open = Counter("RemainDaysOpen");
}

int CaliChangeFunction::CheckCalInfoValid() {
  if (_remain_times < 0 || _remain_days < 0) return 3;
  if (_remain_days == 0 || _remain_days_open <= 0) return 3;
  if (_remain_times == 0) return 2;
  return 0;
}
