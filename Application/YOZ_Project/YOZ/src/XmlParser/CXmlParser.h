// Navigation interface over one XML document: a current-element cursor moved by
// separator paths ("Net|IP", "OBS.R01/SVC/OPR"). Every XML file of the system is
// read and written through it.
#pragma once

#include <string>

namespace YOZ {

// Sets out how callers work on a document without tying them to an implementation: all the
// operations are pure virtual and the class holds no data. The text, tag and attribute calls take
// no path, so they depend on where earlier Move calls left the cursor, and a caller should check a
// move's result before it reads or writes.
class CXmlParser {
 public:
  CXmlParser() {}
  // Virtual, so deleting an implementation through a CXmlParser pointer runs the implementation's
  // own destructor.
  virtual ~CXmlParser() {}

  virtual void CreateEmptyFile(const std::string& path, const std::string& version,
                               const std::string& encoding, const std::string& rootTag) = 0;
  virtual bool LoadFromFile(const std::string& path) = 0;
  virtual bool SaveToFile(const std::string& path) = 0;
  virtual bool LoadFromString(const std::string& text) = 0;
  virtual bool SaveToString(std::string& text) = 0;
  virtual bool MoveToPath(const std::string& path) = 0;
  virtual bool MoveToRoot() = 0;
  virtual bool MoveToParent() = 0;
  virtual bool MoveToChild(int index) = 0;
  virtual bool MoveToChild(const std::string& name, int index) = 0;
  virtual unsigned int GetChildCount() const = 0;
  virtual std::string GetNodeText() const = 0;
  virtual void SetNodeText(const std::string& text) = 0;
  virtual std::string GetNodeTag() = 0;
  virtual std::string GetNodePath() = 0;
  virtual bool AddNode(const std::string& tag) = 0;
  virtual bool AddChildNode(const std::string& tag) = 0;
  virtual bool FindNode(const std::string& tag, std::string& text) = 0;
  virtual bool HasAttribute(const std::string& name) = 0;
  virtual std::string GetAttribute(const std::string& name) = 0;
  virtual void DeleteAttribute(const std::string& name) = 0;
  virtual void SetAttribute(const std::string& name, const std::string& value) = 0;
  virtual unsigned int GetAttributeCount() const = 0;
  // The result is apart from the output strings, so an empty value need not mean failure; the
  // overload by name returns only a string.
  virtual bool GetAttribute(unsigned int index, std::string& name, std::string& value) = 0;
};

}  // namespace YOZ
