#include "DateTimeElements.h"

#include <cstdio>
#include <string>

#include "DateTimeWidget.h"
#include "ScreenElementSupport.h"
#include "WidgetCallBack.h"

namespace widget {

void SetUpDateTimeEditor(DateTimeWidget* editor, int labelfont, const char* callback) {
  editor->labelsize(18);
  editor->labelfont(labelfont);
  editor->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  if (callback == nullptr) return;
  WidgetCallBack::Callback cb = WidgetCallBack::get_xml_widget_cb(callback);
  if (cb != nullptr) editor->callback(cb, editor);
}

TimeEdit::~TimeEdit() {
  delete editor_;
  editor_ = nullptr;
}

bool TimeEdit::create(const char*) {
  kept_.Keep(this);
  editor_ = new DateTimeWidget(DateTimeWidget::kTimeOnly, x, y, w, h);
  SetUpDateTimeEditor(editor_, labelfont, callback);
  if (!xmlconfig.empty()) {
    int hours = 0, minutes = 0, seconds = 0;
    std::string value;
    if (ReadSetting(xmlconfig, value)) {
      std::sscanf(value.c_str(), "%02d:%02d:%02d", &hours, &minutes, &seconds);
    }
    editor_->SetTime(hours, minutes, seconds);
  }
  ApplyActivity(editor_, activecfg);
  return true;
}

DateTimeEdit::~DateTimeEdit() {
  delete editor_;
  editor_ = nullptr;
}

bool DateTimeEdit::create(const char*) {
  kept_.Keep(this);
  editor_ = new DateTimeWidget(DateTimeWidget::kDateTime, x, y, w, h);
  SetUpDateTimeEditor(editor_, labelfont, callback);
  return true;
}

}  // namespace widget
