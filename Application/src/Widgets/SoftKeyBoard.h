// The full-width on-screen QWERTY keyboard for free text and passwords. Its
// constructor shows it modally and returns when OK or Exit closed it; the
// caller then reads the text and the outcome.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_PNG_Image.H>

#include <string>

#include "PopUpWindow.h"
#include "QuvoChangImageButton.h"

// Key pictures shared by every keyboard and key, decoded once and never freed.
extern Fl_PNG_Image* pKeyUp;
extern Fl_PNG_Image* pKeyDown;
extern Fl_PNG_Image* pOkExitUp;
extern Fl_PNG_Image* pOkExitDown;
extern Fl_PNG_Image* pBackClrUp;
extern Fl_PNG_Image* pBackClrDown;
extern Fl_PNG_Image* pSpaceUp;
extern Fl_PNG_Image* pSpaceDown;
extern Fl_PNG_Image* pCapsUp;
extern Fl_PNG_Image* pCapsDown;
extern Fl_PNG_Image* pTitleImage;

class SoftKeyBoard : public PopUpWindow {
 public:
  static const int kKeyCount = 51;
  static const int kCharKeys = 45;
  static const int kTextSize = 80;  // 79 characters and the terminating zero
  // Indexes of the function keys in the label tables and in _keys.
  enum { kExit = 45, kCapsLock, kSpace, kOk, kClr, kBackspace };

  explicit SoftKeyBoard(std::string title);
  SoftKeyBoard(std::string title, int secret);
  ~SoftKeyBoard() override;

  char* keyboard_text();
  int keyboard_text(std::string& text);
  int handle(int event) override;

  static void _key_cb(Fl_Widget* w, void* data);
  static void _exit_cb(Fl_Widget* w, void* data);
  static void _capslock_cb(Fl_Widget* w, void* data);
  static void _space_cb(Fl_Widget* w, void* data);
  static void _backspace_cb(Fl_Widget* w, void* data);
  static void _clr_cb(Fl_Widget* w, void* data);
  static void _ok_cb(Fl_Widget* w, void* data);
  // Every change made in the line itself (typed keys, paste) is copied into
  // the keyboard's text, held to 79 bytes.
  static void _input_cb(Fl_Widget* w, void* data);

  static const char* _key_lowercase[kKeyCount];
  static const char* _key_uppercase[kKeyCount];

  // Test and screen access to the parts.
  Fl_Input* input() const { return _input; }
  widget::QuvoChangImageButton* key(int i) const { return _keys[i]; }
  const char* title_text() const { return _title ? _title->label() : nullptr; }

 private:
  void _Open(const std::string& title, int secret);
  void _SetupClient(std::string title, int secret);
  void _Append(const char* s);
  void _Show();
  void _Wipe();

  Fl_Box* _title_bg = nullptr;
  Fl_Box* _title = nullptr;
  Fl_Box* _panel = nullptr;
  Fl_Box* _panel_frame = nullptr;
  Fl_Input* _input = nullptr;
  Fl_Box* _input_frame = nullptr;
  widget::QuvoChangImageButton* _keys[kKeyCount] = {};
  char* _text = nullptr;
  int _result = 1;
};
