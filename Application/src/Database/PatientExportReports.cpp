// The patient store's two XML reports of one stored sample (OBS.R03 patient
// information, OBS.R01 results) and its export result record for HL7.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "ExportReports.h"
#include "HostFile.h"
#include "MeasureCommon.h"
#include "PatientDatDatabase.h"
#include "UnitTranslate.h"
#include "XmlDocuments.h"

namespace database {

namespace {

const char kReportFolder[] = "/home/quvo/database/SampleReport";
const char kSampleTemplate[] = "/home/quvo/Template/SampleTemplate.xml";
const char kRThreeTemplate[] = "/home/quvo/Template/RThreeTemplate.xml";

// A null column reads as an empty text here, so callers test for empty or "NUL" and never handle a
// null pointer.
std::string Cell(YOZ::CSqlite3Table& t, int column) {
  const char* v = t.GetStringValue(column);
  return v != nullptr ? std::string(v) : std::string();
}

// Only the first blank changes, so "2024-05-06 07:08:09" becomes "2024-05-06T07:08:09"; a text
// without a blank comes back as it was.
std::string WithT(std::string text) {
  const size_t blank = text.find(' ');
  if (blank != std::string::npos) text[blank] = 'T';
  return text;
}

// The stored "YYYY-MM-DD hh:mm:ss" as its 14 digits; a text of another form
// keeps only its digits.
std::string Digits14(const std::string& date) {
  std::string out;
  for (char c : date)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// Each second is taken to stand directly behind its first in patient_infor_para: ReadFields copies
// from slot i - 1 and the report loops read slot i + 1. Reordering that table would pair the wrong
// values.
bool IsPairSecond(const std::string& name) { return name == "BiLevelPressure2" || name == "IERatio2"; }
bool IsPairFirst(const std::string& name) { return name == "BiLevelPressure" || name == "IERatio"; }

// First / second of a pair with "%.3f"; empty when either is missing or the
// second is zero (a quotient of "inf" helps no reader).
std::string PairQuotient(const std::string& first, const std::string& second) {
  // "NUL" is the stored word for no value and counts as missing just like an empty text. "1" over
  // "2" gives "0.500"; a second that is no number reads as 0 and so also gives an empty text.
  if (first.empty() || second.empty() || first == "NUL" || second == "NUL") return std::string();
  const double b = std::strtod(second.c_str(), nullptr);
  if (b == 0.0) return std::string();
  const float q = static_cast<float>(std::strtod(first.c_str(), nullptr) / b);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", q);
  return buf;
}

// One patient field of a PatientInforDB row, with its mark as the settings
// leave it.
struct Field {
  std::string name, value, mark, unit;
};

// The row must already be selected with GoRow. Columns 0 to 2 hold date, accession and sample
// type; after them come value and mark in turns, so field 0 sits in columns 3 and 4 and field 28
// in columns 59 and 60.
void ReadFields(YOZ::CSqlite3Table& row, Field (&fields)[29]) {
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  for (int i = 0; i < 29; ++i) {
    Field& f = fields[i];
    f.name = patient_infor_para[i];
    f.value = Cell(row, 2 * i + 3);
    f.mark = Cell(row, 2 * i + 4);
    f.unit = UnitTranslate::ExportDefaultUnit(f.name);
    // A second follows its first in mark and unit and has no setting looked up for itself. This
    // relies on the ascending loop, as slot i - 1 must already carry the mark the settings gave
    // it.
    if (IsPairSecond(f.name) && i > 0) {
      f.mark = fields[i - 1].mark;
      f.unit = fields[i - 1].unit;
      continue;
    }
    int selected = 0;
    // A setting that is found overrides the stored mark: "1" leaves the field out, when it is
    // deselected or has no value, and "0" keeps it. Without a setting the mark from the row
    // stands.
    if (setup->GetNumericalNodeValue("PatientInforSelect|" + f.name, selected))
      f.mark = (selected == 0 || f.value == "NUL") ? "1" : "0";
  }
}

// These names get no entry of their own: a pair's second is folded into the quotient of its first,
// and the other four are handed over separately as patient, operator or sample data.
bool LeftOutOfEntries(const std::string& name) {
  return IsPairSecond(name) || name == "Sex" || name == "OperatorID" || name == "PatientID" || name == "SampleID";
}

// The reference points into the caller's array and is good only as long as that array lives. An
// unknown name gives the static empty text, so there is something valid to refer to in that case
// too.
const std::string& ValueOf(const Field (&fields)[29], const char* name) {
  static const std::string none;
  for (const Field& f : fields)
    if (f.name == name) return f.value;
  return none;
}

}  // namespace

// Gives 0 once both reports have been gone through, and -1 for a row count that does not fit or a
// template that does not load. The patient report is written first, so it stays on disk when the
// measured or calculated row turns out to be missing.
int PatientDatDatabase::export_insert_data(std::string accession) {
  const std::string folder = std::string(kReportFolder) + "/";
  const std::string names[4] = {folder + "SampleReport_" + accession + ".xml.gz",
                                folder + "SampleReport_" + accession + ".xml",
                                folder + "PatientInforReport_" + accession + ".xml.gz",
                                folder + "PatientInforReport_" + accession + ".xml"};
  // Only a decimal accession names report files; any other text names none.
  bool decimal = !accession.empty();
  for (char c : accession) decimal = decimal && c >= '0' && c <= '9';

  YOZ::CSqlite3Table info = objDB.QuerySQL("SELECT * FROM PatientInforDB WHERE Accession = ?1", {accession});
  // The old reports go only when new ones can follow.
  if (info.GetRowCount() >= 2) return -1;
  if (decimal) {
    struct stat st;
    // The sample report, packed or plain, decides: if either is there, all four names go, so that
    // an old .gz does not remain beside the .xml written below.
    if (host::Stat(names[0], &st) == 0 || host::Stat(names[1], &st) == 0)
      for (const std::string& n : names) host::Unlink(n);
  }
  host::MkdirP(kReportFolder, 0700);
  if (!decimal || info.GetRowCount() < 1) return -1;

  info.GoRow(0);
  // Column 3 is the value of the first patient field. Both item methods put this member into their
  // sample data without reading it themselves, so it must be set before either is called.
  _m_strSampleID = Cell(info, 3);
  if (export_patientinfor_item(info, info.GetRowCount(), 0) == -1) return -1;
  YOZ::CSqlite3Table measured = objDB.QuerySQL("SELECT * FROM PatientMeasureDB WHERE Accession = ?1", {accession});
  YOZ::CSqlite3Table calculated =
      objDB.QuerySQL("SELECT * FROM PatientCalculateDB WHERE Accession = ?1", {accession});
  if (measured.GetRowCount() < 1 || calculated.GetRowCount() < 1) return -1;
  if (export_item(measured, calculated, 1, 0) == -1) return -1;
  return 0;
}

// Writes one file per row, named after the row's accession, and loads the template anew each time
// so that entries of one row do not run into the next. A template that fails to load ends the run
// with -1; files of earlier rows remain.
int PatientDatDatabase::export_patientinfor_item(YOZ::CSqlite3Table rows, int count, int) {
  RThreeExportReport report;
  YOZ::CTinyXmlParser* parser = report.GetParser();
  for (int r = 0; r < count && r < rows.GetRowCount(); ++r) {
    rows.GoRow(r);
    const std::string now = WithT(get_current_time());
    const std::string date = WithT(Cell(rows, 0));
    const std::string accession = Cell(rows, 1);
    const std::string sampleType = Cell(rows, 2);
    Field fields[29];
    ReadFields(rows, fields);

    if (!parser->LoadFromFile(kRThreeTemplate)) return -1;
    report.SetHDRData(GetSystemID(), "", now);
    report.SetSVCData("PTINFO", date, "", "", accession, "");
    report.SetPTData(ValueOf(fields, "PatientID"), ValueOf(fields, "Sex"), ValueOf(fields, "DateOfBirth"));
    for (int i = 0; i < 29; ++i) {
      const Field& f = fields[i];
      // The date of birth has already gone into the patient data above, so it is skipped here;
      // fetch_patient_data has no such place in its header and keeps it as an entry.
      if (f.mark == "1" || LeftOutOfEntries(f.name) || f.name == "DateOfBirth") continue;
      std::string value = f.value;
      // The entry of a pair's first carries the quotient instead of the stored value. When no
      // quotient can be formed, the entry is still written, with an empty value.
      if (IsPairFirst(f.name)) value = PairQuotient(f.value, i + 1 < 29 ? fields[i + 1].value : "");
      report.SetOBSData(f.name, value, f.unit, "I");
    }
    report.SetOPRData(ValueOf(fields, "OperatorID"));
    report.SetSPCData(_m_strSampleID, sampleType);
    parser->SaveToFile(std::string(kReportFolder) + "/PatientInforReport_" + accession + ".xml");
  }
  return 0;
}

// Row r of one table is matched with row r of the other, so both must list the same samples in the
// same order; the loop ends at the shorter one. The caller in this file passes single rows of one
// accession.
int PatientDatDatabase::export_item(YOZ::CSqlite3Table measured, YOZ::CSqlite3Table calculated, int count, int) {
  // The two mark tables are not interchangeable: "2" means "xxx" for a measured value but "***"
  // for a calculated one.
  static const char* const kMeasuredMarks[][2] = {{"2", "xxx"}, {"3", "---"}, {"4", "***"},
                                                  {"5", "......"}, {"6", "&lt;"}, {"7", "&gt;"}};
  static const char* const kCalculatedMarks[][2] = {{"2", "***"}, {"3", "&lt;"}, {"4", "&gt;"},
                                                    {"5", "xxx"}, {"6", "......"}};
  // A mark that is not in the table gives "NUL", which covers plain results as well as the
  // measured marks "8" and "9". The count n must match the table passed, 6 for measured and 5 for
  // calculated.
  auto interpret = [](const std::string& lock, const char* const (*table)[2], int n) {
    for (int k = 0; k < n; ++k)
      if (lock == table[k][0]) return std::string(table[k][1]);
    return std::string("NUL");
  };
  SampleExportReport report;
  YOZ::CTinyXmlParser* parser = report.GetParser();
  for (int r = 0; r < count && r < measured.GetRowCount() && r < calculated.GetRowCount(); ++r) {
    measured.GoRow(r);
    const std::string date = WithT(Cell(measured, 0));
    const std::string now = WithT(get_current_time());
    const std::string lot = Cell(measured, 73);
    const std::string patientId = Cell(measured, 1);
    const std::string operatorId = Cell(measured, 2);
    const std::string accession = Cell(measured, 3);
    const std::string sampleType = Cell(measured, 4);

    if (!parser->LoadFromFile(kSampleTemplate)) return -1;
    report.SetHDRData(GetSystemID(), "", now);
    report.SetSVCData(date, "", "", accession);
    report.SetPTData(patientId, lot);
    report.SetSPCData(_m_strSampleID, sampleType);
    // Each measured parameter takes five columns: value, high limit, low limit, a further text and
    // the mark. Parameter 0 fills columns 5 to 9 and parameter 12 columns 65 to 69.
    for (int i = 0; i < 13; ++i) {
      const std::string name = measure_para[i];
      const std::string lock = Cell(measured, 5 * i + 9);
      if (lock == "1") continue;
      const std::string unit = UnitTranslate::ExportDefaultUnit(name);
      const std::string range = "[" + UnitTranslate::refer_low_default_unit(name) + ";" +
                                UnitTranslate::refer_high_default_unit(name) + "]";
      report.SetOBSData(YOZ::CLanguageManager::GetStringByID(name), Cell(measured, 5 * i + 5), unit, "M",
                        Cell(measured, 5 * i + 8), interpret(lock, kMeasuredMarks, 6), range, "");
    }
    calculated.GoRow(r);
    // Calculated parameters take two columns each, value then mark: 1 and 2 for the first, 47 and
    // 48 for the last. Their range comes from the measuring limits, where the measured ones above
    // use the reference limits.
    for (int i = 0; i < 24; ++i) {
      const std::string name = calculate_para[i];
      const std::string lock = Cell(calculated, 2 * i + 2);
      if (lock == "1") continue;
      const std::string unit = UnitTranslate::ExportDefaultUnit(name);
      const std::string range = "[" + UnitTranslate::measure_low_default_unit(name) + ";" +
                                UnitTranslate::measure_high_default_unit(name) + "]";
      report.SetOBSData(YOZ::CLanguageManager::GetStringByID(name), Cell(calculated, 2 * i + 1), unit, "M", "",
                        interpret(lock, kCalculatedMarks, 5), range, "");
    }
    report.SetOPRData(operatorId);
    parser->SaveToFile(std::string(kReportFolder) + "/SampleReport_" + accession + ".xml");
  }
  return 0;
}

// Fills the header and info part of the shared s_MeasData from the first row only. Without a row
// it returns 0 as well and leaves what an earlier call put there.
int PatientDatDatabase::fetch_patient_data(YOZ::CSqlite3Table rows, int) {
  SMeasureData& d = s_MeasData;
  if (rows.GetRowCount() < 1) return 0;
  rows.GoRow(0);
  const std::string date = Digits14(Cell(rows, 0));
  std::string sampleType = Cell(rows, 2);
  Field fields[29];
  ReadFields(rows, fields);
  if (sampleType == "Mix") sampleType = "Mixed Venous";
  else if (sampleType == "QA") sampleType = "Aqueous";
  const std::string& sex = ValueOf(fields, "Sex");
  // Any other text, including an empty one or "NUL", becomes "U".
  const char* code = sex == "Male" ? "M" : sex == "Female" ? "F" : sex == "Other" ? "O" : "U";
  const std::string& oper = ValueOf(fields, "OperatorID");

  d.header[0] = "0";
  d.header[1] = "QUVO^q73";
  d.header[2] = date;
  d.header[3] = oper;
  d.header[4] = ValueOf(fields, "PatientID");
  d.header[5] = code;
  d.header[6] = ValueOf(fields, "SampleID");
  d.header[7] = sampleType;
  d.info_count = 0;
  // info_count moves on only for entries that are kept, so they stand without gaps from slot 0;
  // the bound of 30 keeps the writes inside the table.
  for (int i = 0; i < 29 && d.info_count < 30; ++i) {
    const Field& f = fields[i];
    if (f.mark == "1" || LeftOutOfEntries(f.name)) continue;
    std::string value;
    // The order of the branches matters: a pair is tested first because PairQuotient deals with
    // "NUL" itself, and "NUL" is cleared before the language lookup or unit conversion could be
    // given it.
    if (IsPairFirst(f.name)) {
      value = PairQuotient(f.value, i + 1 < 29 ? fields[i + 1].value : "");
    } else if (f.value == "NUL") {
      value.clear();
    } else if (IsListBoxPatientInfo(f.name) || f.name == "DateOfBirth") {
      value = YOZ::CLanguageManager::GetStringByID(f.value);
    } else {
      value = UnitTranslate::unit_tr(f.name, f.value);
    }
    // The default unit only tells whether the field has a unit at all. The text sent is the
    // currently displayed unit, to go with the value that unit_tr converted.
    const std::string unit = f.unit == "NUL" ? std::string() : UnitTranslate::DisplayCurUnit(f.name);
    std::string* e = d.info[d.info_count];
    e[0] = "ST";
    e[1] = "2";
    e[2] = f.name;
    e[3] = value;
    e[4] = unit;
    e[5] = date;
    e[6] = oper;
    ++d.info_count;
  }
  return 0;
}

// Both counts are cleared before the rows are checked, so a missing measured row leaves an empty
// result instead of the previous sample's. A missing calculated row keeps the measured results
// already filled in.
int PatientDatDatabase::fetch_result_data(YOZ::CSqlite3Table measured, YOZ::CSqlite3Table calculated, int) {
  SMeasureData& d = s_MeasData;
  d.measure_count = 0;
  d.calculate_count = 0;
  if (measured.GetRowCount() < 1) return 0;
  measured.GoRow(0);
  const std::string date = Digits14(Cell(measured, 0));
  const std::string oper = Cell(measured, 2);
  int r = 0;
  for (int i = 0; i < 13 && r < 40; ++i) {
    const std::string name = measure_para[i];
    const std::string mark = Cell(measured, 5 * i + 9);
    if (mark == "1") continue;
    std::string value = UnitTranslate::unit_tr(name, Cell(measured, 5 * i + 5));
    const std::string high = UnitTranslate::unit_tr(name, Cell(measured, 5 * i + 6));
    const std::string low = UnitTranslate::unit_tr(name, Cell(measured, 5 * i + 7));
    std::string flag;
    // Marks "2", "3" and "5" replace the value, while "4", "8" and "9" keep it and only set the
    // flag. For "6" and "7" the value becomes the sign and the flag the limit that was passed, in
    // the current unit.
    if (mark == "2") value = "xxx";
    else if (mark == "3") value = "---";
    else if (mark == "4") flag = "***";
    else if (mark == "5") value = "......";
    else if (mark == "6") {
      value = "<";
      flag = UnitTranslate::unit_tr(name, UnitTranslate::measure_low_default_unit(name));
    } else if (mark == "7") {
      value = ">";
      flag = UnitTranslate::unit_tr(name, UnitTranslate::measure_high_default_unit(name));
    } else if (mark == "8") flag = "\xE2\x86\x93";
    else if (mark == "9") flag = "\xE2\x86\x91";
    // r runs on through both loops, so calculated rows follow the measured ones directly: with 2
    // of the 13 measured left out, the first calculated row gets index 11. All parameters together
    // make 37, within the bound of 40.
    SMeasureRow& row = d.result[r];
    row.index = r;
    const std::string texts[11] = {"ST", "0", YOZ::CLanguageManager::GetStringByID(name), value,
                                   UnitTranslate::DisplayCurUnit(name), low + "^" + high, flag,
                                   Cell(measured, 5 * i + 8), "", date, oper};
    for (int k = 0; k < 11; ++k) row.text[k] = texts[k];
    ++r;
    ++d.measure_count;
  }
  if (calculated.GetRowCount() < 1) return 0;
  calculated.GoRow(0);
  for (int i = 0; i < 24 && r < 40; ++i) {
    const std::string name = calculate_para[i];
    const std::string mark = Cell(calculated, 2 * i + 2);
    if (mark == "1") continue;
    std::string value = UnitTranslate::unit_tr(name, Cell(calculated, 2 * i + 1));
    // The calculated table stores no limits per sample, so they are taken from the default
    // measuring limits and converted like the value.
    const std::string high = UnitTranslate::unit_tr(name, UnitTranslate::measure_high_default_unit(name));
    const std::string low = UnitTranslate::unit_tr(name, UnitTranslate::measure_low_default_unit(name));
    std::string flag;
    // The codes follow kCalculatedMarks, not the measured ones above. Here "3" and "4" only
    // replace the value by the sign; no limit goes into the flag.
    if (mark == "2") flag = "***";
    else if (mark == "3") value = "<";
    else if (mark == "4") value = ">";
    else if (mark == "5") value = "xxx";
    else if (mark == "6") value = "......";
    SMeasureRow& row = d.result[r];
    row.index = r;
    const std::string texts[11] = {"ST", "1", YOZ::CLanguageManager::GetStringByID(name), value,
                                   UnitTranslate::DisplayCurUnit(name), low + "^" + high, flag, "", "", date, oper};
    for (int k = 0; k < 11; ++k) row.text[k] = texts[k];
    ++r;
    ++d.calculate_count;
  }
  return 0;
}

}  // namespace database
