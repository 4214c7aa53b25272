#include "WaitingWidget.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>

#include <cstring>

#include "CFontManager.h"
#include "CYozSingleton.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "WarningWidget.h"
#include "YozShortcuts.h"

using namespace YOZ::msgid;

namespace {
const int kCloseMessages[] = {MSG_WAIT_CLOSE_SUCCESS, MSG_WAIT_CLOSE_FAILURE, MSG_WAIT_CLOSE};

using YOZ::shortcuts::Tr;

bool (*g_autoSendBegin)() = nullptr;
void (*g_autoSendEnd)() = nullptr;
}  // namespace

void WaitingWidget::SetAutoSendHooks(bool (*begin)(), void (*end)()) {
  g_autoSendBegin = begin;
  g_autoSendEnd = end;
}

WaitingWidget::WaitingWidget(std::string text)
    : widget::QuvoWindow(100, 100, 600, 250), _text(std::move(text)) {
  _text_box = new Fl_Box(0, 70, 600, 100);
  _text_box->label(_text.c_str());
  _text_box->labelfont(static_cast<Fl_Font>(YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont()));
  _text_box->labelsize(18);
  _text_box->align(FL_ALIGN_CENTER);
  end();
  color(fl_rgb_color(243, 243, 243));
  box(FL_BORDER_BOX);
  set_modal();
  clear_border();
  Fl_Double_Window::show();
  set_modal();
  _close_cb = nullptr;
  for (int id : kCloseMessages) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

WaitingWidget::~WaitingWidget() {
  _close_cb = nullptr;
  for (int id : kCloseMessages) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void WaitingWidget::waiting_timer(void*) {
  { WarningWidget box(Tr("WaitingTimeout"), "", Tr("OK"), WarningWidget::kWarn); }
  YOZ::CYozMessageCenter::SendMessage(MSG_WAIT_CLOSE, 0, nullptr);
}

void WaitingWidget::ArmTimeout(double seconds) {
  Fl::remove_timeout(waiting_timer, nullptr);
  Fl::add_timeout(seconds, waiting_timer, nullptr);
}

WaitingWidget* WaitingWidget::OpenForWorker(std::string text, double timeout) {
  auto* box = new WaitingWidget(std::move(text));
  box->flush();
  Fl::wait(0.01);
  ArmTimeout(timeout);
  return box;
}

bool WaitingWidget::TimeoutArmed() { return Fl::has_timeout(waiting_timer, nullptr) != 0; }

void WaitingWidget::_Close() {
  if (_close_cb) _close_cb();
  delete this;
}

int WaitingWidget::handle(int event) {
  if (!YOZ::IsMsgWidgetEvent(event)) return widget::QuvoWindow::handle(event);
  Fl::remove_timeout(waiting_timer, nullptr);
  YOZ::CYozMessage* msg = YOZ::CYozMessageBox::FetchMessageBox(YOZ::MsgWidgetEventSlot(event));
  if (!msg || _closing) return 1;
  std::string payload;
  if (msg->GetLength() > 0 && msg->GetData())
    payload.assign(msg->GetData(), strnlen(msg->GetData(), msg->GetLength()));
  switch (msg->GetId()) {
    case MSG_WAIT_CLOSE_SUCCESS:
    case MSG_WAIT_CLOSE_FAILURE: {
      _closing = true;
      int kind = msg->GetId() == MSG_WAIT_CLOSE_SUCCESS ? WarningWidget::kSuccess : WarningWidget::kWarn;
      bool quiet = g_autoSendBegin && g_autoSendBegin();
      if (!quiet) {
        WarningWidget result(Tr(payload), "", Tr("OK"), kind);
      }
      _Close();
      if (g_autoSendEnd) g_autoSendEnd();
      return 1;
    }
    case MSG_WAIT_CLOSE:
      _closing = true;
      _Close();
      return 1;
    default:
      return 1;
  }
}
