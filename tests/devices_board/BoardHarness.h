// Test bench of the measuring-board module: a fresh root with the instrument
// documents it writes, the bus running on the test thread, a recorder of every
// bus message, and the module's port on a socket pair whose far end the test
// reads command frames from.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnalogBoardModule.h"
#include "CYozMessageCenter.h"
#include "TempRoot.h"

namespace boardtest {

struct Posted {
  int id;
  std::string payload;
};

// Records every bus message it is handed (it subscribes all ids).
class Recorder : public YOZ::CYozThreadDev {
 public:
  Recorder();
  ~Recorder() override;
  void ThreadMessageHandle(YOZ::CYozMessage* m) override;
  std::vector<Posted> messages;
  // The ids posted, without the module's own command messages unless asked.
  std::vector<int> Ids(bool withCommands = false) const;
  bool Has(int id) const;
  const Posted* Find(int id) const;
  void Clear() { messages.clear(); }
};

// The documents' XML with every element the board link reads or writes.
std::string SampleDataXml();
std::string SysSetupXml();

// The bus once per process, on the test thread.
void EnsureBus();
// Delivers every posted message (to the recorder and the module alike).
void Pump();

// Frames split out of the bytes the module wrote; bodies (12 code payload).
std::vector<std::string> SplitFrames(const std::string& bytes, std::string* bad = nullptr);

class BoardTest : public quvo_test::RootTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Hands one report body (34 code data) to the dispatcher.
  void Report(const std::string& body);
  void Report(int code, const std::string& data = std::string());
  // Posts a bus message and delivers it.
  void Message(int id, const std::string& payload = std::string());
  // Command bodies the module wrote since the last call.
  std::vector<std::string> Sent();
  // Command codes of Sent() as "0B 01 ..." (acknowledgements as 7F:xx).
  std::string SentCodes();
  std::string Doc(const std::string& path);
  void SetDoc(const std::string& path, const std::string& value);
  void StartState(int type, int state);

  device::analog::AnalogBoardModule* module_ = nullptr;
  Recorder* rec_ = nullptr;
  int far_ = -1;
};

}  // namespace boardtest
