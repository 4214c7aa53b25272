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

  // Whole days left before the calibrant pack must be changed: the minutes of
  // SampleData "CalibrationInformation|RemainDaysOpen" over 1440, a started day
  // counting whole; 0 when the pack was taken out abnormally.
  static int GetCalibrationRemainDays();
};

}  // namespace function
