// The instrument's print templates, both folders: every file loads with its
// column table, prints every key of the packs laid out with it and the table
// packs' headings, and places its pieces inside the paper so that, with texts
// of the usual length, no piece runs into the next one on its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "CLanguageManager.h"
#include "CTinyXmlParser.h"
#include "CYozComposePrintString.h"
#include "MeasureCommon.h"
#include "PrintPack.h"
#include "PrinterReport.h"
#include "HostFile.h"
#include "HostPath.h"
#include "TempRoot.h"
#include "ThermalSim.h"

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
  // A page has the room for both on one line; the thermal paper prints the
  // value under its label, where an event's name has the row to itself.
  const std::vector<std::vector<Piece>> lines = Lines(text);
  if (GetParam().thermal) {
    ASSERT_EQ(lines.size(), 2u) << text;
    ASSERT_EQ(lines[0].size(), 1u);
    ASSERT_EQ(lines[1].size(), 1u);
    EXPECT_EQ(lines[0][0].text, "Simulator");
    EXPECT_EQ(lines[1][0].text, "Pass");
  } else {
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_EQ(lines[0].size(), 2u);
  }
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

// What the thermal printer's renderer makes of one piece placed alone on its
// line: how many bands it takes and the dot after its last inked one.
struct Inked {
  int bands = -1;
  int end = 0;
};
Inked RenderedPiece(int position, const std::string& text) {
  Inked out;
  device::CPrinterReport report;
  if (!report._SetFont("/home/quvo/Template/simsun.ttf", 22)) return out;
  host::Unlink(device::g_strReportFileName);
  if (!report.CreateReport("((" + std::to_string(position) + "))" + text + "\n")) return out;
  std::string bits;
  if (!host::ReadFile(device::g_strReportFileName, &bits)) return out;
  const int rowBytes = device::CPrinterReport::kRowBytes;
  out.bands = static_cast<int>(bits.size() / rowBytes) / report.LinePitch();
  for (size_t i = 0; i < bits.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bits[i]);
    for (int k = 0; k < 8; ++k)
      if (b & (0x80 >> k)) out.end = std::max(out.end, static_cast<int>(i % rowBytes) * 8 + k + 1);
  }
  return out;
}

// Renders a composed text as the thermal printer would print it and saves it
// as a PNG under QUVO_SCREENSHOT_DIR.
void SavePrintout(const std::string& name, const std::string& text) {
  device::CPrinterReport report;
  host::Unlink(device::g_strReportFileName);
  std::string bits;
  if (!report.CreateReport(text) || !host::ReadFile(device::g_strReportFileName, &bits)) return;
  std::vector<std::string> rows;
  for (size_t i = 0; i + device::CPrinterReport::kRowBytes <= bits.size(); i += device::CPrinterReport::kRowBytes)
    rows.push_back(bits.substr(i, device::CPrinterReport::kRowBytes));
  const char* dir = std::getenv("QUVO_SCREENSHOT_DIR");
  const std::string folder = dir && *dir ? dir : "screenshots";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  thermalsim::ThermalSim::SavePng(folder + "/templates_printout_" + name + ".png", rows);
}

const char* const kLanguages[] = {"En",      "Ch",      "French",     "German",  "Italian",
                                  "Russian", "Spanish", "Portuguese", "Turkish", "Polish"};

std::string Tr(const std::string& id) { return YOZ::CLanguageManager::GetStringByID(id); }

// How wide a printer draws a text: dots as the thermal renderer inks them, or
// the estimate in points.
int Drawn(const std::string& text, bool thermal) { return thermal ? RenderedPiece(0, text).end : Width(text, false); }

// The widest of some language texts.
std::string Widest(const std::vector<std::string>& ids, bool thermal) {
  std::string best;
  for (const std::string& id : ids)
    if (best.empty() || Drawn(Tr(id), thermal) > Drawn(best, thermal)) best = Tr(id);
  return best;
}

// The options a patient list field offers, by their language ids.
std::vector<std::string> PatientOptions(const std::string& field) {
  std::vector<std::string> ids;
  YOZ::CTinyXmlParser p('/');
  if (!p.LoadFromFile("/home/quvo/etc/SysSetup.xml") || !p.MoveToPath("SysSetup/PatientInforSelect/" + field + "Value"))
    return ids;
  const unsigned int n = p.GetChildCount();
  for (unsigned int i = 0; i < n; ++i) {
    if (!p.MoveToChild(static_cast<int>(i))) break;
    if (p.GetNodeTag().rfind("Opt", 0) == 0 && p.GetNodeText() != "NUL") ids.push_back(p.GetNodeText());
    p.MoveToParent();
  }
  return ids;
}

// Every line of every print-out kind, in every language, filled with its
// labels and the longest values the program prints there: each piece ends a
// gap before the next one on its line (a label never touches its value), and
// the line stays on one line of the paper: on the thermal printer as its
// renderer inks it, a time with the same gap before the paper's edge, on a
// page within the page's width.
TEST_P(TemplatesTest, EveryLineFitsThePaperWithTheLongestValues) {
  const Printer& p = GetParam();
  if (p.thermal) root_.StageReportFont();
  root_.Stage("/home/quvo/etc");
  root_.MakeDir("/tmp");
  // Air between a piece and the next: a column unit of dots, or a blank's
  // worth of points.
  const int gap = p.thermal ? 8 : 5;
  std::string lang, printed;
  // Times as every record prints them, with the widest digits; IDs and lots
  // at their longest.
  const std::string kTime = "2026-12-28 20:08:48";
  auto check = [&](const char* file, const std::string& text) {
    printed += text;
    for (const auto& line : Lines(text)) {
      for (size_t i = 0; i < line.size(); ++i) {
        const Piece& piece = line[i];
        if (piece.text.empty()) continue;
        const int start = piece.position * p.unit;
        int end = start + Width(piece.text, false);
        if (p.thermal) {
          const Inked inked = RenderedPiece(piece.position, piece.text);
          EXPECT_EQ(inked.bands, 1) << lang << " " << file << ": \"" << piece.text << "\" at " << start
                                    << " runs past the paper";
          end = inked.end;
          // A time keeps the same air before the paper's edge: one that
          // reaches it reads as run into what stands beside it.
          if (piece.text == kTime) {
            EXPECT_LE(end + gap, p.right) << lang << " " << file << ": the time ends at " << end << ", the paper at "
                                          << p.right;
          }
        } else {
          EXPECT_LE(end, p.right) << lang << " " << file << ": \"" << piece.text << "\" runs past the page";
        }
        if (i + 1 < line.size()) {
          EXPECT_LE(end + gap, line[i + 1].position * p.unit)
              << lang << " " << p.folder << file << ": \"" << piece.text << "\" ends at " << end << ", \""
              << line[i + 1].text << "\" starts at " << line[i + 1].position * p.unit;
        }
      }
    }
  };
  for (const char* l : kLanguages) {
    lang = l;
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString(std::string("/home/quvo/etc/") + l + ".xml", "", '/')) << l;
    const std::string reportType =
        Widest({"SampleReport", "LiquidReport", "CalverReport", "ProficiencyReport", "ExterSimulatorReport",
                "InterSimulatorReport", "ErrorReport", "NoteReport"},
               p.thermal);
    const std::string sampleType = Widest({"Arterial", "Venous", "Mix", "Capillary", "CPB", "QA"}, p.thermal);
    // The head of a sample, QC, simulator, error and event print-out, with
    // the time of the test, the error or the event.
    for (const char* tested : {"TestTime", "ErrorTime", "NoteTime"}) {
      HeadPrintPack head;
      head.SetMachineName("", "QUVO Blood Gas Analyzer", true);
      head.SetSystemID(Tr("SystemID").c_str(), "QV2026000001", true);
      head.SetReportTime(Tr("CurTime").c_str(), kTime.c_str(), true);
      head.SetMeasureTime(Tr(tested).c_str(), kTime.c_str(), true);
      head.SetReportType(Tr("ReportType").c_str(), reportType.c_str(), true);
      head.SetAccession(Tr("Accession").c_str(), "20261228088", true);
      head.SetPatientID(Tr("ReportPatientID").c_str(), "DOG-00012345", true);
      head.SetCDLot(Tr("LotID").c_str(), "250610101307", true);
      head.SetOperatorID(Tr("ReportOperatorID").c_str(), "operator08", true);
      head.SetSampleType(Tr("SampleType").c_str(), sampleType.c_str(), true);
      head.SetQCLot(Tr("QCLot").c_str(), "2024030512345678", true);
      check("Head.xml", Compose("Head.xml", &head));
    }
    // A QC report's tables.
    const std::string qcState = Widest({"UnderControl", "OutControl", "CaliFail"}, p.thermal);
    const std::string verdict = Widest({"Pass", "Fail"}, p.thermal);
    QCStatePrintPack state;
    RangePrintPack range;
    CalibratePrintPack cali;
    MeasurePrintPack measured;
    for (int i = 0; i < 13; ++i) {
      const char* k = measure_para[i].c_str();
      state.SetCaliData(k, Tr(k).c_str(), qcState.c_str(), true);
      range.SetRangeData(k, Tr(k).c_str(), "[44.2-159.1]", "umol/L", true);
      cali.SetCaliData(k, Tr(k).c_str(), verdict.c_str(), true);
      measured.SetMeasureData(k, Tr(k).c_str(), "-25.0", "\xE2\x86\x91", "mmol/kg", true);
    }
    state.SetHead(Tr("QCPf").c_str(), true);
    range.SetHead(Widest({"LiquidRangeReport", "CalverRangeReport", "PatientRangeReport"}, p.thermal).c_str(), true);
    cali.SetHead(Tr("CalibrateResult").c_str(), true);
    measured.SetHead(Widest({"LiquidResultReport", "CalverResultReport", "ProficiencyResultReport"}, p.thermal).c_str(),
                     true);
    check("QCState.xml", Compose("QCState.xml", &state));
    check("Range.xml", Compose("Range.xml", &range));
    check("Calibrate.xml", Compose("Calibrate.xml", &cali));
    check("Measure.xml", Compose("Measure.xml", &measured));
    // A sample's value groups, every name as a calculated value carries it.
    const std::string groupHead = Widest(
        {"BloodGasValue", "OxygenValue", "ElectronicValue", "MetabliteValue", "TemperatureFixValue", "AcidStatus"},
        p.thermal);
    auto group = [&](auto& pack, const std::string* table, auto set) {
      for (int i = 0; i < 40 && !table[i].empty(); ++i) set(pack, table[i], Tr(table[i]) + ",r");
      pack.SetHead(groupHead.c_str(), true);
      check("Measure.xml", Compose("Measure.xml", &pack));
    };
    auto plain = [](auto& pack, const std::string& k, const std::string& name) {
      pack.SetMeasureData(k.c_str(), name.c_str(), "-25.0", "\xE2\x86\x91", "mmol/kg", true);
    };
    MeasureBGPrintPack bg;
    MeasureBOPrintPack bo;
    MeasureEVPrintPack ev;
    MeasureMVPrintPack mv;
    group(bg, MeasureBGPrintPack::_m_ustrMeasureName, plain);
    group(bo, MeasureBOPrintPack::_m_ustrMeasureName, plain);
    group(ev, MeasureEVPrintPack::_m_ustrMeasureName, plain);
    group(mv, MeasureMVPrintPack::_m_ustrMeasureName, plain);
    for (const char* type : {"Arterial", "Venous"}) {
      auto typed = [type](auto& pack, const std::string& k, const std::string& name) {
        pack.SetMeasureData(k.c_str(), name.c_str(), "-25.0", "\xE2\x86\x91", "mmol/kg", type, true);
      };
      const bool arterial = std::string(type) == "Arterial";
      MeasureTFPrintPack tf;
      MeasureASPrintPack as;
      group(tf, arterial ? MeasureTFPrintPack::_m_ustrMeasureName_A : MeasureTFPrintPack::_m_ustrMeasureName_B,
            typed);
      group(as, arterial ? MeasureASPrintPack::_m_ustrMeasureName_A : MeasureASPrintPack::_m_ustrMeasureName_B,
            typed);
    }
    // A sample's patient information: a number with its unit, or a chosen
    // option, the sample ID or a date alone.
    PatientInfoPrintPack info;
    for (int i = 0; i < 25; ++i) {
      const std::string& k = PatientInfoPrintPack::_m_ustrInfoName[i];
      std::string value = "1000.0", unit = "cmH2O";
      const std::vector<std::string> options = PatientOptions(k);
      if (!options.empty()) {
        value = Widest(options, p.thermal);
        unit.clear();
      } else if (k == "SampleID") {
        value = "20261228088";
        unit.clear();
      } else if (k == "DateOfBirth") {
        value = "2020-12-28";
        unit.clear();
      }
      info.SetInfoData(k.c_str(), Tr(k).c_str(), value.c_str(), unit.c_str(), true);
    }
    info.SetHead(Tr("PatientInfoReport").c_str(), true);
    check("PatientInfo.xml", Compose("PatientInfo.xml", &info));
    // The one result line of a simulator, an error and an event print-out.
    SimulatorPrintPack sim;
    sim.SetResult(Tr("Simulator").c_str(), verdict.c_str(), true);
    check("Simulator.xml", Compose("Simulator.xml", &sim));
    sim.SetResult(Tr("Code").c_str(), "7006", true);
    check("Simulator.xml", Compose("Simulator.xml", &sim));
    sim.SetResult(Tr("Event").c_str(), Widest({"Note0", "Note1", "Note2", "Note3", "Note4", "Note5"}, p.thermal).c_str(),
                  true);
    check("Simulator.xml", Compose("Simulator.xml", &sim));
    // The notes under a sample's results: each mark and what it means.
    CommentPrintPack comments;
    comments.DispCommentHead(Tr("CommentHead").c_str(), "", true);
    comments.DispCalculateValue(",r", Tr("CalculateValueComment").c_str(), true);
    comments.DispCalibrateFail("---", Tr("CalibrateFailComment").c_str(), true);
    comments.DispOutControlLock("xxx", Tr("OutControlLockComment").c_str(), true);
    comments.DispOutControlUnlock("***", Tr("OutControlUnlockComment").c_str(), true);
    comments.DispInvalidValue("......", Tr("InvalidValueComment").c_str(), true);
    comments.DispUpRefRange("\xE2\x86\x91", Tr("UpRefRangeComment").c_str(), true);
    comments.DispDownRefRange("\xE2\x86\x93", Tr("DownRefRangeComment").c_str(), true);
    comments.DispUpMeasureRange(">", Tr("UpMeasureComment").c_str(), true);
    comments.DispDownMeasureRange("<", Tr("DownMeasureComment").c_str(), true);
    check("Head.xml", Compose("Head.xml", &comments));
    // A picture of the thermal print-out of it all, in the languages with the
    // longest words and in Chinese, to look at.
    if (p.thermal && (lang == "En" || lang == "Ch" || lang == "German" || lang == "Russian")) SavePrintout(lang, printed);
    printed.clear();
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrinters, TemplatesTest, ::testing::Values(kThermal, kUsb),
                         [](const ::testing::TestParamInfo<Printer>& info) {
                           return std::string(info.param.thermal ? "Thermal" : "Usb");
                         });

}  // namespace
