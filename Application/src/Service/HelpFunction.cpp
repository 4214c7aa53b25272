#include "HelpFunction.h"

#include "CYozMessageCenter.h"

namespace {
const int kMessages[] = {268};
}  // namespace

HelpFunction::HelpFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

HelpFunction::~HelpFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void HelpFunction::ThreadMessageHandle(YOZ::CYozMessage*) {}

