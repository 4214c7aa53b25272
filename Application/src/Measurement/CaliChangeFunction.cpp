#include "CaliChangeFunction.h"

#include "CYozMessageCenter.h"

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
