#include "XmlUI.h"

void XmlUI::load_database(Fl_Widget*, void*) {}
void XmlUI::home_up(Fl_Widget*, void*) {}
void XmlUI::load_QC(Fl_Widget*, void*) {}
void XmlUI::load_config_login(Fl_Widget*, void*) {}
void XmlUI::load_demo_QC(Fl_Widget*, void*) {}
void XmlUI::load_demo_config(Fl_Widget*, void*) {}
void XmlUI::load_database_demo(Fl_Widget*, void*) {}
