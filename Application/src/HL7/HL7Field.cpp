/*
 * Keeps one HL7 field position as a tree of repetitions, fields, components and subcomponents, and
 * converts it to and from delimited text and XML. A call enters at CHL7RepField, each level picks
 * and range-checks its child, and the subcomponent at the bottom holds the text. Writers move a
 * bare cursor through a buffer that must already have room for what GetLength counts; readers
 * share a cursor and a count of bytes left. Coded values pass between numbers and table codes
 * through CReadHL7Table. CHL7ParseConfig must know a composite type before a component of that
 * type is built, or the component stays without subcomponents.
 */
#include "HL7Field.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "HL7MsgDeal.h"
#include "HL7Table.h"

#include <tinyxml.h>

namespace {

// Table key for codes whose coding-system name contains "99" or has no capital L.
// SetEncodeByUserCS also compares against it to decide whether the stored name gets a "99" prefix.
const char* const kMakerTable = "quvo";
// The bytes a field keeps of its type's name, its end included.
constexpr size_t kFieldTypeNameSize = 32;

// Nothing here checks for room: the caller must have sized the buffer from GetLength. No
// terminating zero is written.
void Put(char*& cursor, const char* data, size_t n) {
  if (n == 0) return;
  std::memcpy(cursor, data, n);
  cursor += n;
}

// Children kept by position, absent ones empty: one separator before every
// position from 2 up to the last non-empty child.
template <typename Map>
unsigned long SparseLength(const Map& children) {
  unsigned long sum = 0, last = 0;
  for (const auto& c : children) {
    unsigned long n = c.second->GetLength();
    if (n != 0) {
      sum += n;
      // The map iterates in ascending key order, so the last assignment leaves the highest
      // non-empty position.
      last = c.first;
    }
  }
  // Children 1 = "AB" and 4 = "C" give sum 3 and last 4, so 3 + 3 = 6 bytes, as in "AB^^^C". The
  // test for 0 keeps last - 1 from wrapping round when there is no text.
  return sum == 0 ? 0 : sum + (last - 1);
}

// Must write exactly the bytes SparseLength counts, since buffers are sized from that count. Both
// skip empty children, so a child that was never made and one that is empty come out the same.
template <typename Map, typename Encode>
void SparseEncode(const Map& children, char separator, char*& cursor, Encode encode) {
  unsigned long separators = 0;
  for (const auto& c : children) {
    if (c.second->GetLength() == 0) continue;
    // Catches up on separators before a child at position p until p - 1 are out. For children 1
    // and 4 it writes none before the first and three before the second; the count carries over
    // between children.
    for (; separators + 1 < c.first; ++separators) *cursor++ = separator;
    encode(*c.second, cursor);
  }
}

template <typename Map>
unsigned long SparseLastNonEmpty(const Map& children) {
  unsigned long last = 0;
  for (const auto& c : children)
    if (c.second->GetLength() != 0) last = c.first;
  return last;
}

// The rule at a position counted in the map's order.
CHL7DataRule* NthRule(CHL7TypeRule* rule, unsigned long position) {
  // Picks by rank, not by key: with rules stored under 1, 2 and 4, position 3 yields the rule
  // under 4. Position 0 and positions past the end give null, which the constructors taking a rule
  // accept.
  if (rule == nullptr || position == 0 || position > rule->GetComponents().size()) return nullptr;
  return std::next(rule->GetComponents().begin(), static_cast<long>(position - 1))->second;
}

// Length of children joined by a separator: one separator before every position
// from 2 up to the last non-empty child; trailing empty children write nothing.
template <typename Map>
unsigned long JoinedLength(const Map& children) {
  unsigned long sum = 0, last = 0, index = 0;
  for (const auto& c : children) {
    // Counts places in the map rather than reading keys, so the result matches JoinedEncode, which
    // writes a separator for each entry it passes.
    ++index;
    unsigned long n = c.second->GetLength();
    if (n != 0) {
      sum += n;
      last = index;
    }
  }
  return sum == 0 ? 0 : sum + (last - 1);
}

// Writes children as JoinedLength counts them, stopping once `length` bytes are out.
template <typename Map, typename Encode>
void JoinedEncode(const Map& children, char separator, unsigned long length, char*& cursor, Encode encode) {
  // With no text at all nothing is written, not even separators; without this return the first
  // separators would go out before the loop could stop.
  if (length == 0) return;
  unsigned long written = 0;
  bool first = true;
  for (const auto& c : children) {
    if (!first) {
      *cursor++ = separator;
      ++written;
    }
    first = false;
    written += c.second->GetLength();
    encode(*c.second, cursor);
    // Repetitions "A", "" and "B" have joined length 4. The written count goes 1, 2, 3 and 4,
    // giving "A~~B", and the loop stops there, so trailing empty children add no separators.
    if (written >= length) break;
  }
}

template <typename Map>
unsigned long LastNonEmpty(const Map& children) {
  unsigned long last = 0, index = 0;
  for (const auto& c : children) {
    ++index;
    if (c.second->GetLength() != 0) last = index;
  }
  return last;
}

// Returns a borrowed pointer, or null when the key is absent; the map keeps ownership.
template <typename T>
T* Lookup(const std::map<unsigned long, std::unique_ptr<T>>& m, unsigned long key) {
  auto it = m.find(key);
  return it == m.end() ? nullptr : it->second.get();
}

// Pads the table number to four digits: 78 becomes "HL70078". TableForCodingSystem recognises such
// a name by its "HL7" part.
void CodingSystemName(unsigned long table, std::string& out) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "HL7%04lu", table);
  out = buf;
}

// The table of a coded element's meaning, chosen from its coding-system name.
unsigned long TableForCodingSystem(const std::string& cs, unsigned long table, std::string& key) {
  // The order of the tests matters: "99" wins over the later ones, and a name without a capital L
  // can match neither "HL7" nor "LN", so it takes the maker table at once, as an empty name does.
  if (cs.find('L') == std::string::npos || cs.find("99") != std::string::npos) {
    key = kMakerTable;
  } else if (cs.find("HL7") != std::string::npos) {
    // A table number given by the caller takes precedence over the one in the name; the name is
    // used just when the caller has none.
    if (table != 0) {
      CHL7Facilitate::GetStringFromNum(table, key);
    } else {
      std::string c = cs;
      CHL7Facilitate::ExtractTable(c, key);
    }
  } else if (cs.find("LN") != std::string::npos) {
    key = "LOINC";
  } else {
    // Reached by a name that has an L but neither "99", "HL7" nor "LN", such as plain "L".
    return CErrorCode::ms_ERROR_HL7_HAVE_NO_TABLE;
  }
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// Writes value only when the code is found, so on an error the caller's variable keeps what it
// had. The readers of coded values in this file end here and share that rule.
unsigned long LookUpCode(const std::string& code, const std::string& key, unsigned long& value) {
  bool found = false;
  unsigned long v = CReadHL7Table::GetInstance()->GetEncodeValue(code, key, found);
  if (!found) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  value = v;
  return CErrorCode::ms_RETURN_NO_ERROR;
}

}  // namespace

// ------------------------------------------------------------------ base value

unsigned long CHL7BaseType::Encode(char*& cursor) {
  Put(cursor, m_strValue.data(), m_strValue.size());
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// The end is exclusive, and the value replaces the earlier one rather than being added to it.
unsigned long CHL7BaseType::Decode(char*& cursor, char* end, unsigned long& left) {
  return SetString(cursor, end, left);
}

unsigned long CHL7BaseType::SetString(char*& cursor, char* end, unsigned long& left) {
  if (cursor == nullptr || end == nullptr || end < cursor) return CErrorCode::ms_ERROR_HL7_PARA_ERROR;
  unsigned long n = static_cast<unsigned long>(end - cursor);
  // Takes the smaller of the stretch up to end and the bytes left: with 10 bytes to end but 4
  // left, 4 are read. The cursor and left then move by the same amount, which keeps them in step
  // for the levels above.
  if (n > left) n = left;
  m_strValue.assign(cursor, n);
  cursor += n;
  left -= n;
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// ---------------------------------------------------------------- subcomponent

CHL7SubCom::CHL7SubCom(CHL7DataRule* rule) : m_pDataRule(rule) {}

// Built from a type name there is no data rule, so RuleTable gives 0 and SetEncodeData and
// GetEncodeData return ms_ERROR_HL7_HAVE_NO_TABLE. The ByTable forms still work because their
// caller brings the table.
CHL7SubCom::CHL7SubCom(const char*) : m_pDataRule(nullptr) {}

// The text is copied, while both objects refer to the same rule.
CHL7SubCom::CHL7SubCom(const CHL7SubCom& other) : m_Base(other.m_Base), m_pDataRule(other.m_pDataRule) {}

unsigned long CHL7SubCom::EncodeHL7BaseTypeMsg(char*& cursor) { return m_Base.Encode(cursor); }

// The rule's own table comes before its extended one; 0 means that neither is set or that there is
// no rule, and callers treat it as having no table.
unsigned long CHL7SubCom::RuleTable() const {
  if (m_pDataRule == nullptr) return 0;
  return m_pDataRule->GetTable() != 0 ? m_pDataRule->GetTable() : m_pDataRule->GetExtendTable();
}

unsigned long CHL7SubCom::SetEncodeData(unsigned long value) {
  unsigned long table = RuleTable();
  if (table == 0) return CErrorCode::ms_ERROR_HL7_HAVE_NO_TABLE;
  return SetEncodeDataByTable(value, table);
}

// Turns the number into its code and stores the code as text. When the table has no such value,
// the old text stays.
unsigned long CHL7SubCom::SetEncodeDataByTable(unsigned long value, unsigned long table) {
  bool found = false;
  const std::string& code = CReadHL7Table::GetInstance()->GetEncodeString(value, table, found);
  if (!found) return CErrorCode::ms_ERROR_HL7_VALUE_NO_ENCODED;
  m_Base.SetString(code.c_str());
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7SubCom::GetEncodeData(unsigned long& value) {
  unsigned long table = RuleTable();
  if (table == 0) return CErrorCode::ms_ERROR_HL7_HAVE_NO_TABLE;
  return GetEncodeDataByTable(value, table);
}

// Reading looks tables up by a text key, so the number is converted first, whereas
// SetEncodeDataByTable passes the number itself.
unsigned long CHL7SubCom::GetEncodeDataByTable(unsigned long& value, unsigned long table) {
  std::string key;
  CHL7Facilitate::GetStringFromNum(table, key);
  return LookUpCode(m_Base.GetString(), key, value);
}

// ------------------------------------------------------------------- component

CHL7Com::CHL7Com(const char* typeName)
    : m_dwSubCount(1), m_bSimple(true), m_pSimpleSub(new CHL7SubCom(typeName)), m_strDataType(typeName ? typeName : "") {}

// A simple type gets its one subcomponent here. A composite type records just its rule and sizes,
// and SubAt makes the subcomponents when they are first asked for.
CHL7Com::CHL7Com(CHL7DataRule* rule) : m_dwSubCount(0), m_bSimple(true), m_strDataType(rule ? rule->GetDataType() : "") {
  if (CHL7Facilitate::IsSimpleDataType(m_strDataType.c_str())) {
    m_dwSubCount = 1;
    m_pSimpleSub.reset(new CHL7SubCom(rule));
    return;
  }
  // A composite inside a field (a coded element in a component): its components
  // become this component's subcomponents. Without a rule it stays empty.
  m_bSimple = false;
  CHL7TypeRule* typeRule = CHL7ParseConfig::GetInstance()->GetTypeRule(m_strDataType);
  // An unknown type leaves the count at 0, so Locate answers subcomponent 1 and up with
  // ms_ERROR_HL7_SET_OVER_SUBCOMP_NUMBER.
  if (typeRule == nullptr) return;
  m_dwSubCount = typeRule->GetComponentCount();
  m_pSubRule = typeRule;
  // Two limits are kept: m_dwSubCount, the count the rule reports, is tested by Locate and the
  // decoder, while m_dwSubPositions, the number of entries the rule holds, is tested by SubAt.
  m_dwSubPositions = typeRule->GetComponents().size();
}

CHL7Com::CHL7Com(const CHL7Com& other)
    : m_dwSubCount(other.m_dwSubCount), m_bSimple(other.m_bSimple), m_dwSubPositions(other.m_dwSubPositions),
      m_pSubRule(other.m_pSubRule), m_strDataType(other.m_strDataType) {
  if (other.m_pSimpleSub) m_pSimpleSub.reset(new CHL7SubCom(*other.m_pSimpleSub));
  // Copies just the subcomponents made so far. The missing ones can still be made in the copy,
  // because it has the same rule and position count.
  for (auto& s : other.m_mapSubs) m_mapSubs[s.first].reset(new CHL7SubCom(*s.second));
}

// Finds a subcomponent or makes it from the rule at its position. The result belongs to m_mapSubs,
// and null means position 0 or one past the rule's entries. Making one does not change the encoded
// form, since an empty child writes nothing.
CHL7SubCom* CHL7Com::SubAt(unsigned long sub) {
  if (sub == 0 || sub > m_dwSubPositions) return nullptr;
  auto it = m_mapSubs.find(sub);
  if (it != m_mapSubs.end()) return it->second.get();
  CHL7SubCom* s = new CHL7SubCom(NthRule(m_pSubRule, sub));
  m_mapSubs[sub].reset(s);
  return s;
}

// The decoder pairs successive pieces of text with successive map entries, so no position may be
// missing. If subcomponent 3 alone existed, the first piece would land in it.
void CHL7Com::MakeAllSubs() {
  for (unsigned long p = 1; p <= m_dwSubPositions; ++p) SubAt(p);
}

// Includes the "&" separators between subcomponents but no separator that follows the component;
// the field adds its own "^".
unsigned long CHL7Com::GetLength() const {
  if (m_bSimple) return m_pSimpleSub ? m_pSimpleSub->GetLength() : 0;
  return SparseLength(m_mapSubs);
}

unsigned long CHL7Com::EncodeHL7SubComMsg(char*& cursor) {
  if (m_bSimple) return m_pSimpleSub ? m_pSimpleSub->EncodeHL7BaseTypeMsg(cursor) : CErrorCode::ms_RETURN_NO_ERROR;
  SparseEncode(m_mapSubs, '&', cursor, [](CHL7SubCom& s, char*& c) { s.EncodeHL7BaseTypeMsg(c); });
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// Common range check for the calls that return an error code. A simple component accepts
// subcomponent 1 alone; in a composite, a number past the count gives the "over" error and 0 gives
// ms_ERROR_HL7_UNKNOWN, by way of SubAt. On an error, out is null.
unsigned long CHL7Com::Locate(unsigned long sub, CHL7SubCom*& out) {
  out = nullptr;
  if (m_bSimple) {
    if (sub != 1 || !m_pSimpleSub) return CErrorCode::ms_ERROR_HL7_SET_WRONG_SUBCOMP_NUMBER;
    out = m_pSimpleSub.get();
    return CErrorCode::ms_RETURN_NO_ERROR;
  }
  if (sub > m_dwSubCount) return CErrorCode::ms_ERROR_HL7_SET_OVER_SUBCOMP_NUMBER;
  out = SubAt(sub);
  return out ? CErrorCode::ms_RETURN_NO_ERROR : CErrorCode::ms_ERROR_HL7_UNKNOWN;
}

unsigned long CHL7Com::SetComString(unsigned long sub, const char* text) {
  CHL7SubCom* s = nullptr;
  unsigned long r = Locate(sub, s);
  if (r != CErrorCode::ms_RETURN_NO_ERROR) return r;
  s->SetStringData(text);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7Com::GetComString(unsigned long sub, std::string& out) {
  CHL7SubCom* s = nullptr;
  unsigned long r = Locate(sub, s);
  if (r != CErrorCode::ms_RETURN_NO_ERROR) return r;
  s->GetStringData(out);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// Unlike Locate it tests the rule's entries and not m_dwSubCount, and it reports a bad number as
// null.
CHL7SubCom* CHL7Com::GetSubComp(unsigned long sub) {
  if (m_bSimple) return sub == 1 ? m_pSimpleSub.get() : nullptr;
  return SubAt(sub);
}

// Gives the last filled position, not how many are filled: text in 1 and 3 gives 3.
unsigned long CHL7Com::GetValidSubCompNum() const {
  if (m_bSimple) return m_pSimpleSub && m_pSimpleSub->GetLength() ? 1 : 0;
  return SparseLastNonEmpty(m_mapSubs);
}

unsigned long CHL7Com::SetEncodeValue(unsigned long sub, unsigned long value) {
  CHL7SubCom* s = nullptr;
  unsigned long r = Locate(sub, s);
  if (r != CErrorCode::ms_RETURN_NO_ERROR) return r;
  return s->SetEncodeData(value);
}

unsigned long CHL7Com::GetEncodeValue(unsigned long sub, unsigned long& value) {
  CHL7SubCom* s = nullptr;
  unsigned long r = Locate(sub, s);
  if (r != CErrorCode::ms_RETURN_NO_ERROR) return r;
  return s->GetEncodeData(value);
}

// Fills a coded element nested in one component: the code goes to subcomponent 1 and the
// coding-system name to subcomponent 3, while subcomponent 2 is left as it was. The first
// parameter is unused because these places are fixed.
unsigned long CHL7Com::SetCEFldByTable(unsigned long, unsigned long value, unsigned long table) {
  if (m_strDataType != "CE") return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  bool found = false;
  const std::string& code = CReadHL7Table::GetInstance()->GetEncodeString(value, table, found);
  if (!found) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  std::string cs;
  CodingSystemName(table, cs);
  CHL7SubCom* s1 = GetSubComp(1);
  CHL7SubCom* s3 = GetSubComp(3);
  if (s1 && s3) {
    s1->SetStringData(code.c_str());
    s3->SetStringData(cs.c_str());
  }
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// Here the coding system stored in subcomponent 3 decides which table explains the code in
// subcomponent 1. The table argument matters just when that name contains "HL7".
unsigned long CHL7Com::GetCEMeaning(unsigned long& value, unsigned long table) {
  if (m_strDataType != "CE") return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  CHL7SubCom* s1 = GetSubComp(1);
  CHL7SubCom* s3 = GetSubComp(3);
  if (!s1 || !s3) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  std::string cs, code, key;
  s3->GetStringData(cs);
  s1->GetStringData(code);
  unsigned long r = TableForCodingSystem(cs, table, key);
  if (r != CErrorCode::ms_RETURN_NO_ERROR) return r;
  return LookUpCode(code, key, value);
}

// ----------------------------------------------------------------------- field

CHL7Field::CHL7Field(CHL7FieldRule* rule)
    : m_dwMaxLength(rule ? rule->GetLength() : 0), m_dwCompCount(0), m_pTypeRule(nullptr), m_pFieldRule(rule) {
  // FirstValueIsWholeText drops type names of 32 bytes or more, as this constructor does. If the
  // array had another size, the two would disagree on which fields are simple.
  static_assert(sizeof m_szDataType == kFieldTypeNameSize, "FirstValueIsWholeText reads names as this does");
  m_szDataType[0] = '\0';
  m_szUserCodeSystem[0] = '\0';
  const char* type = rule ? rule->GetDataType() : "";
  // The longest name kept has 31 characters plus its end. A longer one is not cut but dropped, and
  // the field is built with an empty type name.
  if (std::strlen(type) < sizeof m_szDataType) std::strcpy(m_szDataType, type);
  if (CHL7Facilitate::IsSimpleDataType(m_szDataType))
    BuildSimpleField(m_szDataType);
  else
    BuildComplexField(m_szDataType, rule ? rule->GetTypeRule() : nullptr);
}

CHL7Field::CHL7Field(const CHL7Field& other)
    : m_dwMaxLength(other.m_dwMaxLength), m_dwCompCount(other.m_dwCompCount), m_pTypeRule(other.m_pTypeRule),
      m_pFieldRule(other.m_pFieldRule) {
  std::memcpy(m_szDataType, other.m_szDataType, sizeof m_szDataType);
  std::memcpy(m_szUserCodeSystem, other.m_szUserCodeSystem, sizeof m_szUserCodeSystem);
  // Carries over positions added by InsertCompFact, so a grown field's copy has the same size and
  // can still make the rule's components it lacks.
  m_dwCompPositions = other.m_dwCompPositions;
  if (other.m_pSimpleCom) m_pSimpleCom.reset(new CHL7Com(*other.m_pSimpleCom));
  for (auto& c : other.m_mapComps) m_mapComps[c.first].reset(new CHL7Com(*c.second));
}

// Every access to a component by number comes through here, so a component is made on first use,
// even by a read. A simple field has position 1 alone. The pointer is valid until the field is
// rebuilt or destroyed.
CHL7Com* CHL7Field::CompAt(unsigned long comp) {
  if (m_pSimpleCom) return comp == 1 ? m_pSimpleCom.get() : nullptr;
  if (comp == 0 || comp > m_dwCompPositions) return nullptr;
  auto it = m_mapComps.find(comp);
  if (it != m_mapComps.end()) return it->second.get();
  // Positions past the rule's are only ever appended whole (InsertCompFact).
  CHL7Com* c = new CHL7Com(NthRule(m_pTypeRule, comp));
  m_mapComps[comp].reset(c);
  return c;
}

// DecodeHL7ComMsg and InsertCompFact walk or copy the map by position and so need it without gaps.
void CHL7Field::MakeAllComps() {
  for (unsigned long p = 1; p <= m_dwCompPositions; ++p) CompAt(p);
}

// A set m_pSimpleCom is what marks the field as simple throughout the class, so the component map
// is emptied here and BuildComplexField resets the pointer in turn. Component pointers handed out
// earlier die with either call, and so do the values.
void CHL7Field::BuildSimpleField(const char* typeName) {
  m_mapComps.clear();
  m_dwCompPositions = 0;
  m_pTypeRule = nullptr;
  m_dwCompCount = 1;
  m_pSimpleCom.reset(new CHL7Com(typeName));
}

// Without a type rule both sizes are 0, and setting text in component 1 fails with
// ms_ERROR_HL7_SET_OVER_COMP_NUMBER.
void CHL7Field::BuildComplexField(const char*, CHL7TypeRule* typeRule) {
  m_pSimpleCom.reset();
  m_mapComps.clear();
  m_pTypeRule = typeRule;
  m_dwCompCount = typeRule ? typeRule->GetComponentCount() : 0;
  // The components are made as they are first used.
  m_dwCompPositions = typeRule ? typeRule->GetComponents().size() : 0;
}

// Rebuilds the field as a simple one, dropping its text but keeping the maximum length. The name
// must not point into m_szDataType, which is emptied before the name is read.
void CHL7Field::SetFieldRule(const char* typeName) {
  const char* name = typeName ? typeName : "";
  m_szDataType[0] = '\0';
  if (std::strlen(name) < sizeof m_szDataType) std::strcpy(m_szDataType, name);
  BuildSimpleField(m_szDataType);
}

// Rebuilds the field as a composite one. A null rule is allowed and leaves a field without
// components.
void CHL7Field::SetFieldRule(CHL7TypeRule* typeRule) {
  m_szDataType[0] = '\0';
  if (typeRule && std::strlen(typeRule->GetTypeName()) < sizeof m_szDataType)
    std::strcpy(m_szDataType, typeRule->GetTypeName());
  BuildComplexField(m_szDataType, typeRule);
}

unsigned long CHL7Field::GetLength() const {
  if (m_pSimpleCom) return m_pSimpleCom->GetLength();
  return SparseLength(m_mapComps);
}

// Joins components with "^" and adds nothing at the end; the "~" and "|" around a field belong to
// CHL7RepField.
unsigned long CHL7Field::EncodeHL7ComMsg(char*& cursor) {
  if (m_pSimpleCom) return m_pSimpleCom->EncodeHL7SubComMsg(cursor);
  SparseEncode(m_mapComps, '^', cursor, [](CHL7Com& c, char*& out) { c.EncodeHL7SubComMsg(out); });
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// Checks the position first, then the length, and writes last, so a refused call leaves the text
// unchanged. In a composite field component 0 passes the count test but gets null from CompAt,
// hence the second error.
unsigned long CHL7Field::SetFldString(unsigned long comp, unsigned long sub, const char* text) {
  if (text == nullptr) return CErrorCode::ms_ERROR_HL7_PARA_ERROR;
  CHL7Com* c = nullptr;
  if (m_pSimpleCom) {
    if (comp != 1 || sub != 1) return CErrorCode::ms_ERROR_HL7_SET_WRONG_COMP_NUMBER;
    c = m_pSimpleCom.get();
  } else {
    if (comp > m_dwCompCount) return CErrorCode::ms_ERROR_HL7_SET_OVER_COMP_NUMBER;
    c = CompAt(comp);
    if (c == nullptr) return CErrorCode::ms_ERROR_HL7_SET_WRONG_COMP_NUMBER;
  }
  // The whole current length counts, the value about to be replaced included.
  if (m_dwMaxLength < GetLength() + std::strlen(text)) return CErrorCode::ms_ERROR_HL7_SET_OVER_FIELD_LENGTH;
  return c->SetComString(sub, text);
}

// Not a pure lookup: a component that does not exist yet is made and read as empty. The encoded
// length stays the same.
unsigned long CHL7Field::GetFldString(unsigned long comp, unsigned long sub, std::string& out) {
  if (m_pSimpleCom) {
    if (comp != 1 || sub != 1) return CErrorCode::ms_ERROR_HL7_SET_WRONG_COMP_NUMBER;
    return m_pSimpleCom->GetComString(1, out);
  }
  if (comp > m_dwCompCount) return CErrorCode::ms_ERROR_HL7_SET_OVER_COMP_NUMBER;
  CHL7Com* c = CompAt(comp);
  if (c == nullptr) return CErrorCode::ms_ERROR_HL7_SET_WRONG_COMP_NUMBER;
  return c->GetComString(sub, out);
}

CHL7Com* CHL7Field::GetComp(unsigned long comp) { return CompAt(comp); }

CHL7SubCom* CHL7Field::GetSubComp(unsigned long comp, unsigned long sub) {
  CHL7Com* c = GetComp(comp);
  return c ? c->GetSubComp(sub) : nullptr;
}

// Counts positions, including those appended beyond the type's rule. GetCompNumByRule leaves the
// appended ones out, and GetValidCompNum gives the last position that holds text.
unsigned long CHL7Field::GetCompNum() const { return m_pSimpleCom ? 1 : m_dwCompPositions; }

unsigned long CHL7Field::GetCompNumByRule() const { return m_pTypeRule ? m_pTypeRule->GetComponents().size() : 0; }

unsigned long CHL7Field::GetValidCompNum() const {
  if (m_pSimpleCom) return m_pSimpleCom->GetLength() ? 1 : 0;
  return SparseLastNonEmpty(m_mapComps);
}

// ---------------------------------------------------------------- coded values

unsigned long CHL7Field::SetFldValue(unsigned long comp, unsigned long sub, unsigned long value) {
  // Order of choice: a coding system set by the user, then the field's own table, then the tables
  // in the data rules of the components. GetFldValue uses the same order, so a value is read back
  // by the route that wrote it.
  if (IfSetUserCodeSystem()) return SetEncodeByUserCS(comp, sub, value, m_szUserCodeSystem);
  unsigned long table = FieldTable();
  if (table != 0) return SetFldValueByTable(comp, sub, value, table);
  return SetFldValueByRule(comp, sub, value);
}

unsigned long CHL7Field::SetFldValueByTable(unsigned long comp, unsigned long sub, unsigned long value,
                                            unsigned long table) {
  // For a composite field comp and sub have no effect on this route, because a coded element has
  // fixed places for its parts.
  if (!m_pSimpleCom) return SetCEFldByTable(comp, sub, value, table);
  return SetSimpleFldByTable(comp, sub, value, table);
}

unsigned long CHL7Field::SetSimpleFldByTable(unsigned long comp, unsigned long sub, unsigned long value,
                                             unsigned long table) {
  if (comp != 1 || sub != 1 || !m_pSimpleCom) return CErrorCode::ms_ERROR_HL7_SET_WRONG_COMP_NUMBER;
  // m_pSimpleCom is built from a type name and therefore has its one subcomponent, so
  // GetSubComp(1) is not null here.
  return m_pSimpleCom->GetSubComp(1)->SetEncodeDataByTable(value, table);
}

// Component 1 takes the code and component 3 the coding-system name; component 2 is not touched.
// Both components are fetched before either is written, so a code is not stored without its
// system.
void CHL7Field::WriteCodedElement(const std::string& code, const std::string& codingSystem) {
  CHL7Com* c1 = GetComp(1);
  CHL7Com* c3 = GetComp(3);
  if (c1 && c3) {
    c1->SetComString(1, code.c_str());
    c3->SetComString(1, codingSystem.c_str());
  }
}

// Works on the field's type "CE" alone and stores the table in the name form of CodingSystemName,
// which GetCEFldMeaning can read back.
unsigned long CHL7Field::SetCEFldByTable(unsigned long, unsigned long, unsigned long value, unsigned long table) {
  if (!IsCE()) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  bool found = false;
  const std::string& code = CReadHL7Table::GetInstance()->GetEncodeString(value, table, found);
  if (!found) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  std::string cs;
  CodingSystemName(table, cs);
  WriteCodedElement(code, cs);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7Field::SetEncodeByUserCS(unsigned long, unsigned long, unsigned long value, const char* name) {
  if (!IsCE() || name == nullptr) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  bool found = false;
  const std::string& code = CReadHL7Table::GetInstance()->GetEncodeString(value, std::string(name), found);
  if (!found) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  // The maker's own table is stored with a "99" in front, so "quvo" becomes "99quvo", which
  // TableForCodingSystem maps back to the maker table. Other names are stored as they are.
  std::string cs = std::strcmp(name, kMakerTable) == 0 ? std::string("99") + name : std::string(name);
  WriteCodedElement(code, cs);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7Field::SetFldValueByRule(unsigned long comp, unsigned long sub, unsigned long value) {
  if (m_pSimpleCom) return SetSimpleFldByRule(comp, sub, value);
  return SetComplexFldByRule(comp, sub, value);
}

// The table comes from the data rule of the addressed subcomponent, so different components of one
// field can use different tables.
unsigned long CHL7Field::SetComplexFldByRule(unsigned long comp, unsigned long sub, unsigned long value) {
  if (comp > m_dwCompCount) return CErrorCode::ms_ERROR_HL7_SET_OVER_COMP_NUMBER;
  CHL7Com* c = CompAt(comp);
  if (c == nullptr) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  return c->SetEncodeValue(sub, value);
}

unsigned long CHL7Field::SetSimpleFldByRule(unsigned long comp, unsigned long sub, unsigned long value) {
  if (comp != 1 || sub != 1 || !m_pSimpleCom) return CErrorCode::ms_ERROR_HL7_SET_WRONG_COMP_NUMBER;
  return m_pSimpleCom->GetSubComp(1)->SetEncodeData(value);
}

unsigned long CHL7Field::SetCodeSystem(const char* name) {
  // The length test leaves room for the terminating zero, which the strcpy below depends on. A
  // name that is refused leaves the earlier one in force.
  if (!IsCE() || name == nullptr || std::strlen(name) >= sizeof m_szUserCodeSystem)
    return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  // From now on SetFldValue, GetFldValue and the one-argument SetCEEncodeValue put this name
  // before the field's table.
  std::strcpy(m_szUserCodeSystem, name);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// The zeros passed on stand for component and subcomponent, which both callees ignore. Unlike
// SetFldValue there is no fallback to the component rules: a field without a table gives
// ms_ERROR_HL7_PARA_ERROR.
unsigned long CHL7Field::SetCEEncodeValue(unsigned long value) {
  if (!IsCE()) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  if (IfSetUserCodeSystem()) return SetEncodeByUserCS(0, 0, value, m_szUserCodeSystem);
  unsigned long table = FieldTable();
  if (table != 0) return SetCEFldByTable(0, 0, value, table);
  return CErrorCode::ms_ERROR_HL7_PARA_ERROR;
}

// For a field whose component is itself a coded element. The table comes from that component's
// data rule, not from the field, and the code and system go into the component's subcomponents.
unsigned long CHL7Field::SetCEEncodeValue(unsigned long comp, unsigned long value) {
  if (m_pSimpleCom || comp > m_dwCompCount) return CErrorCode::ms_ERROR_HL7_PARA_ERROR;
  CHL7Com* c = CompAt(comp);
  if (c == nullptr) return CErrorCode::ms_ERROR_HL7_PARA_ERROR;
  CHL7DataRule* rule = m_pTypeRule ? m_pTypeRule->GetDataRule(comp) : nullptr;
  if (rule == nullptr) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  if (std::strcmp(rule->GetDataType(), "CE") != 0) return CErrorCode::ms_ERROR_HL7_PARA_ERROR;
  unsigned long table = rule->GetTable() != 0 ? rule->GetTable() : rule->GetExtendTable();
  return c->SetCEFldByTable(0, value, table);
}

unsigned long CHL7Field::GetFldValue(unsigned long comp, unsigned long sub, unsigned long& value) {
  if (IfSetUserCodeSystem()) return GetValueByUserCS(value);
  unsigned long table = FieldTable();
  if (table != 0) return GetFldValueByTable(comp, sub, value, table);
  return GetFldValueByRule(comp, sub, value);
}

// Component 3 is not consulted: the user's coding system decides the table whatever name was
// received.
unsigned long CHL7Field::GetValueByUserCS(unsigned long& value) {
  if (!IsCE()) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  CHL7Com* c1 = GetComp(1);
  if (c1 == nullptr) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  std::string code;
  c1->GetComString(1, code);
  return LookUpCode(code, m_szUserCodeSystem, value);
}

unsigned long CHL7Field::GetFldValueByTable(unsigned long comp, unsigned long sub, unsigned long& value,
                                            unsigned long table) {
  if (!m_pSimpleCom) return GetComplexFldByTable(value, table);
  return GetSimpleFldByTable(comp, sub, value, table);
}

// Trusts the field's table and ignores the coding system in component 3. GetCEFldMeaning is the
// call that lets component 3 decide.
unsigned long CHL7Field::GetComplexFldByTable(unsigned long& value, unsigned long table) {
  if (!IsCE()) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  CHL7Com* c1 = GetComp(1);
  if (c1 == nullptr) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  std::string code, key;
  c1->GetComString(1, code);
  CHL7Facilitate::GetStringFromNum(table, key);
  return LookUpCode(code, key, value);
}

unsigned long CHL7Field::GetSimpleFldByTable(unsigned long comp, unsigned long sub, unsigned long& value,
                                             unsigned long table) {
  if (comp != 1 || sub != 1 || !m_pSimpleCom) return CErrorCode::ms_ERROR_HL7_SET_WRONG_COMP_NUMBER;
  return m_pSimpleCom->GetSubComp(1)->GetEncodeDataByTable(value, table);
}

unsigned long CHL7Field::GetFldValueByRule(unsigned long comp, unsigned long sub, unsigned long& value) {
  if (m_pSimpleCom) return GetSimpleFldByRule(comp, sub, value);
  return GetComplexFldByRule(comp, sub, value);
}

// Component 0 passes the count test and is turned away by the null from CompAt.
unsigned long CHL7Field::GetComplexFldByRule(unsigned long comp, unsigned long sub, unsigned long& value) {
  if (comp > m_dwCompCount) return CErrorCode::ms_ERROR_HL7_SET_OVER_COMP_NUMBER;
  CHL7Com* c = CompAt(comp);
  if (c == nullptr) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  return c->GetEncodeValue(sub, value);
}

unsigned long CHL7Field::GetSimpleFldByRule(unsigned long comp, unsigned long sub, unsigned long& value) {
  if (comp != 1 || sub != 1 || !m_pSimpleCom) return CErrorCode::ms_ERROR_HL7_SET_WRONG_COMP_NUMBER;
  return m_pSimpleCom->GetSubComp(1)->GetEncodeData(value);
}

// Reads the coding system from component 3 and the code from component 1. The field's table serves
// for an "HL7" name; a field without one passes 0, and the table is then taken from the name.
unsigned long CHL7Field::GetCEFldMeaning(unsigned long& value) {
  if (!IsCE()) return CErrorCode::ms_ERROR_HL7_FIELD_TYPE_ERROR;
  CHL7Com* c1 = GetComp(1);
  CHL7Com* c3 = GetComp(3);
  if (!c1 || !c3) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  std::string cs, code, key;
  c3->GetComString(1, cs);
  c1->GetComString(1, code);
  unsigned long r = TableForCodingSystem(cs, FieldTable(), key);
  if (r != CErrorCode::ms_RETURN_NO_ERROR) return r;
  return LookUpCode(code, key, value);
}

// The same reading one level down: the component's own subcomponent 3 names the coding system, and
// its data rule supplies the table number.
unsigned long CHL7Field::GetCEFldMeaning(unsigned long comp, unsigned long& value) {
  if (m_pSimpleCom || comp > m_dwCompCount) return CErrorCode::ms_ERROR_HL7_PARA_ERROR;
  CHL7Com* c = CompAt(comp);
  if (c == nullptr) return CErrorCode::ms_ERROR_HL7_PARA_ERROR;
  CHL7DataRule* rule = m_pTypeRule ? m_pTypeRule->GetDataRule(comp) : nullptr;
  if (rule == nullptr) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  if (std::strcmp(rule->GetDataType(), "CE") != 0) return CErrorCode::ms_ERROR_HL7_PARA_ERROR;
  unsigned long table = rule->GetTable() != 0 ? rule->GetTable() : rule->GetExtendTable();
  return c->GetCEMeaning(value, table);
}

// -------------------------------------------------------------- field position

CHL7RepField::CHL7RepField() : m_dwMaxRepetitions(0), m_pFieldRule(nullptr), m_bRepeatable(false) {}

CHL7RepField::CHL7RepField(CHL7FieldRule* rule)
    : m_dwMaxRepetitions(rule ? rule->GetMaxRepetitions() : 0), m_pFieldRule(rule),
      m_bRepeatable(rule ? rule->IsRepeatable() : false) {
  // One repetition whatever the maximum; the decoder appends further ones.
  if (m_bRepeatable)
    m_mapReps[1].reset(new CHL7Field(rule));
  else
    m_pSingle.reset(new CHL7Field(rule));
}

CHL7RepField::CHL7RepField(const CHL7RepField& other)
    : m_dwMaxRepetitions(other.m_dwMaxRepetitions), m_pFieldRule(other.m_pFieldRule),
      m_bRepeatable(other.m_bRepeatable) {
  if (other.m_pSingle) m_pSingle.reset(new CHL7Field(*other.m_pSingle));
  unsigned long key = 1;
  // Numbers the repetitions 1, 2, 3 and so on. InsertRepeatedFld takes size + 1 as the next key,
  // which is free just as long as the keys have no gaps.
  for (auto& r : other.m_mapReps) m_mapReps[key++].reset(new CHL7Field(*r.second));
}

// Answers from the rule alone, without building a field. It repeats decisions made by the
// constructors, Select, SetFldString and Locate, so a change there needs the same change here. The
// field's length limit is not part of the answer.
bool CHL7RepField::FirstValueIsWholeText(CHL7FieldRule* rule) {
  // The checks SetRepFldString(1, 1, 1, text) meets on a new field, in turn:
  // the repetition, the field's shape, its first component's shape.
  if (rule == nullptr) return false;
  // Select compares even repetition 1 with the maximum, so a repeatable field with maximum 0
  // refuses it.
  if (rule->IsRepeatable() && rule->GetMaxRepetitions() < 1) return false;
  const char* type = rule->GetDataType();
  if (std::strlen(type) >= kFieldTypeNameSize) type = "";
  if (CHL7Facilitate::IsSimpleDataType(type)) return true;
  CHL7TypeRule* typeRule = rule->GetTypeRule();
  // Two tests because two limits apply: SetFldString compares with the component count, and CompAt
  // with the number of entries in the rule.
  if (typeRule == nullptr || typeRule->GetComponentCount() < 1 || typeRule->GetComponents().empty()) return false;
  CHL7DataRule* first = NthRule(typeRule, 1);
  const char* comType = first ? first->GetDataType() : "";
  if (CHL7Facilitate::IsSimpleDataType(comType)) return true;
  CHL7TypeRule* subRule = CHL7ParseConfig::GetInstance()->GetTypeRule(comType);
  // The same pair of limits, now as Locate and SubAt apply them to subcomponent 1.
  return subRule != nullptr && subRule->GetComponentCount() >= 1 && !subRule->GetComponents().empty();
}

// Finds a repetition but does not make one: with a maximum of 5 and one repetition held, asking
// for 2 fails until InsertRepeatedFld has added it. Repetition 0 is not in the map and gives the
// same error.
unsigned long CHL7RepField::Select(unsigned long rep, CHL7Field*& out) {
  out = nullptr;
  if (!m_bRepeatable) {
    if (rep != 1 || !m_pSingle) return CErrorCode::ms_ERROR_HL7_SET_WRONG_REPEAT_NUMBER;
    out = m_pSingle.get();
    return CErrorCode::ms_RETURN_NO_ERROR;
  }
  if (rep > m_dwMaxRepetitions) return CErrorCode::ms_ERROR_HL7_SET_OVER_REPEAT_NUMBER;
  out = Lookup(m_mapReps, rep);
  return out ? CErrorCode::ms_RETURN_NO_ERROR : CErrorCode::ms_ERROR_HL7_SET_OVER_REPEAT_NUMBER;
}

// The 1 is for the "|" that EncodeHL7RepMsg writes after the field even when it is empty, so the
// result is at least 1.
unsigned long CHL7RepField::GetLength() const {
  if (m_bRepeatable) return JoinedLength(m_mapReps) + 1;
  return (m_pSingle ? m_pSingle->GetLength() : 0) + 1;
}

unsigned long CHL7RepField::EncodeHL7RepMsg(char*& cursor) {
  if (m_bRepeatable) {
    // The length passed in tells JoinedEncode where to stop, so that trailing empty repetitions
    // write no "~".
    JoinedEncode(m_mapReps, '~', JoinedLength(m_mapReps), cursor,
                 [](CHL7Field& f, char*& out) { f.EncodeHL7ComMsg(out); });
  } else if (m_pSingle) {
    m_pSingle->EncodeHL7ComMsg(cursor);
  }
  *cursor++ = '|';
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// Counts empty repetitions too, unlike the encoded text, which drops them at the end.
unsigned long CHL7RepField::GetRepetitionCount() const {
  return m_bRepeatable ? m_mapReps.size() : (m_pSingle ? 1 : 0);
}

unsigned long CHL7RepField::SetRepFldString(unsigned long rep, unsigned long comp, unsigned long sub,
                                            const char* text) {
  CHL7Field* f = nullptr;
  unsigned long r = Select(rep, f);
  return r != CErrorCode::ms_RETURN_NO_ERROR ? r : f->SetFldString(comp, sub, text);
}

unsigned long CHL7RepField::GetRepFldString(unsigned long rep, unsigned long comp, unsigned long sub,
                                            std::string& out) {
  CHL7Field* f = nullptr;
  unsigned long r = Select(rep, f);
  return r != CErrorCode::ms_RETURN_NO_ERROR ? r : f->GetFldString(comp, sub, out);
}

unsigned long CHL7RepField::SetFieldDataType(unsigned long rep, const char* typeName) {
  CHL7Field* f = nullptr;
  unsigned long r = Select(rep, f);
  if (r != CErrorCode::ms_RETURN_NO_ERROR) return r;
  if (typeName == nullptr) return CErrorCode::ms_ERROR_HL7_PARA_ERROR;
  // The type may be changed just for a field declared "WILDCARD", whose real type is known later.
  // Set the type before any values, because the rebuild drops them.
  if (std::strcmp(f->GetFieldType(), "WILDCARD") != 0) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  // A name with a type rule gives a composite field; a name without one is taken as a simple type.
  if (CHL7TypeRule* typeRule = CHL7ParseConfig::GetInstance()->GetTypeRule(typeName))
    f->SetFieldRule(typeRule);
  else
    f->SetFieldRule(typeName);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

CHL7Field* CHL7RepField::GetField(unsigned long rep) {
  CHL7Field* f = nullptr;
  // The error code can be ignored because Select sets the pointer to null whenever it fails.
  Select(rep, f);
  return f;
}

CHL7Com* CHL7RepField::GetComp(unsigned long rep, unsigned long comp) {
  CHL7Field* f = GetField(rep);
  return f ? f->GetComp(comp) : nullptr;
}

CHL7SubCom* CHL7RepField::GetSubComp(unsigned long rep, unsigned long comp, unsigned long sub) {
  CHL7Field* f = GetField(rep);
  return f ? f->GetSubComp(comp, sub) : nullptr;
}

unsigned long CHL7RepField::SetEncodeValue(unsigned long rep, unsigned long comp, unsigned long sub,
                                           unsigned long value) {
  CHL7Field* f = nullptr;
  unsigned long r = Select(rep, f);
  return r != CErrorCode::ms_RETURN_NO_ERROR ? r : f->SetFldValue(comp, sub, value);
}

unsigned long CHL7RepField::GetEncodeValue(unsigned long rep, unsigned long comp, unsigned long sub,
                                           unsigned long& value) {
  CHL7Field* f = nullptr;
  unsigned long r = Select(rep, f);
  return r != CErrorCode::ms_RETURN_NO_ERROR ? r : f->GetFldValue(comp, sub, value);
}

unsigned long CHL7RepField::SetCodeSystem(unsigned long rep, const char* name) {
  CHL7Field* f = nullptr;
  unsigned long r = Select(rep, f);
  return r != CErrorCode::ms_RETURN_NO_ERROR ? r : f->SetCodeSystem(name);
}

// Appends n copies of repetition 1, with whatever text it holds at that moment. A field that does
// not repeat is refused.
unsigned long CHL7RepField::InsertRepeatedFld(unsigned long n) {
  if (!m_bRepeatable) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  CHL7Field* first = Lookup(m_mapReps, 1);
  if (first == nullptr) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  for (unsigned long i = 0; i < n; ++i) {
    unsigned long key = m_mapReps.size() + 1;
    m_mapReps[key].reset(new CHL7Field(*first));
  }
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// ------------------------------------------------------------ received text
//
// Every level narrows the end it reads to and never moves the cursor past it;
// the segment level judges the whole by where the cursor ends.

namespace {

const unsigned long kIncomplete = CErrorCode::ms_ERROR_HL7_PARSE_NO_COMPLETE;

// Steps over a separator under the cursor, never past limit.
bool StepOver(char*& cursor, char* limit, char separator, unsigned long& left) {
  if (cursor == nullptr || cursor >= limit || *cursor != separator || left == 0) return false;
  CHL7MsgDeal::HL7FlowCursor(cursor, left, 1);
  return true;
}

// LinkEndChild hands the new element to the parent, so the returned pointer is for filling in and
// must not be deleted.
TiXmlElement* AddElement(TiXmlNode* parent, const char* prefix, unsigned long position) {
  char name[64];
  std::snprintf(name, sizeof name, "%s.%lu", prefix, position);
  TiXmlElement* element = new TiXmlElement(name);
  parent->LinkEndChild(element);
  return element;
}

void AddText(TiXmlNode* element, const std::string& value) { element->LinkEndChild(new TiXmlText(value.c_str())); }

// GetText gives null for an element with no leading text; that becomes an empty string here, so
// callers need no null test.
std::string ElementText(TiXmlNode* node) {
  TiXmlElement* element = node ? node->ToElement() : nullptr;
  const char* text = element ? element->GetText() : nullptr;
  return text ? text : "";
}

// Calls read(position, child) for each child element carrying a position.
template <typename Read>
void EachPositionedChild(TiXmlNode* node, Read read) {
  if (node == nullptr) return;
  for (TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement()) {
    // The position comes from the element and not from its place among its siblings, so the order
    // of elements does not matter. Elements that yield 0 are passed over.
    unsigned long position = CHL7MsgDeal::GetXMLElementSequence(child);
    if (position != 0) read(position, child);
  }
}

}  // namespace

unsigned long CHL7SubCom::DecodeHl7BaseTypeMsg(char*& cursor, char* end, unsigned long& left) {
  return m_Base.Decode(cursor, end, left);
}

// The ends are nested, with comEnd the nearest and segEnd the farthest. The cursor starts on the
// first byte of the component and should finish on comEnd.
unsigned long CHL7Com::DecodeHL7SubComMsg(char*& cursor, char* segEnd, char* fieldEnd, char* repEnd, char* comEnd,
                                          unsigned long& left) {
  if (m_dwSubCount == 1) {
    CHL7SubCom* sub = GetSubComp(1);
    char* subEnd = CHL7MsgDeal::GetNextSubComSep(cursor, segEnd, fieldEnd, repEnd, comEnd);
    if (sub == nullptr || subEnd == nullptr) return kIncomplete;
    return sub->DecodeHl7BaseTypeMsg(cursor, subEnd, left);
  }
  MakeAllSubs();
  bool first = true;
  for (auto& s : m_mapSubs) {
    // The text may have fewer parts than the type; the subcomponents not reached are left as they
    // were.
    if (cursor == comEnd) return CErrorCode::ms_RETURN_NO_ERROR;
    if (!first) StepOver(cursor, comEnd, '&', left);
    first = false;
    char* subEnd = CHL7MsgDeal::GetNextSubComSep(cursor, segEnd, fieldEnd, repEnd, comEnd);
    if (subEnd == nullptr) break;
    s.second->DecodeHl7BaseTypeMsg(cursor, subEnd, left);
  }
  // When the cursor stops short of comEnd, the text had more than the type's positions could take.
  return cursor == comEnd ? CErrorCode::ms_RETURN_NO_ERROR : kIncomplete;
}

unsigned long CHL7Field::DecodeHL7ComMsg(char*& cursor, char* segEnd, char* fieldEnd, char* repEnd,
                                         unsigned long& left) {
  if (m_pSimpleCom) {
    // A simple field has one component, so there is no "^" loop: the text up to the component's
    // end goes straight to it.
    char* comEnd = CHL7MsgDeal::GetNextComSep(cursor, segEnd, fieldEnd, repEnd);
    if (comEnd) return m_pSimpleCom->DecodeHL7SubComMsg(cursor, segEnd, fieldEnd, repEnd, comEnd, left);
    return (cursor == repEnd || cursor == fieldEnd) ? CErrorCode::ms_RETURN_NO_ERROR : kIncomplete;
  }
  MakeAllComps();
  // The count runs to the field's end, so later repetitions' "^" count too.
  unsigned long separators = static_cast<unsigned long>(CHL7Facilitate::Find(cursor, fieldEnd, '^'));
  // Three "^" mean four components; a type with two positions then gets two more, so that text
  // beyond the type's definition still has a place.
  if (m_mapComps.size() < separators + 1) InsertCompFact(separators + 1 - m_mapComps.size());
  bool first = true;
  for (auto& c : m_mapComps) {
    if (cursor == repEnd || cursor == fieldEnd) break;
    if (!first) {
      // The "^" that ended the previous component; a second one: this one is empty.
      StepOver(cursor, repEnd, '^', left);
      // In "A^^C" component 2 steps onto the second "^" and is passed over with the cursor still
      // on it. Component 3 then steps over that one and reads "C".
      if (cursor < repEnd && *cursor == '^') continue;
    }
    first = false;
    char* comEnd = CHL7MsgDeal::GetNextComSep(cursor, segEnd, fieldEnd, repEnd);
    if (comEnd == nullptr) return kIncomplete;
    c.second->DecodeHL7SubComMsg(cursor, segEnd, fieldEnd, repEnd, comEnd, left);
  }
  return (cursor == repEnd || cursor == fieldEnd) ? CErrorCode::ms_RETURN_NO_ERROR : kIncomplete;
}

// Extends a composite field by n components, repeating the type's pattern from its first
// component. Both sizes are raised at the end, so that SetFldString and CompAt accept the new
// positions.
unsigned long CHL7Field::InsertCompFact(unsigned long n) {
  if (CHL7Facilitate::IsSimpleDataType(m_szDataType) || m_pSimpleCom) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  // The copies below take their source from positions 1 to p and use it without a null test, so
  // those components must exist first.
  MakeAllComps();
  unsigned long p = m_pTypeRule ? m_pTypeRule->GetComponents().size() : 0;
  if (p == 0 || m_mapComps.size() < p) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  auto appendCopies = [this](unsigned long count) {
    for (unsigned long i = 1; i <= count; ++i) {
      CHL7Com* source = Lookup(m_mapComps, i);
      unsigned long key = m_mapComps.size() + 1;
      m_mapComps[key].reset(new CHL7Com(*source));
    }
  };
  // Whole rounds of the pattern, then the rest: with p = 2 and n = 5 it appends 1, 2, 1, 2 and
  // then 1, ending with 7 positions.
  for (unsigned long q = n / p; q > 0; --q) appendCopies(p);
  appendCopies(n % p);
  m_dwCompCount = m_mapComps.size();
  m_dwCompPositions = m_mapComps.size();
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// Here n counts whole groups, not components: n = 2 on a type of three components adds 6. The
// position count is tested instead of the map's size, since components may not have been made yet.
unsigned long CHL7Field::InsertComp(unsigned long n) {
  if (CHL7Facilitate::IsSimpleDataType(m_szDataType) || m_pSimpleCom) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  unsigned long p = m_pTypeRule ? m_pTypeRule->GetComponents().size() : 0;
  if (p == 0 || m_dwCompPositions < p) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  return InsertCompFact(n * p);
}

unsigned long CHL7RepField::DecodeHL7RepMsg(char*& cursor, char* segEnd, unsigned long& left) {
  if (cursor == nullptr || segEnd == nullptr || cursor >= segEnd) return kIncomplete;
  // The cursor must arrive on the "|" before the field, and afterwards it stands on the one that
  // begins the next field or at the segment's end.
  if (!StepOver(cursor, segEnd, '|', left)) return kIncomplete;
  // An empty field keeps its values; the cursor stays on the next "|".
  if (cursor < segEnd && *cursor == '|') return CErrorCode::ms_RETURN_NO_ERROR;
  char* fieldEnd = CHL7MsgDeal::GetNextFieldSep(cursor, segEnd);
  if (fieldEnd == nullptr) return kIncomplete;
  if (m_bRepeatable) return DecodeHL7RepField(cursor, segEnd, fieldEnd, left);
  if (!m_pSingle) return kIncomplete;
  // A "~" cuts the text of a field that does not repeat.
  char* repEnd = CHL7MsgDeal::GetNextRepFieldSep(cursor, segEnd, fieldEnd);
  if (repEnd == nullptr) return kIncomplete;
  return m_pSingle->DecodeHL7ComMsg(cursor, segEnd, fieldEnd, repEnd, left);
}

unsigned long CHL7RepField::DecodeHL7RepField(char*& cursor, char* segEnd, char* fieldEnd, unsigned long& left) {
  char* repEnd = CHL7MsgDeal::GetNextRepFieldSep(cursor, segEnd, fieldEnd);
  CHL7Field* first = Lookup(m_mapReps, 1);
  if (repEnd == nullptr || first == nullptr) return kIncomplete;
  // With no "~" in the text just the first repetition is read, and the field's end serves as the
  // repetition's end.
  if (repEnd == fieldEnd) return first->DecodeHL7ComMsg(cursor, segEnd, fieldEnd, fieldEnd, left);
  // Counts separators, so "a~b~c" gives 2, which added to the repetition already there makes
  // three.
  unsigned long n = static_cast<unsigned long>(CHL7MsgDeal::Find(cursor, fieldEnd, '~'));
  InsertRepeatedFld(n);
  ParseRepFldpacket(cursor, segEnd, fieldEnd, left);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7RepField::ParseRepFldpacket(char*& cursor, char* segEnd, char* fieldEnd, unsigned long& left) {
  for (auto& r : m_mapReps) {
    char* repEnd = CHL7MsgDeal::GetNextRepFieldSep(cursor, segEnd, fieldEnd);
    if (repEnd) r.second->DecodeHL7ComMsg(cursor, segEnd, fieldEnd, repEnd, left);
    // The last repetition has no "~" after it; StepOver then does nothing, and fieldEnd keeps it
    // from going into the next field.
    StepOver(cursor, fieldEnd, '~', left);
  }
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// ------------------------------------------------------------------ XML form
//
// One element per field position that holds text ("PID.5"), "rep.k" for each
// repetition of a field that has several, "comp.k" per component and "sub.k"
// per subcomponent holding a value; empty positions have no element, so the
// numbers in the names give the positions.

unsigned long CHL7SubCom::EncodeHL7XmlMsg(TiXmlNode* element) {
  if (element) AddText(element, m_Base.GetString());
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7SubCom::DecodeHL7XmlMsg(TiXmlNode* element) {
  // An element without text sets an empty value, while a position with no element at all is not
  // visited and keeps its value.
  m_Base.SetString(ElementText(element).c_str());
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7Com::EncodeHL7XmlMsg(TiXmlNode* element, unsigned long, unsigned long comp) {
  if (element == nullptr || GetLength() == 0) return CErrorCode::ms_RETURN_NO_ERROR;
  TiXmlElement* own = AddElement(element, "comp", comp);
  if (m_bSimple) {
    // A simple component puts its text directly into "comp.k", with no "sub.1" in between; the
    // reader below expects the same shape.
    if (m_pSimpleSub) m_pSimpleSub->EncodeHL7XmlMsg(own);
    return CErrorCode::ms_RETURN_NO_ERROR;
  }
  // Subcomponents never made are absent from the map, and empty ones are skipped; the key in the
  // name keeps the real position either way.
  for (auto& s : m_mapSubs)
    if (s.second->GetLength() != 0) s.second->EncodeHL7XmlMsg(AddElement(own, "sub", s.first));
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7Com::DecodeHL7XmlMsg(TiXmlNode* element) {
  if (m_bSimple) {
    if (m_pSimpleSub) m_pSimpleSub->DecodeHL7XmlMsg(element);
    return CErrorCode::ms_RETURN_NO_ERROR;
  }
  EachPositionedChild(element, [this](unsigned long sub, TiXmlElement* child) {
    // A position outside the type's range gets null from SubAt, and its element is skipped.
    if (CHL7SubCom* s = SubAt(sub)) s->DecodeHL7XmlMsg(child);
  });
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7Field::EncodeHL7XmlMsg(TiXmlNode* element, unsigned long, unsigned long rep) {
  if (element == nullptr || GetLength() == 0) return CErrorCode::ms_RETURN_NO_ERROR;
  if (m_pSimpleCom) {
    // Goes directly to the subcomponent, because the component's own writer would add a "comp.1"
    // level that a simple field does not have.
    if (CHL7SubCom* s = m_pSimpleCom->GetSubComp(1)) s->EncodeHL7XmlMsg(element);
    return CErrorCode::ms_RETURN_NO_ERROR;
  }
  for (auto& c : m_mapComps) c.second->EncodeHL7XmlMsg(element, rep, c.first);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7Field::DecodeHL7XmlMsg(TiXmlNode* element) {
  if (m_pSimpleCom) return m_pSimpleCom->DecodeHL7XmlMsg(element);
  EachPositionedChild(element, [this](unsigned long comp, TiXmlElement* child) {
    // Unlike text decoding, XML decoding adds no components: an element beyond the field's present
    // positions is skipped.
    if (CHL7Com* c = CompAt(comp)) c->DecodeHL7XmlMsg(child);
  });
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7RepField::EncodeHL7XmlMsg(TiXmlNode* segment, unsigned long fld) {
  // GetLength includes the closing "|", so a length of 1 means an empty field, which gets no
  // element.
  if (segment == nullptr || GetLength() <= 1) return CErrorCode::ms_RETURN_NO_ERROR;
  TiXmlElement* own = AddElement(segment, segment->Value(), fld);
  if (!m_bRepeatable) {
    if (m_pSingle) m_pSingle->EncodeHL7XmlMsg(own, fld, 1);
  } else if (m_mapReps.size() == 1) {
    // A lone repetition is written without a "rep.1" level; DecodeHL7XmlMsg tells the two shapes
    // apart by the name of the first child.
    m_mapReps.begin()->second->EncodeHL7XmlMsg(own, fld, 1);
  } else {
    // The "rep" element is made before the field tests its own length, so an empty repetition
    // leaves an empty element and the number of repetitions is preserved.
    for (auto& r : m_mapReps) r.second->EncodeHL7XmlMsg(AddElement(own, "rep", r.first), fld, r.first);
  }
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7RepField::DecodeHL7XmlMsg(TiXmlNode* element) {
  if (element == nullptr) return CErrorCode::ms_RETURN_NO_ERROR;
  if (!m_bRepeatable) {
    if (m_pSingle) m_pSingle->DecodeHL7XmlMsg(element);
    return CErrorCode::ms_RETURN_NO_ERROR;
  }
  // Repetition elements read into a tree that holds one repetition would land
  // in its components: the missing repetitions are appended first.
  TiXmlElement* firstChild = element->FirstChildElement();
  // The first child's name alone decides the shape. A simple field's text is not an element, so it
  // counts as having no repetition level.
  bool repetitions = firstChild && std::strncmp(firstChild->Value(), "rep.", 4) == 0;
  if (m_mapReps.size() == 1 && !repetitions) {
    m_mapReps.begin()->second->DecodeHL7XmlMsg(element);
    return CErrorCode::ms_RETURN_NO_ERROR;
  }
  if (repetitions) {
    unsigned long highest = 0;
    EachPositionedChild(element, [&highest](unsigned long rep, TiXmlElement*) { highest = std::max(highest, rep); });
    // Bounded by the field's maximum so a hostile document cannot make millions.
    unsigned long limit = std::max<unsigned long>(m_dwMaxRepetitions, 1);
    // With a maximum of 3 and one repetition held, a document going up to "rep.7" is cut to 3 and
    // two are added. "rep.7" itself then finds no field in the loop below and is skipped.
    if (highest > limit) highest = limit;
    if (highest > m_mapReps.size()) InsertRepeatedFld(highest - m_mapReps.size());
  }
  EachPositionedChild(element, [this](unsigned long rep, TiXmlElement* child) {
    if (CHL7Field* f = Lookup(m_mapReps, rep)) f->DecodeHL7XmlMsg(child);
  });
  return CErrorCode::ms_RETURN_NO_ERROR;
}
