#include "IPSet.h"

namespace widget {

void IPSet::ip_ui(Fl_Widget*, void*) {}
void IPSet::ip_dmui(Fl_Widget*, void*) {}

}  // namespace widget
