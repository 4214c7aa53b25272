#include "UIManager.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Browser.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "GroupElements.h"
#include "QuvoMwBrowser.h"
#include "QuvoTab.h"
#include "QuvoWindow.h"
#include "ScreenApplication.h"
#include "ValueElements.h"
#include "WaitingWidget.h"
#include "WindowElements.h"
#include "XmlConfig.h"
#include "YozMessageId.h"

widget::Application* UIManager::app = nullptr;
widget::Application* UIManager::_last_app = nullptr;
Fl_Window* UIManager::_last_win = nullptr;
Fl_Group* UIManager::_last_group = nullptr;
widget::MwTabs* UIManager::_last_tab = nullptr;
Fl_Browser* UIManager::_last_browser = nullptr;
std::string UIManager::_cur_ui_file;
std::string UIManager::_last_ui_file;
unsigned int UIManager::_direct_mark = 0;

const char* const UIManager::kConfigMenu = "/home/quvo/etc/GUIxml/Configuration/Config.xml";

namespace {

std::vector<UIManager::ScreenHook>& Hooks() {
  static std::vector<UIManager::ScreenHook> hooks;
  return hooks;
}

// The timers bound to the current screen.
std::vector<std::pair<Fl_Timeout_Handler, void*>>& ScreenTimers() {
  static std::vector<std::pair<Fl_Timeout_Handler, void*>> timers;
  return timers;
}

void EnsureElementClasses() {
  static bool done = false;
  if (done) return;
  widget::RegisterValueElements();
  done = true;
}

// Deletes what a failed build left in the loader's statics; those containers
// belong to no element, so nobody else would.
void DropBuiltContainers() {
  delete widget::Browser::browser;
  widget::Browser::browser = nullptr;
  delete widget::Group::group;
  widget::Group::group = nullptr;
  delete widget::Tab::tab;
  widget::Tab::tab = nullptr;
  delete window::win;
  window::win = nullptr;
  Fl_Group::current(nullptr);
}

}  // namespace

UIManager::UIManager() {
  EnsureElementClasses();
  YOZ::CYozMessageCenter::SubscribeMessage(*this, YOZ::MSG_LOAD_SCREEN);
  YOZ::CYozMessageCenter::SubscribeMessage(*this, YOZ::MSG_SHOW_WAIT_BOX);
}

UIManager::~UIManager() {
  YOZ::CYozMessageCenter::UnsubscribeMessage(*this, YOZ::MSG_LOAD_SCREEN);
  YOZ::CYozMessageCenter::UnsubscribeMessage(*this, YOZ::MSG_SHOW_WAIT_BOX);
  // The screens are the switcher's: the one parked and the one shown go with
  // it (forgetting them lost them), and so do the shown one's timers.
  delete_old_ui();
  save_old_ui();
  delete_old_ui();
  _cur_ui_file.clear();
  for (const auto& t : ScreenTimers()) Fl::remove_timeout(t.first, t.second);
  ScreenTimers().clear();
}

void UIManager::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (message == nullptr) return;
  const char* data = message->GetData();
  const unsigned int length = data != nullptr ? message->GetLength() : 0;
  // The text ends at its NUL or at the payload's end, whichever comes first.
  std::string text;
  if (length > 0) text.assign(data, strnlen(data, length));
  switch (message->GetId()) {
    case YOZ::MSG_LOAD_SCREEN:
      // Queued before a workflow moved on by loading its next screen directly
      // (the stages of a run come in bursts): showing it now would go back.
      if (YOZ::CYozMessageCenter::PostedBefore(*message, _direct_mark)) break;
      _Switch(text);
      break;
    case YOZ::MSG_SHOW_WAIT_BOX:
      _ShowWaitText(text.c_str());
      break;
    default:
      break;
  }
}

void UIManager::_Switch(const std::string& path) {
  save_old_ui();
  if (path.empty()) {
    _cur_ui_file.clear();
    delete_old_ui();
    _ScreenChanged();
    return;
  }
  if (!_Load(path.c_str())) return;
  delete_old_ui();
}

void UIManager::_ShowWaitText(const char* id) {
  WaitingWidget* box = new WaitingWidget(YOZ::CLanguageManager::GetStringByID(id));
  box->flush();
  Fl::wait(0.01);
}

void UIManager::save_old_ui() {
  if (app == nullptr) return;
  _last_app = app;
  _last_win = window::win;
  _last_group = widget::Group::group;
  _last_tab = widget::Tab::tab;
  _last_browser = widget::Browser::browser;
  _last_ui_file = _cur_ui_file;
  app = nullptr;
  window::win = nullptr;
  widget::Group::group = nullptr;
  widget::Tab::tab = nullptr;
  widget::Browser::browser = nullptr;
}

bool UIManager::load_new_ui(const char* path) {
  // Taken first: what the new screen posts while it is built is newer.
  const unsigned int mark = YOZ::CYozMessageCenter::LastSerial();
  if (!_Load(path)) return false;
  // A load nested in this one may have marked a later post already.
  if (_direct_mark == 0 || static_cast<int>(mark - _direct_mark) > 0) _direct_mark = mark;
  return true;
}

bool UIManager::_Load(const char* path) {
  EnsureElementClasses();
  if (path == nullptr) return false;
  // A caller that skipped save_old_ui would otherwise lose the shown screen
  // (and leak it): it is parked here and destroyed once the new one stands.
  const bool parkedHere = app != nullptr;
  if (parkedHere) {
    delete_old_ui();
    save_old_ui();
  }
  const std::string previous = _last_app != nullptr ? _last_ui_file : _cur_ui_file;
  _cur_ui_file = path;
  // A box that is up holds every tap: mapped over it, the new screen would
  // hide it and take the tap meant for its OK, until the box raises itself.
  Fl_Window* box = Fl::modal();
  if (box == _last_win) box = nullptr;
  Fl_Widget_Tracker boxAlive(box);
  Fl_Group::current(nullptr);
  app = new widget::Application();
  if (!app->load(path) || window::win == nullptr) {
    // The old screen stays the current one, visible and usable.
    delete app;
    app = nullptr;
    DropBuiltContainers();
    if (_last_app != nullptr) {
      app = _last_app;
      window::win = static_cast<widget::QuvoWindow*>(_last_win);
      widget::Group::group = _last_group;
      widget::Tab::tab = static_cast<widget::QuvoTab*>(_last_tab);
      widget::Browser::browser = static_cast<widget::QuvoMwBrowser*>(_last_browser);
      _ForgetParked();
    }
    _cur_ui_file = app != nullptr ? previous : std::string();
    return false;
  }
  _range_set_config(path);
  app->loop_run();
  // Raised at once, in the same output to the display as the new screen's
  // mapping, so no tap and no picture can find the box beneath it.
  if (box != nullptr && !boxAlive.deleted() && box != window::win && box->shown()) box->show();
  if (parkedHere) delete_old_ui();
  _ScreenChanged();
  return true;
}

void UIManager::delete_old_ui() {
  if (_last_app == nullptr) return;
  delete _last_app;
  delete _last_browser;
  delete _last_group;
  delete _last_tab;
  delete _last_win;
  _ForgetParked();
}

void UIManager::_ForgetParked() {
  _last_app = nullptr;
  _last_win = nullptr;
  _last_group = nullptr;
  _last_tab = nullptr;
  _last_browser = nullptr;
  _last_ui_file.clear();
}

std::string UIManager::get_cur_ui_file() { return _cur_ui_file; }

void UIManager::AddScreenHook(ScreenHook hook) {
  if (hook == nullptr || std::find(Hooks().begin(), Hooks().end(), hook) != Hooks().end()) return;
  Hooks().push_back(hook);
}

void UIManager::RemoveScreenHook(ScreenHook hook) {
  Hooks().erase(std::remove(Hooks().begin(), Hooks().end(), hook), Hooks().end());
}

void UIManager::AddScreenTimeout(double seconds, Fl_Timeout_Handler callback, void* data) {
  if (callback == nullptr) return;
  Fl::add_timeout(seconds, callback, data);
  for (const auto& t : ScreenTimers()) {
    if (t.first == callback && t.second == data) return;
  }
  ScreenTimers().emplace_back(callback, data);
}

void UIManager::_ScreenChanged() {
  std::vector<std::pair<Fl_Timeout_Handler, void*>> timers;
  timers.swap(ScreenTimers());
  for (const auto& t : timers) Fl::remove_timeout(t.first, t.second);
  // A hook may add or remove hooks: the list is walked as it stood.
  const std::vector<ScreenHook> hooks = Hooks();
  const std::string path = _cur_ui_file;
  for (ScreenHook hook : hooks) hook(path);
}

void UIManager::_range_set_config(const char* path) {
  if (path == nullptr || std::strcmp(path, kConfigMenu) != 0) return;
  widget::MwTabs* tabs = widget::Tab::tab;
  if (tabs == nullptr || tabs->children() == 0) return;
  const int page = XmlConfig::config_page2 == 1 && tabs->children() > 1 ? 1 : 0;
  tabs->value(tabs->child(page));
}
