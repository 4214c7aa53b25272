// The main-menu buttons: who may go where, the order of the leave notice and
// the screen change, and the access-refused and version boxes.
#include <gtest/gtest.h>

#include <FL/Fl_Box.H>

#include <string>
#include <utility>
#include <vector>

#include "BoxHook.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DataAbstract.h"
#include "HostFault.h"
#include "LogInUI.h"
#include "SampleFunction.h"
#include "StartupHooks.h"
#include "StepsHarness.h"
#include "TempRoot.h"
#include "XmlConfig.h"
#include "XmlDocuments.h"
#include "XmlUI.h"

namespace {

// Records each message as its id and its data bytes, in order of arrival, so one comparison covers
// the order as well as the content. The length comes from the message and not from a terminator,
// so a closing zero byte is recorded too.
struct Collector : YOZ::CYozThreadDev {
  std::vector<std::pair<int, std::string>> got;
  void ThreadMessageHandle(YOZ::CYozMessage* m) override {
    got.emplace_back(m->GetId(), std::string(m->GetData() ? m->GetData() : "", m->GetLength()));
  }
};

// Screen paths travel with their terminating zero byte, so the expected string must include it: a
// path of 10 characters becomes a string of 11.
std::string Path(const char* p) { return std::string(p, std::string(p).size() + 1); }

class MenuTest : public quvo_test::RootTest {};

void MainMenuChecks();

// Runs the checks in a child process because they change static log-in state, singletons and
// message subscriptions that other tests would otherwise inherit.
TEST_F(MenuTest, ButtonsFollowTheLevelAndTheOperator) {
  root_.Write("/home/quvo/data/SampleData.xml",
              "<?xml version=\"1.0\" ?>\n<SampleData><Version>1</Version><BoardVersion><AnalogBoard><SoftWare>"
              "V1.67</SoftWare></AnalogBoard></BoardVersion></SampleData>\n");
  startup_test::InChild([] { MainMenuChecks(); });
}

void MainMenuChecks() {
  YOZ::YozInit("");
  RegisterStartupHooks();  // the version check, the sample type and the record search
  Collector c;
  // Message 50 carries the path of the screen to show; message 70 comes before it, without data,
  // as the notice that the current screen is being left. The home button sends only the 50.
  YOZ::CYozMessageCenter::SubscribeMessage(c, 50);
  YOZ::CYozMessageCenter::SubscribeMessage(c, 70);
  quvo_test::BoxHook hook;
  Fl_Box w(0, 0, 10, 10);
  int data = 1;

  const std::string sample = Path("/home/quvo/etc/GUIxml/Sample/MainUI.xml");
  const std::string demo = Path("/home/quvo/etc/GUIxml/Demo/SampleDemo/MainUIDemo.xml");
  const std::string config = Path("/home/quvo/etc/GUIxml/Configuration/Config.xml");
  const std::string database = Path("/home/quvo/etc/Database.xml");
  const std::string qc = Path("/home/quvo/etc/GUIxml/QC/QC.xml");
  using Msgs = std::vector<std::pair<int, std::string>>;
  const Msgs none;

  // Each row presses one button under a given operator, level and board version. "demo" is
  // compared with its exact case, so "Demo" may open the database. QC refuses V1.66 and an empty
  // version and lets V10.00 through. The demo configuration reverses the usual rule: level 1 may
  // enter and level 2 may not.
  struct Row {
    const char* name;
    void (*cb)(Fl_Widget*, void*);
    // False passes null for both widget and data. The home button then does nothing, while the
    // database and QC buttons still act.
    bool args;
    const char* opr;
    int level;
    const char* version;
    Msgs expect;
    const char* box;  // text of the one box shown, or nullptr
  } rows[] = {
      {"home as demo", XmlUI::home_up, true, "demo", 1, "V1.67", {{50, demo}}, nullptr},
      {"home as operator", XmlUI::home_up, true, "op", 1, "V1.67", {{50, sample}}, nullptr},
      {"home without widget", XmlUI::home_up, false, "op", 1, "V1.67", none, nullptr},
      {"config level 1 refused", XmlUI::load_config_login, true, "op", 1, "V1.67", none, "AccessReject"},
      {"config level 2", XmlUI::load_config_login, true, "adm", 2, "V1.67", {{70, ""}, {50, config}}, nullptr},
      {"database as demo", XmlUI::load_database, false, "demo", 1, "V1.67", none, "AccessReject"},
      {"database as Demo", XmlUI::load_database, false, "Demo", 1, "V1.67", {{70, ""}, {50, database}}, nullptr},
      {"QC with old board software", XmlUI::load_QC, false, "op", 1, "V1.66", none, "PleaseUpdateAnalogSoftWare"},
      {"QC with no board version", XmlUI::load_QC, false, "op", 1, "", none, "PleaseUpdateAnalogSoftWare"},
      {"QC as demo", XmlUI::load_QC, false, "demo", 1, "V1.675", none, "AccessReject"},
      {"QC as operator", XmlUI::load_QC, false, "op", 1, "V10.00", {{70, ""}, {50, qc}}, nullptr},
      {"demo config level 1", XmlUI::load_demo_config, true, "demo", 1, "V1.67", {{70, ""}, {50, config}}, nullptr},
      {"demo config level 2 refused", XmlUI::load_demo_config, true, "adm", 2, "V1.67", none, "AccessReject"},
      {"demo QC refused", XmlUI::load_demo_QC, true, "demo", 1, "V1.67", none, "AccessReject"},
      {"demo database refused", XmlUI::load_database_demo, true, "demo", 1, "V1.67", none, "AccessReject"},
  };
  SampleData* doc = YOZ::CYozSingleton<SampleData>::Instance();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    c.got.clear();
    hook.Clear();
    widget::LogInUI::cur_opr = r.opr;
    widget::LogInUI::loginlevel = r.level;
    doc->SetStringNodeValue("BoardVersion|AnalogBoard|SoftWare", r.version);
    // This and the next two presets are values that a successful call has to change, so the checks
    // below can tell a change from a value that was there already.
    function::SampleFunction::_m_cBloodType = 4;
    XmlConfig::config_page2 = 1;
    database::DataAbstract::searchflag = true;
    r.cb(r.args ? &w : nullptr, r.args ? &data : nullptr);
    // Delivers the messages the button posted; the collector has to be read after this.
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(c.got, r.expect);
    if (r.box) {
      // Fatal because the lines below read the first box. A refusal is a single box of kind 2
      // without an exit button.
      ASSERT_EQ(hook.boxes().size(), 1u);
      EXPECT_EQ(hook.boxes()[0].text, r.box);
      EXPECT_EQ(hook.boxes()[0].kind, 2);
      EXPECT_FALSE(hook.boxes()[0].hasExit);
    } else {
      EXPECT_TRUE(hook.boxes().empty());
    }
    if (r.cb == XmlUI::home_up && r.args) {
      // For the operator, home sets the sample type back to 1; for demo it keeps the 4 set above.
      // The row without a widget is left out, as nothing happens there.
      EXPECT_EQ(function::SampleFunction::_m_cBloodType, std::string(r.opr) == "demo" ? 4 : 1);
    }
    if (r.cb == XmlUI::load_config_login) {
      // This also holds for the refused level 1 row, so the tab is reset before the level is
      // checked.
      EXPECT_EQ(XmlConfig::config_page2, 0);
    }
    if (r.cb == XmlUI::load_database) {
      // A refused "demo" leaves the flag at true; only a call that really opens the database
      // clears it.
      EXPECT_EQ(database::DataAbstract::searchflag, std::string(r.opr) == "demo");
    }
  }
  // The collector is a local object that the message centre refers to, so it must be unsubscribed
  // before this function returns.
  YOZ::CYozMessageCenter::UnsubscribeMessage(c, 50);
  YOZ::CYozMessageCenter::UnsubscribeMessage(c, 70);
}

void ConfigurationChecks(const quvo_test::TempRoot& root);

// The factory and the working settings hold different passwords, so the reset can be seen to take
// the factory value. Language option 0 selects the Chinese service screen, and the species starts
// at 1 so that a stored change shows.
TEST_F(MenuTest, ConfigurationPagesSpeciesServiceAndPasswordReset) {
  root_.Write("/home/quvo/etc/SysSetup.xml",
              "<?xml version=\"1.0\" ?>\n<SysSetup><Version>1</Version><Security><Login><SysPassword>135790"
              "</SysPassword></Login></Security></SysSetup>\n");
  root_.Write("/home/quvo/data/SysSetup.xml",
              "<?xml version=\"1.0\" ?>\n<SysSetup><Version>1</Version><System><Language CurrentOption=\"0\">"
              "<Opt0>Ch</Opt0><Opt1>En</Opt1></Language></System><ReferenceRanges><current_set_animal>1"
              "</current_set_animal></ReferenceRanges><Security><Login><SysPassword>111111</SysPassword></Login>"
              "</Security></SysSetup>\n");
  // The settings singleton must load from this root: a process of its own.
  startup_test::InChild([&] { ConfigurationChecks(root_); });
}

void ConfigurationChecks(const quvo_test::TempRoot& root_) {
  YOZ::YozInit("");
  Collector c;
  YOZ::CYozMessageCenter::SubscribeMessage(c, 50);
  YOZ::CYozMessageCenter::SubscribeMessage(c, 70);
  quvo_test::BoxHook hook;
  Fl_Box w(0, 0, 10, 10);
  int data = 1;
  const std::string dir = "/home/quvo/etc/GUIxml/Configuration/";
  // Builds the expected result for a page: one screen message and nothing else. Configuration
  // pages, unlike the main-menu entries, send no leave notice 70.
  auto shown = [&](const char* f) { return std::vector<std::pair<int, std::string>>{{50, Path((dir + f).c_str())}}; };
  // Clears the records, sets the level, presses the button and delivers the messages. Clearing the
  // hook here must leave queued answers in place, because the reset check below queues its answer
  // before calling this.
  auto run = [&](void (*cb)(Fl_Widget*, void*), int level, bool args) {
    c.got.clear();
    hook.Clear();
    widget::LogInUI::loginlevel = level;
    cb(args ? &w : nullptr, args ? &data : nullptr);
    YOZ::CYozMessageCenter::DispatchPending();
  };

  // Level 1 is refused, even through a button without widget or data.
  for (bool args : {true, false}) {
    run(XmlConfig::load_net_set, 1, args);
    EXPECT_TRUE(c.got.empty());
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, "AccessReject");
  }
  // The flag is the tab value the page must leave in config_page2: 0 for the group from Net to
  // About, 1 for the group from Unit to InterSimulator.
  struct Page {
    void (*cb)(Fl_Widget*, void*);
    const char* file;
    int flag;
  } pages[] = {{XmlConfig::load_net_set, "Net.xml", 0},           {XmlConfig::load_system, "System.xml", 0},
               {XmlConfig::load_power, "Power.xml", 0},           {XmlConfig::load_printer, "Printer.xml", 0},
               {XmlConfig::load_clean_screen, "CleanScreen.xml", 0}, {XmlConfig::load_range, "AnimalRange.xml", 0},
               {XmlConfig::load_about, "About.xml", 0},           {XmlConfig::load_unit, "Unit.xml", 1},
               {XmlConfig::load_correlation, "Correlation.xml", 1}, {XmlConfig::load_liquid_lockout, "LiquidLockout.xml", 1},
               {XmlConfig::load_patient_infor, "PatientInfor.xml", 1}, {XmlConfig::LoadCaliSelectSetting, "CaliSelect.xml", 1},
               {XmlConfig::LoadInterSimulatorSetting, "InterSimulator.xml", 1}};
  for (const Page& p : pages) {
    SCOPED_TRACE(p.file);
    // Starts from the opposite value, so a page that forgets to set its tab fails.
    XmlConfig::config_page2 = 1 - p.flag;
    run(p.cb, 2, true);
    EXPECT_EQ(c.got, shown(p.file));
    EXPECT_EQ(XmlConfig::config_page2, p.flag);
    EXPECT_TRUE(hook.boxes().empty());
    // Back to the menu keeps the tab the page chose.
    run(XmlConfig::config_up, 0, true);
    // The way back was taken at level 0, so returning to the menu asks for no level.
    EXPECT_EQ(c.got, shown("Config.xml"));
    EXPECT_EQ(XmlConfig::config_page2, p.flag);
  }

  // A species button stores the species on disk before the range page opens.
  run(XmlConfig::rabbit_range_cb, 3, true);
  EXPECT_EQ(c.got, shown("Range.xml"));
  // Read from disk and not from the singleton: the species must have changed from 1 to 6 in the
  // saved file.
  EXPECT_NE(root_.Read("/home/quvo/data/SysSetup.xml").find("<current_set_animal>6</current_set_animal>"),
            std::string::npos);

  // The service screen: level 2 refused after the flag was cleared; level 3 in Chinese.
  XmlConfig::config_page2 = 1;
  run(XmlConfig::load_Diagnose_login, 2, true);
  EXPECT_TRUE(c.got.empty());
  EXPECT_EQ(hook.boxes().size(), 1u);
  // The flag was 1 before the refused call, so the page clears it first and checks the level
  // afterwards.
  EXPECT_EQ(XmlConfig::config_page2, 0);
  run(XmlConfig::load_Diagnose_login, 3, true);
  EXPECT_EQ(c.got, shown("DiagnoseCh.xml"));

  // Password reset: only level 4, only after OK, to the factory value.
  run(XmlConfig::load_reset_syspass, 3, false);
  // Level 3 opens the service screen but is not enough for the password reset.
  ASSERT_EQ(hook.boxes().size(), 1u);
  EXPECT_EQ(hook.boxes()[0].text, "AccessReject");
  // Answers the coming question with exit. Without a queued answer the hook lets the question pass
  // as confirmed, which the later runs rely on.
  hook.Queue({quvo_test::BoxHook::kExit});
  run(XmlConfig::load_reset_syspass, 4, false);
  ASSERT_EQ(hook.boxes().size(), 1u);
  EXPECT_EQ(hook.boxes()[0].text, "SureResetSyspas");
  // The question is a box of kind 1, unlike the refusals of kind 2 and the success notice of kind
  // 0.
  EXPECT_EQ(hook.boxes()[0].kind, 1);
  EXPECT_NE(root_.Read("/home/quvo/data/SysSetup.xml").find("<SysPassword>111111</SysPassword>"), std::string::npos);
  // A reset the settings file does not take is said; the old password stays.
  hook.Clear();
  // Makes the rename that puts the saved settings in place fail, so the reset is confirmed but
  // cannot be stored. The fault is cleared right after the call so that the last reset can save.
  host::fault::Arm("rename", 1);
  run(XmlConfig::load_reset_syspass, 4, false);
  host::fault::Clear();
  // Two boxes are expected: the question first, then the outcome.
  ASSERT_EQ(hook.boxes().size(), 2u);
  EXPECT_EQ(hook.boxes()[1].text, "PasswordNotChanged");
  EXPECT_NE(root_.Read("/home/quvo/data/SysSetup.xml").find("<SysPassword>111111</SysPassword>"), std::string::npos);
  std::string inForce;
  // The value in memory has to match the file. If it kept the new password after a failed save,
  // the log-in would accept one password now and another after the next start.
  ASSERT_TRUE(YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue("Security|Login|SysPassword", inForce));
  EXPECT_EQ(inForce, "111111");
  hook.Clear();
  run(XmlConfig::load_reset_syspass, 4, false);
  // The same call with no fault armed: the question, the success notice, and the factory password
  // in the file.
  ASSERT_EQ(hook.boxes().size(), 2u);
  EXPECT_EQ(hook.boxes()[1].text, "ResetSysPasswordOK");
  EXPECT_EQ(hook.boxes()[1].kind, 0);
  EXPECT_NE(root_.Read("/home/quvo/data/SysSetup.xml").find("<SysPassword>135790</SysPassword>"), std::string::npos);
  YOZ::CYozMessageCenter::UnsubscribeMessage(c, 50);
  YOZ::CYozMessageCenter::UnsubscribeMessage(c, 70);
}

}  // namespace
