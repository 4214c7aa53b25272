// The screens' text label: one line, inside-left, no box until
// set_work_normal(); repeated set_label calls with the label's own text and
// unchanged colours cost nothing (the count-down timers call it every tick).
#pragma once

#include <FL/Fl_Box.H>

namespace widget {

class MwLabel : public Fl_Box {
 public:
  // The font type (a YOZ::EFontType value) is accepted and not used.
  MwLabel(int x, int y, int w, int h, const char* text = nullptr, int fontType = 0);

  void set_label(const char* text);
  void set_fg_color(unsigned int color);
  void set_work_normal();
  void set_auto_enabled(bool enabled, int maxSize);

  void draw() override;
  void resize(int x, int y, int w, int h) override;

  float get_width();
  void full_display_chars();

  void _set_auto_font_size();
  void _set_auto_font_size(int chars);

  bool work_normal() const { return _work_normal; }

 private:
  bool _work_normal = false;
  bool _auto_size = false;
  int _max_size = 0;
  Fl_Color _last_fg = 1000;
  Fl_Color _last_bg = 1000;
};

}  // namespace widget
