// The configuration pages built from their real screen files under Xvfb:
// the patient-information fields with their select-all rows, the liquid-QC
// lockout, the haematocrit type, screen cleaning, the printer page and the
// power page. Boxes are
// ticked by real clicks, Save is pressed, and the saved settings file and the
// screen that follows are checked; each page is photographed.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Slider.H>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "BoxHook.h"
#include "BusRecorder.h"
#include "CSystemInit.h"
#include "CGpioDevice.h"
#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CXmlConfig.h"
#include "CYozSingleton.h"
#include "ConfigFunction.h"
#include "DateTimeWidget.h"
#include "HostClock.h"
#include "HostCommand.h"
#include "HostFault.h"
#include "HostFile.h"
#include "LogInUI.h"
#include "MwComboList.h"
#include "MwNumInput.h"
#include "MwTabs.h"
#include "NavFixture.h"
#include "PageHelpers.h"
#include "PrinterManager.h"
#include "Screenshot.h"
#include "StartupTables.h"
#include "TestPrinter.h"
#include "UIManager.h"
#include "WindowElements.h"
#include "XmlConfig.h"
#include "XmlDocuments.h"
#include "YozMessageId.h"

namespace {

using namespace page_test;

const std::string kDir = "/home/quvo/etc/GUIxml/Configuration/";
const std::string kConfig = kDir + "Config.xml";

Fl_Button* ButtonAt(Fl_Widget* parent, int i) { return dynamic_cast<Fl_Button*>(Child(parent, i)); }

class SmallPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    nav_test::Environment::root().MakeDir("/sys/class/leds/LCD_BRIGHTNESS_CTRL");
    // The control lines as start-up opens them.
    YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOInit(AppGPIO, 8);
    CSystemInit::CallBackRegister();
  }
  void SetUp() override {
    widget::LogInUI::loginlevel = 2;
    XmlConfig::config_page2 = 1;
  }
  void Open(const std::string& file) {
    Post(kDir + file);
    ASSERT_TRUE(nav_test::PumpUntil([&] { return Showing(kDir + file); }));
  }
  void TearDown() override {
    Post("");
    nav_test::PumpUntil([] { return UIManager::app == nullptr; });
  }
  UIManager manager_;
};

const char* const kFirst[11] = {"OperatorID", "PatientID", "Sex", "Temperature", "tHb", "FIO2",
                                "RQ", "SampleID", "DateOfBirth", "MCHC", "AnimalType"};

TEST_F(SmallPagesTest, PatientFieldsSelectAllThenSaveStoresTwelveOnes) {
  Open("PatientInfor.xml");
  widget::MwTabs* tabs = dynamic_cast<widget::MwTabs*>(Child(window::win, 3));
  ASSERT_NE(tabs, nullptr);
  Fl_Widget* first = Child(tabs, 0);
  ASSERT_NE(ButtonAt(first, 11), nullptr);
  // Whatever the stored states, select-all starts clear here.
  ButtonAt(first, 11)->value(0);
  Click(ButtonAt(first, 11));
  EXPECT_EQ(ButtonAt(first, 11)->value(), 1);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(ButtonAt(first, i)->value(), 1) << kFirst[i];
  Shot("settings_patient_fields");
  // The second tab follows its own rule and is not saved.
  Fl_Widget* second = Child(tabs, 1);
  ASSERT_NE(ButtonAt(second, 16), nullptr);
  const std::string hbBefore = Saved("PatientInforSelect|HbType");
  ButtonAt(second, 16)->value(1);
  ButtonAt(second, 16)->do_callback();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ButtonAt(second, i)->value(), 1) << i;
  ButtonAt(window::win, 1)->do_callback();
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  for (const char* f : kFirst) EXPECT_EQ(Saved(std::string("PatientInforSelect|") + f), "1") << f;
  EXPECT_EQ(Saved("PatientInforSelect|Info1All"), "1");
  EXPECT_EQ(Saved("PatientInforSelect|HbType"), hbBefore);
  // The menu came back on the measurement tab the page was opened from.
  EXPECT_EQ(XmlConfig::config_page2, 1);
}

TEST_F(SmallPagesTest, PatientFieldsOneBoxClearedClearsSelectAll) {
  Open("PatientInfor.xml");
  Fl_Widget* first = Child(Child(window::win, 3), 0);
  ButtonAt(first, 11)->value(1);
  ButtonAt(first, 11)->do_callback();
  Click(ButtonAt(first, 8));  // date of birth off
  EXPECT_EQ(ButtonAt(first, 8)->value(), 0);
  EXPECT_EQ(ButtonAt(first, 11)->value(), 0);
  // Ticking it again makes the row whole: select-all comes back.
  Click(ButtonAt(first, 8));
  EXPECT_EQ(ButtonAt(first, 11)->value(), 1);
  Click(ButtonAt(first, 8));
  ButtonAt(window::win, 1)->do_callback();
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  EXPECT_EQ(Saved("PatientInforSelect|DateOfBirth"), "0");
  EXPECT_EQ(Saved("PatientInforSelect|Info1All"), "0");
  EXPECT_EQ(Saved("PatientInforSelect|MCHC"), "1");
}

TEST_F(SmallPagesTest, LockoutBoxIsSavedBothWays) {
  for (int on : {1, 0}) {
    Open("LiquidLockout.xml");
    Fl_Button* box = ButtonAt(window::win, 2);
    ASSERT_NE(box, nullptr);
    if (box->value() != on) Click(box);
    EXPECT_EQ(box->value(), on);
    if (on) Shot("settings_lockout");
    ButtonAt(window::win, 1)->do_callback();
    ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
    EXPECT_EQ(Saved("LiquidLockout|EnableLock"), std::to_string(on));
  }
}

TEST_F(SmallPagesTest, HaematocritTypeIsSavedAsItsOptionIndex) {
  Open("HctSetting.xml");
  auto* list = dynamic_cast<widget::MwComboList*>(Child(window::win, 2));
  ASSERT_NE(list, nullptr);
  list->set_index(1);
  Shot("settings_haematocrit");
  ButtonAt(window::win, 1)->do_callback();
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  EXPECT_EQ(SavedOption("HctSetting|Type"), 1);
}

// The third entry gives a 120-second cleaning window.
TEST_F(SmallPagesTest, CleaningListChoosesTheCountdown) {
  Open("CleanScreen.xml");
  Shot("settings_clean_screen");
  auto* list = dynamic_cast<widget::MwComboList*>(Child(window::win, 2));
  ASSERT_NE(list, nullptr);
  list->set_index(2);
  function::ConfigFunction::clean_screen_cb(Child(window::win, 3), window::win);
  bool found = false;
  ASSERT_TRUE(nav_test::PumpUntil([&] {
    for (Fl_Window* w = Fl::first_window(); w != nullptr && !found; w = Fl::next_window(w))
      for (int i = 0; i < w->children(); ++i)
        if (w->child(i)->label() != nullptr && std::string(w->child(i)->label()) == "02:00") found = true;
    return found;
  }));
  Shot("settings_clean_window");
}

TEST_F(SmallPagesTest, CalibrantChangeButtonPostsItsMessageEveryPress) {
  quvo_test::MessageRecorder rec{139};
  function::ConfigFunction::calibration_change_cb(nullptr, nullptr);
  function::ConfigFunction::calibration_change_cb(nullptr, nullptr);
  EXPECT_TRUE(rec.WaitCount(2));
}

// A page without the widgets its Save expects does nothing and stays.
TEST_F(SmallPagesTest, SaveOnAPageWithoutItsWidgetsDoesNothing) {
  Open("CleanScreen.xml");
  const std::string before = nav_test::Environment::root().Read("/home/quvo/data/SysSetup.xml");
  function::ConfigFunction::patient_infor_save_cb(Child(window::win, 3), window::win);
  function::ConfigFunction::lockout_save_cb(Child(window::win, 3), window::win);
  function::ConfigFunction::hct_save_cb(nullptr, nullptr);
  nav_test::Settle();
  EXPECT_TRUE(Showing(kDir + "CleanScreen.xml"));
  EXPECT_EQ(nav_test::Environment::root().Read("/home/quvo/data/SysSetup.xml"), before);
}

// ---------------------------------------------------------------------------
// Printer page

const char kBrightnessFile[] = "/sys/class/leds/LCD_BRIGHTNESS_CTRL/brightness";

struct PrinterPage {
  Fl_Widget* first;
  Fl_Widget* second;
  explicit PrinterPage(Fl_Widget* win) {
    Fl_Widget* tabs = Child(win, 1);
    first = Child(tabs, 0);
    second = Child(tabs, 1);
  }
  Fl_Round_Button* Thermal() { return dynamic_cast<Fl_Round_Button*>(Child(first, 4)); }
  Fl_Round_Button* Usb() { return dynamic_cast<Fl_Round_Button*>(Child(first, 5)); }
};

TEST_F(SmallPagesTest, PrinterRadiosBothClearMeanThermalAndEveryKeyIsSaved) {
  quvo_test::StartTestPrinters();
  Open("Printer.xml");
  PrinterPage page(window::win);
  ASSERT_NE(page.Thermal(), nullptr);
  ASSERT_NE(page.Usb(), nullptr);
  Shot("settings_printer_reports");
  page.Thermal()->value(0);
  page.Usb()->value(0);
  ButtonAt(page.first, 0)->value(0);  // patient report off
  ButtonAt(page.first, 2)->value(1);  // ranges on
  ButtonAt(page.first, 6)->value(1);  // automatic print on
  dynamic_cast<widget::MwComboList*>(Child(page.first, 3))->set_index(1);
  // Select-all of the calculated values, then one cleared.
  ButtonAt(page.second, 24)->value(1);
  ButtonAt(page.second, 24)->do_callback();
  for (int i = 0; i < 24; ++i) EXPECT_EQ(ButtonAt(page.second, i)->value(), 1) << i;
  ButtonAt(page.second, 5)->value(0);
  ButtonAt(page.second, 5)->do_callback();
  EXPECT_EQ(ButtonAt(page.second, 24)->value(), 0);
  dynamic_cast<widget::MwTabs*>(Child(window::win, 1))->value(page.second);
  Shot("settings_printer_calculated");
  Child(window::win, 2)->do_callback(Child(window::win, 2), window::win);
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  EXPECT_EQ(Saved("Printer|ThermoPrinter"), "1");
  EXPECT_EQ(Saved("Printer|USBPrinter"), "0");
  EXPECT_EQ(Saved("Printer|PatientReport"), "0");
  EXPECT_EQ(Saved("Printer|RangeReport"), "1");
  EXPECT_EQ(Saved("Printer|AutoPrint"), "1");
  EXPECT_EQ(SavedOption("Printer|NumberCopies"), 1);
  EXPECT_EQ(Saved("Printer|CalculatePrint|BEB"), "0");
  EXPECT_EQ(Saved("Printer|CalculatePrint|mOsm"), "1");
  EXPECT_EQ(Saved("Printer|CalculatePrint|SelectAll"), "0");
  EXPECT_EQ(MxPrinterGetType(), 0);
}

TEST_F(SmallPagesTest, PrinterUsbChoiceSwitchesThePrinterAtOnce) {
  quvo_test::StartTestPrinters();
  Open("Printer.xml");
  PrinterPage page(window::win);
  page.Thermal()->value(0);
  page.Usb()->value(1);
  Child(window::win, 2)->do_callback(Child(window::win, 2), window::win);
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  EXPECT_EQ(Saved("Printer|USBPrinter"), "1");
  EXPECT_EQ(Saved("Printer|ThermoPrinter"), "0");
  EXPECT_EQ(MxPrinterGetType(), 1);
  MxPrinterSetType(0);
}

// While print tasks wait, the save is refused and nothing changes.
TEST_F(SmallPagesTest, PrinterBusyQueueRefusesTheSave) {
  quvo_test::TestPrinters printers = quvo_test::StartTestPrinters();
  Open("Printer.xml");
  PrinterPage page(window::win);
  printers.thermal->Reset();
  printers.thermal->HoldNextStatus();
  ASSERT_EQ(MxPrinterCreatReport("first"), 1);
  ASSERT_TRUE(printers.thermal->WaitHeld());
  ASSERT_EQ(MxPrinterCreatReport("second"), 1);
  ASSERT_FALSE(MxCheckTaskEmpty());
  const std::string before = nav_test::Environment::root().Read("/home/quvo/data/SysSetup.xml");
  ButtonAt(page.first, 6)->value(!ButtonAt(page.first, 6)->value());
  quvo_test::BoxHook boxes;
  boxes.ScreenshotEach("settings_printer_busy");
  Child(window::win, 2)->do_callback(Child(window::win, 2), window::win);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("SettingPrinterLater"));
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  EXPECT_EQ(nav_test::Environment::root().Read("/home/quvo/data/SysSetup.xml"), before);
  printers.thermal->Release();
  EXPECT_TRUE(quvo_test::WaitFor([] { return MxCheckTaskEmpty(); }));
}

// ---------------------------------------------------------------------------
// Power page

TEST_F(SmallPagesTest, PowerSliderPreviewsAndSaveStoresEveryChoice) {
  Open("Power.xml");
  Fl_Slider* slider = dynamic_cast<Fl_Slider*>(Child(window::win, 3));
  ASSERT_NE(slider, nullptr);
  Shot("settings_power");
  quvo_test::MessageRecorder rec{174};
  slider->value(70.7);
  slider->do_callback();
  EXPECT_EQ(nav_test::Environment::root().Read(kBrightnessFile), "70");
  dynamic_cast<widget::MwComboList*>(Child(window::win, 2))->set_index(3);
  dynamic_cast<widget::MwComboList*>(Child(window::win, 4))->set_index(1);
  dynamic_cast<widget::MwComboList*>(Child(window::win, 5))->set_index(0);
  dynamic_cast<widget::MwComboList*>(Child(window::win, 6))->set_index(1);
  Child(window::win, 1)->do_callback(Child(window::win, 1), window::win);
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  EXPECT_EQ(Saved("PowerSetup|BackLightMode"), "70");
  EXPECT_EQ(SavedOption("PowerSetup|SaveMode"), 3);
  EXPECT_EQ(SavedOption("System|Audio|KeySound"), 1);
  EXPECT_EQ(SavedOption("System|Audio|VolumeLevel"), 0);
  EXPECT_EQ(SavedOption("System|ProtectedMode|Mode"), 1);
  EXPECT_TRUE(rec.WaitCount(1));
}

// Dragging the knob along the track leaves no copies of it behind: the track
// after the drag looks as it does when the whole page is drawn afresh.
TEST_F(SmallPagesTest, PowerSliderLeavesNoGhostKnobs) {
  Open("Power.xml");
  Fl_Slider* slider = dynamic_cast<Fl_Slider*>(Child(window::win, 3));
  ASSERT_NE(slider, nullptr);
  slider->value(20);
  window::win->redraw();
  nav_test::Settle(15);
  const int y = slider->y() + slider->h() / 2;
  Fl::e_x = slider->x() + 10;
  Fl::e_y = y;
  Fl::e_x_root = Fl::e_x + window::win->x();
  Fl::e_y_root = Fl::e_y + window::win->y();
  Fl::e_state = FL_BUTTON1;
  slider->handle(FL_PUSH);
  for (int x = slider->x() + 10; x <= slider->x() + slider->w() - 20; x += 37) {
    Fl::e_x = x;
    Fl::e_x_root = x + window::win->x();
    slider->handle(FL_DRAG);
    nav_test::Settle(2);
  }
  Fl::e_state = 0;
  slider->handle(FL_RELEASE);
  EXPECT_GT(slider->value(), 200);
  Shot("settings_power_dragged");
  const std::string dragged = quvo_test::SaveScreenshot("settings_power_dragged_track");
  window::win->redraw();
  nav_test::Settle(15);
  const std::string fresh = quvo_test::SaveScreenshot("settings_power_fresh_track");
  quvo_test::ScreenPixels a, b;
  ASSERT_TRUE(a.Load(dragged));
  ASSERT_TRUE(b.Load(fresh));
  int differ = 0;
  const int ox = window::win->x(), oy = window::win->y();
  for (int py = slider->y(); py < slider->y() + slider->h(); ++py)
    for (int px = slider->x(); px < slider->x() + slider->w(); ++px)
      differ += a.At(ox + px, oy + py) != b.At(ox + px, oy + py);
  EXPECT_EQ(differ, 0) << "pixels of old knobs left on the track";
}

TEST_F(SmallPagesTest, PowerLeaveRestoresTheStoredBrightness) {
  Open("Power.xml");
  const std::string stored = Saved("PowerSetup|BackLightMode");
  Fl_Slider* slider = dynamic_cast<Fl_Slider*>(Child(window::win, 3));
  slider->value(stored == "200" ? 100 : 200);
  slider->do_callback();
  EXPECT_NE(nav_test::Environment::root().Read(kBrightnessFile), stored);
  Child(window::win, 7)->do_callback(Child(window::win, 7), window::win);
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  EXPECT_EQ(nav_test::Environment::root().Read(kBrightnessFile), stored);
  EXPECT_EQ(Saved("PowerSetup|BackLightMode"), stored);
}

// ---------------------------------------------------------------------------
// Parameter pages: units, calibration-failure choices, internal simulator

TEST_F(SmallPagesTest, UnitListOfTheFirstRowSetsAllSevenPressures) {
  Open("Unit.xml");
  Shot("settings_units");
  Fl_Widget* container = Child(window::win, 1);
  auto* pressures = dynamic_cast<widget::MwComboList*>(Child(Child(container, 0), 0));
  auto* potassium = dynamic_cast<widget::MwComboList*>(Child(Child(container, 2), 0));
  auto* haemoglobin = dynamic_cast<widget::MwComboList*>(Child(Child(container, 1), 0));
  ASSERT_NE(pressures, nullptr);
  ASSERT_NE(potassium, nullptr);
  ASSERT_NE(haemoglobin, nullptr);
  // FiO2 as clinicians write it, its plain-fraction unit as a word.
  auto* fio2 = dynamic_cast<widget::MwComboList*>(Child(Child(container, 1), 5));
  ASSERT_NE(fio2, nullptr);
  EXPECT_EQ(fio2->get_string(0), "Fraction");
  ASSERT_NE(Child(Child(container, 1), 13), nullptr);
  EXPECT_STREQ(Child(Child(container, 1), 13)->label(), "FiO2");
  dynamic_cast<widget::MwTabs*>(container)->value(Child(container, 1));
  window::win->redraw();
  nav_test::Settle(5);
  Shot("settings_units_page2");
  dynamic_cast<widget::MwTabs*>(container)->value(Child(container, 0));
  pressures->set_index(1);
  potassium->set_index(1);
  haemoglobin->set_index(2);
  Child(window::win, 2)->do_callback(Child(window::win, 2), window::win);
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  for (const char* u : {"pCO2", "pO2", "pO2A_a", "pCO2T", "pO2T", "pO2A_aT", "BarometricPressure"})
    EXPECT_EQ(SavedOption(std::string("Unit|") + u), 1) << u;
  EXPECT_EQ(SavedOption("Unit|K"), 1);
  EXPECT_EQ(SavedOption("Unit|tHb"), 2);
  EXPECT_EQ(SavedOption("Unit|tHbest"), 2);
  EXPECT_EQ(SavedOption("Unit|Na"), 0);
}

TEST_F(SmallPagesTest, CalibrationFailureBoxesFollowTheSelectAllRule) {
  Open("CaliSelect.xml");
  Fl_Button* all = ButtonAt(window::win, 15);
  ASSERT_NE(all, nullptr);
  all->value(1);
  all->do_callback();
  for (int i = 2; i <= 14; ++i) EXPECT_EQ(ButtonAt(window::win, i)->value(), 1) << i;
  all->value(0);
  all->do_callback();
  for (int i = 2; i <= 14; ++i) EXPECT_EQ(ButtonAt(window::win, i)->value(), 0) << i;
  // Ticking every box by hand: the last one ticks select-all; clearing one clears it.
  for (int i = 2; i <= 13; ++i) {
    ButtonAt(window::win, i)->value(1);
    ButtonAt(window::win, i)->do_callback();
  }
  EXPECT_EQ(all->value(), 0);
  Click(ButtonAt(window::win, 14));
  EXPECT_EQ(all->value(), 1);
  Shot("settings_cali_select");
  Click(ButtonAt(window::win, 3));
  EXPECT_EQ(all->value(), 0);
  ButtonAt(window::win, 1)->do_callback(ButtonAt(window::win, 1), window::win);
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  EXPECT_EQ(Saved("CalibrateFailSetup|pH"), "1");
  EXPECT_EQ(Saved("CalibrateFailSetup|pO2"), "0");
  EXPECT_EQ(Saved("CalibrateFailSetup|TCO2"), "1");
  EXPECT_EQ(Saved("CalibrateFailSetup|SelectAll"), "0");
}

TEST_F(SmallPagesTest, InterSimulatorTimeIsStoredWithTwoDigitsAndTheClockIsTold) {
  Open("InterSimulator.xml");
  auto* time = dynamic_cast<widget::DateTimeWidget*>(Child(window::win, 3));
  Fl_Button* on = ButtonAt(window::win, 4);
  ASSERT_NE(time, nullptr);
  ASSERT_NE(on, nullptr);
  // Clearing the box greys out the schedule and the time at once.
  on->value(1);
  on->do_callback();
  EXPECT_TRUE(Child(window::win, 2)->active());
  on->value(0);
  on->do_callback();
  EXPECT_FALSE(Child(window::win, 2)->active());
  EXPECT_FALSE(Child(window::win, 3)->active());
  Shot("settings_inter_simulator");
  time->SetTime(7, 5, 0);
  dynamic_cast<widget::MwComboList*>(Child(window::win, 2))->set_index(1);
  quvo_test::MessageRecorder rec{137};
  ButtonAt(window::win, 1)->do_callback(ButtonAt(window::win, 1), window::win);
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  EXPECT_EQ(Saved("InterSimulator|Time"), "07:05:00");
  EXPECT_EQ(Saved("InterSimulator|Select"), "0");
  EXPECT_EQ(SavedOption("InterSimulator|QCMode"), 1);
  EXPECT_TRUE(rec.WaitCount(1));
}

// ---------------------------------------------------------------------------
// A Save the settings file does not take

// What the settings document in memory holds for a key: the text, or the
// chosen index of an option list.
std::string InForce(const std::string& key, bool option) {
  if (option) {
    int index = -99;
    return Settings()->GetCurOptIndex(key, index) ? std::to_string(index) : "<missing>";
  }
  std::string text;
  return Settings()->GetStringNodeValue(key, text) ? text : "<missing>";
}
std::string OnDisk(const std::string& key, bool option) {
  return option ? std::to_string(SavedOption(key)) : Saved(key);
}

void Flip(Fl_Button* b) {
  ASSERT_NE(b, nullptr);
  b->value(b->value() ? 0 : 1);
}
void OtherIndex(Fl_Widget* w, int a, int b) {
  auto* list = dynamic_cast<widget::MwComboList*>(w);
  ASSERT_NE(list, nullptr);
  list->set_index(list->get_index() == a ? b : a);
}
std::string ValueOf(Fl_Widget* w) {
  if (auto* list = dynamic_cast<widget::MwComboList*>(w)) return std::to_string(list->get_index());
  if (auto* b = dynamic_cast<Fl_Button*>(w)) return std::to_string(b->value());
  return "<none>";
}
void PressSave(Fl_Widget* button, Fl_Window* page) {
  ASSERT_NE(button, nullptr);
  button->do_callback(button, page);
}

struct UnsavedPage {
  const char* file;
  const char* key;
  bool option;
  int nth;  // the save that fails: the printer page saves twice
  std::function<Fl_Widget*(Fl_Window*)> field;  // the field that shows the key
  std::function<void(Fl_Widget*)> change;
  std::function<void(Fl_Window*)> save;
};

Fl_Widget* PrinterTab(Fl_Window* w, int tab, int i) { return Child(Child(Child(w, 1), tab), i); }

const UnsavedPage kUnsavedPages[] = {
    {"LiquidLockout.xml", "LiquidLockout|EnableLock", false, 1, [](Fl_Window* w) { return Child(w, 2); },
     [](Fl_Widget* f) { Flip(dynamic_cast<Fl_Button*>(f)); }, [](Fl_Window* w) { PressSave(Child(w, 1), w); }},
    {"HctSetting.xml", "HctSetting|Type", true, 1, [](Fl_Window* w) { return Child(w, 2); },
     [](Fl_Widget* f) { OtherIndex(f, 0, 1); }, [](Fl_Window* w) { PressSave(Child(w, 1), w); }},
    {"PatientInfor.xml", "PatientInforSelect|DateOfBirth", false, 1,
     [](Fl_Window* w) { return Child(Child(Child(w, 3), 0), 8); },
     [](Fl_Widget* f) { Flip(dynamic_cast<Fl_Button*>(f)); }, [](Fl_Window* w) { PressSave(Child(w, 1), w); }},
    {"Power.xml", "PowerSetup|SaveMode", true, 1, [](Fl_Window* w) { return Child(w, 2); },
     [](Fl_Widget* f) { OtherIndex(f, 0, 3); }, [](Fl_Window* w) { PressSave(Child(w, 1), w); }},
    {"Printer.xml", "Printer|AutoPrint", false, 1, [](Fl_Window* w) { return PrinterTab(w, 0, 6); },
     [](Fl_Widget* f) { Flip(dynamic_cast<Fl_Button*>(f)); }, [](Fl_Window* w) { PressSave(Child(w, 2), w); }},
    // The first tab changed too, so that its save certainly writes.
    {"Printer.xml", "Printer|CalculatePrint|BEB", false, 2, [](Fl_Window* w) { return PrinterTab(w, 1, 5); },
     [](Fl_Widget* f) {
       Flip(dynamic_cast<Fl_Button*>(f));
       Flip(dynamic_cast<Fl_Button*>(PrinterTab(f->window(), 0, 6)));
     },
     [](Fl_Window* w) { PressSave(Child(w, 2), w); }},
    {"Unit.xml", "Unit|pCO2", true, 1, [](Fl_Window* w) { return Child(Child(Child(w, 1), 0), 0); },
     [](Fl_Widget* f) { OtherIndex(f, 0, 1); }, [](Fl_Window* w) { PressSave(Child(w, 2), w); }},
    {"CaliSelect.xml", "CalibrateFailSetup|pH", false, 1, [](Fl_Window* w) { return Child(w, 2); },
     [](Fl_Widget* f) { Flip(dynamic_cast<Fl_Button*>(f)); }, [](Fl_Window* w) { PressSave(Child(w, 1), w); }},
    {"InterSimulator.xml", "InterSimulator|Select", false, 1, [](Fl_Window* w) { return Child(w, 4); },
     [](Fl_Widget* f) { Flip(dynamic_cast<Fl_Button*>(f)); }, [](Fl_Window* w) { PressSave(Child(w, 1), w); }},
};

// Each page's Save with the file refusing the write (its data, its flush or
// its rename): one box says the settings were not saved, the page stays and
// is shown again with the stored value, which is the one in force; the same
// change saved once the disk takes it goes to the file and back to the menu.
TEST_F(SmallPagesTest, EverySaveTheFileDoesNotTakeIsSaidAndTheStoredValueStays) {
  quvo_test::StartTestPrinters();
  const std::string notSaved = YOZ::CLanguageManager::GetStringByID("SettingsNotSaved");
  ASSERT_NE(notSaved, "SettingsNotSaved");
  for (const UnsavedPage& c : kUnsavedPages) {
    for (const char* point : {"write", "fsync", "rename"}) {
      SCOPED_TRACE(std::string(c.file) + " " + c.key + " " + point);
      Open(c.file);
      const std::string before = OnDisk(c.key, c.option);
      ASSERT_EQ(InForce(c.key, c.option), before);
      c.change(c.field(window::win));
      ASSERT_NE(ValueOf(c.field(window::win)), before);
      {
        quvo_test::BoxHook hook;
        if (std::string(point) == "write" && c.nth == 1) hook.ScreenshotEach(std::string("settings_not_saved_box_") + c.file);
        host::fault::Arm(point, c.nth);
        c.save(window::win);
        host::fault::Clear();
        ASSERT_EQ(hook.boxes().size(), 1u);
        EXPECT_EQ(hook.boxes()[0].text, notSaved);
      }
      ASSERT_TRUE(nav_test::PumpUntil([&] { return Showing(kDir + c.file); }));
      EXPECT_EQ(OnDisk(c.key, c.option), before);
      EXPECT_EQ(InForce(c.key, c.option), before);
      EXPECT_EQ(ValueOf(c.field(window::win)), before);
      if (std::string(point) == "write" && c.nth == 1) Shot(std::string("settings_not_saved_") + c.file);
      // Once the disk takes it, the same change is saved.
      c.change(c.field(window::win));
      c.save(window::win);
      ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
      EXPECT_NE(OnDisk(c.key, c.option), before);
      EXPECT_EQ(InForce(c.key, c.option), OnDisk(c.key, c.option));
    }
  }
}

// ---------------------------------------------------------------------------
// System page, on a frozen clock

class SystemPageTest : public SmallPagesTest {
 protected:
  void SetUp() override {
    SmallPagesTest::SetUp();
    widget::LogInUI::cur_opr = "op7";
    nav_test::Environment::root().Write("/dev/rtc", "");
    nav_test::Environment::root().Write("/home/quvo/data/SampleData.xml",
                                        nav_test::Environment::root().Read("/home/quvo/etc/SampleData.xml"));
    YOZ::CYozSingleton<SampleData>::Instance()->LoadFromOtherFile(xmlfile::kSampleData);
    // The event log stages its row in the run-time document.
    nav_test::Environment::root().Write("/home/quvo/data/TempData.xml",
                                        nav_test::Environment::root().Read("/home/quvo/etc/TempData.xml"));
    YOZ::CYozSingleton<TempData>::Instance()->LoadFromOtherFile(xmlfile::kTempData);
    StoreState("CalibrationInformation|ChangeCalTime", std::to_string(static_cast<long>(kNow) - 3600));
    host::Clock::Freeze(kNow);
    host::CommandSeam::ClearJournal();
    if (!objDB.IsOpen()) {
      ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), 0);
    }
    Open("System.xml");
    editor_ = dynamic_cast<widget::DateTimeWidget*>(Child(window::win, 2));
    ASSERT_NE(editor_, nullptr);
  }
  void TearDown() override {
    SmallPagesTest::TearDown();
    host::Clock::Reset();
  }
  static void StoreState(const std::string& key, const std::string& value) {
    SampleData* s = YOZ::CYozSingleton<SampleData>::Instance();
    s->SetStringNodeValue(key, value);
    s->SaveFile();
  }
  static long State(const std::string& key) {
    YOZ::CXmlEditor doc("/home/quvo/data/SampleData.xml", '|');
    long v = -1;
    if (!doc.GetNumericalNodeValue<long>(key, v)) v = -1;
    return v;
  }
  static int NoteRows(int event) {
    YOZ::CSqlite3Table t =
        objDB.QuerySQL(("SELECT COUNT(*) FROM NoteDB WHERE Event = '" + std::to_string(event) + "'").c_str());
    return t.GetRowCount() > 0 ? t.GetIntValue(0) : 0;
  }
  // The editor set to now plus the given seconds.
  void Set(long seconds) {
    const time_t t = kNow + seconds;
    struct tm l;
    localtime_r(&t, &l);
    editor_->SetDate(l.tm_year + 1900, l.tm_mon + 1, l.tm_mday);
    editor_->SetTime(l.tm_hour, l.tm_min, l.tm_sec);
  }
  void Save() { ButtonAt(window::win, 1)->do_callback(ButtonAt(window::win, 1), window::win); }
  static std::vector<std::string> DateLines() {
    std::vector<std::string> out;
    for (const std::string& l : host::CommandSeam::Journal())
      if (l.compare(0, 8, "date -s ") == 0) out.push_back(l);
    return out;
  }
  // 2026-03-10 10:20:30 local time.
  static inline const time_t kNow = [] {
    struct tm t = {};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 10;
    t.tm_hour = 10;
    t.tm_min = 20;
    t.tm_sec = 30;
    t.tm_isdst = -1;
    return mktime(&t);
  }();
  widget::DateTimeWidget* editor_ = nullptr;
};

TEST_F(SystemPageTest, MinutesOnlySetBothClocksWithoutAskingOrLogging) {
  Shot("settings_system");
  const int notes = NoteRows(2);
  const long change = State("CalibrationInformation|ChangeCalTime");
  Set(300);
  quvo_test::BoxHook boxes;
  quvo_test::MessageRecorder rec{150, 167, 169};
  Save();
  EXPECT_TRUE(boxes.boxes().empty());
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  EXPECT_EQ(nav_test::Environment::root().Read("/dev/rtc"), "2026-03-10 10:25:30\n");
  EXPECT_EQ(DateLines(), std::vector<std::string>({"date -s \"2026-03-10 10:25:30\""}));
  EXPECT_EQ(host::Clock::Now(), kNow + 300);
  EXPECT_EQ(State("CalibrationInformation|ChangeCalTime"), change + 300);
  EXPECT_EQ(State("CalibrationInformation|ShutDownTime"), static_cast<long>(kNow + 300));
  EXPECT_EQ(NoteRows(2), notes);
  EXPECT_TRUE(rec.WaitCount(3));
  EXPECT_EQ(rec.Ids(), std::vector<int>({167, 169, 150}));
  EXPECT_EQ(rec.Payloads()[1], std::string("\x00\x01", 2));
}

TEST_F(SystemPageTest, ChangedDayThenCancelChangesNothing) {
  const std::string setup = nav_test::Environment::root().Read("/home/quvo/data/SysSetup.xml");
  const std::string state = nav_test::Environment::root().Read("/home/quvo/data/SampleData.xml");
  Set(86400);
  dynamic_cast<widget::MwComboList*>(Child(window::win, 3))->set_index(2);
  quvo_test::BoxHook boxes;
  boxes.Queue({quvo_test::BoxHook::kExit});
  boxes.ScreenshotEach("settings_system_question");
  Save();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("SureChangeDate"));
  nav_test::Settle();
  EXPECT_TRUE(Showing(kDir + "System.xml"));
  EXPECT_EQ(host::Clock::Now(), kNow);
  EXPECT_TRUE(DateLines().empty());
  EXPECT_EQ(nav_test::Environment::root().Read("/dev/rtc"), "");
  EXPECT_EQ(nav_test::Environment::root().Read("/home/quvo/data/SysSetup.xml"), setup);
  EXPECT_EQ(nav_test::Environment::root().Read("/home/quvo/data/SampleData.xml"), state);
}

TEST_F(SystemPageTest, OneDayAheadShiftsThePackAndLogsTheReset) {
  const int notes = NoteRows(2);
  const long change = State("CalibrationInformation|ChangeCalTime");
  Set(86400);
  quvo_test::BoxHook boxes;
  Save();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  EXPECT_EQ(State("CalibrationInformation|ChangeCalTime"), change + 86400);
  EXPECT_EQ(host::Clock::Now(), kNow + 86400);
  EXPECT_EQ(NoteRows(2), notes + 1);
  YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT OperatorID FROM NoteDB WHERE Event = '2' ORDER BY rowid DESC LIMIT 1");
  ASSERT_GT(t.GetRowCount(), 0);
  EXPECT_STREQ(t.GetValue(0), "op7");
}

TEST_F(SystemPageTest, WithoutAClockChipTheClocksStayAndTheShiftIsUndone) {
  host::Unlink("/dev/rtc");
  host::Unlink("/dev/rtc0");
  const long change = State("CalibrationInformation|ChangeCalTime");
  Set(120);
  Save();
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  EXPECT_EQ(host::Clock::Now(), kNow);
  EXPECT_TRUE(DateLines().empty());
  EXPECT_EQ(State("CalibrationInformation|ChangeCalTime"), change);
}

// A Save the file does not take: the box, the page with the stored choices,
// and the language and time format in force as stored.
TEST_F(SystemPageTest, ASaveTheFileDoesNotTakeKeepsTheLanguageAndTheFormat) {
  const int language = SavedOption("System|Language");
  const int format = SavedOption("System|TimeFormat");
  const std::string cancel = YOZ::CLanguageManager::GetStringByID("Cancel");
  dynamic_cast<widget::MwComboList*>(Child(window::win, 3))->set_index(format == 0 ? 1 : 0);
  dynamic_cast<widget::MwComboList*>(Child(window::win, 4))->set_index(language == 3 ? 1 : 3);
  quvo_test::BoxHook boxes;
  quvo_test::MessageRecorder rec{169};  // the clock's format
  host::fault::Arm("write", 1, 100);  // the settings and the pack's state alike
  Save();
  host::fault::Clear();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("SettingsNotSaved"));
  nav_test::Settle();
  EXPECT_TRUE(Showing(kDir + "System.xml"));
  EXPECT_EQ(SavedOption("System|Language"), language);
  EXPECT_EQ(SavedOption("System|TimeFormat"), format);
  EXPECT_EQ(InForce("System|Language", true), std::to_string(language));
  EXPECT_EQ(InForce("System|TimeFormat", true), std::to_string(format));
  EXPECT_EQ(YOZ::CLanguageManager::GetStringByID("Cancel"), cancel);
  EXPECT_EQ(dynamic_cast<widget::MwComboList*>(Child(window::win, 3))->get_index(), format);
  EXPECT_EQ(dynamic_cast<widget::MwComboList*>(Child(window::win, 4))->get_index(), language);
  EXPECT_TRUE(rec.Ids().empty());
}

// The language is loaded again only when another one was chosen.
TEST_F(SystemPageTest, TheSameLanguageIsNotLoadedAgain) {
  quvo_test::TempRoot& root = nav_test::Environment::root();
  const std::string english = root.Read("/home/quvo/etc/En.xml");
  std::string marked = english;
  const std::string from = "<Cancel>Cancel</Cancel>";
  marked.replace(marked.find(from), from.size(), "<Cancel>Cancel (reloaded)</Cancel>");
  root.Write("/home/quvo/etc/En.xml", marked);
  int index = -1;
  ASSERT_TRUE(YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptIndex("System|Language", index));
  dynamic_cast<widget::MwComboList*>(Child(window::win, 4))->set_index(index);
  Save();
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  EXPECT_EQ(YOZ::CLanguageManager::GetStringByID("Cancel"), "Cancel");
  root.Write("/home/quvo/etc/En.xml", english);
}

// ---------------------------------------------------------------------------
// Correction factors

class CorrelationPageTest : public SmallPagesTest {
 protected:
  void SetUp() override {
    SmallPagesTest::SetUp();
    nav_test::Environment::root().Write("/home/quvo/data/TempData.xml",
                                        nav_test::Environment::root().Read("/home/quvo/etc/TempData.xml"));
    YOZ::CYozSingleton<TempData>::Instance()->LoadFromOtherFile(xmlfile::kTempData);
    if (!objDB.IsOpen()) {
      ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), 0);
    }
    Open("Correlation.xml");
  }
  static widget::MwNumInput* Input(int i) { return dynamic_cast<widget::MwNumInput*>(Child(window::win, 2 + i)); }
  static void Type(widget::MwNumInput* in, const char* text) {
    in->value(text);
    if (in->_changed_cb) in->_changed_cb(in, in);
  }
  static int NoteRows(int event) {
    YOZ::CSqlite3Table t =
        objDB.QuerySQL(("SELECT COUNT(*) FROM NoteDB WHERE Event = '" + std::to_string(event) + "'").c_str());
    return t.GetRowCount() > 0 ? t.GetIntValue(0) : 0;
  }
  void Save() { Child(window::win, 1)->do_callback(Child(window::win, 1), window::win); }
};

TEST_F(CorrelationPageTest, InputsShowTheStoredFactorsAndAnEntryIsRewrittenWithThreeDecimals) {
  for (int i = 0; i < 24; ++i) ASSERT_NE(Input(i), nullptr) << i;
  Shot("settings_correlation");
  EXPECT_STREQ(Input(0)->value(), Saved("CorrelationFactors|pH|Slope").c_str());
  EXPECT_STREQ(Input(1)->value(), "0.000");
  Type(Input(0), "1");
  EXPECT_STREQ(Input(0)->value(), "1.000");
  Type(Input(0), "1.5");  // the upper limit itself passes
  EXPECT_STREQ(Input(0)->value(), "1.500");
}

TEST_F(CorrelationPageTest, AnEntryOutOfRangeIsWarnedAndReplacedByTheDefault) {
  quvo_test::BoxHook boxes;
  boxes.ScreenshotEach("settings_correlation_range");
  Type(Input(2), "2.5");  // pO2 slope above 1.5
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find(YOZ::CLanguageManager::GetStringByID("OutRange")), std::string::npos);
  EXPECT_NE(boxes.boxes()[0].text.find("[0.500~1.500]"), std::string::npos) << boxes.boxes()[0].text;
  EXPECT_STREQ(Input(2)->value(), "1.000");
  Type(Input(3), "-60");  // pO2 offset below -50 mmHg
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_STREQ(Input(3)->value(), "0.000");
}

TEST_F(CorrelationPageTest, AnAdministratorIsRefusedAndTheEntriesStay) {
  widget::LogInUI::loginlevel = 2;
  const std::string before = nav_test::Environment::root().Read("/home/quvo/data/SysSetup.xml");
  Type(Input(0), "1.2");
  quvo_test::BoxHook boxes;
  Save();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("AccessReject"));
  nav_test::Settle();
  EXPECT_TRUE(Showing(kDir + "Correlation.xml"));
  EXPECT_STREQ(Input(0)->value(), "1.200");
  EXPECT_EQ(nav_test::Environment::root().Read("/home/quvo/data/SysSetup.xml"), before);
}

TEST_F(CorrelationPageTest, ServiceLevelStoresAllFactorsAndLogsOneEvent) {
  widget::LogInUI::loginlevel = 3;
  const int notes = NoteRows(3);
  Type(Input(0), "1.2");
  Type(Input(7), "0.4");  // Na offset
  Save();
  ASSERT_TRUE(nav_test::PumpUntil([] { return Showing(kConfig); }));
  EXPECT_EQ(Saved("CorrelationFactors|pH|Slope"), "1.200");
  EXPECT_EQ(std::strtod(Saved("CorrelationFactors|Na|Offset").c_str(), nullptr), 0.4);
  EXPECT_EQ(Saved("CorrelationFactors|BUN|Slope"), "1.000");
  EXPECT_EQ(NoteRows(3), notes + 1);
}

// Factors the file does not take: the box, the page with the stored factor,
// and no reset logged, since nothing was reset.
TEST_F(CorrelationPageTest, FactorsTheFileDoesNotTakeAreSaidAndNoResetIsLogged) {
  widget::LogInUI::loginlevel = 3;
  const int notes = NoteRows(3);
  const std::string stored = Saved("CorrelationFactors|pH|Slope");
  const std::string shown = Input(0)->value();
  Type(Input(0), stored == "1.200" ? "1.300" : "1.200");
  quvo_test::BoxHook boxes;
  host::fault::Arm("rename", 1);
  Save();
  host::fault::Clear();
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("SettingsNotSaved"));
  nav_test::Settle();
  EXPECT_TRUE(Showing(kDir + "Correlation.xml"));
  EXPECT_EQ(Saved("CorrelationFactors|pH|Slope"), stored);
  EXPECT_EQ(InForce("CorrelationFactors|pH|Slope", false), stored);
  EXPECT_EQ(std::string(Input(0)->value()), shown);
  EXPECT_EQ(NoteRows(3), notes);
}

}  // namespace
