/*
 * Builds an HL7 message as a tree of numbered nodes from the loaded rules, fills and reads its
 * fields, and converts the tree to and from ER7 text and XML. A message owns its top nodes; a node
 * is either a segment with fields or a group that owns further nodes, so finding, measuring,
 * writing and parsing recurse through groups down to segments. The factories look up the rule,
 * build the tree and fill the header, which takes its values from the process-wide general
 * settings. Rules must be loaded before a message is created and must outlive it, because segments
 * keep pointers to them and read them again when a field is made. Writing to text measures first
 * and then writes through a bare cursor, so the two passes must count the same bytes. Parsing
 * either places each segment by its name or follows the order of the rule, and a flag on each
 * segment tells which ones are already used.
 */
#include "HL7Msg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "HL7Table.h"

#include <tinyxml.h>

namespace {

// Positions a search by name walks at each level of the tree.
constexpr unsigned long kMaxSearchPositions = 69;

// Cuts a name to the array's size and always ends it with a NUL; a null source gives an empty
// name. With a four-byte array, "OBXX" is kept as "OBX".
template <size_t N>
void CopyName(char (&dst)[N], const char* src) {
  // strnlen stops at N - 1, so a long source is not read past what fits.
  size_t n = ::strnlen(src ? src : "", N - 1);
  std::memcpy(dst, src ? src : "", n);
  dst[n] = '\0';
}

// A field kept as its text alone: a run of its position and its length (two
// bytes each) and the text's bytes, in the segment's string of such runs.
constexpr size_t kRunHead = 4;
// The largest value two bytes hold. SetFirstValue checks both position and length against it
// before a head is written.
constexpr unsigned long kRunMax = 0xFFFF;

// A decoded view of one run, holding offsets and no pointers. It goes stale as soon as bytes
// before or inside the run are inserted or erased.
struct Run {
  unsigned long position;
  size_t at;  // of the run's head
  size_t length;
  size_t End() const { return at + kRunHead + length; }
};

// Reads the head low byte first. The bytes 05 00 03 00 followed by "Doe" are position 5 and length
// 3, and End() is at + 7. The unsigned cast keeps bytes above 0x7F from turning negative.
Run RunAt(const std::string& runs, size_t at) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(runs.data()) + at;
  return Run{static_cast<unsigned long>(p[0] | p[1] << 8), at, static_cast<size_t>(p[2] | p[3] << 8)};
}

// Overwrites four bytes that must already be in the string; it does not make room for them. Both
// values must fit in two bytes, or their high part is lost.
void PutHead(std::string& runs, size_t at, unsigned long position, size_t length) {
  runs[at] = static_cast<char>(position & 0xFF);
  runs[at + 1] = static_cast<char>(position >> 8);
  runs[at + 2] = static_cast<char>(length & 0xFF);
  runs[at + 3] = static_cast<char>(length >> 8);
}

// The run of a position, or where it would go (length npos).
Run FindRun(const std::string& runs, unsigned long position) {
  // Runs lie in rising position order, so the walk can stop at the first larger position. That
  // offset is where a new run has to be inserted to keep the order. A length of npos means absent,
  // while 0 is a field set to empty text.
  size_t at = 0;
  while (at < runs.size()) {
    Run r = RunAt(runs, at);
    if (r.position == position) return r;
    if (r.position > position) break;
    at = r.End();
  }
  return Run{position, at, std::string::npos};
}

}  // namespace

// The fields of a plain segment. A field set at its first value only (most of
// a built message) stays that text, run after run; it becomes an object, with
// the text set again, the first time anything else is asked of it.
struct CHL7Seg::FieldStore {
  // Fields made so far, in position order.
  std::vector<std::pair<unsigned long, CHL7RepField*>> made;
  // The text-only fields, in position order. A position is held either here or in made, not in
  // both: FieldAt erases the run when it makes the object, and SetFirstValue adds no run for a
  // made field.
  std::string runs;

  // Binary search, which relies on made staying sorted by position. Null means the field has no
  // object; it may still have a run.
  CHL7RepField* Made(unsigned long fld) const {
    auto it = std::lower_bound(made.begin(), made.end(), fld,
                               [](const std::pair<unsigned long, CHL7RepField*>& m, unsigned long p) {
                                 return m.first < p;
                               });
    return it != made.end() && it->first == fld ? it->second : nullptr;
  }

  // Inserts at the sorted place and does not look for a duplicate, so the caller must first know
  // that the position is not there. The store takes over the pointer, and the segment's destructor
  // deletes it.
  void Add(unsigned long fld, CHL7RepField* field) {
    auto it = std::lower_bound(made.begin(), made.end(), fld,
                               [](const std::pair<unsigned long, CHL7RepField*>& m, unsigned long p) {
                                 return m.first < p;
                               });
    made.insert(it, std::make_pair(fld, field));
  }

  // Calls each(position, field, text, length) for every position held, in
  // order: field for a made one, else the text of a run.
  template <typename Each>
  void ForEach(Each each) const {
    // A merge of two sorted lists. The callback must not add or erase fields, since that would
    // invalidate the iterator and the offsets in use here.
    size_t at = 0;
    auto m = made.begin();
    while (m != made.end() || at < runs.size()) {
      // When the runs are used up, the largest unsigned long stands in as their position, so the
      // remaining made fields compare smaller and are taken first.
      Run r = at < runs.size() ? RunAt(runs, at) : Run{~0ul, 0, 0};
      if (m != made.end() && m->first < r.position) {
        each(m->first, m->second, nullptr, 0);
        ++m;
      } else {
        each(r.position, nullptr, runs.data() + r.at + kRunHead, r.length);
        at = r.End();
      }
    }
  }
};

// --------------------------------------------------------------------- segment

CHL7Seg::CHL7Seg(CHL7SegRule* rule, std::string& name)
    : m_dwFieldCount(rule ? rule->GetFieldCount() : 0), m_pSegRule(rule), m_pParent(nullptr), m_eProperty(SEGMENT),
      m_dwMemberCount(0), m_bDone(false) {
  // The name is stored by copy, but the rule only by pointer: the rule has to live as long as the
  // segment.
  CopyName(m_szName, name.c_str());
  BuildSegStruct();
}

CHL7Seg::CHL7Seg(HL7_SEGMENT_PROPERTY property)
    : m_dwFieldCount(0), m_pSegRule(nullptr), m_pParent(nullptr), m_eProperty(property), m_dwMemberCount(0),
      m_bDone(false) {
  m_szName[0] = '\0';
}

CHL7Seg::CHL7Seg()
    : m_dwFieldCount(0), m_pSegRule(nullptr), m_pParent(nullptr), m_eProperty(SEGMENT), m_dwMemberCount(0),
      m_bDone(false) {
  m_szName[0] = '\0';
}

// A deep copy: fields and members are duplicated, so both segments can be deleted independently,
// while the rule pointer is shared. The parent is taken over from the source, and a caller that
// puts the copy elsewhere must call SetParent afterwards.
CHL7Seg::CHL7Seg(CHL7Seg& source)
    : m_dwFieldCount(source.m_dwFieldCount), m_pSegRule(source.m_pSegRule), m_pParent(source.m_pParent),
      m_eProperty(source.m_eProperty), m_dwMemberCount(source.m_dwMemberCount), m_bDone(false) {
  std::memcpy(m_szName, source.m_szName, sizeof m_szName);
  m_dwPositions = source.m_dwPositions;
  if (source.m_pFields) {
    FieldStore& store = Store();
    store.runs = source.m_pFields->runs;
    store.made.reserve(source.m_pFields->made.size());
    for (auto& f : source.m_pFields->made) store.made.emplace_back(f.first, new CHL7RepField(*f.second));
  }
  // A group copies the members it was built with, not the repetitions added since.
  for (unsigned long i = 1; i <= source.m_dwMemberCount; ++i) {
    CHL7Seg* member = source.GetComplexSeg(i);
    if (member == nullptr) break;
    CHL7Seg* copy = new CHL7Seg(*member);
    copy->SetParent(this);
    MemberMap()[i] = copy;
  }
}

CHL7Seg::~CHL7Seg() {
  // The segment owns its field objects and its members; deleting a member runs this destructor
  // again, so a whole subtree goes with its top group.
  if (m_pFields)
    for (auto& f : m_pFields->made) delete f.second;
  if (m_pMembers)
    for (auto& m : *m_pMembers) delete m.second;
}

// The positions are those of the definition in its order; each field is made
// when it is first set or read (most of a segment's fields stay empty).
unsigned long CHL7Seg::BuildSegStruct() {
  if (m_pSegRule == nullptr) return CErrorCode::ms_RETURN_NO_ERROR;
  // The count is taken once here. FieldAt compares a position with the rule's current size as well
  // before it steps through the rule.
  m_dwPositions = m_pSegRule->GetFields().size();
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// Gives a shared empty map when there are no members, so loops need no null test and reading
// allocates nothing. MemberMap is the variant that creates the map for writing.
const std::map<unsigned long, CHL7Seg*>& CHL7Seg::Members() const {
  static const std::map<unsigned long, CHL7Seg*> none;
  return m_pMembers ? *m_pMembers : none;
}

std::map<unsigned long, CHL7Seg*>& CHL7Seg::MemberMap() {
  if (!m_pMembers) m_pMembers.reset(new std::map<unsigned long, CHL7Seg*>());
  return *m_pMembers;
}

CHL7Seg::FieldStore& CHL7Seg::Store() {
  if (!m_pFields) m_pFields.reset(new FieldStore());
  return *m_pFields;
}

// Returns the field's object and makes it on first use, even when the caller only wants to read. A
// run at that position is turned into the object and removed. Null means position 0, a position
// beyond the definition, or a segment without a rule. The segment keeps ownership.
CHL7RepField* CHL7Seg::FieldAt(unsigned long fld) {
  if (fld == 0 || fld > m_dwPositions || m_pSegRule == nullptr) return nullptr;
  if (m_pFields)
    if (CHL7RepField* made = m_pFields->Made(fld)) return made;
  auto& rules = m_pSegRule->GetFields();
  // std::next must not step past the end of the map, so the size is tested before the rule is
  // fetched.
  if (fld > rules.size()) return nullptr;
  FieldStore& store = Store();
  // Positions count the definition's fields in its order.
  CHL7RepField* field = new CHL7RepField(std::next(rules.begin(), static_cast<long>(fld - 1))->second);
  Run run = FindRun(store.runs, fld);
  if (run.length != std::string::npos) {
    // The text took this very call on a new field: it takes it again.
    std::string text = store.runs.substr(run.at + kRunHead, run.length);
    field->SetRepFldString(1, 1, 1, text.c_str());
    // The run goes only after its text was copied and handed to the object. If it stayed, the
    // position would be held twice, and the length and the written text would count it twice.
    store.runs.erase(run.at, kRunHead + run.length);
  }
  store.Add(fld, field);
  return field;
}

// Tries to keep a value as plain text without making an object. False means "not handled" and
// leaves result alone, so the caller goes on through FieldAt. True means the outcome is final and
// is in result, which can also be the length error.
bool CHL7Seg::SetFirstValue(unsigned long fld, const char* text, unsigned long& result) {
  // The conditions CheckField puts first, then the field's shape.
  if (IsComplexSeg() || text == nullptr || fld == 0 || fld > m_dwFieldCount || fld > m_dwPositions ||
      fld > kRunMax || m_pSegRule == nullptr)
    return false;
  auto& rules = m_pSegRule->GetFields();
  if (fld > rules.size()) return false;
  if (m_pFields && m_pFields->Made(fld)) return false;
  CHL7FieldRule* rule = std::next(rules.begin(), static_cast<long>(fld - 1))->second;
  const size_t length = std::strlen(text);
  // A text longer than the two length bytes can state must go to an object, as must a field whose
  // rule does not let its first value stand for the whole text.
  if (length > kRunMax || !CHL7RepField::FirstValueIsWholeText(rule)) return false;
  FieldStore& store = Store();
  Run run = FindRun(store.runs, fld);
  // The old text counts along with the new one. With a rule length of 20, a stored text of 12 and
  // a new one of 9, the sum 21 is refused and the old text stays, as nothing was changed yet.
  const size_t current = run.length == std::string::npos ? 0 : run.length;
  // As the field counts it: its whole length, the value about to go included.
  if (rule->GetLength() < current + length) {
    result = CErrorCode::ms_ERROR_HL7_SET_OVER_FIELD_LENGTH;
    return true;
  }
  if (run.length == std::string::npos) {
    // Makes room for the head only; the text follows below. The zero bytes are overwritten by
    // PutHead, which needs them to exist.
    store.runs.insert(run.at, kRunHead, '\0');
  } else {
    // Removes the old text but keeps its head, so after either branch the text belongs at run.at +
    // kRunHead.
    store.runs.erase(run.at + kRunHead, run.length);
  }
  PutHead(store.runs, run.at, fld, length);
  // Inserted with an explicit length after the head was written. Later runs shift along, and their
  // heads stay valid because they hold no offsets.
  store.runs.insert(run.at + kRunHead, text, length);
  result = CErrorCode::ms_RETURN_NO_ERROR;
  return true;
}

// Appends a member under the next number, starting at 1, and takes ownership when it succeeds; on
// an error the caller still owns it. Link all members before repeating the group: with two members
// and one repetition, keys 1 to 4 are taken, but the next link would write key 3.
unsigned long CHL7Seg::LinkComplexSegment(CHL7Seg* member) {
  if (!IsComplexSeg() || member == nullptr) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  MemberMap()[++m_dwMemberCount] = member;
  member->SetParent(this);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

CHL7Seg* CHL7Seg::GetComplexSeg(unsigned long position) {
  if (!m_pMembers) return nullptr;
  auto it = m_pMembers->find(position);
  return it == m_pMembers->end() ? nullptr : it->second;
}

// Finds the group that has to be repeated for one more occurrence. A repeatable group names
// itself; an optional one passes the question up, so the group returned can be an ancestor holding
// more than the optional part. On false, group is not set here.
bool CHL7Seg::CanInsertRepeateSeg(CHL7Seg*& group) {
  switch (m_eProperty) {
    case REPEAT:
    case ANGLE:
      group = this;
      return true;
    case OPTION:
      // An optional group repeats only inside a group that may.
      return m_pParent != nullptr && m_pParent->CanInsertRepeateSeg(group);
    default:
      return false;
  }
}

// Appends count further sets of the members the group was built with. With members 1 and 2, one
// call with count 1 adds copies as 3 and 4. m_dwMemberCount stays 2, so a later call again copies
// the first set and not the repetitions.
unsigned long CHL7Seg::InsertRepeatedSeg(unsigned long count) {
  if (m_eProperty == SEGMENT || m_eProperty == OPTION) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  for (unsigned long n = 0; n < count; ++n) {
    for (unsigned long i = 1; i <= m_dwMemberCount; ++i) {
      CHL7Seg* member = GetComplexSeg(i);
      if (member == nullptr) break;
      CHL7Seg* copy = new CHL7Seg(*member);
      copy->SetParent(this);
      std::map<unsigned long, CHL7Seg*>& members = MemberMap();
      // The next key follows the last one without a gap, which FindByTag needs, as it stops at the
      // first missing number.
      unsigned long key = members.empty() ? 1 : members.rbegin()->first + 1;
      members[key] = copy;
    }
  }
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// Goes depth first in key order, so the result is the first such segment in message order. Groups
// are passed through and are not matched by name.
CHL7Seg* CHL7Seg::RecursiveFindSeg(const char* name) {
  if (name == nullptr) return nullptr;
  if (!IsComplexSeg()) return std::strcmp(m_szName, name) == 0 ? this : nullptr;
  for (auto& m : Members())
    if (CHL7Seg* s = m.second->RecursiveFindSeg(name)) return s;
  return nullptr;
}

CHL7Seg* CHL7Seg::RecursiveUnParsedFindSeg(const char* name) {
  if (name == nullptr) return nullptr;
  // Skips segments whose done flag is set. Both a complete read and EncodeHL7FldMsg set that flag,
  // so a segment that was written no longer counts as free.
  if (!IsComplexSeg()) return (!m_bDone && std::strcmp(m_szName, name) == 0) ? this : nullptr;
  for (auto& m : Members())
    if (CHL7Seg* s = m.second->RecursiveUnParsedFindSeg(name)) return s;
  return nullptr;
}

// Gives the object of a field, or a code that tells why there is none. Position 0 passes the count
// test and is refused by FieldAt, so it gives the invalid-field code. A run at that position is
// turned into an object on the way.
unsigned long CHL7Seg::CheckField(unsigned long fld, CHL7RepField*& out) {
  out = nullptr;
  if (IsComplexSeg()) return CErrorCode::ms_ERROR_HL7_SET_COMLEX_SEG;
  if (fld > m_dwFieldCount) return CErrorCode::ms_ERROR_HL7_SET_OVER_FIELD_NUMBER;
  out = FieldAt(fld);
  return out ? CErrorCode::ms_RETURN_NO_ERROR : CErrorCode::ms_ERROR_HL7_SET_INVALID_FIELD;
}

unsigned long CHL7Seg::SetSegString(unsigned long fld, unsigned long rep, unsigned long comp, unsigned long sub,
                                    const char* text) {
  // Stored texts reach here (a restored database, a data-manager field): a
  // separator or line end in one must not end its field or segment, nor a
  // byte the message's character set cannot carry stop its reader.
  if (text == nullptr) return SetSegER7(fld, rep, comp, sub, text);
  // The character set comes from the shared settings at the time of the call, so these must be set
  // before texts are stored.
  const CHL7MsgDeal::CharSet set = CGeneralInfo::GetGeneralInstance()->GetCharSet();
  return SetSegER7(fld, rep, comp, sub, CHL7MsgDeal::EscapeText(text, set).c_str());
}

// Stores the text as it stands, so separators in it keep their meaning. Use it only for text that
// is already escaped or composed as ER7; plain text goes through SetSegString.
unsigned long CHL7Seg::SetSegER7(unsigned long fld, unsigned long rep, unsigned long comp, unsigned long sub,
                                 const char* er7) {
  unsigned long result = CErrorCode::ms_RETURN_NO_ERROR;
  // Only the very first value of a field can stay a run. Setting component 2 afterwards goes on to
  // CheckField, which makes the object, moves the run's text into it and then adds the component.
  if (rep == 1 && comp == 1 && sub == 1 && SetFirstValue(fld, er7, result)) return result;
  CHL7RepField* f = nullptr;
  unsigned long r = CheckField(fld, f);
  return r != CErrorCode::ms_RETURN_NO_ERROR ? r : f->SetRepFldString(rep, comp, sub, er7);
}

unsigned long CHL7Seg::GetSegString(unsigned long fld, unsigned long rep, unsigned long comp, unsigned long sub,
                                    std::string& out) {
  // Answers from the run directly, so reading a plain field does not turn it into an object.
  if (rep == 1 && comp == 1 && sub == 1 && m_pFields && !IsComplexSeg() && fld <= m_dwFieldCount) {
    // A run exists only where the field took it, so the field would give it.
    Run run = FindRun(m_pFields->runs, fld);
    if (run.length != std::string::npos) {
      out = CHL7MsgDeal::UnescapeText(m_pFields->runs.substr(run.at + kRunHead, run.length));
      return CErrorCode::ms_RETURN_NO_ERROR;
    }
  }
  CHL7RepField* f = nullptr;
  unsigned long r = CheckField(fld, f);
  // Readers get one code for a position that does not exist, whether it is beyond the field count
  // or has no definition. The setters for text keep the two apart.
  if (r == CErrorCode::ms_ERROR_HL7_SET_OVER_FIELD_NUMBER) r = CErrorCode::ms_ERROR_HL7_SET_INVALID_FIELD;
  if (r != CErrorCode::ms_RETURN_NO_ERROR) return r;
  // Received and written values alike hold their escaped bytes.
  std::string er7;
  r = f->GetRepFldString(rep, comp, sub, er7);
  // On an error out keeps what it held, so callers should start with an empty string.
  if (r == CErrorCode::ms_RETURN_NO_ERROR) out = CHL7MsgDeal::UnescapeText(er7);
  return r;
}

unsigned long CHL7Seg::SetSegEncodeValue(unsigned long fld, unsigned long rep, unsigned long comp, unsigned long sub,
                                         unsigned long value) {
  CHL7RepField* f = nullptr;
  unsigned long r = CheckField(fld, f);
  if (r == CErrorCode::ms_ERROR_HL7_SET_OVER_FIELD_NUMBER) r = CErrorCode::ms_ERROR_HL7_SET_INVALID_FIELD;
  return r != CErrorCode::ms_RETURN_NO_ERROR ? r : f->SetEncodeValue(rep, comp, sub, value);
}

unsigned long CHL7Seg::GetSegEncodeValue(unsigned long fld, unsigned long rep, unsigned long comp, unsigned long sub,
                                         unsigned long& value) {
  CHL7RepField* f = nullptr;
  unsigned long r = CheckField(fld, f);
  if (r == CErrorCode::ms_ERROR_HL7_SET_OVER_FIELD_NUMBER) r = CErrorCode::ms_ERROR_HL7_SET_INVALID_FIELD;
  return r != CErrorCode::ms_RETURN_NO_ERROR ? r : f->GetEncodeValue(rep, comp, sub, value);
}

// Does not go through CheckField. A group has a field count of 0, so here it answers with the
// over-field-number code and not with the one for groups.
unsigned long CHL7Seg::SetFieldDataType(unsigned long fld, unsigned long rep, const char* type) {
  if (fld > m_dwFieldCount) return CErrorCode::ms_ERROR_HL7_SET_OVER_FIELD_NUMBER;
  CHL7RepField* f = FieldAt(fld);
  if (f == nullptr) return CErrorCode::ms_ERROR_HL7_SET_INVALID_FIELD;
  return f->SetFieldDataType(rep, type);
}

unsigned long CHL7Seg::SetCodeSystem(unsigned long fld, unsigned long rep, const char* name) {
  CHL7RepField* f = nullptr;
  unsigned long r = CheckField(fld, f);
  return r != CErrorCode::ms_RETURN_NO_ERROR ? r : f->SetCodeSystem(rep, name);
}

// The pointer belongs to the segment and must not be deleted. Asking for a field makes its object,
// also when nothing was set; GetField, GetComp and GetSubComp all come through here.
CHL7RepField* CHL7Seg::GetRepField(unsigned long fld) {
  if (fld > m_dwFieldCount) return nullptr;
  return FieldAt(fld);
}

CHL7Field* CHL7Seg::GetField(unsigned long fld, unsigned long rep) {
  CHL7RepField* f = GetRepField(fld);
  return f ? f->GetField(rep) : nullptr;
}

CHL7Com* CHL7Seg::GetComp(unsigned long fld, unsigned long rep, unsigned long comp) {
  CHL7RepField* f = GetRepField(fld);
  return f ? f->GetComp(rep, comp) : nullptr;
}

CHL7SubCom* CHL7Seg::GetSubComp(unsigned long fld, unsigned long rep, unsigned long comp, unsigned long sub) {
  CHL7RepField* f = GetRepField(fld);
  return f ? f->GetSubComp(rep, comp, sub) : nullptr;
}

// The parameter error means that the field or its repetition could not be had. The other
// coded-value methods below answer in the same way.
unsigned long CHL7Seg::SetCEEncodeValue(unsigned long fld, unsigned long rep, unsigned long value) {
  CHL7Field* f = GetField(fld, rep);
  return f ? f->SetCEEncodeValue(value) : CErrorCode::ms_ERROR_HL7_PARA_ERROR;
}

unsigned long CHL7Seg::SetCEEncodeValue(unsigned long fld, unsigned long rep, unsigned long comp,
                                        unsigned long value) {
  CHL7Field* f = GetField(fld, rep);
  return f ? f->SetCEEncodeValue(comp, value) : CErrorCode::ms_ERROR_HL7_PARA_ERROR;
}

unsigned long CHL7Seg::GetCEFldMeaning(unsigned long fld, unsigned long rep, unsigned long& value) {
  CHL7Field* f = GetField(fld, rep);
  return f ? f->GetCEFldMeaning(value) : CErrorCode::ms_ERROR_HL7_PARA_ERROR;
}

unsigned long CHL7Seg::GetCEFldMeaning(unsigned long fld, unsigned long rep, unsigned long comp,
                                       unsigned long& value) {
  CHL7Field* f = GetField(fld, rep);
  return f ? f->GetCEFldMeaning(comp, value) : CErrorCode::ms_ERROR_HL7_PARA_ERROR;
}

// A null argument leaves its field alone, while an empty string is set as a value. The return code
// tells only whether this is a PID segment, not whether each field took its text.
unsigned long CHL7Seg::SetPIDData(const char* id, const char* familyName, const char* givenName, const char* birth) {
  if (std::strcmp(m_szName, "PID") != 0) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  if (id) SetSegString(3, 1, 1, 1, id);
  if (familyName) SetSegString(5, 1, 1, 1, familyName);
  // The second component of field 5 needs the object form, so a family name kept as a run is moved
  // into an object by this call.
  if (givenName) SetSegString(5, 1, 2, 1, givenName);
  if (birth) SetSegString(7, 1, 1, 1, birth);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// A value that cannot be read leaves its string as the caller passed it, so pass empty strings.
unsigned long CHL7Seg::GetPIDData(std::string& id, std::string& familyName, std::string& givenName,
                                  std::string& birth) {
  if (std::strcmp(m_szName, "PID") != 0) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  GetSegString(3, 1, 1, 1, id);
  GetSegString(5, 1, 1, 1, familyName);
  GetSegString(5, 1, 2, 1, givenName);
  GetSegString(7, 1, 1, 1, birth);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7Seg::SetOBXData(void* data, unsigned long size) {
  if (size >= 0x10000) return CErrorCode::ms_ERROR_HL7_PARA_ERROR;
  if (std::strcmp(m_szName, "PID") == 0 && data != nullptr) return CErrorCode::ms_RETURN_NO_ERROR;
  return CErrorCode::ms_ERROR_HL7_UNKNOWN;
}

// Fills the header of a new message from its type name, the clock, the shared settings and the
// rules. The settings must be complete before the message is created, because their values are
// copied into the fields here.
unsigned long CHL7Seg::InitMSHSeg(const char* name) {
  if (name == nullptr) return CErrorCode::ms_ERROR_HL7_PARA_ERROR;
  // Field n here is MSH-(n+1): the field separator after the name is no field.
  SetSegER7(1, 1, 1, 1, "^~\\&");
  std::string now;
  CHL7Facilitate::GetCurrentDateTime(now);
  SetSegString(6, 1, 1, 1, now.c_str());
  std::string type(name);
  SetSegString(8, 1, 1, 1, type.substr(0, 3).c_str());
  // "ORU^R01" gives "ORU" above and "R01" here, the three characters after the caret. A name of
  // four characters or fewer gets an empty second component, and the plain names "ACK" and "MCF"
  // get none. The length test also keeps substr from throwing on a short name.
  if (type != "ACK" && type != "MCF") SetSegString(8, 1, 2, 1, type.size() > 4 ? type.substr(4, 3).c_str() : "");
  CGeneralInfo* info = CGeneralInfo::GetGeneralInstance();
  SetSegString(2, 1, 1, 1, info->GetSendProgram().c_str());
  SetSegER7(3, 1, 1, 1, info->GetSendDevice().c_str());  // composed: "q73^" and the system ID
  SetSegString(4, 1, 1, 1, info->GetRecvProgram().c_str());
  SetSegString(5, 1, 1, 1, info->GetRecvDevice().c_str());
  SetSegString(9, 1, 1, 1, info->GetMSHControllerId().c_str());
  // Set by its code value and not as text; the field object does the conversion.
  SetSegEncodeValue(10, 1, 1, 1, CTagValue::ms_TAG_HL7_PROCESS_PRODUCT);
  std::string version;
  // The version comes from the rule store, so the rules must still be loaded here.
  CHL7ParseConfig::GetInstance()->GetVersion(version);
  SetSegString(11, 1, 1, 1, version.c_str());
  SetSegString(15, 1, 1, 1, info->GetReportType().c_str());
  SetSegString(17, 1, 1, 1, info->GetCodeType().c_str());
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// Counts the bytes of the fields with their closing bars, without the name. Three positions with
// only "Doe" in the second give 3 + 3 = 6, the length of "|Doe||".
unsigned long CHL7Seg::GetSegLength() const {
  // An absent field is empty: its closing "|" alone.
  unsigned long n = m_dwPositions;
  if (m_pFields)
    m_pFields->ForEach([&n](unsigned long, CHL7RepField* f, const char*, size_t length) {
      // An object's length includes its closing bar, which is already in the count of positions; a
      // run's length does not.
      n += f ? f->GetLength() - 1 : length;
    });
  return n;
}

unsigned long CHL7Seg::RecursiveGetSegLength() const {
  // The name, the bar after it, the fields and the carriage return. With the six bytes above, PID
  // gives 3 + 1 + 6 + 1 = 11, for "PID||Doe||" and its line end.
  if (!IsComplexSeg()) return std::strlen(m_szName) + 1 + GetSegLength() + 1;
  unsigned long n = 0;
  for (auto& m : Members()) n += m.second->RecursiveGetSegLength();
  return n;
}

// Writes one segment at the cursor and moves it on. There is no bound check and no NUL, so the
// buffer must have at least RecursiveGetSegLength bytes left. Any change to what is written here
// needs the same change in the length methods.
unsigned long CHL7Seg::EncodeHL7FldMsg(char*& cursor) {
  if (IsComplexSeg()) return RecursiveEncodeMsg(cursor, true);
  CHL7MsgDeal::HL7PoolToBuf(cursor, m_szName, std::strlen(m_szName));
  *cursor++ = '|';
  // Every field is written, also when nothing was set: peers count positions.
  unsigned long next = 1;
  if (m_pFields)
    m_pFields->ForEach([&](unsigned long position, CHL7RepField* f, const char* text, size_t length) {
      // Writes a bare bar for each unset position before this one. When fields 2 and 5 are set,
      // one bar goes before field 2 and two go before field 5.
      for (; next < position; ++next) *cursor++ = '|';
      if (f) {
        f->EncodeHL7RepMsg(cursor);
      } else {
        CHL7MsgDeal::HL7PoolToBuf(cursor, text, length);
        *cursor++ = '|';
      }
      next = position + 1;
    });
  for (; next <= m_dwPositions; ++next) *cursor++ = '|';
  *cursor++ = '\r';
  m_bDone = true;
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// Skips an optional group with all that is in it when encodeOptional is false. The length methods
// do not make that distinction and count such groups too.
unsigned long CHL7Seg::RecursiveEncodeMsg(char*& cursor, bool encodeOptional) {
  if (!IsComplexSeg()) return EncodeHL7FldMsg(cursor);
  if (m_eProperty == OPTION && !encodeOptional) return CErrorCode::ms_RETURN_NO_ERROR;
  for (auto& m : Members()) m.second->RecursiveEncodeMsg(cursor, encodeOptional);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// --------------------------------------------------------------------- message

CHL7Msg::CHL7Msg(CHL7MSGRule* rule) : m_bEncodeOption(true), m_pRule(rule) {
  // The name is set empty first, so a message without a rule still has a valid name and simply has
  // no nodes.
  m_szName[0] = '\0';
  if (rule) CopyName(m_szName, rule->GetEventMsgName());
  BuildMsg();
}

CHL7Msg::~CHL7Msg() {
  for (auto& n : m_mapNodes) delete n.second;
}

// Turns the terms of the rule into nodes numbered from 1, in the order of the rule. The message
// owns them. A segment that has no rule of its own is left out and uses up no number.
unsigned long CHL7Msg::BuildMsg() {
  if (m_pRule == nullptr) return CErrorCode::ms_RETURN_NO_ERROR;
  unsigned long position = 1;
  for (auto& t : m_pRule->GetTerms()) {
    CHL7MSGTerm* term = t.second;
    if (term->GetProperty() != CHL7MSGTerm::SEGMENT) {
      // The cast needs the two property enumerations to agree value for value; a change to one
      // must be made in the other.
      CHL7Seg* group = new CHL7Seg(static_cast<CHL7Seg::HL7_SEGMENT_PROPERTY>(term->GetProperty()));
      m_mapNodes[position++] = group;
      for (auto& c : term->GetChildren()) RecursiveMsgTerm(group, c.second);
    } else {
      std::string name = term->GetSegName();
      // Positions stay without gaps: searches end at the first absent one.
      if (CHL7Seg* seg = CHL7SegFactory::GetInstance()->CreateSegment(name)) m_mapNodes[position++] = seg;
    }
  }
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// Adds one term of the rule, with all below it, to a group. A nested group without children adds
// nothing, so it takes up no member number.
unsigned long CHL7Msg::RecursiveMsgTerm(CHL7Seg* group, CHL7MSGTerm* term) {
  if (group == nullptr || term == nullptr) return CErrorCode::ms_ERROR_HL7_PARA_ERROR;
  if (term->GetProperty() != CHL7MSGTerm::SEGMENT) {
    if (term->GetChildren().empty()) return CErrorCode::ms_RETURN_NO_ERROR;
    CHL7Seg* sub = new CHL7Seg(static_cast<CHL7Seg::HL7_SEGMENT_PROPERTY>(term->GetProperty()));
    // Linked before its own children are added, so from here on the parent group owns it.
    group->LinkComplexSegment(sub);
    for (auto& c : term->GetChildren()) RecursiveMsgTerm(sub, c.second);
  } else {
    std::string name = term->GetSegName();
    if (CHL7Seg* seg = CHL7SegFactory::GetInstance()->CreateSegment(name)) group->LinkComplexSegment(seg);
  }
  return CErrorCode::ms_RETURN_NO_ERROR;
}

CHL7Seg* CHL7Msg::GetSegment(unsigned long position) {
  auto it = m_mapNodes.find(position);
  return it == m_mapNodes.end() ? nullptr : it->second;
}

// Addresses position 1, which has to be the header segment. A message without nodes is left as it
// is, and the result is still no error.
unsigned long CHL7Msg::InitMSHSeg(const char* name) {
  if (CHL7Seg* msh = GetSegment(1)) msh->InitMSHSeg(name);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

CHL7Seg* CHL7Msg::GetSegByTag(std::map<unsigned long, CHL7Seg*> nodes, std::string tag, int& occurrence) {
  return FindByTag(nodes, tag, occurrence);
}

// Finds the n-th segment of a name, counting from 1. For the third OBX, the first two lower
// occurrence from 3 to 1 and the next one is returned. The count is passed by reference, so it
// runs on through nested groups, and the caller's variable is changed.
CHL7Seg* CHL7Msg::FindByTag(const std::map<unsigned long, CHL7Seg*>& nodes, const std::string& tag,
                            int& occurrence) {
  auto it = nodes.begin();
  for (unsigned long pos = 1; pos <= kMaxSearchPositions; ++pos, ++it) {
    // Positions run 1..n; the walk ends at the first absent one.
    if (it == nodes.end() || it->first != pos) break;
    CHL7Seg* node = it->second;
    if (node->IsComplexSeg()) {
      if (CHL7Seg* found = FindByTag(node->Members(), tag, occurrence)) return found;
    } else if (tag == node->GetSegName()) {
      if (occurrence == 1) return node;
      --occurrence;
    }
  }
  return nullptr;
}

// Appends to out and does not replace it. A header with "ORU" and "R01" adds "ORU^R01"; with both
// empty a lone "^" is added, and without a first node nothing.
unsigned long CHL7Msg::GetEventMsgType(std::string& out) {
  CHL7Seg* msh = GetSegment(1);
  if (msh == nullptr) return CErrorCode::ms_RETURN_NO_ERROR;
  std::string type, trigger;
  msh->GetSegString(8, 1, 1, 1, type);
  msh->GetSegString(8, 1, 2, 1, trigger);
  out += type + "^" + trigger;
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7Msg::GetHL7MsgOriginalLength() const {
  unsigned long n = 0;
  for (auto& node : m_mapNodes) n += node.second->RecursiveGetSegLength();
  return n;
}

// Writes all nodes in order without any bound check; the overload with a size does the checking.
// Optional groups are left out when m_bEncodeOption is false.
unsigned long CHL7Msg::EncoderHL7OriginalMsg(char*& cursor) {
  for (auto& node : m_mapNodes) {
    CHL7Seg* seg = node.second;
    if (!seg->IsComplexSeg()) {
      seg->EncodeHL7FldMsg(cursor);
    } else if (seg->GetProperty() != CHL7Seg::OPTION || m_bEncodeOption) {
      for (auto& m : seg->Members()) m.second->RecursiveEncodeMsg(cursor, m_bEncodeOption);
    }
  }
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7Msg::EncoderHL7OriginalMsg(char* buffer, unsigned long size, unsigned long& written) {
  written = 0;
  unsigned long length = GetHL7MsgOriginalLength();
  // Must come before the first byte is written, since the writers below cannot see the size. On
  // this refusal written stays 0.
  if (buffer == nullptr || size < length) return CErrorCode::ms_ERROR_HL7_PARA_ERROR;
  char* cursor = buffer;
  EncoderHL7OriginalMsg(cursor);
  written = static_cast<unsigned long>(cursor - buffer);
  // Measure and writer must agree byte for byte; the caller sized its buffer so.
  if (written > length || (m_bEncodeOption && written != length)) return CErrorCode::ms_ERROR_HL7_INIT;
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7Msg::EncodeToString(std::string& out) {
  unsigned long length = GetHL7MsgOriginalLength();
  // One byte more than needed gives data() a valid address even for a message of length 0.
  std::vector<char> buffer(length + 1, '\0');
  unsigned long written = 0;
  unsigned long r = EncoderHL7OriginalMsg(buffer.data(), length, written);
  // Only the written bytes are taken over, without the spare one. After a refusal out is empty.
  out.assign(buffer.data(), written);
  return r;
}

// ------------------------------------------------------------------- factories

CHL7MsgFactory* CHL7MsgFactory::GetInstance() {
  static CHL7MsgFactory* instance = new CHL7MsgFactory();
  return instance;
}

// Creates a message with its header filled in; the caller owns it and deletes it. Null means that
// the name has no rule or that the rule gave no first node, in which case the half-built message
// is deleted here.
CHL7Msg* CHL7MsgFactory::CreateHL7Msg(const char* name) {
  CHL7MSGRule* rule = CHL7ParseConfig::GetInstance()->GetMsgRule(name);
  if (rule == nullptr) return nullptr;
  CHL7Msg* msg = new CHL7Msg(rule);
  CHL7Seg* first = msg->GetSegment(1);
  if (first == nullptr) {
    delete msg;
    return nullptr;
  }
  first->InitMSHSeg(name);
  return msg;
}

CHL7SegFactory* CHL7SegFactory::GetInstance() {
  static CHL7SegFactory* instance = new CHL7SegFactory();
  return instance;
}

// Null for a name without a rule; the message builder then skips the segment. Otherwise the new
// segment belongs to whoever links it into a message or group.
CHL7Seg* CHL7SegFactory::CreateSegment(std::string& name) {
  CHL7SegRule* rule = CHL7ParseConfig::GetInstance()->GetSegRule(name);
  if (rule == nullptr) return nullptr;
  return new CHL7Seg(rule, name);
}

CGeneralInfo* CGeneralInfo::m_GeneralInfo = nullptr;

// Created on first use without a lock, so callers hold HL7ExportMutex around their work with
// messages.
CGeneralInfo* CGeneralInfo::GetGeneralInstance() {
  if (m_GeneralInfo == nullptr) m_GeneralInfo = new CGeneralInfo();
  return m_GeneralInfo;
}

// ------------------------------------------------------------ received text

namespace {

const unsigned long kOK = CErrorCode::ms_RETURN_NO_ERROR;
const unsigned long kIncomplete = CErrorCode::ms_ERROR_HL7_PARSE_NO_COMPLETE;
const unsigned long kIgnore = CErrorCode::ms_ERROR_HL7_PARSE_OPTION_SEG_IGNORE;

void Advance(char*& cursor, unsigned long& left, unsigned long n) {
  // Cutting n to what is left means no call asks to move further than the remaining text.
  if (n > left) n = left;
  CHL7MsgDeal::HL7FlowCursor(cursor, left, n);
}

// A carriage return (and a line feed after it) between segments; the one on
// end closes the message and is left to the message level.
void SkipSegmentEnd(char*& cursor, char* end, unsigned long& left) {
  if (cursor < end && *cursor == '\r') Advance(cursor, left, 1);
  if (cursor < end && *cursor == '\n') Advance(cursor, left, 1);
}

// Tests the length before comparing, so a short rest of the text is not read past its end. Only
// the name's own bytes are compared, and an empty name matches nothing.
bool NameAt(const char* cursor, const char* end, const char* name) {
  size_t n = std::strlen(name);
  return n != 0 && static_cast<size_t>(end - cursor) >= n && std::memcmp(cursor, name, n) == 0;
}

}  // namespace

// Reads the fields of one segment, from its name up to segEnd. The name is skipped by length and
// not compared, so the caller must have matched it. Success means that the cursor stands exactly
// on segEnd; text beyond the defined fields gives the incomplete code.
unsigned long CHL7Seg::DecodeHL7FldMsg(char*& cursor, char* segEnd, unsigned long& left) {
  if (IsComplexSeg() || cursor == nullptr || segEnd == nullptr || cursor > segEnd) return kIncomplete;
  size_t nameLength = std::strlen(m_szName);
  if (static_cast<size_t>(segEnd - cursor) < nameLength || left < nameLength) return kIncomplete;
  Advance(cursor, left, nameLength);
  bool header = std::strcmp(m_szName, "MSH") == 0;
  // Makes an object for each position first, because the loop below walks only made fields. A
  // field missing from that list would shift all values after it by one.
  for (unsigned long p = 1; p <= m_dwPositions; ++p) FieldAt(p);
  std::vector<std::pair<unsigned long, CHL7RepField*>> none;
  for (auto& f : m_pFields ? m_pFields->made : none) {
    if (cursor >= segEnd) break;
    if (header && f.first == 1) {
      // The field separator and the four encoding characters.
      if (segEnd - cursor < 5) return kIncomplete;
      // After "MSH" the text goes on with "|^~\&|". Skipping five bytes leaves the cursor on the
      // bar before the second field, the same place where other segments start a field.
      Advance(cursor, left, 5);
      continue;
    }
    f.second->DecodeHL7RepMsg(cursor, segEnd, left);
  }
  // Written segments close their last field with a bar too, so one bar may remain here. A second
  // one would count as an undefined field.
  if (cursor < segEnd && *cursor == '|') Advance(cursor, left, 1);
  if (cursor != segEnd) return kIncomplete;
  // Set only after a complete read, so a segment that failed stays marked as unused.
  m_bDone = true;
  return kOK;
}

CHL7Seg* CHL7Msg::RecursiveFindSeg(const char* name) {
  for (auto& n : m_mapNodes)
    if (CHL7Seg* s = n.second->RecursiveFindSeg(name)) return s;
  return nullptr;
}

CHL7Seg* CHL7Msg::RecursiveUnParsedFindSeg(const char* name) {
  for (auto& n : m_mapNodes)
    if (CHL7Seg* s = n.second->RecursiveUnParsedFindSeg(name)) return s;
  return nullptr;
}

namespace {

// The segment a received occurrence of name fills: the first free one, else a
// new repetition of the group around the first one. Null with the code.
CHL7Seg* TargetFor(CHL7Msg& msg, const char* name, unsigned long& code) {
  CHL7Seg* first = msg.RecursiveFindSeg(name);
  // Preset for the exits that follow: an unknown name, or a used segment with no repeatable group
  // around it. Callers look at the code only when the result is null.
  code = CErrorCode::ms_ERROR_HL7_PARSE_MSG_ERROR;
  if (first == nullptr) return nullptr;
  if (!first->IsSegParsed()) return first;
  if (CHL7Seg* free = msg.RecursiveUnParsedFindSeg(name)) return free;
  CHL7Seg* group = nullptr;
  if (first->GetParent() == nullptr || !first->GetParent()->CanInsertRepeateSeg(group) || group == nullptr)
    return nullptr;
  if (group->InsertRepeatedSeg(1) != kOK) return nullptr;
  code = kIncomplete;
  return group->RecursiveUnParsedFindSeg(name);
}

}  // namespace

// Reads segments by name, wherever the rule places them, so their order in the text does not
// matter. The cursor must start on a segment name or a carriage return, and end must stand on the
// byte that closes the message. Stops at the first error, with the segments read so far left
// filled.
unsigned long CHL7Msg::HL7ParseMsg(char*& cursor, char* end, unsigned long& left) {
  if (cursor == nullptr || end == nullptr || cursor > end) return kIncomplete;
  while (cursor < end) {
    // Steps over the separator after a segment and over blank lines. A line feed is accepted only
    // right after a carriage return.
    if (*cursor == '\r') {
      Advance(cursor, left, 1);
      if (cursor < end && *cursor == '\n') Advance(cursor, left, 1);
      continue;
    }
    char name[4];
    // Fewer than three bytes cannot hold a segment name, and copying them would read past end.
    if (end - cursor < 3) return kIncomplete;
    std::memcpy(name, cursor, 3);
    name[3] = '\0';
    unsigned long code = kOK;
    CHL7Seg* target = TargetFor(*this, name, code);
    if (target == nullptr) return code;
    char* segEnd = CHL7MsgDeal::GetNextSegSep(cursor, end);
    if (segEnd == nullptr) return kIncomplete;
    unsigned long r = target->DecodeHL7FldMsg(cursor, segEnd, left);
    if (r != kOK) return r;
  }
  if (cursor != end) return kIncomplete;
  // Consumes the closing byte itself, so the cursor ends up behind the message and left agrees
  // with it.
  Advance(cursor, left, 1);
  return kOK;
}

// Reads segments strictly in the order of the rule. A top segment that does not match the next
// name ends the read with the incomplete code; only groups may allow for missing ones.
unsigned long CHL7Msg::HL7ParseMsgByRule(char*& cursor, char* end, unsigned long& left) {
  if (cursor == nullptr || end == nullptr || cursor > end) return kIncomplete;
  for (auto& n : m_mapNodes) {
    // The text may stop after any top node; the nodes behind it stay empty and this is no error.
    if (cursor == end) break;
    SkipSegmentEnd(cursor, end, left);
    CHL7Seg* node = n.second;
    if (node->IsComplexSeg()) {
      unsigned long r = HL7ParseComplexSegMsg(node, cursor, end, left);
      if (r != kOK) return r;
      continue;
    }
    if (!NameAt(cursor, end, node->GetSegName())) return kIncomplete;
    char* segEnd = CHL7MsgDeal::GetNextSegSep(cursor, end);
    if (segEnd == nullptr) return kIncomplete;
    unsigned long r = node->DecodeHL7FldMsg(cursor, segEnd, left);
    if (r != kOK) return r;
  }
  // Text that remains after the last node has no place in the rule.
  if (cursor != end) return kIncomplete;
  Advance(cursor, left, 1);
  return kOK;
}

// Reads one group, or one member of it. The ignore code means that the next name is a different
// one and nothing was consumed, so the caller may try its next member with the same text.
unsigned long CHL7Msg::HL7ParseComplexSegMsg(CHL7Seg* node, char*& cursor, char* end, unsigned long& left) {
  if (node == nullptr) return kIncomplete;
  if (!node->IsComplexSeg()) {
    if (!NameAt(cursor, end, node->GetSegName())) return kIgnore;
    char* segEnd = CHL7MsgDeal::GetNextSegSep(cursor, end);
    if (segEnd == nullptr) return kIncomplete;
    return node->DecodeHL7FldMsg(cursor, segEnd, left);
  }
  if (node->GetMemberCount() == 0) return kOK;
  // In such a group each member may be missing on its own. For members A and B and a text that has
  // only B, A is ignored and B is read; in a group of another kind the same text is incomplete.
  bool mayLack = node->GetProperty() == CHL7Seg::OPTION || node->GetProperty() == CHL7Seg::ANGLE;
  SkipSegmentEnd(cursor, end, left);
  // Each group is read once: grammar order adds no repetitions.
  for (auto& m : node->GetComplexSegMap()) {
    // The text may end inside a group too: the members not received stay empty.
    if (cursor == end) return kOK;
    unsigned long r = HL7ParseComplexSegMsg(m.second, cursor, end, left);
    if (r == kIgnore && mayLack) continue;
    // The ignore code is turned into an error here, so an outer optional group does not take a
    // half-read inner group for an absent one.
    if (r != kOK) return kIncomplete;
    SkipSegmentEnd(cursor, end, left);
  }
  return kOK;
}

// ------------------------------------------------------------------ XML form

unsigned long CHL7Seg::EncodeHL7XmlMsg(TiXmlNode* element) {
  if (element == nullptr) return kOK;
  if (m_pFields == nullptr) return kOK;
  // Every field in its object form, as the XML writer reads them.
  while (!m_pFields->runs.empty()) FieldAt(RunAt(m_pFields->runs, 0).position);
  // Runs only once no text runs remain, since making a field inserts into this list and would
  // invalidate the loop. Fields that were neither set nor read have no element, unlike the ER7
  // form, which writes a bar for each.
  for (auto& f : m_pFields->made) f.second->EncodeHL7XmlMsg(element, f.first);
  return kOK;
}

// Writes segments as children of the same parent, however deep their groups are nested; a group
// gets no element of its own.
unsigned long CHL7Seg::RecursiveEncodeXML(TiXmlNode* parent, bool encodeOptional) {
  if (parent == nullptr) return kOK;
  if (!IsComplexSeg()) {
    TiXmlElement* element = new TiXmlElement(m_szName);
    // The parent node owns the element from here on, so it must not be deleted separately.
    parent->LinkEndChild(element);
    return EncodeHL7XmlMsg(element);
  }
  if (m_eProperty == OPTION && !encodeOptional) return kOK;
  for (auto& m : Members()) m.second->RecursiveEncodeXML(parent, encodeOptional);
  return kOK;
}

unsigned long CHL7Seg::DecodeHL7XmlMsg(TiXmlNode* element) {
  if (element == nullptr || IsComplexSeg()) return kOK;
  for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    unsigned long fld = CHL7MsgDeal::GetXMLSegElementSequence(child, m_szName);
    // Position 0 marks a child that is not a field of this segment; it is passed over and the rest
    // is still read.
    if (fld == 0) continue;
    if (CHL7RepField* f = GetRepField(fld)) f->DecodeHL7XmlMsg(child);
  }
  m_bDone = true;
  return kOK;
}

unsigned long CHL7Msg::EncodeHL7XMLMsg(TiXmlNode* parent) {
  for (auto& n : m_mapNodes) n.second->RecursiveEncodeXML(parent, m_bEncodeOption);
  return kOK;
}

// The XML counterpart of HL7ParseMsg: each child of root is placed by its name, in any order, and
// the first failure ends the read.
unsigned long CHL7Msg::ParseHL7XMLMsg(TiXmlNode* root) {
  if (root == nullptr) return CErrorCode::ms_ERROR_HL7_PARSE_MSG_ERROR;
  for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const char* name = e->Value();
    // Segment names have at most three characters, so a longer element name is refused before the
    // search.
    if (name == nullptr || std::strlen(name) >= 4) return CErrorCode::ms_ERROR_HL7_PARSE_MSG_ERROR;
    unsigned long code = kOK;
    CHL7Seg* target = TargetFor(*this, name, code);
    if (target == nullptr) return code;
    target->DecodeHL7XmlMsg(e);
  }
  return kOK;
}

unsigned long CHL7Msg::ParseHL7XMLMsgByRule(TiXmlNode* root) {
  if (root == nullptr) return kIncomplete;
  // The number of the next unread child of root. It is shared by reference with the group reader
  // and moves on only when an element was used.
  unsigned long index = 0;
  for (auto& n : m_mapNodes) {
    CHL7Seg* node = n.second;
    if (node->IsComplexSeg()) {
      unsigned long r = HL7ParseXMLComplexSeg(node, root, index);
      if (r != kOK) return r;
      continue;
    }
    TiXmlNode* e = CHL7MsgDeal::GetXMLElement(root, index);
    if (e == nullptr || std::strcmp(e->Value(), node->GetSegName()) != 0) return kIncomplete;
    node->DecodeHL7XmlMsg(e);
    ++index;
  }
  return kOK;
}

// The XML counterpart of HL7ParseComplexSegMsg. As the XML is flat, members of nested groups are
// looked up among the children of the same root through the shared index.
unsigned long CHL7Msg::HL7ParseXMLComplexSeg(CHL7Seg* node, TiXmlNode* root, unsigned long& index) {
  if (node == nullptr) return kIncomplete;
  if (!node->IsComplexSeg()) {
    TiXmlNode* e = CHL7MsgDeal::GetXMLElement(root, index);
    if (e == nullptr) return kIncomplete;
    // The index stays where it is, so the same element is offered to the next member of the group.
    if (std::strcmp(e->Value(), node->GetSegName()) != 0) return kIgnore;
    node->DecodeHL7XmlMsg(e);
    ++index;
    return kOK;
  }
  bool mayLack = node->GetProperty() == CHL7Seg::OPTION || node->GetProperty() == CHL7Seg::ANGLE;
  for (auto& m : node->GetComplexSegMap()) {
    unsigned long r = HL7ParseXMLComplexSeg(m.second, root, index);
    if (r == kIgnore && mayLack) continue;
    if (r != kOK) return kIncomplete;
  }
  return kOK;
}
