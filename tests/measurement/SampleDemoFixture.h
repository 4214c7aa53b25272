// The demonstration run's fixture: a fresh root with the demonstration's
// screens and callbacks, the bus recorder, and helpers that tick the run
// timer by hand and read the screens.
#pragma once

#include "PatientTabFixture.h"

#include <FL/Fl_Box.H>

#include <chrono>
#include <cmath>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "MeasureCommon.h"
#include "MwLabel.h"
#include "PatientInfoEdit.h"
#include "QuvoMwBrowser.h"
#include "QuvoProgress.h"
#include "SampleFunction.h"
#include "UIManager.h"
#include "UnitTranslate.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"

namespace demo_test {

using namespace tab_test;
using quvo_test::InChild;
using SD = function::SampleDemo;

// The stage screens' names are appended to this, and Shown() is compared with the joined path. It
// is a path as the program sees it, which root_ also takes in Read() and Write().
const std::string kDir = "/home/quvo/etc/GUIxml/Demo/SampleDemo/";
// The UTF-8 bytes of the down arrow, U+2193, which the result row puts straight after a value
// marked as low.
const std::string kDown = "\xE2\x86\x93";
// The message ids the recorder keeps. The ones the tests send themselves (72, 73 and 233) are not
// listed, so rec_ holds only what the demonstration posted in answer.
const std::vector<int> kPosted = {50, 74, 75, 76, 77, 79, 160, 161, 162, 163, 171, 172, 228, 254, 275, 285};

inline SampleData* Sample() { return YOZ::CYozSingleton<SampleData>::Instance(); }
inline std::string Tr(const std::string& id) { return YOZ::CLanguageManager::GetStringByID(id); }

// Posts and dispatches in one call, so the handlers have already run when it returns and a test
// can check the state on its next line.
inline void Send(int id) {
  YOZ::CYozMessageCenter::SendMessage(id, 0, nullptr);
  YOZ::CYozMessageCenter::DispatchPending();
}

// One tick by hand, with no real one left pending; its posts are handled.
inline void Tick() {
  // _Timer re-arms itself, so the timeout is removed both before and after the call by hand.
  // Otherwise Fl::wait() below could fire a real tick and function::time would advance by two.
  Fl::remove_timeout(SD::_Timer, nullptr);
  SD::_Timer(nullptr);
  Fl::remove_timeout(SD::_Timer, nullptr);
  YOZ::CYozMessageCenter::DispatchPending();
  Fl::wait(0.0);
}

// Browser lines count from 1. A null list gives no rows and a null line gives an empty string, so
// callers can pass the result of a failed dynamic_cast.
inline std::vector<std::string> Rows(widget::QuvoMwBrowser* list) {
  std::vector<std::string> rows;
  if (list == nullptr) return rows;
  for (int i = 1; i <= list->size(); ++i) rows.push_back(list->text(i) ? list->text(i) : "");
  return rows;
}
inline bool Has(const std::vector<std::string>& rows, const std::string& row) {
  for (const std::string& r : rows)
    if (r == row) return true;
  return false;
}
inline bool Begins(const std::vector<std::string>& rows, const std::string& head) {
  for (const std::string& r : rows)
    if (r.compare(0, head.size(), head) == 0) return true;
  return false;
}

// Takes the last child of the current window as the stage label. "<no screen>" means there is no
// window or an empty one, while "" means that the last child is no box or has no text yet.
inline std::string StageLabel() {
  Fl_Window* win = window::win;
  if (win == nullptr || win->children() == 0) return "<no screen>";
  Fl_Box* box = dynamic_cast<Fl_Box*>(win->child(win->children() - 1));
  return box && box->label() ? box->label() : "";
}

class SampleDemoTest : public ::testing::Test {
 protected:
  SampleDemoTest() : root_(true) {}
  // Callbacks are registered by the names the screens use, before any demonstration screen is
  // loaded. An empty field list leaves every patient field off, so the run skips the patient
  // screen; {"*"} brings it up.
  void Begin(const std::vector<std::string>& fields = {}) {
    Start(root_);
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/'));
    widget::WidgetCallBack::add_xml_widget_cb("InputPatientInfo", PatientInfoEdit::InputPatientInfo);
    widget::WidgetCallBack::add_xml_widget_cb("SampleDemoConfirmInfoCB", SD::SampleDemoConfirmInfoCB);
    widget::WidgetCallBack::add_xml_widget_cb("cancel_demo_sample", SD::DemoLoadMainUICB);
    widget::WidgetCallBack::add_xml_widget_cb("sample_demo_result_home", SD::DemoLoadMainUICB);
    widget::WidgetCallBack::add_xml_widget_cb("load_demo_insert", SD::SampleDemoScanCardBarCodeCB);
    widget::WidgetCallBack::add_xml_widget_cb("sample_demo_print", SD::SampleDemoResultPrintCB);
    Operator("demo");
    Switch(fields);
    // The state and the flag are statics that belong to no fixture object, so they are set here to
    // the values of an idle demonstration.
    SD::_m_iState = 0;
    function::PatientInfoDisplayingOff = true;
    screens_.reset(new UIManager());
    demo_.reset(new SD());
    rec_.reset(new quvo_test::MessageRecorder(kPosted));
  }
  std::string Shown() { return UIManager::get_cur_ui_file(); }
  void Show() {
    if (window::win) window::win->show();
    quvo_test::Settle();
  }
  // Barcode accepted and card in: the run starts at t = 0 with its real timer
  // removed, so that the test drives the ticks.
  void CardIn() {
    // 233 takes the state to 2 and 72 is accepted only from there, so the order matters. The
    // second message starts the timer at 0.
    Send(233);
    Send(72);
    Fl::remove_timeout(SD::_Timer, nullptr);
    Show();
  }
  // Ticks until function::time reaches t.
  void TickTo(int t) {
    while (function::time < t) Tick();
  }
  // Keeps the stage messages in the order they came. A whole run gives 74, 75, 76, 77, 79.
  std::vector<int> Stages() {
    std::vector<int> ids;
    for (int id : rec_->Ids())
      if (id >= 74 && id <= 79) ids.push_back(id);
    return ids;
  }
  // Finds a list by position: child 1 of the window holds the tabs, and each tab has its list as
  // child 0. Tab 0 is measured, 1 calculated, 2 calibration. Any missing step gives null, which
  // Rows() reads as no rows.
  widget::QuvoMwBrowser* ResultList(int tab) {
    Fl_Group* tabs = window::win && window::win->children() > 1 ? dynamic_cast<Fl_Group*>(window::win->child(1)) : nullptr;
    Fl_Group* g = tabs && tabs->children() > tab ? dynamic_cast<Fl_Group*>(tabs->child(tab)) : nullptr;
    return g && g->children() > 0 ? dynamic_cast<widget::QuvoMwBrowser*>(g->child(0)) : nullptr;
  }
  // Members are destroyed in reverse order, so the recorder, the demonstration and the screens go
  // before the hook and the root they were used with.
  quvo_test::TempRoot root_;
  quvo_test::BoxHook hook_;
  std::unique_ptr<UIManager> screens_;
  std::unique_ptr<SD> demo_;
  std::unique_ptr<quvo_test::MessageRecorder> rec_;
};

}  // namespace demo_test
