#include "BoxElements.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_PNG_Image.H>

#include <cstring>
#include <string>

#include "MwLabel.h"
#include "ScreenElementSupport.h"
#include "ScreenVocabulary.h"

namespace widget {

Box::~Box() {
  delete box_;
  box_ = nullptr;
  delete picture_;
  picture_ = nullptr;
}

void Box::box_type(Fl_Widget* w) { ApplyBoxType(w, box, BoxTable::kBoxElement); }

bool Box::create(const char*) {
  kept_.Keep(this);
  box_ = new Fl_Box(x, y, w, h);
  box_->labelsize(labelsize);
  box_->labelfont(labelfont);
  picture_ = LoadScreenImage(image);
  if (picture_ != nullptr) box_->image(picture_);
  box_->color(BoxBackground(static_cast<int>(color)));
  Fl_Color lc;
  if (BoxLabelColor(static_cast<int>(labelcolor), lc)) box_->labelcolor(lc);
  // "NULL" marks a picture-only box; a box without text gets an empty caption.
  if (text == nullptr || std::strncmp(text, "NULL", 4) == 0) {
    box_->copy_label("");
  } else {
    box_->copy_label(Translate(text).c_str());
  }
  Fl_Align a;
  if (BoxAlignment(position, a)) box_->align(a);
  box_type(box_);
  return true;
}

Label::~Label() {
  delete label_;
  label_ = nullptr;
}

bool Label::create(const char*) {
  kept_.Keep(this);
  label_ = new MwLabel(x, y, w, h, Translate(text).c_str(), 0);
  label_->labelfont(labelfont);
  label_->labelsize(labelsize != 0 ? labelsize : 18);
  std::string value;
  if (!xmlconfig.empty() && ReadSetting(xmlconfig, value)) label_->copy_label(value.c_str());
  Fl_Align a;
  if (LabelAlignment(position, a)) label_->align(a);
  Fl_Color bg;
  if (LabelBackground(static_cast<int>(color), bg)) label_->color(bg);
  return true;
}

}  // namespace widget
