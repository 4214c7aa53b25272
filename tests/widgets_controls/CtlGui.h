// Small helpers for the control tests: settle the display, synthetic touches
// at window coordinates, steps run from inside a pop-up's local loop, and
// pixels read back from a screenshot.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "GuiPump.h"
#include "Screenshot.h"

namespace ctl_test {

inline void Settle(int rounds = 6) { quvo_test::Settle(rounds); }

inline void SetPointer(Fl_Window* win, int x, int y) {
  Fl::e_x = x;
  Fl::e_y = y;
  Fl::e_x_root = x + (win ? win->x() : 0);
  Fl::e_y_root = y + (win ? win->y() : 0);
}

inline void Push(Fl_Window* win, int x, int y) {
  SetPointer(win, x, y);
  Fl::e_keysym = FL_Button + 1;
  Fl::e_state = FL_BUTTON1;
  Fl::e_is_click = 0;
  Fl::e_clicks = 0;
  Fl::handle(FL_PUSH, win);
}

inline void Release(Fl_Window* win, int x, int y) {
  SetPointer(win, x, y);
  Fl::e_keysym = FL_Button + 1;
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, win);
}

inline void Move(Fl_Window* win, int x, int y) {
  SetPointer(win, x, y);
  Fl::e_state = 0;
  Fl::handle(FL_MOVE, win);
}

inline void Click(Fl_Window* win, int x, int y) {
  Push(win, x, y);
  Release(win, x, y);
}

inline void Key(Fl_Window* win, int key) {
  Fl::e_keysym = key;
  Fl::e_text = const_cast<char*>("");
  Fl::e_length = 0;
  Fl::handle(FL_KEYDOWN, win);
}

// Steps run one by one from FLTK time-outs, so they also run inside the local
// loop of a modal pop-up whose constructor has not returned yet.
class Script {
 public:
  explicit Script(double gap = 0.05) : gap_(gap) {}
  ~Script() { Fl::remove_timeout(&Script::Tick, this); }
  Script& Then(std::function<void()> step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  void Start() { Fl::add_timeout(gap_, &Script::Tick, this); }
  bool Done() const { return steps_.empty(); }

 private:
  static void Tick(void* data) {
    Script* self = static_cast<Script*>(data);
    if (self->steps_.empty()) return;
    std::function<void()> step = std::move(self->steps_.front());
    self->steps_.pop_front();
    if (!self->steps_.empty()) Fl::repeat_timeout(self->gap_, &Script::Tick, self);
    step();
  }
  double gap_;
  std::deque<std::function<void()>> steps_;
};

// The modal pop-up open at the moment (keyboards, keypad, drop-downs).
inline Fl_Window* Modal() { return Fl::modal(); }

class Shot {
 public:
  explicit Shot(const std::string& name) {
    path_ = quvo_test::SaveScreenshot(name);
    if (!path_.empty()) image_.reset(new Fl_PNG_Image(path_.c_str()));
  }
  bool ok() const { return image_ && image_->w() > 0 && image_->d() >= 3; }
  const std::string& path() const { return path_; }
  // 0xRRGGBB of a pixel of the window (its place on the screen looked up).
  unsigned int PixelIn(Fl_Window* win, int x, int y) const {
    int ox = 0;
    int oy = 0;
    RootOrigin(win, &ox, &oy);
    return Pixel(ox + x, oy + y);
  }
  static void RootOrigin(Fl_Window* win, int* ox, int* oy) {
    ::Window child;
    XTranslateCoordinates(fl_display, fl_xid(win), RootWindow(fl_display, fl_screen), 0, 0, ox, oy,
                          &child);
  }
  // 0xRRGGBB of the screen pixel.
  unsigned int Pixel(int x, int y) const {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(image_->data()[0]);
    const int d = image_->d();
    const int ld = image_->ld() ? image_->ld() : image_->w() * d;
    const unsigned char* p = data + y * ld + x * d;
    return (static_cast<unsigned int>(p[0]) << 16) | (static_cast<unsigned int>(p[1]) << 8) | p[2];
  }

 private:
  std::string path_;
  std::unique_ptr<Fl_PNG_Image> image_;
};

}  // namespace ctl_test
