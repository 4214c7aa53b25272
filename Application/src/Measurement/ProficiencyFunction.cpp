#include "ProficiencyFunction.h"

#include "CYozMessageCenter.h"

namespace function {

namespace {
const int kMessages[] = {115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 236, 249};
}  // namespace

ProficiencyFunction::ProficiencyFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

ProficiencyFunction::~ProficiencyFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void ProficiencyFunction::ThreadMessageHandle(YOZ::CYozMessage*) {}

void ProficiencyFunction::ProficiencyEnterCB(Fl_Widget*, void*) {}
void ProficiencyFunction::ProficiencyScanCartridgeBarCodeCB(Fl_Widget*, void*) {}
void ProficiencyFunction::ProficiencyScanQCBarcodeCB(Fl_Widget*, void*) {}
void ProficiencyFunction::ProficiencyInputConfirmCB(Fl_Widget*, void*) {}
void ProficiencyFunction::ProficiencyResultPrintCB(Fl_Widget*, void*) {}
void ProficiencyFunction::ProficiencyResultHomeCB(Fl_Widget*, void*) {}

}  // namespace function
