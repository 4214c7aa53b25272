#include "SampleFunction.h"

#include <FL/Fl.H>

#include "CYozMessageCenter.h"

namespace function {

bool SampleFunction::_m_bCalibrateFail = false;
unsigned short SampleFunction::_Measuring_RealTimeResult = 0;
unsigned char SampleFunction::_m_cBloodType = 1;
int SampleDemo::_m_iState = 0;

void SampleFunction::SampleTypeInit() { _m_cBloodType = 1; }

void SampleFunction::SampleInputTimeOutTimer(void*) {
  Fl::remove_timeout(SampleInputTimeOutTimer, nullptr);
  // 184: the measuring board's patient-information command.
  const int kSendPatientInfo = 184;
  YOZ::CYozMessageCenter::SendMessage(kSendPatientInfo, 0, nullptr);
}

}  // namespace function
