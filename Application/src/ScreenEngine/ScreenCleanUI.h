// The screen-cleaning lock: a full-screen window that swallows every touch,
// shows a picture, an instruction and the time left, counts down once a second
// and removes itself at the end. Made with new by the configuration screen and
// never deleted by its maker: it owns itself.
#pragma once

class Fl_Box;
class Fl_PNG_Image;

namespace widget {
class QuvoWindow;
}

class ScreenCleanUI {
 public:
  explicit ScreenCleanUI(unsigned int seconds);
  ~ScreenCleanUI();
  ScreenCleanUI(const ScreenCleanUI&) = delete;
  ScreenCleanUI& operator=(const ScreenCleanUI&) = delete;

  // The time left as "MM:SS" (hours dropped) into the time text.
  void _tr_time();
  static void _screen_timer(void* self);

  static const char* const kPicture;

  // For the screen tests: what the time box shows and the window itself.
  const char* time_text() const { return _time; }
  widget::QuvoWindow* window() const { return _window; }

 private:
  void _Finish();

  unsigned int _seconds;
  char _time[10];
  widget::QuvoWindow* _window = nullptr;
  Fl_Box* _time_box = nullptr;
  Fl_Box* _picture_box = nullptr;
  Fl_PNG_Image* _picture = nullptr;
  Fl_Box* _text_box = nullptr;
};
