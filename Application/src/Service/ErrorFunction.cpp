#include "ErrorFunction.h"

#include "CYozMessageCenter.h"

namespace function {

namespace {
const int kMessages[] = {195, 198, 199, 201, 246};
}  // namespace

ErrorFunction::ErrorFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

ErrorFunction::~ErrorFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void ErrorFunction::ThreadMessageHandle(YOZ::CYozMessage*) {}


}  // namespace function
