// The process-wide documents on the repository's factory files: each opens on
// its file, the framework's keys exist, secret documents are saved owner-only,
// and the start-up tables are filled.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CGpioDevice.h"
#include "CSoundManager.h"
#include "CYozSingleton.h"
#include "StartupTables.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

namespace {

// Checks the singleton documents for their files, the keys the program asks for and the
// permissions of a save, and then spot-checks the start-up tables. SetUpTestSuite has to place the
// working copies before a test touches a document, since the documents are expected to be loaded
// when first asked. All tests share one root and the same objects in memory, so a value set in one
// test is still there in the next. Keys are paths whose levels are split by '|'.
class XmlDocumentsTest : public ::testing::Test {
 protected:
  // One staged root for the whole program: the singletons live until exit.
  static void SetUpTestSuite() {
    // With true the root comes with the repository's files, which the loops below read from
    // /home/quvo/etc.
    root_ = new quvo_test::TempRoot(true);
    // The working copies start as the factory defaults, as start-up makes them.
    for (const char* name : {"SysSetup", "SampleData", "TempData", "DataStatistics", "MacTable", "SystemConfig"})
      root_->Write(std::string("/home/quvo/data/") + name + ".xml",
                   root_->Read(std::string("/home/quvo/etc/") + name + ".xml"));
    // These four live in a subfolder of their own, in etc as well as in data, so they need a
    // second loop.
    for (const char* name : {"DMSSettingPack", "SetInstrumentData", "SystemIDPack", "SampleReportAuto"})
      root_->Write(std::string("/home/quvo/data/dms_config/") + name + ".xml",
                   root_->Read(std::string("/home/quvo/etc/dms_config/") + name + ".xml"));
  }
  // The documents stay in memory; their folder goes with the last test.
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  static quvo_test::TempRoot* root_;
};
quvo_test::TempRoot* XmlDocumentsTest::root_ = nullptr;

// Each document is a class of its own, so the type alone picks the singleton to ask.
template <typename T>
bool Loaded() {
  return YOZ::CYozSingleton<T>::Instance()->IsLoaded();
}

TEST_F(XmlDocumentsTest, EveryDocumentOpensOnItsFile) {
  EXPECT_TRUE(Loaded<SysSetup>());
  EXPECT_TRUE(Loaded<SystemConfig>());
  EXPECT_TRUE(Loaded<MacTable>());
  EXPECT_TRUE(Loaded<SampleData>());
  EXPECT_TRUE(Loaded<TempData>());
  EXPECT_TRUE(Loaded<DataStatistics>());
  EXPECT_TRUE(Loaded<DemoData>());
  EXPECT_TRUE(Loaded<ErrorData>());
  EXPECT_TRUE(Loaded<DMSDataSettingPack>());
  EXPECT_TRUE(Loaded<SetInstrumentData>());
  EXPECT_TRUE(Loaded<SystemIDPack>());
  EXPECT_TRUE(Loaded<SampleReportAutoPack>());
  EXPECT_TRUE(Loaded<SysSetupBak>());
  EXPECT_TRUE(Loaded<SampleDataBak>());
  EXPECT_TRUE(Loaded<TempDataBak>());
  EXPECT_TRUE(Loaded<DataStatisticsBak>());
  EXPECT_TRUE(Loaded<MacTableBak>());
  // The settings work on their copy in data, while the demo data is read straight from etc. Both
  // paths are reported without the temporary root in front.
  EXPECT_EQ(YOZ::CYozSingleton<SysSetup>::Instance()->GetFilePath(), "/home/quvo/data/SysSetup.xml");
  EXPECT_EQ(YOZ::CYozSingleton<DemoData>::Instance()->GetFilePath(), "/home/quvo/etc/DemoData.xml");
}

TEST_F(XmlDocumentsTest, FrameworkKeysExistInTheFactorySettings) {
  SysSetup* s = YOZ::CYozSingleton<SysSetup>::Instance();
  // The start value is no possible index, so the check further down passes only if the call really
  // wrote one.
  int index = -5;
  std::string text;
  // These nodes are option lists: each needs at least one option and a current one whose text can
  // be read.
  for (const char* list : {"System|Language", "System|TimeFormat", "System|Audio|KeySound", "System|Audio|VolumeLevel",
                           "System|ProtectedMode|Mode", "PowerSetup|SaveMode", "Net|IP", "Communications|port",
                           "Communications|mode", "Communications|format", "InterSimulator|QCMode"}) {
    EXPECT_GT(s->GetCurOptCount(list), 0) << list;
    EXPECT_TRUE(s->GetCurOptStrValue(list, text)) << list;
  }
  EXPECT_TRUE(s->GetCurOptIndex("System|Language", index));
  // Index and text are checked together, so reordering the languages in the factory file shows up
  // here.
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(s->GetCurOptStrValue("System|Language", text));
  EXPECT_EQ(text, "En");
  // These are plain text nodes. Only their presence is checked; an empty value would pass as well.
  for (const char* key : {"Version", "SystemInfor|SystemID", "ReferenceRanges|current_set_animal",
                          "SysSetup|ReferenceRanges|tHbest", "Security|Login|SysPassword", "InterSimulator|Time",
                          "InterSimulator|Select", "SysConfig|Mac"})
    EXPECT_TRUE(s->GetStringNodeValue(key, text)) << key;
  SampleData* d = YOZ::CYozSingleton<SampleData>::Instance();
  for (const char* key : {"CalibrationInformation|RemainDays", "CalibrationInformation|RemainDaysOpen",
                          "CalibrationInformation|ShutDownTime", "CalibrationInformation|ChangeCalTime",
                          "BoardVersion|MainBoard|SoftWare", "BoardVersion|AnalogBoard|SoftWare"})
    EXPECT_TRUE(d->GetStringNodeValue(key, text)) << key;
}

TEST_F(XmlDocumentsTest, SecretDocumentsAreSavedOwnerOnly) {
  SysSetup* s = YOZ::CYozSingleton<SysSetup>::Instance();
  // The change is made between the two LockedSave calls, and the file is then written by the
  // explicit SaveFile.
  s->LockedSave(true);
  ASSERT_TRUE(s->SetStringNodeValue("Security|Login|SysPassword", "123456"));
  s->LockedSave(false);
  ASSERT_TRUE(s->SaveFile());
  struct stat st;
  ASSERT_EQ(stat(root_->Path("/home/quvo/data/SysSetup.xml").c_str(), &st), 0);
  // The mask keeps just the permission bits: 0600 lets the owner read and write and gives group
  // and others nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Reading the file back shows that the new value reached the disk and not only the document in
  // memory.
  EXPECT_NE(root_->Read("/home/quvo/data/SysSetup.xml").find("<SysPassword>123456</SysPassword>"), std::string::npos);

  SampleData* d = YOZ::CYozSingleton<SampleData>::Instance();
  ASSERT_TRUE(d->SetNumericalNodeValue<long>("CalibrationInformation|ShutDownTime", 1700000000L));
  ASSERT_TRUE(d->SaveFile());
  ASSERT_EQ(stat(root_->Path("/home/quvo/data/SampleData.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // it holds the cloud's IDs and keys
}

TEST_F(XmlDocumentsTest, StartUpTables) {
  // Sounds are picked by their index in this table, so a moved entry would play another sound;
  // fixed positions are compared for that reason.
  EXPECT_EQ(AppSound[0].file, "/home/quvo/sound/alarm.wav");
  EXPECT_EQ(AppSound[1].priority, 100);
  EXPECT_EQ(AppSound[2].duration, 1000);
  EXPECT_EQ(AppSound[4].file, "/home/quvo/sound/lo_lev.wav");
  // Each listed sound must also be present as a file, or its request would have nothing to play.
  for (const YOZ::SSoundConfigFile& s : AppSound) EXPECT_TRUE(root_->Exists(s.file)) << s.file;
  EXPECT_EQ(AppGPIO[6].path, "/sys/class/leds/SND_CTRL/brightness");
  // -1 marks a pin as not opened yet; 0 would not do, as it is a valid descriptor.
  for (const YOZ::SGPIOConfigFile& g : AppGPIO) EXPECT_EQ(g.fd, -1);
}

}  // namespace
