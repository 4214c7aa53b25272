/*
 * Turns an XML template and a print pack into marked text, section by section. Loading fills the
 * document and the column table; GetString then joins title, head, info lines and foot. These
 * steps share one cursor in the document: _Find puts it on a section, the loops step down to a
 * child and back up, and the visibility and data helpers read whatever element it stands on. A
 * helper's answer therefore depends on the last move made.
 */
#include "CYozComposePrintString.h"

#include <climits>

#include "CYozPrintData.h"

namespace {

const char kLineFeed = '\n';

// Mark("12", "pH") gives "((12))pH". The position is pasted in as text, so nothing here checks
// that it is a number.
std::string Mark(const std::string& position, const std::string& text) { return "((" + position + "))" + text; }

}  // namespace

// Has a defined result for input of any length: "-7mm" gives -7, "abc" gives 0, and a number with
// far too many digits gives INT_MAX or, with a minus, INT_MIN.
int PrintTemplateNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\v' || text[i] == '\f'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // A runaway number stays at the end of the range instead of overflowing.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  // The loop lets the magnitude reach INT_MAX + 1 because its negative is INT_MIN, a valid int;
  // only the positive case has to come down by one.
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

CYozComposePrintString::CYozComposePrintString() : _m_objDocument('/'), _m_bLoaded(false), _m_iColumnNum(0) {}

CYozComposePrintString::CYozComposePrintString(const std::string& path) : CYozComposePrintString() {
  SetXMLFile(path);
}

CYozComposePrintString::~CYozComposePrintString() {}

// A template that parses stays loaded even when its column table is refused, so after false
// GetString may still return text.
bool CYozComposePrintString::SetXMLFile(const std::string& path) {
  _m_strPath = path;
  _m_bLoaded = _m_objDocument.LoadFromFile(path);
  if (!_m_bLoaded) return false;
  return GetBasePositionInfo();
}

bool CYozComposePrintString::_Find(const std::string& name) {
  // Earlier calls leave the cursor inside some section, so each search has to start again from the
  // root.
  if (!_m_bLoaded || !_m_objDocument.MoveToRoot()) return false;
  std::string ignored;
  return _m_objDocument.FindNode(name, ignored);
}

bool CYozComposePrintString::GetBasePositionInfo() {
  if (!_Find("BaseColPositionInfo")) return false;
  int count = PrintTemplateNumber(_m_objDocument.GetAttribute("columnNum"));
  if (count < 1) return false;
  // Tested before the old table is cleared. A columnNum of 3 with two children is refused; with
  // four children the last one is ignored. The cast cannot wrap, as count is at least 1 here.
  if (static_cast<unsigned int>(count) > _m_objDocument.GetChildCount()) return false;
  _m_iBaseColPosition.clear();
  for (int i = 0; i < count; ++i) {
    if (!_m_objDocument.MoveToChild(i)) break;
    _m_iBaseColPosition.push_back(PrintTemplateNumber(_m_objDocument.GetAttribute("BaseColPosition")));
    _m_objDocument.MoveToParent();
  }
  _m_iColumnNum = static_cast<int>(_m_iBaseColPosition.size());
  return _m_iColumnNum == count;
}

bool CYozComposePrintString::IsVisible() { return _m_objDocument.GetAttribute("visible") == "true"; }

// An element whose name is not a key of the pack counts as hidden.
bool CYozComposePrintString::IsVisible(const CYozPrintData* pack) {
  return pack != nullptr && pack->GetDataVisibility(_m_objDocument.GetNodeTag());
}

std::string CYozComposePrintString::GetNodeData(const CYozPrintData* pack) {
  if (pack == nullptr) return std::string();
  std::string key = _m_objDocument.GetNodeTag();
  std::string tag = _m_objDocument.GetAttribute("tag");
  if (tag == "name") return pack->GetNameOfData(key);
  if (tag == "value") return pack->GetData(key);
  if (tag == "unit") return pack->GetUnitOfData(key);
  if (tag == "symbol") return pack->GetSymbol(key);
  return std::string();
}

std::string CYozComposePrintString::GetTitle() {
  if (!_Find("Title") || !IsVisible()) return std::string();
  std::string title = _m_objDocument.GetAttribute("title");
  // Unlike the foot, a title without "colPosition" is dropped altogether.
  if (title.empty() || !_m_objDocument.HasAttribute("colPosition")) return std::string();
  return Mark(_m_objDocument.GetAttribute("colPosition"), title) + kLineFeed;
}

std::string CYozComposePrintString::GetFoot() {
  if (!_Find("Foot") || !IsVisible()) return std::string();
  std::string foot = _m_objDocument.GetAttribute("foot");
  if (foot.empty()) return std::string();
  // Without "colPosition" the mark holds an empty position.
  return Mark(_m_objDocument.GetAttribute("colPosition"), foot) + kLineFeed;
}

// Pieces collect in line until a "NextLine" ends it, so A, NextLine, NextLine, B gives A's line, a
// blank line and B's line. With a null pack only the fixed "info" texts can print.
std::string CYozComposePrintString::GetHead(const CYozPrintData* pack) {
  if (!_Find("Head")) return std::string();
  std::string out;
  std::string line;
  bool lineStart = true;
  unsigned int count = _m_objDocument.GetChildCount();
  for (unsigned int i = 0; i < count; ++i) {
    if (!_m_objDocument.MoveToChild(static_cast<int>(i))) break;
    if (_m_objDocument.GetNodeTag() == "NextLine") {
      // Right at a line start it is a blank line; a line whose pieces are all
      // hidden vanishes.
      if (lineStart)
        out += kLineFeed;
      else if (!line.empty())
        out += line + kLineFeed;
      line.clear();
      lineStart = true;
    } else {
      std::string position = _m_objDocument.GetAttribute("colPosition");
      // A hidden fixed text fails the second branch too, since that repeats IsVisible(). A visible
      // pack piece with empty data still adds its bare mark, and the line then counts as not
      // empty.
      if (_m_objDocument.HasAttribute("info") && IsVisible())
        line += Mark(position, _m_objDocument.GetAttribute("info"));
      else if (IsVisible(pack) && IsVisible())
        line += Mark(position, GetNodeData(pack));
      lineStart = false;
    }
    // Without this step back, the next index would count the children of the piece instead of
    // those of the section.
    _m_objDocument.MoveToParent();
  }
  if (!line.empty()) out += line + kLineFeed;
  return out;
}

std::string CYozComposePrintString::_GetInfo(const CYozPrintData* pack, const std::string& before) {
  std::string out;
  if (!_Find("Info")) return out;
  // Without a valid column table the items go to one column at position 0.
  int columns = _m_iColumnNum > 0 ? _m_iColumnNum : 1;
  int printed = 0;
  unsigned int groups = _m_objDocument.GetChildCount();
  for (unsigned int g = 0; g < groups; ++g) {
    if (!_m_objDocument.MoveToChild(static_cast<int>(g))) break;
    // The column follows the groups that printed, not their place in the template. With base
    // columns 0 and 30 and the first of three groups hidden, the second lands at 0 and the third
    // at 30. The table holds exactly _m_iColumnNum entries, so the remainder is a valid index.
    int base = _m_iColumnNum > 0 ? _m_iBaseColPosition[printed % columns] : 0;
    bool any = false;
    unsigned int items = _m_objDocument.GetChildCount();
    for (unsigned int k = 0; k < items; ++k) {
      if (!_m_objDocument.MoveToChild(static_cast<int>(k))) break;
      if (IsVisible(pack) && IsVisible()) {
        std::string text = GetNodeData(pack);
        if (!text.empty()) {
          // Added as long long because two int values near the limit would overflow an int. Base
          // 30 and offset 5 give the mark "((35))".
          long long position =
              static_cast<long long>(base) + PrintTemplateNumber(_m_objDocument.GetAttribute("offsetColPosition"));
          out += Mark(std::to_string(position), text);
          any = true;
        }
      }
      _m_objDocument.MoveToParent();
    }
    // A group of which nothing printed takes no column.
    if (any) {
      if ((printed + 1) % columns == 0) out += kLineFeed;
      ++printed;
    }
    _m_objDocument.MoveToParent();
  }
  std::string so_far = before + out;
  // Title and head already end in a line feed, so this closes a last row that did not fill its
  // columns, such as three groups in two columns, and keeps the foot on its own line.
  if (!so_far.empty() && so_far.back() != kLineFeed) out += kLineFeed;
  return out;
}

std::string CYozComposePrintString::GetString(const CYozPrintData* pack) {
  if (pack == nullptr) return std::string();
  std::string text = GetTitle();
  text += GetHead(pack);
  text += _GetInfo(pack, text);
  text += GetFoot();
  return text;
}
