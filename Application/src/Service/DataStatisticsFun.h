// Usage and error statistics.
#pragma once

#include "CYozThread.h"

namespace function {

class DataStatisticsFun : public YOZ::CYozThreadDev {
 public:
  DataStatisticsFun();
  ~DataStatisticsFun() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
};

}  // namespace function
