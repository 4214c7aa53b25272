#include "DiagnoseFunction.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DebugModule.h"
#include "HostClock.h"
#include "MeasureCommon.h"
#include "NetThread.h"
#include "QuvoMwBrowser.h"
#include "QuvoWindow.h"
#include "UIManager.h"
#include "WarningWidget.h"
#include "WindowElements.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace function {

namespace {

// Taken from the bus, in this order.
const int kMessages[] = {261, 262, 263, 264, 265, 267, 266, 243, 273, 270, 271, 312, 251, 274, 138, 314};

using YOZ::shortcuts::Post;

}  // namespace

const char* const DiagnoseFunction::kScreen = "/home/quvo/etc/GUIxml/Configuration/Diagnose.xml";
const char* const DiagnoseFunction::kScreenCh = "/home/quvo/etc/GUIxml/Configuration/DiagnoseCh.xml";

Fl_Window* DiagnoseFunction::_win_wait = nullptr;
int DiagnoseFunction::_m_iPowerQueryCnt = 0;
int DiagnoseFunction::browser_width1[] = {340, 0};
int DiagnoseFunction::browser_width2[] = {210, 130, 0};
int DiagnoseFunction::browser_width3[] = {180, 160, 0};

DiagnoseFunction::DiagnoseFunction() {
  for (int id : kMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
  UIManager::AddScreenHook(&DiagnoseFunction::ScreenShown);
  NetThread::SetServiceExport(&DiagnoseFunction::DiagnoseExport);
}

DiagnoseFunction::~DiagnoseFunction() {
  UIManager::RemoveScreenHook(&DiagnoseFunction::ScreenShown);
  NetThread::SetServiceExport(nullptr);
  for (int id : kMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

bool DiagnoseFunction::IsServiceScreen(const std::string& path) { return path == kScreen || path == kScreenCh; }

void DiagnoseFunction::ScreenShown(const std::string& path) {
  device::DebugModule::SetServiceMode(IsServiceScreen(path));
  if (path == kAboutScreen) {
    ShowAboutVersions();
    Post(220);
  }
}

void DiagnoseFunction::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (message == nullptr) return;
  char* data = message->GetData();
  const unsigned int length = data != nullptr ? message->GetLength() : 0;
  const unsigned char byte0 = length > 0 ? static_cast<unsigned char>(data[0]) : 0;
  switch (message->GetId()) {
    case 138:
      if (length >= 2) _AnalyzeInstrumentState(byte0 + 256 * static_cast<unsigned char>(data[1]));
      break;
    case 243:
      _DisplaySystemID(data, length);
      break;
    case 251:
      UpdateMainboardVersion();
      break;
    case 261:
      if (IsServiceScreen(UIManager::get_cur_ui_file())) {
        _DisplayAnalogVersion();
      } else {
        _DisplaySwVersion();
        if (UIManager::get_cur_ui_file() == kAboutScreen) ShowAboutVersions();
      }
      break;
    case 262:
      _DisplayAnalogInfo();
      break;
    case 263:
      if (length >= 1) _DisplayValveResult(byte0);
      break;
    case 264:
      if (length >= 1) _DisplayPumpResult(byte0);
      break;
    case 265:
      if (length >= 1) _DisplayInterSimulatorResult(byte0);
      break;
    case 266:
      _ShowProgress();
      break;
    case 267:
      // The record's fields lie in its first 21 bytes; a shorter one is no record.
      if (length >= 21) {
        _KeepPowerVersion(data);
        if (UIManager::get_cur_ui_file() == kAboutScreen)
          ShowAboutVersions();
        else
          _DisplayPowerInfo(data);
      }
      break;
    case 270:
      _UpdateFinished(true);
      break;
    case 271:
      _UpdateFinished(false);
      break;
    case 273:
      if (length >= 1) _UpdateProgress(byte0);
      break;
    case 274: {
      const bool stored = length >= 1 && byte0 == 1;
      WarningWidget box(YOZ::CLanguageManager::GetStringByID(stored ? "BurnCaliDataSucceed" : "BurnCaliDataFailed"),
                        "", YOZ::CLanguageManager::GetStringByID("OK"), stored ? 0 : 3);
      break;
    }
    case 312:
      if (length > 0) SaveOriginalData(data, static_cast<int>(length));
      break;
    case 314:
      if (length > 0) _AnswerMacTool(data, length);
      break;
    default:
      break;
  }
}

widget::QuvoMwBrowser* DiagnoseFunction::_ResultList(Fl_Widget* button) {
  Fl_Group* parent = button != nullptr ? button->parent() : static_cast<Fl_Group*>(window::win);
  if (parent == nullptr || parent->children() < 2) return nullptr;
  return dynamic_cast<widget::QuvoMwBrowser*>(parent->child(1));
}

widget::QuvoMwBrowser* DiagnoseFunction::_PrepareList(Fl_Widget* button, int* widths) {
  widget::QuvoMwBrowser* list = _ResultList(button);
  if (list == nullptr) return nullptr;
  list->clear();
  list->colsepcolor(255);
  list->column_widths(widths);
  list->redraw();
  return list;
}

void DiagnoseFunction::_ShowWaitingWin(std::string textId) {
  const int font = YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont();
  YOZ::CYozMessageCenter::SendMessage(171, 0, nullptr);
  Fl_Group::current(nullptr);
  auto* win = new widget::QuvoWindow(150, 100, 500, 250);
  _win_wait = win;
  auto* box = new Fl_Box(100, 100, 300, 40);
  box->copy_label(YOZ::CLanguageManager::GetStringByID(textId).c_str());
  box->labelfont(font);
  box->labelsize(18);
  win->end();
  win->box(FL_BORDER_BOX);
  win->color(fl_rgb_color(240, 240, 240));
  win->set_modal();
  win->clear_border();
  widget::ShowFramed(win);
}

void DiagnoseFunction::_HideWaitingWin() {
  YOZ::CYozMessageCenter::SendMessage(172, 0, nullptr);
  if (_win_wait != nullptr) delete _win_wait;
  _win_wait = nullptr;
}

void DiagnoseFunction::_DeactiveAllWidget() {
  if (window::win == nullptr) return;
  Fl_Group* w = static_cast<Fl_Group*>(window::win);
  for (int i = 0; i < w->children(); ++i) w->child(i)->deactivate();
}

void DiagnoseFunction::_ActiveAllWidget() {
  if (window::win == nullptr) return;
  Fl_Group* w = static_cast<Fl_Group*>(window::win);
  for (int i = 0; i < w->children(); ++i) w->child(i)->activate();
}

namespace {
void TimeOutBox() {
  WarningWidget box(YOZ::CLanguageManager::GetStringByID("DiagnoseTimeOut"), "",
                    YOZ::CLanguageManager::GetStringByID("OK"), 2);
}
}  // namespace

void DiagnoseFunction::_AnalogInfoTimeOutTimer(void*) {
  _ActiveAllWidget();
  TimeOutBox();
}

void DiagnoseFunction::_PowerInfoTimeOutTimer(void*) {
  if (_m_iPowerQueryCnt == 0) {
    _m_iPowerQueryCnt = 1;
    YOZ::CYozMessageCenter::SendMessage(220, 0, nullptr);
    UIManager::AddScreenTimeout(1.5, _PowerInfoTimeOutTimer, nullptr);
    return;
  }
  _m_iPowerQueryCnt = 0;
  _ActiveAllWidget();
  TimeOutBox();
}

void DiagnoseFunction::_TimeOutTimer(void*) {
  _HideWaitingWin();
  TimeOutBox();
}

std::string DiagnoseFunction::_CreatRandomMac(std::string id) {
  std::srand(static_cast<unsigned int>(host::Clock::Now()));
  unsigned int first = static_cast<unsigned int>(std::rand());
  std::string digits;
  for (char ch : id) {
    if (ch >= '0' && ch <= '9' && digits.size() < 9) digits += ch;
  }
  std::srand(digits.empty() ? 0u : static_cast<unsigned int>(std::strtoul(digits.c_str(), nullptr, 10)));
  unsigned int second = static_cast<unsigned int>(std::rand());
  char text[32];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", 0x08u, first & 0xffu, (first >> 8) & 0xffu,
                second & 0xffu, (second >> 8) & 0xffu, (second >> 16) & 0xffu);
  return text;
}

}  // namespace function
