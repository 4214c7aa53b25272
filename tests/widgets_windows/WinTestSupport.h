// Shared ground of the window tests: one instrument root for the whole test
// program (the document singletons live as long as the process), the running
// bus, a recorder of posted messages and stand-ins for the neighbours that
// answer power-save requests.
#pragma once

#include <string>
#include <vector>

#include "BusRecorder.h"
#include "CYozMessageCenter.h"

namespace wintest {

// Makes the root (staged from the repository's instrument tree, the factory
// documents copied to the data folder) and starts the bus. Idempotent.
void SetUpProcess();
std::string RootHost();

// Records every message of the given ids, in dispatch order.
using BusRecorder = quvo_test::MessageRecorder;

// Plays the network thread (288 -> 290) and the power board (223 -> 225,
// 224 -> 226); each answer can be switched off.
class Neighbours : public YOZ::CYozThreadDev {
 public:
  Neighbours();
  ~Neighbours() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  bool answerNet = true;
  bool answerPrinterOff = true;
  bool answerPrinterOn = true;
};

// Sets a settings option index / a SampleData value through the documents.
void SetOption(const std::string& key, int index);
void SetSampleInt(const std::string& key, long value);
long SampleInt(const std::string& key);

}  // namespace wintest
