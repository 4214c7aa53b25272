/*
 * Reads the HL7 2.4 rule files into three maps, of data types, segments and message grammars, and
 * looks rules up there by name. The files are read in that order because each later kind stores
 * pointers to rules of the earlier one. The store owns the rules, and those cross pointers are
 * borrowed, so the three maps are filled, swapped and emptied together. ClearMap can put a cleanly
 * read set aside, and the next ReadConfig takes it back if the files are unchanged. Grammar
 * parsing works on one bracket stack held by the store, which is reset for each message.
 */
#include "HL7Rules.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "HL7FileStamp.h"
#include "HL7Table.h"
#include "HostFile.h"

namespace {

const char* const kRulesFolder = "/home/quvo/HL7v24/rules";
const char* const kRuleKinds[3] = {"datatypes", "segDefs", "msgRules"};

// Lines the readers have written to standard output or error: a read that
// wrote any is never kept, so a later read writes them again.
unsigned long g_ruleDiagnostics = 0;

// Counts the message as well as printing it: ReadRules compares the counter before and after a
// read to learn whether anything was reported. Diagnostics of the readers must go through here, or
// a read with complaints would count as clean.
__attribute__((format(printf, 2, 3))) void Note(FILE* stream, const char* format, ...) {
  ++g_ruleDiagnostics;
  va_list args;
  va_start(args, format);
  std::vfprintf(stream, format, args);
  va_end(args);
}

// Cuts src to size - 1 bytes and terminates it. size must be at least 1, since 0 would wrap around
// to a huge limit.
void CopyBounded(char* dst, size_t size, const char* src) {
  size_t n = ::strnlen(src, size - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// The description of a rule line: the rest of the line from its first letter on,
// without the line end.
void Description(const char* rest, char* out, size_t size) {
  // The result is empty from the start, so a null rest or one without a letter leaves an empty
  // description. A rest of " 12 Family name" gives "Family name".
  out[0] = '\0';
  if (rest == nullptr) return;
  const char* p = rest;
  while (*p && !std::isalpha(static_cast<unsigned char>(*p))) ++p;
  if (*p == '\0') return;
  CopyBounded(out, size, p);
  size_t n = std::strlen(out);
  while (n > 0 && (out[n - 1] == '\n' || out[n - 1] == '\r')) out[--n] = '\0';
}

// A table column: decimal; a token that is not a number (the dash) gives 0.
unsigned long TableNumber(const char* text) {
  // Base 10 is given so that a leading zero does not mean octal: "0136" gives 136. A negative
  // number gives 0 too.
  long v = std::strtol(text, nullptr, 10);
  return v > 0 ? static_cast<unsigned long>(v) : 0;
}

// The rest of a line, read in one go, at most size - 1 bytes with its line
// end. A longer rest would be read as the next line; it is cut off and reported.
void ReadRest(FILE* file, char* rest, int size, const char* what) {
  rest[0] = '\0';
  if (std::fgets(rest, size, file) == nullptr) {
    rest[0] = '\0';
    return;
  }
  // A missing line end means a cut line unless the end of the file was reached, as with a last
  // line that has no newline. The loop below eats the remainder so the next scan starts on a fresh
  // line.
  if (std::strchr(rest, '\n') == nullptr && !std::feof(file)) {
    Note(stderr, "HL7 rules: %s line longer than %d characters, rest dropped\n", what, size - 1);
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {}
  }
}

bool IsOpen(int c) { return c == '[' || c == '{' || c == '<' || c == '('; }
bool IsClose(int c) { return c == ']' || c == '}' || c == '>' || c == ')'; }
bool IsSeparator(int c) { return c == ' ' || c == ',' || c == '\t'; }

// A round bracket has no partner here because it is not put on the bracket stack; the 0 returned
// for it matches no open bracket.
char Partner(char close) {
  switch (close) {
    case ']': return '[';
    case '}': return '{';
    case '>': return '<';
    default: return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------- rule objects

CHL7DataRule::CHL7DataRule() : m_cComplex(0), m_dwTable(0), m_dwExtendTable(0) {
  m_szDataType[0] = '\0';
  m_szDescription[0] = '\0';
}

// The table numbers are stored even when the name or the rest is refused; both texts are then
// emptied.
unsigned long CHL7DataRule::SetData(unsigned long table, unsigned long extendTable, const char* typeName,
                                    const char* rest) {
  m_dwTable = table;
  m_dwExtendTable = extendTable;
  if (typeName == nullptr || std::strlen(typeName) > 30 || (rest && std::strlen(rest) >= 79)) {
    m_szDataType[0] = '\0';
    m_szDescription[0] = '\0';
    return CErrorCode::ms_ERROR_HL7_INIT;
  }
  CopyBounded(m_szDataType, sizeof m_szDataType, typeName);
  Description(rest, m_szDescription, sizeof m_szDescription);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

CHL7TypeRule::CHL7TypeRule() : m_dwComponentCount(0) { m_szTypeName[0] = '\0'; }

// The type rule owns its component rules and deletes them with itself.
CHL7TypeRule::~CHL7TypeRule() {
  for (auto& c : m_mapComponents) delete c.second;
}

unsigned long CHL7TypeRule::SetData(const char* name, unsigned long count) {
  if (name == nullptr || std::strlen(name) >= 32) return CErrorCode::ms_ERROR_HL7_INIT;
  CopyBounded(m_szTypeName, sizeof m_szTypeName, name);
  m_dwComponentCount = count;
  return CErrorCode::ms_RETURN_NO_ERROR;
}

CHL7DataRule* CHL7TypeRule::GetDataRule(unsigned long position) const {
  auto it = m_mapComponents.find(position);
  return it == m_mapComponents.end() ? nullptr : it->second;
}

// Takes ownership of the rule. A position already filled has its old rule deleted, so a pointer
// GetDataRule gave out for it is no longer valid.
void CHL7TypeRule::AddComponent(unsigned long position, CHL7DataRule* rule) {
  auto it = m_mapComponents.find(position);
  if (it != m_mapComponents.end()) delete it->second;
  m_mapComponents[position] = rule;
}

CHL7FieldRule::CHL7FieldRule()
    : m_dwRequired(0), m_dwMaxRepetitions(0), m_pTypeRule(nullptr), m_bRepeatable(false), m_dwMaxLength(0),
      m_dwTable(0) {
  m_szDataType[0] = '\0';
  m_szDescription[0] = '\0';
}

// The length is set before the type name is tested, so it is stored even on failure; the other
// members then keep their values.
unsigned long CHL7FieldRule::SetData(unsigned long length, const char* typeName, unsigned long required,
                                     unsigned long repetitions, unsigned long table, const char* rest,
                                     bool repeatable) {
  m_dwMaxLength = length;
  if (typeName == nullptr || std::strlen(typeName) > 30) return CErrorCode::ms_ERROR_HL7_INIT;
  CopyBounded(m_szDataType, sizeof m_szDataType, typeName);
  m_dwRequired = required;
  m_dwMaxRepetitions = repetitions;
  m_dwTable = table;
  m_bRepeatable = repeatable;
  Description(rest, m_szDescription, sizeof m_szDescription);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

CHL7SegRule::CHL7SegRule() : m_dwFieldCount(0) { m_szSegName[0] = '\0'; }

CHL7SegRule::~CHL7SegRule() {
  for (auto& f : m_mapFields) delete f.second;
}

// Takes names of up to three characters, such as "PID"; a longer one leaves name and count as they
// were.
unsigned long CHL7SegRule::SetData(const char* name, unsigned long count) {
  if (name == nullptr || std::strlen(name) >= 4) return CErrorCode::ms_ERROR_HL7_INIT;
  CopyBounded(m_szSegName, sizeof m_szSegName, name);
  m_dwFieldCount = count;
  return CErrorCode::ms_RETURN_NO_ERROR;
}

CHL7FieldRule* CHL7SegRule::GetFieldRule(unsigned long position) const {
  auto it = m_mapFields.find(position);
  return it == m_mapFields.end() ? nullptr : it->second;
}

// Owns the rule from here on and deletes the one it replaces, as AddComponent does.
void CHL7SegRule::AddField(unsigned long position, CHL7FieldRule* rule) {
  auto it = m_mapFields.find(position);
  if (it != m_mapFields.end()) delete it->second;
  m_mapFields[position] = rule;
}

// Makes a group (optional, repeated or angle-bracketed) that has no name or segment rule of its
// own. Its children are numbered from 1.
CHL7MSGTerm::CHL7MSGTerm(SEGMENT_PROPERTY property)
    : m_pSegRule(nullptr), m_eProperty(property), m_dwNextChild(1), m_pParent(nullptr) {
  m_szSegName[0] = '\0';
}

// Makes a leaf of the grammar. The segment rule is borrowed from the store and is not deleted with
// the term.
CHL7MSGTerm::CHL7MSGTerm(const char* name, CHL7SegRule* rule)
    : m_pSegRule(rule), m_eProperty(SEGMENT), m_dwNextChild(1), m_pParent(nullptr) {
  CopyBounded(m_szSegName, sizeof m_szSegName, name ? name : "");
}

CHL7MSGTerm::~CHL7MSGTerm() {
  for (auto& c : m_mapChildren) delete c.second;
}

// On success the group owns the child and deletes it later. On failure, when this term is a
// segment or child is null, ownership stays with the caller.
unsigned long CHL7MSGTerm::LinkComplexMsgTerm(CHL7MSGTerm* child) {
  if (m_eProperty == SEGMENT || child == nullptr) return CErrorCode::ms_ERROR_HL7_UNKNOWN;
  m_mapChildren[m_dwNextChild++] = child;
  child->SetParent(this);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

CHL7MSGRule::CHL7MSGRule() { m_szName[0] = '\0'; }

CHL7MSGRule::~CHL7MSGRule() {
  for (auto& t : m_mapTerms) delete t.second;
}

// Seven characters fit, which is just enough for "ORU^R01"; a longer name leaves the stored one
// empty.
unsigned long CHL7MSGRule::SetEventMsgName(const char* name) {
  if (name == nullptr || std::strlen(name) >= 8) {
    m_szName[0] = '\0';
    return CErrorCode::ms_ERROR_HL7_INIT;
  }
  CopyBounded(m_szName, sizeof m_szName, name);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

void CHL7MSGRule::AddTerm(unsigned long number, CHL7MSGTerm* term) {
  auto it = m_mapTerms.find(number);
  if (it != m_mapTerms.end()) delete it->second;
  m_mapTerms[number] = term;
}

// ------------------------------------------------------------------ rule store

CHL7ParseConfig* CHL7ParseConfig::ms_pInstance = nullptr;

CHL7ParseConfig* CHL7ParseConfig::GetInstance() {
  if (ms_pInstance == nullptr) ms_pInstance = new CHL7ParseConfig();
  return ms_pInstance;
}

// The first slot of the bracket stack holds a zero and stands for "nothing open"; the stack is
// empty when m_pBracketTop points at it.
CHL7ParseConfig::CHL7ParseConfig() : m_pszFileSuffix(nullptr), m_pBracketTop(m_szBracketStack) {
  std::memset(m_szBracketStack, 0, sizeof m_szBracketStack);
  m_szVersion[0] = '\0';
}

CHL7ParseConfig::~CHL7ParseConfig() {
  // Without this ClearMap would put the rules aside instead of deleting them. DropKept then
  // deletes a set kept from earlier.
  m_bStoreIsOneRead = false;
  ClearMap();
  DropKept();
}

unsigned long CHL7ParseConfig::ReadConfig(HL7_VERSION version) {
  ReadRules(version);
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7ParseConfig::ReadRules(HL7_VERSION version) {
  ++m_dwGeneration;
  if (version != HL7_V24) return CErrorCode::ms_ERROR_HL7_VERSION_NO_MATCH;
  CopyBounded(m_szVersion, sizeof m_szVersion, "2.4");
  // The suffix must be set before RestoreKept, which builds the paths of the files it checks from
  // it.
  m_pszFileSuffix = "v24";
  // The kept set goes back only into an empty store, since the swap would otherwise move the live
  // rules among the kept ones. Reading into a filled store adds to what is there, and the result
  // is not the content of one read.
  const bool fromEmpty = m_mapMsgRules.empty() && m_mapSegRules.empty() && m_mapTypeRules.empty();
  if (fromEmpty && RestoreKept()) return CErrorCode::ms_RETURN_NO_ERROR;
  DropKept();
  const unsigned long diagnostics = g_ruleDiagnostics;
  // Old stamps are wiped so that a file that cannot be opened this time does not keep the stamp of
  // an earlier read.
  for (HL7FileStamp& s : m_ReadStamps) s = HL7FileStamp();
  // Segment definitions refer to type rules and grammars to segment rules.
  const unsigned long r1 = ReadDataTypeRules();
  const unsigned long r2 = ReadSegRules();
  // Each of the three readers clears m_bStoreIsOneRead, so the flag can be set only after the last
  // of them.
  const unsigned long r3 = ReadMsgRules();
  // Only a clean read from an empty store may stand in for a later one. It is
  // put aside whether or not its files are old enough to be trusted, so the
  // heap the rules take does not depend on when the files were written.
  m_bStoreIsOneRead = fromEmpty && r1 == CErrorCode::ms_RETURN_NO_ERROR && r2 == CErrorCode::ms_RETURN_NO_ERROR &&
                      r3 == CErrorCode::ms_RETURN_NO_ERROR && diagnostics == g_ruleDiagnostics;
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// kind runs from 0 to 2 and indexes kRuleKinds, in the same order as the arrays of stamps.
std::string CHL7ParseConfig::RuleFilePath(int kind) const {
  return std::string(kRulesFolder) + "/" + kRuleKinds[kind] + "." + (m_pszFileSuffix ? m_pszFileSuffix : "");
}

bool CHL7ParseConfig::RestoreKept() {
  if (!m_bHaveKept) return false;
  // All three files must match before anything is swapped, because the rules point into each other
  // and cannot be restored one kind at a time.
  for (int k = 0; k < 3; ++k)
    if (!m_KeptStamps[k].StillMatches(RuleFilePath(k))) return false;
  SwapKept();
  // The stamps move with the rules, so that the next ClearMap can put the same set aside again
  // with the right ones.
  for (int k = 0; k < 3; ++k) m_ReadStamps[k] = m_KeptStamps[k];
  m_bHaveKept = false;
  m_bStoreIsOneRead = true;
  return true;
}

// Swapping exchanges the contents of the maps without copying or deleting a rule, so pointers
// between the rules stay valid.
void CHL7ParseConfig::SwapKept() {
  m_mapMsgRules.swap(m_mapKeptMsgRules);
  m_mapSegRules.swap(m_mapKeptSegRules);
  m_mapTypeRules.swap(m_mapKeptTypeRules);
}

void CHL7ParseConfig::DropKept() {
  DeleteRules(m_mapKeptMsgRules, m_mapKeptSegRules, m_mapKeptTypeRules);
  m_bHaveKept = false;
}

void CHL7ParseConfig::DeleteRules(std::map<std::string, CHL7MSGRule*>& msgs, std::map<std::string, CHL7SegRule*>& segs,
                                  std::map<std::string, CHL7TypeRule*>& types) {
  // A term's destructor takes its children, so trees of any depth go with it.
  for (auto& m : msgs) delete m.second;
  msgs.clear();
  for (auto& s : segs) delete s.second;
  segs.clear();
  for (auto& t : types) delete t.second;
  types.clear();
}

unsigned long CHL7ParseConfig::OpenRuleFile(const char* kind, FILE** file) {
  *file = nullptr;
  char path[100];
  int n = std::snprintf(path, sizeof path, "%s/%s.%s", kRulesFolder, kind, m_pszFileSuffix ? m_pszFileSuffix : "");
  // snprintf returns the length the full path needs, so a value of 100 or more means the path was
  // cut; such a path is not opened.
  if (n >= 0 && static_cast<size_t>(n) < sizeof path && m_pszFileSuffix != nullptr) *file = host::Fopen(path, "r");
  if (*file == nullptr) {
    Note(stderr, "FAILED TO OPEN: %s\n", path);
    return CErrorCode::ms_ERROR_HL7_OPEN_FILE;
  }
  return CErrorCode::ms_RETURN_NO_ERROR;
}

unsigned long CHL7ParseConfig::ReadDataTypeRules() {
  FILE* f = nullptr;
  // The clock is read before the file is opened, and the stamp is taken from the open file before
  // its content is read. The stamp thus belongs to the file actually read, not to whatever the
  // path names later.
  const struct timespec start = HL7FileStamp::Now();
  unsigned long r = OpenRuleFile("datatypes", &f);
  if (r != CErrorCode::ms_RETURN_NO_ERROR) return r;
  m_ReadStamps[0] = HL7FileStamp::Of(f, start);
  r = ReadDataTypeRules(f);
  std::fclose(f);
  return r;
}

unsigned long CHL7ParseConfig::ReadSegRules() {
  FILE* f = nullptr;
  const struct timespec start = HL7FileStamp::Now();
  unsigned long r = OpenRuleFile("segDefs", &f);
  if (r != CErrorCode::ms_RETURN_NO_ERROR) return r;
  m_ReadStamps[1] = HL7FileStamp::Of(f, start);
  r = ReadSegRules(f);
  std::fclose(f);
  return r;
}

unsigned long CHL7ParseConfig::ReadMsgRules() {
  FILE* f = nullptr;
  const struct timespec start = HL7FileStamp::Now();
  unsigned long r = OpenRuleFile("msgRules", &f);
  if (r != CErrorCode::ms_RETURN_NO_ERROR) return r;
  m_ReadStamps[2] = HL7FileStamp::Of(f, start);
  r = ReadMsgRules(f);
  std::fclose(f);
  return r;
}

// A block is a run of component lines followed by the name of the type they make up. The name is
// known only after its components, so the rule is built first and enters the map at the end.
unsigned long CHL7ParseConfig::ReadDataTypeRules(FILE* file) {
  ++m_dwGeneration;
  m_bStoreIsOneRead = false;
  if (file == nullptr) return CErrorCode::ms_ERROR_HL7_OPEN_FILE;
  for (;;) {
    CHL7TypeRule* rule = new CHL7TypeRule();
    unsigned long count = 0;
    for (;;) {
      int table = 0;
      char ext[5] = {0};
      char type[28] = {0};
      // The number at the start tells a component line from a name: on a name %d matches nothing
      // and the inner loop ends with the name still unread. For "136 - ID Yes/no" the table is
      // 136, the extended table 0, the type ID and the description "Yes/no".
      if (std::fscanf(file, "%d%4s%27s", &table, ext, type) < 1) break;
      char rest[64];
      ReadRest(file, rest, sizeof rest, "data-type");
      ++count;
      CHL7DataRule* data = new CHL7DataRule();
      data->SetComplex(!CHL7Facilitate::IsSimpleDataType(type));
      data->SetData(table > 0 ? static_cast<unsigned long>(table) : 0, TableNumber(ext), type, rest);
      rule->AddComponent(count, data);
    }
    char name[28] = {0};
    if (std::fscanf(file, "%27s", name) != 1) {
      delete rule;  // a block without name at the end of the file
      break;
    }
    rule->SetData(name, count);
    // The first definition of a name wins; emplace leaves the map alone for a duplicate, whose
    // rule is deleted here.
    if (!m_mapTypeRules.emplace(name, rule).second) delete rule;
  }
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// The layout is that of the data-type file: numbered field lines first, then the segment name that
// closes the block.
unsigned long CHL7ParseConfig::ReadSegRules(FILE* file) {
  ++m_dwGeneration;
  m_bStoreIsOneRead = false;
  if (file == nullptr) return CErrorCode::ms_ERROR_HL7_OPEN_FILE;
  for (;;) {
    CHL7SegRule* rule = new CHL7SegRule();
    unsigned long count = 0;
    for (;;) {
      int length = 0;
      char type[24] = {0};
      char opt[2] = {0};
      char rep[4] = {0};
      char table[5] = {0};
      if (std::fscanf(file, "%d%23s%1s%3s%4s", &length, type, opt, rep, table) < 1) break;
      char rest[80];
      ReadRest(file, rest, sizeof rest, "segment-definition");
      ++count;
      CHL7FieldRule* field = new CHL7FieldRule();
      // The pointer is resolved here and now, so the type must already be in the store; for an
      // unknown one it is null.
      if (!CHL7Facilitate::IsSimpleDataType(type)) field->SetTypeRule(GetTypeRule(type));
      unsigned long required = opt[0] == 'R' ? 1 : 0;
      unsigned long repetitions = 0;
      bool repeatable = false;
      // N gives one occurrence and Y up to 100. A number is taken as the limit itself, so "3"
      // gives 3 and marks the field repeatable. Anything else, such as a dash, leaves 0 and not
      // repeatable.
      if (rep[0] == 'N') {
        repetitions = 1;
      } else if (rep[0] == 'Y') {
        repetitions = 100;
        repeatable = true;
      } else if (std::isdigit(static_cast<unsigned char>(rep[0]))) {
        repetitions = std::strtoul(rep, nullptr, 10);
        repeatable = true;
      }
      field->SetData(length > 0 ? static_cast<unsigned long>(length) : 0, type, required, repetitions,
                     TableNumber(table), rest, repeatable);
      rule->AddField(count, field);
    }
    char name[4] = {0};
    if (std::fscanf(file, "%3s", name) != 1) {
      delete rule;
      break;
    }
    rule->SetData(name, count);
    // For a repeated segment name the first definition stays, as with data types.
    if (!m_mapSegRules.emplace(name, rule).second) delete rule;
  }
  return CErrorCode::ms_RETURN_NO_ERROR;
}

// Inside an open group the term becomes the group's next child; at the top level it takes the
// rule's next number. number therefore counts top-level terms only.
void CHL7ParseConfig::AddTerm(CHL7MSGRule* rule, unsigned long& number, CHL7MSGTerm* term, CHL7MSGTerm* current) {
  if (current != nullptr)
    current->LinkComplexMsgTerm(term);
  else
    rule->AddTerm(number++, term);
}

bool CHL7ParseConfig::HL7savLet(char* name, int* length, int c) {
  // The buffer in ReadMsgRules has one byte more than this limit, which leaves room for the
  // terminator. The false returned makes the caller give up the grammar.
  if (*length >= ms_MaxSegNameLength) {
    name[*length] = '\0';
    Note(stderr, "HL7 rules: segment name %s%c... longer than %d characters\n", name, c,
                 ms_MaxSegNameLength);
    return false;
  }
  name[(*length)++] = static_cast<char>(c);
  name[*length] = '\0';
  return true;
}

void CHL7ParseConfig::HL7savSeg(CHL7MSGRule* rule, unsigned long& number, char* name, int* length,
                                CHL7MSGTerm** current) {
  // Nothing may be pending, for example when a grammar starts with a separator, because the parser
  // starts out in the state for letters.
  if (*length == 0) return;
  name[*length] = '\0';
  // A name without a definition drops out of the grammar; the rest stands.
  if (CHL7SegRule* seg = GetSegRule(name)) AddTerm(rule, number, new CHL7MSGTerm(name, seg), *current);
  *length = 0;
  name[0] = '\0';
}

bool CHL7ParseConfig::HL7saveOptionRepeat(CHL7MSGRule* rule, unsigned long& number, char bracket,
                                          CHL7MSGTerm** current) {
  CHL7MSGTerm::SEGMENT_PROPERTY property;
  switch (bracket) {
    case '[': property = CHL7MSGTerm::OPTION; break;
    case '{': property = CHL7MSGTerm::REPEAT; break;
    case '<': property = CHL7MSGTerm::ANGLE; break;
    default: return true;  // "(" only groups the text; nothing is added
  }
  // The zero in the first slot is not counted, so the distance from it is the number of brackets
  // open now.
  if (m_pBracketTop - m_szBracketStack >= ms_MaxOpenBrackets) {
    Note(stderr, "HL7 rules: more than %d open brackets in %s\n", ms_MaxOpenBrackets,
                 rule->GetEventMsgName());
    return false;
  }
  // The group is linked to its parent before it is filled, so deleting the rule also frees groups
  // still open when parsing fails.
  CHL7MSGTerm* group = new CHL7MSGTerm(property);
  AddTerm(rule, number, group, *current);
  *current = group;
  *++m_pBracketTop = bracket;
  return true;
}

void CHL7ParseConfig::HL7saveClsEnd(CHL7MSGRule*, unsigned long&, char bracket, CHL7MSGTerm** current) {
  // A bracket that does not match the innermost open one is ignored and leaves that one open. In
  // "[PID}" the "[" is still on the stack at the end, and ReadMsgRules reports it as unmatched.
  if (m_pBracketTop == m_szBracketStack || *m_pBracketTop != Partner(bracket)) return;
  --m_pBracketTop;
  *current = (m_pBracketTop == m_szBracketStack || *current == nullptr) ? nullptr : (*current)->GetParent();
}

// Each line holds a message name, a colon and a grammar. With all segments defined,
// "MSH,{PID,[OBX]}" gives two top-level terms: MSH, and a repeated group whose children are PID
// and an optional group holding OBX.
unsigned long CHL7ParseConfig::ReadMsgRules(FILE* file) {
  ++m_dwGeneration;
  m_bStoreIsOneRead = false;
  if (file == nullptr) return CErrorCode::ms_ERROR_HL7_OPEN_FILE;
  for (;;) {
    char name[20] = {0};
    char colon = 0;
    char grammar[610] = {0};
    char eol = 0;
    // Three items are enough because the last line may lack its newline; eol then stays zero and
    // the line is accepted.
    if (std::fscanf(file, "%19[^:]%1c%609[^\n]%1c", name, &colon, grammar, &eol) < 3) break;
    // The character after the name is not a colon when the scan stopped at 19 characters. The line
    // is passed over without failing the read, but the diagnostic keeps the rules from being put
    // aside for reuse.
    if (colon != ':') {
      Note(stderr, "HL7 rules: message name %s... longer than 19 characters, line not read\n", name);
      continue;
    }
    // Here eol holds the 610th character of the grammar, so the rest of the line is eaten before
    // the next scan.
    if (eol != '\0' && eol != '\n') {
      Note(stderr, "HL7 rules: grammar of %s longer than 609 characters, line not read\n", name);
      int c;
      while ((c = std::fgetc(file)) != EOF && c != '\n') {}
      continue;
    }

    CHL7MSGRule* rule = new CHL7MSGRule();
    rule->SetEventMsgName(name);
    m_pBracketTop = m_szBracketStack;
    *m_pBracketTop = '\0';
    CHL7MSGTerm* current = nullptr;
    unsigned long number = 1;
    // state records the last character seen: 1 a letter or digit (also the start), 2 an opening
    // bracket, 3 a closing one, 4 a separator.
    int state = 1;
    char pending[ms_MaxSegNameLength + 1] = {0};
    int length = 0;
    bool failed = false;

    // Stopping at a carriage return lets files with CR LF line ends be read.
    for (const char* p = grammar; *p != '\0' && *p != '\r' && !failed; ++p) {
      int c = static_cast<unsigned char>(*p);
      if (std::isalnum(c)) {
        failed = !HL7savLet(pending, &length, c);
        state = 1;
      } else if (IsOpen(c)) {
        failed = !HL7saveOptionRepeat(rule, number, static_cast<char>(c), &current);
        state = 2;
      } else if (IsClose(c)) {
        // A closing bracket straight after an opening one, as in "[]", is an empty group and fails
        // the message.
        if (state == 2) {
          Note(stderr, "ERROR messing seg\n");
          failed = true;
        } else {
          // A pending name is saved at a closing bracket or a separator, and before the group
          // closes, so that it still becomes a child of that group.
          if (state == 1) HL7savSeg(rule, number, pending, &length, &current);
          HL7saveClsEnd(rule, number, static_cast<char>(c), &current);
          state = 3;
        }
      } else if (IsSeparator(c)) {
        if (state == 1) HL7savSeg(rule, number, pending, &length, &current);
        state = 4;
      } else {
        // state only selects the extra text for standard output; the message fails in every case.
        switch (state) {
          case 2: Note(stdout, "Bad char1 \r\n"); break;
          case 3: Note(stdout, "Bad char2 \r\n"); break;
          case 4: Note(stdout, "Bad char3: (%d)\r\n", c); break;
          default: break;
        }
        std::fflush(stdout);
        Note(stderr, "Bad char %c (%d)\n", c, c);
        failed = true;
      }
    }
    if (!failed && m_pBracketTop != m_szBracketStack) {
      Note(stdout, "unmatched paren \r\n");
      std::fflush(stdout);
      Note(stderr, "unmatched paren. %c in %s\n", *m_pBracketTop, name);
      failed = true;
    }
    m_pBracketTop = m_szBracketStack;
    if (failed) {
      // One bad grammar ends the reading of the file. Messages read before it stay in the store.
      delete rule;
      return CErrorCode::ms_ERROR_HL7_INIT;
    }
    if (!m_mapMsgRules.emplace(name, rule).second) delete rule;
  }
  return CErrorCode::ms_RETURN_NO_ERROR;
}

CHL7TypeRule* CHL7ParseConfig::GetTypeRule(std::string name) {
  auto it = m_mapTypeRules.find(name);
  return it == m_mapTypeRules.end() ? nullptr : it->second;
}

// The rule returned still belongs to the store; callers must not delete it.
CHL7SegRule* CHL7ParseConfig::GetSegRule(std::string name) {
  auto it = m_mapSegRules.find(name);
  return it == m_mapSegRules.end() ? nullptr : it->second;
}

CHL7MSGRule* CHL7ParseConfig::GetMsgRule(const char* name) {
  if (name == nullptr) return nullptr;
  auto it = m_mapMsgRules.find(name);
  return it == m_mapMsgRules.end() ? nullptr : it->second;
}

// m_dwGeneration rises here and on each read, so a changed value means that rules looked up
// earlier may be gone.
void CHL7ParseConfig::ClearMap() {
  ++m_dwGeneration;
  // The rules of one clean read are put aside rather than destroyed: the next
  // read takes them back when none of the three files has changed since.
  if (m_bStoreIsOneRead) {
    // The older kept set must be deleted before the swap; otherwise its rules would land in the
    // live maps.
    DropKept();
    SwapKept();
    for (int k = 0; k < 3; ++k) m_KeptStamps[k] = m_ReadStamps[k];
    m_bHaveKept = true;
    m_bStoreIsOneRead = false;
  }
  // After the swap the live maps are empty and this does nothing; it deletes the rules of a store
  // that was not one clean read.
  DeleteRules(m_mapMsgRules, m_mapSegRules, m_mapTypeRules);
}
