// The data-manager settings and status packs.
#pragma once

#include "CYozThread.h"

namespace function {

class SetUIParameter : public YOZ::CYozThreadDev {
 public:
  SetUIParameter();
  ~SetUIParameter() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
};

}  // namespace function
