// Time-of-day and date-and-time editors made of spinners.
#pragma once

#include "GUIwidget.h"
#include "ScreenElementSupport.h"

namespace widget {

class DateTimeWidget;

class TimeEdit : public GUIwidget {
 public:
  TimeEdit(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {}
  ~TimeEdit() override;
  bool create(const char* name) override;
  DateTimeWidget* widget() const { return editor_; }

 private:
  KeptTexts kept_;
  DateTimeWidget* editor_ = nullptr;
};

class DateTimeEdit : public GUIwidget {
 public:
  DateTimeEdit(GUIwidget::type type, unsigned int id, int x, int y, int w, int h,
               GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {}
  ~DateTimeEdit() override;
  bool create(const char* name) override;
  DateTimeWidget* widget() const { return editor_; }

 private:
  KeptTexts kept_;
  DateTimeWidget* editor_ = nullptr;
};

// Shared set-up of both editors: sizes, font, alignment and the named callback
// (with the editor itself as user data); exposed for the date element.
void SetUpDateTimeEditor(DateTimeWidget* editor, int labelfont, const char* callback);

}  // namespace widget
