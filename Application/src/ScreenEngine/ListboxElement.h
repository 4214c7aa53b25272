// The drop-down choice list of the settings screens: items from the element,
// the selected item from an option setting's index.
#pragma once

#include "GUIwidget.h"
#include "ScreenElementSupport.h"

class Fl_Widget;

namespace widget {

class MwComboList;

class Listbox : public GUIwidget {
 public:
  Listbox(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {}
  ~Listbox() override;
  bool create(const char* name) override;
  void find_callback(const char* callback_name, Fl_Widget* widget, void* data);
  MwComboList* widget() const { return list_; }

 private:
  KeptTexts kept_;
  MwComboList* list_ = nullptr;
};

}  // namespace widget
