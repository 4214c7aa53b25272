/*
 * Checks what a data source left on disk after a fuzz input and aborts the process on the first
 * violation. RequireDocumentsReadBack looks at the refused-write count, then hands documents whose
 * bytes changed to DocumentReadsBack, which compares the markers and walks a second parse of the
 * printed text. The last seen count and the last passing bytes live in static variables, so they
 * carry over from one input to the next.
 */
#include "DocumentCheck.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "CTinyXmlParser.h"
#include "CXmlEditor.h"
#include "HostFile.h"
#include "YozConvert.h"

namespace quvo_test {

namespace {
// Walks the tree depth first and stops at the first bad text, leaving its place in why.
bool AllPrintable(const TiXmlElement* e, std::string* why) {
  for (const TiXmlAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) {
    if (!YOZ::IsPrintableText(a->ValueStr())) {
      *why = "attribute " + a->NameTStr() + " of " + e->ValueStr() + " is not printable";
      return false;
    }
  }
  const char* text = e->GetText();
  if (text != nullptr && !YOZ::IsPrintableText(text)) {
    *why = "text of " + e->ValueStr() + " is not printable";
    return false;
  }
  for (const TiXmlElement* c = e->FirstChildElement(); c != nullptr; c = c->NextSiblingElement())
    if (!AllPrintable(c, why)) return false;
  return true;
}
}  // namespace

bool DocumentReadsBack(const std::string& logical, const std::vector<std::pair<std::string, std::string>>& markers,
                       std::string* why) {
  YOZ::CTinyXmlParser parser('|');
  if (!parser.LoadFromFile(logical)) {
    *why = logical + " does not load";
    return false;
  }
  for (const auto& m : markers) {
    if (!parser.MoveToPath(m.first) || parser.GetNodeText() != m.second) {
      *why = logical + ": marker " + m.first + " lost";
      return false;
    }
  }
  // A second, raw parse to walk every element.
  TiXmlDocument doc;
  std::string bytes;
  if (!parser.MoveToRoot() || !parser.SaveToString(bytes)) {
    *why = logical + " cannot be printed";
    return false;
  }
  doc.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UTF8);
  // AllPrintable dereferences the element it gets, so a document without a root has to fail here.
  if (doc.Error() || doc.RootElement() == nullptr) {
    *why = logical + " does not parse as UTF-8";
    return false;
  }
  if (!AllPrintable(doc.RootElement(), why)) {
    *why = logical + ": " + *why;
    return false;
  }
  return true;
}

// Reports a rise once: if the count goes from 0 to 2, this call fails and the next one passes
// unless it rises again.
bool NoWriteRefused(std::string* why) {
  static unsigned long seen = 0;
  const unsigned long now = YOZ::CXmlEditor::RefusedWriteCount();
  if (now == seen) return true;
  seen = now;
  *why = "the settings store refused a text the source built";
  return false;
}

void FailFuzzProperty(const std::string& why) {
  std::fprintf(stderr, "fuzz property broken: %s\n", why.c_str());
  std::fflush(stderr);
  std::abort();
}

void RequireDocumentsReadBack(const std::vector<WrittenDocument>& documents) {
  std::string why;
  if (!NoWriteRefused(&why)) FailFuzzProperty(why);
  // The bytes each document had when it last passed: most inputs write one
  // document or none, and parsing the others again found nothing new.
  static std::map<std::string, std::string> passed;
  for (const WrittenDocument& d : documents) {
    // The markers are part of the key, so the same file with other expected markers is checked
    // anew.
    std::string key = d.logical;
    for (const auto& m : d.markers) key += '\n' + m.first + '\n' + m.second;
    std::string bytes;
    const bool read = host::ReadFile(d.logical, &bytes);
    auto at = passed.find(key);
    // An unreadable file is not skipped; it goes on to the full check.
    if (read && at != passed.end() && at->second == bytes) continue;
    if (!DocumentReadsBack(d.logical, d.markers, &why)) FailFuzzProperty(why);
    // Reached only after a pass, because FailFuzzProperty aborts.
    if (read) passed[key] = std::move(bytes);
  }
}

}  // namespace quvo_test
