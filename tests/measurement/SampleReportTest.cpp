// The live sample report: the staged record of the sample on the result
// screen composed into the workflow's report, its packs read back, and the
// texts the recording printer received through the real thermal templates.
// Each case runs in a child on a fresh root; boxes are answered by the hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoxHook.h"
#include "BusRecorder.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "InChild.h"
#include "MeasureCommon.h"
#include "NetConfig.h"
#include "PrintPack.h"
#include "PrinterManager.h"
#include "Reports.h"
#include "SampleFunction.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "UnitTranslate.h"
#include "XmlDocuments.h"
#include "YozMessageId.h"

namespace {

using quvo_test::InChild;
using SF = function::SampleFunction;

std::string Tr(const std::string& id) { return YOZ::CLanguageManager::GetStringByID(id); }
bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }
// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". The footnote checks rely on the exact number, where Has would accept a repeated
// line.
int Count(const std::string& text, const std::string& piece) {
  int n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TempData* Temp() { return YOZ::CYozSingleton<TempData>::Instance(); }
SysSetup* Settings() { return YOZ::CYozSingleton<SysSetup>::Instance(); }
// ASSERT_TRUE leaves only this helper when it fails. The calling case is marked failed but carries
// on with the next line, so look at the first failing key in the output.
void Stage(const std::string& key, const std::string& value) {
  ASSERT_TRUE(Temp()->SetStringNodeValue(key, value)) << key;
}
void Setting(const std::string& key, const std::string& value) {
  ASSERT_TRUE(Settings()->SetStringNodeValue(key, value)) << key;
}

// A staged sample of the given type: every parameter off the card, no
// calculated value, every patient entry "NUL"; cases stage what they need.
void StageSample(const std::string& accession, const std::string& type) {
  Stage("PatientMeasureDB|Date", "2026-03-10 09:30:00");
  Stage("PatientMeasureDB|PatientID", "PAT-3");
  Stage("PatientMeasureDB|OperatorID", "op7");
  Stage("PatientMeasureDB|Accession", accession);
  Stage("PatientMeasureDB|SampleType", type);
  Stage("PatientMeasureDB|LotID|Pf", "LOT-77");
  // The type is held in both documents, so a case that changes it goes through StageSample to keep
  // the two the same.
  Stage("PatientInforDB|SampleType", type);
  for (const std::string& p : measure_para) {
    Stage("PatientMeasureDB|" + p + "|Result", "0");
    Stage("PatientMeasureDB|" + p + "|ReferHigh", "0");
    Stage("PatientMeasureDB|" + p + "|ReferLow", "0");
    Stage("PatientMeasureDB|" + p + "|Pf", "Pass");
    // Lock "1" is what takes a parameter off the card. Resetting it for the whole list lets one
    // case stage several samples in a row without values of the previous one showing up.
    Stage("PatientMeasureDB|" + p + "|Lock", "1");
  }
  for (const std::string& c : calculate_para) {
    Stage("PatientCalculateDB|" + c + "|Result", "0");
    Stage("PatientCalculateDB|" + c + "|Lock", "1");
  }
  for (const std::string& f : patient_infor_para) Stage("PatientInforDB|" + f + "|Result", "NUL");
}
// The code goes into Lock and decides how the value is shown: in these cases "0" gives the plain
// value, "6" a "<" with the measuring limit, and "8" the down arrow. It has to be chosen to suit
// the value and range by hand, as nothing here compares them. Note that low comes before high.
void Measured(const std::string& p, const std::string& value, const std::string& code,
              const std::string& low = "0", const std::string& high = "0") {
  Stage("PatientMeasureDB|" + p + "|Result", value);
  Stage("PatientMeasureDB|" + p + "|ReferLow", low);
  Stage("PatientMeasureDB|" + p + "|ReferHigh", high);
  Stage("PatientMeasureDB|" + p + "|Lock", code);
}
// Besides the staged value this writes the parameter's print switch into the settings. StageSample
// does not touch the switches, so one set here stays in force for later samples of the same case
// until it is set again.
void Calculated(const std::string& c, const std::string& value, const std::string& code, int printSwitch = 1) {
  Stage("PatientCalculateDB|" + c + "|Result", value);
  Stage("PatientCalculateDB|" + c + "|Lock", code);
  Setting("Printer|CalculatePrint|" + c, std::to_string(printSwitch));
}

// This is the workflow's own global report, not a copy. Its packs keep their content between
// compositions, so a check made after a second composition sees leftovers if a section fails to
// clear them.
SampleReport& Report() { return function::cSample; }

// The full composition of a print request, without the printer.
void Compose() {
  // The sections are called directly, so no printer status, copy count or message plays a part.
  // Only the packs can be checked afterwards, not printed text.
  for (int section : {1, 3, 5, 6, 7}) SF::_SampleResultPrint(section);
}

// SetUp prepares the files on the root before the case body runs. Start then brings up the
// printers and texts inside the child, and must come before the first Stage or Setting of a case
// so that its switch reset does not undo them.
class SampleReportTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    root_.Stage("/home/quvo/etc/TempData.xml");
    // The data copy is made from the factory file, so both start out equal and each case begins
    // from factory content.
    root_.Write("/home/quvo/data/TempData.xml", root_.Read("/home/quvo/etc/TempData.xml"));
    root_.Stage("/home/quvo/etc/En.xml");
    root_.Stage("/home/quvo/Template/Thermos");
    root_.Stage("/home/quvo/etc/SysSetup.xml");
    root_.Write("/home/quvo/data/SysSetup.xml", root_.Read("/home/quvo/etc/SysSetup.xml"));
  }
  // Static, because the cases call it from lambdas that capture nothing and so have no fixture
  // object at hand.
  static quvo_test::TestPrinter* Start() {
    quvo_test::TestPrinters p = quvo_test::StartTestPrinters();
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a pointer.
    EXPECT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
    MxPrinterSetType(0);
    // With every calculated value switched off first, only those a case names through Calculated
    // can reach the report, whatever the factory settings say.
    for (const std::string& c : calculate_para) Setting("Printer|CalculatePrint|" + c, "0");
    return p.thermal;
  }
  template <typename F>
  static std::vector<std::string> Printed(quvo_test::TestPrinter* printer, F print) {
    // The result holds one text per printed copy, so its size is also the number of copies.
    return quvo_test::PrintedTexts(printer, print);
  }
};

TEST_F(SampleReportTest, ArterialCardWithMarksAndATemperature) {
  InChild([] {
    quvo_test::TestPrinter* printer = Start();
    StageSample("15", "Arterial");
    Measured("pH", "6.0", "6", "7.35", "7.45");
    // A second value with code 6 next to pH, needed to show that the shared footnote is printed
    // once and not once per value.
    Measured("pCO2", "10", "6");
    Measured("pO2", "70", "8", "80", "100");
    Measured("Na", "140", "0");
    Stage("PatientInforDB|Temperature|Result", "37.0");
    Calculated("pHT", "7.31", "0");
    Setting("Printer|PatientReport", "1");
    Setting("Printer|RangeReport", "1");
    quvo_test::BoxHook hook;
    std::vector<std::string> texts = Printed(printer, [] { SF::SampleResultPrintCB(nullptr, nullptr); });
    ASSERT_EQ(texts.size(), 1u);
    const std::string& t = texts[0];
    EXPECT_TRUE(hook.boxes().empty());

    MeasureBGPrintPack* bg = Report().GetMeasureBGPack();
    // The expected limit is built with the same unit conversion as the report, so the check holds
    // for whichever unit is set.
    const std::string limit = UnitTranslate::unit_tr("pH", UnitTranslate::measure_low_default_unit("pH"));
    // For a value beyond the measuring limit the two fields change roles: the data field holds "<"
    // and the symbol field the limit. For pO2 below, the data field keeps the value 70 and the
    // symbol field holds the arrow, written as its UTF-8 bytes.
    EXPECT_EQ(bg->GetData("pH"), "<");
    EXPECT_EQ(bg->GetSymbol("pH"), limit);
    EXPECT_EQ(bg->GetSymbol("pO2"), "\xE2\x86\x93");
    EXPECT_EQ(bg->GetData("pO2"), UnitTranslate::unit_tr("pO2", "70"));
    EXPECT_EQ(bg->GetNameOfData("pO2"), Tr("pO2"));
    EXPECT_EQ(bg->GetUnitOfData("pO2"), UnitTranslate::DisplayCurUnit("pO2"));
    EXPECT_TRUE(Report().GetMeasureTFPack()->Visible());
    EXPECT_EQ(Report().GetMeasureTFPack()->GetNameOfData("pHT"), Tr("pHT") + ",r");
    // The flag follows the staged temperature of 37.0; the case with a "NUL" temperature expects 0
    // here and a hidden temperature group.
    EXPECT_EQ(g_iTempFlags, 1);

    EXPECT_TRUE(Has(t, limit)) << t;
    EXPECT_TRUE(Has(t, "\xE2\x86\x93"));
    EXPECT_EQ(Count(t, Tr("DownMeasureComment")), 1) << "two values below the range, one footnote";
    EXPECT_EQ(Count(t, Tr("DownRefRangeComment")), 1);
    EXPECT_EQ(Count(t, Tr("CalculateValueComment")), 1);
    EXPECT_FALSE(Has(t, Tr("UpRefRangeComment")));
    EXPECT_TRUE(Has(t, Tr("TemperatureFixValue")));
    EXPECT_TRUE(Has(t, "[" + UnitTranslate::unit_tr("pH", "7.35") + "-" + UnitTranslate::unit_tr("pH", "7.45") + "]"));
    EXPECT_TRUE(Has(t, "LOT-77"));
    EXPECT_TRUE(Has(t, "PAT-3"));
    EXPECT_TRUE(Has(t, Tr("Arterial")));
    EXPECT_FALSE(Has(t, Tr("Glu"))) << "off the card";
  });
}

TEST_F(SampleReportTest, AqueousLimitVenousIndicesSwitchValuesAndTheAcidGroup) {
  InChild([] {
    Start();
    StageSample("16", "QA");
    Measured("pH", "6.0", "6");
    Compose();
    // The same pH of 6.0 with code 6 as in the arterial case, but a QA sample takes its limit from
    // the water table.
    EXPECT_EQ(Report().GetMeasureBGPack()->GetSymbol("pH"),
              UnitTranslate::unit_tr("pH", UnitTranslate::measure_water_low_default_unit("pH")));

    StageSample("17", "Venous");
    Measured("pO2", "40", "0");
    // Value, code and switch would all allow printing, so the sample type alone is left to keep
    // this one out.
    Calculated("pO2A_a", "12", "0");
    Calculated("HCO3act", "24", "0", 2);
    Compose();
    MeasureASPrintPack* as = Report().GetMeasureASPack();
    EXPECT_FALSE(as->GetDataVisibility("pO2A_a")) << "never for a venous sample";
    EXPECT_FALSE(as->GetDataVisibility("HCO3act")) << "a switch of 2 leaves it out";
    // The footnote is expected although both calculated values are hidden, so its visibility
    // cannot be read off the rows of the group.
    EXPECT_TRUE(Report().GetCommentPack()->GetDataVisibility("m_ustrCalculateValueComment"));
    EXPECT_FALSE(as->Visible());
    EXPECT_FALSE(Report().GetMeasureBGPack()->GetDataVisibility("pH")) << "nothing of the card before";
    EXPECT_TRUE(Report().GetMeasureBGPack()->GetDataVisibility("pO2"));

    StageSample("18", "Arterial");
    Measured("TCO2", "25", "0");
    // Calculated turned this switch on for sample 17 and StageSample left it on, so it is turned
    // off by hand here.
    Setting("Printer|CalculatePrint|pO2A_a", "0");
    Compose();
    EXPECT_TRUE(Report().GetMeasureASPack()->Visible());
    EXPECT_EQ(Report().GetMeasureASPack()->GetData("m_ustrHead"), Tr("AcidStatus"));
    // TCO2 is a measured parameter, yet it appears in the acid group and is enough to make that
    // group visible with no calculated value staged.
    EXPECT_TRUE(Report().GetMeasureASPack()->GetDataVisibility("TCO2"));
    EXPECT_FALSE(Report().GetMeasureBGPack()->Visible()) << "no blood gas on the card";
    EXPECT_FALSE(Report().GetCommentPack()->GetDataVisibility("m_ustrCalculateValueComment"));
    EXPECT_FALSE(Report().GetMeasureTFPack()->Visible());
  });
}

TEST_F(SampleReportTest, PatientSectionPairsSwitchesAndTheTemperatureFlag) {
  InChild([] {
    Start();
    StageSample("19", "Arterial");
    Measured("pH", "7.4", "0");
    Stage("PatientInforDB|IERatio|Result", "1");
    Stage("PatientInforDB|IERatio2|Result", "2");
    Stage("PatientInforDB|BiLevelPressure|Result", "12");
    // Half a pair is treated as no value: 1 and 2 print as "1/2", while 12 with "NUL" gives an
    // empty text. The row itself stays visible, because the selection switch decides that and not
    // the value.
    Stage("PatientInforDB|BiLevelPressure2|Result", "NUL");
    Stage("PatientInforDB|Sex|Result", "Female");
    Stage("PatientInforDB|SampleID|Result", "20260310019");
    Setting("PatientInforSelect|IERatio", "1");
    Setting("PatientInforSelect|BiLevelPressure", "1");
    // Staged as printable and switched on, so the missing temperature is the only reason left for
    // the group to stay hidden.
    Calculated("pHT", "7.3", "0");
    Compose();
    PatientInfoPrintPack* info = Report().GetPatientInfoPack();
    EXPECT_TRUE(info->Visible());
    EXPECT_EQ(info->GetData("IERatio"), "1/2");
    EXPECT_EQ(info->GetData("BiLevelPressure"), "");
    EXPECT_TRUE(info->GetDataVisibility("BiLevelPressure"));
    EXPECT_EQ(info->GetData("Sex"), Tr("Female"));
    EXPECT_EQ(info->GetData("SampleID"), "20260310019");
    EXPECT_EQ(info->GetData("Temperature"), "");
    EXPECT_TRUE(info->GetDataVisibility("Temperature"));
    EXPECT_FALSE(info->GetDataVisibility("Rate")) << "switched off in the factory settings";
    EXPECT_EQ(g_iTempFlags, 0);
    EXPECT_FALSE(Report().GetMeasureTFPack()->Visible()) << "no temperature: pHT not printed";

    // Section 2 and codes outside 1..7 compose nothing.
    Stage("PatientMeasureDB|pH|Lock", "1");
    // pH has just been taken off the card without composing again. If one of these codes did
    // compose the blood gas section, pH would turn invisible and the next check would fail.
    for (int section : {2, 0, 8, -1}) SF::_SampleResultPrint(section);
    EXPECT_TRUE(Report().GetMeasureBGPack()->GetDataVisibility("pH"));
    EXPECT_EQ(info->GetData("IERatio"), "1/2");
  });
}

TEST_F(SampleReportTest, PrinterRefusalsCopiesAndTheReportSwitches) {
  InChild([] {
    quvo_test::TestPrinter* printer = Start();
    StageSample("20", "Arterial");
    Measured("pH", "7.4", "0", "7.35", "7.45");
    Stage("PatientInforDB|Sex|Result", "Female");
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder bus({275});

    // Both conditions hold at once, but a single box is expected: the missing connection is
    // reported ahead of the paper.
    printer->SetStatus(3);  // not connected and short of paper
    hook.ScreenshotEach("measurement_sample_report_refusal");
    SF::SampleResultPrintCB(nullptr, nullptr);
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.shots().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, Tr("PrtUnconnect"));
    EXPECT_EQ(hook.boxes()[0].kind, 2);
    EXPECT_FALSE(hook.boxes()[0].hasExit);
    printer->SetStatus(2);
    SF::SampleResultPrintCB(nullptr, nullptr);
    ASSERT_EQ(hook.boxes().size(), 2u);
    EXPECT_EQ(hook.boxes()[1].text, Tr("PrtShortPaper"));
    // Delivers what is still queued before counting; otherwise a 275 posted by a refused print
    // could go unnoticed.
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(bus.Count(), 0u);
    EXPECT_TRUE(printer->Received().empty());

    // Three copies, one 275 before them; patient section on.
    printer->SetStatus(0);
    Setting("Printer|PatientReport", "1");
    // The option is an index, not a number of copies: index 2 gives three prints and index 0, used
    // further down, gives one.
    ASSERT_TRUE(Settings()->SetCurOptIndex("Printer|NumberCopies", 2));
    std::vector<std::string> texts = Printed(printer, [] { SF::SampleResultPrintCB(nullptr, nullptr); });
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[1], texts[2]);
    EXPECT_TRUE(Has(texts[0], Tr("PatientInfoReport")));
    ASSERT_TRUE(bus.WaitCount(1));
    // Comparing the whole list also rules out a further 275 recorded for the second or third copy.
    EXPECT_EQ(bus.Ids(), std::vector<int>{275});

    // Every report switch off: head, groups and footnotes only.
    Setting("Printer|PatientReport", "0");
    Setting("Printer|RangeReport", "0");
    Setting("Printer|CalibrationReport", "0");
    ASSERT_TRUE(Settings()->SetCurOptIndex("Printer|NumberCopies", 0));
    texts = Printed(printer, [] { SF::SampleResultPrintCB(nullptr, nullptr); });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FALSE(Has(texts[0], Tr("PatientInfoReport"))) << "the earlier patient section does not reappear";
    EXPECT_FALSE(Has(texts[0], Tr("Female")));
    EXPECT_FALSE(Has(texts[0], Tr("PatientRangeReport")));
    EXPECT_TRUE(Has(texts[0], Tr("SampleReport")));
    EXPECT_TRUE(Has(texts[0], Tr("BloodGasValue")));
    EXPECT_TRUE(Has(texts[0], Tr("CommentHead")));

    // Range on, patient off.
    Setting("Printer|RangeReport", "1");
    texts = Printed(printer, [] { SF::SampleResultPrintCB(nullptr, nullptr); });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(Has(texts[0], Tr("PatientRangeReport")));
    // The pack was filled by the three-copy print, so it has to be hidden again by a print with
    // the section off.
    EXPECT_FALSE(Report().GetPatientInfoPack()->Visible());

    // The calibration section is composed, never printed.
    Setting("Printer|CalibrationReport", "1");
    texts = Printed(printer, [] { SF::SampleResultPrintCB(nullptr, nullptr); });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(Report().GetCalibratePack()->Visible());
    EXPECT_EQ(Report().GetCalibratePack()->GetData("pH"), Tr("Pass"));
    // StageSample gives Na the same "Pass" verdict as pH, so it is left out for being off the card
    // and not for its verdict.
    EXPECT_FALSE(Report().GetCalibratePack()->GetDataVisibility("Na"));
    EXPECT_FALSE(Has(texts[0], Tr("CalibrateResult")));
  });
}

TEST_F(SampleReportTest, AutomaticPrintAndExportStep) {
  InChild([] {
    quvo_test::TestPrinter* printer = Start();
    StageSample("57", "Arterial");
    Measured("pH", "7.4", "0");
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder bus({285});

    // Printing on, export option 0, link up: one print and the request of
    // patient record 57, its NUL included.
    Setting("Printer|AutoPrint", "1");
    ASSERT_TRUE(Settings()->SetCurOptIndex("Communications|Export", 0));
    NetConfig::Net_DM_OK = 1;
    std::vector<std::string> texts = Printed(printer, [] { SF::_AutoPrintExportTimer(nullptr); });
    EXPECT_EQ(texts.size(), 1u);
    ASSERT_TRUE(bus.WaitCount(1));
    const std::vector<quvo_test::Posted> posted = bus.Messages();
    ASSERT_EQ(posted.size(), 1u);
    // The length is passed because a plain literal would end at the NUL: four characters of "0,57"
    // and the NUL make the five bytes expected.
    EXPECT_EQ(posted[0].payload, std::string("0,57\0", 5));
    EXPECT_TRUE(hook.boxes().empty());
    YOZ::CYozMessageCenter::SendMessage(309);  // the network side closes the wait box

    // Link down: the box, nothing sent.
    bus.Clear();
    // With printing off, the timer step is left with the export alone, so the box below comes from
    // the link being down.
    Setting("Printer|AutoPrint", "0");
    NetConfig::Net_DM_OK = 0;
    SF::_AutoPrintExportTimer(nullptr);
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, Tr("NetSetErr"));
    EXPECT_EQ(hook.boxes()[0].kind, 2);

    // Export off: neither a box nor a request.
    ASSERT_TRUE(Settings()->SetCurOptIndex("Communications|Export", 1));
    // The link is up again, so the silence comes from the export option and not from the
    // connection.
    NetConfig::Net_DM_OK = 1;
    SF::_AutoPrintExportTimer(nullptr);
    YOZ::CYozMessageCenter::DispatchPending();
    // The hook keeps its boxes through the whole case, so 1 is still the box of the link-down step
    // and means that no new one appeared.
    EXPECT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(bus.Count(), 0u);
  });
}

}  // namespace
