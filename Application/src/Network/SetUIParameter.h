// The data-manager settings and status packs.
#pragma once

#include <string>

#include "CYozThread.h"

namespace function {

class SetUIParameter : public YOZ::CYozThreadDev {
 public:
  SetUIParameter();
  ~SetUIParameter() override;
  void ThreadMessageHandle(YOZ::CYozMessage* message) override;

  // The whole file as text into out: 0, or -1 when it cannot be read.
  static int ReadFileContent(std::string path, std::string& out);
  // Applies the command document the server sent (SetInstrumentData.xml).
  static void AnalyseFromDMSPro();
  // Chooses the reply to the stored command and names its file in 300.
  static void SendCMDFromInstrumentPro();
  // The connect-time copy of the instrument's announcement.
  static void UpdateXMLFunction();
};

}  // namespace function
