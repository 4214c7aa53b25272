// The sample and demonstration workflow objects: their bus subscriptions and
// their screen buttons.
#include "CYozMessageCenter.h"
#include "SampleFunction.h"

namespace function {

namespace {
const int kSampleMessages[] = {54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 80, 81, 232, 250};
const int kDemoMessages[] = {72, 73, 74, 75, 76, 77, 78, 79, 233};
const int kMsgMeasuringStart = 62;
const int kMsgMeasuringLive = 63;
const int kMsgMeasuringEnd = 64;
const int kMsgDemoState = 73;
}  // namespace

SampleFunction::SampleFunction() {
  for (int id : kSampleMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

SampleFunction::~SampleFunction() {
  for (int id : kSampleMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void SampleFunction::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (!message) return;
  switch (message->GetId()) {
    case kMsgMeasuringStart:
      _Measuring_RealTimeResult = 0;
      break;
    case kMsgMeasuringLive:
      // Two bytes, low byte first.
      if (message->GetLength() >= 2 && message->GetData()) {
        const unsigned char* b = reinterpret_cast<const unsigned char*>(message->GetData());
        _Measuring_RealTimeResult = static_cast<unsigned short>(b[0] | (b[1] << 8));
      }
      break;
    case kMsgMeasuringEnd:
      _Measuring_RealTimeResult = 65535;
      break;
    default:
      break;
  }
}

void SampleFunction::CancelMeasure(Fl_Widget*, void*) {}
void SampleFunction::SampleTypeArtericalCB(Fl_Widget*, void*) { _m_cBloodType = 1; }
void SampleFunction::SampleTypeVenousCB(Fl_Widget*, void*) {}
void SampleFunction::SampleTypeMixCB(Fl_Widget*, void*) {}
void SampleFunction::SampleTypeCapillaryCB(Fl_Widget*, void*) {}
void SampleFunction::SampleTypeCPBCB(Fl_Widget*, void*) {}
void SampleFunction::SampleTypeQACB(Fl_Widget*, void*) {}
void SampleFunction::SampleScanCartridgeBarCodeCB(Fl_Widget*, void*) {}
void SampleFunction::SampleConfirmInfoCB(Fl_Widget*, void*) {}
void SampleFunction::SampleResultPrintCB(Fl_Widget*, void*) {}
void SampleFunction::SampleResultHomeCB(Fl_Widget*, void*) {}

SampleDemo::SampleDemo() {
  for (int id : kDemoMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

SampleDemo::~SampleDemo() {
  for (int id : kDemoMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void SampleDemo::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (!message || message->GetId() != kMsgDemoState) return;
  if (message->GetLength() >= 1 && message->GetData()) _m_iState = message->GetData()[0];
}

void SampleDemo::DemoLoadMainUICB(Fl_Widget*, void*) {}
void SampleDemo::SampleDemoScanCardBarCodeCB(Fl_Widget*, void*) {}
void SampleDemo::SampleDemoConfirmInfoCB(Fl_Widget*, void*) {}
void SampleDemo::SampleDemoResultPrintCB(Fl_Widget*, void*) {}

}  // namespace function
