#include "ButtonElements.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>

#include <cstring>
#include <string>

#include "CQuvoImageTextButton.h"
#include "QuvoChangColorButton.h"
#include "QuvoCheckButton.h"
#include "QuvoRadioButton.h"
#include "ScreenElementSupport.h"
#include "ScreenVocabulary.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"

namespace widget {

namespace {

constexpr Fl_Color kNavFace = kScreenGrey;
constexpr Fl_Align kBackdrop = FL_ALIGN_IMAGE_BACKDROP;
constexpr Fl_Align kNavAlign =
    FL_ALIGN_IMAGE_BACKDROP | FL_ALIGN_TEXT_OVER_IMAGE | FL_ALIGN_INSIDE | FL_ALIGN_RIGHT;

bool Begins(const char* text, const char* prefix) {
  return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void SetTranslatedLabel(Fl_Widget* w, const char* id) { w->copy_label(Translate(id).c_str()); }

// The star rule of the round and check boxes: '*' first means no label at all.
void SetStarLabel(Fl_Widget* w, const char* id) {
  if (id != nullptr && id[0] == '*') return;
  SetTranslatedLabel(w, id);
}

void ApplyOnOff(Fl_Button* b, const std::string& xmlconfig) {
  int state;
  if (!xmlconfig.empty() && ReadOnOffSetting(xmlconfig, state)) b->value(state);
}

}  // namespace

void LayoutNavigationLabel(Fl_Widget* b) {
  if (b == nullptr || b->label() == nullptr) return;
  char buffer[128];
  std::strncpy(buffer, b->label(), sizeof(buffer) - 1);
  buffer[sizeof(buffer) - 1] = '\0';
  fl_font(b->labelfont(), b->labelsize());
  int w0 = 0, h0 = 0;
  fl_measure(buffer, w0, h0, 0);
  const int target = (w0 + 85) / 2;
  int width = w0;
  std::size_t len = std::strlen(buffer);
  while (width < target && len < sizeof(buffer) - 1) {
    buffer[len++] = ' ';
    buffer[len] = '\0';
    int hh = 0;
    width = 0;
    fl_measure(buffer, width, hh, 0);
  }
  b->copy_label(buffer);
}

// ---- button ----

Button::~Button() {
  delete button_;
  button_ = nullptr;
  delete picture_;
  picture_ = nullptr;
}

void Button::find_callback(const char* name, Fl_Widget* w, void* data) {
  WidgetCallBack::back(w, data, name);
}

void Button::box_type(Fl_Widget* w) { ApplyBoxType(w, box, BoxTable::kShared); }

bool Button::create(const char*) {
  kept_.Keep(this);
  picture_ = LoadScreenImage(image);
  button_ = new Fl_Button(x, y, w, h);
  SetTranslatedLabel(button_, text);
  button_->labelsize(labelsize);
  button_->labelfont(labelfont);
  button_->box(FL_RFLAT_BOX);
  button_->align(kBackdrop);
  button_->image(picture_);
  box_type(button_);
  find_callback(callback, button_, window::win);

  const int c = static_cast<int>(color);
  if (c == -1) {
    button_->color(kButtonLight);
  } else if (c == 0) {
    button_->selection_color(kWhite);
    button_->color(kPanelGrey);
  } else {
    button_->selection_color(kWhite);
    button_->color(color);
  }

  if (position == 1) {
    button_->align(FL_ALIGN_INSIDE);
  } else if (position == 0) {
    button_->labelcolor(kWhite);
    button_->align(kBackdrop);
    if (Begins(text, "Enter") || Begins(text, "save") || Begins(text, "up")) {
      button_->copy_label("");
      button_->box(FL_RFLAT_BOX);
      button_->color(kNavFace);
    }
  }

  if (Begins(text, "ButtonOK") || Begins(text, "ButtonCancel") || Begins(text, "ButtonReturn") ||
      Begins(text, "ButtonHome")) {
    button_->align(kNavAlign);
    button_->labelcolor(FL_FOREGROUND_COLOR);
    button_->box(FL_RFLAT_BOX);
    button_->color(kNavFace);
    LayoutNavigationLabel(button_);
  }
  return true;
}

// ---- state button ----

Fl_Button* StateButton::active_button = nullptr;

StateButton::~StateButton() {
  if (active_button == button_) active_button = nullptr;
  delete button_;
  button_ = nullptr;
  delete picture_;
  picture_ = nullptr;
}

void StateButton::find_callback(const char* name, Fl_Widget* w, void* data) {
  WidgetCallBack::back(w, data, name);
}

bool StateButton::create(const char*) {
  kept_.Keep(this);
  picture_ = LoadScreenImage(image);
  button_ = new Fl_Button(x, y, w, h);
  active_button = button_;
  SetTranslatedLabel(button_, text);
  button_->labelsize(labelsize);
  button_->labelcolor(kWhite);
  button_->labelfont(labelfont);
  button_->deactivate();
  button_->align(kBackdrop);
  button_->image(picture_);
  find_callback(callback, button_, window::win);
  return true;
}

// ---- hover-colour button ----

ChangeColorButton::~ChangeColorButton() {
  delete button_;
  button_ = nullptr;
  delete picture_;
  picture_ = nullptr;
}

void ChangeColorButton::find_callback(const char* name, Fl_Widget* w, void* data) {
  WidgetCallBack::back(w, data, name);
}

bool ChangeColorButton::create(const char*) {
  kept_.Keep(this);
  picture_ = LoadScreenImage(up_image);
  button_ = new QuvoChangColorButton(x, y, w, h, "");
  SetTranslatedLabel(button_, text);
  button_->labelsize(labelsize);
  button_->labelfont(labelfont);
  button_->box(FL_RFLAT_BOX);
  button_->align(FL_ALIGN_INSIDE);
  button_->image(picture_);
  button_->color(color != 0 ? static_cast<Fl_Color>(color) : kPanelGrey);
  find_callback(callback, button_, window::win);
  return true;
}

// ---- check button ----

CheckButton::~CheckButton() {
  delete toggle_;
  toggle_ = nullptr;
  delete check_;
  check_ = nullptr;
}

Fl_Widget* CheckButton::widget() const {
  if (toggle_ != nullptr) return toggle_;
  return check_;
}

void CheckButton::find_callback(const char* name, Fl_Widget* w) {
  WidgetCallBack::back(w, nullptr, name);
}

bool CheckButton::create(const char*) {
  kept_.Keep(this);
  if (Begins(checktype, "button")) {
    const char* off = ScreenPathAllowed(up_image) ? up_image : nullptr;
    const char* on = ScreenPathAllowed(down_image) ? down_image : nullptr;
    toggle_ = new QuvoCheckButton(x, y, w, h, "", off, on);
    SetTranslatedLabel(toggle_, text);
    toggle_->align(kBackdrop);
    toggle_->box(FL_RFLAT_BOX);
    find_callback(callback, toggle_);
    toggle_->labelsize(labelsize != 0 ? labelsize : 18);
    toggle_->labelfont(labelfont);
    if (labelcolor != 0) toggle_->labelcolor(labelcolor);
    ApplyOnOff(toggle_, xmlconfig);
  } else if (Begins(checktype, "box")) {
    check_ = new Fl_Check_Button(x, y, w, h, "");
    SetStarLabel(check_, text);
    find_callback(callback, check_);
    check_->labelsize(18);
    // The language's face: the toolkit's own has no Chinese glyphs.
    check_->labelfont(labelfont);
    ApplyOnOff(check_, xmlconfig);
    ApplyActivity(check_, activecfg);
  }
  return true;
}

// ---- round button ----

RoundButton::~RoundButton() {
  delete button_;
  button_ = nullptr;
}

void RoundButton::find_callback(const char* name, Fl_Widget* w) {
  WidgetCallBack::back(w, nullptr, name);
}

bool RoundButton::create(const char*) {
  kept_.Keep(this);
  button_ = new Fl_Round_Button(x, y, w, h, "");
  SetStarLabel(button_, text);
  button_->type(FL_RADIO_BUTTON);
  button_->down_box(FL_ROUND_DOWN_BOX);
  button_->labelsize(labelsize);
  button_->labelfont(labelfont);
  ApplyOnOff(button_, xmlconfig);
  find_callback(callback, button_);
  return true;
}

// ---- picture radio button ----

RadioButton::~RadioButton() {
  delete button_;
  button_ = nullptr;
}

void RadioButton::find_callback(const char* name, Fl_Widget* w) {
  WidgetCallBack::back(w, nullptr, name);
}

bool RadioButton::create(const char*) {
  kept_.Keep(this);
  const char* off = ScreenPathAllowed(up_image) ? up_image : nullptr;
  const char* on = ScreenPathAllowed(down_image) ? down_image : nullptr;
  button_ = new QuvoRadioButton(x, y, w, h, "", off, on);
  SetTranslatedLabel(button_, text);
  button_->align(FL_ALIGN_IMAGE_BACKDROP | FL_ALIGN_INSIDE);
  button_->box(FL_RFLAT_BOX);
  find_callback(callback, button_);
  if (labelsize != 0) button_->labelsize(labelsize);
  button_->labelfont(labelfont);
  if (labelcolor != 0) button_->labelcolor(labelcolor);
  if (xmlconfig == "1") {
    button_->value(1);
  } else if (xmlconfig == "0") {
    button_->value(0);
  } else {
    ApplyOnOff(button_, xmlconfig);
  }
  return true;
}

// ---- picture button with centred text ----

CImageTextButton::~CImageTextButton() {
  delete button_;
  button_ = nullptr;
  delete picture_;
  picture_ = nullptr;
}

void CImageTextButton::find_callback(const char* name, Fl_Widget* w, void* data) {
  WidgetCallBack::back(w, data, name);
}

bool CImageTextButton::create(const char*) {
  kept_.Keep(this);
  picture_ = LoadScreenImage(image);
  button_ = new CQuvoImageTextButton(x, y, w, h);
  button_->labelsize(labelsize);
  button_->labelcolor(FL_FOREGROUND_COLOR);
  button_->labelfont(labelfont);
  button_->box(FL_RFLAT_BOX);
  button_->align(kNavAlign);
  button_->color(kNavFace);
  button_->image(picture_);
  SetTranslatedLabel(button_, text);
  button_->LayoutText(minimum, maximum);
  find_callback(callback, button_, window::win);
  return true;
}

}  // namespace widget
