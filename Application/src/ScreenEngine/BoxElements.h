// Fixed texts and pictures: "caption" and "box" make a plain box with an
// optional picture, "label" a text label that may show a setting's value.
#pragma once

#include "GUIwidget.h"
#include "ScreenElementSupport.h"

class Fl_Box;
class Fl_PNG_Image;
class Fl_Widget;

namespace widget {

class MwLabel;

class Box : public GUIwidget {
 public:
  Box(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {}
  ~Box() override;
  bool create(const char* name) override;
  void box_type(Fl_Widget* w);

  Fl_Box* widget() const { return box_; }

 private:
  KeptTexts kept_;
  Fl_Box* box_ = nullptr;
  Fl_PNG_Image* picture_ = nullptr;
};

class Label : public GUIwidget {
 public:
  Label(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {}
  ~Label() override;
  bool create(const char* name) override;

  MwLabel* widget() const { return label_; }

 private:
  KeptTexts kept_;
  MwLabel* label_ = nullptr;
};

}  // namespace widget
