// The button elements of screen files: plain picture buttons, inactive state
// buttons, hover-colour buttons, check buttons (picture toggle or check box),
// round radio buttons, picture radio buttons and picture buttons with a
// centred text beside the picture.
#pragma once

#include "GUIwidget.h"
#include "ScreenElementSupport.h"

class Fl_Button;
class Fl_Check_Button;
class Fl_PNG_Image;
class Fl_Round_Button;
class Fl_Widget;

namespace widget {

class CQuvoImageTextButton;
class QuvoChangColorButton;
class QuvoCheckButton;
class QuvoRadioButton;

#define QUVO_ELEMENT_CTOR(Name)                                                           \
  Name(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent) \
      : GUIwidget(type, id, x, y, w, h, parent) {}

class Button : public GUIwidget {
 public:
  QUVO_ELEMENT_CTOR(Button)
  ~Button() override;
  bool create(const char* name) override;
  void find_callback(const char* callback_name, Fl_Widget* widget, void* data);
  void box_type(Fl_Widget* widget);
  void align_type(Fl_Widget*) {}
  Fl_Button* widget() const { return button_; }

 private:
  KeptTexts kept_;
  Fl_PNG_Image* picture_ = nullptr;
  Fl_Button* button_ = nullptr;
};

// Each state button owns its own button: a class-wide one would let the old
// screen's destruction (after the new screen is built) delete the new screen's.
class StateButton : public GUIwidget {
 public:
  QUVO_ELEMENT_CTOR(StateButton)
  ~StateButton() override;
  bool create(const char* name) override;
  void find_callback(const char* callback_name, Fl_Widget* widget, void* data);
  Fl_Button* widget() const { return button_; }

  // The button of the state button made last; cleared when that element goes.
  static Fl_Button* active_button;

 private:
  KeptTexts kept_;
  Fl_PNG_Image* picture_ = nullptr;
  Fl_Button* button_ = nullptr;
};

class ChangeColorButton : public GUIwidget {
 public:
  QUVO_ELEMENT_CTOR(ChangeColorButton)
  ~ChangeColorButton() override;
  bool create(const char* name) override;
  void find_callback(const char* callback_name, Fl_Widget* widget, void* data);
  QuvoChangColorButton* widget() const { return button_; }

 private:
  KeptTexts kept_;
  Fl_PNG_Image* picture_ = nullptr;
  QuvoChangColorButton* button_ = nullptr;
};

class CheckButton : public GUIwidget {
 public:
  QUVO_ELEMENT_CTOR(CheckButton)
  ~CheckButton() override;
  bool create(const char* name) override;
  void find_callback(const char* callback_name, Fl_Widget* widget);
  // Whichever of the two was made; null for an unknown check type.
  Fl_Widget* widget() const;

 private:
  KeptTexts kept_;
  QuvoCheckButton* toggle_ = nullptr;
  Fl_Check_Button* check_ = nullptr;
};

class RoundButton : public GUIwidget {
 public:
  QUVO_ELEMENT_CTOR(RoundButton)
  ~RoundButton() override;
  bool create(const char* name) override;
  void find_callback(const char* callback_name, Fl_Widget* widget);
  Fl_Round_Button* widget() const { return button_; }

 private:
  KeptTexts kept_;
  Fl_Round_Button* button_ = nullptr;
};

class RadioButton : public GUIwidget {
 public:
  QUVO_ELEMENT_CTOR(RadioButton)
  ~RadioButton() override;
  bool create(const char* name) override;
  void find_callback(const char* callback_name, Fl_Widget* widget);
  QuvoRadioButton* widget() const { return button_; }

 private:
  KeptTexts kept_;
  QuvoRadioButton* button_ = nullptr;
};

class CImageTextButton : public GUIwidget {
 public:
  QUVO_ELEMENT_CTOR(CImageTextButton)
  ~CImageTextButton() override;
  bool create(const char* name) override;
  void find_callback(const char* callback_name, Fl_Widget* widget, void* data);
  CQuvoImageTextButton* widget() const { return button_; }

 private:
  KeptTexts kept_;
  Fl_PNG_Image* picture_ = nullptr;
  CQuvoImageTextButton* button_ = nullptr;
};

// Pads a navigation button's label with blanks so that, right-aligned, it
// stands centred about 42 pixels left of the button's right edge; the label is
// cut at 127 characters. Exposed for tests.
void LayoutNavigationLabel(Fl_Widget* button);

}  // namespace widget
