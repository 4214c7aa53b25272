// Patient records: the day's sample numbering and the sample-ID checks over
// PatientInforDB on the shared record-database connection.
#pragma once

#include <string>

namespace database {

class PatientDatDatabase {
 public:
  // 1 when a stored record carries this sample ID, else 0 (bound, never
  // spliced into SQL).
  static int JudgeSampleIDExsit(std::string sampleID);
  // Records stored today.
  static int Get_Today_IDNum();
  // The proposed-form ID (YYYYMMDDnnn) of the newest record of the day's
  // numbering window, or the day prefix followed by "000".
  static std::string Get_Last_SampleID(std::string day);
  // The next free proposed sample ID of today, or the prefix and "000" when
  // every number of the day is taken.
  static std::string Get_Current_SampleID();
};

}  // namespace database
