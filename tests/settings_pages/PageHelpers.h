// What the settings-page GUI tests share: loading a screen through the bus,
// finding a page's parts by their fixed places, photographs, real pointer
// clicks under Xvfb, and the settings file as it was saved.
#pragma once

#include <gtest/gtest.h>

#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <cstdlib>
#include <string>

#include "CXmlConfig.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "NavFixture.h"
#include "QuvoWindow.h"
#include "Screenshot.h"
#include "UIManager.h"
#include "WindowElements.h"
#include "XmlConfig.h"
#include "XmlDocuments.h"
#include "YozMessageId.h"

namespace page_test {

const std::string kSavedSettings = "/home/quvo/data/SysSetup.xml";

// Asks for a screen the way the application does (message 50).
inline void Post(const std::string& path) {
  YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_LOAD_SCREEN, static_cast<unsigned int>(path.size() + 1),
                                      path.c_str());
}

// The screen is the current one and its window is on the display.
inline bool Showing(const std::string& path) {
  return UIManager::get_cur_ui_file() == path && window::win != nullptr && nav_test::Mapped(window::win);
}

// The i-th child of a group (null when there is none).
inline Fl_Widget* Child(Fl_Widget* parent, int i) {
  Fl_Group* g = parent != nullptr ? parent->as_group() : nullptr;
  return g != nullptr && i >= 0 && i < g->children() ? g->child(i) : nullptr;
}

// A picture of the display once everything is drawn.
inline void Shot(const std::string& name) {
  nav_test::Settle(15);
  quvo_test::SaveScreenshot(name);
}

inline SysSetup* Settings() { return YOZ::CYozSingleton<SysSetup>::Instance(); }

// What the saved settings file holds (read afresh, not through the singleton).
inline std::string Saved(const std::string& path) {
  CXmlConfig doc(kSavedSettings);
  std::string text = "<missing>";
  if (!doc.GetStringNodeValue(path, text)) text = "<missing>";
  return text;
}
inline int SavedOption(const std::string& path) {
  CXmlConfig doc(kSavedSettings);
  int index = -99;
  if (!doc.GetCurOptIndex(path, index)) index = -99;
  return index;
}

// A real click `dx` pixels into a widget at its middle height: the pointer
// arrives first (entering the window), then the click.
inline void ClickInto(Fl_Widget* w, int dx) {
  ASSERT_NE(w, nullptr);
  nav_test::Settle(3);
  const int x = w->window()->x_root() + w->x() + dx;
  const int y = w->window()->y_root() + w->y() + w->h() / 2;
  const std::string move = "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y);
  ASSERT_EQ(0, std::system(move.c_str()));
  nav_test::Settle(5);
  ASSERT_EQ(0, std::system("xdotool click 1"));
  nav_test::Settle(5);
}
// Near the left edge, where a button's label or a round button's dot is.
inline void Click(Fl_Widget* w) { ClickInto(w, 12); }
// At the middle.
inline void ClickCentre(Fl_Widget* w) {
  ASSERT_NE(w, nullptr);
  ClickInto(w, w->w() / 2);
}

}  // namespace page_test
