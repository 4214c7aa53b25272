// The instrument's log-in screen built from its description file and shown:
// the ID field and the password field are the window's first two children,
// and its buttons reach the log-in code through the named callbacks with the
// screen window as user data.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/x.H>

#include <string>

#include "CLanguageManager.h"
#include "GuiPump.h"
#include "LoaderFixture.h"
#include "MwInput.h"
#include "MwSecretInput.h"
#include "ScreenDump.h"
#include "Screenshot.h"
#include "WidgetCallBack.h"

namespace {

struct Seen {
  int login = 0;
  int scan = 0;
  std::string id;
  std::string password;
};
Seen seen;

void Login(Fl_Widget*, void* data) {
  ++seen.login;
  auto* win = static_cast<Fl_Group*>(data);
  auto* id = dynamic_cast<widget::MwInput*>(win->child(0));
  auto* pw = dynamic_cast<widget::MwSecretInput*>(win->child(1));
  if (id != nullptr) seen.id = id->value();
  if (pw != nullptr) seen.password = pw->value();
}

void Scan(Fl_Widget*, void*) { ++seen.scan; }

using quvo_test::Settle;

TEST(ScreenLoaderLogin, LogInScreenShowsItsFieldsFirst) {
  ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
  widget::WidgetCallBack::add_xml_widget_cb("main_login_match", Login);
  widget::WidgetCallBack::add_xml_widget_cb("start_scan_operator", Scan);

  loader_test::Screen s;
  loader_test::Build(s, "/home/quvo/etc/MainLogin.xml", "");
  ASSERT_TRUE(s.loaded);
  ASSERT_NE(nullptr, s.win);
  EXPECT_EQ(0, s.win->x());
  EXPECT_EQ(0, s.win->y());
  EXPECT_EQ(800, s.win->w());
  EXPECT_EQ(430, s.win->h());
  ASSERT_GE(s.win->children(), 2);
  auto* id = dynamic_cast<widget::MwInput*>(s.win->child(0));
  auto* pw = dynamic_cast<widget::MwSecretInput*>(s.win->child(1));
  ASSERT_NE(nullptr, id);
  ASSERT_NE(nullptr, pw);
  // The stored operator ID of a logged-out instrument is "-1": no value.
  EXPECT_STREQ("", id->value());
  EXPECT_STREQ("", pw->value());

  s.app->loop_run();
  EXPECT_TRUE(s.win->shown());
  EXPECT_FALSE(s.win->border());
  id->value("op42");
  pw->value("secret");
  Settle();
  const std::string shot = quvo_test::SaveScreenshot("screen_loader_login");
  std::printf("screenshot: %s\n%s", shot.c_str(), widget::DumpChildren(s.win).c_str());

  // Every button of the screen carries one of the two log-in callbacks.
  int bound = 0;
  for (int i = 2; i < s.win->children(); ++i) {
    auto* b = dynamic_cast<Fl_Button*>(s.win->child(i));
    if (b == nullptr) continue;
    EXPECT_EQ(static_cast<void*>(s.win), b->user_data());
    b->do_callback();
    ++bound;
  }
  EXPECT_EQ(2, bound);
  EXPECT_EQ(1, seen.login);
  EXPECT_EQ(1, seen.scan);
  EXPECT_EQ("op42", seen.id);
  EXPECT_EQ("secret", seen.password);
  s.win->hide();
}

}  // namespace
