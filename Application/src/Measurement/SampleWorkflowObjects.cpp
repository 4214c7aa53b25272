// The sample and demonstration workflow objects: their bus subscriptions and
// their screen buttons.
#include <FL/Fl.H>

#include "CYozMessageCenter.h"
#include "CaliDatabase.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "RunRefusals.h"
#include "SampleFunction.h"

namespace function {

namespace {
// The board link's stage messages, the scanner's and the record store's, in
// the order the workflow subscribes them; last the board link's card removal,
// which ends any run whose result is stored (a QC run's too).
const int kSampleMessages[] = {54, 55, 57, 58, 65, 62, 63, 59, 61, 66, 80, 64, 81, 232, 56, 67, 68, 69, 70, 60, 250, 214};
const int kDemoMessages[] = {233, 72, 74, 75, 76, 77, 78, 79, 73};
}  // namespace

SampleFunction::SampleFunction() {
  for (int id : kSampleMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

SampleFunction::~SampleFunction() {
  for (int id : kSampleMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void SampleFunction::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (!message) return;
  char* data = message->GetData();
  const unsigned int length = data != nullptr ? message->GetLength() : 0;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(data);
  switch (message->GetId()) {
    case 54:
      _LoadMainUI(nullptr, nullptr);
      break;
    case 55:
      _m_bRcvAck = true;
      _CheckCalibrationPack();
      break;
    case 56:
      if (length >= 2) _AnalyzeInstrumentState(b[0] + 256 * b[1]);
      break;
    case 57:
      _SendSampleType();
      measure_start_time = get_current_time();
      break;
    case 58:
      _Sample_SavePrimeInfo();
      _LoadPatientUI(nullptr, nullptr);
      break;
    case 59:
      if (!RegisterRunCard()) break;
      _m_bEnterCalibrate = true;
      _LoadCalibratingUI();
      YOZ::CYozMessageCenter::SendMessage(193, 0, nullptr);
      break;
    case 60:
      _Sample_MeasureSettings(data, length);
      break;
    case 61:
      _m_bEnterSample = true;
      _LoadSamplingUI();
      break;
    case 62:
      MeasureUIWaitTime = 0;
      _m_bEnterMeasure = true;
      _Measuring_RealTimeResult = 0;
      Fl::remove_timeout(_MearsureCntDownTimer, nullptr);
      Fl::add_timeout(0.1, _MearsureCntDownTimer, nullptr);
      _LoadMeasureUI();
      break;
    case 63:
      _m_bEnterMeasuring = true;
      if (length >= 2) _Measuring_RealTimeResult = (_Measuring_RealTimeResult & 0xFFFF0000u) | b[0] | (b[1] << 8);
      if (_DynamicUI_Flag) _LoadMeasuringUI();
      break;
    case 64:
      _Measuring_RealTimeResult = 0xFFFF;
      if (_DynamicUI_Flag) _LoadMeasuringUI();
      _m_bMeasurePass = true;
      Fl::remove_timeout(SampleInputTimeOutTimer, nullptr);
      Fl::add_timeout(_m_bConfirmInfo ? 2.0 : 10.0, SampleInputTimeOutTimer, nullptr);
      break;
    case 65:
      _LoadResultUI(nullptr, nullptr);
      break;
    case 66:
      _m_bCalibrateFail = length >= 1 && b[0] != 0;
      break;
    case 67:
      SaveProtocolData(data, static_cast<int>(length), strProtocolDataTempFile, 0);
      _Sample_CaliResult();
      break;
    case 68:
      SaveProtocolData(data, static_cast<int>(length), strProtocolDataTempFile, 1);
      break;
    case 70:
      if (_m_bRcvAck) EndScanRequest();
      _m_bRcvAck = false;
      break;
    case 80:
      _GetHistoryMeasureResult();
      break;
    case 81:
      _UpdateHistoryMeasureResult();
      _UpdateHistoryCalculateResult();
      break;
    case 232:
      if (length >= 1) _AnalyzeBarCodeInfo(static_cast<char>(b[0]));
      break;
    case 250:
      _LoadMixInsertUI(nullptr, nullptr);
      break;
    case 214:
      RunCardOut();
      break;
    default:
      // 69 and anything else: not the workflow's.
      break;
  }
}

SampleDemo::SampleDemo() {
  for (int id : kDemoMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

SampleDemo::~SampleDemo() {
  for (int id : kDemoMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void SampleDemo::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (!message) return;
  const int id = message->GetId();
  // A stage message that finds the run ended (cancelled, or its operator
  // logged out after the last tick posted it) changes nothing. The log-out
  // also cancels the scan request that would bring a late 233.
  if (id >= 74 && id <= 79 && _m_iState == 0) return;
  switch (id) {
    case 72:
      // A card counts only once its barcode was accepted.
      if (_m_iState == 2) {
        _m_iState = 3;
        SampleDemoMixInsertNext();
      }
      break;
    case 73:
      DemoLoadCaliState();
      break;
    case 74: _m_iState = 5; break;
    case 75: _m_iState = 6; break;
    case 76: _m_iState = 7; break;
    case 77: _m_iState = 8; break;
    case 78: _m_iState = 9; break;
    case 79:
      _m_iState = 10;
      PatientInfoDisplayingOff = true;
      break;
    case 233: {
      _m_iState = 2;
      static const char kInsert[] = "/home/quvo/etc/GUIxml/Demo/SampleDemo/InsertDemo.xml";
      YOZ::CYozMessageCenter::SendMessage(50, sizeof kInsert, const_cast<char*>(kInsert));
      YOZ::CYozMessageCenter::SendMessage(171, 0, nullptr);
      YOZ::CYozMessageCenter::SendMessage(161, 0, nullptr);
      break;
    }
    default:
      break;
  }
  _PrepareLoadUI();
}

}  // namespace function
