#include "ExterSimulatorFunction.h"

#include "CYozMessageCenter.h"

namespace function {

namespace {
const int kMessages[] = {129, 130, 131, 132, 133, 134};
}  // namespace

ExterSimulatorFunction::ExterSimulatorFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

ExterSimulatorFunction::~ExterSimulatorFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void ExterSimulatorFunction::ThreadMessageHandle(YOZ::CYozMessage*) {}

void ExterSimulatorFunction::SimulatorEnterCB(Fl_Widget*, void*) {}
void ExterSimulatorFunction::ExSimulatorResultHomeCB(Fl_Widget*, void*) {}

}  // namespace function
