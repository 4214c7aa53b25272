// The item interface between the system and the HL7 engine: the content of one
// message as numbered items in one process-wide record, the message built from
// it (ORU^R01 or ACK) and, for received text, the record filled from a message.
// This is the least form the socket layer needs; the result export completes it.
#pragma once

#include <mutex>
#include <string>

class CPOCTSampleInfo {
 public:
  void SetItem(unsigned long id, const char* text);
  std::string GetItem(unsigned long id) const;

  std::string m_strMsgType;
  std::string m_strPatientName;
  std::string m_strPatientID;
  std::string m_strPatientSex;
  int m_iAckCode = 0;
  std::string m_strAckControlID;
};

extern CPOCTSampleInfo* g_POCTExamInfo;

// True when the rules and the code tables were both read.
int HL7Init();
unsigned long GetErrorCode();
unsigned long SetItemValueContent(unsigned long id, const char* text);
// Copies the item's text with its NUL when buffer is not null; its length.
unsigned long GetItemValueContent(unsigned long id, char* buffer);
// The ER7 text (type 0) of the message the record names; a null buffer only
// measures. A call with a buffer releases the rules. 0x10000 on failure.
unsigned long EncodeHL7Mes(char* buffer, short type);
// Reads received ER7 text (type 0) into the record: 0 only when it was read.
// Reads the rules first when none are loaded (an encode released them).
unsigned long DecodeHL7Mes(char* text, short type);

// Held around building or reading a message: the record, the header settings
// and the rule store are process-wide and not safe for concurrent use.
std::mutex& HL7ExportMutex();
