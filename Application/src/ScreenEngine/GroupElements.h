// The container elements: "group" opens a plain group, "tab" the tab container;
// the widgets of the nested elements go into it until the loader closes it.
#pragma once

#include "GUIwidget.h"
#include "ScreenElementSupport.h"

class Fl_Group;
class Fl_Widget;

namespace widget {

class QuvoTab;

class Group : public GUIwidget {
 public:
  Group(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {}
  // With a name: make and open the group. With null: close the last group made.
  bool create(const char* name) override;

  // The last group made on the current screen; handed to the screen switcher.
  static Fl_Group* group;

 private:
  KeptTexts kept_;
};

class Tab : public GUIwidget {
 public:
  Tab(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {}
  bool create(const char* name) override;
  void box_type(Fl_Widget* w);
  // The tab container's callback when the file names none: ignores changes.
  static void _tab_cb(Fl_Widget*, void*);

  static QuvoTab* tab;

 private:
  KeptTexts kept_;
};

}  // namespace widget
