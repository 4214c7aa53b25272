// The export record of one stored result, from which its HL7 result message
// is built: header texts, patient-information entries and result rows, all as
// text, already in display units and already marked.
#pragma once

#include <cstdint>
#include <string>

struct SMeasureRow {
  int32_t index;  // the row's position: measured rows first, calculated after
  // value type, observation kind, name, value, unit, range, flag, calibration
  // result, QC status, date and time, operator ID
  std::string text[11];
};

struct SMeasureData {
  // 0 report type, 1 sender, 2 examination time (14 digits), 3 operator ID,
  // 4 patient ID, 5 sex code, 6 sample ID, 7 sample type, 8 QC level, 9 QC
  // name, 10 QC type, 11 QC lot
  std::string header[12];
  // value type, observation kind, field name, value, unit, date and time,
  // operator ID
  std::string info[30][7];
  int32_t info_count;
  SMeasureRow result[40];
  int32_t measure_count;
  int32_t calculate_count;

  // Every text empty; the counts are left to the static storage they live in.
  SMeasureData() {}
};
