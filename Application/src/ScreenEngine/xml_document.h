// A whole screen file in memory: one flat array of node records linked by
// indices (so growing the array or the text store moves no link), one text store
// holding every node's text followed by a NUL, an iterator for walking the tree,
// and a writer that prints the tree back as XML.
#pragma once

#include "Attribute_list.h"
#include "Buffer.h"
#include "xml_parser.h"

class xml_document : public xml_parser {
 public:
  enum node_type {
    doctype = 0,
    processing_instruction = 1,
    comment = 2,
    element = 3,
    character_data = 4,
  };

  enum document_error {
    kDocumentOk = 0,
    kDocumentNoMemory = 2,
    kDocumentTagMismatch = 3,
  };

  struct _node {
    int type;  // node_type
    unsigned int text_offset;
    unsigned int text_length;
    Attribute_list* attributes;  // owned; null without attributes
    int parent;
    int first_child;
    int last_child;
    int next;
    int previous;
  };

  struct iterator {
    int index = -1;
    node_type type = doctype;
    const char* text = nullptr;  // NUL-terminated, in the text store
    unsigned int length = 0;
    const Attribute_list* attributes = nullptr;
  };

  static constexpr unsigned int kNodeStep = 100;
  static constexpr unsigned int kTextStep = 10240;

  xml_document();
  ~xml_document() override;

  bool on_doctype(const char* text, unsigned int length) override;
  bool on_processing_instruction(const char* text, unsigned int length) override;
  bool on_element_start(const char* name, unsigned int length,
                        const Attribute_list& attributes) override;
  bool on_element_end(const char* name, unsigned int length) override;
  bool on_empty_element(const char* name, unsigned int length,
                        const Attribute_list& attributes) override;
  bool on_character_data(const char* text, unsigned int length) override;
  bool on_comment(const char* text, unsigned int length) override;

  // The parser's parse_file on a logical path.
  virtual bool load(const char* path);
  virtual bool parse_chunk(const char* data, unsigned int length);

  // Steps return false at an edge; moving off a node leaves index -1 with the
  // other fields as they were, and an iterator on no node is left unchanged.
  virtual bool begin(iterator& it) const;
  virtual bool end(iterator& it) const;
  virtual bool next(iterator& it) const;
  virtual bool previous(iterator& it) const;
  virtual bool child(iterator& it) const;
  virtual bool last_child(iterator& it) const;

  // The whole document; terminate appends one NUL (also for an empty document).
  virtual bool to_string(Buffer& buffer, bool pretty, bool terminate) const;
  // A node and its following siblings, with their subtrees.
  virtual bool to_string(Buffer& buffer, bool pretty, const _node* first,
                         unsigned int depth) const;
  // One node's own markup (an element's start tag or empty-element tag).
  virtual bool node_to_string(Buffer& buffer, bool pretty, const _node* node,
                              unsigned int depth) const;

  // Releases every node and the text store; back to the new state.
  void free();

  unsigned int node_count() const { return node_count_; }
  unsigned int node_capacity() const { return node_capacity_; }
  unsigned int text_capacity() const { return text_capacity_; }
  unsigned int text_used() const { return text_used_; }
  int document_error() const { return document_error_; }
  // Null past the count.
  const _node* node(int index) const;
  const char* node_text(const _node* node) const;

 protected:
  bool allocate();
  bool allocate_data(unsigned int count);
  bool create_node(node_type type, const char* text, unsigned int length,
                   Attribute_list* attributes, int last_sibling_after);
  bool copy_attribute_list(Attribute_list* to, const Attribute_list* from);

 private:
  bool make_node(node_type type, const char* text, unsigned int length,
                 const Attribute_list* attributes, bool opens);
  bool fill(iterator& it, int index) const;
  bool step(iterator& it, int _node::*link) const;
  bool close_element(Buffer& buffer, bool pretty, const _node* node, unsigned int depth) const;

  _node* nodes_;
  unsigned int node_capacity_;
  unsigned int node_count_;
  int open_element_;
  int last_sibling_;
  int last_top_level_;
  char* text_;
  unsigned int text_capacity_;
  unsigned int text_used_;
  int document_error_;
};
