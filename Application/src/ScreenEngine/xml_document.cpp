#include "xml_document.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ScreenAlloc.h"

xml_document::xml_document()
    : nodes_(nullptr), node_capacity_(0), node_count_(0), open_element_(-1),
      last_sibling_(-1), last_top_level_(-1), text_(nullptr), text_capacity_(0),
      text_used_(0), document_error_(kDocumentOk) {}

xml_document::~xml_document() { free(); }

void xml_document::free() {
  for (unsigned int i = 0; i < node_count_; ++i) delete nodes_[i].attributes;
  std::free(nodes_);
  std::free(text_);
  nodes_ = nullptr;
  text_ = nullptr;
  node_capacity_ = 0;
  node_count_ = 0;
  text_capacity_ = 0;
  text_used_ = 0;
  open_element_ = -1;
  last_sibling_ = -1;
  last_top_level_ = -1;
  document_error_ = kDocumentOk;
}

bool xml_document::load(const char* path) { return parse_file(path); }

bool xml_document::parse_chunk(const char* data, unsigned int length) {
  return xml_parser::parse_chunk(data, length);
}

bool xml_document::allocate() {
  if (node_count_ < node_capacity_) return true;
  const std::uint64_t capacity = std::uint64_t(node_count_) + kNodeStep;
  // Indices are signed 32-bit.
  if (capacity > 0x7fffffffu || capacity * sizeof(_node) > screen_alloc::kMaxBlock) return false;
  _node* grown = static_cast<_node*>(screen_alloc::Grow(nodes_, capacity * sizeof(_node)));
  if (grown == nullptr) return false;
  nodes_ = grown;
  node_capacity_ = static_cast<unsigned int>(capacity);
  return true;
}

bool xml_document::allocate_data(unsigned int count) {
  const std::uint64_t need = std::uint64_t(text_used_) + count;
  if (need <= text_capacity_) return true;
  const std::uint64_t capacity = (need + kTextStep - 1) / kTextStep * kTextStep;
  if (capacity > screen_alloc::kMaxBlock) return false;
  char* grown = static_cast<char*>(screen_alloc::Grow(text_, capacity));
  if (grown == nullptr) return false;
  text_ = grown;
  text_capacity_ = static_cast<unsigned int>(capacity);
  return true;
}

bool xml_document::copy_attribute_list(Attribute_list* to, const Attribute_list* from) {
  for (unsigned int i = 0; i < from->count(); ++i) {
    const char* name = nullptr;
    const char* value = nullptr;
    unsigned int name_length = 0;
    unsigned int value_length = 0;
    if (!from->get(i, name, name_length, value, value_length)) return false;
    if (!to->add(name, name_length, value, value_length)) return false;
  }
  return true;
}

bool xml_document::create_node(node_type type, const char* text, unsigned int length,
                               Attribute_list* attributes, int last_sibling_after) {
  if (!allocate()) return false;
  if (length == 0xffffffffu || !allocate_data(length + 1)) return false;
  const int index = static_cast<int>(node_count_);
  _node& n = nodes_[index];
  n.type = type;
  n.text_offset = text_used_;
  n.text_length = length;
  n.attributes = attributes;
  n.parent = open_element_;
  n.first_child = -1;
  n.last_child = -1;
  n.next = -1;
  n.previous = last_sibling_;
  if (length > 0) std::memcpy(text_ + text_used_, text, length);
  text_[text_used_ + length] = '\0';
  text_used_ += length + 1;
  if (open_element_ != -1) {
    _node& open = nodes_[open_element_];
    if (open.first_child == -1) open.first_child = index;
    open.last_child = index;
  }
  if (last_sibling_ != -1) nodes_[last_sibling_].next = index;
  last_sibling_ = last_sibling_after;
  if (depth() == 0) last_top_level_ = index;
  ++node_count_;
  return true;
}

bool xml_document::make_node(node_type type, const char* text, unsigned int length,
                             const Attribute_list* attributes, bool opens) {
  // A start tag's first child comes next; every other node is followed by its
  // next sibling.
  const int last_sibling_after = opens ? -1 : static_cast<int>(node_count_);
  Attribute_list* copy = nullptr;
  if (attributes != nullptr && attributes->count() > 0) {
    copy = new (std::nothrow) Attribute_list();
    if (copy == nullptr || !copy_attribute_list(copy, attributes)) {
      delete copy;
      document_error_ = kDocumentNoMemory;
      return false;
    }
  }
  if (!create_node(type, text, length, copy, last_sibling_after)) {
    delete copy;
    document_error_ = kDocumentNoMemory;
    return false;
  }
  if (opens) open_element_ = static_cast<int>(node_count_) - 1;
  return true;
}

bool xml_document::on_doctype(const char* text, unsigned int length) {
  return make_node(doctype, text, length, nullptr, false);
}

bool xml_document::on_processing_instruction(const char* text, unsigned int length) {
  return make_node(processing_instruction, text, length, nullptr, false);
}

bool xml_document::on_comment(const char* text, unsigned int length) {
  return make_node(comment, text, length, nullptr, false);
}

bool xml_document::on_character_data(const char* text, unsigned int length) {
  return make_node(character_data, text, length, nullptr, false);
}

bool xml_document::on_empty_element(const char* name, unsigned int length,
                                    const Attribute_list& attributes) {
  return make_node(element, name, length, &attributes, false);
}

bool xml_document::on_element_start(const char* name, unsigned int length,
                                    const Attribute_list& attributes) {
  return make_node(element, name, length, &attributes, true);
}

bool xml_document::on_element_end(const char* name, unsigned int length) {
  if (open_element_ < 0) {
    document_error_ = kDocumentTagMismatch;
    return false;
  }
  const _node& open = nodes_[open_element_];
  if (open.text_length != length || std::memcmp(text_ + open.text_offset, name, length) != 0) {
    document_error_ = kDocumentTagMismatch;
    return false;
  }
  last_sibling_ = open_element_;
  open_element_ = open.parent;
  return true;
}

const xml_document::_node* xml_document::node(int index) const {
  if (index < 0 || static_cast<unsigned int>(index) >= node_count_) return nullptr;
  return &nodes_[index];
}

const char* xml_document::node_text(const _node* n) const {
  return n != nullptr ? text_ + n->text_offset : nullptr;
}

bool xml_document::fill(iterator& it, int index) const {
  const _node& n = nodes_[index];
  it.index = index;
  it.type = static_cast<node_type>(n.type);
  it.text = text_ + n.text_offset;
  it.length = n.text_length;
  it.attributes = n.attributes;
  return true;
}

bool xml_document::begin(iterator& it) const {
  if (node_count_ == 0) return false;
  return fill(it, 0);
}

bool xml_document::end(iterator& it) const {
  if (node_count_ == 0 || last_top_level_ < 0) return false;
  return fill(it, last_top_level_);
}

bool xml_document::step(iterator& it, int _node::*link) const {
  if (it.index < 0 || static_cast<unsigned int>(it.index) >= node_count_) return false;
  const int to = nodes_[it.index].*link;
  if (to < 0) {
    it.index = -1;
    return false;
  }
  return fill(it, to);
}

bool xml_document::next(iterator& it) const { return step(it, &_node::next); }
bool xml_document::previous(iterator& it) const { return step(it, &_node::previous); }
bool xml_document::child(iterator& it) const { return step(it, &_node::first_child); }
bool xml_document::last_child(iterator& it) const { return step(it, &_node::last_child); }

bool xml_document::to_string(Buffer& buffer, bool pretty, bool terminate) const {
  if (node_count_ > 0 && !to_string(buffer, pretty, &nodes_[0], 0)) return false;
  if (terminate && !buffer.append('\0')) return false;
  return true;
}

bool xml_document::close_element(Buffer& buffer, bool pretty, const _node* n,
                                 unsigned int depth) const {
  if (pretty) {
    if (!buffer.append("\r\n", 2)) return false;
    for (unsigned int i = 0; i < depth; ++i) {
      if (!buffer.append('\t')) return false;
    }
  }
  return buffer.format("</%.*s>", static_cast<int>(n->text_length), text_ + n->text_offset);
}

// Walks down by first children and back up by parent links instead of recursing,
// so a deeply nested file cannot exhaust the stack; the output is that of the
// plain recursive walk.
bool xml_document::to_string(Buffer& buffer, bool pretty, const _node* first,
                             unsigned int depth) const {
  if (first == nullptr || first < nodes_ || first >= nodes_ + node_count_) return false;
  const unsigned int base = depth;
  const _node* n = first;
  for (;;) {
    if (pretty && n != &nodes_[0] && !buffer.append("\r\n", 2)) return false;
    if (!node_to_string(buffer, pretty, n, depth)) return false;
    if (n->first_child >= 0) {
      n = &nodes_[n->first_child];
      ++depth;
      continue;
    }
    // No children: on to the next sibling, closing every element that ends here.
    for (;;) {
      if (n->next >= 0) {
        n = &nodes_[n->next];
        break;
      }
      if (depth == base || n->parent < 0) return true;
      n = &nodes_[n->parent];
      --depth;
      if (!close_element(buffer, pretty, n, depth)) return false;
    }
  }
}

bool xml_document::node_to_string(Buffer& buffer, bool pretty, const _node* n,
                                  unsigned int depth) const {
  if (n == nullptr) return false;
  if (pretty && depth > 0) {
    for (unsigned int i = 0; i < depth; ++i) {
      if (!buffer.append('\t')) return false;
    }
  }
  const int length = static_cast<int>(n->text_length);
  const char* text = text_ + n->text_offset;
  switch (n->type) {
    case doctype:
      return buffer.format("<!DOCTYPE %.*s>", length, text);
    case processing_instruction:
      return buffer.format("<?%.*s?>", length, text);
    case comment:
      return buffer.format("<!-- %.*s -->", length, text);
    case character_data:
      return buffer.append(text, n->text_length);
    case element: {
      if (!buffer.format("<%.*s", length, text)) return false;
      if (n->attributes != nullptr) {
        for (unsigned int i = 0; i < n->attributes->count(); ++i) {
          const char* name = nullptr;
          const char* value = nullptr;
          unsigned int name_length = 0;
          unsigned int value_length = 0;
          if (!n->attributes->get(i, name, name_length, value, value_length)) return false;
          const char quote = std::memchr(value, '"', value_length) != nullptr ? '\'' : '"';
          if (!buffer.format(" %.*s=%c%.*s%c", static_cast<int>(name_length), name, quote,
                             static_cast<int>(value_length), value, quote)) {
            return false;
          }
        }
      }
      return n->first_child >= 0 ? buffer.append('>') : buffer.append("/>", 2);
    }
    default:
      return false;
  }
}
