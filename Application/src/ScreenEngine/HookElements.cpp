#include "HookElements.h"

#include "WidgetCallBack.h"

namespace widget {

AppWidget* AppWidget::_app_widget = nullptr;
int AppWidget::last_font_ = 0;

bool AppWidget::create(const char* name) {
  kept_.Keep(this);
  // Kept by value: the hook code may ask for the font after the element is gone.
  last_font_ = labelfont;
  WidgetCallBack::xml_ui_insert(name);
  return true;
}

int AppWidget::get_label_font() { return last_font_; }

}  // namespace widget
