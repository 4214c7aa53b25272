// The toolkit's spinner: a number and its unit with two small arrows at the
// right end. A touch opens the arrow pop-up beside it; Enter starts and ends
// keyboard editing, Left and Right step while editing.
#pragma once

#include <sys/time.h>

#include <string>

#include "MwButton.h"
#include "MwSetWindow.h"

namespace widget {

// The bounds, step and value are plain floats checked by their setters, while the constructor
// takes them as given. The pop-up is a member, so it lives and dies with the button.
class MwNumberButton : public MwButton {
 public:
  // Focus leads to kFocused, Enter switches between that and kEditing, and losing focus returns to
  // kIdle.
  enum State : unsigned char { kIdle = 0, kFocused = 1, kEditing = 2 };
  // The direction of the latest step; kNone makes handle_lr_key_event leave the value as it is.
  enum Operation : unsigned char { kNone = 0, kDown = 1, kUp = 2 };

  MwNumberButton(int x, int y, int w, int h, float min, float max, float step, float value,
                 const char* unit);
  MwNumberButton(int x, int y, int w, int h, const char* label);
  ~MwNumberButton() override;

  void draw() override;
  int handle(int event) override;
  // Called when Enter starts editing, after the focus callback; the result is ignored.
  virtual int handle_enter_event();
  virtual int handle_lr_key_event();

  float value() const { return _value; }
  float min() const { return _min; }
  float max() const { return _max; }
  float step() const { return _step; }
  void value(float v);
  void min(float v);
  void max(float v);
  void step(float s);
  void range(float a, float b);

  void set_show_float_bits(int digits);
  void set_button_valid(bool valid, std::string text);
  void set_roll_back(bool rollBack);
  unsigned char get_operation_status() const { return _operation; }
  void reset();
  void focus_callback(Fl_Callback* cb, void* data);
  // Keeps the data pointer set earlier.
  void focus_callback(Fl_Callback* cb);
  void set_lr_cb(Fl_Callback* cb, void* data);
  void change_options();
  void draw_cur_value();

  static void _up_callback(Fl_Widget* w, void* data);
  static void _down_callback(Fl_Widget* w, void* data);
  static void default_focus_callback(Fl_Widget* w, void* data);

  unsigned char state() const { return _state; }
  const char* unit() const { return _unit; }
  MwSetWindow& popup_window() { return _pop; }

 private:
  void _Init();

  float _min = 0;
  float _max = 0;
  float _step = 0;
  float _value = 0;
  // Starts as a function that does nothing; a null callback is accepted too and skipped.
  Fl_Callback* _focus_cb = default_focus_callback;
  void* _focus_data = nullptr;
  // Room for 32 characters and the terminator.
  char _unit[33] = {};
  unsigned char _state = kIdle;
  bool _valid = true;
  std::string _invalid_text;
  Fl_Callback* _lr_cb = nullptr;
  void* _lr_data = nullptr;
  MwSetWindow _pop;
  int _float_digits = 0;
  bool _label_only = false;
  unsigned char _operation = kNone;
  // At a bound, true jumps to the opposite one and false stays put.
  bool _roll_back = true;
  bool _options = false;
  // Time of the latest step, read and updated only in options mode after its first setting.
  struct timeval _last_step {};
};

}  // namespace widget
