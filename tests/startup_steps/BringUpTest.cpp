// Bringing the working documents into use at start: first copies, version
// merges that keep the user's values inside the new factory structure, the
// reference ranges that revert, the staging document replaced in memory only,
// and the settings forced at every start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "CSqlite3DB.h"
#include "CaliDatabase.h"
#include "CSystemInit.h"
#include "CTinyXmlParser.h"
#include "CYozSingleton.h"
#include "HostClock.h"
#include "HostFile.h"
#include "StepsHarness.h"
#include "XmlDocuments.h"

using startup_test::Contains;
using startup_test::InChild;
using startup_test::JournalHas;

namespace {

// Both paths are written as the program names them. The TempRoot places them under its own
// directory, so the tests can write, read and stat them without touching the real /home/quvo.
const char kFactory[] = "/home/quvo/etc/SysSetup.xml";
const char kWorking[] = "/home/quvo/data/SysSetup.xml";

// Builds the field-selection block shared by the factory and the working text. Each switch starts
// at a value the bring-up has to change or judge, so an untouched block cannot pass for a
// processed one.
std::string PatientSelect(const std::string& firstGroupValue, const std::string& sex) {
  std::string s = "<PatientInforSelect>";
  // These sixteen stand at 1 whatever the arguments. HbType and VentMode are among those forced to
  // 0 at every start, so starting at 1 makes the forcing visible.
  for (const char* f : {"HbType", "PunctureSite", "Bypass", "O2Mode", "IERatio", "MVol", "LiterFlow", "TVol", "PS",
                        "Pplat", "PEEP", "Rate", "CPAP", "BiLevelPressure", "PIP", "VentMode"})
    s += std::string("<") + f + ">1</" + f + ">";
  // Ten of the eleven first-group switches share one value. Sex, the eleventh, has its own
  // argument so that a row can turn off just one switch.
  for (const char* f : {"OperatorID", "PatientID", "Temperature", "tHb", "FIO2", "RQ", "SampleID", "DateOfBirth",
                        "MCHC", "AnimalType"})
    s += std::string("<") + f + ">" + firstGroupValue + "</" + f + ">";
  // Info1All starts at 7, which is neither of the two results, so a 0 or 1 in the file afterwards
  // must have been worked out by the start-up step.
  s += "<Sex>" + sex + "</Sex><Info1All>7</Info1All></PatientInforSelect>";
  return s;
}

// The new factory default: version 2, one element renamed (Old -> Renamed),
// one added (NewKey), an option list with new texts and a third option.
std::string FactorySysSetup(const std::string& version = "2") {
  // Every value here differs from its counterpart in the working text where a merge has to choose:
  // Volume is 5 against 9, tHbest Low 1 against 11, pH Low 7.0 against 6.9. The checks search the
  // whole text for a fragment, so distinct numbers show which side won. CalibrationReport starts
  // at 1 so that its forced 0 can be seen.
  return "<?xml version=\"1.0\" ?>\n<SysSetup><Version>" + version +
         "</Version><SystemInfor><SystemID>F</SystemID></SystemInfor>"
         "<System><Volume>5</Volume><NewKey>fresh</NewKey><Renamed>factory</Renamed>"
         "<Lang CurrentOption=\"0\"><Opt0>NewA</Opt0><Opt1>NewB</Opt1><Opt2>NewC</Opt2></Lang></System>"
         "<ReferenceRanges><tHbest><Low>1</Low><High>2</High></tHbest><RIT><Low>3</Low></RIT>"
         "<pH><Low>7.0</Low><High>7.5</High></pH></ReferenceRanges>" +
         PatientSelect("1", "1") + "<Printer><CalibrationReport>1</CalibrationReport></Printer></SysSetup>\n";
}

// The user's working copy of version 1.
std::string WorkingSysSetup(const std::string& version = "1", const std::string& sex = "0") {
  // With the default arguments Sex is 0, so ten of the eleven first-group switches are on and
  // Info1All must come out as 0. The factory text has all eleven on and gives 1, so Info1All also
  // tells which document the result was built from.
  return "<?xml version=\"1.0\" ?>\n<SysSetup><Version>" + version +
         "</Version><SystemInfor><SystemID>W</SystemID></SystemInfor>"
         "<System><Volume>9</Volume><Old>user</Old>"
         "<Lang CurrentOption=\"1\"><Opt0>OldA</Opt0><Opt1>OldB</Opt1></Lang></System>"
         "<ReferenceRanges><tHbest><Low>11</Low><High>12</High></tHbest><RIT><Low>13</Low></RIT>"
         "<pH><Low>6.9</Low><High>7.6</High></pH></ReferenceRanges>" +
         PatientSelect("1", sex) + "<Printer><CalibrationReport>1</CalibrationReport></Printer></SysSetup>\n";
}

// One row of the matrix: what lies on disk before the step, and what the working copy and the
// command journal must and must not hold after it. The text fields count only when the flag before
// them is true.
struct Case {
  const char* name;
  bool factory;                      // factory default present
  std::string factoryText;
  bool working;                      // working copy present
  std::string workingText;
  std::vector<std::string> present;  // in the working copy afterwards
  std::vector<std::string> absent;
  std::vector<std::string> journal;  // command lines that must have run
  // Command lines that must not have run. They separate a first copy from a merge, since both can
  // leave the factory version number in the file.
  std::vector<std::string> noJournal;
};

class BringUpTest : public quvo_test::RootTest {};

// Runs the settings step over the combinations of factory and working copy. The version test is
// for difference, not for a higher number: factory 0.9 over working 1 merges just as 2 over 1
// does. Equal versions, or no factory default, leave the user's values and structure in place and
// journal neither cp line.
TEST_F(BringUpTest, SettingsDocumentMatrix) {
  // The two cp lines mark the two paths through the step. The first puts the factory file in place
  // of a working copy; the second sets the user's copy aside as SysSetup_tmp.xml before a merge.
  const std::string copyLine = "cp -rf /home/quvo/etc/SysSetup.xml /home/quvo/data/SysSetup.xml";
  const std::string asideLine = "cp -rf /home/quvo/data/SysSetup.xml /home/quvo/data/SysSetup_tmp.xml";
  // These hold in every row, also where no copy or merge takes place, because the settings are
  // forced after whichever path was taken. All three elements are 1 in both source texts.
  const std::vector<std::string> forced = {"<HbType>0</HbType>", "<VentMode>0</VentMode>",
                                           "<CalibrationReport>0</CalibrationReport>"};
  // In the merged row the absent list does as much work as the present one. The word "user" must
  // be gone because its element Old no longer exists in the new structure, and Low 11 and 13 must
  // be gone because the tHbest and RIT ranges revert, while the pH range keeps 6.9 and 7.6.
  std::vector<Case> cases = {
      {"missing working copy", true, FactorySysSetup(), false, "",
       {"<Version>2</Version>", "<NewKey>fresh</NewKey>", "<Info1All>1</Info1All>"}, {}, {copyLine}, {asideLine}},
      {"same version", true, FactorySysSetup("1"), true, WorkingSysSetup("1"),
       {"<Version>1</Version>", "<Volume>9</Volume>", "<Old>user</Old>", "<Low>11</Low>", "<Info1All>0</Info1All>"},
       {"NewKey"}, {}, {copyLine, asideLine}},
      {"new version merged", true, FactorySysSetup("2"), true, WorkingSysSetup("1"),
       {"<Version>2</Version>", "<Volume>9</Volume>",   // user value kept
        "<Renamed>factory</Renamed>",                  // renamed element: old value lost
        "<NewKey>fresh</NewKey>",                      // added element: factory value
        "<Lang CurrentOption=\"1\">", "<Opt0>OldA</Opt0>", "<Opt1>OldB</Opt1>", "<Opt2>NewC</Opt2>",
        "<tHbest>", "<Low>1</Low>", "<High>2</High>",  // reverted range
        "<Low>3</Low>",                                // reverted RIT
        "<Low>6.9</Low>", "<High>7.6</High>",          // surviving range
        "<SystemID>W</SystemID>", "<Info1All>0</Info1All>"},
       {"<Old>", "user", "<Low>11</Low>", "<Low>13</Low>", "NewA"}, {asideLine}, {copyLine}},
      {"older factory version also merges", true, FactorySysSetup("0.9"), true, WorkingSysSetup("1"),
       {"<Version>0.9</Version>", "<Volume>9</Volume>"}, {"<Old>"}, {asideLine}, {}},
      // Kept aside (see UnreadableWorkingCopiesAreKeptAside), then a first copy.
      {"unparseable working copy", true, FactorySysSetup("2"), true, "<SysSetup><Version>1</Vers",
       {"<Version>2</Version>", "<Volume>5</Volume>", "<NewKey>fresh</NewKey>", "<Info1All>1</Info1All>"}, {},
       {copyLine}, {asideLine}},
      {"missing factory default", false, "", true, WorkingSysSetup("1"),
       {"<Version>1</Version>", "<Old>user</Old>", "<Low>11</Low>"}, {"NewKey"}, {}, {copyLine, asideLine}},
  };
  // A new root for each row keeps files and commands apart. The second row, for example, forbids
  // the very copy line that the first row requires, so nothing may carry over between them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quvo_test::TempRoot root;
    root.MakeDir("/home/quvo/data");
    if (c.factory) root.Write(kFactory, c.factoryText);
    if (c.working) root.Write(kWorking, c.workingText);
    // The step runs in a child process so that a document singleton loaded for one row is not
    // still in memory for the next. The checks below therefore rely on what reached the disk and
    // the journal.
    InChild([] { CSystemInit::SysSetupFileInit(); });
    // Fatal on purpose: the fragment checks below mean nothing without a file, and the absent ones
    // would pass on an empty text.
    ASSERT_TRUE(root.Exists(kWorking));
    std::string text = root.Read(kWorking);
    for (const std::string& p : c.present) EXPECT_TRUE(Contains(text, p)) << p << "\n" << text;
    for (const std::string& p : c.absent) EXPECT_FALSE(Contains(text, p)) << p << "\n" << text;
    for (const std::string& p : forced) EXPECT_TRUE(Contains(text, p)) << p << "\n" << text;
    for (const std::string& l : c.journal) EXPECT_TRUE(JournalHas(l)) << l;
    for (const std::string& l : c.noJournal) EXPECT_FALSE(JournalHas(l)) << l;
    // The copy set aside for a merge is temporary and must be removed once the merge is done. Rows
    // that never merge must not leave one either.
    EXPECT_FALSE(root.Exists("/home/quvo/data/SysSetup_tmp.xml"));
  }
}

// Info1All is 1 only when all eleven first-group switches are exactly 1. One switch off gives 0,
// the ten others off give 0, and a Sex of "x" gives 0 as well, so a value that is not a number
// does not count as on.
TEST_F(BringUpTest, InfoAllFollowsTheElevenFirstGroupSwitches) {
  struct Row {
    std::string firstGroup, sex;
    const char* expect;
  } rows[] = {{"1", "1", "<Info1All>1</Info1All>"}, {"1", "0", "<Info1All>0</Info1All>"},
              {"0", "1", "<Info1All>0</Info1All>"}, {"1", "x", "<Info1All>0</Info1All>"}};
  for (const Row& r : rows) {
    quvo_test::TempRoot root;
    // The text built with the defaults holds the block for ("1", "0"), and exactly that block is
    // searched for and swapped. If the defaults of WorkingSysSetup change, the search must change
    // with them: find would return npos and replace would throw.
    std::string doc = WorkingSysSetup("1");
    std::string from = PatientSelect("1", "0");
    doc.replace(doc.find(from), from.size(), PatientSelect(r.firstGroup, r.sex));
    // Both documents carry version 1, so no merge takes place and the result is computed from the
    // working copy's own switches.
    root.Write(kFactory, FactorySysSetup("1"));
    root.Write(kWorking, doc);
    InChild([] { CSystemInit::SysSetupFileInit(); });
    EXPECT_TRUE(Contains(root.Read(kWorking), r.expect)) << r.firstGroup << r.sex;
  }
}

// For the staging document a new factory version replaces what the program holds in memory, while
// the old file stays on disk unchanged. It is not merged as the settings are: Keep disappears from
// memory instead of surviving.
TEST_F(BringUpTest, StagingDocumentReplacedInMemoryButNotOnDisk) {
  const std::string oldText =
      "<?xml version=\"1.0\" ?>\n<TempData><Version>1</Version><Keep>old</Keep></TempData>\n";
  root_.Write("/home/quvo/etc/TempData.xml",
              "<?xml version=\"1.0\" ?>\n<TempData><Version>2</Version><Fresh>new</Fresh></TempData>\n");
  root_.Write("/home/quvo/data/TempData.xml", oldText);
  // The memory checks have to run inside the child, since the TempData singleton that the step
  // filled exists only in that process. The parent can judge only the file and the journal.
  InChild([] {
    CSystemInit::TempDataFileInit();
    TempData* t = YOZ::CYozSingleton<TempData>::Instance();
    std::string v;
    EXPECT_TRUE(t->GetStringNodeValue("Version", v));
    EXPECT_EQ(v, "2");
    EXPECT_TRUE(t->GetStringNodeValue("Fresh", v));
    EXPECT_FALSE(t->GetStringNodeValue("Keep", v));
  });
  // The comparison is byte for byte, so saving the document again with its old content but another
  // layout would fail here too.
  EXPECT_EQ(root_.Read("/home/quvo/data/TempData.xml"), oldText);
  EXPECT_FALSE(startup_test::JournalHas("cp -rf /home/quvo/etc/TempData.xml /home/quvo/data/TempData.xml"));
}

// The merge takes its structure from the factory file and its counters from the user's: Runs stays
// at 41 instead of the factory 0, New arrives with 0, and Version becomes 2.
TEST_F(BringUpTest, StatisticsMergeKeepsCountersAndSameVersionWritesNothing) {
  root_.Write("/home/quvo/etc/DataStatistics.xml",
              "<?xml version=\"1.0\" ?>\n<DataStatistics><Version>2</Version><Runs>0</Runs><New>0</New>"
              "</DataStatistics>\n");
  root_.Write("/home/quvo/data/DataStatistics.xml",
              "<?xml version=\"1.0\" ?>\n<DataStatistics><Version>1</Version><Runs>41</Runs></DataStatistics>\n");
  InChild([] { CSystemInit::DataStatisticsFileInit(); });
  std::string merged = root_.Read("/home/quvo/data/DataStatistics.xml");
  EXPECT_TRUE(Contains(merged, "<Runs>41</Runs>")) << merged;
  EXPECT_TRUE(Contains(merged, "<New>0</New>"));
  EXPECT_TRUE(Contains(merged, "<Version>2</Version>"));
  EXPECT_TRUE(startup_test::JournalHas(
      "cp -rf /home/quvo/data/DataStatistics.xml /home/quvo/data/DataStatistics_tmp.xml"));
  // A second start with equal versions leaves the file byte for byte.
  InChild([] { CSystemInit::DataStatisticsFileInit(); });
  // After the first run the working copy carries version 2 like the factory file, so the second
  // run must find nothing to merge.
  EXPECT_EQ(root_.Read("/home/quvo/data/DataStatistics.xml"), merged);
}

// In this merge the remaining uses come from neither document. The barcode is looked up in the
// CaliDB table: PACK1 is listed with 37 uses and gets 37, while OTHER is not listed and gets 0.
// The 5 in the working copy is dropped both times.
TEST_F(BringUpTest, SampleDataMergeTakesRemainingUsesFromThePackRegister) {
  const char* factory =
      "<?xml version=\"1.0\" ?>\n<SampleData><Version>2</Version><CalibrationInformation>"
      "<Barcode></Barcode><RemainTimesOpen>0</RemainTimesOpen></CalibrationInformation>"
      "<Accession><Sample>0</Sample></Accession></SampleData>\n";
  struct Row {
    const char* barcode;
    const char* expect;
  } rows[] = {{"PACK1", "<RemainTimesOpen>37</RemainTimesOpen>"}, {"OTHER", "<RemainTimesOpen>0</RemainTimesOpen>"}};
  for (const Row& r : rows) {
    quvo_test::TempRoot root;
    root.Write("/home/quvo/etc/SampleData.xml", factory);
    root.Write("/home/quvo/data/SampleData.xml",
               std::string("<?xml version=\"1.0\" ?>\n<SampleData><Version>1</Version><CalibrationInformation>"
                           "<Barcode>") +
                   r.barcode +
                   "</Barcode><RemainTimesOpen>5</RemainTimesOpen></CalibrationInformation>"
                   "<Accession><Sample>812</Sample></Accession></SampleData>\n");
    InChild([] {
      // The database must be open and filled before the step, because the step queries it while
      // merging. Opening it in the child keeps each row on the file below its own root.
      objDB.Open("/home/quvo/data/information.db");
      objDB.ExecSQL("CREATE TABLE CaliDB (Barcode TEXT, Times TEXT, Days TEXT)");
      objDB.ExecSQL("INSERT INTO CaliDB VALUES ('PACK1', '37', '12')");
      CSystemInit::SampleDataFileInit();
    });
    std::string text = root.Read("/home/quvo/data/SampleData.xml");
    EXPECT_TRUE(Contains(text, r.expect)) << text;
    EXPECT_TRUE(Contains(text, "<Sample>812</Sample>")) << "serial counters survive";
    EXPECT_FALSE(root.Exists("/home/quvo/data/SampleData_tmp.xml"));
  }
}

// Without a working SampleData.xml the step makes a first copy and then refills the database from
// two backups: pack barcodes kept in TempData.xml and card numbers kept in a text file. Both
// backups are used up by this, so the test also checks that they are emptied or removed.
TEST_F(BringUpTest, SampleDataFirstCopyRestoresPacksAndTheCardBackupIsConsumed) {
  root_.Stage("/home/quvo/etc/SampleData.xml");
  root_.Write("/home/quvo/data/TempData.xml",
              "<?xml version=\"1.0\" ?>\n<TempData><Version>1</Version><CalibrationInfoBackups><BarCodeBak>"
              "<BarCode0>P-A</BarCode0><BarCode1>P-B</BarCode1><BarCode2></BarCode2></BarCodeBak>"
              "<CalibrationCount>2</CalibrationCount></CalibrationInfoBackups>"
              "<CaliDB><tablehead><Opt0>Barcode</Opt0><Opt1>Times</Opt1><Opt2>Days</Opt2></tablehead>"
              "<tablename/><tableparas/><Barcode/><Times/><Days/></CaliDB>"
              "<TestCardDB><tablehead><Opt0>TestCardID</Opt0></tablehead><tablename/><tableparas/>"
              "<TestCardID/></TestCardDB></TempData>\n");
  // Each card stands on its own line, closed by a semicolon and CR LF. Two lines must give two
  // table rows, and the stored number must not include the semicolon or the line end.
  root_.Write("/home/quvo/data/TestCardBackup.txt", "CARD0000000000001;\r\nCARD0000000000002;\r\n");
  InChild([] {
    // No table is created here, unlike in the merge test, so the rows read below have to come from
    // the step itself.
    objDB.Open("/home/quvo/data/information.db");
    CSystemInit::SampleDataFileInit();
    YOZ::CSqlite3Table cards = objDB.QuerySQL("SELECT TestCardID FROM TestCardDB");
    EXPECT_EQ(cards.GetRowCount(), 2);
    // The count check above is not fatal, so this guard keeps the test from reading a second row
    // that may not exist. Rows count from 0, which makes row 1 the second card.
    if (cards.GetRowCount() == 2) {
      cards.GoRow(1);
      EXPECT_STREQ(cards.GetStringValue(0), "CARD0000000000002");
    }
    int times = 0, days = 0;
    // Cali_query returns 1 for a barcode it finds and 0 for one it does not. P-B is the second of
    // the two backed-up packs, so finding it shows that the restore went past the first; P-C was
    // never in the backup.
    EXPECT_EQ(database::CaliDatabase::Cali_query("P-B", times, days), 1);
    EXPECT_EQ(database::CaliDatabase::Cali_query("P-C", times, days), 0);
  });
  EXPECT_TRUE(startup_test::JournalHas("cp -rf /home/quvo/etc/SampleData.xml /home/quvo/data/SampleData.xml"));
  EXPECT_TRUE(root_.Exists("/home/quvo/data/SampleData.xml"));
  EXPECT_FALSE(root_.Exists("/home/quvo/data/TestCardBackup.txt"));
  // The count falls from 2 to 0 on disk, which marks the pack backup as used, just as the deleted
  // text file does for the cards.
  EXPECT_TRUE(Contains(root_.Read("/home/quvo/data/TempData.xml"), "<CalibrationCount>0</CalibrationCount>"));
}

// Runs the same damage through six documents, since each has its own init function. The damaged
// file must survive unchanged under a dated name, the console must say so, and a loadable factory
// copy must stand in its place.
TEST_F(BringUpTest, UnreadableWorkingCopiesAreKeptAside) {
  struct Doc {
    const char* name;
    void (*init)();
  } docs[] = {
      {"SystemConfig", CSystemInit::SystemConfigFileInit}, {"MacTable", CSystemInit::MacTableInit},
      {"SysSetup", CSystemInit::SysSetupFileInit},         {"TempData", CSystemInit::TempDataFileInit},
      {"SampleData", CSystemInit::SampleDataFileInit},     {"DataStatistics", CSystemInit::DataStatisticsFileInit},
  };
  for (const Doc& d : docs) {
    SCOPED_TRACE(d.name);
    quvo_test::TempRoot root(false);
    root.Stage("/home/quvo/etc");
    const std::string working = std::string("/home/quvo/data/") + d.name + ".xml";
    // The suffix is the frozen clock below written as year, month, day, hour, minute and second:
    // 2024-03-07 09:15:02 gives 20240307091502.
    const std::string aside = working + ".unreadable-20240307091502";
    // A torn copy: the text that once followed a stray 0xF0 byte.
    const std::string broken = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<") + d.name +
                               "><Version>1</Version><Lot>\xF0</Lot></" + d.name + ">\n";
    root.Write(working, broken);
    ::chmod(root.Path(working).c_str(), 0644);
    // Time zone and clock are set inside the child, so neither leaks into later tests. UTC is
    // needed because the name of the kept file must not depend on the zone of the machine running
    // the test.
    InChild([&] {
      ::setenv("TZ", "UTC", 1);
      ::tzset();
      host::Clock::Freeze(1709802902);  // 2024-03-07 09:15:02 UTC
      // Capturing has to begin before the step runs, as the message is written during it. The text
      // is compared with both full paths, so the notice must name the program's paths and not
      // those of the temporary root.
      testing::internal::CaptureStderr();
      d.init();
      std::string err = testing::internal::GetCapturedStderr();
      EXPECT_TRUE(Contains(err, "start-up: " + working + " does not load; kept as " + aside +
                                    ", the factory copy takes its place\n"))
          << err;
    });
    ASSERT_TRUE(root.Exists(aside));
    EXPECT_EQ(root.Read(aside), broken);
    struct stat st;
    ASSERT_EQ(::stat(root.Path(aside).c_str(), &st), 0);
    // The file was written with mode 0644 and must come out as 0600, readable by its owner alone.
    // The mask 0777 drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The factory copy took the working copy's place.
    YOZ::CTinyXmlParser reread('|');
    // The new copy is loaded with the program's own parser, so this checks that the program can
    // use it and not merely that a file exists.
    EXPECT_TRUE(reread.LoadFromFile(working));
    EXPECT_NE(root.Read(working), broken);
  }
  // A working copy that loads is left where it is.
  quvo_test::TempRoot root(false);
  root.Stage("/home/quvo/etc");
  root.Write("/home/quvo/data/SampleData.xml", root.Read("/home/quvo/etc/SampleData.xml"));
  InChild([] { CSystemInit::SampleDataFileInit(); });
  // Comparing the whole directory listing rules out a kept-aside file, a leftover temporary copy
  // and any other by-product at once.
  EXPECT_EQ(host::ListDir("/home/quvo/data"), std::vector<std::string>{"SampleData.xml"});
}

// Brings the complete factory tree into an empty data directory. TempDataFileInit comes before
// SampleDataFileInit, whose first copy reads the backups held in TempData.xml.
TEST_F(BringUpTest, FactoryTreeBringsUpFromNothing) {
  root_.Stage("/home/quvo/etc");
  root_.MakeDir("/home/quvo/data");
  InChild([] {
    CSystemInit::SystemConfigFileInit();
    CSystemInit::MacTableInit();
    CSystemInit::SysSetupFileInit();
    CSystemInit::DmsConfigInit();
    CSystemInit::TempDataFileInit();
    CSystemInit::SampleDataFileInit();
    CSystemInit::DataStatisticsFileInit();
  });
  for (const char* f : {"SystemConfig", "MacTable", "SysSetup", "TempData", "SampleData", "DataStatistics"})
    EXPECT_TRUE(root_.Exists(std::string("/home/quvo/data/") + f + ".xml")) << f;
  // The two blanks between the paths belong to the expected command line; the other copy commands
  // have one.
  EXPECT_TRUE(JournalHas("cp -rf /home/quvo/etc/SystemConfig.xml  /home/quvo/data/SystemConfig.xml"));
  EXPECT_TRUE(JournalHas("mkdir -p /home/quvo/data/dms_config/"));
  EXPECT_TRUE(root_.Exists("/home/quvo/data/dms_config/DMSSettingPack.xml"));
  // The forced settings reached the first copy of the settings.
  EXPECT_TRUE(Contains(root_.Read(kWorking), "<CalibrationReport>0</CalibrationReport>"));
}

// The two steps follow opposite rules. SystemConfig.xml is copied only when it is missing, so even
// a short file of the user's without a Version stays; the setting pack is replaced at every start,
// while another file beside it is left alone.
TEST_F(BringUpTest, WorkingSystemConfigIsNeverOverwrittenAndPacksAlwaysAre) {
  root_.Stage("/home/quvo/etc");
  root_.Write("/home/quvo/data/SystemConfig.xml", "<SystemConfig><Mine>1</Mine></SystemConfig>");
  root_.Write("/home/quvo/data/dms_config/DMSSettingPack.xml", "stale");
  root_.Write("/home/quvo/data/dms_config/Extra.xml", "mine");
  InChild([] {
    CSystemInit::SystemConfigFileInit();
    CSystemInit::DmsConfigInit();
  });
  EXPECT_EQ(root_.Read("/home/quvo/data/SystemConfig.xml"), "<SystemConfig><Mine>1</Mine></SystemConfig>");
  EXPECT_EQ(root_.Read("/home/quvo/data/dms_config/DMSSettingPack.xml"),
            root_.Read("/home/quvo/etc/dms_config/DMSSettingPack.xml"));
  EXPECT_EQ(root_.Read("/home/quvo/data/dms_config/Extra.xml"), "mine");
}

}  // namespace
