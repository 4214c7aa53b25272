/*
 * Fills three kinds of XML report by steering each report's parser through the loaded document and
 * writing attributes where it stops. Two techniques are used: SetChildValues overwrites elements
 * the template already has, while AppendAt, AppendObservation and AddLeaf create new ones, so
 * repeating an appending setter adds a second set. The parser's current position is state shared
 * by the setters of one report. Most setters begin with a move from an absolute path, but the
 * observation setters first try the place where the previous call stopped. In the OBS.R03 report
 * the patient setter has to run before observations unless the template already holds a PT.
 */
#include "ExportReports.h"

#include <initializer_list>
#include <utility>

#include "HL7MsgDeal.h"

namespace database {

namespace {

// Every text goes in as a UTF-8 document can hold it (CHL7MsgDeal::EscapeForXml):
// a record another program stored may hold bytes of no character, which
// would leave the report no XML at all.

// Writes "V" of the element's children by position; an empty text or a
// missing child leaves that position alone.
void SetChildValues(YOZ::CTinyXmlParser* p, const std::string& path, int first,
                    std::initializer_list<std::string> values) {
  if (!p->MoveToPath(path)) return;
  // The index advances for skipped values too, so a gap never shifts later texts: with first 0,
  // {"", "x"} leaves child 0 as it was and writes "x" to child 1.
  int index = first;
  for (const std::string& v : values) {
    if (!v.empty() && p->MoveToChild(index)) {
      p->SetAttribute("V", CHL7MsgDeal::EscapeForXml(v));
      // Climbs back only after a successful descent; climbing after a failed one would leave the
      // element at path, and later indexes would count another element's children.
      p->MoveToParent();
    }
    ++index;
  }
}

// Appends tag below the element at path and leaves the parser on it.
bool AppendAt(YOZ::CTinyXmlParser* p, const std::string& path, const std::string& tag) {
  // The short circuit matters: with the path missing, adding anyway would put the tag under
  // whatever element the parser was on.
  return p->MoveToPath(path) && p->AddChildNode(tag);
}

// Adds a child of the current element with the given attributes and comes back.
void AddLeaf(YOZ::CTinyXmlParser* p, const std::string& tag,
             std::initializer_list<std::pair<const char*, std::string>> attributes) {
  if (!p->AddChildNode(tag)) return;
  for (const auto& a : attributes) p->SetAttribute(a.first, CHL7MsgDeal::EscapeForXml(a.second));
  p->MoveToParent();
}

// Appends "OBS" to the element an observation goes into and leaves the parser
// on it. After the first observation the parser is back on that element, so
// the following ones need no search.
bool AppendObservation(YOZ::CTinyXmlParser* p, const char* tag, const char* path) {
  // Only the tag name is compared, not the whole path. A parser standing on a PT therefore adds to
  // that very PT, even if the path search would find another.
  if (p->GetNodeTag() != tag && !p->MoveToPath(path)) return false;
  return p->AddChildNode("OBS");
}

}  // namespace

SampleExportReport::SampleExportReport() : _m_pParser(new YOZ::CTinyXmlParser('/')) {}
// Ends the life of the document as well, so a pointer obtained from GetParser must not be used
// after this.
SampleExportReport::~SampleExportReport() { delete _m_pParser; }

int SampleExportReport::SetHDRData(std::string a, std::string b, std::string c) {
  SetChildValues(_m_pParser, "OBS.R01/HDR", 0, {a, b, c});
  return 0;
}

// Starts at child 1, so a to d go to children 1 to 4 and child 0 keeps what the template gave it.
int SampleExportReport::SetSVCData(std::string a, std::string b, std::string c, std::string d) {
  SetChildValues(_m_pParser, "OBS.R01/SVC", 1, {a, b, c, d});
  return 0;
}

int SampleExportReport::SetPTData(std::string a, std::string b) {
  SetChildValues(_m_pParser, "OBS.R01/SVC/PT", 0, {a, b});
  return 0;
}

int SampleExportReport::SetSPCData(std::string a, std::string b) {
  SetChildValues(_m_pParser, "OBS.R01/SVC/SPC", 0, {a, b});
  return 0;
}

int SampleExportReport::SetOPRData(std::string a) {
  SetChildValues(_m_pParser, "OBS.R01/SVC/OPR", 0, {a});
  return 0;
}

// Has the same effect as the two-argument form with an empty second text.
int SampleExportReport::SetPTData(std::string a) {
  SetChildValues(_m_pParser, "OBS.R01/SVC/PT", 0, {a});
  return 0;
}

int SampleExportReport::SetOBSData(std::string name, std::string value, std::string unit, std::string method,
                                   std::string qualitative, std::string interpretation, std::string normal,
                                   std::string critical) {
  YOZ::CTinyXmlParser* p = _m_pParser;
  if (!AppendObservation(p, "PT", "OBS.R01/SVC/PT")) return 0;
  if (!name.empty()) AddLeaf(p, "OBS.observation_id", {{"V", "2703-7"}, {"SN", "LN"}, {"DN", name}});
  // The unit travels only with a value or a limit; given alone it is dropped.
  if (!value.empty()) AddLeaf(p, "OBS.value", {{"V", value}, {"U", unit}});
  if (!method.empty()) AddLeaf(p, "OBS.method_cd", {{"V", method}});
  if (!qualitative.empty()) AddLeaf(p, "OBS.qualitative_value", {{"V", qualitative}});
  if (!interpretation.empty()) AddLeaf(p, "OBS.interpretation_cd", {{"V", interpretation}});
  if (!normal.empty()) AddLeaf(p, "OBS.normal_lo-hi_limit", {{"V", normal}, {"U", unit}});
  if (!critical.empty()) AddLeaf(p, "OBS.critical_lo-hi_limit", {{"V", critical}, {"U", unit}});
  // Steps from OBS back to PT, which lets the next observation pass the tag check without a path
  // search.
  p->MoveToParent();
  return 0;
}

QCExportReport::QCExportReport() : _m_pParser(new YOZ::CTinyXmlParser('/')) {}
QCExportReport::~QCExportReport() { delete _m_pParser; }

int QCExportReport::SetHDRData(std::string a, std::string b, std::string c) {
  SetChildValues(_m_pParser, "OBS.R02/HDR", 0, {a, b, c});
  return 0;
}

// Counts from child 0, unlike the patient report's setter, which starts at child 1.
int QCExportReport::SetSVCData(std::string a, std::string b, std::string c, std::string d, std::string e) {
  SetChildValues(_m_pParser, "OBS.R02/SVC", 0, {a, b, c, d, e});
  return 0;
}

int QCExportReport::SetOPRData(std::string op) {
  SetChildValues(_m_pParser, "OBS.R02/SVC/OPR", 0, {op});
  return 0;
}

// Leaves the parser on CTC, so an observation set straight afterwards is added there without a
// search.
int QCExportReport::SetCTCData(std::string name, std::string lot, std::string level, std::string qcid) {
  YOZ::CTinyXmlParser* p = _m_pParser;
  if (!p->MoveToPath("OBS.R02/SVC/CTC")) return 0;
  if (!name.empty()) AddLeaf(p, "CTC.name", {{"V", name}});
  if (!lot.empty()) AddLeaf(p, "CTC.lot_number", {{"V", lot}});
  if (!level.empty()) AddLeaf(p, "CTC.level_cd", {{"V", level}});
  if (!qcid.empty()) AddLeaf(p, "CTC.QCID", {{"V", qcid}});
  return 0;
}

int QCExportReport::SetOBSData(std::string name, std::string value, std::string unit, std::string qualitative,
                               std::string interpretation, std::string normal) {
  YOZ::CTinyXmlParser* p = _m_pParser;
  if (!AppendObservation(p, "CTC", "OBS.R02/SVC/CTC")) return 0;
  AddLeaf(p, "OBS.observation_id", {{"V", "2703-7"}, {"SN", "LN"}, {"DN", name}});
  if (!value.empty()) AddLeaf(p, "OBS.value", {{"V", value}, {"U", unit}});
  if (!qualitative.empty()) AddLeaf(p, "OBS.qualitative_value", {{"V", qualitative}});
  if (!interpretation.empty()) AddLeaf(p, "OBS.interpretation_cd", {{"V", interpretation}});
  if (!normal.empty()) AddLeaf(p, "OBS.normal_lo-hi_limit", {{"V", normal}, {"U", unit}});
  p->MoveToParent();
  return 0;
}

RThreeExportReport::RThreeExportReport() : _m_pParser(new YOZ::CTinyXmlParser('/')) {}
RThreeExportReport::~RThreeExportReport() { delete _m_pParser; }

int RThreeExportReport::SetHDRData(std::string a, std::string b, std::string c) {
  SetChildValues(_m_pParser, "OBS.R03/HDR", 0, {a, b, c});
  return 0;
}

int RThreeExportReport::SetSVCData(std::string a, std::string b, std::string c, std::string d, std::string e,
                                   std::string err) {
  SetChildValues(_m_pParser, "OBS.R03/SVC", 0, {a, b, c, d, e});
  // The path is checked again because SetChildValues does not report a failed move; without the
  // check the error leaf could land under an unrelated element. Adding it after the five values
  // keeps it from taking one of their positions in this call.
  if (!err.empty() && _m_pParser->MoveToPath("OBS.R03/SVC")) AddLeaf(_m_pParser, "SVC.err_cd", {{"V", err}});
  return 0;
}

// Stays on the new PT, so observations set directly afterwards go into this patient group. Each
// call adds another PT.
int RThreeExportReport::SetPTData(std::string id, std::string gender, std::string birth) {
  YOZ::CTinyXmlParser* p = _m_pParser;
  if (!AppendAt(p, "OBS.R03/SVC", "PT")) return 0;
  if (!id.empty()) AddLeaf(p, "PT.patient_id", {{"V", id}});
  if (!gender.empty()) AddLeaf(p, "PT.gender_cd", {{"V", gender}});
  if (!birth.empty()) AddLeaf(p, "PT.DateOfBirth", {{"V", birth}});
  return 0;
}

int RThreeExportReport::SetOBSData(std::string name, std::string value, std::string unit, std::string status) {
  YOZ::CTinyXmlParser* p = _m_pParser;
  if (!AppendObservation(p, "PT", "OBS.R03/SVC/PT")) return 0;
  AddLeaf(p, "OBS.observation_id", {{"V", "2703-7"}, {"SN", "LN"}, {"DN", name}});
  AddLeaf(p, "OBS.value", {{"V", value}, {"U", unit}});
  AddLeaf(p, "OBS.status_cd", {{"V", status}});
  p->MoveToParent();
  return 0;
}

// Leaves the parser on OPR when a group was added, so a following observation has to find its PT
// by path again.
int RThreeExportReport::SetOPRData(std::string op) {
  if (op.empty()) return 0;
  if (AppendAt(_m_pParser, "OBS.R03/SVC", "OPR")) AddLeaf(_m_pParser, "OPR.operator_id", {{"V", op}});
  return 0;
}

int RThreeExportReport::SetSPCData(std::string id, std::string type) {
  YOZ::CTinyXmlParser* p = _m_pParser;
  // Tested before the group is appended, so no empty SPC is left in the document.
  if (id.empty() && type.empty()) return 0;
  if (!AppendAt(p, "OBS.R03/SVC", "SPC")) return 0;
  if (!id.empty()) AddLeaf(p, "SPC.specimen_id", {{"V", id}});
  if (!type.empty()) AddLeaf(p, "SPC.type_cd", {{"V", type}});
  return 0;
}

}  // namespace database
