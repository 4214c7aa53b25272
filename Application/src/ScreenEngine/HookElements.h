// Places on a screen that program code fills: "combobox" and "other" run the
// callback registered under the element's own name while the enclosing
// container is open; "listview" and "scrollbar" are accepted and build nothing.
#pragma once

#include "GUIwidget.h"
#include "ScreenElementSupport.h"

namespace widget {

class AppWidget : public GUIwidget {
 public:
  AppWidget(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {
    _app_widget = this;
  }
  bool create(const char* name) override;
  // The label font of the last hook element made (the default font of its screen).
  static int get_label_font();

  // The last hook element made; not cleared when it goes, so read only its
  // font while its screen is being built.
  static AppWidget* _app_widget;

 private:
  widget::KeptTexts kept_;
  static int last_font_;
};

}  // namespace widget

// An element the screen may name that builds no widget of its own.
class InertElement : public GUIwidget {
 public:
  InertElement(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {}
  bool create(const char*) override {
    kept_.Keep(this);
    return true;
  }

 private:
  widget::KeptTexts kept_;
};

class Listview : public InertElement {
 public:
  using InertElement::InertElement;
};

class Scrollbar : public InertElement {
 public:
  using InertElement::InertElement;
};
