// The correction-factor page.
// Its screen buttons are reached by name from the screen files.
#pragma once

class Fl_Widget;

class CorrFactorSet {
 public:
  static void correlation_set(Fl_Widget* widget, void* data);
};
