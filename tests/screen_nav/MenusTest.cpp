// The main-menu and configuration-menu buttons, reached by their registered
// names, over every log-in level, with and without widget and data: which
// messages reach the bus (70 before 50), which boxes appear, the page flag, and
// the species on disk before the range page's switch is dispatched.
#include <gtest/gtest.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include <string>
#include <utility>
#include <vector>

#include "BoxHook.h"
#include "CSystemInit.h"
#include "CYozSingleton.h"
#include "DataAbstract.h"
#include "LogInUI.h"
#include "NavFixture.h"
#include "SampleFunction.h"
#include "Screenshot.h"
#include "MwSecretInput.h"
#include "ShownWindow.h"
#include "SysPasswordDialog.h"
#include "WidgetCallBack.h"
#include "XmlConfig.h"
#include "XmlDocuments.h"
#include "YozMessageId.h"

namespace {

using Msgs = std::vector<std::pair<int, std::string>>;

// Presses the menu buttons through their registered callbacks and compares the outcome with rules
// written down separately in Oracle. Run fetches a callback by name, clears the earlier records,
// calls it and dispatches the pending messages; the Listener then holds the messages and BoxHook
// the boxes. The password dialog runs its own loop, so a timer answers it from inside. Log-in
// level, operator, page flag and settings are process-wide, so a test must set the ones it depends
// on before it calls Run.
const std::string kDir = "/home/quvo/etc/GUIxml/Configuration/";
// Read back to tell a change that was saved from one held only in memory.
const std::string kSettingsFile = "/home/quvo/data/SysSetup.xml";

// Records messages in the order they arrive. For a screen switch it also copies the settings file
// as it stands at that moment, so anything saved only after the switch would be absent from the
// copy.
struct Listener : YOZ::CYozThreadDev {
  Msgs got;
  std::vector<std::string> settingsAtSwitch;
  void ThreadMessageHandle(YOZ::CYozMessage* m) override {
    got.emplace_back(m->GetId(), std::string(m->GetData() ? m->GetData() : "", m->GetLength()));
    if (m->GetId() == YOZ::MSG_LOAD_SCREEN)
      settingsAtSwitch.push_back(nav_test::Environment::root().Read(kSettingsFile));
  }
};

// Left at its defaults it expects a press to do nothing: no message, no box and an untouched page
// flag.
struct Expect {
  Msgs msgs;
  std::vector<std::string> boxes;
  int flag = -1;  // page flag afterwards; -1 unchanged
};

// With leaving set, MSG_SAMPLE_LAST comes ahead of the switch. The lists are compared element by
// element, so the order is part of the check.
Msgs Screen(const std::string& path, bool leaving) {
  Msgs m;
  if (leaving) m.emplace_back(YOZ::MSG_SAMPLE_LAST, "");
  m.emplace_back(YOZ::MSG_LOAD_SCREEN, nav_test::Text(path.c_str()));
  return m;
}

// Compared as a whole list, so it stands for one refusal box and no other.
const std::vector<std::string> kRefused = {"AccessReject"};

// What each button must do, told from the menus' rules rather than the code.
Expect Oracle(const std::string& name, int level, bool args, const std::string& opr) {
  Expect e;
  // Case matters: Demo is an ordinary operator here, which is why the callers try both spellings.
  const bool demo = opr == "demo";
  struct Page {
    const char* name;
    const char* file;
    int flag;
  };
  static const Page pages[] = {{"load_net_set", "Net.xml", 0},
                               {"load_system", "System.xml", 0},
                               {"load_power", "Power.xml", 0},
                               {"load_printer", "Printer.xml", 0},
                               {"load_clean_screen", "CleanScreen.xml", 0},
                               {"load_range", "AnimalRange.xml", 0},
                               {"load_security", "About.xml", 0},
                               {"load_unit", "Unit.xml", 1},
                               {"load_correlation", "Correlation.xml", 1},
                               {"load_liquid_lockout", "LiquidLockout.xml", 1},
                               {"load_patient_infor", "PatientInfor.xml", 1},
                               {"LoadCaliSelectSetting", "CaliSelect.xml", 1},
                               {"LoadInterSimulatorSetting", "InterSimulator.xml", 1}};
  static const char* const species[] = {"dog_range_cb",    "cat_range_cb",    "horse_range_cb",
                                        "others_range_cb", "cattle_range_cb", "rabbit_range_cb"};
  if (name == "home_up") {
    if (args) e.msgs = Screen(demo ? "/home/quvo/etc/GUIxml/Demo/SampleDemo/MainUIDemo.xml"
                                   : "/home/quvo/etc/GUIxml/Sample/MainUI.xml",
                              false);
  } else if (name == "load_config_login") {
    // The arguments are checked before the level, so a press without them shows no refusal even at
    // level 0.
    if (!args) return e;
    e.flag = 0;
    if (level >= 2) e.msgs = Screen(kDir + "Config.xml", true);
    else e.boxes = kRefused;
  } else if (name == "load_database") {
    // Neither the level nor the arguments count here; only the demo operator is turned away.
    if (demo) e.boxes = kRefused;
    else e.msgs = Screen("/home/quvo/etc/Database.xml", true);
  } else if (name == "load_QC") {
    if (demo) e.boxes = kRefused;
    else e.msgs = Screen("/home/quvo/etc/GUIxml/QC/QC.xml", true);
  } else if (name == "load_demo_config") {
    if (!args) return e;
    // Exactly level 1 gets in, so a higher level is refused as well.
    if (level == 1) e.msgs = Screen(kDir + "Config.xml", true);
    else e.boxes = kRefused;
  } else if (name == "load_demo_QC" || name == "load_database_demo") {
    if (args) e.boxes = kRefused;
  } else if (name == "config_up") {
    if (args) e.msgs = Screen(kDir + "Config.xml", false);
  } else if (name == "load_Diagnose_login") {
    // Here the level comes first, so levels 0 and 1 are refused even without arguments.
    if (level <= 1) {
      e.boxes = kRefused;
    } else if (args) {
      // The flag is cleared before level 2 is turned away, so that refusal still changes it from 7
      // to 0.
      e.flag = 0;
      if (level == 2) e.boxes = kRefused;
      else e.msgs = Screen(kDir + "Diagnose.xml", false);  // the factory language is not Chinese
    }
  } else if (name == "DiagnoseResetPassWordCB") {
    // The arguments play no part. Two boxes are expected at level 4 because the question is
    // answered with OK and the result is then reported.
    if (level != 4) e.boxes = kRefused;
    else e.boxes = {"SureResetSyspas", "ResetSysPasswordOK"};
  } else {
    for (const Page& p : pages) {
      if (name != p.name) continue;
      // As with the service screen, the level is checked before the arguments: level 1 without
      // arguments is refused, level 2 without arguments does nothing.
      if (level <= 1) e.boxes = kRefused;
      else if (args) e.flag = p.flag, e.msgs = Screen(kDir + p.file, false);
      return e;
    }
    for (const char* s : species) {
      if (name != s) continue;
      // The six species share one page and one flag; they differ in the code stored in the
      // settings, which has its own test.
      if (level <= 1) e.boxes = kRefused;
      else if (args) e.flag = 1, e.msgs = Screen(kDir + "Range.xml", false);
      return e;
    }
    // A name that fits no rule fails the test, so a button added to the list without a rule cannot
    // pass unnoticed.
    ADD_FAILURE() << "no rule for " << name;
  }
  return e;
}

// Subscribes a fresh listener for each test and turns a button name into recorded messages and
// boxes. The callbacks and the board version are set once for the whole suite, so a test that
// changes the version has to put it back.
class MenusTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CSystemInit::CallBackRegister();
    // A version the QC button accepts; with V1.66 it would stop at its own warning before any of
    // the other rules applied.
    YOZ::CYozSingleton<SampleData>::Instance()->SetStringNodeValue("BoardVersion|AnalogBoard|SoftWare", "V1.70");
  }
  void SetUp() override {
    YOZ::CYozMessageCenter::SubscribeMessage(listener_, YOZ::MSG_LOAD_SCREEN);
    YOZ::CYozMessageCenter::SubscribeMessage(listener_, YOZ::MSG_SAMPLE_LAST);
  }
  // The listener is a member and dies with the fixture, so the bus must let go of it first.
  void TearDown() override {
    YOZ::CYozMessageCenter::UnsubscribeMessage(listener_, YOZ::MSG_LOAD_SCREEN);
    YOZ::CYozMessageCenter::UnsubscribeMessage(listener_, YOZ::MSG_SAMPLE_LAST);
  }
  void Run(const std::string& name, bool args) {
    widget::WidgetCallBack::Callback cb = widget::WidgetCallBack::get_xml_widget_cb(name);
    // Ends Run early when the name is not registered, before the null pointer could be called.
    ASSERT_NE(nullptr, cb) << name;
    // Earlier records go first, so that what is found afterwards belongs to this press alone.
    listener_.got.clear();
    listener_.settingsAtSwitch.clear();
    hook_.Clear();
    // The callbacks see only whether the pointers are null or not in the rules above, so one box
    // and one int serve every button.
    cb(args ? &widget_ : nullptr, args ? &data_ : nullptr);
    // Messages wait in the bus until they are dispatched; without this call the listener would
    // have nothing to compare.
    YOZ::CYozMessageCenter::DispatchPending();
  }
  // The language ids of the boxes shown (the boxes carry the looked-up texts).
  std::vector<std::string> BoxTexts() const {
    static const char* const ids[] = {"AccessReject",        "SureResetSyspas",  "ResetSysPasswordOK",
                                      "PleaseUpdateAnalogSoftWare", "ChangePasswordOK", "ChangePasswordError",
                                      "SaveFail"};
    std::vector<std::string> out;
    for (const auto& b : hook_.boxes()) {
      // A text that belongs to none of the ids keeps its question mark, so it shows up in the
      // failure output and equals no expected id.
      std::string id = "?" + b.text;
      for (const char* i : ids)
        if (YOZ::CLanguageManager::GetStringByID(i) == b.text) id = i;
      out.push_back(id);
    }
    return out;
  }
  // Saves as well as sets, so memory and disk agree before a test looks for a change in either.
  void SetPassword(const std::string& value) {
    SysSetup* s = YOZ::CYozSingleton<SysSetup>::Instance();
    s->SetStringNodeValue("Security|Login|SysPassword", value);
    s->SaveFile();
  }
  std::string Password() {
    std::string v;
    YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue("Security|Login|SysPassword", v);
    return v;
  }

  Listener listener_;
  quvo_test::BoxHook hook_;
  Fl_Box widget_{0, 0, 10, 10};
  int data_ = 1;
};

TEST_F(MenusTest, EveryButtonAtEveryLevelFollowsTheMenuRules) {
  const char* const names[] = {
      "home_up", "load_config_login", "load_database", "load_QC", "load_demo_config", "load_demo_QC",
      "load_database_demo", "config_up", "load_net_set", "load_system", "load_power", "load_printer",
      "load_clean_screen", "load_range", "load_security", "load_unit", "load_correlation",
      "load_liquid_lockout", "load_patient_infor", "LoadCaliSelectSetting", "LoadInterSimulatorSetting",
      "dog_range_cb", "cat_range_cb", "horse_range_cb", "others_range_cb", "cattle_range_cb", "rabbit_range_cb",
      "load_Diagnose_login", "DiagnoseResetPassWordCB"};
  // 29 names, three operators, five levels and two argument states make 870 presses.
  for (const char* opr : {"op", "demo", "Demo"}) {
    for (int level = 0; level <= 4; ++level) {
      for (bool args : {true, false}) {
        for (const char* name : names) {
          SCOPED_TRACE(std::string(name) + " opr=" + opr + " level=" + std::to_string(level) +
                       (args ? " with args" : " without args"));
          widget::LogInUI::cur_opr = opr;
          widget::LogInUI::loginlevel = level;
          // 7 is neither of the values the buttons write, so a write of 0 or 1 and no write at all
          // can be told apart.
          XmlConfig::config_page2 = 7;
          // Starts as true because opening the database is the one action here that is expected to
          // clear it.
          database::DataAbstract::searchflag = true;
          const Expect e = Oracle(name, level, args, opr);
          Run(name, args);
          EXPECT_EQ(e.msgs, listener_.got);
          EXPECT_EQ(e.boxes, BoxTexts());
          if (e.boxes == kRefused) {
            EXPECT_EQ(2, hook_.boxes()[0].kind);
            EXPECT_FALSE(hook_.boxes()[0].hasExit);
            EXPECT_EQ("OK", hook_.boxes()[0].okText);
          }
          EXPECT_EQ(e.flag == -1 ? 7 : e.flag, XmlConfig::config_page2);
          const bool databaseOpened = std::string(name) == "load_database" && !e.msgs.empty();
          EXPECT_EQ(!databaseOpened, database::DataAbstract::searchflag);
        }
      }
    }
  }
}

TEST_F(MenusTest, SpeciesCodeIsOnDiskBeforeTheRangePageSwitch) {
  const std::pair<const char*, int> species[] = {{"dog_range_cb", 1},    {"cat_range_cb", 2},
                                                 {"horse_range_cb", 3},  {"others_range_cb", 4},
                                                 {"cattle_range_cb", 5}, {"rabbit_range_cb", 6}};
  // The lowest level that the species buttons accept.
  widget::LogInUI::loginlevel = 2;
  for (const auto& s : species) {
    SCOPED_TRACE(s.first);
    Run(s.first, true);
    // Fatal, because the first entry is read below.
    ASSERT_EQ(1u, listener_.settingsAtSwitch.size());
    const std::string stored = "<current_set_animal>" + std::to_string(s.second) + "</current_set_animal>";
    EXPECT_NE(std::string::npos, listener_.settingsAtSwitch[0].find(stored));
  }
}

TEST_F(MenusTest, AnalogSoftwareTooOldStopsTheQcButtonWithItsOwnWarning) {
  SampleData* doc = YOZ::CYozSingleton<SampleData>::Instance();
  doc->SetStringNodeValue("BoardVersion|AnalogBoard|SoftWare", "V1.66");
  // The demo operator would be refused at this button, so seeing only the version warning shows
  // that the version is checked first.
  widget::LogInUI::cur_opr = "demo";
  Run("load_QC", false);
  // Restored before the checks, since the document is shared and the suite sets the version only
  // once.
  doc->SetStringNodeValue("BoardVersion|AnalogBoard|SoftWare", "V1.70");
  EXPECT_TRUE(listener_.got.empty());
  EXPECT_EQ(std::vector<std::string>{"PleaseUpdateAnalogSoftWare"}, BoxTexts());
}

TEST_F(MenusTest, PasswordResetOnlyAtLevelFourAndOnlyAfterOk) {
  // Starts from a known password, because an accepted reset in another test leaves the factory
  // value behind.
  SetPassword("111111");
  widget::LogInUI::loginlevel = 3;
  Run("DiagnoseResetPassWordCB", true);
  EXPECT_EQ(kRefused, BoxTexts());
  EXPECT_EQ("111111", Password());

  widget::LogInUI::loginlevel = 4;
  // The queued answer declines the question, so no second box may follow and the stored password
  // has to stay.
  hook_.Queue({quvo_test::BoxHook::kExit});
  Run("DiagnoseResetPassWordCB", true);
  ASSERT_EQ(std::vector<std::string>{"SureResetSyspas"}, BoxTexts());
  EXPECT_EQ(1, hook_.boxes()[0].kind);
  EXPECT_TRUE(hook_.boxes()[0].hasExit);
  EXPECT_EQ("Cancel", hook_.boxes()[0].exitText);
  EXPECT_NE(std::string::npos, nav_test::Environment::root().Read(kSettingsFile).find("111111"));

  // Nothing is queued this time and the question counts as accepted. The press has no arguments,
  // which this button does not need.
  Run("DiagnoseResetPassWordCB", false);
  ASSERT_EQ((std::vector<std::string>{"SureResetSyspas", "ResetSysPasswordOK"}), BoxTexts());
  EXPECT_EQ(0, hook_.boxes()[1].kind);
  EXPECT_FALSE(hook_.boxes()[1].hasExit);
  // The factory value of the factory-default settings, written to disk.
  std::string factory;
  YOZ::CYozSingleton<SysSetupBak>::Instance()->GetStringNodeValue("Security|Login|SysPassword", factory);
  EXPECT_EQ("804719", factory);
  EXPECT_EQ(factory, Password());
  EXPECT_NE(std::string::npos,
            nav_test::Environment::root().Read(kSettingsFile).find("<SysPassword>804719</SysPassword>"));

  // A factory copy without the value: the program holds no value of its own,
  // so the password stays as it is and the reset says it failed.
  SysSetupBak* bak = YOZ::CYozSingleton<SysSetupBak>::Instance();
  bak->SetStringNodeValue("Security|Login|SysPassword", "");
  SetPassword("222222");
  Run("DiagnoseResetPassWordCB", true);
  // Put back before the checks, because the factory settings are shared with the other tests.
  bak->SetStringNodeValue("Security|Login|SysPassword", factory);
  EXPECT_EQ((std::vector<std::string>{"SureResetSyspas", "SaveFail"}), BoxTexts());
  EXPECT_EQ(2, hook_.boxes().back().kind);
  EXPECT_EQ("222222", Password());
}

// The password-change dialog, answered by a timer inside its own loop: the
// entries and OK (or Cancel) first; a dialog still open after a refusal is
// cancelled.
struct DialogAnswer {
  const char* old_password;
  const char* new_password;
  const char* again;
  bool ok;
  // Counts dialogs answered, not visits: a second visit that cancels after a refusal does not
  // raise it, and 0 means that no dialog opened.
  int seen = 0;
};
// Runs as a timeout inside the dialog's own loop and needs p to stay valid until the timer is
// removed. The first visit fills in the fields and presses a button; a later one finds a dialog
// that was refused and cancels it.
void AnswerDialog(void* p) {
  auto* a = static_cast<DialogAnswer*>(p);
  auto* d = quvo_test::ShownWindow<database::SysPasswordDialog>();
  if (d == nullptr) {
    // The dialog is not up yet, so look again in 10 ms.
    Fl::repeat_timeout(0.01, AnswerDialog, p);
    return;
  }
  if (a->seen > 0) {
    // Still open after the first answer: a refusal kept it (a finished
    // dialog ignores the press).
    d->cancel_button()->do_callback();
    return;
  }
  // Counted before the pause for the picture, which lets other events run.
  ++a->seen;
  // One picture for the whole run is enough, so later dialogs skip the extra settling.
  static bool shot = false;
  if (!shot) {
    shot = true;
    nav_test::Settle(5);
    quvo_test::SaveScreenshot("screen_nav_sys_password");
  }
  d->old_field()->value(a->old_password);
  d->new_field()->value(a->new_password);
  d->again_field()->value(a->again);
  // Armed before the button is pressed: if the entries are refused the dialog stays open, and only
  // another visit can end its loop.
  Fl::repeat_timeout(0.01, AnswerDialog, p);
  (a->ok ? d->ok_button() : d->cancel_button())->do_callback();
}

TEST_F(MenusTest, SystemPasswordChangeChecksLevelOldPasswordAndTheNewOne) {
  SetPassword("135790");
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  setup->SetStringNodeValue("Security|Login|Password", "-1");
  setup->SaveFile();
  // The refused entries cover a wrong old password, two new entries that differ, an underscore and
  // a text of three letters. The accepted one has eleven characters and is stored in full. At
  // level 3 the dialog does not open, so the count is 0.
  struct Case {
    int level;
    DialogAnswer answer;
    int dialogs;
    std::vector<std::string> boxes;
    const char* stored;
  } cases[] = {
      {3, {"135790", "246802", "246802", true}, 0, kRefused, "135790"},
      {2, {"135790", "246802", "246802", false}, 1, {}, "135790"},
      // A refusal keeps the dialog open; the answer then cancels it.
      {2, {"999999", "246802", "246802", true}, 1, {"ChangePasswordError"}, "135790"},
      {2, {"135790", "246802", "246803", true}, 1, {"ChangePasswordError"}, "135790"},
      {2, {"135790", "2468_a", "2468_a", true}, 1, {"ChangePasswordError"}, "135790"},
      {2, {"135790", "abc", "abc", true}, 1, {"ChangePasswordError"}, "135790"},
      {2, {"135790", "Abcd1234xyz", "Abcd1234xyz", true}, 1, {"ChangePasswordOK"}, "Abcd1234xyz"},
  };
  // Taken by reference, because the timer keeps a pointer to the answer and its count is read
  // afterwards. The cases share one stored password, so the successful change has to come last.
  for (Case& c : cases) {
    SCOPED_TRACE(c.answer.old_password + std::string(" ") + c.answer.new_password + " level " +
                 std::to_string(c.level));
    widget::LogInUI::loginlevel = c.level;
    // Set again for each case, so a change seen below comes from this case.
    widget::LogInUI::cur_pas = "135790";
    // Must be added before Run, which does not return until the dialog has closed.
    Fl::add_timeout(0.0, AnswerDialog, &c.answer);
    Run("sys_passwd_modify", true);
    // A timer may still be waiting, as when no dialog opened; left alone it would answer the next
    // case's dialog with this case's entries.
    Fl::remove_timeout(AnswerDialog, &c.answer);
    EXPECT_EQ(c.dialogs, c.answer.seen);
    EXPECT_EQ(c.boxes, BoxTexts());
    EXPECT_EQ(c.stored, Password());
    const std::string file = nav_test::Environment::root().Read(kSettingsFile);
    // A refused or cancelled change has to leave the old password on disk as well as in memory.
    EXPECT_NE(std::string::npos, file.find(std::string("<SysPassword>") + c.stored + "</SysPassword>"));
    // The log-in's marker stays; only the current log-in learns the new one.
    std::string marker;
    setup->GetStringNodeValue("Security|Login|Password", marker);
    EXPECT_EQ("-1", marker);
    EXPECT_EQ(c.boxes == std::vector<std::string>{"ChangePasswordOK"} ? c.stored : "135790",
              widget::LogInUI::cur_pas);
  }
}

TEST_F(MenusTest, PasswordChangeEntryIsRefusedAwayFromLevelTwo) {
  // Every level of the menu tests except 2, the one that may change this password.
  for (int level : {0, 1, 3, 4}) {
    SCOPED_TRACE(level);
    widget::LogInUI::loginlevel = level;
    // The entry is called directly here and not through Run, so the records are cleared by hand.
    listener_.got.clear();
    hook_.Clear();
    XmlConfig::load_change_syspass(&widget_, &data_);
    EXPECT_EQ(kRefused, BoxTexts());
    hook_.Clear();
    // Without a widget the press is dropped before the level is looked at, so not even the refusal
    // appears.
    XmlConfig::load_change_syspass(nullptr, &data_);
    EXPECT_TRUE(hook_.boxes().empty());
  }
}

TEST_F(MenusTest, HomeResetsTheBloodTypeOnlyForARealOperator) {
  for (const char* opr : {"op", "Demo", "demo"}) {
    SCOPED_TRACE(opr);
    widget::LogInUI::cur_opr = opr;
    // Starts away from 1, the value a real operator's press sets, so a reset is visible and the
    // demo's 3 can be seen to survive.
    function::SampleFunction::_m_cBloodType = 3;
    Run("home_up", true);
    const bool demo = std::string(opr) == "demo";
    EXPECT_EQ(demo ? 3 : 1, function::SampleFunction::_m_cBloodType);
    EXPECT_EQ(Screen(demo ? "/home/quvo/etc/GUIxml/Demo/SampleDemo/MainUIDemo.xml"
                          : "/home/quvo/etc/GUIxml/Sample/MainUI.xml",
                     false),
              listener_.got);
  }
}

TEST_F(MenusTest, ServiceScreenFollowsTheLanguageOption) {
  SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  int saved = -1;
  // Remembered so that the shared setting can be restored at the end.
  ASSERT_TRUE(setup->GetCurOptIndex("System|Language", saved));
  // Level 2 would be refused at this button, so 3 is needed to reach the choice of screen.
  widget::LogInUI::loginlevel = 3;
  // Only option 0 has a screen of its own; 1 and 4 both lead to the common one.
  const std::pair<int, const char*> cases[] = {{0, "DiagnoseCh.xml"}, {1, "Diagnose.xml"}, {4, "Diagnose.xml"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    ASSERT_TRUE(setup->SetCurOptIndex("System|Language", c.first));
    Run("load_Diagnose_login", true);
    EXPECT_EQ(Screen(kDir + c.second, false), listener_.got);
    EXPECT_TRUE(BoxTexts().empty());
  }
  // Other tests expect the common service screen, so the language must not stay changed.
  setup->SetCurOptIndex("System|Language", saved);
}

}  // namespace
