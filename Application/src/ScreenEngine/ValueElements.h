// The element classes of progress bars, sliders, number fields, date fields and
// image buttons, and the two element types that make no widget of their own
// (static windows and tree views: only their children appear). The slider and
// the number field start from the settings value their "xmlconfig" names.
#pragma once

#include "GUIwidget.h"
#include "ScreenElementSupport.h"

class Fl_PNG_Image;
class Fl_Slider;
class Fl_Widget;
class QuvoProgress;

namespace widget {

class DateTimeWidget;
class MwNumInput;
class QuvoChangImageButton;

// Enters these classes into the loader's element table; safe to call again.
void RegisterValueElements();

#define QUVO_VALUE_ELEMENT_CTOR(Name)                                                       \
  Name(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent) \
      : GUIwidget(type, id, x, y, w, h, parent) {}

class Progress : public GUIwidget {
 public:
  QUVO_VALUE_ELEMENT_CTOR(Progress)
  ~Progress() override;
  bool create(const char* name) override;
  QuvoProgress* widget() const { return bar_; }

 private:
  KeptTexts kept_;
  QuvoProgress* bar_ = nullptr;
};

class Static_window : public GUIwidget {
 public:
  QUVO_VALUE_ELEMENT_CTOR(Static_window)
  bool create(const char*) override { return true; }
};

class Slider : public GUIwidget {
 public:
  QUVO_VALUE_ELEMENT_CTOR(Slider)
  ~Slider() override;
  bool create(const char* name) override;
  void find_callback(const char* callback_name, Fl_Widget* widget, void* data);
  Fl_Slider* widget() const { return slider_; }

  static const char* const kPicture;

 private:
  KeptTexts kept_;
  Fl_PNG_Image* picture_ = nullptr;
  Fl_Slider* slider_ = nullptr;
};

class NumEditbox : public GUIwidget {
 public:
  QUVO_VALUE_ELEMENT_CTOR(NumEditbox)
  ~NumEditbox() override;
  bool create(const char* name) override;
  MwNumInput* widget() const { return field_; }

 private:
  KeptTexts kept_;
  MwNumInput* field_ = nullptr;
};

class DateEdit : public GUIwidget {
 public:
  QUVO_VALUE_ELEMENT_CTOR(DateEdit)
  ~DateEdit() override;
  bool create(const char* name) override;
  DateTimeWidget* widget() const { return editor_; }

 private:
  KeptTexts kept_;
  DateTimeWidget* editor_ = nullptr;
};

class ChangeButton : public GUIwidget {
 public:
  QUVO_VALUE_ELEMENT_CTOR(ChangeButton)
  ~ChangeButton() override;
  bool create(const char* name) override;
  void find_callback(const char* callback_name, Fl_Widget* widget, void* data);
  QuvoChangImageButton* widget() const { return button_; }

 private:
  KeptTexts kept_;
  Fl_PNG_Image* picture_ = nullptr;
  QuvoChangImageButton* button_ = nullptr;
};

#undef QUVO_VALUE_ELEMENT_CTOR

}  // namespace widget

// Outside the widget namespace, as the screen files have always named it.
class Treeview : public GUIwidget {
 public:
  Treeview(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {}
  bool create(const char*) override { return true; }
};
