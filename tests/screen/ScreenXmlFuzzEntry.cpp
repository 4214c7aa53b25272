#include "ScreenXmlFuzzEntry.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "Buffer.h"
#include "ScreenXmlRecorder.h"
#include "xml_document.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

struct Run {
  std::vector<std::string> log;
  bool ok = true;
  int error = 0;
  int line = 0;
  int column = 0;
  bool complete = false;
};

Run Record(const char* data, std::size_t size, unsigned step) {
  RecordingParser p;
  Run r;
  std::size_t at = 0;
  while (at < size) {
    const std::size_t n = step == 0 || size - at < step ? size - at : step;
    if (!p.parse_chunk(data + at, static_cast<unsigned>(n))) {
      r.ok = false;
      break;
    }
    at += n;
  }
  r.log = p.log;
  r.error = p.error();
  r.line = p.line();
  r.column = p.column();
  r.complete = p.end_of_chunk();
  return r;
}

void WalkAll(const xml_document& d) {
  // Every node is reached exactly once through the links, and every step
  // stays inside the node array.
  unsigned seen = 0;
  xml_document::iterator it;
  if (!d.begin(it)) {
    Require(d.node_count() == 0);
    return;
  }
  std::vector<xml_document::iterator> stack{it};
  while (!stack.empty()) {
    xml_document::iterator at = stack.back();
    stack.pop_back();
    ++seen;
    Require(seen <= d.node_count());
    Require(at.text[at.length] == '\0');
    xml_document::iterator down = at;
    if (d.child(down)) stack.push_back(down);
    xml_document::iterator along = at;
    if (d.next(along)) stack.push_back(along);
    xml_document::iterator back = at;
    if (d.previous(back)) Require(back.index >= 0);
    xml_document::iterator last = at;
    if (d.last_child(last)) Require(last.index > at.index);
  }
  Require(seen == d.node_count());
  xml_document::iterator tail;
  Require(d.end(tail));
}

}  // namespace

int ScreenXmlFuzzOne(const std::uint8_t* bytes, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const char* data = reinterpret_cast<const char*>(bytes);

  const Run whole = Record(data, size, 0);
  const unsigned step = size > 0 ? 1u + bytes[0] % 13u : 1u;
  for (unsigned s : {1u, step}) {
    const Run split = Record(data, size, s);
    Require(split.log == whole.log);
    Require(split.ok == whole.ok);
    Require(split.error == whole.error);
    Require(split.line == whole.line);
    Require(split.column == whole.column);
    Require(split.complete == whole.complete);
  }

  xml_document d;
  std::size_t at = 0;
  bool ok = true;
  while (ok && at < size) {
    const std::size_t n = size - at < step * 97u ? size - at : step * 97u;
    ok = d.parse_chunk(data + at, static_cast<unsigned>(n));
    at += n;
  }
  WalkAll(d);
  for (bool pretty : {false, true}) {
    // Pretty output of a deep tree grows with the square of its depth; past
    // the buffer's limit the writer must fail cleanly, so only small inputs
    // are required to succeed.
    if (pretty && size > (1u << 16)) continue;
    Buffer out(1u << 12);
    Require(d.to_string(out, pretty, true));
    Require(out.used() >= 1 && out.data()[out.used() - 1] == '\0');
  }
  if (ok && d.end_of_chunk() && d.node_count() > 0) {
    // A document without CDATA, stray markup bytes in text or both quotes in
    // one value reads back to the same tree; whatever it is, reading the
    // written text must be safe.
    Buffer out;
    Require(d.to_string(out, false, false));
    xml_document again;
    again.parse_chunk(out.data(), out.used());
    WalkAll(again);
  }
  return 0;
}
