// Result codes of the HL7 engine and the coded values it writes through the code
// tables. Every operation of the engine returns one of the CErrorCode values; 0 is
// success. INIT and UNKNOWN share one value on purpose: callers downstream only
// ever test against zero, and received acknowledgements carry the shared number.
#pragma once

class CErrorCode {
 public:
  static constexpr unsigned long ms_RETURN_NO_ERROR = 0;
  static constexpr unsigned long ms_ERROR_HL7_INIT = 0x10000;
  static constexpr unsigned long ms_ERROR_HL7_UNKNOWN = 0x10000;
  static constexpr unsigned long ms_ERROR_HL7_OPEN_FILE = 0x10002;
  static constexpr unsigned long ms_ERROR_HL7_SET_STRING = 0x10003;
  static constexpr unsigned long ms_ERROR_HL7_SET_MSH_1_2 = 0x10004;
  static constexpr unsigned long ms_ERROR_HL7_SET_OVER_FIELD_NUMBER = 0x10005;
  static constexpr unsigned long ms_ERROR_HL7_SET_OVER_FIELD_LENGTH = 0x10006;
  static constexpr unsigned long ms_ERROR_HL7_SET_WRONG_FIELD_NUMBER = 0x10007;
  static constexpr unsigned long ms_ERROR_HL7_SET_WRONG_REPEAT_NUMBER = 0x10008;
  static constexpr unsigned long ms_ERROR_HL7_SET_OVER_REPEAT_NUMBER = 0x10009;
  static constexpr unsigned long ms_ERROR_HL7_SET_WRONG_COMP_NUMBER = 0x1000A;
  static constexpr unsigned long ms_ERROR_HL7_SET_OVER_COMP_NUMBER = 0x1000B;
  static constexpr unsigned long ms_ERROR_HL7_SET_WRONG_SUBCOMP_NUMBER = 0x1000C;
  static constexpr unsigned long ms_ERROR_HL7_SET_OVER_SUBCOMP_NUMBER = 0x1000D;
  static constexpr unsigned long ms_ERROR_HL7_SET_ENCODE_VALUE_ERROR = 0x1000E;
  static constexpr unsigned long ms_ERROR_HL7_CREATE_TABLE = 0x1000F;
  static constexpr unsigned long ms_ERROR_HL7_CREATE_TABLE_REPEATE = 0x10010;
  static constexpr unsigned long ms_ERROR_HL7_SET_INVALID_FIELD = 0x10011;
  static constexpr unsigned long ms_ERROR_HL7_HAVE_NO_TABLE = 0x10012;
  static constexpr unsigned long ms_ERROR_HL7_TABLE_NO_LOAD = 0x10013;
  static constexpr unsigned long ms_ERROR_HL7_VALUE_NO_ENCODED = 0x10014;
  static constexpr unsigned long ms_ERROR_HL7_LACK_FIELD_LENGTH = 0x10015;
  static constexpr unsigned long ms_ERROR_HL7_SET_COMLEX_SEG = 0x10016;
  static constexpr unsigned long ms_ERROR_HL7_SET_NON_REPEAT_FIELD = 0x10017;
  static constexpr unsigned long ms_ERROR_HL7_FIELD_TYPE_ERROR = 0x10018;
  static constexpr unsigned long ms_ERROR_HL7_PARSE_NO_COMPLETE = 0x10032;
  static constexpr unsigned long ms_ERROR_HL7_PARSE_OPTION_SEG_IGNORE = 0x10033;
  static constexpr unsigned long ms_ERROR_HL7_PARSE_MSG_NAME_FROM_XML = 0x10034;
  static constexpr unsigned long ms_ERROR_HL7_PARSE_MSG_ERROR = 0x10035;
  static constexpr unsigned long ms_ERROR_HL7_READ_HL7_TABLE = 0x10050;
  static constexpr unsigned long ms_ERROR_HL7_VERSION_NO_MATCH = 0x1005A;
  static constexpr unsigned long ms_ERROR_HL7_PARA_ERROR = 0x10064;
  static constexpr unsigned long ms_ERROR_HL7_MALLOC_HEAP_MEM = 0x10065;
};

// Coded values: the upper 16 bits name the kind, the lower 16 bits the entry. The
// code-table files pair each value in use with the code text sent on the wire.
class CTagValue {
 public:
  // Processing id (header field 10).
  static constexpr unsigned long ms_TAG_HL7_PROCESS_DEBUG = 0x7ED0000;
  static constexpr unsigned long ms_TAG_HL7_PROCESS_PRODUCT = 0x7ED0001;
  static constexpr unsigned long ms_TAG_HL7_PROCESS_TRAINING = 0x7ED0002;
  // Acknowledgement codes (MSA-1).
  static constexpr unsigned long ms_TAG_HL7_ACK_CODE_AA = 0x7DC0000;
  static constexpr unsigned long ms_TAG_HL7_ACK_CODE_AE = 0x7DC0001;
  static constexpr unsigned long ms_TAG_HL7_ACK_CODE_AR = 0x7DC0002;
  static constexpr unsigned long ms_TAG_HL7_ACK_CODE_CA = 0x7DC0003;
  static constexpr unsigned long ms_TAG_HL7_ACK_CODE_CE = 0x7DC0004;
  static constexpr unsigned long ms_TAG_HL7_ACK_CODE_CR = 0x7DC0005;
  // An observation carrying an embedded document.
  static constexpr unsigned long ms_TAG_HL7_DATA_TYPE_AP = 0x7D80000;
  static constexpr unsigned long ms_TAG_HL7_GRAPH_TYPE_PDF = 0x7D90010;
  static constexpr unsigned long ms_TAG_HL7_VALUE_RP = 0x7E2000D;
  static constexpr unsigned long ms_TAG_HL7_OBSERVER_RESULT_F = 0x7E50002;
};
