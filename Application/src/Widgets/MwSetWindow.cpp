#include "MwSetWindow.h"

#include <FL/Fl.H>

#include <initializer_list>

#include "HostClock.h"

namespace widget {

bool MwSetWindow::_is_delay = false;

namespace {

// Screen offset of the windows a widget stands in (a window counts itself).
void WindowOrigin(Fl_Widget* w, int* ox, int* oy) {
  *ox = 0;
  *oy = 0;
  for (Fl_Widget* p = w; p != nullptr; p = p->parent()) {
    if (p->type() >= FL_WINDOW) {
      *ox += p->x();
      *oy += p->y();
    }
  }
}

long ElapsedMs(const struct timeval& from, const struct timeval& to) {
  return (to.tv_sec - from.tv_sec) * 1000L + (to.tv_usec - from.tv_usec) / 1000L;
}

}  // namespace

MwSetWindow::MwSetWindow(Fl_Widget* related) : QuvoWindow(0, 0, 58, 118), _related(related) {
  // A window of its own, not a subwindow of the group being built around the
  // spinner; that group stays the one children are added to.
  Fl_Group* outer = parent();
  if (outer != nullptr) outer->remove(this);
  box(FL_FLAT_BOX);
  color(fl_rgb_color(0xF0, 0xF0, 0xF0));
  set_modal();
  border(0);
  begin();
  _spare = new MwButton(0, 0, 0, 0);
  _up = new MwButton(1, 1, 58, 58, "@2<");
  _down = new MwButton(1, 61, 58, 58, "@2>");
  for (MwButton* b : {_up, _down}) {
    b->box(FL_BORDER_BOX);
    b->labelsize(20);
    b->color(fl_rgb_color(0xF0, 0xF0, 0xF0));
  }
  _up->callback(_up_callback, this);
  _down->callback(_down_callback, this);
  end();
  Fl_Group::current(outer);
  _last_press = host::Clock::NowTimeval();
}

MwSetWindow::~MwSetWindow() {
  if (Fl::grab() == this) Fl::grab(nullptr);
}

void MwSetWindow::relate_widget(Fl_Widget& w) { _related = &w; }

void MwSetWindow::install_up_handle(Fl_Callback* fn, void* data) {
  _up_handle = fn;
  _up_data = data;
}

void MwSetWindow::install_down_handle(Fl_Callback* fn, void* data) {
  _down_handle = fn;
  _down_data = data;
}

void MwSetWindow::_up_callback(Fl_Widget*, void* window) {
  MwSetWindow* self = static_cast<MwSetWindow*>(window);
  if (self != nullptr && self->_up_handle != nullptr) self->_up_handle(self->_related, self->_up_data);
}

void MwSetWindow::_down_callback(Fl_Widget*, void* window) {
  MwSetWindow* self = static_cast<MwSetWindow*>(window);
  if (self != nullptr && self->_down_handle != nullptr) {
    self->_down_handle(self->_related, self->_down_data);
  }
}

void MwSetWindow::set_delay_time(long ms) {
  _delay_ms = ms;
  _is_delay = true;
}

void MwSetWindow::change_shape() {
  _vertical = false;
  _down->resize(1, 1, 60, 42);
  _down->label("@<");
  _up->resize(63, 1, 60, 42);
  _up->label("@>");
  redraw();
}

void MwSetWindow::popup() {
  if (_related == nullptr) return;
  if (x() == 0 && y() == 0) {
    int ox = 0;
    int oy = 0;
    WindowOrigin(_related->window(), &ox, &oy);
    const int wx = _related->x() + ox;
    const int wy = _related->y() + oy;
    const int ww = _related->w();
    const int wh = _related->h();
    int nx = 0;
    int ny = 0;
    int nw = 0;
    int nh = 0;
    if (!_vertical) {
      nx = wx + ww;
      ny = wy;
      nw = 124;
      nh = 44;
    } else {
      nx = wx + ww;
      ny = wy - (120 - wh) / 2;
      nw = 60;
      nh = 120;
    }
    // Never above the screen: a spinner near the top gets its arrows at the edge.
    if (ny < 0) ny = 0;
    resize(nx, ny, nw, nh);
  }
  _visible = true;
  show();
  take_focus();
  Fl::grab(this);
}

bool MwSetWindow::_cursor_inside() {
  int ox = 0;
  int oy = 0;
  WindowOrigin(this, &ox, &oy);
  const int px = Fl::event_x_root();
  const int py = Fl::event_y_root();
  return ox <= px && px < ox + w() && oy <= py && py < oy + h();
}

int MwSetWindow::handle(int event) {
  if (_related == nullptr) return QuvoWindow::handle(event);
  switch (event) {
    case FL_PUSH: {
      if (!_cursor_inside()) {
        _visible = false;
        hide();
        Fl::grab(nullptr);
        return 1;
      }
      if (_is_delay) {
        const struct timeval now = host::Clock::NowTimeval();
        const long elapsed = ElapsedMs(_last_press, now);
        if (elapsed < 0) {
          // The clock was set back: counting from the old press would ignore
          // every press until the clock caught up again.
          _last_press = now;
          return 1;
        }
        if (elapsed < _delay_ms) return 1;
        _last_press = now;
      }
      QuvoWindow::handle(event);
      return 1;
    }
    case FL_KEYDOWN: {
      const int key = Fl::event_key();
      if (key >= FL_F + 1 && key <= FL_F + 7) {
        _visible = false;
        Fl::grab(nullptr);
        hide();
        return 0;
      }
      QuvoWindow::handle(event);
      return 1;
    }
    case FL_HIDE:
      // However it was hidden, a hidden window must not keep every event.
      _visible = false;
      if (Fl::grab() == this) Fl::grab(nullptr);
      QuvoWindow::handle(event);
      return 1;
    default:
      QuvoWindow::handle(event);
      return 1;
  }
}

}  // namespace widget
