/*
 * Turns the attributes of a screen element into an FLTK widget: progress bar, slider, number
 * field, date field or image button. RegisterValueElements gives the loader a maker for each
 * element type; after that, create builds and styles the widget from the inherited fields such as
 * text, x, labelsize and callback. Named settings supply start values, and named callbacks are
 * bound through WidgetCallBack. An element owns its widget and any picture it loaded, and its
 * destructor deletes both.
 */
#include "ValueElements.h"

#include <FL/Enumerations.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Window.H>

#include <cstring>
#include <string>

#include "CXmlEditor.h"
#include "CYozSingleton.h"
#include "DateTimeElements.h"
#include "DateTimeWidget.h"
#include "ElementFactory.h"
#include "MwNumInput.h"
#include "QuvoChangImageButton.h"
#include "QuvoProgress.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"
#include "XmlDocuments.h"

namespace widget {

namespace {

// '*' first (or no text at all) means the field shows no label.
bool NoLabel(const char* text) { return text == nullptr || text[0] == '*'; }

// FLTK keeps red, green and blue in the upper three bytes, so this is 240 of each, a light grey.
constexpr Fl_Color kChangeButtonFace = 0xF0F0F000;
constexpr Fl_Align kBandAlign = FL_ALIGN_IMAGE_BACKDROP | FL_ALIGN_INSIDE | FL_ALIGN_BOTTOM;
// Without an edge bit FLTK centres the label, which is the only difference from kBandAlign.
constexpr Fl_Align kCentredBackdrop = FL_ALIGN_IMAGE_BACKDROP | FL_ALIGN_INSIDE;

}  // namespace

void RegisterValueElements() {
  SetElementMaker(GUIwidget::TYPE_PROGRESS, MakeElement<Progress>);
  SetElementMaker(GUIwidget::TYPE_STATIC_WINDOW, MakeElement<Static_window>);
  SetElementMaker(GUIwidget::TYPE_SLIDER, MakeElement<Slider>);
  SetElementMaker(GUIwidget::TYPE_NUMEDITBOX, MakeElement<NumEditbox>);
  SetElementMaker(GUIwidget::TYPE_TREEVIEW, MakeElement<::Treeview>);
  SetElementMaker(GUIwidget::TYPE_DATE, MakeElement<DateEdit>);
  SetElementMaker(GUIwidget::TYPE_CHANGEBUTTON, MakeElement<ChangeButton>);
}

// ---- progress ----

Progress::~Progress() {
  // Still null if create never ran, and deleting null does nothing.
  delete bar_;
  bar_ = nullptr;
}

bool Progress::create(const char*) {
  kept_.Keep(this);
  bar_ = new QuvoProgress(x, y, w, h, "");
  // Translate's result may end with this statement, so the bar takes its own copy of the label.
  if (!NoLabel(text)) bar_->copy_label(Translate(text).c_str());
  bar_->labelsize(labelsize);
  bar_->selection_color(216);
  bar_->labelfont(labelfont);
  bar_->minimum(static_cast<float>(minimum));
  bar_->redraw();
  bar_->maximum(static_cast<float>(maximum));
  bar_->redraw();
  bar_->value(static_cast<float>(prog_value));
  bar_->redraw();
  bar_->box(FL_BORDER_BOX);
  bar_->align(FL_ALIGN_LEFT);
  bar_->Start_Roll();
  return true;
}

// ---- slider ----

const char* const Slider::kPicture = "/home/quvo/pics/backlightlevel2.png";

// The slider goes first because it holds only a pointer to the picture. This must also run before
// the enclosing group is destroyed: an FLTK group deletes its children, and slider_ would then be
// deleted twice.
Slider::~Slider() {
  delete slider_;
  slider_ = nullptr;
  delete picture_;
  picture_ = nullptr;
}

void Slider::find_callback(const char* name, Fl_Widget* widget, void* data) {
  WidgetCallBack::back(widget, data, name);
}

namespace {

// The track is the window's own background under a gradient picture, with no
// box of the slider's: a moved knob would leave its old picture behind, so
// the window redraws the whole track whenever the knob moves.
class TrackSlider : public Fl_Slider {
 public:
  TrackSlider(int x, int y, int w, int h) : Fl_Slider(x, y, w, h) {}
  // Comparing the value before and after the event limits the full redraw to events that really
  // moved the knob; hovering or a click without movement costs nothing extra.
  int handle(int event) override {
    const double before = value();
    const int used = Fl_Slider::handle(event);
    if (value() != before) RedrawTrack();
    return used;
  }
  void RedrawTrack() {
    // Damages just the slider's rectangle in the window. Child coordinates are relative to the
    // window in FLTK, so x() and y() need no conversion. A slider not yet in a window has nothing
    // to redraw.
    if (Fl_Window* w = window()) w->damage(FL_DAMAGE_ALL, x(), y(), this->w(), h());
  }
};

}  // namespace

// In scrollvalue the arguments are position, knob size, first value and total, so the upper bound
// comes out as 20 + 245 - 10 = 255.
bool Slider::create(const char*) {
  kept_.Keep(this);
  picture_ = LoadScreenImage(kPicture);
  slider_ = new TrackSlider(x, y, w, h);
  slider_->image(picture_);
  // Step 1 over 20..255 with a knob of 10/245 of the track.
  slider_->scrollvalue(0, 10, 20, 245);
  slider_->box(FL_NO_BOX);
  slider_->type(FL_HOR_SLIDER);
  slider_->align(FL_ALIGN_IMAGE_BACKDROP);
  // The window pointer is passed as user data with the value it has now, so the window element
  // must have been created earlier; handlers that test their data for null would otherwise do
  // nothing.
  if (callback != nullptr) find_callback(callback, slider_, window::win);
  int value = 0;
  if (!xmlconfig.empty() &&
      YOZ::CYozSingleton<SysSetup>::Instance()->GetNumericalNodeValue<int>(xmlconfig, value)) {
    // Setting the value from code does not run an FLTK callback, so loading the setting does not
    // count as a user change. Without a readable setting the slider keeps the position 0 given
    // above.
    slider_->value(value);
  }
  return true;
}

// ---- number field ----

NumEditbox::~NumEditbox() {
  delete field_;
  field_ = nullptr;
}

bool NumEditbox::create(const char*) {
  kept_.Keep(this);
  field_ = new MwNumInput(x, y, w, h);
  if (!NoLabel(text)) field_->copy_label(Translate(text).c_str());
  field_->labelfont(labelfont);
  field_->textfont(labelfont);
  // A size of 0 means none was given, and the field keeps its default sizes for both label and
  // typed text.
  if (labelsize != 0) {
    field_->labelsize(labelsize);
    field_->textsize(labelsize);
  }
  // "-1" in the settings means no value yet: the field stays empty.
  std::string value;
  if (ReadSetting(xmlconfig, value) && value != "-1") field_->value(value.c_str());
  return true;
}

// ---- date field ----

DateEdit::~DateEdit() {
  delete editor_;
  editor_ = nullptr;
}

bool DateEdit::create(const char*) {
  kept_.Keep(this);
  editor_ = new DateTimeWidget(DateTimeWidget::kDateOnly, x, y, w, h);
  SetUpDateTimeEditor(editor_, labelfont, callback);
  return true;
}

// ---- image button ----

ChangeButton::~ChangeButton() {
  delete button_;
  button_ = nullptr;
  delete picture_;
  picture_ = nullptr;
}

void ChangeButton::find_callback(const char* name, Fl_Widget* widget, void* data) {
  WidgetCallBack::back(widget, data, name);
}

// The normal picture is used twice: loaded here as the widget's image, and passed by path to the
// button together with the pressed one.
bool ChangeButton::create(const char*) {
  kept_.Keep(this);
  picture_ = LoadScreenImage(up_image);
  // A path that ScreenPathAllowed turns down reaches the button as null.
  const char* down = ScreenPathAllowed(down_image) ? down_image : nullptr;
  const char* up = ScreenPathAllowed(up_image) ? up_image : nullptr;
  button_ = new QuvoChangImageButton(x, y, w, h, "", up, down);
  button_->copy_label(Translate(text).c_str());
  button_->labelsize(labelsize);
  button_->labelfont(labelfont);
  button_->box(FL_RFLAT_BOX);
  // Colour 0 counts as not set and gives the default grey.
  button_->color(color != 0 ? static_cast<Fl_Color>(color) : kChangeButtonFace);
  button_->image(picture_);
  // Position 1 drops the box so that the picture alone forms the face, with the label along its
  // bottom edge.
  if (position != 1) {
    button_->align(FL_ALIGN_INSIDE);
  } else {
    button_->box(FL_NO_BOX);
    // Tests the untranslated text, so the result does not depend on the language. Only the first
    // six characters count: "ReturnHome" would be centred too.
    const bool isReturn = text != nullptr && std::strncmp(text, "Return", 6) == 0;
    button_->align(isReturn ? kCentredBackdrop : kBandAlign);
  }
  if (callback != nullptr) find_callback(callback, button_, window::win);
  return true;
}

}  // namespace widget
