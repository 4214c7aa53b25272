// The result side of a patient-sample run: the mark rules of measured and
// calculated values, the calibration verdict and its lock-out lists, the
// calibration list, the grouped result list with the staging of the three
// records, and the two-list form. Each case runs in a child on a fresh root.
#include "PatientTabFixture.h"

#include <cstdio>
#include <map>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "QuvoMwBrowser.h"
#include "ResultMarks.h"
#include "SampleFunction.h"
#include "UnitTranslate.h"

namespace {

using namespace tab_test;
using quvo_test::InChild;
using SF = function::SampleFunction;

// The arrows are spelled out as byte literals instead of being taken from result_mark, so the
// expectations stay put if the production constants change.
const std::string kDown = "\xE2\x86\x93";
const std::string kUp = "\xE2\x86\x91";

SampleData* Sample() { return YOZ::CYozSingleton<SampleData>::Instance(); }
std::string Tr(const std::string& id) { return YOZ::CLanguageManager::GetStringByID(id); }
// A failed ASSERT leaves only this helper, not the calling test, so the node name in the message
// is what points to the write that went wrong. The same holds for the two setters below.
void SetSample(const std::string& node, const std::string& v) { ASSERT_TRUE(Sample()->SetStringNodeValue(node, v)) << node; }
void SetSetting(const std::string& node, const std::string& v) { ASSERT_TRUE(Settings()->SetStringNodeValue(node, v)) << node; }
void SetStaged(const std::string& node, const std::string& v) { ASSERT_TRUE(Staging()->SetStringNodeValue(node, v)) << node; }
void Lockout(bool on) { SetSetting("LiquidLockout|EnableLock", on ? "1" : "0"); }

// An empty list sends length 0 with a null pointer. The bytes are held by value, so the buffer
// outlives the DispatchPending call below, and by the time Send returns the pending messages have
// been dispatched.
void Send(int id, std::vector<unsigned char> bytes = {}) {
  YOZ::CYozMessageCenter::SendMessage(id, static_cast<unsigned int>(bytes.size()),
                                      bytes.empty() ? nullptr : reinterpret_cast<char*>(bytes.data()));
  YOZ::CYozMessageCenter::DispatchPending();
}

std::vector<std::string> Rows(widget::QuvoMwBrowser& list) {
  std::vector<std::string> rows;
  for (int i = 1; i <= list.size(); ++i) rows.push_back(list.text(i) ? list.text(i) : "");
  return rows;
}

// Compares whole rows, tabs and alignment codes included, and gives the first match or -1. Tests
// use the position to check the order of groups as well as the presence of a row.
int IndexOf(const std::vector<std::string>& rows, const std::string& row) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == row) return static_cast<int>(i);
  return -1;
}

// Verdicts and results for every measured parameter; all pass by default.
void Verdicts(const std::map<std::string, std::string>& v, const std::string& rest = "1") {
  // Walks measure_para rather than the map, so each call rewrites the verdict of every parameter
  // and nothing is left over from an earlier call in the same test. "1" is a pass and "2" a
  // failure.
  for (const std::string& p : measure_para) SetSample("CalibrateResult|" + p + "|Result", v.count(p) ? v.at(p) : rest);
}

// Fixture for tests that run their body in a child. Begin is deliberately not SetUp: each test
// calls it first inside the InChild lambda, so the settings, static workflow fields and recorder
// it prepares belong to the process that runs the checks.
class SampleResultsTest : public ::testing::Test {
 protected:
  SampleResultsTest() : root_(true) {}
  // Start has to come first, since the language file, the staged record and the settings are
  // reached through the root it prepares. The sample is arterial by default; tests that need
  // another type restage it afterwards.
  void Begin() {
    Start(root_);
    // Expected texts are built with Tr from this same table, so the tests compare against the
    // loaded wording and not against fixed English strings.
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/'));
    SetStaged("PatientInforDB|SampleType", "Arterial");
    SF::_m_cBloodType = 1;
    // Both lists are static members of the workflow with one column per measured parameter.
    // Clearing them means a mark seen later comes from the test's own input.
    for (int i = 0; i < 13; ++i) SF::_m_arrQCLockList[i] = SF::_m_arrCaliFailList[i] = 0;
    // The ids given here only select which messages are recorded. The order a test expects is
    // stated where it reads Ids().
    rec_.reset(new quvo_test::MessageRecorder({50, 192, 201}));
  }
  // The default values of a plain arterial sample, inside every range.
  void PlainValues() {
    const std::map<std::string, std::string> m = {{"pH", "7.400"},  {"pO2", "90.000"}, {"pCO2", "40.000"},
                                                   {"Na", "140.000"}, {"K", "4.000"},   {"Ca", "1.200"},
                                                   {"Cl", "105.000"}, {"Glu", "5.000"}, {"Lac", "1.000"},
                                                   {"Hct", "40.000"}, {"Cre", "80.000"}, {"BUN", "5.000"},
                                                   {"TCO2", "25.000"}};
    for (const auto& kv : m) SetSample("MeasureResult|" + kv.first + "|Result", kv.second);
    // Every calculated value first gets the no-result text, then three are overwritten with
    // numbers. The loop must stay ahead of those writes. As a result HCO3act, pO2A_a and pHT can
    // reach code 0, while others such as cH and RI are staged as 6.
    for (const std::string& c : calculate_para) SetSample("CalculateResult|" + c + "|Result", "-9999.999");
    SetSample("CalculateResult|HCO3act|Result", "24.000");
    SetSample("CalculateResult|pO2A_a|Result", "10.000");
    SetSample("CalculateResult|pHT|Result", "7.400");
  }
  quvo_test::TempRoot root_;
  quvo_test::BoxHook hook_;
  std::unique_ptr<quvo_test::MessageRecorder> rec_;
};

// ---- Marks -------------------------------------------------------------------

TEST_F(SampleResultsTest, MeasuredMarksFollowTheRulesInOrder) {
  InChild([this] {
    Begin();
    // pH: measuring 6.5..8, arterial reference (row 4) 7.35..7.45.
    const std::string lowLimit = UnitTranslate::unit_tr("pH", std::string("6.5"));
    // One call of DecideMeasuredMark: the inputs, the code it returns, and what it leaves in its
    // two string arguments. "shown" is the value after the call, which may be a symbol in place of
    // the number.
    struct Case {
      const char* value;
      int qcLock, caliFail;
      bool lockoutOn, aqueous;
      int code;
      std::string shown, mark;
    };
    // The rows pin the order of precedence: lock with the lock-out on (2), failed calibration (3),
    // no result (5), outside the measuring range (6, 7), lock with the lock-out off (4), outside
    // the reference range (8, 9), otherwise 0. For example 6.000 with both flags set gives 2 when
    // the lock-out is on, and 7.400 with both flags gives 3 when it is off.
    const Case cases[] = {
        {"7.450", 0, 0, false, false, 0, "7.450", ""},  // equal to the upper reference limit: inside
        {"7.460", 0, 0, false, false, 9, "7.460", kUp},
        {"7.340", 0, 0, false, false, 8, "7.340", kDown},
        {"6.500", 0, 0, false, false, 8, "6.500", kDown},  // equal to the lower measuring limit: inside
        {"6.400", 0, 0, false, false, 6, "<", lowLimit},
        {"8.100", 0, 0, false, false, 7, ">", UnitTranslate::unit_tr("pH", std::string("8"))},
        {"-9999.999", 0, 0, false, false, 5, "......", ""},
        {"-9999.9990", 0, 0, false, false, 6, "<", lowLimit},  // not the marker text: a number
        {"7.400", 1, 0, true, false, 2, "xxx", ""},
        {"6.000", 1, 1, true, false, 2, "xxx", ""},
        {"7.400", 1, 1, false, false, 3, "---", ""},
        {"-9999.999", 0, 1, false, false, 3, "---", ""},
        {"7.400", 1, 0, false, false, 4, "7.400", "***"},
        {"-9999.999", 1, 0, false, false, 5, "......", ""},
        {"6.000", 1, 0, false, false, 6, "<", lowLimit},  // no "***" outside the measuring range
        {"7.600", 1, 0, false, false, 4, "7.600", "***"},  // "***" and the arrows never together
    };
    for (const Case& c : cases) {
      // The call overwrites both strings, so each case starts from fresh copies.
      std::string value = c.value;
      std::string mark;
      MarkContext ctx;
      ctx.lockoutOn = c.lockoutOn;
      ctx.aqueous = c.aqueous;
      EXPECT_EQ(DecideMeasuredMark("pH", c.qcLock, c.caliFail, ctx, value, mark), c.code) << c.value;
      EXPECT_EQ(value, c.shown) << c.value << " lock " << c.qcLock << " cali " << c.caliFail;
      EXPECT_EQ(mark, c.mark) << c.value;
    }
  });
}

// The aqueous flag swaps the measuring limits only. The reference limits stay 7.35..7.45 for both
// contexts, which is why the same number can get a different code in each.
TEST_F(SampleResultsTest, AqueousRangeDecidesOnlyTheMeasuringCodes) {
  InChild([this] {
    Begin();
    // The aqueous range 7.2..7.5 lies within the blood range 6.5..8. So 7.100 is below the aqueous
    // limit (6) but for blood only below the reference range (8), and 7.600 gives 7 against 9 in
    // the same way.
    SetSetting("ReferenceRanges|pH|WaterMeasureLow", "7.2");
    SetSetting("ReferenceRanges|pH|WaterMeasureHigh", "7.5");
    MarkContext blood;
    MarkContext water;
    water.aqueous = true;
    // The optional pointers let a check that needs only the code leave out the value and the mark.
    auto decide = [](const char* v, const MarkContext& ctx, std::string* shown = nullptr, std::string* m = nullptr) {
      std::string value = v;
      std::string mark;
      const int code = DecideMeasuredMark("pH", 0, 0, ctx, value, mark);
      if (shown) *shown = value;
      if (m) *m = mark;
      return code;
    };
    std::string shown, mark;
    EXPECT_EQ(decide("7.100", water, &shown, &mark), 6);
    EXPECT_EQ(mark, UnitTranslate::unit_tr("pH", std::string("7.2"))) << "the aqueous limit is shown";
    EXPECT_EQ(decide("7.100", blood), 8);
    EXPECT_EQ(decide("7.600", water), 7);
    EXPECT_EQ(decide("7.600", blood), 9);
    EXPECT_EQ(decide("7.300", water), 8) << "the reference range still decides 8";
    EXPECT_EQ(decide("7.460", water), 9) << "and 9";
    // The run's context: type 6 and the lock-out switch.
    Lockout(true);
    EXPECT_TRUE(CurrentMarkContext(6).aqueous);
    EXPECT_TRUE(CurrentMarkContext(6).lockoutOn);
    EXPECT_FALSE(CurrentMarkContext(1).aqueous);
  });
}

TEST_F(SampleResultsTest, LimitCrossedIsShownInTheDisplayUnit) {
  InChild([this] {
    Begin();
    ASSERT_TRUE(Settings()->SetCurOptIndex("Unit|pO2", 1));  // kPa
    // Values and limits come in the default unit, here mmHg, and the range is decided whatever
    // unit is displayed. 3.000 is under the limit of 5, and the mark shows that limit converted: 5
    // mmHg is about 0.667 kPa, shown as 0.7.
    std::string value = "3.000";
    std::string mark;
    EXPECT_EQ(DecideMeasuredMark("pO2", 0, 0, MarkContext(), value, mark), 6);
    EXPECT_EQ(mark, "0.7") << "5 mmHg in kPa";
    // The value must be set again because the previous call replaced it with the "<" symbol. 90
    // mmHg is about 11.999 kPa, which shows as 12.0.
    value = "90.000";
    mark.clear();
    EXPECT_EQ(DecideMeasuredMark("pO2", 0, 0, MarkContext(), value, mark), 0);
    EXPECT_EQ(value, "12.0");
  });
}

// The board's text of a value: its single float widened, eight decimals.
std::string BoardText(double v) {
  char buf[64];
  // The cast to float and back brings in the rounding of a single: 7.4 becomes "7.40000010" and
  // 7.35 becomes "7.34999990". Printing the double directly would give exact-looking zeros and the
  // limit cases would no longer test anything.
  std::snprintf(buf, sizeof buf, "%.8f", static_cast<double>(static_cast<float>(v)));
  return buf;
}

// Compared digit by digit, "7.34999990" would fall below a limit of 7.35 and get a low arrow
// although the screen shows 7.350. The codes below require both sides to be compared as they are
// shown.
TEST_F(SampleResultsTest, ValuesAtALimitAreInsideAtTheShownResolution) {
  InChild([this] {
    Begin();
    // Limits whose single floats lie on the far side of the decimal limit:
    // 6.6f and 7.35f read a little below, 7.4f and 7.8f a little above.
    SetSetting("ReferenceRanges|pH|MeasureLow", "6.6");
    SetSetting("ReferenceRanges|pH|MeasureHigh", "7.8");
    SetSetting("ReferenceRanges|pH|Range4|RefLow", "7.35");
    SetSetting("ReferenceRanges|pH|Range4|RefHigh", "7.4");
    // The calculated value uses whole-tenth limits, so rounding can move it either way: 9.940
    // shows 9.9 and is below 10 (3), while 24.460 shows 24.5 and is above 24.4 (4).
    SetSetting("ReferenceRanges|HCO3act|MeasureLow", "10");
    SetSetting("ReferenceRanges|HCO3act|MeasureHigh", "24.4");
    struct Case {
      const char* name;
      std::string value;
      int code;
    };
    // For pH the step is 0.001: 7.40049 rounds to 7.400, equal to the upper reference limit, so
    // the code is 0, while 7.40051 rounds to 7.401 and gives 9. Values at a measuring limit get 8
    // or 9 here and not 0, because they are inside the measuring range but outside the reference
    // range.
    const Case cases[] = {
        // lower measuring limit 6.6: at, just inside, just outside
        {"pH", BoardText(6.6), 8}, {"pH", BoardText(6.601), 8}, {"pH", BoardText(6.599), 6},
        // upper measuring limit 7.8
        {"pH", BoardText(7.8), 9}, {"pH", BoardText(7.799), 9}, {"pH", BoardText(7.801), 7},
        // lower reference limit 7.35
        {"pH", BoardText(7.35), 0}, {"pH", BoardText(7.351), 0}, {"pH", BoardText(7.349), 8},
        // upper reference limit 7.4; below the shown resolution is the limit itself
        {"pH", BoardText(7.4), 0}, {"pH", BoardText(7.399), 0}, {"pH", BoardText(7.401), 9},
        {"pH", "7.40049000", 0}, {"pH", "7.40051000", 9},
        // a calculated value at its 0.1 resolution: 9.96 shows 10.0, 24.44 shows 24.4
        {"HCO3act", "9.960", 0}, {"HCO3act", "10.000", 0}, {"HCO3act", "10.100", 0}, {"HCO3act", "9.940", 3},
        {"HCO3act", "24.440", 0}, {"HCO3act", "24.300", 0}, {"HCO3act", "24.460", 4},
    };
    // No input is locked, so codes for the calculated value can come only from its own range.
    int none[13] = {0};
    for (const Case& c : cases) {
      std::string value = c.value;
      std::string mark;
      const bool measured = std::string(c.name) == "pH";
      const int code = measured ? DecideMeasuredMark(c.name, 0, 0, MarkContext(), value, mark)
                                : DecideCalculatedMark(c.name, none, MarkContext(), value, mark);
      EXPECT_EQ(code, c.code) << c.name << " " << c.value;
    }
    // The shown comparison itself, against each limit text as stored.
    EXPECT_EQ(UnitTranslate::compare_shown("pH", BoardText(7.4), "7.4"), 0);
    EXPECT_EQ(UnitTranslate::compare_shown("pH", BoardText(7.35), "7.35"), 0);
    EXPECT_EQ(UnitTranslate::compare_shown("pH", BoardText(7.401), "7.4"), 1);
    EXPECT_EQ(UnitTranslate::compare_shown("pH", BoardText(7.349), "7.35"), -1);
  });
}

// Calculated values have their own code numbers, not those of measured values: 2 is "***", 3 is
// "<", 4 is ">", 5 is "xxx" and 6 is the no-result text. A stored code can be read only when it is
// known which kind of value it belongs to.
TEST_F(SampleResultsTest, CalculatedMarksFollowTheirInputsLockOut) {
  InChild([this] {
    Begin();
    int locks[13] = {0};
    locks[0] = 1;  // pH under the lock-out
    MarkContext on;
    on.lockoutOn = true;
    MarkContext off;
    for (int j = 0; j < 24; ++j) {
      const std::string& name = calculate_para[j];
      // Row j of calculate_related_list belongs to calculate_para[j], and its columns follow the
      // measured parameters, with pH in column 0. The expectation is read from the table, so the
      // loop checks that the decision obeys it for each name.
      const bool fromPH = calculate_related_list[j][0] != 0;
      // A value equal to its lower limit counts as inside, which gives an in-range number for each
      // name without a table of samples.
      std::string value = UnitTranslate::measure_low_default_unit(name);  // inside its range
      std::string mark;
      EXPECT_EQ(DecideCalculatedMark(name, locks, on, value, mark), fromPH ? 5 : 0) << name;
      if (fromPH) {
        EXPECT_EQ(value, "xxx") << name;
      }
      value = UnitTranslate::measure_low_default_unit(name);
      mark.clear();
      // With the lock-out off, a locked input no longer hides the result: the number stays,
      // converted to the display unit, and only the "***" mark tells that an input is locked.
      EXPECT_EQ(DecideCalculatedMark(name, locks, off, value, mark), fromPH ? 2 : 0) << name;
      EXPECT_EQ(mark, fromPH ? "***" : "") << name;
      EXPECT_EQ(value, UnitTranslate::unit_tr(name, UnitTranslate::measure_low_default_unit(name))) << name;
    }
    int none[13] = {0};
    struct Case {
      const char* value;
      int code;
      const char* shown;
    };
    // 0.500 and 90.000 lie on either side of the HCO3act range. The no-result case is recognised
    // by its exact text, so "-9999.9990" with one more zero is read as a number below the range.
    for (const Case& c : {Case{"0.500", 3, "<"}, Case{"90.000", 4, ">"}, Case{"-9999.999", 6, "......"},
                          Case{"-9999.9990", 3, "<"}}) {
      std::string value = c.value;
      std::string mark;
      EXPECT_EQ(DecideCalculatedMark("HCO3act", none, off, value, mark), c.code) << c.value;
      EXPECT_EQ(value, c.shown);
      EXPECT_EQ(mark, "") << "a calculated value gets no limit";
    }
    // With the lock-out on, "xxx" comes before the no-result text.
    std::string value = "-9999.999";
    std::string mark;
    EXPECT_EQ(DecideCalculatedMark("HCO3act", locks, on, value, mark), 5);
  });
}

// Covers the way back from a stored code to what is displayed. It needs no fixture or child
// because it works on the codes and tables alone and reads no settings or staged record.
TEST(ResultMarkTexts, StoredCodesAndFootnoteSymbols) {
  struct Case {
    int code;
    bool shown;
    const char* value;
    std::string mark;
  };
  // Code 1 marks a parameter the card does not report, and false tells the caller to leave it out.
  // Codes 6 and 7 restore the symbol but not the limit, which DecideMeasuredMark had put in the
  // mark. Codes outside the list, here 10 and -1, leave the number plain.
  const Case cases[] = {{0, true, "7.40", ""},     {1, false, "7.40", ""},   {2, true, "xxx", ""},
                        {3, true, "---", ""},      {4, true, "7.40", "***"}, {5, true, "......", ""},
                        {6, true, "<", ""},        {7, true, ">", ""},       {8, true, "7.40", kDown},
                        {9, true, "7.40", kUp},    {10, true, "7.40", ""},   {-1, true, "7.40", ""}};
  for (const Case& c : cases) {
    std::string value = "7.40";
    std::string mark;
    EXPECT_EQ(measure_para_flag(c.code, value, mark), c.shown) << c.code;
    EXPECT_EQ(value, c.value) << c.code;
    EXPECT_EQ(mark, c.mark) << c.code;
  }
  EXPECT_EQ(std::string(result_mark::kDown), "\xE2\x86\x93");
  EXPECT_EQ(std::string(result_mark::kUp), "\xE2\x86\x91");
  // The position in this array is part of the contract, since comment_name is compared slot by
  // slot. Slots 9 to 19 must be empty strings.
  const std::string symbols[9] = {",r", "---", "xxx", "***", "......", kUp, kDown, ">", "<"};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(function::comment_name[i], i < 9 ? symbols[i] : "") << i;

  int flags[13] = {0};
  // A null flag array counts as an error, while an array of zeros means that no input failed.
  EXPECT_TRUE(calculate_err("HCO3act", nullptr));
  EXPECT_FALSE(calculate_err("HCO3act", flags));
  flags[9] = 1;  // Hct
  EXPECT_TRUE(calculate_err("tHbest", flags));
  // This is true only because Hct is still flagged: an unknown name uses the inputs of tHbest, and
  // Hct is one of them.
  EXPECT_TRUE(calculate_err("NoSuchValue", flags)) << "an unknown name answers for tHbest";
  EXPECT_FALSE(calculate_err("HCO3act", flags));
  flags[9] = 0;
  // Hct is cleared before Na is set, so the answers below depend on Na alone: it feeds mOsm and
  // AnGap but not cH.
  flags[3] = 1;  // Na
  EXPECT_TRUE(calculate_err("mOsm", flags));
  EXPECT_TRUE(calculate_err("AnGap", flags));
  EXPECT_FALSE(calculate_err("cH", flags));
}

// ---- Calibration verdict -----------------------------------------------------

TEST_F(SampleResultsTest, VerdictsWithAPassLetTheRunGoOnAndFillTheLists) {
  InChild([this] {
    Begin();
    SetSample("CartridgeInformation|Type", "1");
    // TCO2 alone failed: it has no column of its own in the failure list.
    Verdicts({{"TCO2", "2"}});
    // The filler 7 is neither of the values an evaluation writes, so zeros afterwards prove that
    // all 13 columns were rewritten.
    for (int i = 0; i < 13; ++i) SF::_m_arrCaliFailList[i] = 7;
    SF::_Sample_CaliResult();
    for (int i = 0; i < 13; ++i) EXPECT_EQ(SF::_m_arrCaliFailList[i], 0) << i;
    // Twelve failed and TCO2 passed: TCO2's pass counts.
    Verdicts({{"TCO2", "1"}}, "2");
    SF::_Sample_CaliResult();
    // TCO2 is not on a type 1 card, yet its pass is enough to keep the run going, and the twelve
    // failures are entered in the list.
    for (int i = 0; i < 13; ++i) EXPECT_EQ(SF::_m_arrCaliFailList[i], i < 12 ? 1 : 0) << i;
    // The only pass is off the card (type 8 carries pH, pO2, pCO2).
    SetSample("CartridgeInformation|Type", "8");
    Verdicts({{"Na", "1"}}, "2");
    SF::_Sample_CaliResult();
    // The flag is false after a run that ends as well. That this run went on is shown by the empty
    // recorder and box list at the end of the test.
    EXPECT_FALSE(SF::_m_bCalibrateFail.load());
    // Lock-outs: pO2 sets TCO2's column too; pCO2 only its own.
    Verdicts({});
    SetSample("QCLockout|pO2|Lock", "1");
    SF::_Sample_CaliResult();
    for (int i = 0; i < 13; ++i) EXPECT_EQ(SF::_m_arrQCLockList[i] != 0, i == 1 || i == 12) << i;
    // The pO2 lock is cleared first; otherwise its two columns would stay set and hide that pCO2
    // sets only column 2.
    SetSample("QCLockout|pO2|Lock", "0");
    SetSample("QCLockout|pCO2|Lock", "1");
    SetSample("QCLockout|TCO2|Lock", "1");  // never read
    SF::_Sample_CaliResult();
    for (int i = 0; i < 13; ++i) EXPECT_EQ(SF::_m_arrQCLockList[i] != 0, i == 2) << i;
    // The predicate is never true, so this is a plain wait of 50 ms that gives a late message time
    // to arrive before the recorder is expected to be empty.
    quvo_test::WaitFor([] { return false; }, 50);
    EXPECT_EQ(rec_->Joined(), "") << "a run that goes on shows and posts nothing";
    EXPECT_TRUE(hook_.boxes().empty());
  });
}

// With no pass at all, the evaluation stops before it fills the failure list, stops the countdown,
// resets the blood type, shows one box and posts three messages.
TEST_F(SampleResultsTest, NoPassEndsTheRunWithTheAlarmAndTheRemoveBox) {
  InChild([this] {
    Begin();
    SetSample("CartridgeInformation|Type", "1");
    Verdicts({}, "2");
    // The marker 9 shows that the list is not touched on this path. The blood type is likewise set
    // away from 1, so that the reset can be seen.
    SF::_m_arrCaliFailList[4] = 9;  // left as it was by an evaluation that ends the run
    SF::_m_cBloodType = 4;
    // The countdown is armed with 30 seconds, far longer than the test takes, so its absence later
    // means it was removed and not that it fired. FLTK matches a timeout by callback and argument,
    // so the null pointer must be the same in the has_timeout check.
    Fl::add_timeout(30.0, SF::_CalibratCntDownTimer, nullptr);
    SF::_Sample_CaliResult();
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, Tr("CaliParaAllFail") + "\n" + Tr("RemoveSample"));
    EXPECT_EQ(hook_.boxes()[0].kind, 3);
    EXPECT_FALSE(hook_.boxes()[0].hasExit);
    EXPECT_EQ(hook_.boxes()[0].okText, Tr("OK"));
    EXPECT_FALSE(SF::_m_bCalibrateFail.load());
    EXPECT_EQ(SF::_m_cBloodType, 1);
    EXPECT_EQ(SF::_m_arrCaliFailList[4], 9);
    EXPECT_FALSE(Fl::has_timeout(SF::_CalibratCntDownTimer, nullptr));
    EXPECT_EQ(function::_SampleCalibra_Label, nullptr);
    // The messages may reach the recorder after _Sample_CaliResult returns, so the test waits for
    // all three before it reads them and indexes m[0].
    ASSERT_TRUE(rec_->WaitCount(3));
    const std::vector<quvo_test::Posted> m = rec_->Messages();
    EXPECT_EQ(rec_->Ids(), (std::vector<int>{50, 201, 192}));
    // The payload carries its terminating zero byte, which is why one is appended: a std::string
    // comparison counts it.
    EXPECT_EQ(m[0].payload, std::string("/home/quvo/etc/GUIxml/Sample/MainUI.xml") + '\0');
  });
}

TEST_F(SampleResultsTest, FlagOfTheBoardNamesTheSelectedFailuresOnTheCard) {
  InChild([this] {
    Begin();
    SF workflow;
    SetSample("CartridgeInformation|Type", "1");  // pH .. Hct, no TCO2
    // The other parameters pass, so the run would go on by its verdicts alone. What ends it here
    // is the flag sent in message 66.
    Verdicts({{"pH", "2"}, {"Na", "2"}, {"TCO2", "2"}});
    // All selections are cleared first so that the defaults cannot add names. To be named, a
    // parameter must have failed, be selected and be on the card: pH meets all three, Na is not
    // selected, and TCO2 is selected but absent from the card.
    for (const std::string& p : measure_para) SetSetting("CalibrateFailSetup|" + p, "0");
    SetSetting("CalibrateFailSetup|pH", "1");
    SetSetting("CalibrateFailSetup|TCO2", "1");  // selected but not on the card
    // Send dispatches before it returns, so the flag is in place when the verdict is evaluated on
    // the next line.
    Send(66, {1});
    SF::_Sample_CaliResult();
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, " pH " + Tr("CaliParaFail") + "\n" + Tr("RemoveSample"));
    EXPECT_FALSE(SF::_m_bCalibrateFail.load());
    // None selected: the text starts with the blank.
    hook_.Clear();
    SetSetting("CalibrateFailSetup|pH", "0");
    // The flag has to be sent again because the first evaluation cleared it.
    Send(66, {1});
    SF::_Sample_CaliResult();
    ASSERT_EQ(hook_.boxes().size(), 1u);
    EXPECT_EQ(hook_.boxes()[0].text, " " + Tr("CaliParaFail") + "\n" + Tr("RemoveSample"));
    EXPECT_EQ(hook_.boxes()[0].kind, 3);
    // Only the box list was cleared between the two runs. The recorder keeps counting, so six
    // messages are expected, the same three twice.
    ASSERT_TRUE(rec_->WaitCount(6));
    EXPECT_EQ(rec_->Ids(), (std::vector<int>{50, 201, 192, 50, 201, 192}));
  });
}

TEST_F(SampleResultsTest, CalibrationListShowsTheCardsVerdictsAndStagesAll) {
  InChild([this] {
    Begin();
    fl_open_display();
    widget::QuvoMwBrowser list(0, 0, 640, 300);
    // The workflow writes to whatever browser this static pointer names. The list is a local
    // variable, so the pointer is set back to null before it goes out of scope.
    SF::_m_pBrowserCalibrate = &list;
    SetSample("CartridgeInformation|Type", "6");  // pH, pO2, pCO2, Na, K, Hct
    // Only "2" counts as a failure. "0" and an empty verdict are both displayed and staged as a
    // pass.
    Verdicts({{"pH", "1"}, {"pCO2", "2"}, {"Na", "0"}, {"K", ""}});
    SF::_CalibrateResultDisplay();
    const std::vector<std::string> rows = Rows(list);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "@c" + Tr("pH") + "\t@c" + Tr("Pass") + "\t");
    EXPECT_EQ(rows[2], "@c" + Tr("pCO2") + "\t@c" + Tr("Fail") + "\t");
    EXPECT_EQ(rows[3], "@c" + Tr("Na") + "\t@c" + Tr("Pass") + "\t");
    EXPECT_EQ(rows[5], "@c" + Tr("Hct") + "\t@c" + Tr("Pass") + "\t");
    // The list holds the six parameters of the card, but the verdict is staged for every measured
    // parameter, including those the card lacks.
    for (const std::string& p : measure_para)
      EXPECT_EQ(Staged("PatientMeasureDB|" + p + "|Pf"), p == "pCO2" ? "Fail" : "Pass") << p;
    SF::_m_pBrowserCalibrate = nullptr;
  });
}

// ---- Grouped result list and staging -----------------------------------------

class ResultListTest : public SampleResultsTest {
 protected:
  // Each call builds a new browser, runs the grouped display, which also stages the records, and
  // copies the rows. The static pointer is null again on return, so the next call can destroy the
  // old browser without leaving the workflow pointing at it.
  void List() {
    fl_open_display();
    list_.reset(new widget::QuvoMwBrowser(0, 0, 640, 300));
    SF::_m_pTest = list_.get();
    SF::_MeasureResultNewDisplay();
    rows_ = Rows(*list_);
    SF::_m_pTest = nullptr;
  }
  // A heading fills the first column and leaves the rest empty. Its five tabs match those of a
  // full measured row: name, value, unit, range and verdict.
  std::string Heading(const char* id) { return Tr(id) + "\t\t\t\t\t"; }
  std::unique_ptr<widget::QuvoMwBrowser> list_;
  std::vector<std::string> rows_;
};

// An unknown card type hides everything on screen but does not stop the staging: every parameter
// gets code 1, while its result is still written to the record.
TEST_F(ResultListTest, CardWithoutTableRowListsNothingAndLocksEverything) {
  InChild([this] {
    Begin();
    PlainValues();
    SetSample("CartridgeInformation|Type", "0");
    List();
    EXPECT_TRUE(rows_.empty());
    for (const std::string& p : measure_para) {
      EXPECT_EQ(Staged("PatientMeasureDB|" + p + "|Lock"), "1") << p;
      EXPECT_NE(Staged("PatientMeasureDB|" + p + "|Result"), "") << p;
    }
    EXPECT_EQ(Staged("PatientMeasureDB|pH|Result"), "7.400");
    for (const std::string& c : calculate_para) EXPECT_EQ(Staged("PatientCalculateDB|" + c + "|Lock"), "1") << c;
    EXPECT_EQ(Staged("PatientCalculateDB|HCO3act|Result"), "24.000");
  });
}

TEST_F(ResultListTest, BloodGasCardListsItsGroupsWithRangesAndVerdicts) {
  InChild([this] {
    Begin();
    PlainValues();
    SetSample("CartridgeInformation|Type", "8");  // pH, pO2, pCO2
    SetSample("CartridgeInformation|Lot2", "L2-4711");
    // pO2 gets no result and pH lies above 7.45, so that one list shows three kinds of row: 9 for
    // pH, 5 for pO2 and 0 for pCO2.
    SetSample("MeasureResult|pO2|Result", "-9999.999");
    SetSample("MeasureResult|pH|Result", "7.500");
    Verdicts({{"pCO2", "2"}});
    SetStaged("PatientInforDB|OperatorID|Result", "op7");
    SetStaged("PatientInforDB|PatientID|Result", "P-12");
    SetStaged("PatientInforDB|Temperature|Result", "37.0");
    measure_start_time = "2025-06-10 09:58:00";
    List();
    ASSERT_GE(rows_.size(), 4u);
    EXPECT_EQ(rows_[0], Heading("BloodGasValue"));
    // In the grouped form a blank separates the number from its mark, and it stays when the mark
    // is empty, as in the two rows below.
    EXPECT_EQ(rows_[1], "@c" + Tr("pH") + "\t@c7.500 " + kUp + "\t@c\t@c[7.350-7.450]\t@c" + Tr("Pass") + "\t");
    EXPECT_EQ(rows_[2], "@c" + Tr("pO2") + "\t@c...... \t@cmmHg\t@c[80-100]\t@c" + Tr("Pass") + "\t");
    // A failed verdict shows in the last column; the value is marked only by the failure list.
    EXPECT_EQ(rows_[3], "@c" + Tr("pCO2") + "\t@c40.0 \t@cmmHg\t@c[35.0-45.0]\t@c" + Tr("Fail") + "\t");
    EXPECT_EQ(rows_.size() > 4 ? rows_[4] : "", Heading("OxygenValue")) << "the calculated groups follow";
    EXPECT_NE(IndexOf(rows_, Heading("TemperatureFixValue")), -1);
    EXPECT_EQ(IndexOf(rows_, Heading("ElectronicValue")), -1) << "no member on the card";
    // The staged records.
    EXPECT_EQ(Staged("PatientInforDB|Date"), "2025-06-10 09:58:00");
    EXPECT_EQ(Staged("PatientMeasureDB|Date"), "2025-06-10 09:58:00");
    EXPECT_EQ(Staged("PatientMeasureDB|SampleType"), "Arterial");
    EXPECT_EQ(Staged("PatientMeasureDB|OperatorID"), "op7");
    EXPECT_EQ(Staged("PatientMeasureDB|PatientID"), "P-12");
    EXPECT_EQ(Staged("PatientMeasureDB|LotID|Pf"), "L2-4711");
    // Lock holds the code of the mark decision and not a yes or no: 9 is above the reference
    // range, 5 no result, 1 not on the card.
    EXPECT_EQ(Staged("PatientMeasureDB|pH|Lock"), "9");
    EXPECT_EQ(Staged("PatientMeasureDB|pO2|Lock"), "5");
    EXPECT_EQ(Staged("PatientMeasureDB|pO2|Result"), "-9999.999") << "staged as the board wrote it";
    EXPECT_EQ(Staged("PatientMeasureDB|pCO2|Lock"), "0");
    EXPECT_EQ(Staged("PatientMeasureDB|pCO2|Pf"), "Fail");
    EXPECT_EQ(Staged("PatientMeasureDB|Na|Lock"), "1");
    EXPECT_EQ(Staged("PatientMeasureDB|pH|ReferLow"), "7.350");
    EXPECT_EQ(Staged("PatientMeasureDB|pH|ReferHigh"), "7.450");
    EXPECT_EQ(Staged("PatientCalculateDB|HCO3act|Lock"), "0");
    EXPECT_EQ(Staged("PatientCalculateDB|tHbest|Lock"), "1") << "type 8 reports no tHbest";
    // The same missing result is 6 here and 5 for pO2 above, because calculated values use their
    // own numbering.
    EXPECT_EQ(Staged("PatientCalculateDB|cH|Lock"), "6");
    // The failure list marks the value.
    SF::_m_arrCaliFailList[2] = 1;
    List();
    EXPECT_EQ(rows_[3], "@c" + Tr("pCO2") + "\t@c--- \t@cmmHg\t@c[35.0-45.0]\t@c" + Tr("Fail") + "\t");
    EXPECT_EQ(Staged("PatientMeasureDB|pCO2|Lock"), "3");
  });
}

TEST_F(ResultListTest, RangesAreStagedInTheDefaultUnitAndListedInTheDisplayUnit) {
  InChild([this] {
    Begin();
    PlainValues();
    SetSample("CartridgeInformation|Type", "8");
    ASSERT_TRUE(Settings()->SetCurOptIndex("Unit|pO2", 1));  // kPa
    List();
    // The record must not depend on the unit chosen for display, so limits and result stay in mmHg
    // while the row shows kPa: 80 becomes 10.7, 100 becomes 13.3 and 90 becomes 12.0.
    EXPECT_EQ(Staged("PatientMeasureDB|pO2|ReferLow"), "80");
    EXPECT_EQ(Staged("PatientMeasureDB|pO2|ReferHigh"), "100");
    EXPECT_EQ(Staged("PatientMeasureDB|pO2|Result"), "90.000");
    ASSERT_GE(rows_.size(), 3u);
    EXPECT_EQ(rows_[2], "@c" + Tr("pO2") + "\t@c12.0 \t@ckPa\t@c[10.7-13.3]\t@c" + Tr("Pass") + "\t");
  });
}

TEST_F(ResultListTest, TemperatureGroupNeedsAPatientTemperature) {
  InChild([this] {
    Begin();
    PlainValues();
    SetSample("CartridgeInformation|Type", "8");
    // The text "NUL" stands for a temperature that was not entered.
    SetStaged("PatientInforDB|Temperature|Result", "NUL");
    List();
    EXPECT_EQ(IndexOf(rows_, Heading("TemperatureFixValue")), -1);
    for (const std::string& r : rows_) EXPECT_EQ(r.find(Tr("pHT") + "\t"), std::string::npos) << r;
    // Leaving the group out affects the screen only; its values and codes are staged as usual.
    EXPECT_EQ(Staged("PatientCalculateDB|pHT|Result"), "7.400");
    EXPECT_EQ(Staged("PatientCalculateDB|pHT|Lock"), "0");
    SetStaged("PatientInforDB|Temperature|Result", "37.0");
    List();
    const int at = IndexOf(rows_, Heading("TemperatureFixValue"));
    ASSERT_NE(at, -1);
    // rfind with position 0 succeeds only at the start of the row, so this is a prefix test that
    // ignores the columns after the name.
    EXPECT_EQ(rows_[at + 1].rfind("@c" + Tr("cHT") + "\t", 0), 0u) << rows_[at + 1];
    EXPECT_EQ(rows_[at + 2].rfind("@c" + Tr("pHT") + "\t@c7.400 \t", 0), 0u) << rows_[at + 2];
  });
}

TEST_F(ResultListTest, OxygenationIndicesAreListedOnlyForArterialSamples) {
  InChild([this] {
    Begin();
    PlainValues();
    SetSample("CartridgeInformation|Type", "1");
    SetStaged("PatientInforDB|Temperature|Result", "37.0");
    // The tab after the name is part of the prefix, so a name does not match a longer one that
    // begins with it, such as pO2A_a and pO2A_aT.
    auto listed = [this](const char* name) {
      for (const std::string& r : rows_)
        if (r.rfind("@c" + Tr(name) + "\t", 0) == 0) return true;
      return false;
    };
    for (const char* type : {"Venous", "Mix"}) {
      SetStaged("PatientInforDB|SampleType", type);
      List();
      for (const char* n : {"pO2A_a", "pO2aA", "RI", "pO2FIO2", "pO2A_aT", "pO2aAT", "RIT", "pO2TFIO2"})
        EXPECT_FALSE(listed(n)) << type << " " << n;
      EXPECT_TRUE(listed("HCO3act")) << type;
      // Hiding the row does not change its code. pO2A_a has a number and keeps 0, while RI has no
      // result and keeps 6.
      EXPECT_EQ(Staged("PatientCalculateDB|pO2A_a|Lock"), "0") << "the decided code is staged";
      EXPECT_EQ(Staged("PatientCalculateDB|RI|Lock"), "6");
    }
    SetStaged("PatientInforDB|SampleType", "Arterial");
    List();
    for (const char* n : {"pO2A_a", "pO2aA", "RI", "pO2FIO2", "pO2A_aT", "pO2aAT", "RIT", "pO2TFIO2"})
      EXPECT_TRUE(listed(n)) << n;
    // The row must be the eighth under its heading. A missing row gives -1, which cannot equal the
    // right side, as that is at least 7. Calculated rows carry a blank range and no verdict
    // column.
    EXPECT_EQ(IndexOf(rows_, "@c" + Tr("pO2A_a") + "\t@c10 \t@cmmHg\t@c \t"), IndexOf(rows_, Heading("AcidStatus")) + 8);
  });
}

TEST_F(ResultListTest, TotalCO2LeadsTheAcidBaseGroup) {
  InChild([this] {
    Begin();
    PlainValues();
    SetSample("CartridgeInformation|Type", "9");  // electrolytes, metabolites and TCO2
    List();
    // TCO2 is a measured value but is listed among the calculated acid-base values, ahead of cH,
    // so its row is looked up relative to this heading.
    const int at = IndexOf(rows_, Heading("AcidStatus"));
    ASSERT_NE(at, -1);
    ASSERT_GT(rows_.size(), static_cast<size_t>(at + 2));
    EXPECT_EQ(rows_[at + 1].rfind("@c" + Tr("TCO2") + "\t@c25 \t", 0), 0u) << rows_[at + 1];
    EXPECT_EQ(rows_[at + 2].rfind("@c" + Tr("cH") + "\t", 0), 0u) << rows_[at + 2];
    EXPECT_EQ(IndexOf(rows_, Heading("BloodGasValue")), -1);
    // Groups in their fixed order.
    EXPECT_LT(IndexOf(rows_, Heading("OxygenValue")), IndexOf(rows_, Heading("ElectronicValue")));
    EXPECT_LT(IndexOf(rows_, Heading("ElectronicValue")), IndexOf(rows_, Heading("MetabliteValue")));
    EXPECT_LT(IndexOf(rows_, Heading("MetabliteValue")), at);
  });
}

// ---- Two-list form -----------------------------------------------------------

TEST_F(ResultListTest, PlainListsPutTheMarkRightAfterTheNumberAndStageTheSame) {
  InChild([this] {
    Begin();
    PlainValues();
    SetSample("CartridgeInformation|Type", "8");
    SetSample("MeasureResult|pH|Result", "7.500");
    SetStaged("PatientInforDB|SampleType", "Venous");
    SetStaged("PatientInforDB|AnimalType|Result", "Dog");
    // Column 1 is pO2. The lock-out switch is off, so the value stays visible and is marked "***".
    SF::_m_arrQCLockList[1] = 1;  // pO2
    List();  // the grouped form first, to compare the staged values
    std::map<std::string, std::string> grouped;
    for (const std::string& p : measure_para)
      for (const char* f : {"|Result", "|ReferHigh", "|ReferLow", "|Lock"})
        grouped["PatientMeasureDB|" + p + f] = Staged("PatientMeasureDB|" + p + f);
    for (const std::string& c : calculate_para)
      for (const char* f : {"|Result", "|Lock"}) grouped["PatientCalculateDB|" + c + f] = Staged("PatientCalculateDB|" + c + f);
    // Overwriting every collected node means that a match after the plain displays can come only
    // from their own writes, not from what the grouped form left behind.
    for (const auto& kv : grouped) SetStaged(kv.first, "stale");

    widget::QuvoMwBrowser measured(0, 0, 640, 300);
    widget::QuvoMwBrowser calculated(0, 0, 640, 300);
    SF::_m_pBrowserMeasure = &measured;
    SF::_m_pBrowserCalculate = &calculated;
    // The plain form splits the work: this call stages the measured values and the next one the
    // calculated values, so both are needed before the comparison.
    SF::_MeasureResultDisplay();
    SF::_CalculateResultDisplay();
    SF::_m_pBrowserMeasure = SF::_m_pBrowserCalculate = nullptr;
    for (const auto& kv : grouped) EXPECT_EQ(Staged(kv.first), kv.second) << kv.first;

    const std::vector<std::string> m = Rows(measured);
    ASSERT_EQ(m.size(), 3u);
    // The sample is venous, so the limits are asked from UnitTranslate instead of being written
    // out as in the arterial tests.
    const std::string low = UnitTranslate::unit_tr("pH", UnitTranslate::refer_low_default_unit("pH"));
    const std::string high = UnitTranslate::unit_tr("pH", UnitTranslate::refer_high_default_unit("pH"));
    // Here the mark follows the number without a blank, and the row ends after the range because
    // this form has no verdict column.
    EXPECT_EQ(m[0], "@c" + Tr("pH") + "\t@c7.500" + kUp + "\t@c\t@c[" + low + "-" + high + "]\t");
    EXPECT_EQ(m[1].rfind("@c" + Tr("pO2") + "\t@c90***\t@cmmHg\t@c[", 0), 0u) << m[1];
    const std::vector<std::string> c = Rows(calculated);
    bool indices = false;
    for (const std::string& r : c) indices = indices || r.rfind("@c" + Tr("pO2A_a") + "\t", 0) == 0;
    EXPECT_TRUE(indices) << "the plain list has no venous rule";
    // pO2A_a is calculated from pO2, so the lock on pO2 marks it too.
    EXPECT_NE(IndexOf(c, "@c" + Tr("pO2A_a") + "\t@c10***\t@cmmHg\t"), -1);
  });
}

}  // namespace
