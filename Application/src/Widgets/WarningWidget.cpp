#include "WarningWidget.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_PNG_Image.H>

#include <algorithm>
#include <vector>

#include "TextWrap.h"
#include "CFontManager.h"
#include "CYozSingleton.h"
#include "CYozMessageCenter.h"
#include "HostPath.h"

namespace {

const char kPicsCommon[] = "/home/quvo/pics/Common/";
const char kButtonPicture[] = "/home/quvo/pics/Common/MessageButton.png";

// The boxes waiting for their answer, the innermost last (GUI thread only).
std::vector<const WarningWidget*> g_waiting;

#if defined(QUVO_BOX_HOOK)
WarningWidget::AnswerHook g_hook = nullptr;
void* g_hookData = nullptr;
#endif

// A picture that cannot be read draws nothing; the box works without it.
Fl_PNG_Image* LoadPicture(const std::string& logical) {
  return new Fl_PNG_Image(host::Resolve(logical).c_str());
}

}  // namespace

std::string WarningWidget::IconPathOf(int kind) {
  const char* name = "MessageError.png";
  switch (kind) {
    case kSuccess: name = "MessageSuccess.png"; break;
    case kQuestion: name = "MessageQuestion.png"; break;
    case kWarn: name = "MessageWarn.png"; break;
    default: break;
  }
  return std::string(kPicsCommon) + name;
}

WarningWidget::WarningWidget(std::string text, std::string exit_text, std::string ok_text, int kind)
    : PopUpWindow(100, 100, 600, 250) {
  _SetupClient(std::move(text), std::move(exit_text), std::move(ok_text), kind);
  _Run();
}

WarningWidget::WarningWidget(std::string text, std::string exit_text, std::string ok_text, int kind,
                             int wait_after_press)
    : PopUpWindow(100, 100, 600, 250), _wait_after_press(wait_after_press) {
  _SetupClient(std::move(text), std::move(exit_text), std::move(ok_text), kind);
  _Run();
}

WarningWidget::WarningWidget(std::string text, std::string exit_text, std::string ok_text, int kind,
                             PoctMessage first, PoctMessage second)
    : PopUpWindow(100, 100, 600, 250) {
  _kind = kind;
  _SetupClient(std::move(text), std::move(exit_text), std::move(ok_text), IconPathOf(kind), first,
               second);
  _Run();
}

WarningWidget::WarningWidget(std::string text, std::string exit_text, std::string ok_text,
                             std::string icon_path)
    : PopUpWindow(100, 100, 600, 250) {
  _kind = -1;
  _SetupClient(std::move(text), std::move(exit_text), std::move(ok_text), std::move(icon_path),
               kNoMessage, kNoMessage);
  _Run();
}

WarningWidget::WarningWidget(std::string text, std::string exit_text, std::string ok_text)
    : PopUpWindow(100, 100, 600, 250) {
  _SetupClient(std::move(text), std::move(exit_text), std::move(ok_text), kError);
  _Run();
}

void WarningWidget::_SetupClient(std::string text, std::string exit_text, std::string ok_text,
                                 int kind) {
  _kind = kind;
  _SetupClient(std::move(text), std::move(exit_text), std::move(ok_text), IconPathOf(kind),
               kNoMessage, kNoMessage);
}

void WarningWidget::_SetupClient(std::string text, std::string exit_text, std::string ok_text,
                                 std::string icon_path, PoctMessage first, PoctMessage second) {
  _message1 = first;
  _message2 = second;
  _icon_path = icon_path;
  _ok_text = ok_text;
  _has_exit = !exit_text.empty();
  widget::UsePopUpScheme();
  Fl_Font font = static_cast<Fl_Font>(YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->GetDefaultFont());

  begin();
  _icon_image = LoadPicture(icon_path);
  _icon_box = new Fl_Box(270, 50, 60, 60);
  _icon_box->image(_icon_image);

  // Up to three lines between the icon and the buttons: a question that
  // names a record table runs longer than one line.
  _text_box = new Fl_Box(10, 112, 580, 74);
  // Broken into lines here: the toolkit wraps only at blanks, and a Chinese
  // message has none, so it would run past the box's sides.
  _text_box->copy_label(widget::WrapText(text, font, 18, _text_box->w() - 6).c_str());
  _text = text;
  _text_box->labelsize(18);
  _text_box->labelfont(font);
  _text_box->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);

  _button_image = LoadPicture(kButtonPicture);
  auto makeButton = [&](int x, const std::string& label, Fl_Callback* cb) {
    Fl_Button* b = new Fl_Button(x, 190, 100, 35);
    b->copy_label(label.c_str());
    b->box(FL_NO_BOX);
    b->image(_button_image);
    b->align(FL_ALIGN_IMAGE_BACKDROP | FL_ALIGN_CENTER);
    b->labelsize(18);
    b->labelcolor(FL_WHITE);
    b->labelfont(font);
    b->callback(cb, this);
    return b;
  };
  _ok_button = makeButton(320, ok_text, _OkButtonCB);
  _exit_button = makeButton(450, exit_text, _ExitButtonCB);
  if (exit_text.empty()) {
    _ok_button->resize(450, 190, 100, 35);
    _exit_button->hide();
  }
  end();

  set_modal();
  clear_border();
  color(fl_rgb_color(240, 240, 240));
  box(FL_BORDER_BOX);
}

void WarningWidget::show() {
  PopUpWindow::show();
  image(nullptr);
  labeltype(FL_NO_LABEL);
}

bool WarningWidget::_Repeats() const {
  if (_has_exit) return false;
  for (const WarningWidget* up : g_waiting) {
    if (up->_done || up->_has_exit) continue;
    if (up->_text == _text && up->_ok_text == _ok_text && up->_kind == _kind && up->_icon_path == _icon_path &&
        up->_message1 == _message1 && up->_message2 == _message2)
      return true;
  }
  return false;
}

void WarningWidget::_Run() {
  // A repeat of its cause (the next poll, another scan, the same board report)
  // while the box waits: taken in by the box up, as if answered with it.
  if (_Repeats()) {
    _message1 = _message2 = kNoMessage;
    _value = 1;
    _done = true;
    return;
  }
  g_waiting.push_back(this);
#if defined(QUVO_BOX_HOOK)
  if (g_hook) Fl::add_timeout(0.05, _HookTurn, this);
#endif
  _popup();
#if defined(QUVO_BOX_HOOK)
  Fl::remove_timeout(_HookTurn, this);
#endif
  g_waiting.erase(std::remove(g_waiting.begin(), g_waiting.end(), this), g_waiting.end());
}

WarningWidget::~WarningWidget() {
  if (_message2 != kNoMessage) {
    YOZ::CYozMessageCenter::SendMessage(_message2, 0, nullptr);
    _message2 = kNoMessage;
  }
  if (_message1 != kNoMessage) {
    YOZ::CYozMessageCenter::SendMessage(_message1, 0, nullptr);
    _message1 = kNoMessage;
  }
  // The controls are children of the window: taken out before deleting so the
  // group does not delete them a second time.
  auto drop = [this](Fl_Widget*& w) {
    if (!w) return;
    remove(w);
    delete w;
    w = nullptr;
  };
  Fl_Widget* icon = _icon_box;
  Fl_Widget* text = _text_box;
  Fl_Widget* ok = _ok_button;
  Fl_Widget* exit = _exit_button;
  drop(icon);
  drop(text);
  drop(ok);
  drop(exit);
  _icon_box = nullptr;
  _text_box = nullptr;
  _ok_button = nullptr;
  _exit_button = nullptr;
  delete _icon_image;
  _icon_image = nullptr;
  delete _button_image;
  _button_image = nullptr;
}

void WarningWidget::_Press(WarningWidget* box, int value) {
  box->hide();
  // Lets the screen below repaint before the caller goes on with long work.
  if (box->_wait_after_press == 1) Fl::wait(0.1);
  box->_value = value;
  box->_done = true;
}

void WarningWidget::_OkButtonCB(Fl_Widget*, void* data) {
  _Press(static_cast<WarningWidget*>(data), 1);
}

void WarningWidget::_ExitButtonCB(Fl_Widget*, void* data) {
  _Press(static_cast<WarningWidget*>(data), 0);
}

void WarningWidget::_HookTurn(void* data) {
#if defined(QUVO_BOX_HOOK)
  auto* box = static_cast<WarningWidget*>(data);
  if (!g_hook || box->_done) return;
  BoxRecord rec;
  rec.text = box->_text;
  rec.exitText = box->_exit_button->label() ? box->_exit_button->label() : "";
  rec.okText = box->_ok_button->label() ? box->_ok_button->label() : "";
  rec.kind = box->_kind;
  rec.iconPath = box->_icon_path;
  rec.hasExit = box->_exit_button->visible() != 0;
  int answer = g_hook(rec, g_hookData);
  if (box->_done) return;
  if (answer == 1) box->_ok_button->do_callback();
  else if (answer == 0 && rec.hasExit) box->_exit_button->do_callback();
#else
  (void)data;
#endif
}

#if defined(QUVO_BOX_HOOK)
void WarningWidget::SetAnswerHook(AnswerHook hook, void* data) {
  g_hook = hook;
  g_hookData = data;
}
#endif
