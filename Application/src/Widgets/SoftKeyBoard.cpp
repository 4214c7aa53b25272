#include "SoftKeyBoard.h"

#include <FL/Fl.H>

#include <cstring>
#include <new>

#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozSingleton.h"
#include "GuardedSecretInput.h"
#include "QuvoPngLoad.h"
#include "YozShortcuts.h"

Fl_PNG_Image* pKeyUp = nullptr;
Fl_PNG_Image* pKeyDown = nullptr;
Fl_PNG_Image* pOkExitUp = nullptr;
Fl_PNG_Image* pOkExitDown = nullptr;
Fl_PNG_Image* pBackClrUp = nullptr;
Fl_PNG_Image* pBackClrDown = nullptr;
Fl_PNG_Image* pSpaceUp = nullptr;
Fl_PNG_Image* pSpaceDown = nullptr;
Fl_PNG_Image* pCapsUp = nullptr;
Fl_PNG_Image* pCapsDown = nullptr;
Fl_PNG_Image* pTitleImage = nullptr;

const char* SoftKeyBoard::_key_lowercase[kKeyCount] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "q", "w", "e", "r", "t", "y", "u",
    "i", "o", "p", "a", "s", "d", "f", "g", "h", "j", "k", "l", "#", "z", "x", "c", "v",
    "b", "n", "m", ",", ".", "/", "-", "=", "[", "]", "`", "Exit", "CapsLock", "Space", "OK",
    "CLR", "Backspace"};

const char* SoftKeyBoard::_key_uppercase[kKeyCount] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "Q", "W", "E", "R", "T", "Y", "U",
    "I", "O", "P", "A", "S", "D", "F", "G", "H", "J", "K", "L", "#", "Z", "X", "C", "V",
    "B", "N", "M", ",", ".", "/", "-", "=", "[", "]", "`", "Exit", "CapsLock", "Space", "OK",
    "CLR", "Backspace"};

namespace {

const char kPicDir[] = "/home/quvo/pics/KeyBoard/";

// The pictures are decoded on the first keyboard rather than at static
// initialisation, because the instrument root of a PC run is known only then.
// A picture that could not be read is tried again by the next keyboard.
void LoadShared(Fl_PNG_Image*& image, const char* name) {
  if (image != nullptr && image->w() > 0) return;
  delete image;
  const std::string path = std::string(kPicDir) + name;
  image = widget::LoadPng(path.c_str());
}

void LoadKeyImages() {
  LoadShared(pKeyUp, "key_leave.png");
  LoadShared(pKeyDown, "key_enter.png");
  LoadShared(pOkExitUp, "ok_leave.png");
  LoadShared(pOkExitDown, "ok_enter.png");
  LoadShared(pBackClrUp, "clr_leave.png");
  LoadShared(pBackClrDown, "clr_enter.png");
  LoadShared(pSpaceUp, "space_leave.png");
  LoadShared(pSpaceDown, "space_enter.png");
  LoadShared(pCapsUp, "capslock_leave.png");
  LoadShared(pCapsDown, "capslock_enter.png");
  LoadShared(pTitleImage, "titile_bg.png");
}

using YOZ::shortcuts::DefaultFont;

// Clears memory that held typed text (possibly a password) so that it does
// not linger on the heap after it is freed.
void WipeBytes(char* p, size_t n) {
  volatile char* v = p;
  while (n--) *v++ = 0;
}

SoftKeyBoard* Board(void* data) { return static_cast<SoftKeyBoard*>(data); }

}  // namespace

SoftKeyBoard::SoftKeyBoard(std::string title) : PopUpWindow(0, 0, 800, 430) { _Open(title, 0); }

SoftKeyBoard::SoftKeyBoard(std::string title, int secret) : PopUpWindow(0, 0, 800, 430) {
  _Open(title, secret);
}

void SoftKeyBoard::_Open(const std::string& title, int secret) {
  _done = false;
  _result = 1;
  _text = new (std::nothrow) char[kTextSize];
  if (_text == nullptr) {
    // Nothing to type into: the keyboard is neither built nor shown, and the
    // caller reads a cancelled entry, so its field keeps its text.
    _result = 0;
    end();
    return;
  }
  std::memset(_text, 0, kTextSize);
  _SetupClient(title, secret);
  end();
  set_modal();
  // The line holds the focus from the start, so keys typed on a physical
  // keyboard go into it before any on-screen key was touched.
  Fl::focus(_input);
  _popup();
}

SoftKeyBoard::~SoftKeyBoard() {
  _Wipe();
  delete[] _text;
  _text = nullptr;
  Fl_Widget** parts[] = {reinterpret_cast<Fl_Widget**>(&_title_bg),
                         reinterpret_cast<Fl_Widget**>(&_title),
                         reinterpret_cast<Fl_Widget**>(&_panel),
                         reinterpret_cast<Fl_Widget**>(&_panel_frame),
                         reinterpret_cast<Fl_Widget**>(&_input),
                         reinterpret_cast<Fl_Widget**>(&_input_frame)};
  for (Fl_Widget** part : parts) {
    delete *part;
    *part = nullptr;
  }
  for (auto*& key : _keys) {
    delete key;
    key = nullptr;
  }
}

void SoftKeyBoard::_Wipe() {
  if (_text != nullptr) WipeBytes(_text, kTextSize);
  if (_input != nullptr && _input->size() > 0) {
    // Overwrite the line's own copy in place before letting it go.
    const std::string blanks(static_cast<size_t>(_input->size()), ' ');
    _input->replace(0, _input->size(), blanks.c_str(), static_cast<int>(blanks.size()));
    _input->value("");
  }
}

void SoftKeyBoard::_SetupClient(std::string title, int secret) {
  LoadKeyImages();
  widget::UsePopUpScheme();
  const int font = DefaultFont();
  border(0);
  color(fl_rgb_color(0xE6, 0xE6, 0xE6));
  box(FL_BORDER_BOX);

  _title_bg = new Fl_Box(0, 0, 800, 30);
  _title_bg->image(pTitleImage);
  _title = new Fl_Box(0, 0, 800, 30);
  _title->labelsize(20);
  _title->labelfont(font);
  const std::string text =
      YOZ::CLanguageManager::GetStringByID(title.empty() ? std::string("SoftKeyBoard") : title);
  _title->copy_label(text.c_str());

  _panel = new Fl_Box(10, 38, 780, 385);
  _panel->box(FL_RFLAT_BOX);
  _panel->color(fl_rgb_color(0xD9, 0xD9, 0xD9));
  _panel_frame = new Fl_Box(10, 38, 780, 385);
  _panel_frame->box(FL_ROUNDED_FRAME);

  if (secret == 1) {
    _input = new widget::GuardedSecretInput(20, 47, 440, 50);
  } else {
    _input = new Fl_Input(20, 47, 440, 50);
  }
  // Text typed on a physical keyboard (a PC, a USB keyboard) lands in the
  // line itself; every change is taken into the keyboard's text at once, so
  // what the line shows is always what OK returns.
  _input->maximum_size(kTextSize - 1);
  _input->when(FL_WHEN_CHANGED);
  _input->callback(_input_cb, this);
  _input->box(FL_FLAT_BOX);
  _input->color(fl_rgb_color(0xEC, 0xEC, 0xEC));
  _input->textsize(18);
  _input->textfont(font);
  _input_frame = new Fl_Box(19, 46, 442, 52);
  _input_frame->box(FL_BORDER_FRAME);

  for (int i = 0; i < kCharKeys; ++i) {
    const int col = i % 10;
    const int row = i / 10;
    auto* key = new widget::QuvoChangImageButton(20 + 76 * col, 103 + 52 * row, 76, 52, nullptr,
                                                 pKeyUp, pKeyDown);
    key->label(_key_lowercase[i]);
    key->box(FL_FLAT_BOX);
    key->align(FL_ALIGN_IMAGE_BACKDROP);
    key->labelsize(24);
    key->labelfont(font);
    key->callback(_key_cb, this);
    _keys[i] = key;
  }

  struct FunctionKey {
    int index, x, y, w, h;
    Fl_PNG_Image* up;
    Fl_PNG_Image* down;
    Fl_Callback* cb;
  };
  const FunctionKey functions[] = {
      {kBackspace, 470, 46, 150, 52, pBackClrUp, pBackClrDown, _backspace_cb},
      {kClr, 630, 46, 150, 52, pBackClrUp, pBackClrDown, _clr_cb},
      {kExit, 400, 311, 190, 104, pOkExitUp, pOkExitDown, _exit_cb},
      {kOk, 590, 311, 190, 104, pOkExitUp, pOkExitDown, _ok_cb},
      {kCapsLock, 20, 363, 152, 52, pCapsUp, pCapsDown, _capslock_cb},
      {kSpace, 172, 363, 228, 52, pSpaceUp, pSpaceDown, _space_cb},
  };
  for (const FunctionKey& f : functions) {
    const std::string label = YOZ::CLanguageManager::GetStringByID(_key_lowercase[f.index]);
    auto* key =
        new widget::QuvoChangImageButton(f.x, f.y, f.w, f.h, label.c_str(), f.up, f.down);
    key->box(FL_FLAT_BOX);
    key->align(FL_ALIGN_IMAGE_BACKDROP);
    key->labelsize(18);
    key->labelfont(font);
    key->callback(f.cb, this);
    _keys[f.index] = key;
  }
}

char* SoftKeyBoard::keyboard_text() {
  static char empty[1] = {0};
  return _text != nullptr ? _text : empty;
}

int SoftKeyBoard::keyboard_text(std::string& text) {
  text = _text != nullptr ? _text : "";
  return _result;
}

int SoftKeyBoard::handle(int event) {
  if (event == FL_HIDE) _done = true;
  return PopUpWindow::handle(event);
}

void SoftKeyBoard::_Show() {
  if (_input == nullptr) return;
  _input->value(_text);
  Fl::focus(_input);
}

void SoftKeyBoard::_Append(const char* s) {
  if (_text == nullptr || s == nullptr) return;
  const size_t have = std::strlen(_text);
  const size_t add = std::strlen(s);
  if (have > 78 || have + add > kTextSize - 1) {
    Fl::focus(_input);
    return;
  }
  std::memcpy(_text + have, s, add + 1);
  _Show();
}

void SoftKeyBoard::_input_cb(Fl_Widget*, void* data) {
  SoftKeyBoard* kb = Board(data);
  if (kb == nullptr || kb->_text == nullptr || kb->_input == nullptr) return;
  const char* line = kb->_input->value();
  size_t n = line ? std::strlen(line) : 0;
  const bool tooLong = n > kTextSize - 1;
  if (tooLong) {
    // Cut at 79 bytes, but never inside a UTF-8 sequence.
    n = kTextSize - 1;
    while (n > 0 && (static_cast<unsigned char>(line[n]) & 0xC0) == 0x80) --n;
  }
  WipeBytes(kb->_text, kTextSize);
  if (n > 0) std::memcpy(kb->_text, line, n);
  if (tooLong) {
    const int cursor = kb->_input->position();
    kb->_input->value(kb->_text);
    kb->_input->position(cursor < static_cast<int>(n) ? cursor : static_cast<int>(n));
  }
}

void SoftKeyBoard::_key_cb(Fl_Widget* w, void* data) {
  if (w == nullptr || data == nullptr) return;
  Board(data)->_Append(w->label());
}

void SoftKeyBoard::_space_cb(Fl_Widget*, void* data) {
  if (data == nullptr) return;
  Board(data)->_Append(" ");
}

void SoftKeyBoard::_backspace_cb(Fl_Widget*, void* data) {
  SoftKeyBoard* kb = Board(data);
  if (kb == nullptr || kb->_text == nullptr) return;
  const size_t have = std::strlen(kb->_text);
  if (have > 0) kb->_text[have - 1] = '\0';
  kb->_Show();
}

void SoftKeyBoard::_clr_cb(Fl_Widget*, void* data) {
  SoftKeyBoard* kb = Board(data);
  if (kb == nullptr || kb->_text == nullptr) return;
  WipeBytes(kb->_text, kTextSize);
  kb->_Show();
}

void SoftKeyBoard::_capslock_cb(Fl_Widget*, void* data) {
  SoftKeyBoard* kb = Board(data);
  if (kb == nullptr) return;
  const char* q = kb->_keys[10] ? kb->_keys[10]->label() : nullptr;
  const bool upper = q != nullptr && std::strcmp(q, "Q") == 0;
  const char** table = upper ? _key_lowercase : _key_uppercase;
  for (int i = 0; i < kCharKeys; ++i) {
    if (kb->_keys[i] == nullptr) continue;
    kb->_keys[i]->label(table[i]);
    kb->_keys[i]->redraw();
  }
  if (kb->_input) Fl::focus(kb->_input);
}

void SoftKeyBoard::_ok_cb(Fl_Widget*, void* data) {
  SoftKeyBoard* kb = Board(data);
  if (kb == nullptr) return;
  kb->hide();
  kb->_result = 1;
  kb->_done = true;
}

void SoftKeyBoard::_exit_cb(Fl_Widget*, void* data) {
  SoftKeyBoard* kb = Board(data);
  if (kb == nullptr) return;
  if (kb->_text != nullptr) WipeBytes(kb->_text, kTextSize);
  kb->hide();
  kb->_result = 0;
  kb->_done = true;
}
