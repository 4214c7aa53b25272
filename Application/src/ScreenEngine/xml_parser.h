// The screen files' own streaming XML parser. Push style: bytes are fed in chunks
// of any size and every construct is reported through a virtual callback; nothing
// is built here. A small dialect: quoted attributes, character data, comments,
// processing instructions, a DOCTYPE in the prolog and CDATA in content. No
// entity is decoded ("&amp;" reaches the callbacks as its five bytes). Fixed
// buffers: a long text is streamed to its callback in pieces, an over-long name
// or attribute value is a syntax error.
#pragma once

#include "Attribute_list.h"

class xml_parser {
 public:
  enum error_code {
    kNone = 0,
    kOpenFailed = 1,
    kSyntax = 2,
    kCallbackFailed = 3,
    kAttributeFailed = 4,
    kMoreInput = 5,
  };

  static constexpr unsigned int kTextSize = 4096;
  static constexpr unsigned int kNameSize = 256;
  static constexpr unsigned int kFileChunk = 10240;

  xml_parser();
  virtual ~xml_parser();
  xml_parser(const xml_parser&) = delete;
  xml_parser& operator=(const xml_parser&) = delete;

  // Callbacks: true goes on, false stops the parse with error code 3. Texts point
  // into the parser's buffer, are not NUL-terminated and live only for the call;
  // names are NUL-terminated.
  virtual bool on_doctype(const char* text, unsigned int length);
  virtual bool on_processing_instruction(const char* text, unsigned int length);
  virtual bool on_element_start(const char* name, unsigned int length,
                                const Attribute_list& attributes);
  virtual bool on_element_end(const char* name, unsigned int length);
  virtual bool on_empty_element(const char* name, unsigned int length,
                                const Attribute_list& attributes);
  virtual bool on_character_data(const char* text, unsigned int length);
  virtual bool on_comment(const char* text, unsigned int length);

  // Stops at the first bad byte (code 2, 3 or 4, false); a consumed chunk sets
  // code 5. State carries over, so a construct may be split anywhere.
  bool parse_chunk(const char* data, unsigned int length);
  // True when the input may end here: before the root, or after it closed.
  bool end_of_chunk() const;
  // Reads the file (logical path) in 10,240-byte chunks.
  bool parse_file(const char* path);

  int error() const { return error_; }
  int line() const { return line_; }
  int column() const { return column_; }
  int state() const { return state_; }
  int depth() const { return depth_; }

 private:
  bool feed(unsigned char c);
  bool syntax_error();

  // Collapsed text of comments, DOCTYPE, PIs and character data.
  bool store_collapsed(unsigned char c);
  bool collapse_room(unsigned int bytes, int construct);
  bool deliver(int construct);
  void start_text(unsigned char c);
  void empty_text();

  bool end_element_name();
  bool end_attribute_name();
  bool add_attribute();
  bool start_tag_action();
  bool end_tag_action();
  bool after_misc();

  char text_[kTextSize];
  unsigned int text_length_;
  char element_name_[kNameSize + 1];
  unsigned int element_name_length_;
  char attribute_name_[kNameSize + 1];
  unsigned int attribute_name_length_;
  Attribute_list attributes_;
  unsigned char previous_;
  unsigned char quote_;
  int state_;
  int depth_;
  bool root_seen_;
  int error_;
  int line_;
  int column_;
};
