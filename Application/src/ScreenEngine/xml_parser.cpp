#include "xml_parser.h"

#include <cstdio>
#include <cstring>

#include "HostFile.h"

namespace {

// Which callback a collapsed or verbatim text belongs to.
enum construct { kComment, kDoctype, kInstruction, kCharacterData, kCdata };

inline bool IsSpace(unsigned char c) { return c == 0x20 || c == 0x09 || c == 0x0D || c == 0x0A; }

inline bool IsNameStart(unsigned char c) {
  return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFE);
}

inline bool IsNameByte(unsigned char c) {
  return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7;
}

inline bool IsValid(unsigned char c) {
  return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xFE);
}

inline bool Is(unsigned char c, char upper) {
  return c == static_cast<unsigned char>(upper) || c == static_cast<unsigned char>(upper + ('a' - 'A'));
}

}  // namespace

xml_parser::xml_parser()
    : text_length_(0), element_name_length_(0), attribute_name_length_(0), previous_(0),
      quote_(0), state_(0), depth_(0), root_seen_(false), error_(kNone), line_(1), column_(1) {
  element_name_[0] = '\0';
  attribute_name_[0] = '\0';
}

xml_parser::~xml_parser() {}

bool xml_parser::on_doctype(const char*, unsigned int) { return true; }
bool xml_parser::on_processing_instruction(const char*, unsigned int) { return true; }
bool xml_parser::on_element_start(const char*, unsigned int, const Attribute_list&) { return true; }
bool xml_parser::on_element_end(const char*, unsigned int) { return true; }
bool xml_parser::on_empty_element(const char*, unsigned int, const Attribute_list&) { return true; }
bool xml_parser::on_character_data(const char*, unsigned int) { return true; }
bool xml_parser::on_comment(const char*, unsigned int) { return true; }

bool xml_parser::parse_chunk(const char* data, unsigned int length) {
  for (unsigned int i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (!feed(c)) return false;
    // Counted only once the byte is taken, so after an error line and column
    // name the offending byte.
    if (c == 0x0A) {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
  }
  error_ = kMoreInput;
  return true;
}

bool xml_parser::end_of_chunk() const { return state_ == 0 || state_ == 46; }

bool xml_parser::parse_file(const char* path) {
  FILE* file = path != nullptr ? host::Fopen(path, "rb") : nullptr;
  if (file == nullptr) {
    error_ = kOpenFailed;
    return false;
  }
  static_assert(kFileChunk <= 0xffffffffu, "chunk fits a chunk length");
  char* chunk = new char[kFileChunk];
  bool ok = true;
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, kFileChunk, file);
    if (got == 0) {
      // A read error is not the end of the file: the document would be cut short
      // and still look whole when the cut fell after the root element.
      ok = !std::ferror(file) && end_of_chunk();
      break;
    }
    if (!parse_chunk(chunk, static_cast<unsigned int>(got))) {
      ok = false;
      break;
    }
  }
  delete[] chunk;
  std::fclose(file);
  return ok;
}

bool xml_parser::syntax_error() {
  error_ = kSyntax;
  return false;
}

void xml_parser::start_text(unsigned char c) {
  text_[0] = static_cast<char>(c);
  text_length_ = 1;
  previous_ = c;
}

void xml_parser::empty_text() {
  text_length_ = 0;
  previous_ = 0;
}

bool xml_parser::deliver(int which) {
  bool ok = true;
  switch (which) {
    case kComment:
      ok = on_comment(text_, text_length_);
      break;
    case kDoctype:
      ok = on_doctype(text_, text_length_);
      break;
    case kInstruction:
      ok = on_processing_instruction(text_, text_length_);
      break;
    default:
      ok = on_character_data(text_, text_length_);
      break;
  }
  if (!ok) {
    error_ = kCallbackFailed;
    return false;
  }
  return true;
}

// Delivers what has been collected when `bytes` more would not fit.
bool xml_parser::collapse_room(unsigned int bytes, int which) {
  if (text_length_ + bytes <= kTextSize) return true;
  if (!deliver(which)) return false;
  text_length_ = 0;
  return true;
}

bool xml_parser::store_collapsed(unsigned char c) {
  if (IsSpace(c)) {
    previous_ = c;
    return true;
  }
  if (IsSpace(previous_) && text_length_ > 0) text_[text_length_++] = ' ';
  text_[text_length_++] = static_cast<char>(c);
  previous_ = c;
  return true;
}

bool xml_parser::end_element_name() {
  element_name_[element_name_length_] = '\0';
  attributes_.reset();
  return true;
}

bool xml_parser::end_attribute_name() {
  attribute_name_[attribute_name_length_] = '\0';
  return true;
}

bool xml_parser::add_attribute() {
  if (!attributes_.add(attribute_name_, attribute_name_length_, text_, text_length_)) {
    error_ = kAttributeFailed;
    return false;
  }
  return true;
}

bool xml_parser::start_tag_action() {
  if (!on_element_start(element_name_, element_name_length_, attributes_)) {
    error_ = kCallbackFailed;
    return false;
  }
  empty_text();
  ++depth_;
  state_ = 31;
  return true;
}

bool xml_parser::end_tag_action() {
  element_name_[element_name_length_] = '\0';
  if (!on_element_end(element_name_, element_name_length_)) {
    error_ = kCallbackFailed;
    return false;
  }
  --depth_;
  if (depth_ <= 0) {
    depth_ = 0;
    state_ = 46;
  } else {
    empty_text();
    state_ = 31;
  }
  return true;
}

// Where a comment or processing instruction leaves the parser.
bool xml_parser::after_misc() {
  if (!root_seen_) {
    state_ = 0;
  } else if (depth_ > 0) {
    empty_text();
    state_ = 31;
  } else {
    state_ = 46;
  }
  return true;
}

bool xml_parser::feed(unsigned char c) {
  switch (state_) {
    case 0:  // prolog, between items
      if (c == '<') {
        state_ = 1;
      } else if (!IsSpace(c)) {
        return syntax_error();
      }
      return true;

    case 1:  // "<" in the prolog
      if (IsNameStart(c)) {
        element_name_[0] = static_cast<char>(c);
        element_name_length_ = 1;
        root_seen_ = true;
        state_ = 21;
      } else if (c == '!') {
        state_ = 2;
      } else if (c == '?') {
        empty_text();
        state_ = 19;
      } else {
        return syntax_error();
      }
      return true;

    case 2:  // "<!" in the prolog
      if (c == '-') {
        state_ = 3;
      } else if (Is(c, 'D')) {
        state_ = 7;
      } else if (c == '[') {
        state_ = 16;
      } else {
        return syntax_error();
      }
      return true;

    case 3:  // "<!-"
      if (c != '-') return syntax_error();
      empty_text();
      state_ = 4;
      return true;

    case 4:  // comment body
      if (c == '-') {
        state_ = 5;
        return true;
      }
      if (!IsValid(c)) return syntax_error();
      if (IsSpace(c)) return store_collapsed(c);
      return collapse_room(2, kComment) && store_collapsed(c);

    case 5:  // comment, after "-"
      if (c == '-') {
        state_ = 6;
        return true;
      }
      if (!IsValid(c)) return syntax_error();
      if (!collapse_room(3, kComment)) return false;
      store_collapsed('-');
      store_collapsed(c);
      state_ = 4;
      return true;

    case 6:  // comment, after "--"
      if (c == '>') {
        if (text_length_ > 0 && !deliver(kComment)) return false;
        return after_misc();
      }
      if (c == '-') {
        if (!collapse_room(2, kComment)) return false;
        store_collapsed('-');
        return true;
      }
      if (!IsValid(c)) return syntax_error();
      if (!collapse_room(4, kComment)) return false;
      store_collapsed('-');
      store_collapsed('-');
      store_collapsed(c);
      state_ = 4;
      return true;

    case 7:
      if (!Is(c, 'O')) return syntax_error();
      state_ = 8;
      return true;
    case 8:
      if (!Is(c, 'C')) return syntax_error();
      state_ = 9;
      return true;
    case 9:
      if (!Is(c, 'T')) return syntax_error();
      state_ = 10;
      return true;
    case 10:
      if (!Is(c, 'Y')) return syntax_error();
      state_ = 11;
      return true;
    case 11:
      if (!Is(c, 'P')) return syntax_error();
      state_ = 12;
      return true;
    case 12:
      if (!Is(c, 'E')) return syntax_error();
      state_ = 13;
      return true;

    case 13:  // after "<!DOCTYPE"
      if (!IsSpace(c)) return syntax_error();
      state_ = 14;
      return true;

    case 14:  // before the DOCTYPE name
      if (IsSpace(c)) return true;
      if (!IsNameStart(c)) return syntax_error();
      start_text(c);
      state_ = 15;
      return true;

    case 15:  // DOCTYPE body; an internal subset is not parsed
      if (c == '>') {
        if (!deliver(kDoctype)) return false;
        state_ = 0;
        return true;
      }
      if (!IsValid(c)) return syntax_error();
      if (IsSpace(c)) return store_collapsed(c);
      return collapse_room(2, kDoctype) && store_collapsed(c);

    case 16:  // "<![" section in the prolog, skipped
      if (c == ']') {
        state_ = 17;
      } else if (!IsValid(c)) {
        return syntax_error();
      }
      return true;
    case 17:
      if (!IsValid(c)) return syntax_error();
      state_ = c == ']' ? 18 : 16;
      return true;
    case 18:
      if (c == '>') {
        state_ = 0;
      } else if (c == ']') {
      } else if (!IsValid(c)) {
        return syntax_error();
      } else {
        state_ = 16;
      }
      return true;

    case 19:  // processing instruction body
      if (c == '?') {
        state_ = 20;
        return true;
      }
      if (!IsValid(c)) return syntax_error();
      if (IsSpace(c)) return store_collapsed(c);
      return collapse_room(2, kInstruction) && store_collapsed(c);

    case 20:  // after "?"
      if (c == '>') {
        if (text_length_ > 0 && !deliver(kInstruction)) return false;
        return after_misc();
      }
      if (c == '?') {
        if (!collapse_room(2, kInstruction)) return false;
        store_collapsed('?');
        return true;
      }
      if (!IsValid(c)) return syntax_error();
      if (!collapse_room(3, kInstruction)) return false;
      store_collapsed('?');
      store_collapsed(c);
      state_ = 19;
      return true;

    case 21:  // element name
      if (IsSpace(c)) {
        end_element_name();
        state_ = 22;
      } else if (c == '>') {
        end_element_name();
        return start_tag_action();
      } else if (c == '/') {
        end_element_name();
        state_ = 30;
      } else if (IsNameByte(c)) {
        if (element_name_length_ >= kNameSize) return syntax_error();
        element_name_[element_name_length_++] = static_cast<char>(c);
      } else {
        return syntax_error();
      }
      return true;

    case 22:  // inside a start tag
      if (IsNameStart(c)) {
        attribute_name_[0] = static_cast<char>(c);
        attribute_name_length_ = 1;
        state_ = 23;
      } else if (c == '>') {
        return start_tag_action();
      } else if (c == '/') {
        state_ = 30;
      } else if (!IsSpace(c)) {
        return syntax_error();
      }
      return true;

    case 23:  // attribute name
      if (IsSpace(c)) {
        end_attribute_name();
        state_ = 24;
      } else if (c == '=') {
        end_attribute_name();
        state_ = 25;
      } else if (IsNameByte(c)) {
        if (attribute_name_length_ >= kNameSize) return syntax_error();
        attribute_name_[attribute_name_length_++] = static_cast<char>(c);
      } else {
        return syntax_error();
      }
      return true;

    case 24:  // before "="
      if (c == '=') {
        state_ = 25;
      } else if (!IsSpace(c)) {
        return syntax_error();
      }
      return true;

    case 25:  // after "="
      if (c == '\'' || c == '"') {
        quote_ = c;
        state_ = 27;
      } else if (IsSpace(c)) {
        state_ = 26;
      } else {
        return syntax_error();
      }
      return true;

    case 26:  // before the value
      if (c == '\'' || c == '"') {
        quote_ = c;
        state_ = 27;
      } else if (!IsSpace(c)) {
        return syntax_error();
      }
      return true;

    case 27:  // first byte of the value
      if (c == quote_) {
        text_length_ = 0;
        if (!add_attribute()) return false;
        state_ = 29;
        return true;
      }
      if (!IsValid(c)) return syntax_error();
      start_text(c);
      state_ = 28;
      return true;

    case 28:  // attribute value, byte for byte and never split
      if (c == quote_) {
        if (!add_attribute()) return false;
        state_ = 29;
        return true;
      }
      if (!IsValid(c)) return syntax_error();
      if (text_length_ >= kTextSize) return syntax_error();
      text_[text_length_++] = static_cast<char>(c);
      return true;

    case 29:  // after a value
      if (IsSpace(c)) {
        state_ = 22;
      } else if (c == '/') {
        state_ = 30;
      } else if (c == '>') {
        return start_tag_action();
      } else {
        return syntax_error();
      }
      return true;

    case 30:  // after "/" in a tag
      if (c != '>') return syntax_error();
      if (!on_empty_element(element_name_, element_name_length_, attributes_)) {
        error_ = kCallbackFailed;
        return false;
      }
      if (depth_ == 0) {
        state_ = 46;
      } else {
        empty_text();
        state_ = 31;
      }
      return true;

    case 31:  // element content
      if (c == '<') {
        if (text_length_ > 0 && !deliver(kCharacterData)) return false;
        state_ = 32;
        return true;
      }
      if (IsSpace(c)) return store_collapsed(c);
      return collapse_room(2, kCharacterData) && store_collapsed(c);

    case 32:  // "<" in content
      if (IsNameStart(c)) {
        element_name_[0] = static_cast<char>(c);
        element_name_length_ = 1;
        state_ = 21;
      } else if (c == '!') {
        state_ = 33;
      } else if (c == '?') {
        empty_text();
        state_ = 19;
      } else if (c == '/') {
        state_ = 43;
      } else {
        return syntax_error();
      }
      return true;

    case 33:  // "<!" in content
      if (c == '[') {
        state_ = 34;
      } else if (c == '-') {
        state_ = 3;
      } else {
        return syntax_error();
      }
      return true;

    case 34:
      if (!Is(c, 'C')) return syntax_error();
      state_ = 35;
      return true;
    case 35:
      if (!Is(c, 'D')) return syntax_error();
      state_ = 36;
      return true;
    case 36:
      if (!Is(c, 'A')) return syntax_error();
      state_ = 37;
      return true;
    case 37:
      if (!Is(c, 'T')) return syntax_error();
      state_ = 38;
      return true;
    case 38:
      if (!Is(c, 'A')) return syntax_error();
      state_ = 39;
      return true;

    case 39:  // after "<![CDATA"
      if (c != '[') return syntax_error();
      empty_text();
      state_ = 40;
      return true;

    case 40:  // CDATA body, verbatim
      if (c == ']') {
        state_ = 41;
        return true;
      }
      if (!IsValid(c)) return syntax_error();
      if (!collapse_room(1, kCdata)) return false;
      text_[text_length_++] = static_cast<char>(c);
      return true;

    case 41:  // CDATA, after "]"
      if (c == ']') {
        state_ = 42;
        return true;
      }
      if (!IsValid(c)) return syntax_error();
      if (!collapse_room(2, kCdata)) return false;
      text_[text_length_++] = ']';
      text_[text_length_++] = static_cast<char>(c);
      state_ = 40;
      return true;

    case 42:  // CDATA, after "]]"
      if (c == '>') {
        if (text_length_ > 0 && !deliver(kCdata)) return false;
        empty_text();
        state_ = 31;
        return true;
      }
      if (c == ']') {
        if (!collapse_room(1, kCdata)) return false;
        text_[text_length_++] = ']';
        return true;
      }
      if (!IsValid(c)) return syntax_error();
      if (!collapse_room(3, kCdata)) return false;
      text_[text_length_++] = ']';
      text_[text_length_++] = ']';
      text_[text_length_++] = static_cast<char>(c);
      state_ = 40;
      return true;

    case 43:  // after "</"
      if (!IsNameStart(c)) return syntax_error();
      element_name_[0] = static_cast<char>(c);
      element_name_length_ = 1;
      state_ = 44;
      return true;

    case 44:  // end-tag name
      if (c == '>') return end_tag_action();
      if (IsSpace(c)) {
        element_name_[element_name_length_] = '\0';
        state_ = 45;
      } else if (IsNameByte(c)) {
        if (element_name_length_ >= kNameSize) return syntax_error();
        element_name_[element_name_length_++] = static_cast<char>(c);
      } else {
        return syntax_error();
      }
      return true;

    case 45:  // after the end-tag name
      if (c == '>') return end_tag_action();
      if (!IsSpace(c)) return syntax_error();
      return true;

    case 46:  // epilogue
      if (c == '<') {
        state_ = 47;
      } else if (!IsSpace(c)) {
        return syntax_error();
      }
      return true;

    case 47:  // "<" in the epilogue; a second root is an error
      if (c == '!') {
        state_ = 48;
      } else if (c == '?') {
        empty_text();
        state_ = 19;
      } else {
        return syntax_error();
      }
      return true;

    case 48:  // "<!" in the epilogue
      if (c != '-') return syntax_error();
      state_ = 3;
      return true;

    default:
      return syntax_error();
  }
}
