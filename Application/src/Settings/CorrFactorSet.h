// The correction-factor page: the 24 slope and offset inputs are made in code
// while the page is built, filled from the settings and checked on entry
// against the limits stored there; the page's Save stores them.
// Its screen buttons are reached by name from the screen files.
#pragma once

#include <string>

class Fl_Widget;

namespace widget {
class MwNumInput;
}

class CorrFactorSet {
 public:
  CorrFactorSet(int, int, int, int);
  ~CorrFactorSet();
  // The page builder, run by the screen engine at its hook element.
  static void correlation_set(Fl_Widget* widget, void* data);
  // After an entry: the input's check.
  static void _correlation_cb(Fl_Widget* widget, void* data);
  // kind 0 slope, 1 offset; limits and default in the display unit.
  static void _check_valid(widget::MwNumInput* input, std::string p, int kind);

  // The inputs of the page built last: slope of parameter i/2 at even i,
  // offset at odd i. Only compared with a callback's widget.
  static widget::MwNumInput* _input_list[24];
};
