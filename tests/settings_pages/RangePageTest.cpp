// The reference-range page built from its real screen file under Xvfb, opened
// the way an operator opens it (a species button of the animal page): the
// stored limits shown in the display unit with their keypad decimals, the
// entry check against the measuring limits, Save of both tabs into the
// species' two sets, the select row that picks a tab, and callbacks on a page
// that lacks their widgets. Each view is photographed.
#include <gtest/gtest.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BoxHook.h"
#include "CLanguageManager.h"
#include "CSystemInit.h"
#include "CXmlConfig.h"
#include "CYozSingleton.h"
#include "LogInUI.h"
#include "MwNumInput.h"
#include "MwTabs.h"
#include "NavFixture.h"
#include "PageHelpers.h"
#include "KeypadTaps.h"
#include "NumKeyBoard.h"
#include "RangeSet.h"
#include "Screenshot.h"
#include "UIManager.h"
#include "WindowElements.h"
#include "GroupElements.h"
#include "HostFault.h"
#include "QuvoTab.h"
#include "XmlConfig.h"
#include "XmlDocuments.h"
#include "YozMessageId.h"

namespace {

using namespace page_test;

const std::string kDir = "/home/quvo/etc/GUIxml/Configuration/";
const std::string kConfig = kDir + "Config.xml";
const std::string kRange = kDir + "Range.xml";
const std::string kAnimal = kDir + "AnimalRange.xml";

// Children of the animal page.
enum Species { kDog = 1, kCat = 2, kHorse = 3 };

std::string SavedFile() { return nav_test::Environment::root().Read("/home/quvo/data/SysSetup.xml"); }

std::string Key(const char* p, int set, bool high) {
  return std::string("ReferenceRanges|") + p + "|Range" + std::to_string(set) + (high ? "|RefHigh" : "|RefLow");
}

// A real click at a point of the page window.
void ClickAt(int x, int y) {
  ASSERT_NE(window::win, nullptr);
  nav_test::Settle(3);
  const std::string move = "xdotool mousemove " + std::to_string(window::win->x_root() + x) + " " +
                           std::to_string(window::win->y_root() + y);
  ASSERT_EQ(0, std::system(move.c_str()));
  nav_test::Settle(5);
  ASSERT_EQ(0, std::system("xdotool click 1"));
  nav_test::Settle(5);
}

// The page's parts by their fixed places.
widget::MwTabs* Tabs() { return dynamic_cast<widget::MwTabs*>(Child(window::win, 1)); }
Fl_Widget* Tab(int t) { return Child(Tabs(), t); }
widget::MwNumInput* Input(int tab, int i) { return dynamic_cast<widget::MwNumInput*>(Child(Tab(tab), i)); }
Fl_Round_Button* RowButton(int i) { return dynamic_cast<Fl_Round_Button*>(Child(Child(window::win, 2), i)); }
const char* UnitLabel(int tab, int k) {
  Fl_Widget* box = Child(Tab(tab), 26 + 2 * k + 1);  // after the inputs: name, unit, name, ...
  return box != nullptr && box->label() != nullptr ? box->label() : "<none>";
}

// What the keypad does after OK: the text is in the input, then its check runs.
void Type(widget::MwNumInput* in, const char* text) {
  ASSERT_NE(in, nullptr);
  in->value(text);
  if (in->_changed_cb) in->_changed_cb(in, in);
}

// The real keypad: keys tapped from time-outs inside its own loop, then OK.
using quvo_test::KeypadType;

void SetUnit(const char* p, int option) {
  SysSetup* s = Settings();
  s->SetCurOptIndex(std::string("Unit|") + p, option);
  s->SaveFile();
}

class RangePageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CSystemInit::CallBackRegister(); }
  void SetUp() override {
    widget::LogInUI::loginlevel = 2;
    XmlConfig::config_page2 = 0;
  }
  void TearDown() override {
    Post("");
    nav_test::PumpUntil([] { return UIManager::app == nullptr; });
    for (const char* p : {"pO2", "Ca", "Glu"}) SetUnit(p, 0);
    Settings()->SetCurOptIndex("ReferenceRanges|rangeselect", 0);
    Settings()->SaveFile();
  }
  // The operator's road: the animal page, then a species button.
  void OpenFor(int species) {
    Post(kDir + "AnimalRange.xml");
    ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kDir + "AnimalRange.xml"); }));
    Click(Child(window::win, species));
    ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kRange); }));
    ASSERT_NE(Tabs(), nullptr);
    ASSERT_EQ(Tabs()->children(), 2);
    for (int t = 0; t < 2; ++t)
      for (int i = 0; i < 26; ++i) ASSERT_NE(Input(t, i), nullptr) << t << " " << i;
  }
  UIManager manager_;
};

TEST_F(RangePageTest, HorseShowsItsArterialAndVenousSetsInTheDisplayUnit) {
  SetUnit("pO2", 1);  // kPa
  SetUnit("Ca", 2);   // a third unit: no keypad decimals
  OpenFor(kHorse);
  EXPECT_EQ(Saved("ReferenceRanges|current_set_animal"), "3");
  // The venous hook ran last.
  EXPECT_EQ(Saved("ReferenceRanges|current_set_bloodtype"), "2");
  EXPECT_EQ(Tabs()->value(), Tab(0));
  Shot("settings_range_arterial");

  struct Shown {
    int tab, input;
    const char* text;
    int precision;  // -1: none set
  };
  const Shown cases[] = {
      {0, 0, "7.440", 3},   // pH Range3 high
      {0, 1, "7.360", 3},   // pH Range3 low
      {0, 2, "14.9", 1},    // pO2 112 mmHg in kPa
      {0, 3, "10.7", 1},    // pO2 80 mmHg
      {0, 6, "146", 0},     // Na
      {0, 10, "3.50", -1},  // Ca 1.75 mmol/L in mEq/L
      {1, 2, "6.7", 1},     // pO2 Range9 50 mmHg
      {1, 3, "4.7", 1},     // pO2 Range9 35 mmHg
      {1, 7, "132", 0},     // Na Range9 low
  };
  for (const Shown& c : cases) {
    widget::MwNumInput* in = Input(c.tab, c.input);
    EXPECT_STREQ(in->value(), c.text) << c.tab << " " << c.input;
    EXPECT_EQ(in->precision_set(), c.precision >= 0) << c.tab << " " << c.input;
    if (c.precision >= 0) {
      EXPECT_EQ(static_cast<int>(in->precision()), c.precision) << c.tab << " " << c.input;
    }
  }
  EXPECT_STREQ(UnitLabel(0, 0), "");  // pH has no unit
  EXPECT_STREQ(UnitLabel(0, 1), "kPa");
  EXPECT_STREQ(UnitLabel(1, 5), "mEq/L");
  EXPECT_STREQ(Child(Tab(0), 26)->label(), "pH");

  Tabs()->value(Tab(1));
  Shot("settings_range_venous");
}

TEST_F(RangePageTest, EntriesAreCheckedAgainstTheMeasuringLimitsAndThePair) {
  OpenFor(kDog);
  const std::string before = SavedFile();
  struct Case {
    int input;                     // the one typed into
    const char *high, *low;        // the pair before
    const char* typed;
    const char *highAfter, *lowAfter;
  };
  const Case cases[] = {
      {6, "155", "140", "140", "140", "140"},   // Na high equal to low: accepted
      {6, "155", "140", "130", "150", "140"},   // Na high below low: DefaultHigh, low kept
      {7, "155", "140", "160", "155", "135"},   // Na low above high: DefaultLow
      {9, "5.5", "3.5", "1.5", "5.5", "1.5"},   // K low at MeasureLow: accepted
      {9, "5.5", "3.5", "1.4", "5.5", "3.5"},   // just below: DefaultLow
      {8, "5.5", "3.5", "9", "9.0", "3.5"},     // K high at MeasureHigh: accepted
      {8, "5.5", "3.5", "9.1", "5.5", "3.5"},   // just above: DefaultHigh
      {1, "7.44", "7.36", "6.499", "7.44", "7.350"},  // pH low below 6.5
      {0, "7.44", "7.36", "7.5", "7.500", "7.36"},    // accepted, at the converter's decimals
  };
  for (const Case& c : cases) {
    const int k = c.input / 2;
    Input(0, 2 * k)->value(c.high);
    Input(0, 2 * k + 1)->value(c.low);
    Type(Input(0, c.input), c.typed);
    EXPECT_STREQ(Input(0, 2 * k)->value(), c.highAfter) << c.input << " " << c.typed;
    EXPECT_STREQ(Input(0, 2 * k + 1)->value(), c.lowAfter) << c.input << " " << c.typed;
  }
  Shot("settings_range_checked");
  // Nothing is stored before Save.
  nav_test::Settle();
  EXPECT_EQ(SavedFile(), before);
  EXPECT_TRUE(Showing(kRange));
}

// pO2 in kPa on the real keypad: judged in mmHg, stored in mmHg.
TEST_F(RangePageTest, SecondUnitEntryIsJudgedAndStoredInTheDefaultUnit) {
  SetUnit("pO2", 1);
  XmlConfig::config_page2 = 0;
  OpenFor(kDog);
  widget::MwNumInput* high = Input(0, 2);
  // 106.8 kPa is 801 mmHg, above 800; the keypad holds one decimal.
  KeypadType(high, {"1", "0", "6", ".", "8", "7"}, "settings_range_keypad");
  EXPECT_STREQ(high->value(), "13.3");  // DefaultHigh 100 mmHg
  KeypadType(high, {"1", "0", "6", ".", "6"});  // 799.6 mmHg
  EXPECT_STREQ(high->value(), "106.6");
  KeypadType(high, {"2", "0"});
  EXPECT_STREQ(high->value(), "20.0");
  Click(Child(window::win, 3));  // Save
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kAnimal); }));
  EXPECT_EQ(Saved(Key("pO2", 1, true)), "150");  // 20 kPa
  EXPECT_EQ(Saved(Key("pO2", 1, false)), "80");
  // The venous set went through the display unit and back.
  EXPECT_EQ(Saved(Key("pO2", 7, true)), "50");
  EXPECT_EQ(Saved(Key("pO2", 7, false)), "30");
}

TEST_F(RangePageTest, SaveStoresBothTabsIntoTheSpeciesSetsAndShowsTheMenu) {
  SetUnit("Glu", 1);  // mg/dL
  OpenFor(kHorse);
  const std::string dogNa = Saved(Key("Na", 1, true));
  const std::string catNa = Saved(Key("Na", 2, true));
  Type(Input(0, 6), "150");   // Na high, arterial
  Type(Input(1, 7), "130");   // Na low, venous
  Type(Input(0, 14), "108");  // Glu high in mg/dL, arterial
  Type(Input(1, 16), "1.8");  // Lac high, venous
  Click(Child(window::win, 3));
  // Save goes back to the animal page the range page was opened from...
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kAnimal); }));
  Shot("settings_range_saved_animal_page");
  // ...and its Return opens the menu on the tab that holds the range button.
  Click(Child(window::win, 7));  // Return
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  ASSERT_NE(widget::Tab::tab, nullptr);
  EXPECT_EQ(widget::Tab::tab->value(), widget::Tab::tab->child(0));
  Shot("settings_range_saved_menu");
  EXPECT_EQ(Saved(Key("Na", 3, true)), "150");
  EXPECT_EQ(Saved(Key("Na", 9, false)), "130");
  EXPECT_EQ(Saved(Key("Glu", 3, true)), "5.99");  // 108 mg/dL
  EXPECT_EQ(Saved(Key("Lac", 9, true)), "1.80");
  // Untouched limits come back as they were.
  EXPECT_EQ(Saved(Key("Na", 3, false)), "132");
  EXPECT_EQ(std::strtod(Saved(Key("pH", 9, true)).c_str(), nullptr), 7.44);
  // Other species keep theirs.
  EXPECT_EQ(Saved(Key("Na", 1, true)), dogNa);
  EXPECT_EQ(Saved(Key("Na", 2, true)), catNa);
}

// A Save or a species button the settings file does not take, by each way a
// save fails: one box says so; the range page stays and shows the stored
// limit, the animal page stays on the species in force; the document holds
// what the file holds.
TEST_F(RangePageTest, ASaveOrASpeciesTheFileDoesNotTakeIsSaidAndTheStoredOnesStay) {
  const std::string notSaved = YOZ::CLanguageManager::GetStringByID("SettingsNotSaved");
  for (const char* point : {"write", "fsync", "rename"}) {
    SCOPED_TRACE(point);
    OpenFor(kHorse);
    const std::string stored = Saved(Key("Na", 3, true));
    const std::string shown = Input(0, 6)->value();
    Type(Input(0, 6), stored == "150" ? "149" : "150");
    {
      quvo_test::BoxHook boxes;
      host::fault::Arm(point, 1);
      RangeSet::range_save_cb(Child(window::win, 3), window::win);
      host::fault::Clear();
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].text, notSaved);
    }
    nav_test::Settle();
    EXPECT_TRUE(Showing(kRange));
    EXPECT_EQ(Saved(Key("Na", 3, true)), stored);
    std::string inForce;
    ASSERT_TRUE(Settings()->GetStringNodeValue(Key("Na", 3, true), inForce));
    EXPECT_EQ(inForce, stored);
    ASSERT_NE(Input(0, 6), nullptr);
    EXPECT_EQ(std::string(Input(0, 6)->value()), shown);

    // The species: the animal page stays, the horse still in force.
    Post(kAnimal);
    ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kAnimal); }));
    {
      quvo_test::BoxHook boxes;
      host::fault::Arm(point, 1);
      Click(Child(window::win, kCat));
      host::fault::Clear();
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].text, notSaved);
    }
    nav_test::Settle(10);
    EXPECT_TRUE(Showing(kAnimal));
    EXPECT_EQ(Saved("ReferenceRanges|current_set_animal"), "3");
    std::string animal;
    ASSERT_TRUE(Settings()->GetStringNodeValue("ReferenceRanges|current_set_animal", animal));
    EXPECT_EQ(animal, "3");
  }
}

// Every stored limit of the species' two sets, as the settings file holds them.
std::vector<std::string> SpeciesLimits(int arterial) {
  static const char* const kParams[] = {"pH", "pO2", "pCO2", "Na", "K",  "Ca",  "Cl",
                                        "Glu", "Lac", "Hct", "Cre", "BUN", "TCO2"};
  std::vector<std::string> texts;
  for (int set : {arterial, arterial + 6})
    for (const char* p : kParams)
      for (bool high : {true, false}) texts.push_back(Key(p, set, high) + " = " + Saved(Key(p, set, high)));
  return texts;
}

// A display unit coarser than the stored one rounds what is shown: a limit the
// operator did not touch must not move on Save (6.4 mmol/L is shown as
// 115 mg/dL, which reads back as 6.38), and a changed one moves alone.
TEST_F(RangePageTest, SaveLeavesEveryLimitNotChangedOnThePageAsStored) {
  SetUnit("Glu", 1);  // mg/dL
  SetUnit("pO2", 1);  // kPa
  Settings()->SetStringNodeValue(Key("Glu", 3, true), "6.4");
  Settings()->SetStringNodeValue(Key("Glu", 9, false), "4.2");
  Settings()->SaveFile();
  const std::vector<std::string> before = SpeciesLimits(kHorse);
  OpenFor(kHorse);
  ASSERT_STREQ(Input(0, 14)->value(), "115");
  ASSERT_STREQ(Input(1, 15)->value(), "76");
  Click(Child(window::win, 3));
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kAnimal); }));
  const std::vector<std::string> untouched = SpeciesLimits(kHorse);
  ASSERT_EQ(untouched.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(untouched[i], before[i]);

  // One limit changed: only its key moves.
  OpenFor(kHorse);
  Type(Input(1, 15), "80");  // Glu low, venous, in mg/dL
  EXPECT_STREQ(Input(1, 15)->value(), "80");
  Click(Child(window::win, 3));
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kAnimal); }));
  const std::vector<std::string> changed = SpeciesLimits(kHorse);
  ASSERT_EQ(changed.size(), before.size());
  const std::string moved = Key("Glu", 9, false);
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i].compare(0, moved.size() + 3, moved + " = ") == 0)
      EXPECT_EQ(changed[i], moved + " = 4.44") << "80 mg/dL";
    else
      EXPECT_EQ(changed[i], before[i]);
  }
  Settings()->SetStringNodeValue(moved, "4.2");
  Settings()->SaveFile();
}

// A default put back by the entry check is a change, even when it reads like
// the text the page showed: it is written, through the display unit.
TEST_F(RangePageTest, SaveWritesADefaultPutBackThoughItReadsAsShown) {
  SetUnit("Glu", 1);  // mg/dL
  Settings()->SetStringNodeValue(Key("Glu", 1, true), "7.01");  // 126 mg/dL, as is DefaultHigh 7
  Settings()->SaveFile();
  OpenFor(kDog);
  ASSERT_STREQ(Input(0, 14)->value(), "126");
  Type(Input(0, 14), "50");  // below its lower limit (74): the default comes back
  ASSERT_STREQ(Input(0, 14)->value(), "126");
  Click(Child(window::win, 3));
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kAnimal); }));
  EXPECT_EQ(Saved(Key("Glu", 1, true)), "6.99");
  Settings()->SetStringNodeValue(Key("Glu", 1, true), "7");
  Settings()->SaveFile();
}

TEST_F(RangePageTest, TheSelectRowMarksTheStoredChoiceAndPicksTabs) {
  Settings()->SetCurOptIndex("ReferenceRanges|rangeselect", 2);
  Settings()->SaveFile();
  OpenFor(kCat);
  ASSERT_NE(RowButton(3), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(RowButton(i)->value(), i == 2 ? 1 : 0) << i;
  EXPECT_EQ(Fl::focus(), RowButton(2));
  EXPECT_EQ(Tabs()->value(), Tab(0));
  Shot("settings_range_select_row");
  Click(RowButton(1));
  EXPECT_EQ(Tabs()->value(), Tab(1));
  EXPECT_EQ(RowButton(1)->value(), 1);
  // The first tab chosen by hand marks button 1 only.
  int pos[3], widths[3];
  Tabs()->tab_positions(pos, widths);
  ClickAt(Tabs()->x() + pos[0] + widths[0] / 2, Tabs()->y() + 15);
  EXPECT_EQ(Tabs()->value(), Tab(0));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(RowButton(i)->value(), i == 0 ? 1 : 0) << i;
  // A button without a tab on this page: the tab and its mark stay.
  Click(RowButton(3));
  EXPECT_EQ(Tabs()->value(), Tab(0));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(RowButton(i)->value(), i == 0 ? 1 : 0) << i;
}

// The row's stored choice takes the focus while the page is still being built;
// the page must still come up whole at the top left of the screen like every
// other page (not mapped early with a title bar's room above it, its buttons
// over the status bar).
TEST_F(RangePageTest, ThePageStandsAtTheTopLeftWithTheRowButtonFocused) {
  OpenFor(kDog);
  nav_test::Settle(10);
  ASSERT_TRUE(window::win->shown());
  EXPECT_EQ(window::win->border(), 0);
  Window child;
  int x = -1, y = -1;
  XTranslateCoordinates(fl_display, fl_xid(window::win), RootWindow(fl_display, fl_screen), 0, 0, &x, &y, &child);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  ASSERT_NE(RowButton(0), nullptr);
  EXPECT_EQ(RowButton(0)->value(), 1);
  EXPECT_EQ(Fl::focus(), RowButton(0));
  Shot("settings_range_placed");
}

// The list holds six sets; only the first four have a button.
TEST_F(RangePageTest, StoredChoicesBeyondTheRowLightNoButton) {
  for (int index : {4, 5}) {
    Settings()->SetCurOptIndex("ReferenceRanges|rangeselect", index);
    Settings()->SaveFile();
    OpenFor(kDog);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(RowButton(i)->value(), 0) << index << " " << i;
    EXPECT_EQ(Tabs()->value(), Tab(0));
  }
}

TEST_F(RangePageTest, CallbacksOnAPageWithoutTheirWidgetsDoNothing) {
  Post(kDir + "CleanScreen.xml");
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kDir + "CleanScreen.xml"); }));
  const std::string before = SavedFile();
  RangeSet::range_save_cb(Child(window::win, 1), window::win);
  RangeSet::range_save_cb(nullptr, window::win);
  RangeSet::range_tab_cb(Child(window::win, 1), window::win);
  RangeSet::range_tab_cb(nullptr, nullptr);
  nav_test::Settle();
  EXPECT_TRUE(Showing(kDir + "CleanScreen.xml"));
  EXPECT_EQ(SavedFile(), before);
}

// A tab whose group lacks the inputs stops the save there: nothing is saved,
// the menu stays closed, and the document's saving is not left suspended.
TEST_F(RangePageTest, SaveOnAMalformedTabStopsAndLiftsTheSuspension) {
  OpenFor(kDog);
  const std::string before = SavedFile();
  widget::MwTabs* tabs = Tabs();
  Fl_Group* broken = Tab(1)->as_group();
  ASSERT_NE(broken, nullptr);
  // The venous tab's first upper-limit input is no longer an input.
  Fl_Widget* first = broken->child(0);
  broken->remove(first);
  broken->insert(*new Fl_Box(0, 0, 1, 1), 0);
  Type(Input(0, 6), "151");
  RangeSet::range_save_cb(Child(window::win, 3), window::win);
  nav_test::Settle();
  EXPECT_TRUE(Showing(kRange));
  EXPECT_EQ(SavedFile(), before);
  // Saving works again: the pending first-tab keys go with the next save.
  Settings()->SaveFile();
  EXPECT_EQ(Saved(Key("Na", 1, true)), "151");
  Settings()->SetStringNodeValue(Key("Na", 1, true), "155");
  Settings()->SaveFile();
  delete first;
  (void)tabs;
}

// The checks and readers no page callback uses, on inputs of their own.
TEST(RangeChecks, TheGivenKeyCheckAndTheResetOfBothLimits) {
  Fl_Group::current(nullptr);
  widget::MwNumInput high(0, 0, 60, 40), low(0, 50, 60, 40);
  const std::string mh = "ReferenceRanges|Na|MeasureHigh", ml = "ReferenceRanges|Na|MeasureLow";
  const std::string dh = "ReferenceRanges|Na|DefaultHigh", dl = "ReferenceRanges|Na|DefaultLow";
  // The upper limit typed; the lower one beside it.
  struct Case {
    const char *low, *typedHigh;
    const char *highAfter, *lowAfter;
  };
  const Case cases[] = {
      {"140", "180", "180.00", "140"},  // the measuring limit itself
      {"140", "181", "150", "135"},     // above it: both defaults
      {"140", "139", "150", "135"},     // below its partner
      {"150", "150", "150.00", "150"},  // equal pair
  };
  for (const Case& c : cases) {
    high.value(c.typedHigh);
    low.value(c.low);
    RangeSet::_check_valid(&high, &high, &low, mh, ml, dh, dl);
    EXPECT_STREQ(high.value(), c.highAfter) << c.typedHigh;
    EXPECT_STREQ(low.value(), c.lowAfter) << c.typedHigh;
  }
  // The parameter's check with both limits put back on a rejection.
  high.value("130");
  low.value("140");
  RangeSet::_check_valid(&high, &high, &low, "Na");
  EXPECT_STREQ(high.value(), "150");
  EXPECT_STREQ(low.value(), "135");

  high.value("2");
  low.value("10");
  EXPECT_EQ(RangeSet::_cmp_high_low(&high, &low), -1);
  EXPECT_EQ(RangeSet::_cmp_high_low(&low, &high), 1);
  EXPECT_EQ(RangeSet::_cmp_high_low(&low, &low), 0);
  EXPECT_EQ(RangeSet::_string_to_double("abc"), 0.0);
  EXPECT_EQ(RangeSet::_get_sys_up("ReferenceRanges|Na|Missing"), "-1");
  EXPECT_EQ(RangeSet::_get_sys_down(ml), "85");
  EXPECT_FALSE(RangeSet::_get_xml_info(&low, "ReferenceRanges|Na|Missing"));
  EXPECT_STREQ(low.value(), "10");
  EXPECT_TRUE(RangeSet::_get_xml_info(&low, dl));
  EXPECT_STREQ(low.value(), "135");
}

}  // namespace
