// The details window and the patient-information modification of a stored
// sample, on the instrument's own record list screen in a real window, with
// a real database file, boxes answered by the hook and the bus recorded.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Tabs.H>
#include <FL/x.H>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnalogBoardModule.h"
#include "BoardSim.h"
#include "BoxHook.h"
#include "BusRecorder.h"
#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CFdDevice.h"
#include "CSystemInit.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DataAbstract.h"
#include "HostClock.h"
#include "HostFile.h"
#include "LocalInstant.h"
#include "LogInUI.h"
#include "MeasureCommon.h"
#include "MwInput.h"
#include "MwTabs.h"
#include "PatientDatDatabase.h"
#include "PatientInfoWidget.h"
#include "QuvoMwBrowser.h"
#include "QuvoPngLoad.h"
#include "ResultMarks.h"
#include "SampleFunction.h"
#include "QuvoWindow.h"
#include "Screenshot.h"
#include "TempRoot.h"
#include "UIManager.h"
#include "UnitTranslate.h"
#include "WindowElements.h"
#include "XmlDocuments.h"

namespace {

using database::PatientDatDatabase;
using Strings = std::vector<std::string>;

// The trailing slash matters, because Show appends the bare file name to this path.
const std::string kDir = "/home/quvo/etc/GUIxml/Database/";

// Prepares what the tests share for the whole run: a temporary root with the instrument's files,
// the message bus, the display, the texts and one open database. Documents, singletons and report
// files therefore outlive a single test, and a fixture has to reset the state it depends on.
class Environment : public ::testing::Environment {
 public:
  // The order counts: the root has to exist before files are copied into it, and the data
  // directory before the database file is opened in it.
  void SetUp() override {
    root_.reset(new quvo_test::TempRoot(true));
    // The three documents are copied from the etc directory into the data directory, so settings
    // changed by a test go to the copies under the temporary root.
    for (const char* doc : {"SysSetup", "SampleData", "TempData"})
      root_->Write(std::string("/home/quvo/data/") + doc + ".xml",
                   root_->Read(std::string("/home/quvo/etc/") + doc + ".xml"));
    quvo_test::StartBus();
    fl_open_display();
    YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|');
    CSystemInit::CallBackRegister();
    host::MkdirP("/home/quvo/data");
    host::MkdirP("/home/quvo/database/SampleReport");
    ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), 0);
  }
  // The database is closed before the root is released, because its file lies under that root.
  void TearDown() override {
    objDB.Close();
    root_.reset();
  }
  static quvo_test::TempRoot& root() { return *root_; }

 private:
  // Static so that tests can reach the root through root() without holding the environment object,
  // which is registered with the test framework at start-up.
  static inline std::unique_ptr<quvo_test::TempRoot> root_;
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment());

std::string Tr(const std::string& id) { return YOZ::CLanguageManager::GetStringByID(id); }
SysSetup* Settings() { return YOZ::CYozSingleton<SysSetup>::Instance(); }

// Each pass delivers queued bus messages, draws what is damaged and then waits up to 10 ms for
// window events. Ten passes therefore give posted work about a tenth of a second to finish, and a
// message posted by one pass can be handled in the next.
void Pump(int passes = 10) {
  for (int i = 0; i < passes; ++i) {
    YOZ::CYozMessageCenter::DispatchPending();
    Fl::flush();
    Fl::wait(0.01);
  }
}

// Changes screens in three steps: remember the current screen, load the new one, delete the
// remembered one. A failed load ends this helper before the deletion. The assertion returns from
// the helper only, so the calling test goes on.
void Show(const std::string& file) {
  UIManager::save_old_ui();
  ASSERT_TRUE(UIManager::load_new_ui((kDir + file).c_str())) << file;
  UIManager::delete_old_ui();
  Pump(3);
}

Fl_Group* Win() { return window::win; }
// Takes the browser by its position in the screen, the third child of the window. The cast gives
// null if another widget stands there, so a changed screen layout has to be matched here.
widget::QuvoMwBrowser* List() { return dynamic_cast<widget::QuvoMwBrowser*>(window::win->child(2)); }

// Drops and recreates the table, so a test starts with no rows from an earlier one. The name is
// joined into the statement because SQL cannot bind a table name as a parameter.
void Table(const std::string& table) {
  objDB.ExecSQL(("DROP TABLE IF EXISTS " + table).c_str());
  database::DataAbstract store;
  ASSERT_EQ(store.creat_table(table), 0) << table;
}

// Builds the numbered placeholders of an INSERT, for example "?1,?2,?3" for n = 3. The count has
// to equal the number of bound texts and of table columns.
std::string Marks(int n) { return std::string("?1") + [n] {
    std::string q;
    for (int i = 2; i <= n; ++i) q += ",?" + std::to_string(i);
    return q;
  }(); }

// One stored sample; the three rows as their column texts.
struct Sample {
  // Five leading columns, five for each of the 13 measured parameters (5 + 65 = 70) and five
  // trailing ones make 75. Unset columns keep the text "NUL", which the store treats as no value.
  Strings measured = Strings(75, "NUL");
  // One accession column and a result and mark pair for each of the 24 calculated parameters: 1 +
  // 48 = 49.
  Strings calculated = Strings(49, "NUL");
  // Three leading columns and two for each of the 29 patient fields: 3 + 58 = 61.
  Strings info = Strings(61, "NUL");

  // Fills a complete record under one accession, which links the three rows. Parameters start with
  // mark "1", which keeps them off the result tab, so a test sees just the ones it sets itself.
  explicit Sample(const std::string& acc, const std::string& type = "Arterial") {
    measured[0] = info[0] = "2025-06-10 09:00:00";
    measured[1] = "P" + acc;
    measured[2] = "op";
    measured[3] = info[1] = calculated[0] = acc;
    measured[4] = info[2] = type;
    for (int i = 0; i < 13; ++i) Measure(i, "1", "1", "0", "CaliPass", "1");
    for (int i = 0; i < 24; ++i) Calculate(i, "1", "1");
    measured[73] = "L123";
    Info("SampleID", "S" + acc);
    Info("PatientID", "P" + acc);
    Info("Temperature", "37.0");
  }
  // Gives the position of a name in measure_para. Callers use the index unchecked, and -1 would
  // land on the five leading columns (5 + 5 * -1 = 0), so the name has to be in the table.
  static int M(const std::string& p) {
    for (int i = 0; i < 13; ++i)
      if (measure_para[i] == p) return i;
    return -1;
  }
  static int C(const std::string& p) {
    for (int i = 0; i < 24; ++i)
      if (calculate_para[i] == p) return i;
    return -1;
  }
  // Writes the five columns of one parameter in stored order: result, upper limit, lower limit,
  // calibration state, mark. For i = 2 the block starts at 5 + 10 = 15 and ends at 19. Note that
  // the upper limit comes before the lower one.
  void Measure(int i, const std::string& result, const std::string& high, const std::string& low,
               const std::string& pf, const std::string& mark) {
    const int b = 5 + 5 * i;
    measured[b] = result, measured[b + 1] = high, measured[b + 2] = low, measured[b + 3] = pf, measured[b + 4] = mark;
  }
  void Measure(const std::string& p, const std::string& result, const std::string& high, const std::string& low,
               const std::string& mark) {
    Measure(M(p), result, high, low, "CaliPass", mark);
  }
  // The pair of parameter i follows the accession column: i = 0 uses columns 1 and 2, i = 23 uses
  // 47 and 48, the last of the row.
  void Calculate(int i, const std::string& result, const std::string& mark) {
    calculated[2 * i + 1] = result, calculated[2 * i + 2] = mark;
  }
  void Calculate(const std::string& p, const std::string& result, const std::string& mark) {
    Calculate(C(p), result, mark);
  }
  // Sets the first of the field's two columns; the second stays "NUL". Field 4, for instance, goes
  // to column 3 + 8 = 11. A name that is not in patient_infor_para changes nothing.
  void Info(const std::string& field, const std::string& text) {
    for (int i = 0; i < 29; ++i)
      if (patient_infor_para[i] == field) info[3 + 2 * i] = text;
  }
  // Inserts the rows with bound values. Passing false leaves out the information row, which gives
  // a measured sample without patient data.
  void Store(bool withInfo = true) const {
    objDB.ExecSQL(("INSERT INTO PatientMeasureDB VALUES (" + Marks(75) + ")").c_str(), measured);
    objDB.ExecSQL(("INSERT INTO PatientCalculateDB VALUES (" + Marks(49) + ")").c_str(), calculated);
    if (withInfo) objDB.ExecSQL(("INSERT INTO PatientInforDB VALUES (" + Marks(61) + ")").c_str(), info);
  }
};

void Tables() {
  for (const char* t : {"PatientMeasureDB", "PatientInforDB", "PatientCalculateDB", "NoteDB"}) Table(t);
}

// Sets the switch of each known field, on or off, so nothing remains from an earlier call. A first
// entry of "*" turns on the whole list and an empty list turns it all off.
void Switch(const Strings& on) {
  for (const std::string& f : widget::PatientInfoWidget::_all_info) {
    bool yes = !on.empty() && on[0] == "*";
    for (const std::string& o : on) yes = yes || o == f;
    Settings()->SetNumericalNodeValue<int>("PatientInforSelect|" + f, yes ? 1 : 0);
  }
}

// Browser lines count from 1, hence the loop bounds. A line without text becomes an empty string,
// so the number of entries still equals the number of lines.
Strings Lines(widget::QuvoMwBrowser* b) {
  Strings out;
  for (int i = 1; i <= b->size(); ++i) out.push_back(b->text(i) != nullptr ? b->text(i) : "");
  return out;
}

// Lets the store fill a browser that is on no screen, so the text of the tab can be compared
// without opening the window.
Strings Result(const std::string& acc) {
  widget::QuvoMwBrowser b(0, 0, 10, 10);
  PatientDatDatabase::patientpara_statistic(acc, &b);
  return Lines(&b);
}
Strings Patient(const std::string& acc) {
  widget::QuvoMwBrowser b(0, 0, 10, 10);
  // The line put in beforehand shows that the browser is emptied first. It has to vanish even when
  // the accession has no information row, where the expected list is empty.
  b.add("old line");
  PatientDatDatabase::patientinfor_statistic(acc, &b);
  return Lines(&b);
}

// Looks for a line that begins with the prefix. Callers usually end the prefix with a tab, so that
// a name does not match a longer one beginning with the same letters.
bool Has(const Strings& lines, const std::string& prefix) {
  for (const auto& l : lines)
    if (l.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}
// A group heading is its translated text with the remaining columns left empty: five tabs, as many
// as a measured line has.
std::string Heading(const std::string& id) { return Tr(id) + "\t\t\t\t\t"; }
std::string Cur(const std::string& p, const std::string& v) { return UnitTranslate::unit_tr(p, v); }

// The open windows of a kind other than the screen.
template <class T>
std::vector<T*> Windows() {
  std::vector<T*> out;
  for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
    if (auto* t = dynamic_cast<T*>(w)) out.push_back(t);
  return out;
}
// Finds the dialog by its traits, since it has no handle here: a shown window of 800 by 430 with
// more than two children that is neither the screen nor the window around it. The details and
// modification windows both fit, so callers check the contents to tell them apart. A change of the
// dialog's size has to be repeated here.
widget::QuvoWindow* Popup() {
  for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
    auto* q = dynamic_cast<widget::QuvoWindow*>(w);
    if (q == nullptr || q == window::win || (window::win != nullptr && q == window::win->window())) continue;
    if (q->w() == 800 && q->h() == 430 && q->shown() && q->children() > 2) return q;
  }
  return nullptr;
}
// The browsers of the details window, in tab order.
std::vector<widget::QuvoMwBrowser*> DetailBrowsers(widget::QuvoWindow* w) {
  // The second child of the details window holds the tabs, and each tab is a group that is
  // searched for its browsers. Another window without tabs in that place gives an empty list.
  std::vector<widget::QuvoMwBrowser*> out;
  auto* tabs = dynamic_cast<widget::MwTabs*>(w->child(1));
  if (tabs == nullptr) return out;
  for (int t = 0; t < tabs->children(); ++t) {
    auto* g = tabs->child(t)->as_group();
    for (int c = 0; g != nullptr && c < g->children(); ++c)
      if (auto* b = dynamic_cast<widget::QuvoMwBrowser*>(g->child(c))) out.push_back(b);
  }
  return out;
}

// FLTK hides the window at once but deletes it later from its event loop. Hiding makes Popup pass
// over it, so the loop ends, and the pumping carries out the deletion.
void CloseAll() {
  while (widget::QuvoWindow* w = Popup()) {
    Fl::delete_widget(w);
    Pump(2);
  }
}

class PatientDetail : public ::testing::Test {
 protected:
  // Search mode and page number are static and would carry over from another test. The frozen
  // clock makes the stored times predictable, and the switches start with each field on.
  void SetUp() override {
    database::DataAbstract::SetSearch(false);
    database::DataAbstract::cur_page = 1;
    host::Clock::Freeze(quvo_test::LocalInstant(2025, 6, 10, 10, 30, 0));
    Tables();
    Switch({"*"});
  }
  void TearDown() override { CloseAll(); }
};

// Stores one parameter for each kind of mark and compares the complete list, so group order, line
// order and omissions are checked too. Parameters left at mark 1 must not appear.
TEST_F(PatientDetail, ResultTabGroupsMarksAndRanges) {
  Sample s("7");
  s.Measure("pH", "7.400", "7.450", "7.350", "0");
  // Mark 8 shows a down arrow after the value, and mark 9 on the next line an up arrow. The arrow
  // follows the stored mark; the limits are only printed, as [80-100] before unit conversion.
  s.Measure("pO2", "40", "100", "80", "8");
  s.Measure("Na", "170", "150", "135", "9");
  // With mark 7 the stored 2 is not shown; the line reads ">" and the upper measuring limit of K
  // instead.
  s.Measure("K", "2", "5", "3", "7");
  // Mark 2 on a measured parameter replaces the value with "xxx", while mark 4 on Hct keeps the
  // value and adds "***".
  s.Measure("Glu", "3", "6", "4", "2");
  s.Measure("Hct", "3", "6", "4", "4");
  s.Calculate("HCO3act", "24.0", "0");
  // The same number means something else on a calculated parameter: mark 2 keeps the value and
  // adds "***", where a measured one would show "xxx". Mark 3 gives "<" and mark 6 gives dots in
  // place of the value.
  s.Calculate("BEecf", "1.0", "2");
  s.Calculate("cH", "40", "3");
  s.Calculate("pHT", "7.40", "0");
  s.Calculate("pO2A_a", "10", "0");
  s.Calculate("sO2est", "97", "6");
  s.Store();
  const Strings lines = Result("7");
  // Lines are columns separated by tabs: name, value with sign, unit, range, calibration state.
  // Calculated lines have a blank range and no calibration column, so they end one tab earlier.
  const Strings expected = {
      Heading("BloodGasValue"),
      "@c" + Tr("pH") + "\t  " + Cur("pH", "7.400") + " \t  " + UnitTranslate::DisplayCurUnit("pH") + "\t  [" +
          Cur("pH", "7.350") + "-" + Cur("pH", "7.450") + "]\t  " + Tr("CaliPass") + "\t",
      "@c" + Tr("pO2") + "\t  " + Cur("pO2", "40") + " \xE2\x86\x93\t  " + UnitTranslate::DisplayCurUnit("pO2") +
          "\t  [" + Cur("pO2", "80") + "-" + Cur("pO2", "100") + "]\t  " + Tr("CaliPass") + "\t",
      Heading("OxygenValue"),
      "@c" + Tr("Hct") + "\t  " + Cur("Hct", "3") + " ***\t  " + UnitTranslate::DisplayCurUnit("Hct") + "\t  [" +
          Cur("Hct", "4") + "-" + Cur("Hct", "6") + "]\t  " + Tr("CaliPass") + "\t",
      "@c" + Tr("sO2est") + "\t  ...... \t  " + UnitTranslate::DisplayCurUnit("sO2est") + "\t   \t",
      Heading("ElectronicValue"),
      "@c" + Tr("Na") + "\t  " + Cur("Na", "170") + " \xE2\x86\x91\t  " + UnitTranslate::DisplayCurUnit("Na") +
          "\t  [" + Cur("Na", "135") + "-" + Cur("Na", "150") + "]\t  " + Tr("CaliPass") + "\t",
      "@c" + Tr("K") + "\t  > " + Cur("K", UnitTranslate::measure_high_default_unit("K")) + "\t  " +
          UnitTranslate::DisplayCurUnit("K") + "\t  [" + Cur("K", "3") + "-" + Cur("K", "5") + "]\t  " +
          Tr("CaliPass") + "\t",
      Heading("MetabliteValue"),
      "@c" + Tr("Glu") + "\t  xxx \t  " + UnitTranslate::DisplayCurUnit("Glu") + "\t  [" + Cur("Glu", "4") + "-" +
          Cur("Glu", "6") + "]\t  " + Tr("CaliPass") + "\t",
      Heading("TemperatureFixValue"),
      "@c" + Tr("pHT") + "\t  " + Cur("pHT", "7.40") + " \t  " + UnitTranslate::DisplayCurUnit("pHT") + "\t   \t",
      Heading("AcidStatus"),
      "@c" + Tr("cH") + "\t  < \t  " + UnitTranslate::DisplayCurUnit("cH") + "\t   \t",
      "@c" + Tr("HCO3act") + "\t  " + Cur("HCO3act", "24.0") + " \t  " + UnitTranslate::DisplayCurUnit("HCO3act") +
          "\t   \t",
      "@c" + Tr("BEecf") + "\t  " + Cur("BEecf", "1.0") + " ***\t  " + UnitTranslate::DisplayCurUnit("BEecf") +
          "\t   \t",
      "@c" + Tr("pO2A_a") + "\t  " + Cur("pO2A_a", "10") + " \t  " + UnitTranslate::DisplayCurUnit("pO2A_a") +
          "\t   \t",
  };
  EXPECT_EQ(expected, lines);
  // No information row: nothing at all.
  Sample("8").Store(false);
  EXPECT_EQ(Strings{}, Result("8"));
  EXPECT_EQ(Strings{}, Patient("8"));
  EXPECT_EQ(Strings{}, Result("999"));
}

// Checks three rules that override a good mark: the arterial-only parameters depend on the sample
// type, an aqueous control uses its own lower limit, and temperature-corrected values need a
// patient temperature.
TEST_F(PatientDetail, SampleTypeAndTemperatureRulesDecideWhatIsListed) {
  const Strings arterialOnly = {"pO2A_a", "pO2aA", "RI", "pO2FIO2", "pO2A_aT", "pO2aAT", "RIT", "pO2TFIO2"};
  // The number runs on through both loops, 10 to 12 for the sample types and 13 and 14 for the
  // temperatures, so no two samples share an accession.
  int acc = 10;
  for (const char* type : {"Venous", "Mix", "Arterial"}) {
    Sample s(std::to_string(acc), type);
    // Mark 0 makes these parameters showable, so their absence from a Venous or Mix sample can
    // come only from its type.
    for (const auto& p : arterialOnly) s.Calculate(p, "5", "0");
    s.Store();
    const Strings lines = Result(std::to_string(acc++));
    for (const auto& p : arterialOnly)
      EXPECT_EQ(std::string(type) == "Arterial", Has(lines, "@c" + Tr(p) + "\t")) << type << " " << p;
  }
  // Aqueous control: the aqueous lower limit follows "<".
  const std::string p = "Na";
  Settings()->SetStringNodeValue("ReferenceRanges|Na|WaterMeasureLow", "60");
  // If both lower limits were equal, the check below could not tell which one was printed.
  ASSERT_NE(UnitTranslate::measure_water_low_default_unit(p), UnitTranslate::measure_low_default_unit(p));
  Sample qa("20", "QA");
  qa.Measure(p, "0", "150", "135", "6");
  qa.Store();
  const std::string low = Cur(p, UnitTranslate::measure_water_low_default_unit(p));
  EXPECT_TRUE(Has(Result("20"), "@c" + Tr(p) + "\t  < " + low + "\t")) << p;
  // No patient temperature: no temperature group, whatever the marks.
  for (const char* t : {"NUL", ""}) {
    Sample s(std::to_string(acc), "Arterial");
    s.Calculate("pHT", "7.4", "0");
    s.Calculate("pCO2T", "40", "0");
    s.Info("Temperature", t);
    s.Store();
    const Strings lines = Result(std::to_string(acc++));
    EXPECT_FALSE(Has(lines, Heading("TemperatureFixValue"))) << t;
    EXPECT_FALSE(Has(lines, "@c" + Tr("pHT"))) << t;
  }
}

// Checks which information lines appear and where the lot goes. With one line the lot is left out;
// with more, it stands third, between the second and the next field.
TEST_F(PatientDetail, PatientTabFollowsTheSwitchesAndPlacesTheLot) {
  Sample s("30");
  s.Info("FIO2", "21");
  s.Info("BiLevelPressure", "NUL");
  s.Info("BiLevelPressure2", "12");
  s.Info("IERatio", "1");
  s.Info("IERatio2", "2");
  s.Info("Sex", "Male");
  s.Store();
  const std::string lot = "@c" + Tr("LotID") + "\t@cL123\t";
  Switch({"SampleID"});
  // The value is passed through the translation as well, so the expected text does the same with
  // "S30". For a word such as "Male" this gives the display language.
  EXPECT_EQ(Strings{"@c" + Tr("SampleID") + "\t@c" + Tr("S30") + "\t@c" + UnitTranslate::DisplayCurUnit("SampleID") +
                    "\t"},
            Patient("30"));
  // Five fields are switched on, yet four lines come back with the lot among them: PatientID and
  // OperatorID get no line of their own here.
  Switch({"SampleID", "Temperature", "FIO2", "PatientID", "OperatorID"});
  Strings lines = Patient("30");
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ(lot, lines[2]);
  // The unit as the screen's face draws it: "°C", the words of the units
  // page, not the one character "℃".
  EXPECT_EQ(lines[1], "@c" + Tr("Temperature") + "\t@c" + Cur("Temperature", "37.0") + "\t@c\xC2\xB0" "C\t");
  EXPECT_TRUE(Has({lines[3]}, "@c" + Tr("FIO2") + "\t@c" + Cur("FIO2", "21") + "\t"));
  Switch({"BiLevelPressure", "IERatio", "Sex"});
  lines = Patient("30");
  ASSERT_EQ(4u, lines.size());
  EXPECT_TRUE(Has({lines[0]}, "@c" + Tr("Sex") + "\t@c" + Tr("Male") + "\t")) << lines[0];
  // A pressure whose first part has no value shows a blank even though its second part holds 12.
  // The ratio, with both parts stored, is joined as "1/2".
  EXPECT_TRUE(Has({lines[1]}, "@c" + Tr("BiLevelPressure") + "\t@c\t")) << lines[1];
  EXPECT_EQ(lot, lines[2]);
  EXPECT_TRUE(Has({lines[3]}, "@c" + Tr("IERatio") + "\t@c1/2\t")) << lines[3];
  // A lot stored as no value shows a blank.
  for (const char* none : {"NUL", "NULL"}) {
    objDB.ExecSQL("UPDATE PatientMeasureDB SET LotIDPf = ?1 WHERE Accession = '30'", {none});
    EXPECT_EQ("@c" + Tr("LotID") + "\t@c \t", Patient("30")[2]) << none;
  }
}

// Goes through the button's callback on the real list: first selections that must open nothing,
// then a valid one, whose window must show the same lines as direct calls to the store.
TEST_F(PatientDetail, TheDetailsButtonOpensTheWindowOfTheSelectedLine) {
  Sample s("41");
  s.Measure("pH", "7.400", "7.450", "7.350", "0");
  s.Measure("pCO2", "40.0", "45", "35", "9");
  s.Calculate("HCO3act", "24.0", "0");
  s.Info("Sex", "Female");
  s.Store();
  Sample("42").Store();
  Show("PatientDateDBUI.xml");
  ASSERT_EQ(2, List()->size());
  // No selection, a line past 10000, or a line without an accession.
  for (int line : {0, 10001}) {
    List()->current_line(line);
    PatientDatDatabase::patient_statistic_cb(Win(), Win());
    EXPECT_EQ(nullptr, Popup()) << line;
  }
  // A third line whose accession column is empty. It is removed again so that the list holds just
  // the two stored samples for the next step.
  List()->add("@c\tx\t");
  List()->current_line(3);
  PatientDatDatabase::patient_statistic_cb(Win(), Win());
  EXPECT_EQ(nullptr, Popup());
  List()->remove(3);
  List()->current_line(2);
  ASSERT_NE(std::string::npos, std::string(List()->text(2)).find("@c41\t"));
  PatientDatDatabase::patient_statistic_cb(Win(), Win());
  Pump(5);
  widget::QuvoWindow* w = Popup();
  ASSERT_NE(nullptr, w);
  EXPECT_EQ(0, w->border());
  EXPECT_EQ(0, w->x());
  EXPECT_EQ(fl_rgb_color(243, 243, 243), w->color());
  EXPECT_EQ(Tr("PatientDateStatistic"), w->child(0)->label());
  std::vector<widget::QuvoMwBrowser*> b = DetailBrowsers(w);
  ASSERT_EQ(2u, b.size());
  EXPECT_EQ(Result("41"), Lines(b[0]));
  EXPECT_EQ(Patient("41"), Lines(b[1]));
  EXPECT_TRUE(Has(Lines(b[0]), "@c" + Tr("pCO2")));
  quvo_test::SaveScreenshot("database_patient_detail_results");
  auto* tabs = dynamic_cast<widget::MwTabs*>(w->child(1));
  ASSERT_NE(nullptr, tabs);
  EXPECT_EQ(120, tabs->GetMinTabWidth());
  tabs->value(tabs->child(1));
  Pump(3);
  quvo_test::SaveScreenshot("database_patient_detail_patient");
  // Return closes it.
  Fl_Widget* back = w->child(w->children() - 1);
  back->do_callback();
  Pump(3);
  EXPECT_EQ(nullptr, Popup());
}

// --- modification ---

widget::PatientInfoWidget* Panel(widget::QuvoWindow* w) {
  return w != nullptr ? dynamic_cast<widget::PatientInfoWidget*>(w->child(1)) : nullptr;
}
// Returns the first column of the first row as a number, or -1 when the query gives no row. A
// count of zero therefore stays distinct from a query without a result.
int Count(const std::string& sql, const Strings& v = {}) {
  YOZ::CSqlite3Table t = objDB.QuerySQL(sql.c_str(), v);
  if (t.GetRowCount() < 1) return -1;
  t.GoRow(0);
  return t.GetIntValue(0);
}
// The two bracketed texts keep a missing row and a NULL column apart from an empty string when a
// comparison fails.
std::string One(const std::string& sql, const Strings& v = {}) {
  YOZ::CSqlite3Table t = objDB.QuerySQL(sql.c_str(), v);
  if (t.GetRowCount() < 1) return "<none>";
  t.GoRow(0);
  return t.GetStringValue(0) != nullptr ? t.GetStringValue(0) : "<null>";
}

// Adds three stored records and a logged-in operator. The records are stored before the screen is
// shown, because the list is filled when the screen loads. In the window, child 2 saves and child
// 3 cancels.
struct Modify : PatientDetail {
  void SetUp() override {
    PatientDetail::SetUp();
    host::Clock::Freeze(quvo_test::LocalInstant(2025, 6, 10, 10, 30, 0));
    for (int i = 1; i <= 3; ++i) Sample(std::to_string(i)).Store();
    widget::LogInUI::cur_opr = "nurse1";
    Show("PatientDateDBUI.xml");
    ASSERT_EQ(3, List()->size());
  }
  // Opens the window on the line holding accession acc.
  widget::QuvoWindow* Open(const std::string& acc) {
    for (int i = 1; i <= List()->size(); ++i)
      if (std::string(List()->text(i)).rfind("@c" + acc + "\t", 0) == 0) List()->current_line(i);
    PatientDatDatabase::patientdat_modify_cb(Win(), Win());
    Pump(3);
    return Popup();
  }
  // Sets the text of the field directly, without key events. The window has to be open, since the
  // field is looked up through the panel.
  void TypePatientID(const std::string& id) {
    auto* in = dynamic_cast<widget::MwInput*>(widget::PatientInfoWidget::FieldWidget("PatientID"));
    ASSERT_NE(nullptr, in);
    in->value(id.c_str());
  }
  // Writes the three record tables out as one text, so a single comparison finds a changed, added
  // or lost row. Sorting by accession keeps the text stable. NoteDB is not part of it and is
  // counted separately.
  std::string Snapshot() {
    std::string out;
    for (const char* t : {"PatientMeasureDB", "PatientInforDB", "PatientCalculateDB"}) {
      YOZ::CSqlite3Table r = objDB.QuerySQL((std::string("SELECT * FROM ") + t + " ORDER BY Accession").c_str());
      for (int i = 0; i < r.GetRowCount(); ++i) {
        r.GoRow(i);
        for (int c = 0; c < r.GetColCount(); ++c) out += std::string(r.GetStringValue(c) ? r.GetStringValue(c) : "") + "|";
        out += "\n";
      }
    }
    return out;
  }
};

TEST_F(Modify, NoSwitchedOnFieldWarnsAndNoSelectionDoesNothing) {
  List()->current_line(10001);
  PatientDatDatabase::patientdat_modify_cb(Win(), Win());
  EXPECT_EQ(nullptr, Popup());
  // With each field switched off there is nothing to edit: one box tells the operator so, and no
  // window opens although a line is selected.
  Switch({});
  quvo_test::BoxHook hook;
  EXPECT_EQ(nullptr, Open("2"));
  ASSERT_EQ(1u, hook.boxes().size());
  EXPECT_EQ(Tr("NoPatientInfoSelect"), hook.boxes()[0].text);
}

TEST_F(Modify, CancelChangesNothing) {
  const std::string before = Snapshot();
  widget::QuvoWindow* w = Open("2");
  ASSERT_NE(nullptr, w);
  ASSERT_NE(nullptr, Panel(w));
  EXPECT_EQ(Tr("PatientInforModify"), w->child(0)->label());
  quvo_test::SaveScreenshot("database_patient_modify");
  // The edit is made first, so the comparison shows that typed text is discarded and not merely
  // that nothing was entered.
  TypePatientID("changed");
  w->child(3)->do_callback();
  Pump(3);
  EXPECT_EQ(nullptr, Popup());
  EXPECT_EQ(before, Snapshot());
  EXPECT_EQ(0, Count("SELECT COUNT(*) FROM NoteDB"));
}

// The window is made at each opening; its buttons show the shared pictures,
// so closing it loses none and opening it again loads none.
TEST_F(Modify, EachOpeningLeavesNoPictureBehind) {
  int pictures = -1;
  for (int opening = 1; opening <= 3; ++opening) {
    widget::QuvoWindow* w = Open("2");
    ASSERT_NE(nullptr, w);
    w->child(3)->do_callback();
    Pump(3);
    ASSERT_EQ(nullptr, Popup());
    // The first opening may load the shared pictures, so the count after it is the baseline; the
    // second and third openings must leave it unchanged.
    if (opening == 1) pictures = widget::LivePngCount();
    EXPECT_EQ(pictures, widget::LivePngCount()) << "after opening " << opening;
  }
}

TEST_F(Modify, SaveReplacesTheInformationLogsTheEventAndAsksForTheRecalculation) {
  List()->current_line(2);
  const std::string line2 = List()->text(2);
  // The line starts with "@c" and the accession runs to the first tab. For "@c2" and a tab, the
  // tab is at index 3, so one character is taken from index 2.
  const std::string acc = line2.substr(2, line2.find('\t') - 2);
  widget::QuvoWindow* w = Open(acc);
  ASSERT_NE(nullptr, w);
  EXPECT_EQ("P" + acc, dynamic_cast<widget::MwInput*>(widget::PatientInfoWidget::FieldWidget("PatientID"))->value());
  // The apostrophe would end a quoted SQL text early, so the name arrives whole only if the save
  // handles it as data. It is also a character that XML may escape.
  TypePatientID("O'Hara");
  const int notesBefore = Count("SELECT COUNT(*) FROM NoteDB");
  // Moves the clock on after the window was opened, so the event time shows whether the save or
  // the opening was recorded.
  host::Clock::Freeze(quvo_test::LocalInstant(2025, 6, 10, 10, 45, 0));
  // The recorder is set up before the button is pressed, so that message 80 is not missed.
  quvo_test::MessageRecorder bus({80});
  w->child(2)->do_callback();
  Pump(5);
  EXPECT_EQ(nullptr, Popup());
  ASSERT_TRUE(bus.WaitCount(1));
  // The patient number is stored twice, in the measured row and in the information row, and both
  // have to change. The information row is replaced without leaving a second one, and it keeps the
  // sample's own date.
  EXPECT_EQ("O'Hara", One("SELECT PatientID FROM PatientMeasureDB WHERE Accession = ?1", {acc}));
  EXPECT_EQ("O'Hara", One("SELECT PatientIDResult FROM PatientInforDB WHERE Accession = ?1", {acc}));
  EXPECT_EQ(1, Count("SELECT COUNT(*) FROM PatientInforDB WHERE Accession = ?1", {acc}));
  EXPECT_EQ("2025-06-10 09:00:00", One("SELECT Date FROM PatientInforDB WHERE Accession = ?1", {acc}));
  EXPECT_EQ("P1", One("SELECT PatientID FROM PatientMeasureDB WHERE Accession = '1'"));
  // One event: number 5, the operator logged in, the time of the save.
  EXPECT_EQ(notesBefore + 1, Count("SELECT COUNT(*) FROM NoteDB"));
  // Accessions are stored as text, where "10" sorts before "9". The cast sorts them as numbers, so
  // the first row is the newest event.
  EXPECT_EQ("5", One("SELECT Event FROM NoteDB ORDER BY CAST(Accession AS INTEGER) DESC"));
  EXPECT_EQ("nurse1", One("SELECT OperatorID FROM NoteDB ORDER BY CAST(Accession AS INTEGER) DESC"));
  EXPECT_EQ("2025-06-10 10:45:00", One("SELECT Date FROM NoteDB ORDER BY CAST(Accession AS INTEGER) DESC"));
  // Reports written again (none existed before the save).
  const std::string dir = "/home/quvo/database/SampleReport/";
  for (const char* prefix : {"SampleReport_", "PatientInforReport_"}) {
    const std::string base = dir + prefix + acc + ".xml";
    EXPECT_TRUE(Environment::root().Exists(base) || Environment::root().Exists(base + ".gz")) << base;
  }
  const std::string info = dir + "PatientInforReport_" + acc + ".xml";
  // The content is read only while the report is still plain. Either spelling of the apostrophe is
  // accepted, as both are the same text in XML.
  if (Environment::root().Exists(info)) {
    const std::string text = Environment::root().Read(info);
    EXPECT_TRUE(text.find("O&apos;Hara") != std::string::npos || text.find("O'Hara") != std::string::npos);
  }
  // The same line is selected on the refreshed page.
  EXPECT_EQ(2, List()->current_line());
  EXPECT_EQ(3, List()->size());
  EXPECT_EQ(2, List()->value());
}

TEST_F(Modify, AFailedReplacementLeavesTheRecordWhole) {
  // The trigger makes SQLite refuse the deletion of the old information row, so the replacement
  // fails partway. The measured row must then keep its old patient number too, which the snapshot
  // comparison covers.
  objDB.ExecSQL("CREATE TRIGGER refuse BEFORE DELETE ON PatientInforDB BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const std::string before = Snapshot();
  widget::QuvoWindow* w = Open("3");
  ASSERT_NE(nullptr, w);
  TypePatientID("Other");
  quvo_test::MessageRecorder bus({80});
  quvo_test::BoxHook hook;
  w->child(2)->do_callback();
  Pump(5);
  objDB.ExecSQL("DROP TRIGGER refuse");
  EXPECT_EQ(nullptr, Popup());
  // The operator is told the change did not hold.
  ASSERT_EQ(1u, hook.boxes().size());
  EXPECT_EQ(Tr("RecordNotModified"), hook.boxes()[0].text);
  // Message 80 is posted even though the change failed, while no event is logged and no report is
  // written.
  ASSERT_TRUE(bus.WaitCount(1));
  EXPECT_EQ(before, Snapshot());
  EXPECT_EQ(0, Count("SELECT COUNT(*) FROM NoteDB"));
  EXPECT_FALSE(Environment::root().Exists("/home/quvo/database/SampleReport/PatientInforReport_3.xml"));
}

// --- recalculation after an edit ---

using function::SampleFunction;

// Starts from an empty text, so a value that the document does not supply comes back empty.
std::string Setting(const std::string& key) {
  std::string v;
  Settings()->GetStringNodeValue(key, v);
  return v;
}
// Two shared documents carry the data between the steps: this one holds the staged patient
// information and Board() the values reported by the board.
TempData* Staging() { return YOZ::CYozSingleton<TempData>::Instance(); }
SampleData* Board() { return YOZ::CYozSingleton<SampleData>::Instance(); }
std::string Stored(const char* table, const std::string& column, const std::string& acc) {
  return One(std::string("SELECT ") + column + " FROM " + table + " WHERE Accession = ?1", {acc});
}

// Runs the recalculation without a board. Edit does what message 80 leads to and Recalculated what
// message 81 leads to, both by calling the steps directly.
struct History : PatientDetail {
  // The database menu makes the store before any record screen opens.
  void SetUp() override {
    PatientDetail::SetUp();
    store_.reset(new PatientDatDatabase());
  }
  void TearDown() override {
    store_.reset();
    PatientDetail::TearDown();
  }
  std::unique_ptr<PatientDatDatabase> store_;
  // The store staged the edited information and posted 80.
  void Edit(const std::string& acc, const std::string& animal) {
    PatientDatDatabase::patientinfor_set_tempdata(acc);
    Staging()->SetStringNodeValue("PatientInforDB|AnimalType|Result", animal);
    SampleFunction::_GetHistoryMeasureResult();
  }
  // The board module wrote its report and posted 81.
  void Recalculated(const std::vector<std::pair<std::string, std::string>>& values) {
    // Each calculated result is first set to 1.000, so nothing is left from another test in the
    // shared document; the given values then replace some of them.
    for (const std::string& c : calculate_para) Board()->SetStringNodeValue("CalculateResult|" + c + "|Result", "1.000");
    for (const auto& v : values) Board()->SetStringNodeValue("CalculateResult|" + v.first + "|Result", v.second);
    SampleFunction::_UpdateHistoryMeasureResult();
    SampleFunction::_UpdateHistoryCalculateResult();
  }
};

// For arterial samples the animal picks the row, and an unknown one takes Range4; the match is
// case-sensitive, so "dog" is unknown. Venous samples have their own rows, with Range10 for
// unknown animals. Mix, QA and CPB give Range4 whatever the animal.
TEST_F(History, ReferenceRowFollowsAnimalAndSampleType) {
  const struct {
    const char* animal;
    const char* type;
    const char* row;
  } cases[] = {{"Dog", "Arterial", "Range1"}, {"Cat", "Arterial", "Range2"}, {"Cattle", "Arterial", "Range5"},
               {"Rabbit", "Arterial", "Range6"}, {"NUL", "Arterial", "Range4"}, {"dog", "Arterial", "Range4"},
               {"Horse", "Venous", "Range9"}, {"Dog", "Venous", "Range7"}, {"Zebra", "Venous", "Range10"},
               {"Horse", "Mix", "Range4"}, {"Cat", "QA", "Range4"}, {"Dog", "CPB", "Range4"}};
  for (const auto& c : cases) EXPECT_EQ(c.row, SampleFunction::HistoryReferenceRow(c.animal, c.type)) << c.animal << c.type;
}

// Stores a Dog record whose marks are wrong for Cattle, edits the animal and checks both halves:
// the values sent to the board and the limits and marks stored afterwards.
TEST_F(History, EightSendsTheStoredValuesAndEightyOneRemarksAgainstTheEditedAnimal) {
  const std::string row = "ReferenceRanges|pH|Range5|";
  ASSERT_FALSE(Setting(row + "RefLow").empty());
  auto range = [](const std::string& p, const char* end) { return Setting("ReferenceRanges|" + p + "|Range5|" + end); };
  Sample s("50", "Arterial");
  // The stored limits 99 and 1 are placeholders that the edited animal's range must replace.
  // Differing values such as 10.5 and 11.5 reveal a wrong order in the payload.
  for (int i = 0; i < 13; ++i) s.Measure(i, std::to_string(10 + i) + ".5", "99", "1", "CaliPass", "0");
  const double pHLow = std::strtod(range("pH", "RefLow").c_str(), nullptr);
  const double naHigh = std::strtod(range("Na", "RefHigh").c_str(), nullptr);
  s.Measure("pH", std::to_string(pHLow - 0.1), "7.45", "7.35", "0");  // below -> 8
  s.Measure("Na", std::to_string(naHigh + 5), "150", "135", "8");     // above -> 9
  s.Measure("K", range("K", "RefLow"), "5", "3", "9");               // on the limit -> 0
  // As a double, 1.05999994 is less than 1.06; as a float, both are the same number. The old mark
  // 8 becomes 0 only if the comparison treats them as equal.
  s.Measure("Ca", "1.05999994", "1.3", "1.1", "8");                 // the board's float of the limit -> 0
  // Marks 3 and 5 do not come from the reference range, so they survive although both values lie
  // far from it.
  s.Measure("Glu", "0.1", "6", "4", "3");                            // kept
  s.Measure("Lac", "-9999.999", "2", "1", "5");                      // kept
  s.Info("AnimalType", "Dog");
  s.Store();
  PatientDatDatabase::patientinfor_set_tempdata("50");
  quvo_test::MessageRecorder bus({186});
  Edit("50", "Cattle");
  ASSERT_TRUE(bus.WaitCount(1));
  const std::string payload = bus.Payloads()[0];
  // Thirteen floats of four bytes each.
  ASSERT_EQ(52u, payload.size());
  for (int i = 0; i < 13; ++i) {
    const float expected = static_cast<float>(std::atof(s.measured[5 + 5 * i].c_str()));
    uint32_t bits = 0;
    // The payload is little-endian, so the bytes are collected from the highest, b = 3, down to
    // the lowest. Copying the bits into a float then allows an exact comparison.
    for (int b = 3; b >= 0; --b) bits = (bits << 8) | static_cast<unsigned char>(payload[4 * i + b]);
    float got;
    std::memcpy(&got, &bits, 4);
    EXPECT_EQ(expected, got) << measure_para[i];
  }
  Recalculated({});
  for (const std::string& p : measure_para) {
    EXPECT_EQ(range(p, "RefHigh"), Stored("PatientMeasureDB", p + "ReferHigh", "50")) << p;
    EXPECT_EQ(range(p, "RefLow"), Stored("PatientMeasureDB", p + "ReferLow", "50")) << p;
    EXPECT_EQ("CaliPass", Stored("PatientMeasureDB", p + "Pf", "50")) << p;
  }
  EXPECT_EQ("8", Stored("PatientMeasureDB", "pHLock", "50"));
  EXPECT_EQ("9", Stored("PatientMeasureDB", "NaLock", "50"));
  EXPECT_EQ("0", Stored("PatientMeasureDB", "KLock", "50"));
  EXPECT_EQ("0", Stored("PatientMeasureDB", "CaLock", "50"));
  EXPECT_EQ("3", Stored("PatientMeasureDB", "GluLock", "50"));
  EXPECT_EQ("5", Stored("PatientMeasureDB", "LacLock", "50"));
  // Columns that do not depend on the range have to come through the rewriting unchanged, and the
  // record must still be a single row.
  EXPECT_EQ("L123", Stored("PatientMeasureDB", "LotIDPf", "50"));
  EXPECT_EQ(1, Count("SELECT COUNT(*) FROM PatientMeasureDB WHERE Accession = '50'"));
  EXPECT_EQ("P50", Stored("PatientMeasureDB", "PatientID", "50"));
  EXPECT_EQ("2025-06-10 09:00:00", Stored("PatientMeasureDB", "Date", "50"));
  // The reports follow.
  EXPECT_TRUE(Environment::root().Exists("/home/quvo/database/SampleReport/SampleReport_50.xml") ||
              Environment::root().Exists("/home/quvo/database/SampleReport/SampleReport_50.xml.gz"));

  // A venous record edited to Horse takes Range9, a mixed one Range4.
  for (const auto& c : {std::make_pair("Venous", "Range9"), std::make_pair("Mix", "Range4")}) {
    const std::string acc = std::string(c.first) == "Venous" ? "51" : "52";
    Sample v(acc, c.first);
    v.Store();
    Edit(acc, "Horse");
    Recalculated({});
    EXPECT_EQ(Setting(std::string("ReferenceRanges|Cl|") + c.second + "|RefHigh"),
              Stored("PatientMeasureDB", "ClReferHigh", acc)) << c.first;
  }
}

// Each case fixes the marks of an input and of an unrelated parameter, the old mark and the new
// value, and expects one resulting mark.
TEST_F(History, CalculatedMarksAreDecidedAgainWithTheBoardsValues) {
  // HCO3act is derived from pH; Lac is not one of its inputs.
  int flags[13] = {0};
  flags[Sample::M("pH")] = 1;
  ASSERT_TRUE(calculate_err("HCO3act", flags));
  const std::string low = UnitTranslate::measure_low_default_unit("HCO3act");
  const std::string high = UnitTranslate::measure_high_default_unit("HCO3act");
  // The midpoint of the measuring limits is surely inside them, and one less than the lower limit
  // is surely below. Deriving both keeps the cases valid if the settings change.
  const std::string inside = std::to_string((std::strtod(low.c_str(), nullptr) + std::strtod(high.c_str(), nullptr)) / 2);
  const std::string below = std::to_string(std::strtod(low.c_str(), nullptr) - 1);
  const struct {
    const char* pHMark;
    const char* lacMark;
    const char* oldMark;
    std::string value;
    const char* mark;
  } cases[] = {
      {"0", "0", "3", "-9999.999", "6"}, {"0", "0", "0", below, "3"},   {"4", "0", "0", inside, "2"},
      {"4", "2", "2", inside, "2"},      {"4", "2", "0", inside, "0"},   {"0", "0", "2", inside, "2"},
      {"0", "0", "4", inside, "0"},      {"4", "0", "1", inside, "1"},   {"4", "0", "5", below, "5"},
  };
  int acc = 60;
  for (const auto& c : cases) {
    const std::string a = std::to_string(acc++);
    Sample s(a);
    s.Measure("pH", "7.4", "7.45", "7.35", c.pHMark);
    s.Measure("Lac", "1", "2", "0.5", c.lacMark);
    s.Calculate("HCO3act", "24.0", c.oldMark);
    s.Store();
    Edit(a, "Dog");
    Recalculated({{"HCO3act", c.value}});
    EXPECT_EQ(c.mark, Stored("PatientCalculateDB", "HCO3actLock", a)) << c.pHMark << c.lacMark << c.oldMark << c.value;
    EXPECT_EQ(c.value, Stored("PatientCalculateDB", "HCO3actResult", a));
    EXPECT_EQ(1, Count("SELECT COUNT(*) FROM PatientCalculateDB WHERE Accession = ?1", {a}));
  }
}

// There is one staging document, so the second edit replaces the first. The board's answer goes to
// record 71, and record 70 keeps the "1" it was stored with.
TEST_F(History, ASecondEditBeforeTheBoardAnsweredRetargetsTheRecalculation) {
  Sample("70").Store();
  Sample("71").Store();
  Edit("70", "Dog");
  Edit("71", "Cat");
  Recalculated({{"HCO3act", "33.000"}});
  EXPECT_EQ("33.000", Stored("PatientCalculateDB", "HCO3actResult", "71"));
  EXPECT_EQ("1", Stored("PatientCalculateDB", "HCO3actResult", "70"));
}

// The whole road: 80 from the store, the stored values and the patient's data
// to the simulated board on its link (0x08, 0x06), the board's calculated
// report, 81 from the link, and the record stored again.
TEST_F(History, TheBoardOnItsLinkCalculatesAgainAndTheRecordIsStoredAgain) {
  quvo_test::StartBusAndDevices();
  // The other cases' 186 messages, still queued, went to no board.
  Pump(3);
  const std::string row = "ReferenceRanges|pH|Range5|";
  const double pHLow = std::strtod(Setting(row + "RefLow").c_str(), nullptr);
  std::vector<float> values = boardsim::scenario::PlausibleMeasured(1, '1', 0.0);
  // Puts pH below the Cattle limit so that the new mark has to be 8. The very wide stored limits
  // on the record make its old mark 0 correct until then.
  values[static_cast<size_t>(Sample::M("pH"))] = static_cast<float>(pHLow - 0.25);
  Sample s("90", "Arterial");
  char text[32];
  for (int i = 0; i < 13; ++i) {
    std::snprintf(text, sizeof text, "%.3f", values[static_cast<size_t>(i)]);
    s.Measure(i, text, "99999", "-99999", "CaliPass", "0");
    // The text has three decimals, so the value is read back from it. Without this, the expected
    // bytes on the link could differ from the sent ones in the last bits.
    values[static_cast<size_t>(i)] = static_cast<float>(std::atof(text));  // what the store gives back
  }
  s.Calculate("HCO3act", "1.000", "0");
  s.Info("AnimalType", "Dog");
  s.Store();
  const std::string report = "/home/quvo/database/SampleReport/SampleReport_90.xml";
  // Both forms of the report are removed first, so that finding one at the end proves it was
  // written during this test.
  host::Unlink(report);
  host::Unlink(report + ".gz");

  boardsim::BoardSim sim;
  ASSERT_TRUE(sim.Open("/dev/ttyS1"));
  sim.SetScenario(boardsim::scenario::HistoryRecalculation());
  device::analog::AnalogBoardModule board(16384);
  ASSERT_TRUE(board.FdOpen());
  _fd_device->AddFd(board, 0);
  sim.Start();
  // Here the steps are not called directly as in the tests above; the messages have to reach them.
  SampleFunction workflow;
  quvo_test::MessageRecorder bus({81, 186});

  // The edit staged the information (now Cattle) and the store posted 80.
  PatientDatDatabase::patientinfor_set_tempdata("90");
  Staging()->SetStringNodeValue("PatientInforDB|AnimalType|Result", "Cattle");
  YOZ::CYozMessageCenter::SendMessage(80, 0, nullptr);

  // Delivers bus messages on this thread until the condition holds or the time runs out, with a
  // last check at the end. The steady clock is used because the host clock is frozen and would
  // never reach the deadline.
  auto until = [](const std::function<bool()>& f, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      YOZ::CYozMessageCenter::DispatchPending();
      if (f()) return true;
      Fl::wait(0.005);
    }
    return f();
  };
  // Computed from the rounded values, the same ones the board receives, so both sides should get
  // the same results.
  const std::vector<float> calculated = boardsim::scenario::PlausibleCalculated(values);
  std::snprintf(text, sizeof text, "%.3f", calculated[static_cast<size_t>(Sample::C("HCO3act"))]);
  const std::string hco3 = text;
  // Seeing message 81 does not mean that the record is already stored, so the wait also asks for
  // the new value. The record was stored with 1.000, which keeps an old row from ending the wait.
  ASSERT_TRUE(until([&] { return bus.Count(81) >= 1 && Stored("PatientCalculateDB", "HCO3actResult", "90") == hco3; },
                    20000))
      << bus.Count(186) << " " << bus.Count(81) << " " << Stored("PatientCalculateDB", "HCO3actResult", "90");

  // On the link: 0x08 with the stored values as the board's floats, then 0x06.
  int at8 = -1, at6 = -1, n8 = 0, n6 = 0;
  const std::vector<std::string> commands = sim.Commands();
  for (size_t i = 0; i < commands.size(); ++i) {
    const int code = static_cast<unsigned char>(commands[i][1]);
    // The counter rises at each match but the position is kept for the first one only, which gives
    // both the number of commands and their order.
    if (code == 0x08 && n8++ == 0) at8 = static_cast<int>(i);
    if (code == 0x06 && n6++ == 0) at6 = static_cast<int>(i);
  }
  EXPECT_EQ(1, n8);
  EXPECT_EQ(1, n6);
  ASSERT_GE(at8, 0);
  ASSERT_GT(at6, at8);
  std::string expected;
  for (float f : values) expected += boardsim::FloatLE(f);
  // The first two bytes of a command are skipped, the second being its code, and the rest must be
  // the 13 values as little-endian floats.
  EXPECT_EQ(boardsim::Hex(expected), boardsim::Hex(commands[static_cast<size_t>(at8)].substr(2)));
  EXPECT_EQ(22u, commands[static_cast<size_t>(at6)].size());
  EXPECT_EQ(1, bus.Count(81));
  EXPECT_TRUE(sim.WaitAcknowledged(5000)) << sim.AckProblems();
  EXPECT_EQ("", sim.AckProblems());

  // The record: marked again against the Cattle range, the board's values
  // stored, one row each, the report written again.
  EXPECT_EQ("8", Stored("PatientMeasureDB", "pHLock", "90"));
  EXPECT_EQ(Setting(row + "RefLow"), Stored("PatientMeasureDB", "pHReferLow", "90"));
  EXPECT_EQ(Setting("ReferenceRanges|Na|Range5|RefHigh"), Stored("PatientMeasureDB", "NaReferHigh", "90"));
  // The board's results are stored as text with three decimals, so the expected numbers are
  // formatted the same way before comparing.
  for (size_t i = 0; i < 24; ++i) {
    std::snprintf(text, sizeof text, "%.3f", calculated[i]);
    EXPECT_EQ(text, Stored("PatientCalculateDB", calculate_para[i] + "Result", "90")) << calculate_para[i];
  }
  EXPECT_EQ(1, Count("SELECT COUNT(*) FROM PatientMeasureDB WHERE Accession = '90'"));
  EXPECT_EQ(1, Count("SELECT COUNT(*) FROM PatientCalculateDB WHERE Accession = '90'"));
  EXPECT_TRUE(Environment::root().Exists(report) || Environment::root().Exists(report + ".gz"));

  // The module is a local object, so it is taken off the device loop before it is destroyed. The
  // condition that is never true then just delivers messages for 100 ms before the simulator
  // stops.
  _fd_device->RemoveFd(board);
  until([] { return false; }, 100);
  sim.Stop();
}

}  // namespace
