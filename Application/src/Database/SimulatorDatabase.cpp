#include "SimulatorDatabase.h"

#include "Reports.h"

namespace database {

SimulatorDatabase* SimulatorDatabase::self = nullptr;
SimulatorReport* SimulatorDatabase::cSimulator = nullptr;

SimulatorDatabase::SimulatorDatabase() {
  self = this;
  cSimulator = new SimulatorReport();
}

SimulatorDatabase::~SimulatorDatabase() {
  delete cSimulator;
  cSimulator = nullptr;
  if (self == this) self = nullptr;
}

void SimulatorDatabase::Simulator_search_cb(Fl_Widget*, void*) {}
void SimulatorDatabase::Simulator_search(Fl_Widget*, void*) {}
void SimulatorDatabase::Simulator_search_up_cb(Fl_Widget*, void*) {}
void SimulatorDatabase::Simulator_usb_cb(Fl_Widget*, void*) {}
void SimulatorDatabase::Simulator_print_cb(Fl_Widget*, void*) {}
void SimulatorDatabase::Simulator_export_cb(Fl_Widget*, void*) {}

}  // namespace database
