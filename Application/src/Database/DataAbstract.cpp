/*
 * Holds the list state that all record screens share, the tables of record kinds, and the small
 * callbacks common to the stores. The state is static, so one screen's page or search is seen by
 * the next until SetSearch or up_cb resets it. Screen changes are sent as messages carrying the
 * path of a screen file.
 */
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
#include "XmlDocuments.h"

namespace database {

widget::WidgetRef<widget::QuvoMwBrowser> DataAbstract::browser;
int DataAbstract::cur_page = 1;
int DataAbstract::page_item = 50;
int DataAbstract::total_page = 0;
bool DataAbstract::searchflag = false;
std::string DataAbstract::searchsql;
std::string DataAbstract::tmpsql;

// This array, All_DBfile and Access_Pos run in parallel: index 1 gives CalverDB, CalverReport and
// 5. Add or reorder entries in all three and keep kKinds equal to their length.
std::string DataAbstract::All_DBname[kKinds] = {"PatientMeasureDB", "CalverDB", "LiquidCtlDB",
                                                "SimulatorDB", "ProficiencyMeasureDB", "NoteDB",
                                                "ErrorDB"};
std::string DataAbstract::All_DBfile[kKinds] = {"SampleReport", "CalverReport", "LiquidReport",
                                                "SimulatorReport", "ProficiencyReport",
                                                "NoteReport", "ErrorReport"};
const int DataAbstract::Access_Pos[kKinds] = {3, 5, 5, 2, 2, 3, 3};
const char DataAbstract::kDatabaseFile[] = "/home/quvo/data/information.db";

namespace {

const char* const kOtherTables[] = {"PatientCalculateDB", "PatientInforDB", "SecurityDB",
                                    "CaliDB", "TestCardDB"};

}  // namespace

DataAbstract::DataAbstract() { SetSearch(false); }

int DataAbstract::data_export(std::string, int) { return 0; }
int DataAbstract::data_export_HL7(std::string) { return 0; }
int DataAbstract::export_insert_data(std::string) { return 0; }

// The match is exact and case-sensitive. A new table must be added to one of the two lists, or it
// is refused here.
bool DataAbstract::KnownTable(const std::string& table) {
  for (const std::string& name : All_DBname) {
    if (name == table) return true;
  }
  for (const char* name : kOtherTables) {
    if (table == name) return true;
  }
  return false;
}

void DataAbstract::up_cb(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  SetSearch(false);
  cur_page = 1;
  total_page = 1;
  static const char kMenu[] = "/home/quvo/etc/Database.xml";
  // sizeof counts the terminating zero, so the receiver gets a complete C string.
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

namespace {
// Stays null until SetSampleTypeResetHook is called, hence the test before the call in
// statistic_home_cb.
void (*g_sampleTypeReset)() = nullptr;
}  // namespace

void DataAbstract::SetSampleTypeResetHook(void (*reset)()) { g_sampleTypeReset = reset; }

// data is the statistics window, deleted last, after the reset hook has run and the message for
// the sample screen has been sent.
void DataAbstract::statistic_home_cb(Fl_Widget* widget, void* data) {
  if (widget == nullptr || data == nullptr) return;
  if (g_sampleTypeReset != nullptr) g_sampleTypeReset();
  static const char kSampleMain[] = "/home/quvo/etc/GUIxml/Sample/MainUI.xml";
  YOZ::CYozMessageCenter::SendMessage(50, sizeof kSampleMain, kSampleMain);
  Fl::delete_widget(static_cast<Fl_Widget*>(data));
}

}  // namespace database
