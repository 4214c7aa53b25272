// The demonstration report: its packs filled from the demonstration document,
// the printer checks, the report switches and the copies, read back from the
// packs and from the texts the recording printer received. Each case runs in
// a child on a fresh root; boxes are answered by the hook.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "BoxHook.h"
#include "BusRecorder.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "HostClock.h"
#include "InChild.h"
#include "LocalInstant.h"
#include "MeasureCommon.h"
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
using SD = function::SampleDemo;

std::string Tr(const std::string& id) { return YOZ::CLanguageManager::GetStringByID(id); }
bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }
SysSetup* Settings() { return YOZ::CYozSingleton<SysSetup>::Instance(); }
// The ASSERT leaves only this helper, so a refused key is reported while the calling test runs on.
void Setting(const std::string& key, const std::string& value) {
  ASSERT_TRUE(Settings()->SetStringNodeValue(key, value)) << key;
}
// One shared report object. Its packs keep their data and visibility from one print to the next,
// which is why the cases below check what an earlier print leaves behind.
SampleReport& Report() { return function::cSampleDemo; }

class SampleDemoReportTest : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    for (const char* f : {"/home/quvo/etc/En.xml", "/home/quvo/Template/Thermos", "/home/quvo/etc/SysSetup.xml",
                          "/home/quvo/etc/DemoData.xml", "/home/quvo/etc/SampleData.xml"})
      root_.Stage(f);
    // The settings under data start with the same content as the ones under etc.
    root_.Write("/home/quvo/data/SysSetup.xml", root_.Read("/home/quvo/etc/SysSetup.xml"));
  }
  // Edits the demonstration document before anything reads it.
  void EditDemo(const std::string& from, const std::string& to) {
    std::string doc = root_.Read("/home/quvo/etc/DemoData.xml");
    size_t at = 0;
    // Replaces every occurrence. The search goes on behind the inserted text, so a replacement
    // that contains the searched text is not found again; the searched text must not be empty.
    while ((at = doc.find(from, at)) != std::string::npos) {
      doc.replace(at, from.size(), to);
      at += to.size();
    }
    root_.Write("/home/quvo/etc/DemoData.xml", doc);
  }
  // Every calculated parameter left out.
  void LockAllCalculated() {
    std::string doc = root_.Read("/home/quvo/etc/DemoData.xml");
    // The edit is confined to the calculated section, so the Lock values of the measured and
    // patient parts stay as the document has them.
    const size_t from = doc.find("<PatientCalculateDB>");
    const size_t to = doc.find("</PatientCalculateDB>");
    ASSERT_NE(from, std::string::npos);
    // The pattern accepts any content between the tags, an empty one included, so each calculated
    // entry ends up with Lock 1 whatever it held before.
    const std::string part = std::regex_replace(doc.substr(from, to - from), std::regex("<Lock>[^<]*</Lock>"),
                                                "<Lock>1</Lock>");
    root_.Write("/home/quvo/etc/DemoData.xml", doc.substr(0, from) + part + doc.substr(to));
  }
  // Static, because the test bodies run in lambdas that capture nothing. It returns a value, so a
  // failed load is reported with EXPECT; ASSERT works only in void functions.
  static quvo_test::TestPrinter* Start() {
    quvo_test::TestPrinters p = quvo_test::StartTestPrinters();
    EXPECT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
    MxPrinterSetType(0);
    // The sample ID the cases expect, 20250610001, begins with this frozen date.
    host::Clock::Freeze(quvo_test::LocalInstant(2025, 6, 10, 10, 0, 0));
    return p.thermal;
  }
  // Runs the given print action and returns one text for each printed copy, so the size of the
  // result is the number of copies.
  template <typename F>
  static std::vector<std::string> Printed(quvo_test::TestPrinter* printer, F print) {
    return quvo_test::PrintedTexts(printer, print);
  }
};

TEST_F(SampleDemoReportTest, RefusalsCopiesAndTheOptionalSections) {
  InChild([] {
    quvo_test::TestPrinter* printer = Start();
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder bus({275});
    // Status 1 and status 2 each stop the print with a box of their own. Neither may post 275 or
    // send anything to the printer.
    printer->SetStatus(1);
    SD::SampleDemoResultPrintCB(nullptr, nullptr);
    printer->SetStatus(2);
    SD::SampleDemoResultPrintCB(nullptr, nullptr);
    ASSERT_EQ(hook.boxes().size(), 2u);
    EXPECT_EQ(hook.boxes()[0].text, Tr("PrtUnconnect"));
    EXPECT_EQ(hook.boxes()[1].text, Tr("PrtShortPaper"));
    EXPECT_EQ(hook.boxes()[1].kind, 2);
    // Handles whatever is still queued, so that a 275 posted by a refused print would be counted
    // here and not missed.
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(bus.Count(), 0u);
    EXPECT_TRUE(printer->Received().empty()) << "nothing printed";

    printer->SetStatus(0);
    Setting("Printer|PatientReport", "1");
    Setting("Printer|RangeReport", "1");
    // The setting is an option index and not a number: index 2 gives three copies, and index 0
    // further down gives one.
    ASSERT_TRUE(Settings()->SetCurOptIndex("Printer|NumberCopies", 2));
    std::vector<std::string> texts = Printed(printer, [] { SD::SampleDemoResultPrintCB(nullptr, nullptr); });
    ASSERT_EQ(texts.size(), 3u);
    // Comparing the first copy with the last shows that filling and printing the packs again adds
    // or loses nothing.
    EXPECT_EQ(texts[0], texts[2]);
    EXPECT_TRUE(Has(texts[0], Tr("PatientInfoReport"))) << texts[0];
    EXPECT_TRUE(Has(texts[0], "20250610001"));
    EXPECT_TRUE(Has(texts[0], Tr("PatientRangeReport")));
    EXPECT_TRUE(Has(texts[0], "demo"));
    // Three copies still make a single 275: the message goes out once for the press of the button,
    // not once for each copy.
    ASSERT_TRUE(bus.WaitCount(1));
    EXPECT_EQ(bus.Ids(), std::vector<int>{275});

    // The patient pack was just printed and is still filled and visible in the shared report. The
    // switch must hide it actively; merely not filling it would leave the old one on the paper.
    Setting("Printer|PatientReport", "0");
    ASSERT_TRUE(Settings()->SetCurOptIndex("Printer|NumberCopies", 0));
    texts = Printed(printer, [] { SD::SampleDemoResultPrintCB(nullptr, nullptr); });
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FALSE(Report().GetPatientInfoPack()->Visible());
    EXPECT_FALSE(Has(texts[0], Tr("PatientInfoReport"))) << "an earlier print does not bring it back";
    EXPECT_TRUE(Has(texts[0], Tr("BloodGasValue")));
    EXPECT_TRUE(Has(texts[0], Tr("CalculateValueComment")));
  });
}

TEST_F(SampleDemoReportTest, PacksFollowTheDocumentWithTheFixedOperatorAndSampleID) {
  // The file is changed before the child starts, so the child's first read of the document already
  // finds NUL, which the head pack must show as a single space.
  EditDemo("<PatientID>DEMO01</PatientID>", "<PatientID>NUL</PatientID>");
  InChild([] {
    Start();
    Setting("Printer|PatientReport", "1");
    Setting("Printer|CalibrationReport", "1");
    // Fills the packs kind by kind without going through the button, so neither the printer checks
    // nor the copies take part. The packs are then read directly.
    for (int kind : {1, 3, 4, 5, 6, 7, 2}) SD::_SampleResultPrint(kind);
    HeadPrintPack* head = Report().GetHeadPack();
    EXPECT_EQ(head->GetData("m_ustrPatientID"), " ");
    EXPECT_EQ(head->GetData("m_ustrOperatorID"), "demo");
    EXPECT_EQ(head->GetData("m_ustrSampleType"), Tr("Arterial"));
    EXPECT_FALSE(head->GetDataVisibility("m_ustrQCLot"));
    PatientInfoPrintPack* patient = Report().GetPatientInfoPack();
    EXPECT_EQ(patient->GetData("SampleID"), "20250610001");
    EXPECT_EQ(patient->GetData("Sex"), Tr("Male"));
    EXPECT_EQ(patient->GetUnitOfData("Sex"), "");
    // The expected value goes through the same conversion as the pack, so the check holds for
    // whichever temperature unit is set.
    EXPECT_EQ(patient->GetData("Temperature"), UnitTranslate::unit_tr("Temperature", "38.5"));
    EXPECT_FALSE(patient->GetDataVisibility("PEEP")) << "Lock 1 leaves the field out";
    MeasureBGPrintPack* bg = Report().GetMeasureBGPack();
    EXPECT_EQ(bg->GetData("pCO2"), UnitTranslate::unit_tr("pCO2", "33.1"));
    // The down arrow in UTF-8: 33.1 lies below the lower limit of 35.
    EXPECT_EQ(bg->GetSymbol("pCO2"), "\xE2\x86\x93");
    // "xxx" stands in place of a number and is not converted, unlike pCO2 above.
    EXPECT_EQ(Report().GetMeasureEVPack()->GetData("Cl"), "xxx");
    EXPECT_FALSE(Report().GetMeasureMVPack()->GetDataVisibility("BUN")) << "code 1";
    // A failed calibration shows the translated word where a value would be, and a parameter that
    // is left out gets no line at all.
    EXPECT_EQ(Report().GetCalibratePack()->GetData("Cre"), Tr("Fail"));
    EXPECT_FALSE(Report().GetCalibratePack()->GetDataVisibility("BUN"));
    EXPECT_TRUE(Report().GetMeasureBOPack()->Visible());
    EXPECT_TRUE(Report().GetMeasureASPack()->Visible());
    EXPECT_FALSE(Report().GetCalculatePack()->Visible());
  });
}

TEST_F(SampleDemoReportTest, NoCalculatedValueLeavesTheDerivedPacksAsTheyWere) {
  LockAllCalculated();
  InChild([] {
    Start();
    // The flags are mixed on purpose: one off, two on. A print that hid all the packs or showed
    // all of them would change at least one, so only leaving them alone passes.
    Report().GetMeasureBOPack()->Visible(false);
    Report().GetMeasureASPack()->Visible(true);
    Report().GetMeasureTFPack()->Visible(true);
    SD::_SampleResultPrint(6);
    EXPECT_FALSE(Report().GetMeasureBOPack()->Visible());
    EXPECT_TRUE(Report().GetMeasureASPack()->Visible());
    EXPECT_TRUE(Report().GetMeasureTFPack()->Visible());
  });
}

}  // namespace
