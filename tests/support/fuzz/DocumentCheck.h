// The property every fuzzer of a data source checks after each input: the
// documents the source wrote still load from disk, their marker values are
// intact, and every text they hold is printable.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quvo_test {

// Loads the logical file afresh. False (with the reason in why) when it does
// not parse, a marker (path, text) differs, or an element text or attribute
// value is not printable text.
bool DocumentReadsBack(const std::string& logical, const std::vector<std::pair<std::string, std::string>>& markers,
                       std::string* why);

// False (with why) when a settings editor refused a write since the last
// call: the source under test tried to store a text that would not read back.
bool NoWriteRefused(std::string* why);

// Prints why and aborts: the fuzzer's crash report names the input.
void FailFuzzProperty(const std::string& why);

// A document a source writes and the markers it must keep.
struct WrittenDocument {
  std::string logical;
  std::vector<std::pair<std::string, std::string>> markers;
};

// The check after each input: no write was refused since the last call and
// every document reads back (DocumentReadsBack); otherwise FailFuzzProperty.
// A document whose bytes are those it passed with last time is not parsed
// again.
void RequireDocumentsReadBack(const std::vector<WrittenDocument>& documents);

}  // namespace quvo_test
