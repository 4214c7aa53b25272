/*
 * Builds a number pad, shows it from within the constructor and keeps the entry in _text, which
 * the key callbacks edit and _Display() copies to the input field. An empty _text stands for zero
 * and is shown as 0. _dot records that a point has been typed, so whatever removes the point must
 * clear it too. OK and Exit hide the window and set _result, which keyboard_text() returns with
 * the text.
 */
#include "NumKeyBoard.h"

#include <FL/Fl.H>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozSingleton.h"
#include "YozShortcuts.h"

// The labels of the digits and the point are also the text that _key_cb appends. The order gives
// each key its place in the grid and must match the key indexes below.
const char* NumKeyBoard::_pKeyLabel[kKeyCount] = {"7", "8", "9", "@<-", "4", "5", "6", "CLR",
                                                  "1", "2", "3", "OK",  "0", ".", "+/-"};

namespace {

enum { kBackspaceKey = 3, kClrKey = 7, kOkKey = 11, kSignKey = 14 };

const char kKeyLeave[] = "/home/quvo/pics/KeyBoard/numkey_leave.png";
const char kKeyEnter[] = "/home/quvo/pics/KeyBoard/numkey_enter.png";
const char kOkLeave[] = "/home/quvo/pics/KeyBoard/numkey_ok_leave.png";
const char kOkEnter[] = "/home/quvo/pics/KeyBoard/numkey_ok_enter.png";

using YOZ::shortcuts::DefaultFont;

// Writing through a volatile pointer keeps the compiler from dropping the writes to memory that is
// not read again.
void WipeBytes(char* p, size_t n) {
  volatile char* v = p;
  while (n--) *v++ = 0;
}

NumKeyBoard* Pad(void* data) { return static_cast<NumKeyBoard*>(data); }

// An empty entry and a lone minus read as 0, like any text that is no number.
float ReadFloat(const char* text) { return static_cast<float>(std::strtod(text, nullptr)); }

}  // namespace

NumKeyBoard::NumKeyBoard(unsigned int precision, const std::string&, const std::string& title)
    : PopUpWindow(0, 0, 320, 430) {
  _precision_set = true;
  _precision = precision;
  _Open(title);
}

NumKeyBoard::NumKeyBoard(const std::string&, const std::string& title)
    : PopUpWindow(0, 0, 320, 430) {
  _precision_set = false;
  _Open(title);
}

void NumKeyBoard::_Open(const std::string& title) {
  std::memset(_text, 0, sizeof _text);
  _dot = false;
  // Only _exit_cb changes this to 0, so a window hidden in some other way reports 1, as OK does.
  _result = 1;
  _SetupFrame(title);
  _SetupClient(20, 62, 280, 309);
  end();
  set_modal();
  // Comes last because the callbacks work on the widgets and the entry state as soon as the pad is
  // shown.
  _popup();
}

NumKeyBoard::~NumKeyBoard() {
  WipeBytes(_text, sizeof _text);
  if (_input != nullptr && _input->size() > 0) {
    const std::string blanks(static_cast<size_t>(_input->size()), ' ');
    _input->replace(0, _input->size(), blanks.c_str(), static_cast<int>(blanks.size()));
    _input->value("");
  }
}

void NumKeyBoard::_SetupFrame(std::string title) {
  const int font = DefaultFont();
  if (title.empty()) title = "NumKey";
  _title = new widget::QuvoLabel(1, 0, 318, 42);
  // The label needs its own copy, as the string behind c_str() is gone after this statement.
  _title->copy_label(YOZ::CLanguageManager::GetStringByID(title).c_str());
  _title->labelsize(18);
  _title->align(FL_ALIGN_CENTER);
  _title->labelfont(font);

  _panel = new Fl_Box(10, 52, 300, 368);
  _panel->box(FL_RFLAT_BOX);
  _panel->color(fl_rgb_color(0xD9, 0xD9, 0xD9));
  _panel_frame = new Fl_Box(10, 52, 300, 368);
  _panel_frame->box(FL_ROUNDED_FRAME);

  _exit = new widget::QuvoButton(20, 368, 280, 42);
  _exit->copy_label(YOZ::CLanguageManager::GetStringByID("Exit").c_str());
  _exit->labelsize(18);
  _exit->labelfont(font);
  _exit->callback(_exit_cb, this);

  box(FL_BORDER_BOX);
  border(0);
  color(fl_rgb_color(0xF0, 0xF0, 0xF0));
}

void NumKeyBoard::_SetupClient(int x, int y, int w, int) {
  const int font = DefaultFont();
  _input = new Fl_Input(x, y, w + 2, 42);
  _input->box(FL_THIN_DOWN_BOX);
  _input->textsize(25);
  _input->textfont(font);
  _input->value("0");

  Fl_Box* back = new Fl_Box(x - 1, y + 56, w + 2, 242);
  back->box(FL_BORDER_BOX);

  // Four columns of 70 by 60 pixels. OK, index 11, falls in row 2, column 3 and is two rows high,
  // so the 15 keys fill all 16 cells.
  for (int i = 0; i < kKeyCount; ++i) {
    const int row = i / 4;
    const int col = i % 4;
    const bool ok = (i == kOkKey);
    auto* key = new widget::QuvoChangImageButton(x + 70 * col, y + 57 + 60 * row, 70, ok ? 120 : 60,
                                                 _pKeyLabel[i], ok ? kOkLeave : kKeyLeave,
                                                 ok ? kOkEnter : kKeyEnter);
    key->box(FL_FLAT_BOX);
    key->align(FL_ALIGN_IMAGE_BACKDROP);
    key->labelsize(24);
    key->labelfont(font);
    switch (i) {
      case kBackspaceKey:
        key->callback(_backspace_cb, this);
        break;
      case kClrKey:
        key->callback(_clr_cb, this);
        break;
      case kOkKey:
        key->callback(_ok_cb, this);
        break;
      case kSignKey:
        key->callback(_signal_cb, this);
        break;
      default:
        key->callback(_key_cb, this);
        break;
    }
    _keys[i] = key;
  }
}

void NumKeyBoard::_Display(const char* text) {
  if (_input != nullptr) _input->value(text);
}

// Returns the object's own buffer, valid only while the pad exists. After Exit the text reads "0",
// so only the result of the other overload tells a cancelled entry from a zero.
char* NumKeyBoard::keyboard_text() {
  const double v = _to_double(_text);
  if (_text[0] == '\0' || v == 0) _text[0] = '0';
  return _text;
}

int NumKeyBoard::keyboard_text(std::string& text) {
  text = keyboard_text();
  return _result;
}

int NumKeyBoard::handle(int event) {
  // Ends the pad however it was hidden, not just through OK or Exit.
  if (event == FL_HIDE) _done = true;
  return PopUpWindow::handle(event);
}

// Reads a leading number and ignores what follows it; text that does not start with a number gives
// 0.
double NumKeyBoard::_to_double(std::string text) {
  std::istringstream in(text);
  double v = 0;
  if (!(in >> v)) return 0;
  return v;
}

std::string NumKeyBoard::_to_string(double value) {
  std::ostringstream out;
  // The stream's default of six significant digits applies, so 3.1415926 becomes 3.14159.
  out << value;
  std::istringstream in(out.str());
  std::string token;
  in >> token;
  return token;
}

void NumKeyBoard::_key_cb(Fl_Widget* w, void* data) {
  NumKeyBoard* kb = Pad(data);
  if (w == nullptr || kb == nullptr || w->label() == nullptr) return;
  if (kb->_input) Fl::focus(kb->_input);
  const char* key = w->label();
  const bool point = std::strcmp(key, ".") == 0;
  if (point && kb->_dot) return;
  if (point) kb->_dot = true;
  // A point reads as 0 as well, so the tests below need _dot and point to tell it from the 0 key.
  // On an empty entry, 0 leaves the text empty, while a point turns it into "0.".
  const float k = ReadFloat(key);
  const float t = ReadFloat(kb->_text);
  const bool negative = kb->_text[0] == '-';
  // No leading zeros.
  if (k == 0 && !kb->_dot && t == 0 && !negative) return;
  // A point typed first stands behind a zero.
  if (point && t == 0 && !negative) kb->_text[0] = '0';
  if (kb->_precision_set) {
    if (kb->_precision == 0) {
      if (point) {
        // Without decimals the point is refused: _dot is taken back, and so is a zero that was
        // just put in front of it.
        kb->_dot = false;
        if (std::strcmp(kb->_text, "0") == 0) kb->_text[0] = '\0';
        return;
      }
    } else {
      const char* dot = std::strchr(kb->_text, '.');
      // With a precision of 2, "1.25" takes no further digit.
      if (dot != nullptr && std::strlen(dot + 1) >= kb->_precision) return;
    }
  }
  std::string candidate = std::string(kb->_text) + key;
  // 14 characters leave room in the 16-byte buffer for the terminating zero, which the memset
  // supplies.
  if (candidate.size() <= kMaxChars) {
    std::memset(kb->_text, 0, sizeof kb->_text);
    std::memcpy(kb->_text, candidate.data(), candidate.size());
    kb->_Display(kb->_text);
  } else if (point) {
    // The point did not fit, so it must stay available once characters have been deleted.
    kb->_dot = false;
  }
}

void NumKeyBoard::_signal_cb(Fl_Widget*, void* data) {
  NumKeyBoard* kb = Pad(data);
  if (kb == nullptr) return;
  if (kb->_input) Fl::focus(kb->_input);
  if (kb->_text[0] == '\0') return;
  // Toggles the sign: "12" becomes "-12" and then "12" again. An entry that already has 14
  // characters cannot gain a minus.
  const std::string candidate =
      kb->_text[0] == '-' ? std::string(kb->_text + 1) : "-" + std::string(kb->_text);
  if (candidate.size() >= 15) return;
  std::memset(kb->_text, 0, sizeof kb->_text);
  std::memcpy(kb->_text, candidate.data(), candidate.size());
  kb->_Display(kb->_text);
}

void NumKeyBoard::_backspace_cb(Fl_Widget*, void* data) {
  NumKeyBoard* kb = Pad(data);
  if (kb == nullptr) return;
  if (kb->_input) Fl::focus(kb->_input);
  const size_t len = std::strlen(kb->_text);
  if (len == 0) return;
  if (len == 1) {
    kb->_text[0] = '\0';
    kb->_Display("0");
    return;
  }
  // Tested before the character goes, so that after "12." has become "12" a point can be typed
  // again.
  if (kb->_text[len - 1] == '.') kb->_dot = false;
  // Deleting the digit of "-5" would leave a lone minus, so the whole entry is cleared.
  if (len == 2 && kb->_text[0] == '-') {
    std::memset(kb->_text, 0, sizeof kb->_text);
    kb->_Display("0");
    return;
  }
  kb->_text[len - 1] = '\0';
  kb->_Display(kb->_text);
}

void NumKeyBoard::_clr_cb(Fl_Widget*, void* data) {
  NumKeyBoard* kb = Pad(data);
  if (kb == nullptr) return;
  std::memset(kb->_text, 0, sizeof kb->_text);
  kb->_Display("0");
  if (kb->_input) Fl::focus(kb->_input);
  kb->_dot = false;
}

void NumKeyBoard::_ok_cb(Fl_Widget*, void* data) {
  NumKeyBoard* kb = Pad(data);
  if (kb == nullptr) return;
  kb->hide();
  kb->_result = 1;
  kb->_done = true;
}

void NumKeyBoard::_exit_cb(Fl_Widget*, void* data) {
  NumKeyBoard* kb = Pad(data);
  if (kb == nullptr) return;
  // The entry is dropped before the window closes, so a cancelled number never reaches the caller.
  std::memset(kb->_text, 0, sizeof kb->_text);
  kb->hide();
  kb->_result = 0;
  kb->_done = true;
}
