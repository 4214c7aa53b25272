// The result exporter over the shipped rule files: one export record in, one
// ORU^R01 out, read back by python3-hl7.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CYozSingleton.h"
#include "ExportReportHL7.h"
#include "HL7Item.h"
#include "HL7Msg.h"
#include "Hl7TestUtil.h"
#include "HostFile.h"
#include "Spawn.h"
#include "Er7Fields.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

namespace {

using Segments = quvo_test::Er7Segments;


void Fill(SMeasureData& d) {
  const std::string header[8] = {"0", "QUVO^q73", "20230705140309", "op1", "PAT-7", "F", "S-1", "Arterial"};
  for (int i = 0; i < 8; ++i) d.header[i] = header[i];
  d.measure_count = 2;
  d.calculate_count = 1;
  const char* names[3] = {"pH", "pCO2", "HCO3act"};
  const char* values[3] = {"7.412", "41.0", "24.5"};
  for (int r = 0; r < 3; ++r) {
    d.result[r].index = r;
    const std::string t[11] = {"ST", r < 2 ? "0" : "1", names[r], values[r], r == 0 ? "" : "mmHg", "1^2",
                               r == 1 ? "***" : "", r == 0 ? "C" : "", "", "20230705140309", "op1"};
    for (int k = 0; k < 11; ++k) d.result[r].text[k] = t[k];
  }
  d.info_count = 2;
  const std::string e0[7] = {"ST", "2", "AnimalType", "Dog", "", "20230705140309", "op1"};
  const std::string e1[7] = {"ST", "2", "Temperature", "37.5", "C", "20230705140309", "op1"};
  for (int k = 0; k < 7; ++k) {
    d.info[0][k] = e0[k];
    d.info[1][k] = e1[k];
  }
}

TEST(HL7Export, OneResultMessageWithOneObservationPerRowAndEntry) {
  quvo_test::TempRoot root(true);
  root.Write("/home/quvo/data/SysSetup.xml",
             "<?xml version=\"1.0\" ?>\n<SysSetup><SystemInfor><SystemID>Q7-0042</SystemID></SystemInfor></SysSetup>\n");
  static SMeasureData d;
  Fill(d);
  database::ExportReportHL7* exporter = new database::ExportReportHL7;
  exporter->SetMSHData(&d);
  exporter->SetOBXDataSample(&d);
  std::string message;
  const int length = exporter->EncodeData(&d, message);
  delete exporter;
  ASSERT_GT(length, 0);
  ASSERT_EQ(static_cast<size_t>(length), message.size());

  const Segments segs = quvo_test::ReadWithPythonHl7(root, message);
  std::vector<std::string> names;
  for (const auto& s : segs) names.push_back(s.first);
  EXPECT_EQ(names, (std::vector<std::string>{"MSH", "PID", "OBR", "OBX", "OBX", "OBX", "OBX", "OBX"}));
  ASSERT_EQ(segs.size(), 8u);
  // python-hl7 numbers MSH from the field separator (MSH-1).
  EXPECT_EQ(segs[0].second[8], "ORU^R01");
  EXPECT_EQ(segs[0].second[17], "UNICODE UTF-8");
  EXPECT_EQ(segs[0].second[2], "QUVO");
  EXPECT_EQ(segs[0].second[3], "q73^Q7-0042");
  EXPECT_EQ(segs[0].second[4], "LIS");
  EXPECT_EQ(segs[0].second[15], "0");
  EXPECT_EQ(segs[1].second[2], "PAT-7");
  EXPECT_EQ(segs[1].second[7], "F");
  EXPECT_EQ(segs[2].second[1], "");
  EXPECT_EQ(segs[2].second[2], "S-1");
  EXPECT_EQ(segs[2].second[14], "Arterial");
  EXPECT_EQ(segs[2].second[15], "op1");
  EXPECT_EQ(segs[2].second[3], "QUVO^q73");
  EXPECT_EQ(segs[2].second[6], "20230705140309");
  const char* ids[5] = {"0", "1", "2", "3", "4"};
  const char* values[5] = {"7.412", "41.0", "24.5", "Dog", "37.5"};
  for (int r = 0; r < 5; ++r) {
    const std::vector<std::string>& f = segs[3 + r].second;
    EXPECT_EQ(f[0], ids[r]);
    EXPECT_EQ(f[1], "ST");
    EXPECT_EQ(f[4], values[r]);
  }
  EXPECT_EQ(segs[3].second[2], "0");
  EXPECT_EQ(segs[3].second[3], "pH");
  EXPECT_EQ(segs[3].second[12], "C") << "measured row keeps its calibration result";
  EXPECT_EQ(segs[4].second[7], "***");
  EXPECT_EQ(segs[6].second[2], "2");
  EXPECT_EQ(segs[6].second[3], "AnimalType");
  EXPECT_EQ(segs[7].second[5], "C");
  // Every observation is sent as final (OBX-11).
  for (int r = 0; r < 5; ++r) EXPECT_EQ(segs[3 + r].second[10], "F") << r;
}

// Every message carries a control ID of its own (MSH-10, at most 20
// characters), so a laboratory system can match its acknowledgement.
TEST(HL7Export, EveryMessageHasAControlIdOfItsOwn) {
  quvo_test::TempRoot root(true);
  static SMeasureData d;
  Fill(d);
  std::vector<std::string> ids;
  for (int n = 0; n < 3; ++n) {
    database::ExportReportHL7 exporter;
    exporter.SetMSHData(&d);
    exporter.SetOBXDataSample(&d);
    std::string message;
    ASSERT_GT(exporter.EncodeData(&d, message), 0);
    const Segments segs = quvo_test::ReadWithPythonHl7(root, message);
    ASSERT_FALSE(segs.empty());
    ASSERT_GT(segs[0].second.size(), 9u);
    const std::string id = segs[0].second[9];
    EXPECT_FALSE(id.empty());
    EXPECT_LE(id.size(), 20u);
    for (const std::string& before : ids) EXPECT_NE(id, before);
    ids.push_back(id);
  }
}

TEST(HL7Export, UnreadableRuleFilesGiveTheEncoderErrorAndNoMessage) {
  quvo_test::TempRoot root(true);
  ASSERT_TRUE(host::RemovePath("/home/quvo/HL7v24/rules", true));
  static SMeasureData d;
  Fill(d);
  database::ExportReportHL7 exporter;
  exporter.SetMSHData(&d);
  exporter.SetOBXDataSample(&d);
  std::string message = "left over";
  EXPECT_EQ(exporter.EncodeData(&d, message), 65536);
  EXPECT_TRUE(message.empty());
}

// The rule files are read at every export: a grammar changed between two
// exports shapes the second message, also when the files had been unchanged
// long enough for a read of them to be kept.
TEST(HL7Export, ARuleFileChangedBetweenExportsShapesTheNextMessage) {
  quvo_test::TempRoot root(true);
  const char* msgRules = "/home/quvo/HL7v24/rules/msgRules.v24";
  const time_t old = std::time(nullptr) - 3600;
  auto age = [&](const std::string& logical) {
    struct timespec times[2] = {{old, 0}, {old, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, root.Path(logical).c_str(), times, 0), 0) << logical;
  };
  for (const char* f : {"rules/datatypes.v24", "rules/segDefs.v24", "rules/msgRules.v24", "CodeSystem/HL70008",
                        "CodeSystem/HL70103"})
    age(std::string("/home/quvo/HL7v24/") + f);
  static SMeasureData d;
  Fill(d);
  auto names = [&]() {
    database::ExportReportHL7 exporter;
    exporter.SetMSHData(&d);
    exporter.SetOBXDataSample(&d);
    std::string message;
    EXPECT_GT(exporter.EncodeData(&d, message), 0);
    std::string list;
    for (const auto& s : quvo_test::ReadWithPythonHl7(root, message)) list += s.first + " ";
    return list;
  };
  const std::string full = "MSH PID OBR OBX OBX OBX OBX OBX ";
  EXPECT_EQ(names(), full);
  EXPECT_EQ(names(), full);
  const std::string grammar = root.Read(msgRules);
  ASSERT_NE(grammar.find("[PID] "), std::string::npos);
  std::string withoutPid = grammar;
  withoutPid.replace(withoutPid.find("[PID] "), 6, "");
  root.Write(msgRules, withoutPid);
  age(msgRules);
  EXPECT_EQ(names(), "MSH OBR OBX OBX OBX OBX OBX ");
  root.Write(msgRules, grammar);
  age(msgRules);
  EXPECT_EQ(names(), full);
}

TEST(HL7Export, MeasuredCalculatedAndInformationRowsNumberedFromZero) {
  quvo_test::TempRoot root(true);
  static SMeasureData d;
  d = SMeasureData();
  d.measure_count = 3;
  d.calculate_count = 2;
  d.info_count = 4;
  for (int r = 0; r < 5; ++r) {
    const std::string t[11] = {"ST", r < 3 ? "0" : "1", "P" + std::to_string(r), std::to_string(r), "u", "1^2", "",
                               "cal", "qc", "20230705140309", "op1"};
    for (int k = 0; k < 11; ++k) d.result[r].text[k] = t[k];
  }
  for (int e = 0; e < 4; ++e) {
    const std::string t[7] = {"ST", "2", "E" + std::to_string(e), "v", "", "20230705140309", "op1"};
    for (int k = 0; k < 7; ++k) d.info[e][k] = t[k];
  }
  database::ExportReportHL7 exporter;
  exporter.SetMSHData(&d);
  exporter.SetOBXDataSample(&d);
  std::string message;
  ASSERT_GT(exporter.EncodeData(&d, message), 0);
  const Segments segs = quvo_test::ReadWithPythonHl7(root, message);
  ASSERT_EQ(segs.size(), 12u);
  for (int r = 0; r < 9; ++r) {
    const std::vector<std::string>& f = segs[3 + r].second;
    EXPECT_EQ(f[0], std::to_string(r));
    const std::string obx13 = f.size() >= 13 ? f[12] : std::string();
    const std::string obx7 = f.size() >= 7 ? f[6] : std::string();
    // Measured rows: the QC status replaces the calibration result; none on the others.
    EXPECT_EQ(obx13, r < 3 ? "qc" : "") << r;
    EXPECT_EQ(obx7, r < 5 ? "1^2" : "") << r;
  }
}

// Stored texts holding separators, the escape character, line ends, the
// frame's bytes or bytes of no UTF-8 character, as a restored database or a
// data-manager field may bring them.
struct Hostile {
  const char* name;
  std::string text;    // patient ID, operator, sample type, QC type, names and values
  std::string sample;  // sample ID, QC level and lot: fields of 22 and 26 bytes as sent
};

const Hostile kHostile[] = {
    {"separators", "A|B^C~D\\E&F", "S|1^2~3&4"},
    {"a segment of its own", "S1\rOBX|99|ST|EVIL||1", "1\rOBX|9|EVIL"},
    {"line ends", "one\ntwo\r\nthree\r", "a\nb"},
    {"escape sequences as text", "\\F\\ \\X0D\\ \\.br\\ \\H\\", "\\S\\\\T\\"},
    {"lone escape characters", "\\", "end\\"},
    {"eight-bit text", "M\xc3\xbcller~S\xc3\xb6hne & Co", "\xc3\xa9|\xc3\xa8"},
    {"the frame's start and end bytes", "R\x0bP\x1c" "1", "\x1c\rS\x0b"},
    // Bytes of no UTF-8 character in a message that says UTF-8 (an export of
    // a database another program wrote); the letters around them stay.
    {"a lone byte and cut sequences", "S\xff\xc3\xbc\xc3(\x80\xe2\x82\xac\xe2\x82", "S\xff"},
    {"overlong forms and a surrogate", "\xc0\xaf/\xe0\x80\xaf\xed\xa0\x80", "\xc1\xbf"},
    {"beyond the last code point", "\xf4\x90\x80\x80\xf8\xf4\x8f\xbf\xbf", "\xf4\x90\x80\x80"},
};

const std::string kSystemId = "Q7|4^2~&\\";

// The settings document is read once per process: the ID is set in it too,
// and put back afterwards.
class HostileSystemId {
 public:
  explicit HostileSystemId(const quvo_test::TempRoot& root) {
    root.Write("/home/quvo/data/SysSetup.xml",
               "<?xml version=\"1.0\" ?>\n<SysSetup><SystemInfor><SystemID>Q7|4^2~&amp;\\</SystemID>"
               "</SystemInfor></SysSetup>\n");
    Settings()->GetStringNodeValue("SystemInfor|SystemID", before_);
    Settings()->SetStringNodeValue("SystemInfor|SystemID", kSystemId);
  }
  ~HostileSystemId() { Settings()->SetStringNodeValue("SystemInfor|SystemID", before_); }

 private:
  static SysSetup* Settings() { return YOZ::CYozSingleton<SysSetup>::Instance(); }
  std::string before_;
};

std::string Names(const Segments& segs) {
  std::string list;
  for (const auto& s : segs) list += s.first + " ";
  return list;
}

std::string At(const Segments& segs, size_t seg, size_t field) {
  if (seg >= segs.size() || field < 1 || field > segs[seg].second.size()) return "<none>";
  return segs[seg].second[field - 1];
}

// Each text stays inside its field: the message holds the record's segments
// and no other, and every field reads back as stored, by python3-hl7 and by
// the program's own reader.
TEST(HL7Export, HostileTextsStayInsideTheirFieldsAndReadBackAsStored) {
  quvo_test::TempRoot root(true);
  HostileSystemId systemId(root);
  for (const Hostile& c : kHostile) {
    SCOPED_TRACE(c.name);
    static SMeasureData d;
    d = SMeasureData();
    const std::string header[8] = {"0", "", "20230705140309", c.text, c.text, "F", c.sample, c.text};
    for (int i = 0; i < 8; ++i) d.header[i] = header[i];
    d.measure_count = 1;
    d.calculate_count = 0;
    const std::string row[11] = {"ST", "0", c.text, c.text, "mmol/L", "", "", "Pass", "", "20230705140309", c.text};
    for (int k = 0; k < 11; ++k) d.result[0].text[k] = row[k];
    d.info_count = 1;
    const std::string entry[7] = {"ST", "2", c.text, c.text, "", "20230705140309", c.text};
    for (int k = 0; k < 7; ++k) d.info[0][k] = entry[k];
    const std::string message = hl7_test::Export(d, false);
    ASSERT_FALSE(message.empty());
    // A raw 0x1C would end the frame it travels in.
    EXPECT_EQ(message.find_first_of("\x0b\x1c"), std::string::npos);

    const Segments segs = quvo_test::ReadWithPythonHl7(root, message, true);
    EXPECT_EQ(Names(segs), "MSH PID OBR OBX OBX ");
    EXPECT_EQ(At(segs, 0, 4), "q73^" + kSystemId);  // python3-hl7 counts MSH from its separator
    EXPECT_EQ(At(segs, 1, 3), c.text);
    EXPECT_EQ(At(segs, 2, 3), c.sample);
    EXPECT_EQ(At(segs, 2, 4), "QUVO^q73");
    EXPECT_EQ(At(segs, 2, 15), c.text);
    EXPECT_EQ(At(segs, 2, 16), c.text);
    for (size_t obx = 3; obx <= 4; ++obx) {
      EXPECT_EQ(At(segs, obx, 4), c.text) << obx;
      EXPECT_EQ(At(segs, obx, 5), c.text) << obx;
      EXPECT_EQ(At(segs, obx, 16), c.text) << obx;
    }

    // The program's own reader: the message read by names into a tree.
    ASSERT_TRUE(HL7Init());
    std::unique_ptr<CHL7Msg> read(CHL7MsgFactory::GetInstance()->CreateHL7Msg("ORU^R01"));
    ASSERT_NE(read, nullptr);
    std::string er7 = message;
    char* cursor = &er7[0];
    unsigned long left = er7.size();
    ASSERT_EQ(read->HL7ParseMsg(cursor, &er7[er7.size() - 1], left), CErrorCode::ms_RETURN_NO_ERROR);
    auto value = [&](const char* tag, int occurrence, unsigned long field, unsigned long comp) {
      CHL7Seg* seg = read->GetSegByTag(read->GetSegMap(), tag, occurrence);
      std::string out = "<none>";
      if (seg) seg->GetSegString(field, 1, comp, 1, out);
      return out;
    };
    EXPECT_EQ(value("MSH", 1, 3, 2), kSystemId);  // MSH field n is MSH-(n+1)
    EXPECT_EQ(value("PID", 1, 3, 1), c.text);
    EXPECT_EQ(value("OBR", 1, 3, 1), c.sample);
    EXPECT_EQ(value("OBR", 1, 15, 1), c.text);
    EXPECT_EQ(value("OBR", 1, 16, 1), c.text);
    for (int obx = 1; obx <= 2; ++obx) {
      EXPECT_EQ(value("OBX", obx, 4, 1), c.text) << obx;
      EXPECT_EQ(value("OBX", obx, 5, 1), c.text) << obx;
    }
    EXPECT_EQ(value("OBX", 3, 5, 1), "<none>");
    read.reset();
    // And through the item interface.
    ASSERT_EQ(DecodeHL7Mes(&er7[0], 0), 0u);
    std::string id(GetItemValueContent(0x100020, nullptr), '\0');
    GetItemValueContent(0x100020, &id[0]);
    EXPECT_EQ(id, c.text);
    CHL7ParseConfig::GetInstance()->ClearMap();
  }
}

// The QC road: level, type and lot, operator and the reference range's limits.
TEST(HL7Export, HostileTextsOfAQcRecordStayInsideTheirFields) {
  quvo_test::TempRoot root(true);
  HostileSystemId systemId(root);
  for (const Hostile& c : kHostile) {
    SCOPED_TRACE(c.name);
    static SMeasureData d;
    d = SMeasureData();
    d.header[0] = "1";
    d.header[2] = "20240102030405";
    d.header[3] = c.text;
    d.header[8] = c.sample;
    d.header[9] = "Control";
    d.header[10] = c.text;
    d.header[11] = c.sample;
    d.measure_count = 2;
    d.calculate_count = 0;
    d.info_count = 0;
    for (int r = 0; r < 2; ++r) {
      const std::string row[11] = {"ST", "0", c.text, c.text, "mmHg", c.sample + "^" + c.text, "", "",
                                   c.text, "20240102030405", c.text};
      for (int k = 0; k < 11; ++k) d.result[r].text[k] = row[k];
    }
    const std::string message = hl7_test::Export(d, true);
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(message.find_first_of("\x0b\x1c"), std::string::npos);
    const Segments segs = quvo_test::ReadWithPythonHl7(root, message, true);
    EXPECT_EQ(Names(segs), "MSH PID OBR OBX OBX ");
    EXPECT_EQ(At(segs, 2, 2), c.sample);
    EXPECT_EQ(At(segs, 2, 3), "Control");
    EXPECT_EQ(At(segs, 2, 13), c.text);
    EXPECT_EQ(At(segs, 2, 14), c.sample);
    EXPECT_EQ(At(segs, 2, 16), c.text);
    for (size_t obx = 3; obx <= 4; ++obx) {
      EXPECT_EQ(At(segs, obx, 5), c.text) << obx;
      // The range comes composed, its limits joined by "^".
      EXPECT_EQ(At(segs, obx, 7), c.sample + "^" + c.text) << obx;
      EXPECT_EQ(At(segs, obx, 16), c.text) << obx;
    }
  }
}

// An identifier is sent whole or not at all: a message whose PID-3 or OBR-3
// cannot carry the text it was given is not made, and the export says which
// field; an identifier at its field's limit (as sent, escapes counted) goes
// out whole; any other field too long is left out as the rules have it.
TEST(HL7Export, AnIdentifierIsSentWholeOrTheExportFails) {
  quvo_test::TempRoot root(true);
  struct Case {
    const char* name;
    std::string patient, sample, sampleType;
    const char* refused;  // the field the export names, none when sent
  };
  const Case cases[] = {
      {"36-character sample ID", "PAT-7", std::string(36, 'S'), "Arterial", "OBR-3"},
      {"10 kB patient ID", std::string(10240, 'P'), "S-1", "Arterial", "PID-3"},
      {"both too long", std::string(251, 'P'), std::string(23, 'S'), "Arterial", "PID-3"},
      {"sample ID at the limit", "PAT-7", std::string(22, 'S'), "Arterial", nullptr},
      {"patient ID at the limit", std::string(250, 'P'), "S-1", "Arterial", nullptr},
      {"sample ID at the limit once escaped", "PAT-7", std::string(19, 'S') + "|", "Arterial", nullptr},
      {"sample ID over the limit once escaped", "PAT-7", std::string(20, 'S') + "|", "Arterial", "OBR-3"},
      {"patient ID over the limit once escaped", std::string(248, 'P') + "^", "S-1", "Arterial", "PID-3"},
      {"sample type too long", "PAT-7", "S-1", std::string(301, 'T'), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    static SMeasureData d;
    Fill(d);
    d.header[4] = c.patient;
    d.header[6] = c.sample;
    d.header[7] = c.sampleType;
    database::ExportReportHL7 exporter;
    exporter.SetMSHData(&d);
    exporter.SetOBXDataSample(&d);
    std::string message = "left over";
    const int length = exporter.EncodeData(&d, message);
    if (c.refused != nullptr) {
      EXPECT_EQ(length, 65536);
      EXPECT_TRUE(message.empty());
      EXPECT_EQ(GetRefusedField().compare(0, std::strlen(c.refused) + 1, std::string(c.refused) + " "), 0)
          << GetRefusedField();
      continue;
    }
    ASSERT_GT(length, 0);
    EXPECT_EQ(GetRefusedField(), "");
    const Segments segs = quvo_test::ReadWithPythonHl7(root, message, true);
    EXPECT_EQ(Names(segs), "MSH PID OBR OBX OBX OBX OBX OBX ");
    EXPECT_EQ(At(segs, 1, 3), c.patient);
    EXPECT_EQ(At(segs, 2, 3), c.sample);
    EXPECT_EQ(At(segs, 2, 15), c.sampleType.size() <= 300 ? c.sampleType : "");
  }
}

}  // namespace
