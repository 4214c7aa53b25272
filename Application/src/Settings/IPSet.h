// The network address pages.
// Its screen buttons are reached by name from the screen files.
#pragma once

class Fl_Widget;

namespace widget {

class IPSet {
 public:
  static void ip_ui(Fl_Widget* widget, void* data);
  static void ip_dmui(Fl_Widget* widget, void* data);
};

}  // namespace widget
