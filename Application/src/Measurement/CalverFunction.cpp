#include "CalverFunction.h"

#include "CYozMessageCenter.h"

namespace function {

namespace {
const int kMessages[] = {99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 235, 247};
}  // namespace

CalverFunction::CalverFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

CalverFunction::~CalverFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void CalverFunction::ThreadMessageHandle(YOZ::CYozMessage*) {}

void CalverFunction::CalverBGEnterCB(Fl_Widget*, void*) {}
void CalverFunction::CalverHctEnterCB(Fl_Widget*, void*) {}
void CalverFunction::CalverScanCartridgeBarCodeCB(Fl_Widget*, void*) {}
void CalverFunction::CalverScanQCBarCodeCB(Fl_Widget*, void*) {}
void CalverFunction::CalverResultPrintCB(Fl_Widget*, void*) {}
void CalverFunction::CalverResultHomeCB(Fl_Widget*, void*) {}

}  // namespace function
