#include "CTinyXmlParser.h"

#include <sys/stat.h>
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "HostFile.h"

namespace YOZ {

CTinyXmlParser::CTinyXmlParser(char separator)
    : _m_pDocument(nullptr), _m_pCurrent(nullptr), _m_cSeparator(separator) {}

CTinyXmlParser::~CTinyXmlParser() { _Clear(); }

void CTinyXmlParser::_Clear() {
  delete _m_pDocument;
  _m_pDocument = nullptr;
  _m_pCurrent = nullptr;
}

void CTinyXmlParser::CreateEmptyFile(const std::string& path, const std::string& version,
                                     const std::string& encoding, const std::string& rootTag) {
  _Clear();
  _m_pDocument = new TiXmlDocument();
  _m_pDocument->LinkEndChild(new TiXmlDeclaration(version, encoding, ""));
  _m_pCurrent = _m_pDocument->LinkEndChild(new TiXmlElement(rootTag))->ToElement();
  SaveToFile(path);
}

bool CTinyXmlParser::LoadFromFile(const std::string& path) {
  _Clear();
  FILE* fp = host::Fopen(path, "rb");
  if (fp == nullptr) return false;
  _m_pDocument = new TiXmlDocument(path);
  // LoadFile(FILE*) folds CR-LF as TinyXML's own file load does.
  bool ok = _m_pDocument->LoadFile(fp, TIXML_DEFAULT_ENCODING);
  fclose(fp);
  if (!ok) {
    _Clear();
    return false;
  }
  _m_pCurrent = _m_pDocument->RootElement();
  return true;
}

bool CTinyXmlParser::LoadFromString(const std::string& text) {
  _Clear();
  _m_pDocument = new TiXmlDocument();
  _m_pDocument->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (_m_pDocument->Error() || text.empty()) {
    _Clear();
    return false;
  }
  _m_pCurrent = _m_pDocument->RootElement();
  return true;
}

bool CTinyXmlParser::PrintFileImage(std::string& out) const {
  if (_m_pDocument == nullptr) return false;
  char* buf = nullptr;
  size_t len = 0;
  FILE* mem = open_memstream(&buf, &len);
  if (mem == nullptr) return false;
  bool ok = _m_pDocument->SaveFile(mem);
  ok = (fclose(mem) == 0) && ok;
  if (ok) out.assign(buf, len);
  free(buf);
  return ok;
}

namespace {
// The check a saved document passes before it replaces the old file: its bytes
// load as LoadFromFile loads them.
bool ReadsBack(const std::string& bytes) {
  if (bytes.empty()) return false;
  FILE* fp = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  if (fp == nullptr) return false;
  TiXmlDocument doc;
  bool ok = doc.LoadFile(fp, TIXML_DEFAULT_ENCODING) && doc.RootElement() != nullptr;
  fclose(fp);
  return ok;
}
}  // namespace

bool CTinyXmlParser::SaveToFileMode(const std::string& path, mode_t mode) {
  std::string image;
  if (!PrintFileImage(image)) return false;
  bool readBack = true;
  bool ok = host::WriteFileAtomic(path, image, mode, [&readBack](const std::string& bytes) {
    readBack = ReadsBack(bytes);
    return readBack;
  });
  if (!readBack) {
    std::fprintf(stderr, "xml: %s not saved: the new copy does not read back, the old file stays\n", path.c_str());
  }
  return ok;
}

bool CTinyXmlParser::SaveToFile(const std::string& path) {
  if (_m_pDocument == nullptr) return false;
  struct stat st;
  mode_t mode = 0644;
  if (host::Stat(path, &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;
  return SaveToFileMode(path, mode);
}

bool CTinyXmlParser::SaveToString(std::string& text) {
  if (_m_pDocument == nullptr) return false;
  TiXmlPrinter printer;
  printer.SetIndent("\t");
  printer.SetLineBreak("\n");
  bool ok = _m_pDocument->Accept(&printer);
  if (ok) text = printer.CStr();
  return ok;
}

bool CTinyXmlParser::MoveToRoot() {
  if (_m_pDocument == nullptr) return false;
  _m_pCurrent = _m_pDocument->RootElement();
  return true;
}

bool CTinyXmlParser::MoveToPath(const std::string& path) {
  if (_m_pDocument == nullptr) return false;
  TiXmlElement* root = _m_pDocument->RootElement();
  if (root == nullptr) return false;

  std::vector<std::string> segments;
  size_t start = 0;
  for (;;) {
    size_t pos = path.find(_m_cSeparator, start);
    std::string seg = path.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
    if (seg.size() > kMaxSegmentLength) return false;
    segments.push_back(seg);
    if (static_cast<int>(segments.size()) > kMaxSegments) return false;
    if (pos == std::string::npos) break;
    start = pos + 1;
  }

  size_t i = 0;
  if (segments[0] == root->ValueStr()) i = 1;
  TiXmlElement* at = root;
  for (; i < segments.size(); ++i) {
    if (at->NoChildren() || segments[i].empty()) return false;
    at = at->FirstChildElement(segments[i]);
    if (at == nullptr) return false;
  }
  _m_pCurrent = at;
  return true;
}

bool CTinyXmlParser::MoveToParent() {
  if (_m_pCurrent == nullptr || _m_pDocument == nullptr) return false;
  if (_m_pCurrent == _m_pDocument->RootElement()) return false;
  TiXmlNode* parent = _m_pCurrent->Parent();
  if (parent == nullptr || parent->ToElement() == nullptr) return false;
  _m_pCurrent = parent->ToElement();
  return true;
}

bool CTinyXmlParser::MoveToChild(int index) {
  if (_m_pCurrent == nullptr || index < 0) return false;
  int i = 0;
  for (TiXmlElement* e = _m_pCurrent->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    if (i++ == index) {
      _m_pCurrent = e;
      return true;
    }
  }
  return false;
}

bool CTinyXmlParser::MoveToChild(const std::string& name, int index) {
  if (_m_pCurrent == nullptr || index < 0) return false;
  int seen = 0;
  unsigned int n = GetChildCount();
  for (unsigned int i = 0; i < n; ++i) {
    if (!MoveToChild(static_cast<int>(i))) return false;
    if (GetNodeTag() == name && seen++ == index) return true;
    MoveToParent();
  }
  return false;
}

unsigned int CTinyXmlParser::GetChildCount() const {
  if (_m_pCurrent == nullptr || _m_pCurrent->NoChildren()) return 0;
  unsigned int n = 0;
  for (const TiXmlElement* e = _m_pCurrent->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) ++n;
  return n;
}

std::string CTinyXmlParser::GetNodeText() const {
  if (_m_pCurrent == nullptr) return std::string();
  const char* t = _m_pCurrent->GetText();
  return t ? std::string(t) : std::string();
}

void CTinyXmlParser::SetNodeText(const std::string& text) {
  if (_m_pCurrent == nullptr) return;
  TiXmlNode* first = _m_pCurrent->FirstChild();
  if (first != nullptr && first->ToText() != nullptr) {
    first->SetValue(text);
    return;
  }
  TiXmlText node(text);
  if (first != nullptr)
    _m_pCurrent->InsertBeforeChild(first, node);
  else
    _m_pCurrent->InsertEndChild(node);
}

std::string CTinyXmlParser::GetNodeTag() {
  if (_m_pCurrent == nullptr) return std::string();
  return _m_pCurrent->ValueStr();
}

std::string CTinyXmlParser::GetNodePath() {
  if (_m_pCurrent == nullptr) return std::string();
  std::vector<const TiXmlElement*> chain;
  for (const TiXmlNode* n = _m_pCurrent; n != nullptr && n->ToElement() != nullptr; n = n->Parent())
    chain.push_back(n->ToElement());
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty() || it != chain.rbegin()) path += _m_cSeparator;
    path += (*it)->ValueStr();
  }
  return path;
}

bool CTinyXmlParser::AddChildNode(const std::string& tag) {
  if (_m_pDocument == nullptr || _m_pCurrent == nullptr) return false;
  TiXmlNode* added = _m_pCurrent->LinkEndChild(new TiXmlElement(tag));
  if (added == nullptr) return false;
  _m_pCurrent = added->ToElement();
  return true;
}

bool CTinyXmlParser::AddNode(const std::string& tag) {
  if (_m_pDocument == nullptr || _m_pCurrent == nullptr) return false;
  if (_m_pCurrent == _m_pDocument->RootElement()) return false;
  TiXmlNode* parent = _m_pCurrent->Parent();
  if (parent == nullptr) return false;
  TiXmlNode* added = parent->LinkEndChild(new TiXmlElement(tag));
  if (added == nullptr) return false;
  _m_pCurrent = added->ToElement();
  return true;
}

bool CTinyXmlParser::_FindBelow(const std::string& tag, std::string& text) {
  TiXmlElement* direct = _m_pCurrent->FirstChildElement(tag);
  if (direct != nullptr) {
    _m_pCurrent = direct;
    text = GetNodeText();
    return true;
  }
  for (unsigned int i = 0; i < GetChildCount(); ++i) {
    if (!MoveToChild(static_cast<int>(i))) break;
    if (GetChildCount() > 0 && _FindBelow(tag, text)) return true;
    MoveToParent();
  }
  text.clear();
  return false;
}

bool CTinyXmlParser::FindNode(const std::string& tag, std::string& text) {
  if (_m_pCurrent == nullptr) {
    text.clear();
    return false;
  }
  return _FindBelow(tag, text);
}

bool CTinyXmlParser::HasAttribute(const std::string& name) {
  return _m_pCurrent != nullptr && _m_pCurrent->Attribute(name.c_str()) != nullptr;
}

std::string CTinyXmlParser::GetAttribute(const std::string& name) {
  if (_m_pCurrent == nullptr) return std::string();
  const char* v = _m_pCurrent->Attribute(name.c_str());
  return v ? std::string(v) : std::string();
}

void CTinyXmlParser::DeleteAttribute(const std::string& name) {
  if (_m_pCurrent != nullptr) _m_pCurrent->RemoveAttribute(name);
}

void CTinyXmlParser::SetAttribute(const std::string& name, const std::string& value) {
  if (_m_pCurrent != nullptr) _m_pCurrent->SetAttribute(name, value);
}

unsigned int CTinyXmlParser::GetAttributeCount() const {
  if (_m_pCurrent == nullptr) return 0;
  unsigned int n = 0;
  for (const TiXmlAttribute* a = _m_pCurrent->FirstAttribute(); a != nullptr; a = a->Next()) ++n;
  return n;
}

bool CTinyXmlParser::GetAttribute(unsigned int index, std::string& name, std::string& value) {
  if (_m_pCurrent != nullptr) {
    unsigned int i = 0;
    for (const TiXmlAttribute* a = _m_pCurrent->FirstAttribute(); a != nullptr; a = a->Next(), ++i) {
      if (i == index) {
        name = a->NameTStr();
        value = a->ValueStr();
        return true;
      }
    }
  }
  name.clear();
  value.clear();
  return false;
}

}  // namespace YOZ
