// The small borderless pop-up with two arrow buttons that a spinner opens
// beside itself (up over down, or left and right). A press outside it or a
// function key closes it; presses closer together than the press interval can
// be ignored.
#pragma once

#include <sys/time.h>

#include "MwButton.h"
#include "QuvoWindow.h"

namespace widget {

class MwSetWindow : public QuvoWindow {
 public:
  explicit MwSetWindow(Fl_Widget* related);
  ~MwSetWindow() override;

  void relate_widget(Fl_Widget& w);
  void install_up_handle(Fl_Callback* fn, void* data);
  void install_down_handle(Fl_Callback* fn, void* data);
  static void _up_callback(Fl_Widget* w, void* window);
  static void _down_callback(Fl_Widget* w, void* window);

  void set_delay_time(long ms);
  void change_shape();
  void popup();
  bool get_visible_status() const { return _visible; }
  bool _cursor_inside();
  int handle(int event) override;

  bool vertical() const { return _vertical; }
  MwButton* up_button() const { return _up; }
  MwButton* down_button() const { return _down; }

  // Set by any set_delay_time call; from then on every window tests its interval.
  static bool _is_delay;

 private:
  MwButton* _up = nullptr;
  MwButton* _down = nullptr;
  MwButton* _spare = nullptr;
  bool _visible = false;
  void* _up_data = nullptr;
  void* _down_data = nullptr;
  Fl_Callback* _up_handle = nullptr;
  Fl_Callback* _down_handle = nullptr;
  Fl_Widget* _related = nullptr;
  bool _vertical = true;
  struct timeval _last_press {};
  long _delay_ms = 0;
};

}  // namespace widget
