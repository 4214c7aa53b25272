// The XML parser interface over TinyXML 2.6 (classic API). Paths are resolved
// under the instrument root at the file call; files are written through the
// durable save of the host layer so a power cut never leaves a torn document.
#pragma once

#include <sys/types.h>

#include <string>

#include "CXmlParser.h"

class TiXmlDocument;
class TiXmlElement;

namespace YOZ {

class CTinyXmlParser : public CXmlParser {
 public:
  explicit CTinyXmlParser(char separator);
  ~CTinyXmlParser() override;
  CTinyXmlParser(const CTinyXmlParser&) = delete;
  CTinyXmlParser& operator=(const CTinyXmlParser&) = delete;

  // Longest path callers may use; longer ones are refused.
  static const int kMaxSegments = 20;
  static const size_t kMaxSegmentLength = 254;

  void CreateEmptyFile(const std::string& path, const std::string& version, const std::string& encoding,
                       const std::string& rootTag) override;
  bool LoadFromFile(const std::string& path) override;
  bool SaveToFile(const std::string& path) override;
  bool LoadFromString(const std::string& text) override;
  bool SaveToString(std::string& text) override;
  bool MoveToPath(const std::string& path) override;
  bool MoveToRoot() override;
  bool MoveToParent() override;
  bool MoveToChild(int index) override;
  bool MoveToChild(const std::string& name, int index) override;
  // To the next element at the same level; false (staying put) after the last.
  // Walking a long list this way is linear, where MoveToChild(i) for each i is not.
  bool MoveToNextSibling();
  unsigned int GetChildCount() const override;
  std::string GetNodeText() const override;
  void SetNodeText(const std::string& text) override;
  // Whether SetNodeText(text) would leave the document as it is.
  bool NodeTextIs(const std::string& text) const;
  std::string GetNodeTag() override;
  std::string GetNodePath() override;
  bool AddNode(const std::string& tag) override;
  bool AddChildNode(const std::string& tag) override;
  bool FindNode(const std::string& tag, std::string& text) override;
  bool HasAttribute(const std::string& name) override;
  std::string GetAttribute(const std::string& name) override;
  void DeleteAttribute(const std::string& name) override;
  void SetAttribute(const std::string& name, const std::string& value) override;
  // Whether SetAttribute(name, value) would leave the document as it is.
  bool AttributeIs(const std::string& name, const std::string& value) const;
  unsigned int GetAttributeCount() const override;
  bool GetAttribute(unsigned int index, std::string& name, std::string& value) override;

  // SaveToFile with the file mode given: documents holding passwords are kept
  // at 0600. SaveToFile keeps the mode of an existing file (0644 for a new one).
  // A save that worked hands the bytes it wrote to *written when given.
  bool SaveToFileMode(const std::string& path, mode_t mode, std::string* written = nullptr);
  bool SaveToFileKeepingMode(const std::string& path, std::string* written);
  // The bytes SaveToFile writes (TinyXML's own file print-out, made in
  // memory).
  bool PrintFileImage(std::string& out) const;
  // The same for any document; bom: its bytes began with a UTF-8 byte order
  // mark (TinyXML then writes one again).
  static bool PrintFileImage(const TiXmlDocument& doc, bool bom, std::string& out);
  char GetSeparator() const { return _m_cSeparator; }
  // A conservative check for the saver's own output: plain UTF-8 XML of
  // elements, attributes, text, comments and declarations with one root.
  // Bytes it accepts load; bytes it does not know (CDATA, a document type,
  // another encoding, a malformed character) need the full parse to tell.
  static bool IsPlainWellFormed(const std::string& bytes);

 private:
  void _Clear();
  bool _FindBelow(const std::string& tag, std::string& text);

  TiXmlDocument* _m_pDocument;
  TiXmlElement* _m_pCurrent;
  char _m_cSeparator;
  // The loaded bytes began with a UTF-8 byte order mark (TinyXML keeps it).
  bool _m_bBom = false;
  // Size of the last print-out saved, to reserve the next one.
  size_t _m_uImageSize = 0;
};

}  // namespace YOZ
