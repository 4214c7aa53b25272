#include "DataAbstract.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "QuvoMwBrowser.h"
#include "SampleFunction.h"
#include "XmlDocuments.h"

namespace database {

widget::QuvoMwBrowser* DataAbstract::browser = nullptr;
int DataAbstract::cur_page = 1;
int DataAbstract::page_item = 50;
int DataAbstract::total_page = 0;
bool DataAbstract::searchflag = false;
std::string DataAbstract::searchsql;
std::string DataAbstract::tmpsql;

std::string DataAbstract::All_DBname[kKinds] = {"PatientMeasureDB", "CalverDB", "LiquidCtlDB",
                                                "SimulatorDB", "ProficiencyMeasureDB", "NoteDB",
                                                "ErrorDB"};
std::string DataAbstract::All_DBfile[kKinds] = {"SampleReport", "CalverReport", "LiquidReport",
                                                "SimulatorReport", "ProficiencyReport",
                                                "NoteReport", "ErrorReport"};
const int DataAbstract::Access_Pos[kKinds] = {3, 5, 5, 2, 2, 3, 3};

namespace {

const char* const kOtherTables[] = {"PatientCalculateDB", "PatientInforDB", "SecurityDB",
                                    "CaliDB", "TestCardDB"};

int CountOf(const std::string& sql) {
  YOZ::CSqlite3Table t = objDB.QuerySQL(sql.c_str());
  if (t.GetRowCount() < 1 || t.GetColCount() < 1) return 0;
  t.GoFirst();
  const char* v = t.GetValue(0);
  return v != nullptr ? static_cast<int>(std::strtol(v, nullptr, 10)) : 0;
}

}  // namespace

DataAbstract::DataAbstract() { searchflag = false; }

int DataAbstract::data_export(std::string, int) { return 0; }
int DataAbstract::data_export_HL7(std::string) { return 0; }
int DataAbstract::export_insert_data(std::string) { return 0; }

bool DataAbstract::KnownTable(const std::string& table) {
  for (const std::string& name : All_DBname) {
    if (name == table) return true;
  }
  for (const char* name : kOtherTables) {
    if (table == name) return true;
  }
  return false;
}

int DataAbstract::View_DB_Row(std::string table) {
  if (searchflag && searchsql.size() > 7) {
    std::string sql = searchsql;
    sql.replace(7, 1, "COUNT(1)");
    return CountOf(sql);
  }
  if (!KnownTable(table)) return 0;
  return CountOf("SELECT COUNT(1) FROM " + table);
}

void DataAbstract::view_query(widget::QuvoMwBrowser* list, std::string table) {
  if (list == nullptr || !KnownTable(table)) return;
  const int rows = View_DB_Row(table);
  total_page = rows / page_item + (rows % page_item != 0 ? 1 : 0);
  if (total_page == 0) total_page = 1;

  // The page counter is the box in the second place of the screen window.
  Fl_Group* win = list->window();
  if (win != nullptr && win->children() > 1) {
    if (Fl_Box* label = dynamic_cast<Fl_Box*>(win->child(1))) {
      char text[200];
      std::snprintf(text, sizeof(text), "%s%4d/%-5d",
                    YOZ::CLanguageManager::GetStringByID("Page").c_str(), cur_page, total_page);
      label->copy_label(text);
    }
  }

  list->clear();
  const int offset = page_item * (cur_page - 1);
  std::string sql;
  if (searchflag) {
    sql = searchsql;
  } else {
    sql = "SELECT * FROM " + table;
  }
  if (table != "SecurityDB") sql += " ORDER BY date DESC";
  sql += " LIMIT " + std::to_string(page_item) + " OFFSET " + std::to_string(offset);

  YOZ::CSqlite3Table t = objDB.QuerySQL(sql.c_str());
  TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
  const int columns = static_cast<int>(temp->GetChildCount(table + "|Browserview"));
  for (int r = 0; r < t.GetRowCount(); ++r) {
    t.GoRow(r);
    std::string line;
    for (int j = 0; j < columns; ++j) {
      if (j == 1 && table != "SecurityDB") {
        line += "@c" + std::to_string(offset + r + 1) + "\t";
        continue;
      }
      std::string spec;
      temp->GetStringNodeValue(table + "|Browserview|Opt" + std::to_string(j), spec);
      const int k = static_cast<int>(std::strtol(spec.c_str(), nullptr, 10));
      const char* v = (k >= 0 && k < t.GetColCount()) ? t.GetValue(k) : nullptr;
      if (v == nullptr || std::strncmp(v, "NUL", 3) == 0) {
        line += "\t";
        continue;
      }
      line += "@c" + YOZ::CLanguageManager::GetStringByID(v) + "\t";
    }
    list->add(line.c_str());
  }
  list->current_line(0);
}

void DataAbstract::last_page_cb(Fl_Widget*, void*) {
  if (!(cur_page > 1 && cur_page <= total_page) || browser == nullptr) return;
  --cur_page;
  view_query(browser, browser->table_name());
}

void DataAbstract::next_page_cb(Fl_Widget*, void*) {
  if (!(cur_page < total_page) || browser == nullptr) return;
  ++cur_page;
  view_query(browser, browser->table_name());
}

void DataAbstract::up_cb(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  searchflag = false;
  searchsql.clear();
  cur_page = 1;
  total_page = 1;
  static const char kMenu[] = "/home/quvo/etc/Database.xml";
  YOZ::CYozMessageCenter::SendMessage(50, sizeof kMenu, kMenu);
}

void DataAbstract::statistic_up_cb(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  // The statistics callbacks make their windows with new.
  Fl::delete_widget(static_cast<Fl_Widget*>(data));
}

void DataAbstract::view_cb(Fl_Widget*, void*) {}
void DataAbstract::add_cb(Fl_Widget*, void*) {}
void DataAbstract::print_item(Fl_Widget*, void*) {}
void DataAbstract::statistic_cb(Fl_Widget*, void*) {}
void DataAbstract::search_cb(Fl_Widget*, void*) {}

void DataAbstract::cancel_del(Fl_Widget* widget, void* data) { statistic_up_cb(widget, data); }

void DataAbstract::statistic_home_cb(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  function::SampleFunction::SampleTypeInit();
  static const char kSampleMain[] = "/home/quvo/etc/GUIxml/Sample/MainUI.xml";
  YOZ::CYozMessageCenter::SendMessage(50, sizeof kSampleMain, kSampleMain);
  Fl::delete_widget(static_cast<Fl_Widget*>(data));
}

void DataAbstract::delete_cb(Fl_Widget*, void*) {}

void DataAbstract::print_cb(Fl_Widget*, void*) {}

}  // namespace database
