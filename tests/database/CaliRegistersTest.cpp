// The used-card and calibrant-pack registers on a real database: card ids,
// the blank card field, the manufacturer's operator, the 5000-card and
// 10-pack limits, and the backups and restores around a data clearing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "CSqlite3DB.h"
#include "CSystemInit.h"
#include "CYozSingleton.h"
#include "CaliDatabase.h"
#include "CalverDatabase.h"
#include "ErrorDatabase.h"
#include "HostFault.h"
#include "LiquidCtlDatabase.h"
#include "NoteDatabase.h"
#include "PatientDatDatabase.h"
#include "ProficiencyDatabase.h"
#include "SimulatorDatabase.h"
#include "HostFile.h"
#include "StoreFixture.h"
#include "XmlDocuments.h"

namespace {

using database::CaliDatabase;
using quvo_test::InChild;
using store_test::Column;
using store_test::Count;

// A 282-character card code with the given serial (12 characters at 269) and
// the 5-character field at 262.
std::string Card(const std::string& serial, const std::string& field = "00001", size_t length = 282) {
  std::string code(length, '7');
  // The field fills positions 262 to 266 and the serial 269 to 280. At the 281 length used below
  // both still fit, so such a code lacks only its last character. The serial must have exactly 12
  // characters and the field 5, or replace changes the total length.
  if (length > 266) code.replace(262, 5, field);
  if (length > 280) code.replace(269, 12, serial);
  return code;
}

// The register takes its card from SampleData and not from an argument, so the barcode is set
// first. The insert's answer is dropped here; a case that needs it calls TestCardDB_insert
// directly.
void Insert(const std::string& barcode) {
  YOZ::CYozSingleton<SampleData>::Instance()->SetStringNodeValue("CartridgeInformation|Barcode", barcode);
  CaliDatabase::TestCardDB_insert();
}
// Answers 1 for a card that is refused, 0 for one that is not and -1 when the register could not
// be read. The barcode stays behind in SampleData, so a direct insert afterwards would take this
// card.
int Used(const std::string& barcode) {
  YOZ::CYozSingleton<SampleData>::Instance()->SetStringNodeValue("CartridgeInformation|Barcode", barcode);
  return CaliDatabase::TestCardID_query();
}
void Operator(const std::string& id) {
  YOZ::CYozSingleton<SysSetup>::Instance()->SetStringNodeValue("Security|Login|OperatorID", id);
}
std::string Staged(const std::string& key) {
  std::string v = "<missing>";
  YOZ::CYozSingleton<TempData>::Instance()->GetStringNodeValue(key, v);
  return v;
}

class CaliRegistersTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    for (const char* f : {"TempData", "SampleData", "SysSetup"}) {
      const std::string etc = std::string("/home/quvo/etc/") + f + ".xml";
      root_.Stage(etc);
      root_.Write(std::string("/home/quvo/data/") + f + ".xml", root_.Read(etc));
    }
  }
};

TEST_F(CaliRegistersTest, CardIdsAndWhichCardsTheRegisterCovers) {
  // The id is the serial followed by the field: SERIAL000042 and 00001 give SERIAL00004200001. A
  // code of 281 characters gives an empty id although it holds both parts, so the length decides
  // and not the content.
  EXPECT_EQ(CaliDatabase::CardID(Card("SERIAL000042")), "SERIAL00004200001");
  EXPECT_EQ(CaliDatabase::CardID(Card("SERIAL000042", "00001", 281)), "");
  EXPECT_EQ(CaliDatabase::CardID(std::string(228, '1')), "");
  InChild([] {
    store_test::OpenDb();
    Operator("op1");
    const std::string card = Card("SERIAL000042");
    EXPECT_EQ(Used(card), 0) << "not run yet";
    Insert(card);
    EXPECT_EQ(Staged("TestCardDB|TestCardID"), "SERIAL00004200001");
    EXPECT_EQ(Column("TestCardDB", "TestCardID"), (std::vector<std::string>{"SERIAL00004200001"}));
    EXPECT_EQ(Used(card), 1) << "refused once it reached its calibrating stage";
    // Another card whose id differs only in the field is a different card.
    EXPECT_EQ(Used(Card("SERIAL000042", "00002")), 0);

    // 281 characters: no id, never registered nor refused.
    const std::string short_code = card.substr(0, 281);
    Insert(short_code);
    Insert(short_code);
    EXPECT_EQ(Count("TestCardDB"), 1);
    EXPECT_EQ(Used(short_code), 0);

    // The blank field: staged, never stored, never refused.
    const std::string blank = Card("BLANKCARD001", "00000");
    Insert(blank);
    // The id is built and staged even for a blank field, so a staged id is no proof that a row was
    // written: the count stays at 1 after both inserts.
    EXPECT_EQ(Staged("TestCardDB|TestCardID"), "BLANKCARD00100000");
    Insert(blank);
    EXPECT_EQ(Count("TestCardDB"), 1);
    EXPECT_EQ(Used(blank), 0);

    // The manufacturer's operator is never refused; its card is registered
    // again.
    Operator("mfrs");
    EXPECT_EQ(Used(card), 0);
    Insert(card);
    // The same id now stands in two rows, so the table does not keep ids unique. Back under op1
    // the card is refused again: the exemption belongs to the operator at the time of the query,
    // not to the row.
    EXPECT_EQ(Count("TestCardDB"), 2);
    Operator("op1");
    EXPECT_EQ(Used(card), 1);
  });
}

TEST_F(CaliRegistersTest, AtFiveThousandCardsTheFirstIdGoesWithAllItsRows) {
  InChild([] {
    store_test::OpenDb();
    Operator("mfrs");
    // Made through the register, then filled directly.
    Insert(Card("FIRST0000001"));
    // The manufacturer's operator lets the same card in twice, which gives the first id two rows.
    // With the 4998 fillers, FILL100000 to FILL104997, that makes exactly 5000.
    Insert(Card("FIRST0000001"));
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 4998; ++i) rows.push_back({"FILL" + std::to_string(100000 + i)});
    store_test::Seed("TestCardDB", rows);
    ASSERT_EQ(Count("TestCardDB"), 5000);
    Operator("op1");
    // The register is full, so the oldest id makes room, and it is removed by id rather than by
    // row: 5000 - 2 + 1 leaves 4999.
    Insert(Card("NEXT00000001"));
    EXPECT_EQ(Count("TestCardDB"), 4999) << "both rows of the first id went";
    EXPECT_EQ(Used(Card("FIRST0000001")), 0);
    EXPECT_EQ(Used(Card("NEXT00000001")), 1);
    // At 4999 there is room, so this card removes nothing and brings the count to 5000. The next
    // one pushes out FILL100000, which has a single row, so the count holds and FILL100001 becomes
    // the first.
    Insert(Card("NEXT00000002"));
    EXPECT_EQ(Count("TestCardDB"), 5000);
    Insert(Card("NEXT00000003"));
    EXPECT_EQ(Count("TestCardDB"), 5000) << "from now on each card pushes out the oldest";
    const std::vector<std::string> ids = Column("TestCardDB", "TestCardID");
    EXPECT_EQ(ids.front(), "FILL100001");
    EXPECT_EQ(ids.back(), "NEXT0000000300001");
  });
}

TEST_F(CaliRegistersTest, PackRegisterKeepsTheTenPacksAddedLast) {
  InChild([] {
    store_test::OpenDb();
    // No pack below has -7 as a counter, so an output written by mistake would be seen. A caller
    // must look at the answer before it uses the two counters.
    int times = -7, days = -7;
    EXPECT_EQ(CaliDatabase::Cali_query("PACK-A", times, days), 0);
    EXPECT_EQ(times, -7) << "outputs untouched when not registered";
    EXPECT_EQ(days, -7);
    // Each pair of counters points to its pack: PACK-3 gets 100 - 3 = 97 and 200 + 3 = 203, and
    // the pack staged last is PACK-9 with 91 and 209.
    for (int i = 0; i < 10; ++i) CaliDatabase::Cali_insert("PACK-" + std::to_string(i), 100 - i, 200 + i);
    EXPECT_EQ(Staged("CaliDB|Barcode"), "PACK-9");
    EXPECT_EQ(Staged("CaliDB|Times"), "91");
    EXPECT_EQ(Staged("CaliDB|Days"), "209");
    // A registered pack is never added twice, whatever its counters.
    CaliDatabase::Cali_insert("PACK-3", 1, 1);
    ASSERT_EQ(CaliDatabase::Cali_query("PACK-3", times, days), 1);
    EXPECT_EQ(times, 97);
    EXPECT_EQ(days, 203);
    EXPECT_EQ(Count("CaliDB"), 10);
    CaliDatabase::Cali_insert("PACK-10", 50, 30);
    EXPECT_EQ(Count("CaliDB"), 10);
    EXPECT_EQ(CaliDatabase::Cali_query("PACK-0", times, days), 0) << "the eleventh pack drops the first";
    EXPECT_EQ(Column("CaliDB", "Barcode").front(), "PACK-1");
    // Update: sets the counters of a registered pack, adds an unknown one.
    CaliDatabase::Cali_update("PACK-5", 12, -3);
    ASSERT_EQ(CaliDatabase::Cali_query("PACK-5", times, days), 1);
    EXPECT_EQ(times, 12);
    EXPECT_EQ(days, -3);
    CaliDatabase::Cali_update("PACK-NEW", 25, 60);
    ASSERT_EQ(CaliDatabase::Cali_query("PACK-NEW", times, days), 1);
    EXPECT_EQ(times, 25);
    EXPECT_EQ(Count("CaliDB"), 10);
    // Adding through an update also obeys the limit of ten: PACK-NEW pushed out PACK-1. The update
    // of PACK-5 before it had pushed out nothing, because that pack was already registered.
    EXPECT_EQ(Column("CaliDB", "Barcode").front(), "PACK-2");
    // A barcode that would end the statement is only a value.
    CaliDatabase::Cali_update("X'; DROP TABLE CaliDB; --", 1, 2);
    EXPECT_EQ(CaliDatabase::Cali_query("X'; DROP TABLE CaliDB; --", times, days), 1);
    // Dropped, the table comes back at the next insert.
    CaliDatabase::Cali_delDB();
    // Count answers -1 for a table that does not exist, as opposed to 0 for an empty one.
    EXPECT_EQ(Count("CaliDB"), -1);
    CaliDatabase::Cali_insert("PACK-Z", 3, 4);
    EXPECT_EQ(Column("CaliDB", "Barcode"), (std::vector<std::string>{"PACK-Z"}));
  });
}

TEST_F(CaliRegistersTest, ClearingRoundTripRegistersThePacksAndRefusesTheCardAgain) {
  const std::string card = Card("ROUNDTRIP001");
  InChild([&] {
    store_test::OpenDb();
    Operator("op1");
    for (const char* p : {"PK-1", "PK-2", "PK-3"}) CaliDatabase::Cali_insert(p, 77, 88);
    Insert(card);
    Insert(Card("ROUNDTRIP002"));
    // Both backups have to be written while the database still exists, since it is deleted below.
    // The packs go into TempData and the cards into a text file of their own.
    CaliDatabase::CaliDBInfoBackups();
    CaliDatabase::TestCardDBBackups();
  });
  EXPECT_EQ(root_.Read("/home/quvo/data/TestCardBackup.txt"),
            "ROUNDTRIP00100001;\r\nROUNDTRIP00200001;\r\n");
  const std::string temp = root_.Read("/home/quvo/data/TempData.xml");
  EXPECT_NE(temp.find("<CalibrationCount>3</CalibrationCount>"), std::string::npos);
  // The barcode nodes are numbered from 0, so the third of three packs is BarCode2.
  EXPECT_NE(temp.find("<BarCode2>PK-3</BarCode2>"), std::string::npos);
  // The clearing: database and working SampleData go, TempData stays.
  ASSERT_EQ(::unlink(root_.Path("/home/quvo/data/information.db").c_str()), 0);
  ASSERT_EQ(::unlink(root_.Path("/home/quvo/data/SampleData.xml").c_str()), 0);
  InChild([&] {
    store_test::OpenDb();
    // With SampleData.xml gone, this step brings both registers back. The database is opened first
    // because the packs and cards are restored into it.
    CSystemInit::SampleDataFileInit();
    int times = 0, days = -1;
    for (const char* p : {"PK-1", "PK-2", "PK-3"}) {
      ASSERT_EQ(CaliDatabase::Cali_query(p, times, days), 1) << p;
      // The counters 77 and 88 do not survive the clearing. Every pack comes back with the number
      // of packs restored, here 3, as its times and with 0 days, so these values must not be taken
      // for the pack's own.
      EXPECT_EQ(times, 3) << "placeholder: the number restored";
      EXPECT_EQ(days, 0);
    }
    Operator("op1");
    EXPECT_EQ(Used(card), 1) << "a card run before the clearing is refused again";
  });
  // The restore uses up its backup: the text file is gone and the count is back at 0, so nothing
  // is left for a second restore.
  EXPECT_FALSE(root_.Exists("/home/quvo/data/TestCardBackup.txt"));
  EXPECT_NE(root_.Read("/home/quvo/data/TempData.xml").find("<CalibrationCount>0</CalibrationCount>"),
            std::string::npos);
}

TEST_F(CaliRegistersTest, EmptyRegistersWriteNoBackup) {
  InChild([] {
    store_test::OpenDb();
    CaliDatabase::_CreateTables();
    // No backup made this 4. Both tables are empty, so if CaliDBInfoBackups wrote its own count
    // the node would show 0 instead.
    YOZ::CYozSingleton<TempData>::Instance()->SetNumericalNodeValue<int>("CalibrationInfoBackups|CalibrationCount", 4);
    CaliDatabase::CaliDBInfoBackups();
    CaliDatabase::TestCardDBBackups();
    int n = -1;
    YOZ::CYozSingleton<TempData>::Instance()->GetNumericalNodeValue<int>("CalibrationInfoBackups|CalibrationCount", n);
    EXPECT_EQ(n, 4) << "an empty pack register leaves the count as it was";
    EXPECT_EQ(store_test::Columns("CaliDB"), (std::vector<std::string>{"Barcode", "Times", "Days"}));
    EXPECT_EQ(store_test::Columns("TestCardDB"), (std::vector<std::string>{"TestCardID"}));
  });
  EXPECT_FALSE(root_.Exists("/home/quvo/data/TestCardBackup.txt"));
}

// Every caller of the record store on the run roads says when its write or
// read failed, through the store's fault points; once the store is back the
// same call succeeds. A used card is never read as unused.
struct CallerCase {
  const char* what;
  // The store operation that fails, record-write or record-read. Because they are separate, a case
  // can fail the write and still read the table to see that nothing was stored.
  const char* point;
  bool (*failed)();     // the call with the store failing: true when it said so
  bool (*succeeds)();   // the same call with the store back
};

// True only for the answer 1. Both 0, not registered, and -1, not readable, give false, so this
// cannot prove a pack absent while reads are failing.
bool PackKnown(const char* barcode) {
  int t = 0, d = 0;
  return CaliDatabase::Cali_query(barcode, t, d) == 1;
}
bool PatientStored() {
  return database::PatientDatDatabase::patientdat_insert();
}

// The cases share one database and build on each other: the used card check needs SERIAL000001
// from the first case, the counters and query cases need PK-NEW, and the patient delete needs the
// one sample stored just before it. Moving or dropping a case can break those after it.
const CallerCase kCallers[] = {
    {"card register", "record-write", [] { Insert(Card("SERIAL000001")); return Used(Card("SERIAL000001")) == 0; },
     [] { Insert(Card("SERIAL000001")); return Used(Card("SERIAL000001")) == 1; }},
    {"card register answer", "record-write",
     [] {
       // This barcode stays in SampleData after the failed insert, and the second call relies on
       // it: it inserts again without naming a card.
       YOZ::CYozSingleton<SampleData>::Instance()->SetStringNodeValue("CartridgeInformation|Barcode",
                                                                     Card("SERIAL000002"));
       return !CaliDatabase::TestCardDB_insert();
     },
     [] { return CaliDatabase::TestCardDB_insert(); }},
    {"used card check", "record-read", [] { return Used(Card("SERIAL000001")) == -1; },
     [] { return Used(Card("SERIAL000001")) == 1; }},
    {"pack record", "record-write", [] { return !CaliDatabase::Cali_insert("PK-NEW", 100, 30) && !PackKnown("PK-NEW"); },
     [] { return CaliDatabase::Cali_insert("PK-NEW", 100, 30) && PackKnown("PK-NEW"); }},
    {"pack record, register unread", "record-read", [] { return !CaliDatabase::Cali_insert("PK-2ND", 100, 30); },
     [] { return CaliDatabase::Cali_insert("PK-2ND", 100, 30); }},
    {"pack counters", "record-write", [] { return !CaliDatabase::Cali_update("PK-NEW", 99, 30); },
     [] { return CaliDatabase::Cali_update("PK-NEW", 99, 30); }},
    {"pack query", "record-read",
     [] {
       int t = 0, d = 0;
       // The -1 keeps a failed read apart from 0, a pack that is not registered.
       return CaliDatabase::Cali_query("PK-NEW", t, d) == -1;
     },
     [] { return PackKnown("PK-NEW"); }},
    {"event entry", "record-write", [] { return !database::NoteDatabase::Note_insert(); },
     [] { return database::NoteDatabase::Note_insert(); }},
    {"error entry", "record-write", [] { return !database::ErrorDatabase::Error_insert(); },
     [] { return database::ErrorDatabase::Error_insert(); }},
    {"patient sample", "record-write", [] { return !PatientStored(); }, [] { return PatientStored(); }},
    {"patient delete", "record-write",
     [] { return !database::PatientDatDatabase::delete_patdat_item("1") && Count("PatientMeasureDB") == 1; },
     [] { return database::PatientDatDatabase::delete_patdat_item("1") && Count("PatientMeasureDB") == 0; }},
    {"simulator check", "record-write", [] { return !database::SimulatorDatabase::Simulator_insert(); },
     [] { return database::SimulatorDatabase::Simulator_insert(); }},
    {"liquid QC", "record-write", [] { return !database::LiquidCtlDatabase::liquidctl_insert(); },
     [] { return database::LiquidCtlDatabase::liquidctl_insert(); }},
    {"calibration verification", "record-write", [] { return !database::CalverDatabase::calver_insert(); },
     [] { return database::CalverDatabase::calver_insert(); }},
    {"proficiency test", "record-write", [] { return !database::ProficiencyDatabase::proficiency_insert(); },
     [] { return database::ProficiencyDatabase::proficiency_insert(); }},
};

TEST_F(CaliRegistersTest, EveryCallerOnTheRunRoadsSaysWhenTheStoreFailed) {
  InChild([] {
    store_test::OpenDb();
    CaliDatabase::_CreateTables();
    Operator("op1");
    TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
    // The accession 1 staged here is the key that the patient delete case removes, so the two must
    // stay the same.
    for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"})
      temp->SetStringNodeValue(std::string(t) + "|Accession", "1");
    for (const char* t : {"SimulatorDB", "LiquidCtlDB", "CalverDB", "ProficiencyMeasureDB"})
      temp->SetStringNodeValue(std::string(t) + "|Date", "2026-01-01 00:00:00");
    database::PatientDatDatabase patients;
    database::NoteDatabase notes;
    database::ErrorDatabase errors;
    database::SimulatorDatabase simulator;
    database::LiquidCtlDatabase liquid;
    database::CalverDatabase calver;
    database::ProficiencyDatabase proficiency;
    for (const CallerCase& c : kCallers) {
      SCOPED_TRACE(c.what);
      // The fault is cleared before the second call, which would otherwise meet the same failing
      // store. The stderr capture swallows what the failing call prints; it has to be ended in
      // each round, because a second capture cannot start while one is open.
      host::fault::Arm(c.point, 1, 1000);
      testing::internal::CaptureStderr();
      EXPECT_TRUE(c.failed());
      testing::internal::GetCapturedStderr();
      host::fault::Clear();
      EXPECT_TRUE(c.succeeds());
    }
  });
}

}  // namespace
