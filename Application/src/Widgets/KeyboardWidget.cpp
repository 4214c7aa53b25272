/*
 * Builds the key window and turns key presses into text. A key's label is both its face and its
 * input: KeyCallback passes the button through _key_cb to Press, which compares the label with the
 * function names and otherwise appends it to text_. The constructor sets the defaults (upper case,
 * every character, limit 25), and the setters change what Press accepts from then on. The shared
 * window is reached through get_instance, and its destructor clears the shared pointer.
 */
#include "KeyboardWidget.h"

#include <cctype>
#include <cstring>

#include <FL/Enumerations.H>

namespace widget {

KeyboardWidget* KeyboardWidget::_instance = nullptr;

namespace {

// Indexed by letter minus 'A'. Fl_Button::label keeps the pointer it is given, so the labels have
// to be strings that live as long as the keys; these literals do.
const char* const kUpper[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
const char* const kLower[26] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
const char* const kDigits[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
const char kRow1[] = "QWERTYUIOP";
const char kRow2[] = "ASDFGHJKL";
const char kRow3[] = "ZXCVBNM";

}  // namespace

KeyboardWidget::KeyboardWidget(int x, int y, const char* title)
    : Fl_Window(x, y, kWidth, kHeight, title),
      display_(nullptr),
      caps_(CAPS_UPPER),
      type_(CHARACTER_ALL),
      limit_(25) {
  std::memset(letters_, 0, sizeof letters_);
  std::memset(text_, 0, sizeof text_);
  begin();

  display_ = new Fl_Output(100, 13, 240, 30, "Password:");
  display_->labelsize(20);
  display_->align(FL_ALIGN_LEFT);

  const char* functions[3] = {"Caps", "Bksp", "Enter"};
  for (int i = 0; i < 3; ++i) {
    Fl_Button* key = new Fl_Button(100 + 80 * i, 53, 80, 40, functions[i]);
    key->labelsize(18);
    key->align(FL_ALIGN_INSIDE);
    if (i == 0) {
      key->labelcolor(FL_FOREGROUND_COLOR);
    } else {
      key->color(FL_WHITE);
      key->labelcolor(FL_RED);
    }
    key->callback(KeyCallback, this);
  }

  for (int i = 0; i < 10; ++i) {
    Fl_Button* key = new Fl_Button(30 + 40 * i, 109, 40, 40, kDigits[i]);
    if (i == 9) key->align(static_cast<Fl_Align>(20));  // inside, to the left
    key->callback(KeyCallback, this);
  }

  struct Row {
    const char* letters;
    int top;
    int left;
  } rows[3] = {{kRow1, 149, 30}, {kRow2, 189, 45}, {kRow3, 229, 45}};
  for (const Row& row : rows) {
    for (int i = 0; row.letters[i] != '\0'; ++i) {
      // The rows are in keyboard order but letters_ is alphabetical: 'Q' is made first and stored
      // at 16.
      int index = row.letters[i] - 'A';
      Fl_Button* key = new Fl_Button(row.left + 40 * i, row.top, 40, 40, kUpper[index]);
      key->callback(KeyCallback, this);
      letters_[index] = key;
    }
  }

  // Starts where the last key of the third row ends: 45 + 7 * 40 = 325.
  Fl_Button* space = new Fl_Button(325, 229, 80, 40, " ");
  space->callback(KeyCallback, this);

  end();
}

KeyboardWidget::~KeyboardWidget() {
  // The typed text may be a password: it does not outlive the window.
  std::memset(text_, 0, sizeof text_);
  // Lets the next get_instance make a new window instead of returning a deleted one. A window
  // built directly leaves the shared pointer alone.
  if (_instance == this) _instance = nullptr;
}

KeyboardWidget* KeyboardWidget::get_instance(int x, int y, int w, int h) {
  if (_instance == nullptr) {
    _instance = new KeyboardWidget(x, y, "Keyboard");
  } else {
    _instance->resize(x, y, w, h);
    _instance->redraw();
  }
  return _instance;
}

void KeyboardWidget::set_output_num(int limit) {
  // The text has room for kMaxText characters, and the limit test lets one
  // more than the limit in; a limit beyond that would run off the buffer.
  if (limit < 1) limit = 1;
  if (limit > kMaxText - 1) limit = kMaxText - 1;
  limit_ = limit;
}

void KeyboardWidget::clear() { std::memset(text_, 0, sizeof text_); }

// Accepts either case and ignores the current Caps state; anything but a letter gives null.
Fl_Button* KeyboardWidget::letter_key(char letter) const {
  int c = std::toupper(static_cast<unsigned char>(letter));
  if (c < 'A' || c > 'Z') return nullptr;
  return letters_[c - 'A'];
}

int KeyboardWidget::handle(int event) {
  // Drag and drop (FL_DND_ENTER .. FL_DND_RELEASE) would paste into the field.
  if (event >= FL_DND_ENTER && event <= FL_DND_RELEASE) return 1;
  return Fl_Window::handle(event);
}

void KeyboardWidget::KeyCallback(Fl_Widget* key, void* window) {
  _key_cb(static_cast<Fl_Button*>(key), window);
}

void KeyboardWidget::_key_cb(Fl_Button* key, void* window) {
  if (key == nullptr || window == nullptr) return;
  static_cast<KeyboardWidget*>(window)->Press(key);
}

// The function names are tested before the text branch, otherwise "Enter" would be typed as five
// characters. An unlabelled key does nothing.
void KeyboardWidget::Press(Fl_Button* key) {
  const char* label = key->label();
  if (label == nullptr || label[0] == '\0') return;
  size_t length = std::strlen(text_);
  // Enter closes the window and also empties the text, so text() is empty once the key has been
  // handled.
  if (std::strcmp(label, "Enter") == 0) {
    hide();
    clear();
  } else if (std::strcmp(label, "Bksp") == 0) {
    // Removing one byte removes one character, because the typing keys carry single ASCII
    // characters.
    if (length > 0) text_[length - 1] = '\0';
  } else if (std::strcmp(label, "Caps") == 0) {
    // Changing the labels is enough to change what is typed, since Press appends the label itself.
    const char* const* labels = caps_ == CAPS_UPPER ? kLower : kUpper;
    for (int i = 0; i < 26; ++i) {
      if (letters_[i] != nullptr) {
        letters_[i]->label(labels[i]);
        letters_[i]->redraw();
      }
    }
    caps_ = caps_ == CAPS_UPPER ? CAPS_LOWER : CAPS_UPPER;
  } else if (static_cast<int>(length) <= limit_) {
    // With the limit at 25, a key pressed at length 25 is still taken and one at length 26 is not,
    // so the text ends at 26 characters.
    unsigned char first = static_cast<unsigned char>(label[0]);
    bool take;
    // The space key passes neither the digit nor the letter test, so it works only when every
    // character is let through.
    switch (type_) {
      case CHARACTER_DIGIT: take = std::isdigit(first) != 0; break;
      case CHARACTER_LETTER: take = std::isalpha(first) != 0; break;
      default: take = true; break;
    }
    size_t add = std::strlen(label);
    // Copies the NUL as well (add + 1); a sum of at most 255 leaves room for it in the 256-byte
    // buffer.
    if (take && length + add <= static_cast<size_t>(kMaxText)) std::memcpy(text_ + length, label, add + 1);
  }
  // Shared by the branches above, so the field also empties after Enter.
  display_->value(text_);
}

}  // namespace widget
