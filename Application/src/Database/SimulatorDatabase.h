// Simulator check records.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include "DataAbstract.h"

class Fl_Widget;
class SimulatorReport;

namespace database {

class SimulatorDatabase : public DataAbstract {
 public:
  // Sets self and makes the print report; the store lives as long as the
  // database menu object.
  SimulatorDatabase();
  ~SimulatorDatabase() override;
  static SimulatorDatabase* self;
  // The store's print report with its packs.
  static SimulatorReport* cSimulator;

  static void Simulator_search_cb(Fl_Widget* widget, void* data);
  static void Simulator_search(Fl_Widget* widget, void* data);
  static void Simulator_search_up_cb(Fl_Widget* widget, void* data);
  static void Simulator_usb_cb(Fl_Widget* widget, void* data);
  static void Simulator_print_cb(Fl_Widget* widget, void* data);
  static void Simulator_export_cb(Fl_Widget* widget, void* data);
};

}  // namespace database
