// The screen's multi-column list element. Without "xmlconfig" it is a plain
// list that screen code fills; with it, the record list of a record screen:
// column titles and widths come from the run-time data document, a title box
// stands above each visible column, and the record store shows the first page.
#pragma once

#include <string>

#include "GUIwidget.h"
#include "ScreenElementSupport.h"

namespace widget {

class QuvoMwBrowser;

class Browser : public GUIwidget {
 public:
  Browser(GUIwidget::type type, unsigned int id, int x, int y, int w, int h, GUIwidget* parent)
      : GUIwidget(type, id, x, y, w, h, parent) {}
  bool create(const char* name) override;

  // Refills the current screen's list from the named record table.
  static void browser_view(std::string text);

  // The record stores fill the lists, registered by them at start-up: a new
  // record list shows the first page of its table; a refill shows `text`'s
  // records. Unset, a record list stays empty.
  typedef void (*RecordsHook)(QuvoMwBrowser* list, const std::string& text);
  static void SetRecordHooks(RecordsHook first_page, RecordsHook view);

  // Column slots of a record list: at most kMaxColumns columns, and the width
  // list always ends with a 0 entry inside the slots.
  static constexpr int kColumnSlots = 10;
  static constexpr int kMaxColumns = kColumnSlots - 1;

  // The list made last on the current screen (null while none); the window
  // base reads it to clear a record list's selection on a touch elsewhere, and
  // the screen switcher deletes it at the next screen change.
  static QuvoMwBrowser* browser;
  static int column_wid[kColumnSlots];
  static std::string column_name[kColumnSlots];

 private:
  KeptTexts kept_;
  void create_plain();
  void create_record_list();
};

}  // namespace widget
