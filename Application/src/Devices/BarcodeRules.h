// The barcode rules as a pure unit over bytes: given the pending scan request
// (requester, kind) and one scanned text, what is stored in the instrument-state
// document and which bus messages follow. The scanner modules only apply the
// outcome. Barcodes are outside input: they are only ever stored as element
// text or posted as payloads here, never used in SQL, a command line or a path.
// Every text stored is printable, so the document it goes to always reads back.
#pragma once

#include <string>
#include <vector>

namespace device {
namespace barcode {

// Requesters (byte 0 of a scan request).
enum Requester : unsigned char {
  REQ_NONE = 0,  // log-in and service screens, calibrant-pack change
  REQ_SAMPLE = 1,
  REQ_LIQUID_QC = 2,
  REQ_CALVER = 3,
  REQ_PROFICIENCY = 4,
  REQ_EXT_SIMULATOR = 5,
  REQ_LIQUID_QC_HCT = 7,
  REQ_CALVER_HCT = 8,
  REQ_DEMO = 10,
};

// Barcode kinds (byte 1 of a scan request).
enum Kind : unsigned char {
  KIND_NONE = 0,
  KIND_CARTRIDGE = 1,
  KIND_CALI_PACK = 2,
  KIND_QC_BLOOD_GAS = 3,
  KIND_QC_HCT = 4,
  KIND_EXT_SIMULATOR = 5,
  KIND_PATIENT_ID = 6,
  KIND_OPERATOR_ID = 7,
  KIND_QC_BATCH = 8,
  KIND_SAMPLE_ID = 9,
  KIND_SYSTEM_ID = 10,
  KIND_CALIBRATION_DATA = 11,
  KIND_BIRTH_DATE = 12,
};

// A MECARD name is read through 64 two-byte units and kept in 99 bytes of UTF-8.
constexpr int kMecardUnits = 64;
constexpr int kMecardUtf8Max = 99;

struct Post {
  int id;
  bool hasPayload;
  std::string payload;  // raw bytes; a text payload ends with its NUL
};

struct Store {
  std::string path;  // element path in SampleData
  std::string value;
};

struct Outcome {
  std::vector<Store> stores;  // written with saving suspended, then saved once
  std::vector<Post> posts;    // posted after the stores, in order
};

// The kind a barcode of n characters would be (refusal payloads).
unsigned char KindOfLength(int n);
// True when n characters is a length of the kind.
bool LengthValid(unsigned char kind, int n);
// The mod-10 check digit over the first n characters (bytes taken unsigned,
// the running sum wrapping as an unsigned byte).
bool CheckSumValid(const unsigned char* text, int n);
// What can be a proficiency sample's lot: 1 to 16 decimal digits.
bool CanBeLot(const std::string& text);
// Converts the name of a "MECARD:N:" text (length = characters + 1) to UTF-8
// in out (room for kMecardUtf8Max + 1 bytes), NUL-ended; returns the byte
// count without the NUL. The name ends at the first ";;" or at the text's end;
// it is cut at kMecardUnits code points and at a character boundary within
// kMecardUtf8Max bytes.
int MecardNameToUtf8(char* out, const char* text, int length);

// Applies the rules to one barcode: text holds `length - 1` characters (the
// text may hold any bytes; a NUL is not required after them). The pending kind
// is cleared by the caller whatever the outcome. With no request pending, a
// test card's, a calibrant pack's or a control material's code is refused as
// {its kind, none} (the screen tells what to tap first), any other text
// without a payload. Under the lot scan only what can be a lot is taken;
// anything else is refused as {its kind, lot}.
Outcome Analyze(unsigned char requester, unsigned char kind, const char* text, int length);

}  // namespace barcode
}  // namespace device
