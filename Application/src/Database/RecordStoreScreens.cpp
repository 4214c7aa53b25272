// The QC and log stores' shared screen operations.
#include "RecordStoreScreens.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

#include <cstdio>
#include <cstring>
#include <vector>

#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DataAbstract.h"
#include "DateTimeWidget.h"
#include "MwComboList.h"
#include "WaitingWidget.h"
#include "WarningWidget.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace database {
namespace record_store {

namespace {

using YOZ::shortcuts::Tr;

void Show(const std::string& path) {
  YOZ::CYozMessageCenter::SendMessage(50, static_cast<int>(path.size() + 1), path.c_str());
}

std::string Day(widget::DateTimeWidget* editor) {
  int y = 0, m = 0, d = 0;
  editor->GetDate(y, m, d);
  char text[40];
  std::snprintf(text, sizeof text, "%d-%02d-%02d", y, m, d);
  return text;
}

void PostRequest(int id, int kind, const std::string& selection) {
  char text[64];
  std::snprintf(text, sizeof text, "%d,", kind);
  const std::string request = text + selection;
  // The receiver reads a C string: the NUL travels with the text.
  YOZ::CYozMessageCenter::SendMessage(id, static_cast<int>(request.size() + 1), request.c_str());
}

}  // namespace

std::string ScreenPath(const char* file) { return std::string("/home/quvo/etc/GUIxml/Database/") + file; }

void OpenSearch(Fl_Widget* widget, void* data, const Screens& s) {
  if (widget == nullptr || data == nullptr) return;
  Show(ScreenPath(s.search_form));
}

void LeaveSearch(Fl_Widget* widget, void* data, const Screens& s) {
  if (widget == nullptr || data == nullptr) return;
  DataAbstract::SetSearch(false);
  Show(ScreenPath(s.list));
}

void RunSearch(Fl_Widget* widget, void* data, const Screens& s) {
  if (widget == nullptr || data == nullptr) return;
  Fl_Group* form = static_cast<Fl_Group*>(data);
  const int dates_at = s.levels != nullptr ? 4 : 3;
  if (form->children() <= dates_at) return;
  Fl_Input* text = dynamic_cast<Fl_Input*>(form->child(2));
  widget::MwComboList* level = nullptr;
  if (s.levels != nullptr) {
    level = dynamic_cast<widget::MwComboList*>(form->child(3));
    if (level == nullptr) return;
  }
  Fl_Group* dates = dynamic_cast<Fl_Group*>(form->child(dates_at));
  if (text == nullptr || dates == nullptr || dates->children() < 2) return;
  auto* start = dynamic_cast<widget::DateTimeWidget*>(dates->child(0));
  auto* end = dynamic_cast<widget::DateTimeWidget*>(dates->child(1));
  if (start == nullptr || end == nullptr) return;
  if (!DataAbstract::SearchDetectDateCB(start)) return;

  // The typed text and the chosen level are bound values, never SQL text.
  std::string sql = std::string("SELECT * FROM ") + s.table + " WHERE Date >= ?1 AND Date <= ?2";
  std::vector<std::string> values = {Day(start) + " 00:00:00", Day(end) + " 23:59:59"};
  const std::string typed = text->value() != nullptr ? text->value() : "";
  if (!typed.empty()) {
    values.push_back(typed);
    sql += std::string(" AND ") + s.criterion + " = ?" + std::to_string(values.size());
  }
  if (level != nullptr) {
    const int index = level->get_index();
    if (index >= 1 && index <= 5) {
      values.push_back(s.levels[index - 1]);
      sql += " AND Level = ?" + std::to_string(values.size());
    }
  }
  DataAbstract::SetSearch(true, sql, values);

  WaitingWidget* wait = new WaitingWidget(Tr("LoadWait"));
  wait->flush();
  Fl::wait(0.01);
  // The result list is built when 50 is handled; 309 then closes the box.
  Show(ScreenPath(s.result));
  YOZ::CYozMessageCenter::SendMessage(309);
}

int PrintFound(const Screens& s, PrintOne print) {
  int* keys = nullptr;
  const int n = DataAbstract::SearchAll_Prt_Accession(s.table, keys);
  if (n < 0) return -1;
  int result = 0;
  if (keys != nullptr) {
    for (int i = 0; i < n; ++i) {
      result = print(std::to_string(keys[i]));
      if (result == -1) break;
    }
    delete[] keys;
  }
  return result;
}

void Print(Fl_Widget* widget, void* data, const Screens& s, PrintOne print) {
  if (widget == nullptr || data == nullptr) return;
  const std::string selection = DataAbstract::print_cb(widget, data);
  if (selection == "NUL") return;
  int copies = -1;
  if (YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptIndex("Printer|NumberCopies", copies) && copies >= 0) {
    for (int c = 0; c <= copies; ++c) {
      // A failed copy does not stop the next one.
      if (selection == "ALL" && DataAbstract::CurrentSearch().active) {
        PrintFound(s, print);
      } else {
        print(selection);
      }
    }
  }
  YOZ::CYozMessageCenter::SendMessage(309);
}

void Usb(Fl_Widget* widget, void* data, const Screens& s) {
  if (widget == nullptr || data == nullptr) return;
  const std::string selection = DataAbstract::usb_cb(widget, data);
  if (selection == "NUL") {
    // Releases the busy state the refusal may have left.
    YOZ::CYozMessageCenter::SendMessage(172);
    return;
  }
  PostRequest(286, s.kind, selection);
}

void Send(Fl_Widget* widget, void* data, const Screens& s, bool refuse_hl7) {
  if (widget == nullptr || data == nullptr) return;
  if (refuse_hl7) {
    int format = 0;
    YOZ::CYozSingleton<SysSetup>::Instance()->GetCurOptIndex("Communications|format", format);
    if (format == 1) {
      WarningWidget box(Tr("ThisFunctionIsNotAvailable"), "", Tr("OK"), WarningWidget::kWarn);
      return;
    }
  }
  std::string key;
  bool all = false;
  if (DataAbstract::export_cb(widget, data, key, all) < 0) return;
  // The network thread does the export and closes the box when it ends.
  WaitingWidget::OpenForWorker(Tr("TransWait"));
  Fl::wait(0.01);
  YOZ::CYozMessageCenter::SendMessage(171);
  PostRequest(285, s.kind, all ? "ALL" : key);
}

bool Insert(DataAbstract* store, const char* table) {
  if (store == nullptr) return false;
  const bool stored = store->data_insert(table) == 1;
  std::string accession;
  YOZ::CYozSingleton<TempData>::Instance()->GetStringNodeValue(std::string(table) + "|Accession", accession);
  // The report is written whether or not the row was stored.
  store->export_insert_data(accession);
  return stored;
}

}  // namespace record_store
}  // namespace database
