// The log-in rules through the real log-in screen: its file built by the
// screen loader, its button's bound callback pressed, the boxes answered by
// the hook; asserted are the level, the bus messages, the settings keys and
// the event-log rows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <FL/Fl_Button.H>

#include <functional>
#include <memory>

#include "BarcodeScannerInterface.h"
#include "BoxHook.h"
#include "DataAbstract.h"
#include "SampleFunction.h"
#include "CSystemInit.h"
#include "HostClock.h"
#include "HostCommand.h"
#include "HostFault.h"
#include "LogInUI.h"
#include "LoginFixture.h"
#include "MeasureCommon.h"
#include "MwInput.h"
#include "MwSecretInput.h"
#include "Screenshot.h"
#include "ScreenApplication.h"
#include "UIManager.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"
#include "QuvoWindow.h"

using namespace startup_test;
using widget::LogInUI;

namespace {

std::string Path50(const std::string& path) { return "50{" + Hex(path + std::string(1, '\0')) + "}"; }

class LoginScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      CSystemInit::CallBackRegister();
      registered = true;
    }
    Sql("DROP TABLE IF EXISTS SecurityDB");
    Sql("CREATE TABLE SecurityDB (OperatorID TEXT, Password TEXT)");
    Sql("INSERT INTO SecurityDB VALUES ('op42', 'secret'), ('admin', 'opadmin')");
    Sql("DELETE FROM NoteDB");
    LogInUI::_write_logged_out();
    LogInUI::cur_opr.clear();
    LogInUI::cur_pas.clear();
    LogInUI::loginlevel = 0;
    g_iLogUserLevel = 0;
    Build("/home/quvo/etc/MainLogin.xml");
    rec_.reset(new Recorder({50, 73, 150, 155, 171, 172, 194, 252}));
  }
  void TearDown() override {
    rec_.reset();
    Destroy();
  }
  void Build(const char* path) {
    Destroy();
    window::win = nullptr;
    Fl_Group::current(nullptr);
    app_.reset(new widget::Application());
    ASSERT_TRUE(app_->load(path));
    win_ = window::win;
    ASSERT_NE(win_, nullptr);
    app_->loop_run();
  }
  void Destroy() {
    app_.reset();
    delete win_;
    win_ = nullptr;
    window::win = nullptr;
  }
  // Types into the two fields and presses the log-in button as bound by the
  // screen file.
  void Press(const std::string& id, const std::string& password) {
    auto* idField = dynamic_cast<widget::MwInput*>(win_->child(0));
    auto* pwField = dynamic_cast<widget::MwSecretInput*>(win_->child(1));
    ASSERT_NE(idField, nullptr);
    ASSERT_NE(pwField, nullptr);
    idField->value(id.c_str());
    pwField->value(password.c_str());
    Fl_Button* login = FindButton("main_login_match");
    ASSERT_NE(login, nullptr);
    login->do_callback();
    Pump(30);
  }
  Fl_Button* FindButton(const char* name) {
    auto cb = widget::WidgetCallBack::get_xml_widget_cb(name);
    for (int i = 0; i < win_->children(); ++i) {
      auto* b = dynamic_cast<Fl_Button*>(win_->child(i));
      if (b && b->callback() == cb) return b;
    }
    return nullptr;
  }
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> out;
    for (const auto& b : hook_.boxes()) out.push_back(b.text);
    return out;
  }
  std::string PasswordField() { return dynamic_cast<widget::MwSecretInput*>(win_->child(1))->value(); }

  quvo_test::BoxHook hook_;
  std::unique_ptr<widget::Application> app_;
  widget::QuvoWindow* win_ = nullptr;
  std::unique_ptr<Recorder> rec_;
};

struct Case {
  const char* name;
  std::string id;
  std::string password;
  int level;          // after the press
  const char* bus;    // messages in order, 50 written as its screen path
  const char* box;    // language id of the box, "" for none
};

std::string Expand(const char* bus) {
  std::string s = bus;
  const std::string demo = Path50("/home/quvo/etc/GUIxml/Demo/SampleDemo/MainUIDemo.xml");
  const std::string main = Path50("/home/quvo/etc/GUIxml/Sample/MainUI.xml");
  for (auto [key, value] : {std::pair<std::string, std::string>{"DEMO", demo}, {"MAIN", main}}) {
    for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
  }
  return s;
}

TEST_F(LoginScreen, CredentialTable) {
  const Case cases[] = {
      {"empty id", "", "x", 0, "", "InputError"},
      {"17 characters", "abcdefgh123456789", "x", 0, "", "InputError"},
      {"space", "op 42", "secret", 0, "", "InputError"},
      {"hyphen", "op-42", "secret", 0, "", "InputError"},
      {"non-ASCII", "op\xC3\xA9", "secret", 0, "", "InputError"},
      {"16 characters, unknown", "abcdefgh12345678", "x", 0, "194{00}, 171, 172", "InputError"},
      {"demo", "demo", kDemoPassword, 1, "DEMO, 252, 73", ""},
      {"demo, other password", "demo", "abcd", 0, "194{00}, 171, 172", "InputError"},
      {"admin", "admin", "804719", 2, "194{0A}, MAIN, 252", ""},
      {"admin, prefix of the password", "admin", "8047", 0, "194{00}, 171, 172", "InputError"},
      {"admin, operator account password", "admin", "opadmin", 1, "194{00}, MAIN, 252", ""},
      {"service", "service", kServicePassword, 3, "194{0A}, MAIN, 252", ""},
      {"service, wrong", "service", "1234567891", 0, "194{00}, 171, 172", "InputError"},
      {"mfrs", "mfrs", kMfrsPassword, 4, "194{0A}, MAIN, 252", ""},
      {"operator", "op42", "secret", 1, "194{00}, MAIN, 252", ""},
      {"operator, wrong password", "op42", "secre", 0, "194{00}, 171, 172", "InputError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogInUI::_write_logged_out();
    LogInUI::cur_opr.clear();
    rec_->Clear();
    hook_.Clear();
    Sql("DELETE FROM NoteDB");
    Press(c.id, c.password);
    EXPECT_EQ(LogInUI::loginlevel, c.level);
    EXPECT_EQ(g_iLogUserLevel, c.level);
    EXPECT_EQ(rec_->Joined(), Expand(c.bus));
    if (*c.box) {
      ASSERT_EQ(hook_.boxes().size(), 1u);
      EXPECT_EQ(hook_.boxes()[0].text, YOZ::CLanguageManager::GetStringByID(c.box));
      EXPECT_EQ(hook_.boxes()[0].kind, 2);
      EXPECT_FALSE(hook_.boxes()[0].hasExit);
      EXPECT_EQ(PasswordField(), "");
    } else {
      EXPECT_TRUE(hook_.boxes().empty());
    }
    // The typed password never reaches the settings file.
    EXPECT_EQ(Setting("Security|Login|Password"), "-1");
    // (The system password itself is kept in its stored form.)
    if (!c.password.empty() && c.password != "804719") {
      EXPECT_EQ(AppRoot::root().Read("/home/quvo/data/SysSetup.xml").find(">" + c.password + "<"), std::string::npos);
    }
    if (c.level > 0) {
      EXPECT_EQ(Setting("Security|Login|OperatorID"), c.id);
      EXPECT_EQ(Setting("Security|Login|LoginEnable"), "1");
      EXPECT_EQ(LogInUI::cur_opr, c.id);
      EXPECT_EQ(NoteRows(), c.id + ":0");
      EXPECT_EQ(measure_start_time.size(), 19u);
    } else {
      EXPECT_EQ(Setting("Security|Login|OperatorID"), "-1");
      EXPECT_EQ(Setting("Security|Login|LoginEnable"), "0");
      EXPECT_EQ(NoteRows(), "");
    }
  }
}

// Failures never hold back the next attempt: a refusal after the right ID
// and password would tell the operator a falsehood.
TEST_F(LoginScreen, RightPasswordLogsInAtOnceAfterRepeatedFailures) {
  host::Clock::Freeze(1709622489);
  for (int i = 0; i < 6; ++i) Press("op42", "nope");
  EXPECT_EQ(BoxTexts().size(), 6u);
  rec_->Clear();
  hook_.Clear();
  Press("op42", "secret");
  EXPECT_EQ(LogInUI::loginlevel, 1);
  EXPECT_TRUE(hook_.boxes().empty());
  EXPECT_EQ(rec_->Joined(), Expand("194{00}, MAIN, 252"));
  for (int i = 0; i < 6; ++i) Press("mfrs", "k000000");
  hook_.Clear();
  Press("mfrs", kMfrsPassword);
  EXPECT_EQ(LogInUI::loginlevel, 4);
  EXPECT_TRUE(hook_.boxes().empty());
  host::Clock::Reset();
}

// Accounts that cannot be read let no table operator in and say so; the
// built-in log-ins, which do not come from them, still work; once they read
// again the operator logs in.
TEST_F(LoginScreen, UnreadableAccountsAreSaidAndLetOnlyTheBuiltInLogInsThrough) {
  host::fault::Arm("record-read", 1, 1000);
  Press("op42", "secret");
  EXPECT_EQ(LogInUI::loginlevel, 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{YOZ::CLanguageManager::GetStringByID("AccountsUnread")});
  EXPECT_EQ(Setting("Security|Login|LoginEnable"), "0");
  hook_.Clear();
  Press("admin", "804719");
  EXPECT_EQ(LogInUI::loginlevel, 2);
  for (const std::string& text : BoxTexts()) {
    EXPECT_NE(text, YOZ::CLanguageManager::GetStringByID("AccountsUnread"));
    EXPECT_NE(text, YOZ::CLanguageManager::GetStringByID("InputError"));
  }
  host::fault::Clear();
  LogInUI::_write_logged_out();
  LogInUI::loginlevel = 0;
  hook_.Clear();
  Press("op42", "secret");
  EXPECT_EQ(LogInUI::loginlevel, 1);
  EXPECT_TRUE(hook_.boxes().empty());
}

// An account stored without a password (as the data manager's accounts could
// be) and an empty system password never open with an empty password field.
TEST_F(LoginScreen, NoAccountOpensWithAnEmptyPassword) {
  Sql("INSERT INTO SecurityDB VALUES ('opnone', '')");
  auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  std::string system;
  ASSERT_TRUE(setup->GetStringNodeValue("Security|Login|SysPassword", system));
  setup->SetStringNodeValue("Security|Login|SysPassword", "");
  for (const char* id : {"opnone", "admin", "op42", "demo", "service", "mfrs"}) {
    SCOPED_TRACE(id);
    rec_->Clear();
    hook_.Clear();
    Sql("DELETE FROM NoteDB");
    Press(id, "");
    EXPECT_EQ(LogInUI::loginlevel, 0);
    EXPECT_EQ(g_iLogUserLevel, 0);
    EXPECT_EQ(rec_->Joined(), "194{00}, 171, 172");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{YOZ::CLanguageManager::GetStringByID("InputError")});
    EXPECT_EQ(Setting("Security|Login|OperatorID"), "-1");
    EXPECT_EQ(NoteRows(), "");
  }
  setup->SetStringNodeValue("Security|Login|SysPassword", system);
  // A typed password still opens the account it belongs to.
  hook_.Clear();
  Press("admin", system);
  EXPECT_EQ(LogInUI::loginlevel, 2);
  EXPECT_TRUE(hook_.boxes().empty());
}

TEST_F(LoginScreen, NetworkScriptRunsThroughTheSeamWhenTheAddressIsStatic) {
  auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  int saved = 0;
  setup->GetCurOptIndex("Net|IP", saved);
  host::CommandSeam::ClearJournal();
  setup->SetCurOptIndex("Net|IP", 1);
  Press("op42", "x");
  EXPECT_EQ(host::CommandSeam::Journal(), std::vector<std::string>{"/home/quvo/data/netconf"});
  setup->SetCurOptIndex("Net|IP", 0);
  host::CommandSeam::ClearJournal();
  Press("op42", "x");
  EXPECT_TRUE(host::CommandSeam::Journal().empty());
  setup->SetCurOptIndex("Net|IP", saved);
}

TEST_F(LoginScreen, LogOutAsksThenWritesTheKeysAndTheRow) {
  Press("op42", "secret");
  ASSERT_EQ(LogInUI::loginlevel, 1);
  rec_->Clear();
  hook_.Clear();
  hook_.Queue({quvo_test::BoxHook::kExit});
  LogInUI::log_out(nullptr, nullptr);
  Pump(20);
  EXPECT_EQ(LogInUI::loginlevel, 1);
  ASSERT_EQ(hook_.boxes().size(), 1u);
  EXPECT_EQ(hook_.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("SureLogOut"));
  EXPECT_EQ(hook_.boxes()[0].iconPath, "/home/quvo/pics/State/logout0.png");
  LogInUI::log_out(nullptr, nullptr);
  Pump(20);
  EXPECT_EQ(LogInUI::loginlevel, 0);
  EXPECT_EQ(LogInUI::cur_opr, "");
  EXPECT_EQ(LogInUI::cur_pas, "");
  EXPECT_EQ(g_iLogUserLevel, 0);
  EXPECT_EQ(Setting("Security|Login|OperatorID"), "-1");
  EXPECT_EQ(Setting("Security|Login|LoginEnable"), "0");
  EXPECT_EQ(NoteRows(), "op42:0,op42:1");
  EXPECT_EQ(rec_->Joined(), Path50("/home/quvo/etc/MainLogin.xml") + ", 150");

  // Nobody logged in: no row, the keys and the screen all the same.
  rec_->Clear();
  LogInUI::log_in_main();
  Pump(20);
  EXPECT_EQ(NoteRows(), "op42:0,op42:1");
  EXPECT_EQ(rec_->Joined(), Path50("/home/quvo/etc/MainLogin.xml"));
}

// Every road out of a session (the status bar's log-out, power save, the
// log-in screen coming up while someone is still logged in) ends what the
// operator left going: the demonstration run and its timer, the windows over
// the screen with the operator's records, a pending field scan and the search.
TEST_F(LoginScreen, EveryLogOutEndsWhatTheOperatorLeftGoing) {
  using function::SampleDemo;
  BarcodeScannerInterface router;
  UIManager::AddScreenHook(&BarcodeScannerInterface::ScreenShown);
  struct Road {
    const char* name;
    std::function<void()> out;
  };
  const Road roads[] = {
      {"status bar", [this] { hook_.Queue({quvo_test::BoxHook::kOk}); LogInUI::log_out(nullptr, nullptr); }},
      {"power save", [] { LogInUI::log_in_main(); }},
      {"log-in screen", [] { LogInUI::ScreenShown("/home/quvo/etc/MainLogin.xml"); }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    Press("demo", kDemoPassword);
    ASSERT_EQ(LogInUI::cur_opr, "demo");
    // A demonstration run in its measuring count-down, its timer armed.
    SampleDemo::_m_iState = 8;
    Fl::add_timeout(1.0, SampleDemo::_Timer, nullptr);
    // A record window over the screen, and one that is not the operator's.
    Fl_Group::current(nullptr);
    auto* records = new widget::QuvoWindow(0, 0, 800, 430);
    records->end();
    records->MarkPrivate();
    records->show();
    Fl_Widget_Tracker recordsLeft(records);
    widget::QuvoWindow other(100, 100, 200, 100);
    other.end();
    other.show();
    // A system-ID scan asked for, and a search in force.
    quvo_test::MessageRecorder scans({229, 230});
    const char request[2] = {0, 10};
    YOZ::CYozMessageCenter::SendMessage(228, 2, request);
    Pump(20);
    database::DataAbstract::SetSearch(true, "SELECT * FROM NoteDB WHERE OperatorID = ?1", {"demo"});

    road.out();
    Pump(50, true);
    EXPECT_EQ(LogInUI::cur_opr, "");
    EXPECT_EQ(SampleDemo::_m_iState, 0);
    EXPECT_EQ(Fl::has_timeout(SampleDemo::_Timer, nullptr), 0);
    EXPECT_TRUE(recordsLeft.deleted());
    EXPECT_TRUE(other.shown());
    ASSERT_EQ(scans.Log().size(), 2u);
    EXPECT_EQ(scans.Log()[1].substr(3), "{00 00}") << scans.Joined();
    EXPECT_FALSE(database::DataAbstract::CurrentSearch().active);
    // A stage message the last tick posted finds the run ended.
    YOZ::CYozMessageCenter::SendMessage(78);
    Pump(20);
    EXPECT_EQ(SampleDemo::_m_iState, 0);
    if (!recordsLeft.deleted()) delete records;
  }
  UIManager::RemoveScreenHook(&BarcodeScannerInterface::ScreenShown);
}

TEST_F(LoginScreen, FirstUseCode) {
  AppRoot::root().Write("/home/quvo/etc/TestFirstUse.xml",
                        "<?xml version=\"1.0\"?>\n<application>\n"
                        "<FirstUse type=\"window\" x=\"0\" y=\"0\" width=\"800\" height=\"430\">\n"
                        "<Code type=\"secretinput\" text=\"Password\" x=\"300\" y=\"130\" width=\"300\" height=\"50\"/>\n"
                        "<Go type=\"button\" text=\"OK\" x=\"300\" y=\"200\" width=\"300\" height=\"50\" "
                        "callback=\"log_init_match\"/>\n</FirstUse>\n</application>\n");
  Build("/home/quvo/etc/TestFirstUse.xml");
  g_iLogUserLevel = 0;
  std::string start = measure_start_time;
  auto* code = dynamic_cast<widget::MwSecretInput*>(win_->child(0));
  ASSERT_NE(code, nullptr);
  code->value("246m81");
  FindButton("log_init_match")->do_callback();
  Pump(20);
  ASSERT_EQ(BoxTexts(), std::vector<std::string>{YOZ::CLanguageManager::GetStringByID("PasswordError")});
  EXPECT_STREQ(code->value(), "");
  EXPECT_EQ(LogInUI::loginlevel, 0);
  EXPECT_EQ(rec_->Joined(), "");

  code->value(kFirstUseCode);
  FindButton("log_init_match")->do_callback();
  Pump(20);
  EXPECT_EQ(LogInUI::loginlevel, 4);
  EXPECT_EQ(LogInUI::cur_opr, "factory");
  EXPECT_EQ(g_iLogUserLevel, 0);
  EXPECT_EQ(measure_start_time, start);
  EXPECT_EQ(Setting("Security|Login|LoginInit"), "1");
  EXPECT_EQ(Setting("Security|Login|OperatorID"), "-1");
  EXPECT_EQ(Setting("Security|Login|LoginEnable"), "1");
  EXPECT_EQ(NoteRows(), "factory:0");
  EXPECT_EQ(rec_->Joined(), "155{" + Hex(std::string("LOGIN", 6)) + "}, " +
                                Path50("/home/quvo/etc/GUIxml/Sample/MainUI.xml"));
}

// The screen switcher, made once: from the first test that needs it on, it
// serves message 50 for the rest of the program.
void StartSwitcher() {
  static UIManager* switcher = new UIManager();
  (void)switcher;
}

void SetFirstUseDone(int value) {
  auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  setup->SetNumericalNodeValue<int>("Security|Login|LoginInit", value);
  setup->SaveFile();
}

// The last screen tests: the switcher serves message 50 from here on.
TEST_F(LoginScreen, LogInObjectPutsUpTheScreenAndTakesScannedBadges) {
  Destroy();
  StartSwitcher();
  SetFirstUseDone(1);
  {
    LogInUI login(0, 0, 800, 430);
    ASSERT_NE(window::win, nullptr);
    EXPECT_EQ(UIManager::get_cur_ui_file(), "/home/quvo/etc/MainLogin.xml");
    EXPECT_EQ(Setting("Security|Login|OperatorID"), "-1");
    auto* id = dynamic_cast<widget::MwInput*>(window::win->child(0));
    ASSERT_NE(id, nullptr);
    YOZ::CYozMessageCenter::SendText(239, "badge7");
    Pump(30);
    EXPECT_STREQ(id->value(), "badge7");
    rec_->Clear();
    LogInUI::xml_scan_operator(nullptr, nullptr);
    Pump(20);
    EXPECT_EQ(rec_->Joined(), "");  // 228 is not among the recorded ids
    Settle();
    std::printf("screenshot: %s\n", quvo_test::SaveScreenshot("startup_app_login_screen").c_str());
  }
  // The log-in object gone, a badge no longer reaches the field.
  YOZ::CYozMessageCenter::SendText(239, "badge8");
  Pump(30);
  EXPECT_STREQ(dynamic_cast<widget::MwInput*>(window::win->child(0))->value(), "badge7");
}

// Until the first-use code has been entered once, start-up shows the shipped
// first-use screen in place of the log-in screen; its code leads to the main
// screen as the factory operator, and from then on the log-in screen comes up.
TEST_F(LoginScreen, FirstUseScreenComesUpUntilItsCodeWasEntered) {
  Destroy();
  StartSwitcher();
  SetFirstUseDone(0);
  g_iLogUserLevel = 0;
  {
    LogInUI login(0, 0, 800, 430);
    ASSERT_NE(window::win, nullptr);
    ASSERT_EQ(UIManager::get_cur_ui_file(), "/home/quvo/etc/FirstLogin.xml");
    auto* code = dynamic_cast<widget::MwSecretInput*>(window::win->child(0));
    ASSERT_NE(code, nullptr) << "the code field is the window's first child";
    win_ = window::win;
    Fl_Button* go = FindButton("log_init_match");
    win_ = nullptr;
    ASSERT_NE(go, nullptr);
    code->value("246");
    Settle();
    std::printf("screenshot: %s\n", quvo_test::SaveScreenshot("startup_app_first_use_screen").c_str());

    code->value("246m81");
    go->do_callback();
    Pump(20);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{YOZ::CLanguageManager::GetStringByID("PasswordError")});
    EXPECT_STREQ(code->value(), "");
    EXPECT_EQ(LogInUI::loginlevel, 0);
    EXPECT_EQ(UIManager::get_cur_ui_file(), "/home/quvo/etc/FirstLogin.xml");

    code->value(kFirstUseCode);
    go->do_callback();
    for (int i = 0; i < 200 && UIManager::get_cur_ui_file() != "/home/quvo/etc/GUIxml/Sample/MainUI.xml"; ++i)
      Pump(10);
    ASSERT_EQ(UIManager::get_cur_ui_file(), "/home/quvo/etc/GUIxml/Sample/MainUI.xml");
    EXPECT_EQ(LogInUI::loginlevel, 4);
    EXPECT_EQ(LogInUI::cur_opr, "factory");
    EXPECT_EQ(Setting("Security|Login|LoginInit"), "1");
    EXPECT_NE(AppRoot::root().Read("/home/quvo/data/SysSetup.xml").find("<LoginInit>1</LoginInit>"),
              std::string::npos);
    EXPECT_EQ(NoteRows(), "factory:0");
  }
  {
    LogInUI login(0, 0, 800, 430);
    EXPECT_EQ(UIManager::get_cur_ui_file(), "/home/quvo/etc/MainLogin.xml");
  }
  SetFirstUseDone(7);
  EXPECT_TRUE(LogInUI::_first_use_pending());
  SetFirstUseDone(1);
  EXPECT_FALSE(LogInUI::_first_use_pending());
  // A settings file without the key never asks for the code: the first-use
  // log-in could not record itself there, so it would be asked for at every
  // start.
  auto* setup = YOZ::CYozSingleton<SysSetup>::Instance();
  std::string doc = AppRoot::root().Read("/home/quvo/data/SysSetup.xml");
  const std::string key = "<LoginInit>1</LoginInit>";
  ASSERT_NE(doc.find(key), std::string::npos);
  AppRoot::root().Write("/home/quvo/data/NoLoginInit.xml", doc.replace(doc.find(key), key.size(), ""));
  ASSERT_TRUE(setup->LoadFromOtherFile("/home/quvo/data/NoLoginInit.xml"));
  EXPECT_FALSE(LogInUI::_first_use_pending());
  ASSERT_TRUE(setup->LoadFromOtherFile("/home/quvo/data/SysSetup.xml"));
}

TEST(LoginRules, OperatorIdRule) {
  struct {
    const char* id;
    bool ok;
  } table[] = {{"a", true},           {"Op42", true},   {"abcdefgh12345678", true}, {"", false},
               {"abcdefgh123456789", false}, {"op 1", false}, {"op-1", false},          {"op_1", false},
               {"\xC3\xA9", false}};
  for (const auto& row : table) EXPECT_EQ(LogInUI::_operator_id_valid(row.id), row.ok) << row.id;
  EXPECT_FALSE(LogInUI::_operator_id_valid(nullptr));
}

TEST(LoginSecretsVerifier, DerivesTheStandardKeyAndComparesInFull) {
  // PBKDF2-HMAC-SHA256, "password", "salt", one round (RFC 7914 test vector).
  std::string key = LoginSecrets::Derive("password", "salt", 1);
  std::string hex;
  for (unsigned char c : key) {
    char b[3];
    snprintf(b, sizeof b, "%02x", c);
    hex += b;
  }
  EXPECT_EQ(hex, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
  EXPECT_TRUE(LoginSecrets::ConstantTimeEqual("804719", "804719"));
  EXPECT_FALSE(LoginSecrets::ConstantTimeEqual("804719", "8047"));
  EXPECT_FALSE(LoginSecrets::ConstantTimeEqual("8047", "804719"));
  EXPECT_FALSE(LoginSecrets::ConstantTimeEqual("804718", "804719"));
  EXPECT_TRUE(LoginSecrets::ConstantTimeEqual("", ""));
}

TEST(LoginSecretsVerifier, ProvisioningFileIsTightenedAndMissingEntriesNeverMatch) {
  auto& root = AppRoot::root();
  root.Write("/home/quvo/etc/Partial", "# only the service entry\n" +
                                           LoginSecrets::MakeEntry("service", "0000000000", "s", 10) +
                                           "mfrs 10 zz-not-hex 00\n");
  chmod(root.Path("/home/quvo/etc/Partial").c_str(), 0644);
  ASSERT_TRUE(LoginSecrets::Load("/home/quvo/etc/Partial"));
  struct stat st;
  ASSERT_EQ(stat(root.Path("/home/quvo/etc/Partial").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(LoginSecrets::Verify(LoginSecrets::kService, "0000000000"));
  EXPECT_FALSE(LoginSecrets::Verify(LoginSecrets::kService, "000000000"));
  EXPECT_FALSE(LoginSecrets::Verify(LoginSecrets::kManufacturer, ""));
  EXPECT_FALSE(LoginSecrets::Verify(LoginSecrets::kDemo, ""));
  EXPECT_FALSE(LoginSecrets::Load("/home/quvo/etc/NoSuchFile"));
  EXPECT_FALSE(LoginSecrets::Verify(LoginSecrets::kService, "0000000000"));
  // The instrument tree ships without secrets: every built-in log-in stays
  // disabled until the installation is provisioned.
  EXPECT_FALSE(LoginSecrets::Load(LoginSecrets::kDefaultFile));
  EXPECT_FALSE(LoginSecrets::Verify(LoginSecrets::kDemo, ""));
  LoginSecrets::Load(kSecretsFile);
}

// The file's mode is tightened through the root's check in one step: where
// the provisioning file is a hard link to a file outside the root, that
// file's mode stays as it was (it is still read: reads are allowed).
TEST(LoginSecretsVerifier, ATightenedModeGoesThroughNoSecondName) {
  auto& root = AppRoot::root();
  quvo_test::TempFolder outside;
  outside.Write("/secrets", LoginSecrets::MakeEntry("service", "0000000000", "s", 10));
  ASSERT_EQ(chmod(outside.Path("/secrets").c_str(), 0644), 0);
  ASSERT_EQ(link(outside.Path("/secrets").c_str(), root.Path("/home/quvo/etc/Linked").c_str()), 0);
  EXPECT_TRUE(LoginSecrets::Load("/home/quvo/etc/Linked"));
  struct stat st;
  ASSERT_EQ(stat(outside.Path("/secrets").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "the outside file's mode was changed";
  unlink(root.Path("/home/quvo/etc/Linked").c_str());
  LoginSecrets::Load(kSecretsFile);
}

// The provisioning script's random form writes a file the program's verifier
// accepts, and prints each value once.
TEST(LoginSecretsVerifier, RandomProvisioningIsAcceptedByTheVerifier) {
  auto& root = AppRoot::root();
  const std::string script = std::string(QUVO_SOURCE_INSTRUMENT_DIR) + "/../scripts/provision-secrets.py";
  const std::string command = "python3 '" + script + "' --random '" + root.Path("/home/quvo/provisioned") + "'";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string printed;
  char buf[256];
  while (fgets(buf, sizeof buf, out)) printed += buf;
  ASSERT_EQ(pclose(out), 0) << printed;
  // The last word of the line that names each value.
  auto value = [&printed](const std::string& lead) {
    size_t at = printed.find(lead);
    if (at == std::string::npos) return std::string();
    size_t end = printed.find('\n', at);
    std::string line = printed.substr(at, end - at);
    return line.substr(line.rfind(' ') + 1);
  };
  const std::string demo = value("ID demo, password");
  const std::string service = value("ID service, password");
  const std::string mfrs = value("ID mfrs, password");
  const std::string code = value("first-use code:");
  const std::string clearing = value("data-clearing password:");
  EXPECT_EQ(demo.size(), 4u) << printed;
  EXPECT_EQ(service.size(), 10u) << printed;
  EXPECT_EQ(mfrs.size(), 7u) << printed;
  EXPECT_EQ(code.size(), 6u) << printed;
  EXPECT_EQ(clearing.size(), 9u) << printed;
  const std::string file = "/home/quvo/provisioned/home/quvo/etc/LoginSecrets";
  struct stat st;
  ASSERT_EQ(stat(root.Path(file).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(root.Read(file).find(service), std::string::npos) << "only hashes are stored";
  testing::internal::CaptureStderr();
  ASSERT_TRUE(LoginSecrets::Load(file));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "every log-in provisioned";
  EXPECT_TRUE(LoginSecrets::Verify(LoginSecrets::kDemo, demo));
  EXPECT_TRUE(LoginSecrets::Verify(LoginSecrets::kService, service));
  EXPECT_TRUE(LoginSecrets::Verify(LoginSecrets::kManufacturer, mfrs));
  EXPECT_TRUE(LoginSecrets::Verify(LoginSecrets::kFirstUse, code));
  EXPECT_TRUE(LoginSecrets::Verify(LoginSecrets::kClearData, clearing));
  EXPECT_FALSE(LoginSecrets::Verify(LoginSecrets::kService, mfrs));
  // Every value is drawn afresh, the data-clearing password too: none is a
  // constant of the script or the program.
  out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string again;
  while (fgets(buf, sizeof buf, out)) again += buf;
  ASSERT_EQ(pclose(out), 0) << again;
  printed = again;
  EXPECT_NE(value("data-clearing password:"), clearing) << again;
  EXPECT_NE(value("ID service, password"), service) << again;
  ASSERT_TRUE(LoginSecrets::Load(file));
  EXPECT_FALSE(LoginSecrets::Verify(LoginSecrets::kClearData, clearing));
  EXPECT_TRUE(LoginSecrets::Verify(LoginSecrets::kClearData, value("data-clearing password:")));
  LoginSecrets::Load(kSecretsFile);
}

// Whatever a load leaves disabled is named in one line on standard error, by
// account names only: never a secret, a salt or a hash.
TEST(LoginSecretsVerifier, DisabledLogInsAreNamedInOneLineWithoutValues) {
  auto& root = AppRoot::root();
  const std::string partial = LoginSecrets::MakeEntry("service", "0000000000", "salt-one", 10);
  root.Write("/home/quvo/etc/Partial", partial);
  root.MakeDir("/home/quvo/etc/Unreadable");
  const struct {
    const char* file;
    bool loads;
    std::string line;  // "" for none
  } cases[] = {
      {"/home/quvo/etc/Absent", false,
       "log-in: /home/quvo/etc/Absent is missing; disabled log-ins: demo, service, mfrs, first-use, clear-data\n"},
      {"/home/quvo/etc/Unreadable", false,
       "log-in: /home/quvo/etc/Unreadable cannot be read; disabled log-ins: demo, service, mfrs, first-use, clear-data\n"},
      {"/home/quvo/etc/Partial", true,
       "log-in: /home/quvo/etc/Partial lacks entries; disabled log-ins: demo, mfrs, first-use, clear-data\n"},
      {kSecretsFile, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoginSecrets::Load(c.file), c.loads);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, c.line);
    for (const char* value : {"0000000000", "salt", kServicePassword, kDemoPassword}) {
      EXPECT_EQ(err.find(value), std::string::npos) << value;
    }
  }
  EXPECT_EQ(LoginSecrets::Disabled(), "");
}

}  // namespace
