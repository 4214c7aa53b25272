#include "XmlConfig.h"

int XmlConfig::config_page2 = 0;

void XmlConfig::config_up(Fl_Widget*, void*) {}
void XmlConfig::load_printer(Fl_Widget*, void*) {}
void XmlConfig::load_net_set(Fl_Widget*, void*) {}
void XmlConfig::load_system(Fl_Widget*, void*) {}
void XmlConfig::load_power(Fl_Widget*, void*) {}
void XmlConfig::load_clean_screen(Fl_Widget*, void*) {}
void XmlConfig::load_Diagnose_login(Fl_Widget*, void*) {}
void XmlConfig::load_patient_infor(Fl_Widget*, void*) {}
void XmlConfig::load_range(Fl_Widget*, void*) {}
void XmlConfig::cattle_range_cb(Fl_Widget*, void*) {}
void XmlConfig::cat_range_cb(Fl_Widget*, void*) {}
void XmlConfig::dog_range_cb(Fl_Widget*, void*) {}
void XmlConfig::horse_range_cb(Fl_Widget*, void*) {}
void XmlConfig::rabbit_range_cb(Fl_Widget*, void*) {}
void XmlConfig::others_range_cb(Fl_Widget*, void*) {}
void XmlConfig::load_unit(Fl_Widget*, void*) {}
void XmlConfig::load_correlation(Fl_Widget*, void*) {}
void XmlConfig::load_liquid_lockout(Fl_Widget*, void*) {}
void XmlConfig::LoadInterSimulatorSetting(Fl_Widget*, void*) {}
void XmlConfig::LoadCaliSelectSetting(Fl_Widget*, void*) {}
void XmlConfig::load_about(Fl_Widget*, void*) {}
void XmlConfig::load_reset_syspass(Fl_Widget*, void*) {}
