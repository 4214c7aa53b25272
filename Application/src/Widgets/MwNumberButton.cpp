/*
 * Steps a bounded number and shows it with its unit as the button's label. The pop-up's arrows and
 * the Left and Right keys both set _operation first and then call handle_lr_key_event, which
 * changes the value, rebuilds the label and runs _lr_cb. Keys step only in the editing state,
 * which Enter toggles while the widget has focus; a touch opens or hides the pop-up in any state.
 */
#include "MwNumberButton.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "HostClock.h"
#include "QuvoDrawStyle.h"

namespace widget {

MwNumberButton::MwNumberButton(int x, int y, int w, int h, float min, float max, float step,
                               float value, const char* unit)
    : MwButton(x, y, w, h, nullptr), _min(min), _max(max), _step(step), _value(value), _pop(this) {
  // Only the first 32 characters of a unit are kept.
  std::strncpy(_unit, unit != nullptr ? unit : " ", 32);
  // strncpy writes no terminator when the unit has 32 or more characters.
  _unit[32] = '\0';
  box(FL_DOWN_BOX);
  color(FL_BACKGROUND2_COLOR);
  _Init();
  draw_cur_value();
}

// Without a number, draw_cur_value leaves the label alone and a step changes no value; it only
// runs _lr_cb, which can read the direction from get_operation_status.
MwNumberButton::MwNumberButton(int x, int y, int w, int h, const char* label)
    : MwButton(x, y, w, h, label), _pop(this) {
  _label_only = true;
  align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
  _Init();
}

void MwNumberButton::_Init() {
  _pop.install_up_handle(_up_callback, this);
  _pop.install_down_handle(_down_callback, this);
  // Gives the first step in options mode a time to compare with.
  _last_step = host::Clock::NowTimeval();
}

MwNumberButton::~MwNumberButton() = default;

void MwNumberButton::default_focus_callback(Fl_Widget*, void*) {}

// A value outside the bounds is ignored, not clamped: with 0 to 10, setting 12 keeps the old
// value.
void MwNumberButton::value(float v) {
  if (v < _min || v > _max) return;
  _value = v;
  draw_cur_value();
}

// A bound that would cross the other is ignored, so moving 0 to 10 up to 20 to 30 by min first
// fails; range sets both at once.
void MwNumberButton::min(float v) {
  if (v <= _max) _min = v;
}

void MwNumberButton::max(float v) {
  if (v >= _min) _max = v;
}

void MwNumberButton::step(float s) {
  if (s > 0 && s <= _max - _min) _step = s;
}

void MwNumberButton::range(float a, float b) {
  if (a > b) return;
  _min = a;
  _max = b;
  // A value left outside goes to the middle, not to the nearer bound: 12 in a new range of 0 to 10
  // becomes 5.
  if (_value < a || _value > b) _value = (a + b) * 0.5f;
}

void MwNumberButton::set_show_float_bits(int digits) {
  _float_digits = digits;
  draw_cur_value();
}

// The two arguments act separately: valid gates key presses only, while a text that is not empty
// replaces the number whatever valid is. Pass an empty text to show the number again.
void MwNumberButton::set_button_valid(bool valid, std::string text) {
  _valid = valid;
  _invalid_text = std::move(text);
  draw_cur_value();
}

void MwNumberButton::set_roll_back(bool rollBack) { _roll_back = rollBack; }

// If the widget still has focus, Enter does not start editing again until a new FL_FOCUS sets
// kFocused.
void MwNumberButton::reset() {
  labelcolor(FL_FOREGROUND_COLOR);
  _state = kIdle;
}

void MwNumberButton::focus_callback(Fl_Callback* cb, void* data) {
  _focus_cb = cb;
  _focus_data = data;
}

void MwNumberButton::focus_callback(Fl_Callback* cb) { _focus_cb = cb; }

void MwNumberButton::set_lr_cb(Fl_Callback* cb, void* data) {
  _lr_cb = cb;
  _lr_data = data;
}

// Moves the arrows to both ends of the button and turns on the clock check for steps. Nothing in
// the class switches this mode off.
void MwNumberButton::change_options() {
  align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
  _options = true;
  _pop.change_shape();
  _pop.set_delay_time(0);
  redraw();
}

void MwNumberButton::draw_cur_value() {
  if (_label_only) return;
  if (!_invalid_text.empty()) {
    copy_label(_invalid_text.c_str());
    return;
  }
  // The longest result fits: a float with three decimals takes up to 44 characters, and the blank
  // and unit add 33.
  char text[129];
  switch (_float_digits) {
    case 0: {
      // Halves away from zero.
      const int whole = _value >= 0 ? static_cast<int>(_value + 0.5f) : static_cast<int>(_value - 0.5f);
      std::snprintf(text, sizeof text, "%d %.32s", whole, _unit);
      break;
    }
    case 1:
      std::snprintf(text, sizeof text, "%.1f %.32s", static_cast<double>(_value), _unit);
      break;
    case 2:
      std::snprintf(text, sizeof text, "%.2f %.32s", static_cast<double>(_value), _unit);
      break;
    // Any other digit count, negative ones included, shows three decimals.
    default:
      std::snprintf(text, sizeof text, "%.3f %.32s", static_cast<double>(_value), _unit);
      break;
  }
  copy_label(text);
  redraw();
}

void MwNumberButton::_up_callback(Fl_Widget*, void* data) {
  MwNumberButton* self = static_cast<MwNumberButton*>(data);
  if (self == nullptr) return;
  // Must be set before the call, which reads it for the direction. The call is virtual, so an
  // override sees pop-up steps as well as key steps.
  self->_operation = kUp;
  self->handle_lr_key_event();
}

void MwNumberButton::_down_callback(Fl_Widget*, void* data) {
  MwNumberButton* self = static_cast<MwNumberButton*>(data);
  if (self == nullptr) return;
  self->_operation = kDown;
  self->handle_lr_key_event();
}

int MwNumberButton::handle_enter_event() { return 0; }

int MwNumberButton::handle_lr_key_event() {
  if (_options) {
    const struct timeval now = host::Clock::NowTimeval();
    // The microsecond part may be negative and still come out right: from 10.9 s to 11.1 s gives
    // 1000 - 800 = 200.
    const long ms = (now.tv_sec - _last_step.tv_sec) * 1000L + (now.tv_usec - _last_step.tv_usec) / 1000L;
    // A clock set back ignores this step only, not every step until the
    // clock has caught up with the old time.
    _last_step = now;
    if (ms < 0) return 1;
  }
  if (!_label_only) {
    // Half a step of tolerance lets a value end up to half a step past a bound.
    if (_operation == kUp) {
      // With 0 to 10 and a step of 3, 8 goes to 11, since 1 is under 1.5. From 9 the result would
      // be 12, so the value rolls over to 0, or stays at 9 without _roll_back.
      const float n = _value + _step;
      if (n - _max < _step * 0.5f) {
        _value = n;
      } else if (_roll_back) {
        _value = _min;
      }
    } else if (_operation == kDown) {
      const float n = _value - _step;
      if (_min - n < _step * 0.5f) {
        _value = n;
      } else if (_roll_back) {
        _value = _max;
      }
    }
  }
  draw_cur_value();
  if (_lr_cb != nullptr) _lr_cb(this, _lr_data);
  return 1;
}

int MwNumberButton::handle(int event) {
  switch (event) {
    case FL_DRAG:
      return 1;
    case FL_PUSH: {
      // The base handler and the focus callback may delete this widget, and _pop with it, so the
      // tracker is asked after each before a member is touched.
      Fl_Widget_Tracker alive(this);
      const int r = MwButton::handle(event);
      if (alive.deleted()) return r;
      if (_pop.shown() && _pop.visible()) {
        _pop.hide();
      } else {
        if (_focus_cb != nullptr) _focus_cb(this, _focus_data);
        if (alive.deleted()) return r;
        _pop.popup();
      }
      return r;
    }
    // Gaining focus never resumes editing; Enter has to start it again. Losing focus ends it, and
    // steps already made stay.
    case FL_FOCUS:
      labelcolor(FL_FOREGROUND_COLOR);
      _state = kFocused;
      redraw();
      return 1;
    case FL_UNFOCUS:
      labelcolor(FL_FOREGROUND_COLOR);
      _state = kIdle;
      redraw();
      return 1;
    case FL_LEAVE:
    case 24:
      return MwButton::handle(FL_RELEASE);
    case FL_KEYDOWN: {
      // Returning 0 leaves the key unused, so FLTK can offer it elsewhere.
      if (!_valid) return 0;
      const int key = Fl::event_key();
      if (Fl::focus() == this) {
        if (key == FL_Enter) {
          if (_state == kEditing) {
            _state = kFocused;
            labelcolor(FL_FOREGROUND_COLOR);
            MwButton::handle(event);
          } else if (_state == kFocused) {
            _state = kEditing;
            labelcolor(FL_SELECTION_COLOR);
            if (_focus_cb != nullptr) _focus_cb(this, _focus_data);
            handle_enter_event();
          }
          redraw();
          draw_cur_value();
          return 1;
        }
        if (_state == kEditing) {
          if (key == FL_Right) {
            _operation = kUp;
            return handle_lr_key_event();
          }
          if (key == FL_Left) {
            _operation = kDown;
            return handle_lr_key_event();
          }
          // Both keys are consumed while editing, so they neither step the value nor move the
          // focus away.
          if (key == FL_Up || key == FL_Down) {
            _operation = kNone;
            return 1;
          }
          return MwButton::handle(event);
        }
        if (_state == kFocused) return MwButton::handle(event);
        return 1;
      }
      if (_state == kFocused) return MwButton::handle(event);
      return 1;
    }
    default:
      return MwButton::handle(event);
  }
}

void MwNumberButton::draw() {
  // The base draws first, as the arrows and the editing frame go on top of it.
  MwButton::draw();
  const int X = x();
  const int Y = y();
  const int W = w();
  const int H = h();
  style_box::style_draw_box(X + W - H + 1, Y + 1, H - 2, H - 3, 0);
  Fl_Color arrow = (_state == kEditing) ? 160 : 7;
  if (!active_r()) arrow = fl_inactive(153);
  fl_color(arrow);
  if (!_options) {
    // For H 30, s is 12: the arrows span W - 17 to W - 5, the lower from 17 down to 25 and the
    // upper from 12 up to 5. From H 33 on the width stays at 13.
    const int s = std::min(2 * H / 5, 13);
    const int left = X + W - s - 5;
    const int right = X + W - 5;
    const int middle = (left + right) / 2;
    const int downBase = Y + 7 * H / 12;
    const int upBase = Y + 7 * H / 12 - H / 6;
    fl_polygon(left, downBase, right, downBase, middle, Y + H - 5);
    fl_polygon(left, upBase, right, upBase, middle, Y + 5);
  } else {
    const int mid = Y + H / 2;
    fl_polygon(X + 5, mid, X + 18, mid - 7, X + 18, mid + 7);
    fl_polygon(X + W - 5, mid, X + W - 18, mid - 7, X + W - 18, mid + 7);
  }
  if (_state == kEditing) {
    // A solid frame in the button's own colour goes under the dashed one, so the gaps show that
    // colour.
    fl_line_style(FL_SOLID, 2);
    fl_color(color());
    fl_rect(X + 3, Y + 3, W - 6, H - 6);
    fl_line_style(FL_DASH, 2);
    fl_color(FL_SELECTION_COLOR);
    fl_rect(X + 3, Y + 3, W - 6, H - 6);
    // Restores the default line style, which later drawing would otherwise inherit as dashed.
    fl_line_style(0);
  }
}

}  // namespace widget
