#include "Browser.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>

#include <cstdlib>
#include <string>

#include "CLanguageManager.h"
#include "CYozSingleton.h"
#include "QuvoMwBrowser.h"
#include "SaveModeUI.h"
#include "ScreenElementSupport.h"
#include "WarningWidget.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"
#include "XmlDocuments.h"

namespace widget {

QuvoMwBrowser* Browser::browser = nullptr;
int Browser::column_wid[Browser::kColumnSlots] = {};
std::string Browser::column_name[Browser::kColumnSlots];

namespace {

constexpr int kHoldBrowser = 2;  // the line last touched stays selected
constexpr int kTitleHeight = 25;

Browser::RecordsHook g_firstPage = nullptr;
Browser::RecordsHook g_view = nullptr;

}  // namespace

bool Browser::create(const char*) {
  kept_.Keep(this);
  if (xmlconfig.empty()) {
    create_plain();
  } else {
    create_record_list();
  }
  return true;
}

void Browser::create_plain() {
  QuvoMwBrowser* list = new QuvoMwBrowser(x, y, w, h, "");
  browser = list;
  list->type(kHoldBrowser);
  list->showcolsep(false);
  list->showrowsepornot(false);
  list->colsepcolor(FL_BACKGROUND_COLOR);
  list->align(FL_ALIGN_INSIDE);
  list->scrollbar_size(30);
  list->textfont(labelfont);
  list->disable_drag();
  if (callback == nullptr) {
    list->callback(SaveModeUI::empty_cb, window::win);
  } else {
    WidgetCallBack::back(list, window::win, callback);
  }
}

void Browser::create_record_list() {
  for (int& width : column_wid) width = 0;
  int left = x;

  QuvoMwBrowser* list = new QuvoMwBrowser(x, y, w, h, "aa");
  browser = list;
  list->table_name("");
  list->type(kHoldBrowser);
  list->showcolsep(false);
  list->colsepcolor(FL_BACKGROUND_COLOR);
  list->user_data(window::win);
  list->align(FL_ALIGN_INSIDE);
  list->current_line(0);
  list->scrollbar_size(30);
  list->callback(SaveModeUI::empty_cb, window::win);

  TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
  int count = static_cast<int>(temp->GetChildCount(xmlconfig + "|Width"));
  // Ten slots, the last one kept for the terminating 0: further columns are
  // not shown rather than written past the slots.
  if (count > kMaxColumns) count = kMaxColumns;

  for (int i = 0; i < count; ++i) {
    if (i > 0) left += column_wid[i - 1];
    std::string spec;
    const std::string path = xmlconfig + "|Width|Opt" + std::to_string(i);
    if (!temp->GetStringNodeValue(path, spec)) {
      // The box is a window of its own: the screen's open container must be
      // the current group again afterwards, or the later titles are lost.
      Fl_Group* const open = Fl_Group::current();
      {
        WarningWidget box(YOZ::CLanguageManager::GetStringByID("XMLReadErr"), "",
                          YOZ::CLanguageManager::GetStringByID("OK"), 2);
      }
      Fl_Group::current(open);
      continue;
    }
    const std::size_t comma = spec.find(',');
    const std::string widthText = comma == std::string::npos ? spec : spec.substr(0, comma);
    const std::string titleId = comma == std::string::npos ? spec : spec.substr(comma + 1);
    column_wid[i] = static_cast<int>(std::strtol(widthText.c_str(), nullptr, 10));
    column_name[i] = YOZ::CLanguageManager::GetStringByID(titleId);
    if (column_wid[i] != 1) {
      Fl_Box* title = new Fl_Box(left, y - kTitleHeight, column_wid[i], kTitleHeight);
      title->copy_label(column_name[i].c_str());
      title->box(FL_THIN_UP_FRAME);
      title->labelfont(labelfont);
    }
  }
  column_wid[kColumnSlots - 1] = 0;

  list->column_widths(column_wid);
  list->textfont(labelfont);
  const std::string table = xmlconfig.substr(0, xmlconfig.find('|'));
  list->table_name(table);

  if (g_firstPage) g_firstPage(list, table);
}

void Browser::browser_view(std::string text) {
  if (browser == nullptr) return;
  browser->clear();
  if (g_view) g_view(browser, text);
}

void Browser::SetRecordHooks(RecordsHook first_page, RecordsHook view) {
  g_firstPage = first_page;
  g_view = view;
}

}  // namespace widget
