// One instrument root (the repository's tree staged) for a whole test program:
// the settings documents are process-wide singletons, so their files must stay
// where they were first read. Helpers pump the toolkit and the bus until a
// condition holds, and tell whether a window is mapped on the X display.
#pragma once

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <functional>
#include <memory>
#include <string>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "TempRoot.h"

namespace nav_test {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    root_.reset(new quvo_test::TempRoot(true));
    // The working settings start as the factory copy unless a program asks for
    // its own before the first read.
    root_->Write("/home/quvo/data/SysSetup.xml",
                 settings.empty() ? root_->Read("/home/quvo/etc/SysSetup.xml") : settings);
    root_->Write("/home/quvo/data/SampleData.xml", root_->Read("/home/quvo/etc/SampleData.xml"));
    fl_open_display();
    YOZ::YozInit("");
    YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|');
  }
  void TearDown() override { root_.reset(); }
  static quvo_test::TempRoot& root() { return *root_; }
  static inline std::string settings;

 private:
  static inline std::unique_ptr<quvo_test::TempRoot> root_;
};

inline ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new Environment());

// Runs the toolkit (and with it the bus channel) until done() holds; gives up
// after a bounded number of passes so a broken case fails instead of hanging.
inline bool PumpUntil(const std::function<bool()>& done, int passes = 400) {
  for (int i = 0; i < passes; ++i) {
    YOZ::CYozMessageCenter::DispatchPending();
    Fl::flush();
    if (fl_display) XSync(fl_display, False);
    if (done()) return true;
    Fl::wait(0.01);
  }
  return done();
}

inline void Settle(int passes = 10) {
  for (int i = 0; i < passes; ++i) {
    YOZ::CYozMessageCenter::DispatchPending();
    Fl::flush();
    if (fl_display) XSync(fl_display, False);
    Fl::wait(0.01);
  }
}

inline bool Mapped(Fl_Window* w) {
  if (w == nullptr || !w->shown() || fl_xid(w) == 0) return false;
  XWindowAttributes a;
  if (!XGetWindowAttributes(fl_display, fl_xid(w), &a)) return false;
  return a.map_state == IsViewable;
}

inline std::string Text(const char* s) { return std::string(s, std::string(s).size() + 1); }

}  // namespace nav_test
