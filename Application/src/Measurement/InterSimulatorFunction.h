// The internal simulator check.
#pragma once

#include "CYozThread.h"

namespace function {

class InterSimulatorFunction : public YOZ::CYozThreadDev {
 public:
  InterSimulatorFunction();
  ~InterSimulatorFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
};

}  // namespace function
