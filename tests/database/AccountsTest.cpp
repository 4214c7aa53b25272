// Operator accounts through the real dialogs: the ID and password checks in
// their order, the add that stops at the first refusal, case-sensitive IDs,
// delete without a question, and the system password with the masked
// administrator line.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>

#include <functional>
#include <string>
#include <vector>

#include "BoxHook.h"
#include "BusRecorder.h"
#include "CQuvoImageTextButton.h"
#include "CaptionPlace.h"
#include "CLanguageManager.h"
#include "CYozSingleton.h"
#include "HostFault.h"
#include "LogInSession.h"
#include "MwInput.h"
#include "MwSecretInput.h"
#include "QuvoMwBrowser.h"
#include "Screenshot.h"
#include "SecurityDatabase.h"
#include "ShownWindow.h"
#include "StoreFixture.h"
#include "SysPasswordDialog.h"
#include "XmlDocuments.h"

namespace {

using database::SecurityDatabase;
using quvo_test::InChild;

// Drives the account dialogs by setting field values and calling their static callbacks, then
// checks the message boxes, the table, the list and the settings file. Each test body runs through
// InChild, calls Start() first and builds an AccountScreen, whose window the callbacks take as
// their data. An open dialog is reached through the static field pointers of SecurityDatabase, so
// steps share that state and their order matters. Storage failures come from a named fault point
// armed around one action.
std::string Tr(const char* id) { return YOZ::CLanguageManager::GetStringByID(id); }
// FLTK gives null for a widget without a label, and a std::string must not be built from null, so
// that case reads as an empty text.
std::string Label(Fl_Widget* w) { return w->label() != nullptr ? w->label() : ""; }

// The account screen window: title, page, tabs, then the list at child 3.
struct AccountScreen {
  Fl_Double_Window group{0, 0, 800, 430};
  Fl_Button* button;
  widget::QuvoMwBrowser* list;
  // A new widget joins FLTK's current group, which is this window from its construction until
  // end(). The order of creation therefore sets the child numbers: boxes 0 and 1, button 2, list
  // 3. Another widget put before the list would move it. The window deletes its children.
  AccountScreen() {
    new Fl_Box(0, 0, 800, 50);
    new Fl_Box(540, 54, 250, 34);
    button = new Fl_Button(10, 54, 100, 30);
    list = new widget::QuvoMwBrowser(10, 125, 780, 235);
    list->type(FL_HOLD_BROWSER);
    list->table_name("SecurityDB");
    group.end();
    group.show();
  }
  void Select(int line) {
    list->select(line);
    list->current_line(line);
  }
};

class AccountsTest : public quvo_test::RootTest {
 protected:
  // Stage comes before each Write, since the copy under data is made from the staged file under
  // etc. The password tests compare the data copy of SysSetup.xml to see whether a change reached
  // the disk.
  void SetUp() override {
    root_.Stage("/home/quvo/etc/TempData.xml");
    root_.Write("/home/quvo/data/TempData.xml", root_.Read("/home/quvo/etc/TempData.xml"));
    root_.Stage("/home/quvo/etc/En.xml");
    root_.Stage("/home/quvo/etc/SysSetup.xml");
    root_.Write("/home/quvo/data/SysSetup.xml", root_.Read("/home/quvo/etc/SysSetup.xml"));
    root_.Stage("/home/quvo/pics");
  }
  // A failed ASSERT_TRUE returns from Start() only: the store then stays unopened while the
  // calling test goes on.
  static void Start() {
    quvo_test::StartBus();
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
    store_test::OpenDb();
  }
  // Types into a field as its keyboard does: the text, then the field's check.
  static void Type(Fl_Input* field, const std::string& text) {
    // Setting value() runs no callback in FLTK, so the check is called by hand through
    // _changed_cb. Both field classes are tried in turn; a field of another class, or one without
    // a callback, just gets its text.
    field->value(text.c_str());
    if (auto* in = dynamic_cast<widget::MwInput*>(field)) {
      if (in->_changed_cb) in->_changed_cb(in, in);
    } else if (auto* secret = dynamic_cast<widget::MwSecretInput*>(field)) {
      if (secret->_changed_cb) secret->_changed_cb(secret, secret);
    }
  }
};

// One dialog serves the whole test, so each part starts from the texts and labels that the part
// before it left in the fields.
TEST_F(AccountsTest, IdAndPasswordChecksAndTheAddThatStopsAtTheFirstRefusal) {
  InChild([] {
    Start();
    quvo_test::BoxHook hook;
    SecurityDatabase store;
    store.creat_table("SecurityDB");
    store_test::Seed("SecurityDB", {{"op1", "secret1"}});
    AccountScreen screen;
    SecurityDatabase::security_add_cb(screen.button, &screen.group);
    ASSERT_NE(SecurityDatabase::operatorID, nullptr);
    Fl_Window* dialog = SecurityDatabase::operatorID->window();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->w(), 800);
    EXPECT_EQ(dialog->h(), 430);
    EXPECT_EQ(SecurityDatabase::operatorID->x(), 350);
    // OK and Cancel show their words beside their icons.
    dialog->show();
    for (int i = 0; i < 10; ++i) Fl::wait(0.02);
    quvo_test::SaveScreenshot("accounts_add_operator");
    int buttons = 0;
    for (int i = 0; i < dialog->children(); ++i) {
      auto* b = dynamic_cast<widget::CQuvoImageTextButton*>(dialog->child(i));
      if (b == nullptr) continue;
      ++buttons;
      std::string why;
      EXPECT_TRUE(quvo_test::WordBesideIcon(b, &why)) << b->label() << ": " << why;
    }
    // Without this count the loop above would pass even if it had found no button to check.
    EXPECT_EQ(buttons, 2);

    // An empty message stands for an accepted ID, whose label must be empty. The length limit lies
    // between the two long entries: "a23456789012345b" has 16 characters and passes,
    // "a234567890123456c" has 17 and fails. "op1" is refused because it was seeded above, while
    // "Op1" is free.
    struct IdCase {
      std::string id;
      const char* message;
    } ids[] = {{"Service", "UserInvalid"},  {"Developer", "UserInvalid"}, {"ADMIN", "UserInvalid"},
               {"mfrs9", ""},               {"", "OperatorIDInvalid"},    {"op 1", "OperatorIDInvalid"},
               {"a23456789012345b", ""},    {"a234567890123456c", "OperatorIDInvalid"},
               {"op1", "OperatorIDExist"},  {"Op1", ""}};
    for (const IdCase& c : ids) {
      SCOPED_TRACE(c.id);
      Type(SecurityDatabase::operatorID, c.id);
      EXPECT_EQ(Label(SecurityDatabase::operatorID), *c.message ? Tr(c.message) : "");
    }
    // Lengths 4 to 16 pass: "a1b2" is the shortest accepted here, "abc" is one too short, and the
    // two long entries have 17 and 16 characters. "ab.c" is long enough and fails for its dot.
    struct PwCase {
      std::string pw;
      const char* message;
    } pws[] = {{"a1b2", ""}, {"abc", "PasswordInvalid"}, {"ab.c", "PasswordInvalid"},
               {"a2345678901234567", "PasswordInvalid"}, {"a234567890123456", ""}};
    for (const PwCase& c : pws) {
      SCOPED_TRACE(c.pw);
      Type(SecurityDatabase::password, c.pw);
      EXPECT_EQ(Label(SecurityDatabase::password), *c.message ? Tr(c.message) : "");
    }
    // A re-entered password empties the repeat.
    Type(SecurityDatabase::password, "a1b2");
    Type(SecurityDatabase::passwdagain, "a1b2");
    EXPECT_EQ(Label(SecurityDatabase::passwdagain), Tr("Correct"));
    // The confirmation is green; a fault is red.
    EXPECT_EQ(SecurityDatabase::passwdagain->labelcolor(), fl_rgb_color(0, 128, 0));
    EXPECT_EQ(SecurityDatabase::password->labelcolor(), FL_RED);
    for (int i = 0; i < 5; ++i) Fl::check();
    quvo_test::SaveScreenshot("database_accounts_repeat_correct");
    Type(SecurityDatabase::passwdagain, "a1b9");
    EXPECT_EQ(Label(SecurityDatabase::passwdagain), Tr("PasswordInvalid"));
    EXPECT_EQ(SecurityDatabase::passwdagain->labelcolor(), FL_RED);
    Type(SecurityDatabase::passwdagain, "a1b2");
    // The repeat matched "a1b2". Once the password becomes "a1b3", both the repeat's text and its
    // "Correct" label have to go, or an outdated confirmation would stand beside a new password.
    Type(SecurityDatabase::password, "a1b3");
    EXPECT_STREQ(SecurityDatabase::passwdagain->value(), "");
    EXPECT_EQ(Label(SecurityDatabase::passwdagain), "");

    // A stored ID: the add stops at "InputOperatorID" and empties the ID.
    Type(SecurityDatabase::operatorID, "op1");
    hook.Clear();
    // The dialog window is passed as the data. A refusal leaves the dialog open, so the same
    // pointer serves the next two calls as well.
    SecurityDatabase::add_idpas_cb(nullptr, dialog);
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, Tr("InputOperatorID"));
    EXPECT_STREQ(SecurityDatabase::operatorID->value(), "");
    EXPECT_EQ(store_test::Count("SecurityDB"), 1);

    // The repeat differs: "InputPassword", the repeat emptied, nothing stored.
    Type(SecurityDatabase::operatorID, "Op1");
    Type(SecurityDatabase::password, "abcd");
    Type(SecurityDatabase::passwdagain, "abce");
    hook.Clear();
    SecurityDatabase::add_idpas_cb(nullptr, dialog);
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, Tr("InputPassword"));
    EXPECT_STREQ(SecurityDatabase::passwdagain->value(), "");
    EXPECT_EQ(store_test::Count("SecurityDB"), 1);

    // IDs differing in case are two operators; the staged password is gone.
    quvo_test::MessageRecorder bus{50};
    // Only the repeat is typed again: "Op1" and "abcd" are still in their fields from the refused
    // add, which emptied nothing but the repeat.
    Type(SecurityDatabase::passwdagain, "abcd");
    hook.Clear();
    SecurityDatabase::add_idpas_cb(nullptr, dialog);
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, Tr("AddOprOK"));
    EXPECT_EQ(store_test::Column("SecurityDB", "OperatorID"), (std::vector<std::string>{"op1", "Op1"}));
    std::string stored;
    EXPECT_EQ(SecurityDatabase::OprIsExist("Op1", stored), 1);
    EXPECT_EQ(stored, "abcd");
    // Starting from "x" tells a node that was read as empty from a call that never wrote to the
    // variable.
    std::string staged = "x";
    YOZ::CYozSingleton<TempData>::Instance()->GetStringNodeValue("SecurityDB|Password", staged);
    EXPECT_EQ(staged, "");
    // The message does not have to be there when the add returns, so the test waits up to 2000 ms
    // and then asks for exactly one.
    quvo_test::WaitFor([&] { return bus.Count() >= 1; }, 2000);
    ASSERT_EQ(bus.Count(), 1u);
    // The payload includes its closing zero byte, so one is added to the expected text. Without it
    // the two strings would differ in length and never be equal.
    EXPECT_EQ(bus.Payloads()[0], std::string("/home/quvo/etc/GUIxml/Database/SecurityDBUI.xml") + '\0');
    EXPECT_EQ(SecurityDatabase::operatorID, nullptr);
  });
}

TEST_F(AccountsTest, ListMasksPasswordsSearchIsExactAndDeleteAsksNothing) {
  InChild([] {
    Start();
    quvo_test::BoxHook hook;
    SecurityDatabase store;
    store.creat_table("SecurityDB");
    store_test::Seed("SecurityDB", {{"op1", "secret1"}, {"Op1", "longersecret22"}});
    AccountScreen screen;
    // These are static members, so a new AccountScreen does not reset them. Page 1 with no search
    // lets view_query list both seeded rows.
    database::DataAbstract::cur_page = 1;
    database::DataAbstract::browser = screen.list;
    database::DataAbstract::SetSearch(false);
    database::DataAbstract::view_query(screen.list, "SecurityDB");
    ASSERT_EQ(screen.list->size(), 2);
    // Browser lines count from 1. Both seeded passwords contain "secret", so one search text
    // covers both lines.
    for (int i = 1; i <= 2; ++i) {
      const std::string line = screen.list->text(i);
      EXPECT_EQ(line.find("secret"), std::string::npos) << line;
      EXPECT_NE(line.find(SecurityDatabase::kMask), std::string::npos) << line;
    }

    // The search form: text at child 2; a leading blank is refused.
    Fl_Double_Window form_window(0, 0, 800, 480);
    // The form becomes a child of the window because the window is current. It must be ended
    // first: in the other order the window would be left as the current group and collect later
    // widgets. Being declared after the window, the form is also destroyed before it, so the
    // window never deletes a stack object.
    Fl_Group form(0, 0, 800, 430);
    new Fl_Box(0, 0, 800, 50);
    new Fl_Box(0, 55, 800, 30);
    auto* id = new widget::MwInput(300, 150, 300, 45);
    form.end();
    form_window.end();
    id->value(" op1");
    SecurityDatabase::security_search(id, &form);
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, Tr("PleaseInputOperatorID"));
    EXPECT_FALSE(database::DataAbstract::CurrentSearch().active);
    id->value("op1");
    SecurityDatabase::security_search(id, &form);
    ASSERT_TRUE(database::DataAbstract::CurrentSearch().active);
    screen.list->clear();
    database::DataAbstract::view_query(screen.list, "SecurityDB");
    ASSERT_EQ(screen.list->size(), 1);
    // "@c" is FLTK's code for centred text and the tab ends the column, so "@cop1\t" is 2 + 3 + 1
    // = 6 characters. A search that ignored case would have listed "Op1" too.
    EXPECT_EQ(std::string(screen.list->text(1)).substr(0, 6), "@cop1\t");
    database::DataAbstract::SetSearch(false);

    // Delete: nothing selected does nothing; a selected line goes at once.
    screen.list->clear();
    database::DataAbstract::view_query(screen.list, "SecurityDB");
    hook.Clear();
    SecurityDatabase::security_delete_cb(screen.button, &screen.group);
    EXPECT_EQ(store_test::Count("SecurityDB"), 2);
    screen.Select(2);
    SecurityDatabase::security_delete_cb(screen.button, &screen.group);
    EXPECT_TRUE(hook.boxes().empty());
    EXPECT_EQ(store_test::Column("SecurityDB", "OperatorID"), (std::vector<std::string>{"op1"}));
    EXPECT_EQ(screen.list->size(), 1);

    // 100 accounts refuse the add dialog.
    std::vector<std::vector<std::string>> many;
    // One account is left after the delete, so 99 more, "o0" to "o98", make exactly 100.
    for (int i = 0; i < 99; ++i) many.push_back({"o" + std::to_string(i), "pass"});
    store_test::Seed("SecurityDB", many);
    hook.Clear();
    // Nulled by hand so that the last check shows whether the refused call opened a dialog.
    SecurityDatabase::operatorID = nullptr;
    SecurityDatabase::security_add_cb(screen.button, &screen.group);
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, Tr("SecurityDBMustDeleteOutData"));
    EXPECT_EQ(SecurityDatabase::operatorID, nullptr);
  });
}

// The entries for one password dialog, handed to AnswerSys as its timer data. It must outlive the
// timer, which keeps a pointer to it.
struct SysAnswer {
  std::string old_pw, new_pw, again;
  int visits = 0;
};
// Works the dialog from a timer while the call that opened it is still running. Until the dialog
// is shown it looks again every 10 ms. The first visit fills the fields and presses OK; a second
// visit means the dialog is still open and cancels it, so a refused entry cannot hang the test.
void AnswerSys(void* p) {
  auto* a = static_cast<SysAnswer*>(p);
  auto* d = quvo_test::ShownWindow<database::SysPasswordDialog>();
  if (d == nullptr) {
    Fl::repeat_timeout(0.01, AnswerSys, p);
    return;
  }
  if (a->visits++ > 0) {
    d->cancel_button()->do_callback();
    return;
  }
  d->old_field()->value(a->old_pw.c_str());
  d->new_field()->value(a->new_pw.c_str());
  d->again_field()->value(a->again.c_str());
  for (int i = 0; i < 5; ++i) Fl::wait(0.01);
  quvo_test::SaveScreenshot("accounts_sys_password");
  // Queued before OK is pressed, so that the cancelling visit is due whatever the OK callback
  // does.
  Fl::repeat_timeout(0.01, AnswerSys, p);
  d->ok_button()->do_callback();
}

TEST_F(AccountsTest, SystemPasswordChangeWritesTheSettingAndShowsTheMask) {
  InChild([this] {
    Start();
    quvo_test::BoxHook hook;
    SecurityDatabase store;
    SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
    setup->SetStringNodeValue("Security|Login|SysPassword", "804719");
    setup->SetStringNodeValue("Security|Login|Password", "-1");
    setup->SaveFile();
    // Read after SaveFile(), so the text already holds the starting password and any later
    // difference comes from the dialog.
    const std::string before = root_.Read("/home/quvo/data/SysSetup.xml");
    widget::LogInSession::loginlevel = 2;
    widget::LogInSession::cur_pas = "804719";
    AccountScreen screen;

    // Both new entries agree and only the old password is wrong, so the refusal can be laid to
    // that one check.
    SysAnswer wrong{"111111", "newpass1", "newpass1"};
    Fl::add_timeout(0.0, AnswerSys, &wrong);
    SecurityDatabase::sys_passwd_modify(screen.button, &screen.group);
    // AnswerSys queues itself again while no dialog is shown, so it has to be removed by hand. Its
    // data is a local variable.
    Fl::remove_timeout(AnswerSys, &wrong);
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, Tr("ChangePasswordError"));
    EXPECT_EQ(root_.Read("/home/quvo/data/SysSetup.xml"), before);

    hook.Clear();
    SysAnswer right{"804719", "newpass1", "newpass1"};
    Fl::add_timeout(0.0, AnswerSys, &right);
    SecurityDatabase::sys_passwd_modify(screen.button, &screen.group);
    Fl::remove_timeout(AnswerSys, &right);
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, Tr("ChangePasswordOK"));
    const std::string after = root_.Read("/home/quvo/data/SysSetup.xml");
    EXPECT_NE(after.find("<SysPassword>newpass1</SysPassword>"), std::string::npos);
    std::string marker;
    setup->GetStringNodeValue("Security|Login|Password", marker);
    // Only SysPassword changes; the Password node beside it keeps the "-1" it was given above.
    EXPECT_EQ(marker, "-1");
    EXPECT_EQ(widget::LogInSession::cur_pas, "newpass1");
    // This test never creates the accounts table, so the single line cannot be an operator's row.
    ASSERT_EQ(screen.list->size(), 1);
    EXPECT_EQ(std::string(screen.list->text(1)), std::string("@cadmin\t@c") + SecurityDatabase::kMask + "\t");
  });
}

// Every account change the store does not take, through its fault points: a
// box says what was not done, and the old state stays in force in the store,
// in the log-in's lookup and on the list. Adds, password changes and deletes
// that cannot be written; adds that cannot look their ID up (it may be there).
TEST_F(AccountsTest, EveryAccountChangeTheStoreDoesNotTakeIsSaidAndTheOldStateStays) {
  InChild([] {
    Start();
    quvo_test::BoxHook hook;
    SecurityDatabase store;
    store.creat_table("SecurityDB");
    store_test::Seed("SecurityDB", {{"op1", "secret1"}});
    AccountScreen screen;
    database::DataAbstract::cur_page = 1;
    database::DataAbstract::SetSearch(false);
    widget::LogInSession::loginlevel = 2;
    // Lists the table afresh and keeps six characters of each line, enough for "@cop1\t" without
    // the mask. Cases also call it to have a line to select.
    auto listed = [&] {
      screen.list->clear();
      database::DataAbstract::view_query(screen.list, "SecurityDB");
      std::vector<std::string> lines;
      for (int i = 1; i <= screen.list->size(); ++i) lines.push_back(std::string(screen.list->text(i)).substr(0, 6));
      return lines;
    };
    auto password = [](const char* id) {
      std::string stored = "<none>";
      return SecurityDatabase::OprIsExist(id, stored) == 1 ? stored : std::string("<none>");
    };
    struct Case {
      const char* name;
      const char* point;
      const char* box;
      std::function<void()> act;
      // Whether operatorID must still point into an open dialog after the act. The loop then
      // closes that dialog.
      bool dialogStays;
    };
    const std::vector<Case> cases = {
        {"add, not written", "record-write", "AddOprNotStored",
         [&] {
           // The loop has armed "record-write" by now, yet the dialog opens and the ID check
           // passes, because both only read. The insert is the first step to fail.
           SecurityDatabase::security_add_cb(screen.button, &screen.group);
           // A failed ASSERT leaves only this lambda; the loop still clears the fault and checks
           // the state.
           ASSERT_NE(SecurityDatabase::operatorID, nullptr);
           Fl_Widget* dialog = SecurityDatabase::operatorID->window();
           Type(SecurityDatabase::operatorID, "op2");
           Type(SecurityDatabase::password, "abcd");
           Type(SecurityDatabase::passwdagain, "abcd");
           SecurityDatabase::add_idpas_cb(nullptr, dialog);
         },
         false},
        {"add, ID not looked up", "record-read", "AccountsUnread",
         [&] {
           SecurityDatabase::security_add_cb(screen.button, &screen.group);
         },
         false},
        {"add OK, ID not looked up", "record-read", "AccountsUnread",
         [&] {
           // Opening the dialog needs a working read, as the case before shows, so the fault armed
           // by the loop is lifted here. It is armed again after the fields are filled, which
           // leaves the lookup behind OK to fail.
           host::fault::Clear();
           SecurityDatabase::security_add_cb(screen.button, &screen.group);
           ASSERT_NE(SecurityDatabase::operatorID, nullptr);
           Type(SecurityDatabase::operatorID, "op2");
           Type(SecurityDatabase::password, "abcd");
           Type(SecurityDatabase::passwdagain, "abcd");
           host::fault::Arm("record-read", 1, 1000);
           SecurityDatabase::add_idpas_cb(nullptr, SecurityDatabase::operatorID->window());
         },
         true},
        {"password, not written", "record-write", "PasswordNotChanged",
         [&] {
           listed();
           screen.Select(1);
           // The password change uses the same static fields as the add. The ID comes from the
           // selected line, so only the two password fields are typed.
           SecurityDatabase::security_passwd_modify(screen.button, &screen.group);
           ASSERT_NE(SecurityDatabase::operatorID, nullptr);
           Type(SecurityDatabase::password, "newpw2");
           Type(SecurityDatabase::passwdagain, "newpw2");
           SecurityDatabase::modify_idpas_cb(nullptr, SecurityDatabase::operatorID->window());
         },
         false},
        {"delete, not written", "record-write", "OperatorNotDeleted",
         [&] {
           listed();
           screen.Select(1);
           SecurityDatabase::security_delete_cb(screen.button, &screen.group);
         },
         false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      hook.Clear();
      // The pointer is static and would carry over from the case before, making the dialogStays
      // check meaningless.
      SecurityDatabase::operatorID = nullptr;
      host::fault::Arm(c.point, 1, 1000);
      c.act();
      // Cleared before the checks, which read the store themselves and would otherwise fail with
      // it.
      host::fault::Clear();
      std::vector<std::string> texts;
      for (const auto& b : hook.boxes()) texts.push_back(b.text);
      // Comparing the whole list also catches a second box after the right one.
      EXPECT_EQ(texts, std::vector<std::string>{Tr(c.box)});
      EXPECT_EQ(store_test::Column("SecurityDB", "OperatorID"), std::vector<std::string>{"op1"});
      EXPECT_EQ(password("op1"), "secret1");
      EXPECT_EQ(password("op2"), "<none>");
      EXPECT_EQ(listed(), std::vector<std::string>{"@cop1\t"});
      EXPECT_EQ(SecurityDatabase::operatorID != nullptr, c.dialogStays);
      if (SecurityDatabase::operatorID != nullptr) {
        Fl_Widget* dialog = SecurityDatabase::operatorID->window();
        SecurityDatabase::quit_idpas_cb(nullptr, dialog);
      }
      for (int i = 0; i < 5; ++i) Fl::wait(0.01);
    }
    // A lookup that fails is not "no such operator".
    std::string untouched = "kept";
    host::fault::Arm("record-read", 1, 1000);
    // A failed read gives -1, distinct from the 1 of a found ID, and leaves the caller's text as
    // it was.
    EXPECT_EQ(SecurityDatabase::OprIsExist("op1", untouched), -1);
    host::fault::Clear();
    EXPECT_EQ(untouched, "kept");
    // The same changes, the store back: each is made.
    screen.Select(1);
    // The list still holds the line from the last listed() call, so the delete that failed above
    // now removes "op1".
    SecurityDatabase::security_delete_cb(screen.button, &screen.group);
    EXPECT_EQ(store_test::Count("SecurityDB"), 0);
  });
}

// The system password the settings file does not take: the box, the old one
// in force for the log-in and in the file.
TEST_F(AccountsTest, ASystemPasswordTheSettingsFileDoesNotTakeKeepsTheOldOne) {
  InChild([this] {
    Start();
    quvo_test::BoxHook hook;
    SecurityDatabase store;
    SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
    setup->SetStringNodeValue("Security|Login|SysPassword", "804719");
    setup->SaveFile();
    const std::string before = root_.Read("/home/quvo/data/SysSetup.xml");
    widget::LogInSession::loginlevel = 2;
    widget::LogInSession::cur_pas = "804719";
    AccountScreen screen;
    SysAnswer right{"804719", "newpass1", "newpass1"};
    Fl::add_timeout(0.0, AnswerSys, &right);
    // Armed only after SaveFile() has stored the starting password. The answers are all valid, so
    // the failed save is the only reason for the box.
    host::fault::Arm("rename", 1);
    SecurityDatabase::sys_passwd_modify(screen.button, &screen.group);
    host::fault::Clear();
    Fl::remove_timeout(AnswerSys, &right);
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, Tr("PasswordNotChanged"));
    EXPECT_EQ(root_.Read("/home/quvo/data/SysSetup.xml"), before);
    std::string inForce;
    // This asks the settings object, not the file. The refused password must be gone from there
    // too, or the next SaveFile() would write it.
    ASSERT_TRUE(setup->GetStringNodeValue("Security|Login|SysPassword", inForce));
    EXPECT_EQ(inForce, "804719");
    EXPECT_EQ(widget::LogInSession::cur_pas, "804719");
  });
}

}  // namespace
