// Stored patient samples printed as sample reports: rows seeded into the three
// patient tables, the report packs read back after composition, and the texts
// the recording printer received through the real thermal templates.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

#include <string>
#include <vector>

#include "BoxHook.h"
#include "BusRecorder.h"
#include "CLanguageManager.h"
#include "CYozSingleton.h"
#include "MeasureCommon.h"
#include "PatientDatDatabase.h"
#include "PrintPack.h"
#include "PrinterManager.h"
#include "QuvoMwBrowser.h"
#include "Reports.h"
#include "StoreFixture.h"
#include "TestPrinter.h"
#include "UnitTranslate.h"
#include "XmlDocuments.h"
#include "YozMessageId.h"

namespace {

using database::PatientDatDatabase;
using quvo_test::InChild;
using Row = std::vector<std::string>;

std::string Tr(const std::string& id) { return YOZ::CLanguageManager::GetStringByID(id); }
bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }
// The search resumes one character after the last hit, so overlapping matches count as well: "aa"
// is found twice in "aaa".
int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// Position of a parameter in measure_para, which also fixes its place in the stored row. An
// unknown name gives -1, and M uses the result unchecked in its column arithmetic, so callers must
// pass a name from the table.
int MeasuredIndex(const std::string& p) {
  for (int i = 0; i < 13; ++i)
    if (measure_para[i] == p) return i;
  return -1;
}
int CalculatedIndex(const std::string& c) {
  for (int i = 0; i < 24; ++i)
    if (calculate_para[i] == c) return i;
  return -1;
}
int FieldIndex(const std::string& f) {
  for (int i = 0; i < 29; ++i)
    if (patient_infor_para[i] == f) return i;
  return -1;
}

// One stored sample: its three rows, every parameter off the card until set.
struct Sample {
  // Column layouts, in table order: measured has 5 leading columns, 13 groups of 5 and 5 trailing
  // ones (75 in all); calculated has the accession and 24 pairs (49); info has 3 leading columns
  // and 29 pairs (61). A change to the table definitions has to be followed here.
  Row measured, calculated, info;
  Sample(const std::string& acc, const std::string& date, const std::string& type = "Arterial") {
    measured = {date, "PAT-9", "op1", acc, type};
    // The five columns of a group are value, high limit, low limit, verdict and mark. Mark "1" is
    // the one that keeps a parameter out of the report.
    for (int i = 0; i < 13; ++i)
      for (const char* v : {"0", "0", "0", "Pass", "1"}) measured.push_back(v);
    // These trailing columns follow the groups at index 70, which puts the card lot at index 73.
    for (const char* v : {"", "", "", "LOT-5", ""}) measured.push_back(v);
    calculated = {acc};
    for (int i = 0; i < 24; ++i)
      for (const char* v : {"0", "1"}) calculated.push_back(v);
    info = {date, acc, type};
    for (int i = 0; i < 29; ++i)
      for (const char* v : {"NUL", "0"}) info.push_back(v);
  }
  // value in the default unit, reference limits, verdict, mark code.
  Sample& M(const std::string& p, const std::string& value, const std::string& code, const std::string& low = "0",
            const std::string& high = "0", const std::string& pf = "Pass") {
    // Skips the 5 leading columns, then 5 for each parameter before this one. Index 0 starts at
    // column 5; index 12 starts at 65 and ends at 69, just before the trailing block.
    const int base = 5 + 5 * MeasuredIndex(p);
    measured[base] = value;
    // The row keeps the high limit before the low one, while the arguments come low first.
    // Swapping these two lines would turn a printed range such as [7.35-7.45] around.
    measured[base + 1] = high;
    measured[base + 2] = low;
    measured[base + 3] = pf;
    measured[base + 4] = code;
    return *this;
  }
  Sample& C(const std::string& c, const std::string& value, const std::string& code) {
    // One leading column and two per parameter: index 0 fills columns 1 and 2, index 23 fills 47
    // and 48.
    calculated[1 + 2 * CalculatedIndex(c)] = value;
    calculated[2 + 2 * CalculatedIndex(c)] = code;
    return *this;
  }
  Sample& I(const std::string& f, const std::string& value) {
    // Three leading columns and two per field, so index 0 lands on column 3 and index 28 on column
    // 59.
    info[3 + 2 * FieldIndex(f)] = value;
    return *this;
  }
  // The three rows share the accession, by which the print functions find them. The tables must
  // exist already, so this runs after Start.
  void Store() const {
    store_test::Seed("PatientMeasureDB", {measured});
    store_test::Seed("PatientCalculateDB", {calculated});
    store_test::Seed("PatientInforDB", {info});
  }
};

class PatientPrintTest : public quvo_test::RootTest {
 protected:
  // The files under etc are the factory state, and the copies under data are the working ones.
  // This runs before a test's InChild body, so a test can still rewrite a working copy before the
  // settings are used.
  void SetUp() override {
    root_.Stage("/home/quvo/etc/TempData.xml");
    root_.Write("/home/quvo/data/TempData.xml", root_.Read("/home/quvo/etc/TempData.xml"));
    root_.Stage("/home/quvo/etc/En.xml");
    root_.Stage("/home/quvo/Template/Thermos");
    root_.Stage("/home/quvo/etc/SysSetup.xml");
    root_.Write("/home/quvo/data/SysSetup.xml", root_.Read("/home/quvo/etc/SysSetup.xml"));
  }
  // Brings up the recording printers, language table, database and tables in the order they are
  // needed; rows can be seeded only after this. The returned thermal printer is the one whose
  // received texts the tests examine.
  static quvo_test::TestPrinter* Start(PatientDatDatabase& store) {
    quvo_test::TestPrinters p = quvo_test::StartTestPrinters();
    EXPECT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
    store_test::OpenDb();
    MxPrinterSetType(0);
    for (const char* t : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"}) store.creat_table(t);
    // Every calculated value off unless a case switches it on.
    for (const std::string& c : calculate_para) SetInt("Printer|CalculatePrint|" + c, 0);
    return p.thermal;
  }
  template <typename F>
  static std::vector<std::string> Printed(quvo_test::TestPrinter* printer, F print) {
    return quvo_test::PrintedTexts(printer, print);
  }
  // A failed ASSERT leaves just this helper, not the calling test, so the key is added to the
  // message to show which setting was refused.
  static void Set(const std::string& key, const std::string& value) {
    ASSERT_TRUE(YOZ::CYozSingleton<SysSetup>::Instance()->SetStringNodeValue(key, value)) << key;
  }
  static void SetInt(const std::string& key, int value) { Set(key, std::to_string(value)); }
  // Takes the position in the option list, not the number of copies: index 0 prints one copy, 1
  // prints two and 2 prints three.
  static void Copies(int index) {
    ASSERT_TRUE(YOZ::CYozSingleton<SysSetup>::Instance()->SetCurOptIndex("Printer|NumberCopies", index));
  }
  // There is one shared report object and each composition overwrites it. Read the packs of one
  // record before composing the next.
  static SampleReport& Report() { return *PatientDatDatabase::cSample; }
  // Composes one record the way the record print does, without printing.
  static void Compose(const std::string& acc, bool patient, bool range) {
    // The measured rows are visited in up to three passes, with the patient section between the
    // first two and the calculated values before the range pass. The order matters: the range pass
    // can reveal the electrolyte group for a value that the calculated pass has put there.
    PatientDatDatabase::patientmeasure_print(acc, 0);
    if (patient) PatientDatDatabase::patientinfor_basic_print(acc, 0);
    PatientDatDatabase::patientmeasure_print(acc, 1);
    PatientDatDatabase::patientcalculate_print(acc);
    if (range) PatientDatDatabase::patientmeasure_print(acc, 2);
  }
};

// A patient list as the print button hands it over: the list is the third
// child of the screen group.
struct ListScreen {
  // Members are built in this order, and an FLTK window collects widgets created after it as its
  // children. That makes a and b the children 0 and 1 and the list child 2, where the callback
  // looks for it. The window also has to come first so that the widgets are destroyed, and detach
  // themselves, before it is.
  Fl_Window window{0, 0, 800, 480};
  Fl_Box a{0, 0, 10, 10}, b{10, 0, 10, 10};
  widget::QuvoMwBrowser list{0, 20, 800, 400};
  explicit ListScreen(int selectedAccession) {
    // Closes the group, so that widgets created later do not become children of this window.
    window.end();
    list.table_name("PatientMeasureDB");
    if (selectedAccession > 0) {
      list.add(("@c" + std::to_string(selectedAccession) + "\tx").c_str());
      list.current_line(1);
    } else {
      // The list has a line but none is selected, which makes the callback print all records.
      // Which records those are comes from the table, not from this line.
      list.add("@c1\tx");
      list.current_line(0);
    }
  }
  // The window serves both as the widget and as the callback data, from which the list is reached.
  void Press() { PatientDatDatabase::patient_date_print_cb(&window, &window); }
};

TEST_F(PatientPrintTest, MarksOfMeasuredAndCalculatedValuesAndTheirFootnotes) {
  InChild([] {
    PatientDatDatabase store;
    quvo_test::TestPrinter* printer = Start(store);
    // A calculated value appears only with its switch at 1. BEecf gets 2 to show that a nonzero
    // switch is not enough.
    SetInt("Printer|CalculatePrint|HCO3act", 1);
    SetInt("Printer|CalculatePrint|pO2A_a", 1);
    SetInt("Printer|CalculatePrint|BEecf", 2);
    // The marks to follow: measured 6 is below the measuring range, 8 below the reference range, 2
    // locks the value and 0 is plain. Calculated values use their own codes, where 3 is the one
    // for below the range.
    Sample("11", "2026-03-10 10:00:00")
        .M("pH", "6.100", "6")
        .M("pCO2", "60", "6")
        .M("pO2", "30", "8")
        .M("Na", "140", "2")
        .M("K", "4.1", "0")
        .C("HCO3act", "24", "3")
        .C("pO2A_a", "10", "0")
        .C("BEecf", "1", "0")
        .Store();
    Compose("11", false, false);
    SampleReport& r = Report();
    MeasureBGPrintPack* bg = r.GetMeasureBGPack();
    // Mark 6 replaces the stored 6.100 by "<", and the symbol column then carries the lower
    // measuring limit, converted to the current unit.
    EXPECT_EQ(bg->GetData("pH"), "<");
    EXPECT_EQ(bg->GetSymbol("pH"), UnitTranslate::unit_tr("pH", UnitTranslate::measure_low_default_unit("pH")));
    EXPECT_EQ(bg->GetData("pO2"), UnitTranslate::unit_tr("pO2", "30"));
    // The UTF-8 bytes of the down arrow. Unlike mark 6, mark 8 keeps the value and only adds the
    // arrow.
    EXPECT_EQ(bg->GetSymbol("pO2"), "\xE2\x86\x93");
    EXPECT_EQ(bg->GetUnitOfData("pO2"), UnitTranslate::DisplayCurUnit("pO2"));
    EXPECT_TRUE(bg->Visible());
    EXPECT_EQ(r.GetMeasureEVPack()->GetData("Na"), "xxx");
    EXPECT_EQ(r.GetMeasureEVPack()->GetData("K"), UnitTranslate::unit_tr("K", "4.1"));
    EXPECT_FALSE(r.GetMeasureEVPack()->GetDataVisibility("Ca")) << "off the card";
    // No parameter of this group was set on the sample, so the whole group stays hidden, heading
    // included.
    EXPECT_FALSE(r.GetMeasureMVPack()->Visible());

    MeasureASPrintPack* as = r.GetMeasureASPack();
    EXPECT_EQ(as->GetData("HCO3act"), "<") << "no limit beside a calculated '<'";
    EXPECT_EQ(as->GetSymbol("HCO3act"), "");
    EXPECT_EQ(as->GetNameOfData("HCO3act"), Tr("HCO3act") + ",r");
    EXPECT_TRUE(as->GetDataVisibility("pO2A_a"));
    EXPECT_FALSE(as->GetDataVisibility("BEecf")) << "a switch of 2 leaves it out";

    CommentPrintPack* notes = r.GetCommentPack();
    // A footnote appears when its mark occurs in the record: "<" from pH and pCO2, the down arrow
    // from pO2, the lock from Na and ",r" from the calculated values. No value is above its
    // reference range, so that footnote stays away.
    EXPECT_TRUE(notes->GetDataVisibility("m_ustrDownMeasureRangeComment"));
    EXPECT_EQ(notes->GetNameOfData("m_ustrDownMeasureRangeComment"), "<");
    EXPECT_EQ(notes->GetData("m_ustrDownMeasureRangeComment"), Tr("DownMeasureComment"));
    EXPECT_TRUE(notes->GetDataVisibility("m_ustrDownRefRangeComment"));
    EXPECT_TRUE(notes->GetDataVisibility("m_ustrOutControlLockComment"));
    EXPECT_TRUE(notes->GetDataVisibility("m_ustrCalculateValueComment"));
    EXPECT_EQ(notes->GetNameOfData("m_ustrCalculateValueComment"), ",r");
    EXPECT_FALSE(notes->GetDataVisibility("m_ustrUpRefRangeComment"));
    EXPECT_FALSE(notes->GetDataVisibility("m_ustrCalibrateFailComment"));

    // Two values below the range, one footnote; the same composition twice
    // gives the same text.
    std::vector<std::string> texts = Printed(printer, [] {
      PatientDatDatabase::PatientDat_basic_print("11");
      PatientDatDatabase::PatientDat_basic_print("11");
    });
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(Count(texts[0], Tr("DownMeasureComment")), 1) << texts[0];
    EXPECT_EQ(Count(texts[0], Tr("CommentHead")), 1);
    // The comparison starts at the blood gas heading, which leaves the head above it out. Were the
    // heading missing, find would give npos and substr would throw.
    EXPECT_EQ(texts[0].substr(texts[0].find(Tr("BloodGasValue"))), texts[1].substr(texts[1].find(Tr("BloodGasValue"))));
  });
}

TEST_F(PatientPrintTest, AqueousLimitsVenousIndicesAndTheTemperatureGroup) {
  InChild([] {
    PatientDatDatabase store;
    Start(store);
    SetInt("Printer|CalculatePrint|pO2A_a", 1);
    SetInt("Printer|CalculatePrint|pHT", 1);
    // Type QA selects the aqueous limits for the "<" mark. The record holds a pHT value that is
    // switched on, but no temperature, so the corrected group must still stay hidden.
    Sample("21", "2026-03-10 10:00:00", "QA").M("pH", "6.0", "6").C("pHT", "7.3", "0").Store();
    Sample("22", "2026-03-10 11:00:00", "Venous")
        .M("pO2", "40", "0")
        .C("pO2A_a", "10", "0")
        .C("pHT", "7.3", "0")
        .I("Temperature", "37.0")
        .Store();
    Compose("21", false, false);
    EXPECT_EQ(Report().GetMeasureBGPack()->GetSymbol("pH"),
              UnitTranslate::unit_tr("pH", UnitTranslate::measure_water_low_default_unit("pH")));
    EXPECT_EQ(g_iTempFlags, 0);
    EXPECT_FALSE(Report().GetMeasureTFPack()->Visible()) << "no temperature: no corrected group";

    Compose("22", false, false);
    // pO2A_a is stored, unmarked and switched on, so the venous sample type is what hides it.
    EXPECT_FALSE(Report().GetMeasureASPack()->GetDataVisibility("pO2A_a"));
    EXPECT_TRUE(Report().GetCommentPack()->GetDataVisibility("m_ustrCalculateValueComment"));
    EXPECT_EQ(g_iTempFlags, 1) << "the record's own temperature, patient section off";
    EXPECT_TRUE(Report().GetMeasureTFPack()->Visible());
    EXPECT_TRUE(Report().GetMeasureTFPack()->GetDataVisibility("pHT"));
    // Record 21 had a pH and record 22 has none. As both use the same report object, a value left
    // over from the first would show here.
    EXPECT_FALSE(Report().GetMeasureBGPack()->GetDataVisibility("pH")) << "nothing left of the record before";
  });
}

TEST_F(PatientPrintTest, CalciumAt74ShowsTheElectrolytesOnlyAfterTheRangePass) {
  InChild([] {
    PatientDatDatabase store;
    Start(store);
    SetInt("Printer|CalculatePrint|Ca74", 1);
    // Ca74 is a calculated value shown among the electrolytes, and no measured electrolyte is on
    // this card. The group's visibility therefore depends on Ca74 alone.
    Sample("31", "2026-03-10 10:00:00").M("pH", "7.4", "0", "7.35", "7.45").C("Ca74", "1.2", "0").Store();
    Compose("31", false, false);
    EXPECT_TRUE(Report().GetMeasureEVPack()->GetDataVisibility("Ca74"));
    EXPECT_FALSE(Report().GetMeasureEVPack()->Visible());
    Compose("31", false, true);
    EXPECT_TRUE(Report().GetMeasureEVPack()->Visible());
    EXPECT_EQ(Report().GetMeasureEVPack()->GetData("m_ustrHead"), Tr("ElectronicValue"));
    RangePrintPack* range = Report().GetRangePack();
    EXPECT_TRUE(range->Visible());
    // Each limit is converted to the current unit by itself before the two are joined as
    // [low-high].
    EXPECT_EQ(range->GetData("pH"),
              "[" + UnitTranslate::unit_tr("pH", "7.35") + "-" + UnitTranslate::unit_tr("pH", "7.45") + "]");
    EXPECT_FALSE(range->GetDataVisibility("Na"));
  });
}

TEST_F(PatientPrintTest, PatientSectionHeadTextsAndTheCalibrationPack) {
  InChild([] {
    PatientDatDatabase store;
    quvo_test::TestPrinter* printer = Start(store);
    Sample s("41", "2026-03-10 10:00:00");
    // Na gets a value but mark 1, so it counts as off the card and must be missing from the
    // calibration pack, where pH shows its verdict.
    s.M("pH", "7.4", "0", "10", "20").M("Na", "140", "1");
    s.measured[1] = "NUL";   // patient ID
    s.measured[2] = "NUL";   // operator
    s.measured[73] = "NULL"; // old record's card lot
    // Two paired fields: 12 and 5 are joined as "12/5". A pair whose first half is "NUL" prints as
    // empty text even though its second half is 3, yet the field itself stays visible.
    s.I("BiLevelPressure", "12").I("BiLevelPressure2", "5").I("IERatio", "NUL").I("IERatio2", "3");
    s.I("Sex", "Female").I("SampleID", "20260310041").I("Temperature", "37.0");
    s.Store();
    Set("PatientInforSelect|BiLevelPressure", "1");
    Set("PatientInforSelect|IERatio", "1");
    Set("PatientInforSelect|RQ", "0");
    Set("Printer|PatientReport", "1");
    Set("Printer|RangeReport", "1");
    Set("Printer|CalibrationReport", "1");
    std::vector<std::string> texts =
        Printed(printer, [] { EXPECT_EQ(PatientDatDatabase::PatientDat_basic_print("41"), 0); });
    ASSERT_EQ(texts.size(), 1u);
    const std::string& t = texts[0];
    EXPECT_TRUE(Has(t, Tr("SampleReport"))) << t;
    EXPECT_TRUE(Has(t, "NUL")) << "the operator prints as stored";
    EXPECT_TRUE(Has(t, "NULL"));
    EXPECT_TRUE(Has(t, "12/5"));
    EXPECT_TRUE(Has(t, Tr("Female")));
    EXPECT_TRUE(Has(t, "20260310041"));
    EXPECT_TRUE(Has(t, Tr("PatientInfoReport")));
    EXPECT_TRUE(Has(t, Tr("PatientRangeReport")));
    EXPECT_TRUE(Has(t, "[" + UnitTranslate::unit_tr("pH", "10") + "-" + UnitTranslate::unit_tr("pH", "20") + "]"));
    EXPECT_FALSE(Has(t, Tr("CalibrateResult"))) << "the calibration pack is filled, never printed";

    PatientInfoPrintPack* info = Report().GetPatientInfoPack();
    EXPECT_EQ(info->GetData("BiLevelPressure"), "12/5");
    EXPECT_EQ(info->GetData("IERatio"), "");
    EXPECT_TRUE(info->GetDataVisibility("IERatio"));
    EXPECT_FALSE(info->GetDataVisibility("RQ")) << "switched off";
    EXPECT_FALSE(info->GetDataVisibility("Rate")) << "switched off in the factory settings";
    EXPECT_TRUE(info->GetDataVisibility("PEEP") == false && info->GetDataVisibility("Sex"));
    EXPECT_EQ(info->GetData("Temperature"), UnitTranslate::unit_tr("Temperature", "37.0"));
    HeadPrintPack* head = Report().GetHeadPack();
    // A missing patient ID becomes a single blank, while the operator and the card lot keep their
    // stored "NUL" and "NULL".
    EXPECT_EQ(head->GetData("m_ustrPatientID"), " ");
    EXPECT_EQ(head->GetData("m_ustrOperatorID"), "NUL");
    EXPECT_EQ(head->GetData("m_ustrCDLot"), "NULL");
    EXPECT_EQ(head->GetData("m_ustrAccession"), "41");
    EXPECT_FALSE(head->GetDataVisibility("m_ustrQCLot"));
    CalibratePrintPack* cali = Report().GetCalibratePack();
    EXPECT_TRUE(cali->Visible());
    EXPECT_EQ(cali->GetData("pH"), Tr("Pass"));
    EXPECT_FALSE(cali->GetDataVisibility("Na"));
  });
}

TEST_F(PatientPrintTest, FieldWithoutSwitchPrintsAndPatientReportOffLeavesTheSection) {
  // Rate without its switch element; MCHC switched off.
  std::string setup = root_.Read("/home/quvo/data/SysSetup.xml");
  // The search for the element starts at its section, so a Rate element further up in the settings
  // cannot be taken by mistake. A missing section gives npos, the second search then fails too,
  // and the assertion below catches it.
  const size_t at = setup.find("<Rate>0</Rate>", setup.find("<PatientInforSelect>"));
  ASSERT_NE(at, std::string::npos);
  setup.erase(at, std::string("<Rate>0</Rate>").size());
  root_.Write("/home/quvo/data/SysSetup.xml", setup);
  InChild([] {
    PatientDatDatabase store;
    quvo_test::TestPrinter* printer = Start(store);
    // Both fields hold a value and an open mark, so the switches alone decide: none for Rate, 0
    // for MCHC.
    Sample("42", "2026-03-10 10:00:00").M("pH", "7.4", "0").I("Rate", "12").I("MCHC", "33").Store();
    Set("PatientInforSelect|MCHC", "0");
    Set("Printer|PatientReport", "1");
    std::vector<std::string> texts = Printed(printer, [] { PatientDatDatabase::PatientDat_basic_print("42"); });
    ASSERT_EQ(texts.size(), 1u);
    PatientInfoPrintPack* info = Report().GetPatientInfoPack();
    EXPECT_TRUE(info->GetDataVisibility("Rate")) << "no switch: printed";
    EXPECT_EQ(info->GetData("Rate"), UnitTranslate::unit_tr("Rate", "12"));
    EXPECT_FALSE(info->GetDataVisibility("MCHC"));
    EXPECT_TRUE(Has(texts[0], Tr("PatientInfoReport")));

    // The same record again: the pack was filled and visible after the first print, so this also
    // shows that switching the report off hides it again.
    Set("Printer|PatientReport", "0");
    texts = Printed(printer, [] { PatientDatDatabase::PatientDat_basic_print("42"); });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FALSE(Has(texts[0], Tr("PatientInfoReport")));
    EXPECT_FALSE(Report().GetPatientInfoPack()->Visible());
  });
}

TEST_F(PatientPrintTest, CopiesOfAllPrintNewestFirstAndARecordWithoutRowsIsSkipped) {
  InChild([] {
    PatientDatDatabase store;
    quvo_test::TestPrinter* printer = Start(store);
    // Stored in the order 51, 53, 52, so neither insertion order nor accession order in ascending
    // form can give the expected sequence by date: 53, 52, 51.
    Sample("51", "2026-03-10 08:00:00").M("pH", "7.4", "0").Store();
    Sample("53", "2026-03-12 08:00:00").M("pH", "7.4", "0").Store();
    Sample("52", "2026-03-11 08:00:00").M("pH", "7.4", "0").Store();
    Copies(2);
    ListScreen screen(0);
    quvo_test::BoxHook hook;  // "SurePrintAll": OK
    quvo_test::MessageRecorder bus({275, 309});
    std::vector<std::string> texts = Printed(printer, [&] { screen.Press(); });
    ASSERT_EQ(texts.size(), 9u);
    const char* const order[] = {"53", "52", "51"};
    // The whole list is repeated per copy, not each record three times. Text 4, for example, is
    // the second record of the second copy: 4 % 3 = 1, accession 52.
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(Has(texts[i], order[i % 3])) << i;
    // Waits for both messages before comparing. There is one of each for the whole run, not one
    // per copy or record.
    ASSERT_TRUE(bus.WaitCount(2));
    EXPECT_EQ(bus.Ids(), (std::vector<int>{275, 309}));

    // A selected accession with no measured row queues nothing.
    printer->Reset();
    // An accession without rows is no error for the caller: the result is 0 and no print task is
    // left behind. The reset before it clears the nine earlier texts, so the empty list counts for
    // this call alone.
    EXPECT_EQ(PatientDatDatabase::PatientDat_basic_print("99"), 0);
    EXPECT_TRUE(MxCheckTaskEmpty());
    EXPECT_TRUE(printer->Received().empty());
  });
}

TEST_F(PatientPrintTest, ShortPaperDropsTheRestOfACopyAndTheNextCopyStartsAgain) {
  InChild([] {
    PatientDatDatabase store;
    quvo_test::TestPrinter* printer = Start(store);
    // Accessions 61 to 65 with rising dates, so each copy runs from 65 down to 61.
    for (int i = 1; i <= 5; ++i)
      Sample(std::to_string(60 + i), "2026-03-1" + std::to_string(i) + " 08:00:00").M("pH", "7.4", "0").Store();
    Copies(1);
    ListScreen screen(0);
    quvo_test::BoxHook hook;
    std::vector<std::string> texts = Printed(printer, [&] {
      // print_cb's two checks, then one read after each queued record: the
      // paper runs short after the second record of the first copy.
      printer->ScriptCallerStatus({0, 0, 0, 2});
      screen.Press();
    });
    // Two records of the first copy (65 and 64) plus all five of the second. The short paper ends
    // the running copy, but not the job.
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_TRUE(Has(texts[0], "65"));
    EXPECT_TRUE(Has(texts[1], "64"));
    const char* const second[] = {"65", "64", "63", "62", "61"};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Has(texts[2 + i], second[i])) << i;
  });
}

TEST_F(PatientPrintTest, AllDuringASearchPrintsTheSearchOnlyAndNullArgumentsDoNothing) {
  InChild([] {
    PatientDatDatabase store;
    quvo_test::TestPrinter* printer = Start(store);
    Sample("71", "2026-03-10 08:00:00").M("pH", "7.4", "0").Store();
    Sample("72", "2026-03-11 08:00:00").M("pH", "7.4", "0").Store();
    Sample("73", "2026-03-12 08:00:00").M("pH", "7.4", "0").Store();
    // The search shuts out 72 through a bound value. The remaining records still print newest
    // first, 73 before 71.
    database::DataAbstract::SetSearch(true, "SELECT * FROM PatientMeasureDB WHERE Accession != ?1", {"72"});
    Copies(0);
    ListScreen screen(0);
    quvo_test::BoxHook hook;
    std::vector<std::string> texts = Printed(printer, [&] { screen.Press(); });
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(Has(texts[0], "73"));
    EXPECT_TRUE(Has(texts[1], "71"));
    // The search state is static and would otherwise stay in force for later calls.
    database::DataAbstract::SetSearch(false);

    printer->Reset();
    // Created after the first print, so it records just what the two calls with a null argument
    // send. The box hook has been there from the start and therefore still holds the one question
    // of that print.
    quvo_test::MessageRecorder bus({275, 309});
    PatientDatDatabase::patient_date_print_cb(nullptr, &screen.window);
    PatientDatDatabase::patient_date_print_cb(&screen.window, nullptr);
    EXPECT_TRUE(hook.boxes().size() == 1u) << "only the earlier question";
    EXPECT_EQ(bus.Count(), 0);
    EXPECT_TRUE(printer->Received().empty());
  });
}

}  // namespace
