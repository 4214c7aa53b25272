// The instrument's print templates, both folders: every file loads with its
// column table, prints every key of the packs laid out with it and the table
// packs' headings, and places its pieces inside the paper so that, with texts
// of the usual length, no piece runs into the next one on its line.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sys/stat.h>

#include "CYozComposePrintString.h"
#include "MeasureCommon.h"
#include "PrintPack.h"
#include "PrinterReport.h"
#include "HostFile.h"
#include "HostPath.h"
#include "TempRoot.h"

namespace {

struct Printer {
  const char* folder;
  int unit;       // a position's width in the measure below: 8 dots, or 1 point
  int right;      // where the paper ends, in the same measure
  bool thermal;
};
const Printer kThermal{"/home/quvo/Template/Thermos/", 8, 384, true};
const Printer kUsb{"/home/quvo/Template/USB/", 1, 560, false};

// Estimated width of a printed text: on the thermal printer in dots (22-pixel
// glyphs, 3 dots apart, narrow punctuation, blanks of 2), on the USB printer
// in points (a 9-point font, half width for Latin).
int Width(const std::string& text, bool thermal) {
  int w = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    bool narrow = std::string(".,:;'!|il").find(static_cast<char>(c)) != std::string::npos;
    if (thermal)
      w += c >= 0x80 ? 25 : c == ' ' ? 5 : narrow ? 6 : 11;
    else
      w += c >= 0x80 ? 9 : 5;
  }
  return w;
}

struct Piece {
  int position;
  std::string text;
};

// The pieces of each line of a composed text.
std::vector<std::vector<Piece>> Lines(const std::string& text) {
  std::vector<std::vector<Piece>> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    std::vector<Piece> pieces;
    size_t at = line.find("((");
    while (at != std::string::npos) {
      size_t close = line.find("))", at);
      size_t next = line.find("((", close + 2);
      pieces.push_back({PrintTemplateNumber(line.substr(at + 2, close - at - 2)),
                        line.substr(close + 2, next == std::string::npos ? std::string::npos : next - close - 2)});
      at = next;
    }
    lines.push_back(pieces);
    start = end + 1;
  }
  return lines;
}

void ExpectLaidOut(const Printer& p, const std::string& file, const std::string& text) {
  for (const auto& line : Lines(text)) {
    for (size_t i = 0; i < line.size(); ++i) {
      const Piece& piece = line[i];
      EXPECT_GE(piece.position, 0) << file << ": " << piece.text;
      EXPECT_LT(piece.position * p.unit, p.right) << file << ": " << piece.text;
      int end = piece.position * p.unit + Width(piece.text, p.thermal);
      if (i + 1 < line.size()) {
        EXPECT_LE(end, line[i + 1].position * p.unit)
            << p.folder << file << ": \"" << piece.text << "\" runs into \"" << line[i + 1].text << "\"";
      } else if (!p.thermal) {
        // The thermal printer wraps a last piece; a page does not.
        EXPECT_LE(end, p.right) << file << ": " << piece.text;
      }
    }
  }
}

class TemplatesTest : public ::testing::TestWithParam<Printer> {
 protected:
  void SetUp() override {
    root_.Stage("/home/quvo/Template");
    std::fill(std::begin(para_assort_flag), std::end(para_assort_flag), 0);
  }
  std::string Compose(const std::string& file, const CYozPrintData* pack, bool* loaded = nullptr) {
    CYozComposePrintString composer;
    bool ok = composer.SetXMLFile(std::string(GetParam().folder) + file);
    if (loaded) *loaded = ok;
    return composer.GetString(pack);
  }
  quvo_test::TempRoot root_;
};

const char* const kFiles[] = {"Head.xml",      "PatientInfo.xml", "Measure.xml", "Range.xml",
                              "Calibrate.xml", "QCState.xml",     "Simulator.xml"};

TEST_P(TemplatesTest, EveryFileLoadsWithItsColumnTable) {
  for (const char* file : kFiles) {
    bool loaded = false;
    Compose(file, nullptr, &loaded);
    EXPECT_TRUE(loaded) << file;
  }
}

// A section whose pack holds "=" + key + "=" under every key of the table
// prints each of them.
void ExpectEveryKey(const std::string& text, const std::string* table, int n, const char* what) {
  for (int i = 0; i < n && !table[i].empty(); ++i)
    EXPECT_NE(text.find("))=" + table[i] + "="), std::string::npos) << what << " lacks " << table[i];
}

TEST_P(TemplatesTest, MeasureHoldsTheKeysOfAllSevenPacks) {
  auto v = [](const std::string& k) { return "=" + k + "="; };
  MeasurePrintPack m;
  for (int i = 0; i < 13; ++i) m.SetMeasureData(measure_para[i].c_str(), "", v(measure_para[i]).c_str(), "", "", true);
  ExpectEveryKey(Compose("Measure.xml", &m), MeasurePrintPack::_m_ustrMeasureName, 40,
                 "measured results");
  auto group = [&](auto& pack, const std::string* table, const char* what) {
    for (int i = 0; i < 40 && !table[i].empty(); ++i)
      pack.SetMeasureData(table[i].c_str(), "", v(table[i]).c_str(), "", "", true);
    ExpectEveryKey(Compose("Measure.xml", &pack), table, 40, what);
  };
  MeasureBGPrintPack bg;
  MeasureBOPrintPack bo;
  MeasureEVPrintPack ev;
  MeasureMVPrintPack mv;
  group(bg, MeasureBGPrintPack::_m_ustrMeasureName, "BG");
  group(bo, MeasureBOPrintPack::_m_ustrMeasureName, "BO");
  group(ev, MeasureEVPrintPack::_m_ustrMeasureName, "EV");
  group(mv, MeasureMVPrintPack::_m_ustrMeasureName, "MV");
  for (const char* type : {"Arterial", "Venous"}) {
    MeasureTFPrintPack tf;
    MeasureASPrintPack as;
    const std::string* tfTable = std::string(type) == "Arterial" ? MeasureTFPrintPack::_m_ustrMeasureName_A
                                                                  : MeasureTFPrintPack::_m_ustrMeasureName_B;
    const std::string* asTable = std::string(type) == "Arterial" ? MeasureASPrintPack::_m_ustrMeasureName_A
                                                                  : MeasureASPrintPack::_m_ustrMeasureName_B;
    for (int i = 0; i < 40 && !tfTable[i].empty(); ++i)
      tf.SetMeasureData(tfTable[i].c_str(), "", v(tfTable[i]).c_str(), "", "", type, true);
    for (int i = 0; i < 40 && !asTable[i].empty(); ++i)
      as.SetMeasureData(asTable[i].c_str(), "", v(asTable[i]).c_str(), "", "", type, true);
    ExpectEveryKey(Compose("Measure.xml", &tf), tfTable, 40, "TF");
    ExpectEveryKey(Compose("Measure.xml", &as), asTable, 40, "AS");
  }
}

TEST_P(TemplatesTest, TablePacksPrintEveryKeyAndTheirHeading) {
  auto v = [](const std::string& k) { return "=" + k + "="; };
  RangePrintPack range;
  CalibratePrintPack cali;
  QCStatePrintPack state;
  PatientInfoPrintPack info;
  for (int i = 0; i < 13; ++i) {
    const char* k = measure_para[i].c_str();
    range.SetRangeData(k, "", v(k).c_str(), "", true);
    cali.SetCaliData(k, "", v(k).c_str(), true);
    state.SetCaliData(k, "", v(k).c_str(), true);
  }
  for (int i = 0; i < 25; ++i) {
    const std::string& k = PatientInfoPrintPack::_m_ustrInfoName[i];
    info.SetInfoData(k.c_str(), "", v(k).c_str(), "", true);
  }
  struct Case {
    const char* file;
    CYozTablePrintData* pack;
    const std::string* table;
    int n;
  } cases[] = {{"Range.xml", &range, RangePrintPack::_m_ustrRangeName, 14},
               {"Calibrate.xml", &cali, CalibratePrintPack::_m_ustrCaliName, 14},
               {"QCState.xml", &state, QCStatePrintPack::_m_ustrCaliName, 14},
               {"PatientInfo.xml", &info, PatientInfoPrintPack::_m_ustrInfoName, 26}};
  for (const Case& c : cases) {
    ExpectEveryKey(Compose(c.file, c.pack), c.table, c.n, c.file);
    EXPECT_EQ(Compose(c.file, c.pack).find("Heading of the section"), std::string::npos) << c.file;
    c.pack->SetHead("Heading of the section", true);
    EXPECT_NE(Compose(c.file, c.pack).find("))Heading of the section\n"), std::string::npos) << c.file;
  }
  MeasurePrintPack m;
  m.SetHead("Heading of the section", true);
  EXPECT_NE(Compose("Measure.xml", &m).find("))Heading of the section\n"), std::string::npos);
}

TEST_P(TemplatesTest, HeadHoldsTheHeadAndTheCommentKeys) {
  HeadPrintPack head;
  head.SetMachineName("", "=m_ustrMachineName=", true);
  head.SetSystemID("", "=m_ustrSystemID=", true);
  head.SetReportTime("", "=m_ustrReportTime=", true);
  head.SetMeasureTime("", "=m_ustrMeasureTime=", true);
  head.SetReportType("", "=m_ustrReportType=", true);
  head.SetAccession("", "=m_ustrAccession=", true);
  head.SetPatientID("", "=m_ustrPatientID=", true);
  head.SetCDLot("", "=m_ustrCDLot=", true);
  head.SetOperatorID("", "=m_ustrOperatorID=", true);
  head.SetSampleType("", "=m_ustrSampleType=", true);
  head.SetQCLot("", "=m_ustrQCLot=", true);
  std::string text = Compose("Head.xml", &head);
  for (const char* k : {"m_ustrMachineName", "m_ustrSystemID", "m_ustrReportTime", "m_ustrMeasureTime",
                        "m_ustrReportType", "m_ustrAccession", "m_ustrPatientID", "m_ustrCDLot", "m_ustrOperatorID",
                        "m_ustrSampleType", "m_ustrQCLot"})
    EXPECT_NE(text.find(std::string("))=") + k + "="), std::string::npos) << k;

  CommentPrintPack comments;
  comments.DispCommentEmpty("", "", true);
  comments.DispCommentHead("=Head=", "", true);
  comments.DispCalculateValue(",r", "=CalculateValue=", true);
  comments.DispCalibrateFail("---", "=CalibrateFail=", true);
  comments.DispOutControlLock("xxx", "=OutControlLock=", true);
  comments.DispOutControlUnlock("***", "=OutControlUnlock=", true);
  comments.DispInvalidValue("......", "=InvalidValue=", true);
  comments.DispUpRefRange("\xE2\x86\x91", "=UpRefRange=", true);
  comments.DispDownRefRange("\xE2\x86\x93", "=DownRefRange=", true);
  comments.DispUpMeasureRange(">", "=UpMeasureRange=", true);
  comments.DispDownMeasureRange("<", "=DownMeasureRange=", true);
  text = Compose("Head.xml", &comments);
  auto lines = Lines(text);
  ASSERT_GE(lines.size(), 11u);
  // The empty line ahead of the comments is a marked line with no text.
  ASSERT_EQ(lines[0].size(), 1u);
  EXPECT_EQ(lines[0][0].text, "");
  EXPECT_EQ(lines[1][0].text, "=Head=");
  for (const char* k : {"CalculateValue", "CalibrateFail", "OutControlLock", "OutControlUnlock", "InvalidValue",
                        "UpRefRange", "DownRefRange", "UpMeasureRange", "DownMeasureRange"})
    EXPECT_NE(text.find(std::string("))=") + k + "="), std::string::npos) << k;
  // Hidden comment lines vanish.
  comments.DispCalibrateFail("---", "=CalibrateFail=", false);
  EXPECT_EQ(Compose("Head.xml", &comments).find("=CalibrateFail="), std::string::npos);
  // Nothing of the head is printed for the comments, nor the other way round.
  EXPECT_EQ(text.find("m_ustr"), std::string::npos);
  EXPECT_EQ(Compose("Head.xml", &head).find("=Head="), std::string::npos);
}

TEST_P(TemplatesTest, SimulatorPrintsTheResult) {
  SimulatorPrintPack sim;
  sim.SetResult("Simulator", "Pass", true);
  std::string text = Compose("Simulator.xml", &sim);
  ASSERT_EQ(Lines(text).size(), 1u) << text;
  EXPECT_EQ(Lines(text)[0].size(), 2u);
  sim.SetResult("Simulator", "Pass", false);
  EXPECT_EQ(Compose("Simulator.xml", &sim), "");
}

// Texts of the usual greatest length, in Latin and in CJK script.
TEST_P(TemplatesTest, PiecesStayInTheirColumns) {
  const Printer& p = GetParam();
  for (const std::string& label : {std::string("Operator ID"), std::string("\xE6\x93\x8D\xE4\xBD\x9C\xE5\x91\x98\xE7\xBC\x96\xE5\x8F\xB7")}) {
    HeadPrintPack head;
    head.SetSystemID(label.c_str(), "QV2026000001", true);
    head.SetReportTime(label.c_str(), "2026-12-27 01:09:50", true);
    head.SetMeasureTime(label.c_str(), "2026-12-27 00:59:10", true);
    head.SetReportType(label.c_str(), "Sample report", true);
    head.SetAccession(label.c_str(), "20261227001", true);
    head.SetPatientID(label.c_str(), "DOG-000123", true);
    head.SetCDLot(label.c_str(), "K23010215", true);
    head.SetOperatorID(label.c_str(), "admin", true);
    head.SetSampleType(label.c_str(), "Capillary", true);
    head.SetQCLot(label.c_str(), "QC230101", true);
    ExpectLaidOut(p, "Head.xml", Compose("Head.xml", &head));
  }
  MeasureASPrintPack as;
  MeasureBGPrintPack bg;
  for (int i = 0; i < 14; ++i)
    as.SetMeasureData(MeasureASPrintPack::_m_ustrMeasureName_A[i].c_str(), "pO2(A-a),r", "-9999.9", "6.500",
                      "mmol/kg", "Arterial", true);
  bg.SetHead("Blood gas values", true);
  bg.SetMeasureData("pH", "pH", "......", "\xE2\x86\x91", "", true);
  bg.SetMeasureData("pCO2", "pCO2", "<", "10.0", "mmHg", true);
  ExpectLaidOut(p, "Measure.xml", Compose("Measure.xml", &as));
  ExpectLaidOut(p, "Measure.xml", Compose("Measure.xml", &bg));

  RangePrintPack range;
  CalibratePrintPack cali;
  QCStatePrintPack state;
  for (int i = 0; i < 13; ++i) {
    const char* k = measure_para[i].c_str();
    range.SetRangeData(k, k, "[10.50-150.00]", "mmol/L", true);
    cali.SetCaliData(k, k, "Fail", true);
    state.SetCaliData(k, k, "Out of control", true);
  }
  ExpectLaidOut(p, "Range.xml", Compose("Range.xml", &range));
  ExpectLaidOut(p, "Calibrate.xml", Compose("Calibrate.xml", &cali));
  ExpectLaidOut(p, "QCState.xml", Compose("QCState.xml", &state));

  PatientInfoPrintPack info;
  for (int i = 0; i < 25; ++i)
    info.SetInfoData(PatientInfoPrintPack::_m_ustrInfoName[i].c_str(), "Date of birth", "2020-01-01", "cmH2O",
                     true);
  ExpectLaidOut(p, "PatientInfo.xml", Compose("PatientInfo.xml", &info));

  CommentPrintPack comments;
  comments.DispInvalidValue("......", "Invalid value", true);
  comments.DispCalibrateFail("---", "Calibration failed", true);
  comments.DispOutControlLock("xxx", "Out of control, locked", true);
  comments.DispCalculateValue(",r", "Calculated value", true);
  ExpectLaidOut(p, "Head.xml", Compose("Head.xml", &comments));

  SimulatorPrintPack sim;
  sim.SetResult("Simulator", "Pass", true);
  ExpectLaidOut(p, "Simulator.xml", Compose("Simulator.xml", &sim));
}

// Rows the thermal printer's renderer gives one composed line: one band when
// nothing wraps.
int RenderedRows(const std::string& line) {
  device::CPrinterReport report;
  if (!report._SetFont("/home/quvo/Template/simsun.ttf", 22)) return -1;
  host::Unlink(device::g_strReportFileName);
  if (!report.CreateReport(line + "\n")) return -1;
  struct stat st {};
  if (::stat(host::Resolve(device::g_strReportFileName).c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_size / device::CPrinterReport::kRowBytes) / report.LinePitch();
}

// Every line of every print-out kind, filled with the longest values the
// program prints there, stays on one line of the paper: on the thermal
// printer as its renderer draws it, on a page within the page's width.
TEST_P(TemplatesTest, EveryLineFitsThePaperWithTheLongestValues) {
  const Printer& p = GetParam();
  if (p.thermal) root_.StageReportFont();
  root_.MakeDir("/tmp");
  auto check = [&](const char* file, const std::string& text) {
    ExpectLaidOut(p, file, text);
    if (!p.thermal) {
      for (const auto& line : Lines(text)) {
        if (line.empty()) continue;
        EXPECT_LE(line.back().position * p.unit + Width(line.back().text, false), p.right)
            << file << ": " << line.back().text;
      }
      return;
    }
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      if (!line.empty()) {
        EXPECT_EQ(RenderedRows(line), 1) << file << ": " << line;
      }
      start = end + 1;
    }
  };
  // Times as every record prints them, with the widest digits; IDs at their
  // longest.
  const char* const kTime = "2026-12-28 20:08:48";
  HeadPrintPack head;
  head.SetMachineName("", "QUVO Blood Gas Analyzer", true);
  head.SetSystemID("System ID", "QV2026000001", true);
  head.SetReportTime("Print time", kTime, true);
  head.SetMeasureTime("Test time", kTime, true);
  head.SetReportType("Report type", "Liquid QC report", true);
  head.SetAccession("Accession", "20261228088", true);
  head.SetPatientID("Patient ID", "DOG-00012345", true);
  head.SetCDLot("Card lot", "K23010215", true);
  head.SetOperatorID("Operator ID", "operator08", true);
  head.SetSampleType("Sample type", "Capillary", true);
  head.SetQCLot("QC lot", "QC23010188", true);
  check("Head.xml", Compose("Head.xml", &head));
  QCStatePrintPack state;
  RangePrintPack range;
  CalibratePrintPack cali;
  for (int i = 0; i < 13; ++i) {
    const char* k = measure_para[i].c_str();
    state.SetCaliData(k, k, "Out of control", true);
    range.SetRangeData(k, k, "[44.2-159.1]", "umol/L", true);
    cali.SetCaliData(k, k, "Fail", true);
  }
  check("QCState.xml", Compose("QCState.xml", &state));
  check("Range.xml", Compose("Range.xml", &range));
  check("Calibrate.xml", Compose("Calibrate.xml", &cali));
  PatientInfoPrintPack info;
  for (int i = 0; i < 25; ++i)
    info.SetInfoData(PatientInfoPrintPack::_m_ustrInfoName[i].c_str(), "Date of birth", "2020-01-01", "cmH2O", true);
  check("PatientInfo.xml", Compose("PatientInfo.xml", &info));
  SimulatorPrintPack sim;
  sim.SetResult("Simulator", "Fail", true);
  check("Simulator.xml", Compose("Simulator.xml", &sim));
}

INSTANTIATE_TEST_SUITE_P(BothPrinters, TemplatesTest, ::testing::Values(kThermal, kUsb),
                         [](const ::testing::TestParamInfo<Printer>& info) {
                           return std::string(info.param.thermal ? "Thermal" : "Usb");
                         });

}  // namespace
