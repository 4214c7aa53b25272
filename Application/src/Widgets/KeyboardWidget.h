// A small on-screen keyboard window for a short text such as a password: the
// function keys, a digit row, three letter rows with a space key, and a
// read-only field that shows what was typed. One window is shared.
#pragma once

#include <cstdint>

#include <FL/Fl_Button.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Window.H>

namespace widget {

enum CapsType : int32_t { CAPS_LOWER = 0, CAPS_UPPER = 1 };
// Stored as 32 bits; any value other than 0 and 1 lets every key through.
enum CharacterType : int32_t { CHARACTER_DIGIT = 0, CHARACTER_LETTER = 1, CHARACTER_ALL = 2 };

class KeyboardWidget : public Fl_Window {
 public:
  static const int kWidth = 450;
  static const int kHeight = 300;
  // The text holds at most this many characters besides its NUL.
  static const int kMaxText = 255;

  KeyboardWidget(int x, int y, const char* title);
  ~KeyboardWidget() override;

  // The shared window: made at (x, y) on the first call (450 x 300), moved and
  // resized to (x, y, w, h) and redrawn on later calls. It is not shown.
  static KeyboardWidget* get_instance(int x, int y, int w, int h);

  void set_caps(CapsType caps) { caps_ = caps; }
  void set_output_type(CharacterType type) { type_ = type; }
  // Keys are ignored once the text holds more characters than the limit.
  void set_output_num(int limit);
  void clear();

  int handle(int event) override;

  const char* text() const { return text_; }
  CapsType caps() const { return caps_; }
  CharacterType output_type() const { return type_; }
  int output_num() const { return limit_; }
  Fl_Output* display() const { return display_; }
  Fl_Button* letter_key(char letter) const;

  static void _key_cb(Fl_Button* key, void* window);

 private:
  static void KeyCallback(Fl_Widget* key, void* window);
  void Press(Fl_Button* key);

  Fl_Button* letters_[26];
  Fl_Output* display_;
  CapsType caps_;
  CharacterType type_;
  int limit_;
  char text_[256];

  static KeyboardWidget* _instance;
};

}  // namespace widget
