// The on-screen keypad for numbers. It keeps the number's shape (one point, no
// leading zeros, an optional sign, a number of decimals, at most 14
// characters); value ranges are the business of the screens. The constructor
// shows it modally and returns when OK or Exit closed it.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Input.H>

#include <string>

#include "PopUpWindow.h"
#include "QuvoButton.h"
#include "QuvoChangImageButton.h"
#include "QuvoLabel.h"

class NumKeyBoard : public PopUpWindow {
 public:
  static const int kKeyCount = 15;
  static const int kMaxChars = 14;

  NumKeyBoard(unsigned int precision, const std::string& unused, const std::string& title);
  NumKeyBoard(const std::string& unused, const std::string& title);
  ~NumKeyBoard() override;

  char* keyboard_text();
  int keyboard_text(std::string& text);
  int handle(int event) override;

  static void _key_cb(Fl_Widget* w, void* data);
  static void _backspace_cb(Fl_Widget* w, void* data);
  static void _clr_cb(Fl_Widget* w, void* data);
  static void _ok_cb(Fl_Widget* w, void* data);
  static void _signal_cb(Fl_Widget* w, void* data);
  static void _exit_cb(Fl_Widget* w, void* data);

  static double _to_double(std::string text);
  static std::string _to_string(double value);

  static const char* _pKeyLabel[kKeyCount];

  Fl_Input* input() const { return _input; }
  widget::QuvoChangImageButton* key(int i) const { return _keys[i]; }
  widget::QuvoButton* exit_button() const { return _exit; }
  const char* title_text() const { return _title ? _title->label() : nullptr; }

 private:
  void _Open(const std::string& title);
  void _SetupFrame(std::string title);
  void _SetupClient(int x, int y, int w, int h);
  void _Display(const char* text);

  widget::QuvoLabel* _title = nullptr;
  Fl_Box* _panel = nullptr;
  Fl_Box* _panel_frame = nullptr;
  widget::QuvoButton* _exit = nullptr;
  Fl_Input* _input = nullptr;
  widget::QuvoChangImageButton* _keys[kKeyCount] = {};
  char _text[16] = {};
  bool _dot = false;
  int _result = 1;
  bool _precision_set = false;
  unsigned int _precision = 0;
};
