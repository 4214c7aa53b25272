// Flows that write many keys, run on documents made from the instrument's
// factory tree: none of their writes may be dropped by the settings store
// (it names each drop on standard output). Each flow runs in a child process:
// the documents are process-wide singletons bound to the root they first saw.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "CSqlite3DB.h"
#include "CSystemInit.h"
#include "CYozSingleton.h"
#include "DiagnoseFunction.h"
#include "MeasureCommon.h"
#include "NoteDatabase.h"
#include "InChild.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

namespace {

using quvo_test::InChild;

void BringUp() {
  CSystemInit::SystemConfigFileInit();
  CSystemInit::MacTableInit();
  CSystemInit::SysSetupFileInit();
  CSystemInit::DmsConfigInit();
  CSystemInit::TempDataFileInit();
  CSystemInit::SampleDataFileInit();
  CSystemInit::DataStatisticsFileInit();
  CSystemInit::SysConfigInit();
  CSystemInit::UpdateCalibrationInfoStart();
}

void ExpectNoDrop(const std::string& out) {
  EXPECT_EQ(out.find("xml: dropped write"), std::string::npos) << out;
}

class FactoryFlowsTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    RootTest::SetUp();
    root_.Stage("/home/quvo/etc");
    root_.MakeDir("/home/quvo/data");
  }
};

TEST_F(FactoryFlowsTest, FirstStartWritesOnlyKeysTheFactoryDocumentsHold) {
  InChild([] {
    testing::internal::CaptureStderr();
    BringUp();
    ExpectNoDrop(testing::internal::GetCapturedStderr());
  });
}

// Log-in event rows, the serial counters, board versions and the remote
// procedure name: the writers of the settings, staging and state documents.
TEST_F(FactoryFlowsTest, EventLogCountersAndVersionsAreKept) {
  InChild([] {
    BringUp();
    objDB.Open("/home/quvo/data/information.db");
    testing::internal::CaptureStderr();
    auto* temp = YOZ::CYozSingleton<TempData>::Instance();
    temp->LockedSave(true);
    temp->SetStringNodeValue("NoteDB|Date", get_current_time());
    temp->SetStringNodeValue("NoteDB|OperatorID", "op7");
    temp->SetNumericalNodeValue<int>("NoteDB|Event", 0);
    temp->LockedSave(false);
    temp->SaveFile();
    CSystemInit::_RestoreSerialNo(11, 12, 13, 14, 15, 16, 17);
    database::NoteDatabase::Note_insert();
    function::DiagnoseFunction::UpdateMainboardVersion();
    SetCurrentProceduce("Sample");
    auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
    setup->LockedSave(true);
    setup->SetStringNodeValue("System|GrabSCreenSwitch", "0");
    setup->SetNumericalNodeValue<int>("ReferenceRanges|current_set_animal", 2);
    setup->SetStringNodeValue("Security|Login|LoginEnable", "1");
    setup->SetStringNodeValue("Security|Login|OperatorID", "op7");
    setup->SetStringNodeValue("Security|Login|Password", "-1");
    setup->SetNumericalNodeValue<int>("Security|Login|LoginInit", 1);
    setup->LockedSave(false);
    setup->SaveFile();
    ExpectNoDrop(testing::internal::GetCapturedStderr());
    int note = 0;
    YOZ::CYozSingleton<SampleData>::Instance()->GetNumericalNodeValue<int>("Accession|Note", note);
    EXPECT_EQ(note, 18);
  });
  const std::string temp = root_.Read("/home/quvo/data/TempData.xml");
  EXPECT_NE(temp.find("<OperatorID>op7</OperatorID>"), std::string::npos) << temp;
  const std::string state = root_.Read("/home/quvo/data/SampleData.xml");
  EXPECT_NE(state.find("<CurrentProceduce>Sample</CurrentProceduce>"), std::string::npos);
  EXPECT_NE(state.find("<SoftWareSVN>511</SoftWareSVN>"), std::string::npos);
}

// New factory defaults over a working copy made from the old ones: the
// carry-over writes every old element into the new structure, and none drops.
TEST_F(FactoryFlowsTest, VersionRefreshOfAFactoryCopyDropsNothing) {
  InChild([] { BringUp(); });
  for (const char* f : {"SysSetup", "SampleData", "DataStatistics"}) {
    const std::string file = std::string("/home/quvo/etc/") + f + ".xml";
    std::string text = root_.Read(file);
    const size_t at = text.find("<Version>1</Version>");
    ASSERT_NE(at, std::string::npos) << file;
    text.replace(at, 20, "<Version>2</Version>");
    root_.Write(file, text);
  }
  InChild([] {
    testing::internal::CaptureStderr();
    BringUp();
    ExpectNoDrop(testing::internal::GetCapturedStderr());
    std::string version;
    YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue("Version", version);
    EXPECT_EQ(version, "2");
  });
}

}  // namespace
