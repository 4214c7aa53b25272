// The internal simulator check: the board measures its own simulator (257)
// and the verdict (136) is kept as a simulator record of type "Inter".
#pragma once

#include <string>

#include "CYozThread.h"

namespace function {

class InterSimulatorFunction : public YOZ::CYozThreadDev {
 public:
  InterSimulatorFunction();
  ~InterSimulatorFunction() override;
  // 135 starts a check, 136 stores its verdict; other ids are ignored.
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  static void _start_measure();
  static void _result_save();
};

// The accession of a new simulator record, shared by both checks: the
// SampleData counter, raised to one past the table's highest stored number
// when it is not above it. Stages it as "SimulatorDB|Accession" and moves the
// counter one past it, each document saved.
int SimulatorNextAccession();

// The simulator records' staged verdict: "Pass" or "Fail" by the check's own
// codes, empty for anything else.
std::string SimulatorVerdictText(const std::string& verdict, const char* passCode, const char* failCode);

}  // namespace function
