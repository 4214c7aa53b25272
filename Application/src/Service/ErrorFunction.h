// Error and alarm handling.
#pragma once

#include "CYozThread.h"

namespace function {

class ErrorFunction : public YOZ::CYozThreadDev {
 public:
  ErrorFunction();
  ~ErrorFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
};

}  // namespace function
