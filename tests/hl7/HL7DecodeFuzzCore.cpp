/*
 * Builds a small grammar once in the shared rule configuration, then puts each input through a new
 * message: read by one of four readers, written back as ER7 and as XML, and deleted. Broken checks
 * abort, so a fuzzer reports them like a crash. The grammar is loaded on the first call only, so
 * nothing else in the process may clear that configuration between calls.
 */
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "HL7FuzzCore.h"
#include "HL7Msg.h"
#include "HL7Rules.h"

namespace hl7test {

namespace {

const char* kTypes =
    "76 - ID type\n3 - ID trigger\n354 - ID structure\nMSG\n"
    "0 - ST first\n0 - ST second\n0 - ST third\nXX3\n"
    "0 - XX3 inner\n0 - ST plain\nHAS\n";
// The name of a segment comes after its fields. DEC mixes a type with inner parts, repeating
// fields and a nested type, HAS holding XX3, to reach the deeper splitting levels.
const char* kSegs =
    "4 ST R N - encoding\n20 ST O N - app\n20 ST O N - facility\n20 ST O N - app\n20 ST O N - facility\n"
    "26 TS R N - time\n40 ST O N - security\n15 MSG R N - type\n20 ST R N - control id\n1 ID R N - processing\n"
    "8 ST R N - version\nMSH\n"
    "20 XX3 O N - three\n20 ST O Y - repeats\n40 HAS O N - subcomponents\n10 ST O N - plain\n"
    "60 XX3 O Y - repeated three\nDEC\n"
    "10 ST O N - one\n10 HAS O N - two\nREQ\n";
// DEC appears at two depths, directly in the outer group and again under REQ, so a received DEC
// has more than one possible place.
const char* kMsgs = "FUZ:MSH {[DEC] {REQ {[DEC]}}} \n";

void Load() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  CHL7ParseConfig* cfg = CHL7ParseConfig::GetInstance();
  cfg->ClearMap();
  auto read = [](const char* text, unsigned long (CHL7ParseConfig::*reader)(FILE*)) {
    // The stream reads straight from this buffer, so the copy must live until fclose.
    std::string copy(text);
    FILE* f = ::fmemopen(&copy[0], copy.size(), "r");
    (CHL7ParseConfig::GetInstance()->*reader)(f);
    std::fclose(f);
  };
  // Segment lines refer to types and the message line refers to segments, so the texts are read in
  // that order.
  read(kTypes, &CHL7ParseConfig::ReadDataTypeRules);
  read(kSegs, &CHL7ParseConfig::ReadSegRules);
  read(kMsgs, &CHL7ParseConfig::ReadMsgRules);
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "HL7 decode invariant broken: %s\n", what);
  std::abort();
}

}  // namespace

int DecodeFuzzOne(const std::uint8_t* data, std::size_t size) {
  Load();
  if (size == 0) return 0;
  // A first byte of '1' is 49, and 49 % 4 = 1 picks the grammar-order ER7 reader.
  int mode = data[0] % 4;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  CHL7Msg* msg = CHL7MsgFactory::GetInstance()->CreateHL7Msg("FUZ");
  Check(msg != nullptr, "fixed rules build a message");
  if (mode < 2) {
    text += '\r';
    char* begin = &text[0];
    char* cursor = begin;
    // This points at the added '\r', not past it, so a fully read text leaves the cursor at end +
    // 1.
    char* end = &text[text.size() - 1];
    unsigned long left = text.size();
    if (mode == 0)
      msg->HL7ParseMsg(cursor, end, left);
    else
      msg->HL7ParseMsgByRule(cursor, end, left);
    Check(cursor >= begin && cursor <= end + 1, "cursor inside the text");
    Check(left == text.size() - static_cast<unsigned long>(cursor - begin), "count left follows the cursor");
    std::string type;
    CHL7MsgDeal::HL7GetMsgType(begin, end, type);
    Check(type.size() <= text.size(), "type taken from the text");
  } else {
    // Text without any element gives a null root, which is handed to the reader as it is.
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    std::string name;
    CHL7MsgDeal::GetMsgNameFromXML(&doc, name);
    if (mode == 2)
      msg->ParseHL7XMLMsg(doc.FirstChildElement());
    else
      msg->ParseHL7XMLMsgByRule(doc.FirstChildElement());
  }
  std::string out;
  Check(msg->EncodeToString(out) == CErrorCode::ms_RETURN_NO_ERROR, "filled message writes its measured length");
  TiXmlElement root("FUZ");
  msg->EncodeHL7XMLMsg(&root);
  delete msg;
  return 0;
}

}  // namespace hl7test
