// Simulator check records: table SimulatorDB, record kind 3.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include <string>

#include "CSqlite3DB.h"
#include "DataAbstract.h"
#include "QcLogStore.h"

class Fl_Widget;
class SimulatorReport;

namespace widget {
class QuvoMwBrowser;
}

namespace database {

class SimulatorDatabase : public QcLogStore<SimulatorDatabase, qc_log::kSimulator> {
 public:
  // Sets self and makes the print report; the store lives as long as the
  // database menu object.
  SimulatorDatabase();
  ~SimulatorDatabase() override;
  // The store's print report with its packs.
  static SimulatorReport* cSimulator;

  static void Simulator_print_cb(Fl_Widget* widget, void* data);
  static void Simulator_usb_cb(Fl_Widget* widget, void* data);
  static void Simulator_search_cb(Fl_Widget* widget, void* data);
  static void Simulator_search_up_cb(Fl_Widget* widget, void* data);
  static void Simulator_search(Fl_Widget* widget, void* data);
  static void Simulator_export_cb(Fl_Widget* widget, void* data);

  // Stores the row staged under "SimulatorDB|..." and writes its report.
  // True when the staged row is stored.
  static bool Simulator_insert();
  // Prints every record of the search in force, newest first (mode 0),
  // stopping at the first -1: the last print's result.
  static int Simulator_searchline_all(int mode);
  // Prints one record, or every record for "ALL": one job per record; -1
  // when the printer ran short of paper after a job, else 0.
  static int Simulator_basic_print(std::string accession);
};

}  // namespace database
