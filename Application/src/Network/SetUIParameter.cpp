#include "SetUIParameter.h"

#include "CYozMessageCenter.h"

namespace function {

SetUIParameter::SetUIParameter() {}

SetUIParameter::~SetUIParameter() {}

void SetUIParameter::ThreadMessageHandle(YOZ::CYozMessage*) {}


}  // namespace function
