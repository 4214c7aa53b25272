// Every export reads the rule files and code tables (or finds them unchanged),
// builds and writes a message and drops the rules: ten thousand such cycles
// must not grow the heap.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <string>

#include "HL7Msg.h"
#include "HL7ResultMsg.h"
#include "HL7Rules.h"
#include "HL7Table.h"
#include "TempRoot.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUVO_HL7_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUVO_HL7_ASAN 1
#endif
#endif

#ifdef QUVO_HL7_ASAN
// From the sanitizer runtime (its interface header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
static size_t AllocatedBytes() { return __sanitizer_get_current_allocated_bytes(); }
#else
#include <malloc.h>
static size_t AllocatedBytes() { return mallinfo2().uordblks; }
#endif

namespace {

// One export's work on the engine, as the result export drives it.
size_t Cycle() {
  CHL7ParseConfig::GetInstance()->ReadConfig(1);
  CReadHL7Table::GetInstance()->ReadTable();
  size_t bytes = 0;
  for (const char* name : {"ORU^R01", "ACK"}) {
    std::unique_ptr<CHL7Msg> msg(CHL7MsgFactory::GetInstance()->CreateHL7Msg(name));
    if (!msg) return 0;
    std::map<unsigned long, CHL7Seg*> nodes = msg->GetSegMap();
    int n = 1;
    if (CHL7Seg* pid = msg->GetSegByTag(nodes, "PID", n)) pid->SetSegString(3, 1, 1, 1, "PAT-0042");
    n = 1;
    if (CHL7Seg* obx = msg->GetSegByTag(nodes, "OBX", n)) {
      CHL7Seg* group = nullptr;
      if (obx->GetParent()->GetParent()->CanInsertRepeateSeg(group)) group->InsertRepeatedSeg(12);
      for (int row = 1; row <= 13; ++row) {
        int k = row;
        CHL7Seg* seg = msg->GetSegByTag(msg->GetSegMap(), "OBX", k);
        if (seg == nullptr) return 0;
        seg->SetSegString(5, 1, 1, 1, "7.412");
        seg->SetSegString(6, 1, 1, 1, "mmol/L");
      }
    }
    n = 1;
    if (CHL7Seg* msa = msg->GetSegByTag(nodes, "MSA", n))
      msa->SetSegEncodeValue(1, 1, 1, 1, CTagValue::ms_TAG_HL7_ACK_CODE_AA);
    std::string text;
    if (msg->EncodeToString(text) != CErrorCode::ms_RETURN_NO_ERROR) return 0;
    bytes += text.size();
  }
  CHL7ParseConfig::GetInstance()->ClearMap();
  return bytes;
}

// Files changed within the last seconds are read at every export and older
// unchanged ones are not, so a run that crossed from one road to the other
// would leave the allocator's caches in another state: each road is checked
// on its own, with files installed an hour ago.
TEST(HL7Memory, TenThousandExportCyclesDoNotGrowTheHeap) {
  quvo_test::TempRoot root(true);
  const char* files[] = {"rules/datatypes.v24", "rules/segDefs.v24", "rules/msgRules.v24", "CodeSystem/HL70008",
                         "CodeSystem/HL70103"};
  const time_t installed = std::time(nullptr) - 3600;
  long touches = 0;
  // The modification time moves by a nanosecond at each touch: every file
  // differs from its last read.
  auto install = [&]() {
    const long ns = touches++ % 2;
    const struct timespec times[2] = {{installed, ns}, {installed, ns}};
    for (const char* f : files)
      ASSERT_EQ(::utimensat(AT_FDCWD, root.Path(std::string("/home/quvo/HL7v24/") + f).c_str(), times, 0), 0);
  };
  install();
  struct Road {
    const char* what;
    bool touchEveryCycle;
  };
  for (const Road& road : {Road{"files unchanged", false}, Road{"files touched before every export", true}}) {
    auto cycle = [&]() {
      if (road.touchEveryCycle) install();
      return Cycle();
    };
    const size_t expected = cycle();
    ASSERT_GT(expected, 500u) << road.what;
    for (int i = 0; i < 20; ++i) ASSERT_EQ(cycle(), expected) << road.what;
    const size_t before = AllocatedBytes();
    bool same = true;
    for (int i = 0; i < 10000; ++i) same = cycle() == expected && same;
    const size_t after = AllocatedBytes();
    EXPECT_TRUE(same) << road.what << ": every cycle writes the same message";
    // A leak of even a few bytes per cycle would add up to far more than this.
    EXPECT_LE(after, before + 1024) << road.what << ": heap grew from " << before << " to " << after << " bytes";
  }
  CReadHL7Table::GetInstance()->ClearTables();
}

// The result message of a full record, built as the export builds it (66
// rows), holds within twenty times the bytes of its text: most of its fields
// are kept as their text alone, not as one object per level.
TEST(HL7Memory, TheBuiltResultMessageHoldsWithinTwentyTimesItsText) {
  quvo_test::TempRoot root(true);
  ASSERT_EQ(CHL7ParseConfig::GetInstance()->ReadConfig(1), CErrorCode::ms_RETURN_NO_ERROR);
  ASSERT_EQ(CReadHL7Table::GetInstance()->ReadTable(), CErrorCode::ms_RETURN_NO_ERROR);
  CGeneralInfo* info = CGeneralInfo::GetGeneralInstance();
  info->SetSendDevice("q73^QUVO-1");
  info->SetMSHControllerId("202307051403090001");
  info->SetReportType("0");
  info->SetCodeType("UNICODE UTF-8");
  const size_t before = AllocatedBytes();
  size_t held = 0;
  std::string text;
  {
    CORU_R01 oru;
    ASSERT_NE(oru.GetMsg(), nullptr);
    oru.m_PID.PatientID = "PAT-0042";
    oru.m_PID.Sex = "F";
    oru.m_OBR.UniqueService = "QUVO^q73";
    oru.m_OBR.ExamDate = "20230705140309";
    oru.m_OBR.OprID = "op1";
    oru.m_OBR.SampleID = "S-000123";
    oru.m_OBR.SampleType = "Arterial";
    ASSERT_EQ(oru.SetPIDData(), CErrorCode::ms_RETURN_NO_ERROR);
    ASSERT_EQ(oru.SetOBRData(), CErrorCode::ms_RETURN_NO_ERROR);
    const int rows = 66;
    oru.InitOBX(rows);
    for (int r = 0; r < rows; ++r) {
      const bool measured = r < 26, information = r >= 36;
      OBX obx;
      const std::string t[12] = {std::to_string(r),
                                 "ST",
                                 information ? "2" : measured ? "0" : "1",
                                 (information ? "Field" : "Param") + std::to_string(r),
                                 information ? "value " + std::to_string(r) : std::to_string(100 + r) + ".25",
                                 information ? "" : "mmol/L",
                                 information ? "" : "135^148",
                                 !information && r % 7 == 0 ? "H" : "",
                                 measured ? "Pass" : "",
                                 measured ? "Pf" : "",
                                 "20230705140309",
                                 "op1"};
      for (int k = 0; k < 12; ++k) obx.text[k] = t[k];
      oru.m_OBX = obx;
      ASSERT_EQ(oru.SetOBXData(r + 1), CErrorCode::ms_RETURN_NO_ERROR) << r;
    }
    held = AllocatedBytes() - before;
    ASSERT_EQ(oru.GetMsg()->EncodeToString(text), CErrorCode::ms_RETURN_NO_ERROR);
  }
  CHL7ParseConfig::GetInstance()->ClearMap();
  CReadHL7Table::GetInstance()->ClearTables();
  ASSERT_GT(text.size(), 4000u);
  EXPECT_LE(held, 20 * text.size()) << held << " bytes for " << text.size() << " bytes of text";
}

}  // namespace
