#include "SimulatorDatabase.h"

namespace database {

SimulatorDatabase* SimulatorDatabase::self = nullptr;

SimulatorDatabase::SimulatorDatabase() { self = this; }

SimulatorDatabase::~SimulatorDatabase() {
  if (self == this) self = nullptr;
}

void SimulatorDatabase::Simulator_search_cb(Fl_Widget*, void*) {}
void SimulatorDatabase::Simulator_search(Fl_Widget*, void*) {}
void SimulatorDatabase::Simulator_search_up_cb(Fl_Widget*, void*) {}
void SimulatorDatabase::Simulator_usb_cb(Fl_Widget*, void*) {}
void SimulatorDatabase::Simulator_print_cb(Fl_Widget*, void*) {}
void SimulatorDatabase::Simulator_export_cb(Fl_Widget*, void*) {}

}  // namespace database
