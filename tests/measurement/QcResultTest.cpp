// The result side of the calibration-verification and liquid-QC runs: the
// day's QC identifiers on a real database, the prime information of both
// twins, the judgement and staging of the result display, and the result
// step on the real result screen with its requests. Each case runs in a child
// on a fresh root.
#include "QcTestHelpers.h"

#include <string>
#include <vector>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "HostFault.h"
#include "CalverDatabase.h"
#include "CalverFunction.h"
#include "HexText.h"
#include "LiquidCtlDatabase.h"
#include "LiquidFunction.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "NetConfig.h"
#include "PrinterManager.h"
#include "QuvoMwBrowser.h"
#include "TestPrinter.h"
#include "UIManager.h"
#include "UnitTranslate.h"
#include "WaitingWidget.h"
#include "WindowElements.h"
#include "YozMessageId.h"

namespace {

using namespace tab_test;
using namespace qc_test;
using quvo_test::InChild;
using CV = function::CalverFunction;
using LQ = function::LiquidFunction;

// Creates the table if need be and fills it in one transaction. Accession counts up from 1 in the
// order of the rows, so the last row given is the latest record. The values are bound; the table
// name is joined into the text because SQL cannot bind an identifier. With no rows it leaves just
// the table.
void Seed(const char* table, const std::vector<std::pair<std::string, std::string>>& rows) {
  database::DataAbstract store;
  store.creat_table(table);
  objDB.ExecSQL("BEGIN");
  int accession = 1;
  for (const auto& r : rows) {
    const std::string sql = std::string("INSERT INTO ") + table + " (Date, Accession, QCID) VALUES (?1, ?2, ?3)";
    objDB.ExecSQL(sql.c_str(), {r.first, std::to_string(accession++), r.second});
  }
  objDB.ExecSQL("COMMIT");
}
// Removes the rows and keeps the table, so Seed can fill it again from accession 1.
void Clear(const char* table) { objDB.ExecSQL((std::string("DELETE FROM ") + table).c_str()); }

// Adds nothing to its base; it gives these cases a suite name of their own.
class QcResultTest : public QcScreenTest {};

// An identifier is the date as yymmdd and a three-digit number. The next one starts from the
// number of the day's latest record plus one and moves on while that is taken; a latest record
// that gives no usable number makes the search start at 001.
TEST_F(QcResultTest, DayIdentifiersFollowTheLatestAndSkipTakenNumbers) {
  InChild([this] {
    Begin();
    const std::string d = "2024-03-05 08:00:00";
    // Asked before this test has seeded a row, so there is no latest record to go on from.
    EXPECT_EQ(CV::_Get_Current_QCID(), "240305001") << "first of the day";
    struct Case {
      const char* what;
      std::vector<std::pair<std::string, std::string>> rows;  // in accession order
      const char* expect;
    };
    // In the first case 004 is seeded last and gets accession 3, so it is the latest although 006
    // is larger: 005 and 006 are tried, found taken, and 007 is given. In the 999 case the search
    // wraps to 001 and passes three taken numbers to reach 004.
    const std::vector<Case> cases = {
        {"latest 004, 005 and 006 taken", {{d, "240305005"}, {d, "240305006"}, {d, "240305004"}}, "240305007"},
        {"latest malformed", {{d, "2403050x1"}}, "240305001"},
        {"latest malformed, 001 taken", {{d, "240305001"}, {d, "2403050x1"}}, "240305002"},
        {"latest 999, 001 to 003 taken", {{d, "240305001"}, {d, "240305002"}, {d, "240305003"}, {d, "240305999"}},
         "240305004"},
        {"yesterday's date part notes no number", {{d, "240305001"}, {d, "240304002"}}, "240305002"},
        {"made before the column", {{d, "NULL"}}, "240305001"},
        {"another day's records", {{"2024-03-04 23:59:59", "240304001"}}, "240305001"},
    };
    for (const Case& c : cases) {
      // The rows of the case before must go, or their identifiers would count as taken here.
      Clear("CalverDB");
      Seed("CalverDB", c.rows);
      EXPECT_EQ(CV::_Get_Current_QCID(), c.expect) << c.what;
    }
    Clear("CalverDB");
    // The older day's row is seeded last and has the highest accession, so the first lookup below
    // is right only if the date is matched before the latest record is picked.
    Seed("CalverDB", {{d, "240305001"}, {d, "240305002"}, {"2024-03-04 10:00:00", "240304007"}});
    EXPECT_EQ(CV::_Get_Last_QCID("2024-03-05"), "240305002");
    EXPECT_EQ(CV::_Get_Last_QCID("2024-03-04"), "240304007");
    EXPECT_EQ(CV::JudgeQCIDExsit("240305001"), 1);
    EXPECT_EQ(CV::JudgeQCIDExsit("240305003"), 0);
    // Joined into the statement as text, this value could make the condition true for both seeded
    // rows and the answer 1. Bound as a value it equals no identifier.
    EXPECT_EQ(CV::JudgeQCIDExsit("\" OR 1=1 --"), 0) << "the identifier is only a value";
    // The twins number independently.
    EXPECT_EQ(LQ::_Get_Current_QCID(), "240305001");
    // Every number of the day taken: 000.
    Clear("CalverDB");
    std::vector<std::pair<std::string, std::string>> all;
    // Nine digits and the terminator fit in the 16 bytes. The precision in the format pads with
    // zeros, so 7 becomes 240305007.
    char q[16];
    for (int i = 1; i <= 999; ++i) {
      std::snprintf(q, sizeof q, "240305%.3d", i);
      all.push_back({d, q});
    }
    Seed("CalverDB", all);
    // The latest is 999 and the search from 001 finds no gap. 000 is never seeded, so it cannot be
    // mistaken for a number of the series.
    EXPECT_EQ(CV::_Get_Current_QCID(), "240305000");
  });
}

// Both twins write the system block and then their own measurement block to the same temporary
// file. The expected texts are spelled out to the byte because the layouts differ slightly: the
// liquid one has a space after "SystemID:" and "CardBarcode:", the calibration one has none.
TEST_F(QcResultTest, PrimeInformationOfBothTwins) {
  InChild([this] {
    Begin();
    YOZ::CYozSingleton<SysSetup>::Instance()->SetStringNodeValue("SystemInfor|SystemID", "SYS42");
    Set("BoardVersion|MainBoard|HardWare", "MH1");
    Set("BoardVersion|MainBoard|SoftWare", "MS2");
    Set("BoardVersion|AnalogBoard|HardWare", "AH3");
    Set("BoardVersion|AnalogBoard|SoftWare", "AS4");
    Set("BoardVersion|AnalogBoard|FrontBoardID", "FB5");
    Set("CartridgeInformation|Barcode", "CARD123");
    Set("CartridgeInformation|Type", "3");
    Set("CalibrationInformation|Barcode", "PACK9");
    Set("QCInformation|Lot", "12345678");
    Set("QCInformation|Level", "2");
    Set("QCInformation|CommonBarcode", "BGCODE");
    Set("QCInformation|HctBarcode", "HCTCODE");
    const std::string file = "/tmp/ProtocolDataTemp";
    // The writers append, so text left by an earlier run would come before the record compared
    // below.
    host::Unlink(file);
    // Type 1 selects the common barcode, BGCODE, and the name Liquid_Common; type 4 further down
    // selects the Hct barcode and Calver_HCT.
    Set("QCInformation|Type", "1");
    LQ::_LiquidSavePrimeInfo();
    const std::string card = CartridgeType[3];
    EXPECT_EQ(root_.Read(file),
              "System Info\r\nSystemID: SYS42, \r\nMainHardVersion:MH1, SoftwareVersion:MS2, "
              "\r\nAnalogHardVersion:AH3, FirmwareVersion:AS4, FrontBoardID:FB5, "
              "\r\n\r\nLiquid Meas Info\r\nCardBarcode: CARD123,\r\nCalipackBarcode: PACK9,\r\n"
              "LiquidBarcode: BGCODE,\r\nCardType: " + card + ",\r\nLiquidType: Liquid_Common,\r\n"
              "LiquidLot:12345678,\r\nLiquidLevel: 2,\r\n\r\n");
    // Removes the liquid text, so that the calibration record starts at the first byte of the
    // file.
    host::Unlink(file);
    Set("QCInformation|Type", "4");
    CV::_CalverSavePrimeInfo();
    // The file is kept this time: the second calibration record lands behind the first, and both
    // are checked from one read.
    Set("QCInformation|Type", "0");
    Set("CartridgeInformation|Type", "30");
    CV::_CalverSavePrimeInfo();
    const std::string text = root_.Read(file);
    // The search starts at position 1 to pass the heading at position 0, so it finds the heading
    // of the second record and the cut leaves exactly the first.
    EXPECT_EQ(text.substr(0, text.find("System Info", 1)),
              "System Info\r\nSystemID:SYS42, \r\nMainHardVersion:MH1, SoftwareVersion:MS2, "
              "\r\nAnalogHardVersion:AH3, FirmwareVersion:AS4, FrontBoardID:FB5, "
              "\r\n\r\nCalver Meas Info\r\nCardBarcode:CARD123,\r\nCalipackBarcode:PACK9,\r\n"
              "CalverBarcode:HCTCODE,\r\nCardType:" + card + ",\r\nCalverType:Calver_HCT,\r\n"
              "CalverLot:12345678,\r\nCalverLevel:2,\r\n\r\n");
    EXPECT_NE(text.find("CalverBarcode:0,\r\nCardType:,\r\nCalverType:Calver_NONE,"), std::string::npos)
        << "type 0 and a card type above 22";
  });
}

// Calls the display functions directly, with no result screen. They read the run type and the list
// from static members and the values from the data nodes, then fill the list, stage the record
// under the twin's table name and set the lockout and status nodes.
TEST_F(QcResultTest, DisplayJudgesStagesAndLocks) {
  InChild([this] {
    Begin();
    measure_start_time = "2024-03-05 09:00:00";
    // The card has to carry Hct as well as K: when Hct is later left out, the kind of run is the
    // reason and not the card.
    const int card = CardWithKAndHct();
    ASSERT_GT(card, 0);
    Set("CartridgeInformation|Type", std::to_string(card));
    Set("QCInformation|Level", "1");
    Set("QCInformation|Lot", "LOT00001");
    // Each parameter gets a result and a passed calibration, so that K is the one value changed
    // from row to row.
    for (const std::string& p : measure_para) {
      Set("MeasureResult|" + p + "|Result", "1.00000000");
      Set("CalibrateResult|" + p + "|Result", "1");
    }
    Set("QCInformation|K|Low", "3.5000");
    Set("QCInformation|K|High", "4.5000");
    // The list needs a parent window, which is never shown. Ending the group keeps widgets made
    // later from becoming its children.
    Fl_Double_Window win(0, 0, 800, 430);
    widget::QuvoMwBrowser list(10, 10, 780, 400);
    win.end();
    // One judgement of K: the four inputs, then the staged Pf and Lock, the QCLockout node and the
    // QCStatus node. As the rows show, Lock is 0 for a judged value, 2 for a failed calibration
    // and 3 for the -9999.999 result; status is 1 in control, 2 out of control and 0 when the
    // calibration failed.
    struct J {
      const char* value;
      const char* low;
      const char* high;
      const char* cali;
      const char* pf;
      const char* lock;
      const char* lockout;
      const char* status;
    };
    Set("QCLockout|K|Lock", "0");
    // The limits belong to the range: 4.5 against 4.5 passes, 3.49 against 3.5 does not. The
    // nearest float to 3.49999999 is 3.5, so it counts as on the limit. "abc" passes in -1 to 1,
    // as a zero would. The same 3.49999999 with calibration 0 gives CaliFail, so the calibration
    // outcome goes before the range. An in-control row after an out-of-control one must bring the
    // lockout back to 0.
    for (const J& j : {J{"3.49000000", "3.5000", "4.5000", "1", "OutControl", "0", "1", "2"},
                       J{"4.50000000", "3.5000", "4.5000", "1", "UnderControl", "0", "0", "1"},
                       // the board's floats of the limits: 3.7f reads above 3.7, 3.6f below 3.6
                       J{"3.70000005", "3.5000", "3.7000", "1", "UnderControl", "0", "0", "1"},
                       J{"3.59999990", "3.6000", "4.5000", "1", "UnderControl", "0", "0", "1"},
                       J{"3.49999999", "3.5000", "4.5000", "1", "UnderControl", "0", "0", "1"},
                       J{"4.51000023", "3.5000", "4.5000", "1", "OutControl", "0", "1", "2"},
                       J{"abc", "-1.0000", "1.0000", "1", "UnderControl", "0", "0", "1"},
                       J{"3.49999999", "3.5000", "4.5000", "0", "CaliFail", "2", "0", "0"},
                       J{"-9999.999", "3.5000", "4.5000", "1", "OutControl", "3", "1", "2"}}) {
      Set("MeasureResult|K|Result", j.value);
      Set("QCInformation|K|Low", j.low);
      Set("QCInformation|K|High", j.high);
      Set("CalibrateResult|K|Result", j.cali);
      // Emptied before each call, so that after the loop the list holds only the rows of the last
      // judgement.
      list.clear();
      // The run type and the list must be set before the display call, which takes no arguments.
      CV::_m_cCalverType = 2;
      CV::_m_pBrowserResult = &list;
      CV::_CalverResultDisplay();
      EXPECT_EQ(Staged("CalverDB|K|Pf"), j.pf) << j.value;
      EXPECT_EQ(Staged("CalverDB|K|Lock"), j.lock) << j.value;
      // The staged result stays the text as measured, even for "abc" and -9999.999; the dots that
      // replace the latter appear in the list alone.
      EXPECT_EQ(Staged("CalverDB|K|Result"), j.value);
      EXPECT_EQ(Staged("CalverDB|K|CaliRt"), std::string(j.cali) == "1" ? "Pass" : "Fail");
      EXPECT_EQ(Get("QCLockout|K|Lock"), j.lockout) << j.value;
      EXPECT_EQ(Get("QCStatus|K|status"), j.status) << j.value;
    }
    // The last row set: K shown "......" against converted limits.
    std::vector<std::string> rows;
    // Lines of an FLTK browser are numbered from 1 to size() inclusive.
    for (int i = 1; i <= list.size(); ++i) rows.push_back(list.text(i));
    // The cells are parted by tabs and centred by "@c": name, result, unit, range, judgement. The
    // limits go through the same unit conversion as the display, so the expected row holds in
    // whichever unit is set.
    const std::string kRow = "@c" + Tr("K") + "\t@c......\t@c" + UnitTranslate::DisplayCurUnit("K") + "\t@c[" +
                             UnitTranslate::unit_tr_qc("K", "3.5000") + "-" + UnitTranslate::unit_tr_qc("K", "4.5000") +
                             "]\t@c" + Tr("OutControl") + "\t";
    // Searched for instead of read at a fixed line, because K's place depends on the card found
    // above.
    EXPECT_NE(std::find(rows.begin(), rows.end(), kRow), rows.end());
    EXPECT_EQ(Staged("CalverDB|Hct|Lock"), "1") << "no Hct in a blood-gas run";
    EXPECT_EQ(Staged("CalverDB|QCType"), "CommonQC");
    EXPECT_EQ(Staged("CalverDB|Date"), "2024-03-05 09:00:00");
    EXPECT_EQ(Staged("CalverDB|OperatorID"), "op7");
    EXPECT_EQ(Staged("CalverDB|QCLot"), "LOT00001");
    // Hct runs: one row, Hct; levels by twin.
    list.clear();
    CV::_m_cCalverType = 4;
    CV::_CalverResultDisplay();
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(Staged("CalverDB|Level"), "1");
    // K was staged with Lock 3 by the last judgement. The 1 shows that an Hct run stages the
    // parameters it leaves out again, so no stale lock stays behind.
    EXPECT_EQ(Staged("CalverDB|K|Lock"), "1");
    EXPECT_EQ(Staged("CalverDB|QCType"), "HctQC");
    // With no list set the liquid display must still stage its record. It stages the level as a
    // word, 2 as High and 1 as Low, where the calibration twin above staged the number itself.
    LQ::_m_pBrowserResult = nullptr;
    LQ::_m_cLiquidType = 3;
    Set("QCInformation|Level", "2");
    LQ::_LiquidResultDisplay();
    EXPECT_EQ(Staged("LiquidCtlDB|Level"), "High");
    Set("QCInformation|Level", "1");
    LQ::_LiquidResultDisplay();
    EXPECT_EQ(Staged("LiquidCtlDB|Level"), "Low");
    // A card type outside the table: no row in a blood-gas run, every Lock 1.
    Set("CartridgeInformation|Type", "25");
    list.clear();
    CV::_m_cCalverType = 2;
    CV::_CalverResultDisplay();
    EXPECT_EQ(list.size(), 0);
    for (const std::string& p : measure_para) EXPECT_EQ(Staged("CalverDB|" + p + "|Lock"), "1") << p;
    CV::_m_cCalverType = 4;
    CV::_CalverResultDisplay();
    EXPECT_EQ(list.size(), 1) << "an Hct run still shows Hct";
  });
}

// Runs the whole result step: load the real screen, number and store the record, then queue the
// requests, which arrive only when the messages are dispatched. The later calls repeat it on the
// calibration twin with the link down and with another export option.
TEST_F(QcResultTest, ResultStepStoresTheRecordAndAsksForItsExport) {
  InChild([this] {
    Begin();
    quvo_test::StartBus();
    UIManager screens;
    // The stores the database menu makes at start-up.
    database::LiquidCtlDatabase liquidStore;
    database::CalverDatabase calverStore;
    measure_start_time = "2024-03-05 09:00:00";
    Set("CartridgeInformation|Type", std::to_string(CardWithKAndHct()));
    for (const std::string& p : measure_para) {
      Set("MeasureResult|" + p + "|Result", "4.00000000");
      Set("CalibrateResult|" + p + "|Result", "1");
      if (p == "TCO2") continue;  // the material carries no TCO2 limits
      Set("QCInformation|" + p + "|Low", "3.5000");
      Set("QCInformation|" + p + "|High", "4.5000");
    }
    Set("QCInformation|Level", "2");
    // The counter is set far behind the table, whose highest accession is 40. The step must go by
    // the table and use 41, then leave 42 in the counter.
    Set("Accession|LiquidControl", "1");
    Seed("LiquidCtlDB", {});
    // Raises the highest accession without touching the day's numbering: the row is dated 1 March,
    // so the new record still gets 240305001.
    objDB.ExecSQL("INSERT INTO LiquidCtlDB (Date, Accession, QCID) VALUES ('2024-03-01 10:00:00', '40', '240301001')");
    SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
    // Option 0 is the one that asks for the export; option 1, used at the end, sends no request.
    setup->SetCurOptIndex("Communications|Export", 0);
    setup->SetNumericalNodeValue<int>("Printer|AutoPrint", 0);
    NetConfig::Net_DM_OK = 1;
    // Has to exist before the step runs, since it is what notes the messages and their order.
    quvo_test::MessageRecorder rec({163, 197, 285, 316});
    LQ::_m_cLiquidType = 1;
    LQ::_LoadResultUI(nullptr, nullptr);
    // The messages are only queued by the step; the recorder sees them once they are dispatched
    // here.
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(UIManager::get_cur_ui_file(), "/home/quvo/etc/GUIxml/Liquid/LiquidResult.xml");
    ASSERT_NE(LQ::_m_pBrowserResult, nullptr);
    EXPECT_GT(LQ::_m_pBrowserResult->size(), 0);
    EXPECT_EQ(LQ::_m_pBrowserResult->column_widths(), function::liquid_width);
    window::win->show();
    quvo_test::Settle();
    quvo_test::SaveScreenshot("qc_liquid_result");
    // The order is part of the check, and so are the payloads: 285 names the record to export and
    // ends in 41, the accession just given.
    EXPECT_EQ(rec.Joined(), "163, 197, 316{" + quvo_test::TextHex("Liquid") + "}, 285{" + quvo_test::TextHex("2,41") +
                                "}");
    EXPECT_TRUE(WaitingWidget::TimeoutArmed()) << "a network thread that never answers cannot keep the wait box up";
    EXPECT_EQ(Staged("LiquidCtlDB|Accession"), "41") << "the table's highest plus one";
    EXPECT_EQ(Get("Accession|LiquidControl"), "42");
    EXPECT_EQ(Staged("LiquidCtlDB|QCID"), "240305001");
    // Read back from the database, since the staged values above would look the same if the insert
    // had not happened. The row count is asserted before a row is entered.
    YOZ::CSqlite3Table row = objDB.QuerySQL("SELECT QCID, OperatorID FROM LiquidCtlDB WHERE Accession = '41'");
    ASSERT_EQ(row.GetRowCount(), 1);
    row.GoRow(0);
    EXPECT_STREQ(row.GetStringValue(0), "240305001");
    EXPECT_STREQ(row.GetStringValue(1), "op7");
    // Compared with the spelling the node really holds.
    EXPECT_EQ(Get("RemoteCloudInfo|CurrentProceduce"), "Unkown");
    // The link down: a box, no request; another export option: nothing.
    rec.Clear();
    NetConfig::Net_DM_OK = 0;
    CV::_m_cCalverType = 2;
    CV::_LoadResultUI(nullptr, nullptr);
    YOZ::CYozMessageCenter::DispatchPending();
    // The first box of the whole test, so the liquid step before it raised none.
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, Tr("NetSetErr"));
    EXPECT_EQ(rec.Count(285), 0);
    EXPECT_EQ(Staged("CalverDB|QCID"), "240305001") << "the twins number apart";
    setup->SetCurOptIndex("Communications|Export", 1);
    NetConfig::Net_DM_OK = 1;
    rec.Clear();
    CV::_LoadResultUI(nullptr, nullptr);
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(rec.Count(285), 0);
    EXPECT_EQ(hook_.boxes().size(), 1u);
    // 001 was spent by the run with the link down: a failed export request does not keep the
    // record from being stored and numbered.
    EXPECT_EQ(Staged("CalverDB|QCID"), "240305002");
  });
}

// A QC result the store cannot take: said, kept on its screen, not exported,
// and its number not spent; for the liquid QC and the calibration
// verification alike.
TEST_F(QcResultTest, AResultThatCannotBeStoredSaysSoAndIsNotExported) {
  InChild([this] {
    Begin();
    quvo_test::StartBus();
    UIManager screens;
    database::LiquidCtlDatabase liquidStore;
    database::CalverDatabase calverStore;
    measure_start_time = "2024-03-05 09:00:00";
    Set("CartridgeInformation|Type", std::to_string(CardWithKAndHct()));
    for (const std::string& p : measure_para) {
      Set("MeasureResult|" + p + "|Result", "4.00000000");
      Set("CalibrateResult|" + p + "|Result", "1");
    }
    // The tables are made empty beforehand, so that the zero row counts at the end are read from
    // tables that exist.
    Seed("LiquidCtlDB", {});
    Seed("CalverDB", {});
    SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
    setup->SetCurOptIndex("Communications|Export", 0);
    setup->SetNumericalNodeValue<int>("Printer|AutoPrint", 0);
    NetConfig::Net_DM_OK = 1;
    // One row per twin. The load functions are static and have the FLTK callback signature, so a
    // plain function pointer can hold either.
    struct Case {
      const char* table;
      const char* counter;
      const char* screen;
      void (*load)(Fl_Widget*, void*);
    };
    const Case cases[] = {
        {"LiquidCtlDB", "Accession|LiquidControl", "/home/quvo/etc/GUIxml/Liquid/LiquidResult.xml", LQ::_LoadResultUI},
        {"CalverDB", "Accession|Calver", "/home/quvo/etc/GUIxml/Calver/CalverResult.xml", CV::_LoadResultUI},
    };
    LQ::_m_cLiquidType = 1;
    CV::_m_cCalverType = 1;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.table);
      Set(c.counter, "5");
      hook_.Clear();
      // Made anew for each twin, so its counts start at zero.
      quvo_test::MessageRecorder rec({197, 285});
      // The fault is armed only around the load call and cleared before the messages are
      // dispatched, so it hits the storing and not what follows.
      host::fault::Arm("record-write", 1, 1000);
      // Takes what the failing write prints to stderr out of the test log. Each capture has to be
      // ended by the matching Get call before the next can start.
      testing::internal::CaptureStderr();
      c.load(nullptr, nullptr);
      testing::internal::GetCapturedStderr();
      host::fault::Clear();
      YOZ::CYozMessageCenter::DispatchPending();
      ASSERT_EQ(hook_.boxes().size(), 1u);
      EXPECT_EQ(hook_.boxes()[0].text, Tr("ResultNotStored"));
      EXPECT_EQ(UIManager::get_cur_ui_file(), c.screen);
      EXPECT_EQ(rec.Count(285), 0);
      // The message of a normal result step still comes once; only the export request is held
      // back.
      EXPECT_EQ(rec.Count(197), 1);
      EXPECT_EQ(Get(c.counter), "5") << "the number is not spent";
      EXPECT_EQ(objDB.QuerySQL((std::string("SELECT * FROM ") + c.table).c_str()).GetRowCount(), 0);
    }
  });
}

// The screen hook is a bare function without a context argument, so it reaches the test's list
// through this pointer. Null means nothing is recorded.
std::vector<std::string>* g_screens = nullptr;
void RecordScreen(const std::string& path) {
  if (g_screens != nullptr) g_screens->push_back(path);
}

// The board's sampling, measuring and result stages read in one go: the stage
// screens asked for by message are still queued when the result screen is
// built, and must not cover it when they come.
TEST_F(QcResultTest, StagesArrivingTogetherEndOnTheResultScreen) {
  InChild([this] {
    Begin();
    quvo_test::StartBus();
    UIManager screens;
    database::LiquidCtlDatabase liquidStore;
    database::CalverDatabase calverStore;
    measure_start_time = "2024-03-05 09:00:00";
    Set("CartridgeInformation|Type", std::to_string(CardWithKAndHct()));
    for (const std::string& p : measure_para) {
      Set("MeasureResult|" + p + "|Result", "4.00000000");
      Set("CalibrateResult|" + p + "|Result", "1");
    }
    SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
    setup->SetCurOptIndex("Communications|Export", 1);
    setup->SetNumericalNodeValue<int>("Printer|AutoPrint", 0);
    // The stages reach the twins as messages here, not as direct calls, so an object of each is
    // kept alive for the whole test.
    LQ liquid;
    CV calver;
    LQ::_m_cLiquidType = 1;
    CV::_m_cCalverType = 2;
    std::vector<std::string> shown;
    g_screens = &shown;
    UIManager::AddScreenHook(RecordScreen);
    const std::string gui = "/home/quvo/etc/GUIxml/";
    // Stage messages are counted from stage0: for the liquid QC 83 gives 92, 93 and 94 for
    // sampling, measuring and result; for the calibration verification 99 gives 108, 109 and 110.
    struct Case {
      int stage0;
      std::string sampling, measuring, result;
    } cases[] = {{83, "Liquid/LiquidSampling.xml", "Liquid/MeasureLiquid.xml", "Liquid/LiquidResult.xml"},
                 {99, "Calver/CalverSampling.xml", "Calver/MeasureCalver.xml", "Calver/CalverResult.xml"}};
    for (const Case& c : cases) {
      shown.clear();
      // All three are sent before any is dispatched, which puts them in the queue together.
      for (int stage : {c.stage0 + 9, c.stage0 + 10, c.stage0 + 11}) YOZ::CYozMessageCenter::SendMessage(stage);
      YOZ::CYozMessageCenter::DispatchPending();
      EXPECT_EQ(UIManager::get_cur_ui_file(), gui + c.result);
      ASSERT_FALSE(shown.empty());
      // Only the last screen is fixed; whether the earlier ones flash by is left open.
      EXPECT_EQ(shown.back(), gui + c.result) << "the result screen stays";
      // One after the other, each stage shows its screen.
      shown.clear();
      for (int stage : {c.stage0 + 9, c.stage0 + 10, c.stage0 + 11}) {
        YOZ::CYozMessageCenter::SendMessage(stage);
        YOZ::CYozMessageCenter::DispatchPending();
      }
      // Compared as a whole list, so a missing, repeated or swapped screen fails.
      EXPECT_EQ(shown, (std::vector<std::string>{gui + c.sampling, gui + c.measuring, gui + c.result}));
    }
    // The hook goes first and the pointer after it, both before the list they lead to leaves
    // scope.
    UIManager::RemoveScreenHook(RecordScreen);
    g_screens = nullptr;
  });
}

// Prints from staged values alone, with no measurement before it, and reads the report back from a
// test printer. The later parts switch sections off and then make the printer refuse.
TEST_F(QcResultTest, PrintOfTheStagedRecordWithCopiesAndPrinterChecks) {
  InChild([this] {
    quvo_test::TestPrinters printers = quvo_test::StartTestPrinters();
    Begin();
    MxPrinterSetType(0);
    quvo_test::TestPrinter* printer = printers.thermal;
    // A staged record: pO2's calibration failed, Glu not on the card.
    TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
    // Writes straight to the nodes the result display would fill, which the calibration print
    // callback reads.
    auto stage = [&](const std::string& key, const std::string& v) { temp->SetStringNodeValue("CalverDB|" + key, v); };
    stage("Date", "2024-03-05 09:00:00");
    stage("OperatorID", "op7");
    stage("Accession", "41");
    stage("QCLot", "LOT00042");
    for (const std::string& p : measure_para) {
      stage(p + "|Result", "4.00000000");
      stage(p + "|Lock", "0");
      stage(p + "|CaliRt", "Pass");
      stage(p + "|Low", "3.2000");
      stage(p + "|High", "5.1000");
      stage(p + "|Pf", "UnderControl");
    }
    // These overrides must follow the loop, which gives each parameter an ordinary passed result.
    stage("pO2|Lock", "2");
    stage("pO2|CaliRt", "Fail");
    stage("pO2|Pf", "CaliFail");
    stage("Glu|Lock", "1");
    SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
    // An option index, not a number of copies: index 1 gives two, index 0 gives one.
    setup->SetCurOptIndex("Printer|NumberCopies", 1);
    setup->SetNumericalNodeValue<int>("Printer|CalibrationReport", 1);
    setup->SetNumericalNodeValue<int>("Printer|RangeReport", 1);
    quvo_test::MessageRecorder started({275});
    quvo_test::MessageRecorder done({YOZ::MSG_PRINT_FINISHED});
    printer->Reset();
    CV::CalverResultPrintCB(nullptr, nullptr);
    // The finish message alone is not enough to go on; the task queue must be empty too, so that
    // both copies have arrived.
    ASSERT_TRUE(quvo_test::WaitFor([&] { return done.Count() >= 1 && MxCheckTaskEmpty(); }));
    EXPECT_EQ(started.Count(275), 1);
    std::vector<std::string> texts;
    // Only the rendered pages count; the seven characters of the "render:" mark are cut off.
    for (const std::string& r : printer->Received())
      if (r.compare(0, 7, "render:") == 0) texts.push_back(r.substr(7));
    ASSERT_EQ(texts.size(), 2u) << "two copies";
    // Equal copies let the checks below look at the first one for both.
    EXPECT_EQ(texts[0], texts[1]);
    const std::string& t = texts[0];
    auto has = [&](const std::string& piece) { return t.find(piece) != std::string::npos; };
    EXPECT_TRUE(has(Tr("CalverReport"))) << t;
    EXPECT_TRUE(has("LOT00042"));
    EXPECT_TRUE(has("op7"));
    EXPECT_TRUE(has("41"));
    EXPECT_TRUE(has(Tr("CalibrateResult")));
    EXPECT_TRUE(has(Tr("CalverResultReport")));
    EXPECT_TRUE(has(Tr("CalverRangeReport")));
    EXPECT_TRUE(has("---")) << "pO2's result";
    EXPECT_TRUE(has(Tr("Fail")));
    EXPECT_TRUE(has(Tr("CaliFail")));
    EXPECT_TRUE(has("[" + UnitTranslate::unit_tr_qc("pO2", "3.2000") + "-" + UnitTranslate::unit_tr_qc("pO2", "5.1000") +
                    "]"))
        << "a failed calibration still prints its range";
    EXPECT_FALSE(has(Tr("Glu"))) << "a parameter off the card prints in no section";
    // Sections switched off; one copy.
    setup->SetCurOptIndex("Printer|NumberCopies", 0);
    setup->SetNumericalNodeValue<int>("Printer|CalibrationReport", 0);
    setup->SetNumericalNodeValue<int>("Printer|RangeReport", 0);
    printer->Reset();
    // Without this the finish message of the first print would end the next wait at once.
    done.Clear();
    LQ::LiquidResultPrintCB(nullptr, nullptr);
    ASSERT_TRUE(quvo_test::WaitFor([&] { return done.Count() >= 1 && MxCheckTaskEmpty(); }));
    texts.clear();
    for (const std::string& r : printer->Received())
      if (r.compare(0, 7, "render:") == 0) texts.push_back(r.substr(7));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].find(Tr("LiquidRangeReport")), std::string::npos);
    EXPECT_EQ(texts[0].find(Tr("CalibrateResult")), std::string::npos);
    // Not connected and short of paper: only the first box, nothing printed.
    started.Clear();
    // Status 3 gives the unconnected box and 2 the paper box. Two boxes after two calls mean that
    // the first call stopped at the connection check.
    printer->Reset();
    printer->SetStatus(3);
    CV::CalverResultPrintCB(nullptr, nullptr);
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, Tr("PrtUnconnect"));
    printer->SetStatus(2);
    CV::CalverResultPrintCB(nullptr, nullptr);
    ASSERT_EQ(hook_.boxes().size(), 2u);
    EXPECT_EQ(hook_.boxes()[1].text, Tr("PrtShortPaper"));
    // The condition is never true, so this waits out the full time and lets a print start that
    // comes late be counted.
    quvo_test::WaitFor([] { return false; }, 100);
    EXPECT_EQ(started.Count(275), 0);
  });
}

}  // namespace
