/*
 * Hands SaveModeUI two functions, once per process; RecordList reads the browser pointer at each
 * call, so it follows screen changes and may return null.
 */
#include "ScreenHooks.h"

#include <mutex>

#include "Browser.h"
#include "SaveModeUI.h"
#include "WidgetCallBack.h"

namespace {

void AddCallback(const std::string& name, Fl_Callback* cb) { widget::WidgetCallBack::add_xml_widget_cb(name, cb); }

widget::QuvoMwBrowser* RecordList() { return widget::Browser::browser; }

}  // namespace

void RegisterScreenHooks() {
  static std::once_flag once;
  std::call_once(once, [] {
    SaveModeUI::SetCallbackTableHook(AddCallback);
    SaveModeUI::SetRecordListHook(RecordList);
  });
}
