#include "InterSimulatorFunction.h"

#include "CYozMessageCenter.h"

namespace function {

namespace {
const int kMessages[] = {135, 136};
}  // namespace

InterSimulatorFunction::InterSimulatorFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

InterSimulatorFunction::~InterSimulatorFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void InterSimulatorFunction::ThreadMessageHandle(YOZ::CYozMessage*) {}


}  // namespace function
