// The touch entry elements: a text field, a password field and a number
// spinner, each starting from a setting (or, for patient fields, from the
// staged patient row) and optionally greyed by an activity setting.
#pragma once

#include "GUIwidget.h"
#include "ScreenElementSupport.h"

class Fl_Widget;

namespace widget {

class MwInput;
class MwNumberButton;
class MwSecretInput;

class Editbox : public GUIwidget {
 public:
  Editbox(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {}
  ~Editbox() override;
  bool create(const char* name) override;
  // The field keeps its own keyboard callback: nothing is bound from the file.
  void find(const char*, Fl_Widget*) {}
  MwInput* widget() const { return input_; }

 private:
  KeptTexts kept_;
  MwInput* input_ = nullptr;
};

class SecretInput : public GUIwidget {
 public:
  SecretInput(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {}
  ~SecretInput() override;
  bool create(const char* name) override;
  void find(const char*, Fl_Widget*) {}
  MwSecretInput* widget() const { return input_; }

 private:
  KeptTexts kept_;
  MwSecretInput* input_ = nullptr;
};

class NumButton : public GUIwidget {
 public:
  NumButton(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {}
  ~NumButton() override;
  bool create(const char* name) override;
  MwNumberButton* widget() const { return spinner_; }

 private:
  KeptTexts kept_;
  MwNumberButton* spinner_ = nullptr;
};

}  // namespace widget
