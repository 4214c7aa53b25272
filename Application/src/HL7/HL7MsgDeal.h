// The cursor and separator scans over ER7 text and the element lookups over
// the XML form, shared by the field level and the message level below both.
#pragma once

#include <string>

class TiXmlDocument;
class TiXmlNode;

// Separators are fixed: carriage return ends a segment, "|" a field, "~" a
// repetition, "^" a component, "&" a subcomponent. A scan given an end never
// answers beyond it.
class CHL7MsgDeal {
 public:
  virtual ~CHL7MsgDeal() {}
  static unsigned long HL7PoolToBuf(char*& cursor, const char* source, unsigned long n);
  static unsigned long HL7FlowCursor(char*& cursor, unsigned long& left, unsigned long n);
  // The character sets a message names in its header (MSH-18), by the bytes
  // they cannot carry: UTF-8 ("UNICODE UTF-8", what the result messages
  // name) none but those of no well-formed UTF-8 character; the default set,
  // 7-bit ASCII (MSH-18 empty or "ASCII"), none from 0x80 up; of any other
  // set the message is left to know its bytes.
  enum class CharSet { Utf8, Ascii, Other };
  static CharSet CharSetOf(const std::string& msh18);
  // A text as a field carries it: the separators, the escape character,
  // line ends and the frame's bytes as escape sequences (\F\ \S\ \R\ \T\ \E\,
  // \X0D\ \X0A\, \X0B\ \X1C\), so no byte of it can end a field, a
  // component, the segment or the frame; and each byte the message's
  // character set cannot carry as \Xhh\, so a strict reader can decode the
  // message (such a byte comes only from a database another program wrote).
  static std::string EscapeText(const std::string& text, CharSet set = CharSet::Utf8);
  // A text as an XML report (UTF-8) holds it: each byte of no character XML
  // allows (a byte of no UTF-8 character, a control character other than tab
  // and line ends, U+FFFE, U+FFFF) as \Xhh\, as a message writes a byte its
  // character set cannot carry; the rest as it stands, for the XML writer to
  // escape its markup.
  static std::string EscapeForXml(const std::string& text);
  // The text a field's bytes stand for: the sequences above and hexadecimal
  // ones read back; any other sequence is kept as it stands.
  static std::string UnescapeText(const std::string& er7);
  static char* GetNextSegSep(char* text, char* end);
  static char* GetNextFieldSep(char* text, char* segEnd);
  static char* GetNextRepFieldSep(char* text, char* segEnd, char* fieldEnd);
  static char* GetNextComSep(char* text, char* segEnd, char* fieldEnd, char* repEnd);
  static char* GetNextSubComSep(char* text, char* segEnd, char* fieldEnd, char* repEnd, char* comEnd);
  static int Find(char* begin, char* end, char c);
  static int ParseSegName(const char* text, char* name);
  static bool IsCompleteSeg(char* text, char* end);
  // The type field of a received header ("ORU^R01"), appended to type.
  static unsigned long HL7GetMsgType(char* text, char* end, std::string& type);
  // Appends the text between the eighth and the ninth "|" of the header.
  static unsigned long GetEventType(char* text, std::string& type);
  static TiXmlNode* GetXMLElement(TiXmlNode* node, unsigned long& index);
  static unsigned long GetXMLElementSequence(TiXmlNode* element);
  static unsigned long GetXMLSegElementSequence(TiXmlNode* element, char* segName);
  static unsigned long GetMsgNameFromXML(TiXmlDocument* document, std::string& name);
};
