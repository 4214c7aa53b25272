// The touch number field: a touch opens the numeric keypad, optionally held to
// a number of decimals.
#pragma once

#include "MwInput.h"

namespace widget {

class MwNumInput : public MwInput {
 public:
  MwNumInput(int x, int y, int w, int h, const char* label = nullptr);

  void SetPrecision(unsigned int precision);
  int handle(int event) override;

  static void kb_cb(Fl_Widget* w, void* field);

  bool precision_set() const { return _precision_set; }
  unsigned int precision() const { return _precision; }

 private:
  bool _precision_set = false;
  unsigned int _precision = 0;
};

}  // namespace widget
