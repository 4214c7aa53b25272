#include "GroupElements.h"

#include <FL/Fl_Group.H>

#include "QuvoTab.h"
#include "ScreenElementSupport.h"
#include "ScreenVocabulary.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"

namespace widget {

Fl_Group* Group::group = nullptr;
QuvoTab* Tab::tab = nullptr;

bool Group::create(const char* name) {
  kept_.Keep(this);
  if (name == nullptr) {
    if (group != nullptr) group->end();
    return true;
  }
  group = new Fl_Group(x, y, w, h);
  if (text != nullptr) group->copy_label(Translate(text).c_str());
  group->labelsize(labelsize);
  group->labelfont(labelfont);
  group->box(FL_NO_BOX);
  group->color(kWhite);
  group->begin();
  return true;
}

void Tab::_tab_cb(Fl_Widget*, void*) {}

void Tab::box_type(Fl_Widget* w) { ApplyBoxType(w, box, BoxTable::kShared); }

bool Tab::create(const char* name) {
  kept_.Keep(this);
  if (name == nullptr) {
    if (tab != nullptr) tab->end();
    return true;
  }
  tab = new QuvoTab(x, y, w, h, "");
  if (callback == nullptr) {
    tab->callback(_tab_cb, this);
  } else {
    WidgetCallBack::back(tab, window::win, callback);
  }
  tab->selection_color(kWhite);
  tab->color(kWhite);
  tab->SetMinTabWidth(120);
  tab->box(FL_DOWN_BOX);
  box_type(tab);
  tab->begin();
  return true;
}

}  // namespace widget
