// The section composer: lays one print pack out by one XML print template into
// text in which every printed piece is preceded by a column mark, "((" + its
// position + "))", and lines end with a line feed. Positions are whatever the
// template holds: each printer has its own template folder in its own unit.
//
// Template: "Title" (visible, title, colPosition), "Head" (pieces with visible,
// colPosition and either a fixed "info" text or a "tag", and "NextLine" line
// ends), "Info" (groups of items named by pack keys, with tag, visible and
// offsetColPosition), "Foot" (visible, foot, colPosition) and
// "BaseColPositionInfo" (columnNum and one BaseColPosition per column). A tag
// picks the pack's "name", "value", "unit" or "symbol" of the element's name.
// "visible" counts only when it is exactly "true".
#pragma once

#include <string>
#include <vector>

#include "CTinyXmlParser.h"

class CYozPrintData;

class CYozComposePrintString {
 public:
  CYozComposePrintString();
  // Loads the template; a bad one shows later as empty text.
  explicit CYozComposePrintString(const std::string& path);
  ~CYozComposePrintString();
  CYozComposePrintString(const CYozComposePrintString&) = delete;
  CYozComposePrintString& operator=(const CYozComposePrintString&) = delete;

  // Loads the template (replacing any earlier one) and reads its column table.
  // False when the file cannot be parsed or its column table is absent or
  // invalid.
  bool SetXMLFile(const std::string& path);

  // The whole section: title, head, info lines, foot. Empty for a null pack.
  std::string GetString(const CYozPrintData* pack);
  std::string GetTitle();
  std::string GetHead(const CYozPrintData* pack);
  std::string GetFoot();

  // On the document's current element: the text its "tag" selects for the key
  // that is its name; the pack's flag for that key; its own "visible".
  std::string GetNodeData(const CYozPrintData* pack);
  bool IsVisible(const CYozPrintData* pack);
  bool IsVisible();
  // Reads the column table; false leaves the table as it was.
  bool GetBasePositionInfo();

 private:
  // Moves to the first element of that name below the root (children first,
  // then each child's subtree in document order).
  bool _Find(const std::string& name);
  std::string _GetInfo(const CYozPrintData* pack, const std::string& before);

  YOZ::CTinyXmlParser _m_objDocument;
  std::string _m_strPath;
  bool _m_bLoaded;
  int _m_iColumnNum;
  std::vector<int> _m_iBaseColPosition;
};

// A decimal number as the templates write it: leading blanks, an optional sign,
// digits up to the first other character; no digits read as 0.
int PrintTemplateNumber(const std::string& text);
