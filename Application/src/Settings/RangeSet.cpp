#include "RangeSet.h"

void RangeSet::range_save_cb(Fl_Widget*, void*) {}
void RangeSet::range1_set(Fl_Widget*, void*) {}
void RangeSet::range2_set(Fl_Widget*, void*) {}
void RangeSet::range3_set(Fl_Widget*, void*) {}
void RangeSet::range4_set(Fl_Widget*, void*) {}
void RangeSet::range5_set(Fl_Widget*, void*) {}
void RangeSet::range6_set(Fl_Widget*, void*) {}
void RangeSet::range_select_button(Fl_Widget*, void*) {}
void RangeSet::range_tab_cb(Fl_Widget*, void*) {}
