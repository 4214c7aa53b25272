// Help videos.
#pragma once

#include "CYozThread.h"

class HelpFunction : public YOZ::CYozThreadDev {
 public:
  HelpFunction();
  ~HelpFunction() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
};
