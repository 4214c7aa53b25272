// The result exporter over the shipped rule files: one export record in, one
// ORU^R01 out, read back by python3-hl7.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ExportReportHL7.h"
#include "HostFile.h"
#include "Spawn.h"
#include "Er7Fields.h"
#include "TempRoot.h"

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

}  // namespace
