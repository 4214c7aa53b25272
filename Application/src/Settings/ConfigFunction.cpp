#include "ConfigFunction.h"

#include <csignal>

namespace function {

void ConfigFunction::config_init() {
  // A peer that drops a socket must not end the process: writes report EPIPE.
  std::signal(SIGPIPE, SIG_IGN);
}

void ConfigFunction::power_config_up(Fl_Widget*, void*) {}
void ConfigFunction::calibration_change_cb(Fl_Widget*, void*) {}
void ConfigFunction::print_save_cb(Fl_Widget*, void*) {}
void ConfigFunction::CalculatePrintSelectAllCB(Fl_Widget*, void*) {}
void ConfigFunction::PrintCalculateCheckCB(Fl_Widget*, void*) {}
void ConfigFunction::net_save_cb(Fl_Widget*, void*) {}
void ConfigFunction::system_save_cb(Fl_Widget*, void*) {}
void ConfigFunction::power_save_cb(Fl_Widget*, void*) {}
void ConfigFunction::lockout_save_cb(Fl_Widget*, void*) {}
void ConfigFunction::patient_infor_save_cb(Fl_Widget*, void*) {}
void ConfigFunction::hct_save_cb(Fl_Widget*, void*) {}
void ConfigFunction::Info1CheckAllCB(Fl_Widget*, void*) {}
void ConfigFunction::Info2CheckAllCB(Fl_Widget*, void*) {}
void ConfigFunction::Info1CheckCB(Fl_Widget*, void*) {}
void ConfigFunction::Info2CheckCB(Fl_Widget*, void*) {}
void ConfigFunction::clean_screen_cb(Fl_Widget*, void*) {}
void ConfigFunction::back_light_cb(Fl_Widget*, void*) {}

}  // namespace function
