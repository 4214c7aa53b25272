// Simulator check records: table SimulatorDB, record kind 3.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include <string>

#include "CSqlite3DB.h"
#include "DataAbstract.h"

class Fl_Widget;
class SimulatorReport;

namespace widget {
class QuvoMwBrowser;
}

namespace database {

class SimulatorDatabase : public DataAbstract {
 public:
  // Sets self and makes the print report; the store lives as long as the
  // database menu object.
  SimulatorDatabase();

  // The XML report of the stored record with that accession: 0 (also when
  // there is none), -1 when several records have it.
  int export_insert_data(std::string accession) override;
  // One report file for each of rows 0..rowCount-1 of the query result; always 0.
  int export_item(YOZ::CSqlite3Table table, int rowCount);
  // Packs report files into a gzip-compressed tar archive and delivers it:
  // mode 0 the data manager, 1 the USB disk, 2 its backup folder. key is a
  // decimal accession or "ALL"; any other key gives -1 and runs nothing.
  int data_export(std::string key, int mode) override;
  ~SimulatorDatabase() override;
  static SimulatorDatabase* self;
  // The store's print report with its packs.
  static SimulatorReport* cSimulator;

  static void Simulator_print_cb(Fl_Widget* widget, void* data);
  static void Simulator_usb_cb(Fl_Widget* widget, void* data);
  static void Simulator_search_cb(Fl_Widget* widget, void* data);
  static void Simulator_search_up_cb(Fl_Widget* widget, void* data);
  static void Simulator_search(Fl_Widget* widget, void* data);
  static void Simulator_export_cb(Fl_Widget* widget, void* data);

  // Stores the row staged under "SimulatorDB|..." and writes its report.
  static void Simulator_insert();
  // Prints every record of the search in force, newest first (mode 0),
  // stopping at the first -1: the last print's result.
  static int Simulator_searchline_all(int mode);
  // Prints one record, or every record for "ALL": one job per record; -1
  // when the printer ran short of paper after a job, else 0.
  static int Simulator_basic_print(std::string accession);
};

}  // namespace database
