// The program's one message box: modal, 600 x 250 at (100, 100), an icon by
// kind, a text and OK (with an optional Exit). The constructor returns only once
// a button was pressed; value() gives the answer; the destructor posts the
// messages the caller asked for, so a workflow continues after the answer.
//
// One box for one warning: while a box with OK alone waits for its answer
// (on screen, or hidden under a box opened over it), the same box made again
// (same text, OK text, icon and close messages) is not shown on top of it.
// That repeat returns at once as answered OK (value() 1) and posts no
// messages: the box already up posts them once it is answered. Once the box
// is answered, the next one made is shown again. Questions (an Exit button)
// are always shown: their caller needs the operator's own answer.
#pragma once

#include <string>

#include "PopUpWindow.h"

class Fl_Box;
class Fl_Button;
class Fl_PNG_Image;

// A bus message id; kNoMessage (53) means none.
using PoctMessage = int;

class WarningWidget : public PopUpWindow {
 public:
  static constexpr PoctMessage kNoMessage = 53;
  // Icon kinds.
  enum { kSuccess = 0, kQuestion = 1, kWarn = 2, kError = 3 };

  WarningWidget(std::string text, std::string exit_text, std::string ok_text, int kind);
  WarningWidget(std::string text, std::string exit_text, std::string ok_text, int kind,
                int wait_after_press);
  WarningWidget(std::string text, std::string exit_text, std::string ok_text, int kind,
                PoctMessage first, PoctMessage second);
  WarningWidget(std::string text, std::string exit_text, std::string ok_text, std::string icon_path);
  WarningWidget(std::string text, std::string exit_text, std::string ok_text);
  ~WarningWidget() override;
  // Shows the box without the scheme's tiled window background, which FLTK
  // puts on every window it shows and which would cover the box's own border
  // and fill, so the box would blend into the screen below.
  void show() override;

  // 1 OK, 0 Exit.
  int value() const { return _value; }

  static void _OkButtonCB(Fl_Widget*, void*);
  static void _ExitButtonCB(Fl_Widget*, void*);
  // The icon picture of a kind ("/home/quvo/pics/Common/...").
  static std::string IconPathOf(int kind);

  // Test builds only (defined where the suite is built): every box is
  // reported to the hook while it is on screen; the hook answers 1 (press OK),
  // 0 (press Exit) or -1 (leave it to pointer events). Null removes the hook.
  // A repeat taken in by the box already up is never shown, so never reported.
  struct BoxRecord {
    std::string text;
    std::string exitText;
    std::string okText;
    int kind;  // -1 for the picture form
    std::string iconPath;
    bool hasExit;
  };
  using AnswerHook = int (*)(const BoxRecord& box, void* data);
  static void SetAnswerHook(AnswerHook hook, void* data);

 protected:
  void _SetupClient(std::string text, std::string exit_text, std::string ok_text, int kind);
  void _SetupClient(std::string text, std::string exit_text, std::string ok_text,
                    std::string icon_path, PoctMessage first, PoctMessage second);

 private:
  void _Run();
  // The same box, with OK alone, waits for its answer already.
  bool _Repeats() const;
  static void _Press(WarningWidget* box, int value);
  static void _HookTurn(void* box);

  Fl_Box* _icon_box = nullptr;
  Fl_Box* _text_box = nullptr;
  std::string _text;  // the message as given, before it was broken into lines
  Fl_Button* _ok_button = nullptr;
  Fl_Button* _exit_button = nullptr;
  Fl_PNG_Image* _icon_image = nullptr;
  Fl_PNG_Image* _button_image = nullptr;
  PoctMessage _message1 = kNoMessage;
  PoctMessage _message2 = kNoMessage;
  int _value = 0;
  int _wait_after_press = 0;
  int _kind = kError;
  std::string _icon_path;
  std::string _ok_text;
  bool _has_exit = false;
};
