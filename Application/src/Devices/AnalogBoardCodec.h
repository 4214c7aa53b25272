// Byte-level codecs of the measuring-board link: the command frames the
// application sends and the decoding of the board's reports. Pure functions over
// bytes, so the link's wire format can be checked without a port or a bus.
//
// The board is an outside peer: every decoder reads only the bytes it was given.
// A field that lies beyond the received data is reported absent and is never
// read. Every text made from its bytes is printable: a byte that would give a
// control or malformed character is written as its two hexadecimal digits.
#pragma once

#include <ctime>
#include <string>

namespace device {
namespace analog {

// Source tag of every frame the application sends to the board.
constexpr unsigned char kAppTag = 0x12;
// Source tags of board frames: reports for us, data for the PC tool.
constexpr unsigned char kBoardTag = 0x34;
constexpr unsigned char kToolTag = 0x35;
// The length byte counts tag + command + payload, so the payload is bounded.
constexpr int kMaxCommandPayload = 253;
constexpr int kLongCartridgeChars = 282;
constexpr int kLongCartridgePayload = 147;
// Text stored for a value the board reported as invalid or out of range.
extern const char* const kInvalidResultText;

// --- command frames ------------------------------------------------------

// 55 A5 (n + 2) 12 code payload CRC. Returns the frame length n + 6, or -1
// when n is negative, above kMaxCommandPayload or the output is too small.
int BuildCommandFrame(unsigned char code, const unsigned char* payload, int n,
                      unsigned char* out, int outCapacity);

// Four-bit value of one barcode character: 'A'..'F' are 10..15, anything else
// its own low four bits (lower-case letters are not hexadecimal here).
unsigned char BarcodeNibble(char c);
// Packs count characters two to a byte, even index in the low half. Returns the
// byte count (count + 1) / 2.
int PackBarcodeChars(const char* text, int count, unsigned char* out);
// Payload of a barcode command: the scanned text without its last character
// (the check digit) packed; L / 2 bytes, 0 for an empty text.
int BarcodeCommandPayload(const char* text, int length, unsigned char* out);
// Payload of the long cartridge code (282 characters): 147 bytes, characters
// 0..268 packed, 269..280 copied unchanged, the check digit dropped. Returns
// 147, or 0 for an empty text.
int LongCartridgePayload(const char* text, int length, unsigned char* out);

// Measure type command 0x01: type (9 goes out as 0), year - 2000, month, day.
void MeasureTypePayload(int type, const struct tm& local, unsigned char out[4]);
// System time command 0x70: year low, year high, month, day, hour, min, sec.
void SystemTimePayload(const struct tm& local, unsigned char out[7]);
// Sample ID command 0x11 from the text YYYYMMDDnnn: year low/high, month, day,
// number low/high. Digits missing from a short text count as 0.
void SampleIdPayload(const std::string& id, unsigned char out[6]);

// IEEE-754 single, least significant byte first, with no alignment needs.
void PutFloatLE(float v, unsigned char* out);
float GetFloatLE(const unsigned char* in);
int GetInt32LE(const unsigned char* in);
unsigned GetU16LE(const unsigned char* in);

// --- reports ---------------------------------------------------------------

// Validity of a real of a result report: (-10005, -9995) exclusive and
// anything beyond +-20000 are invalid.
bool ResultValueValid(float v);
// The stored text of a result value: fmt of the value, or kInvalidResultText.
std::string ResultText(float v, const char* fmt);

// 0x8A calibrant-pack information.
struct CalPackInfo {
  int code = 0;       // bits 0-3 of byte 0
  int uses = 0;       // 100, 50, 25 or 0 by code
  int remainDay = 0;  // days left, or 0
  int openMaxDays = 0;
};
// Absent fields (a report shorter than 5 bytes) count as 0.
CalPackInfo DecodeCalPack(const unsigned char* d, int n);

// 0x8B cartridge information.
struct CartridgeInfo {
  bool hasType = false, hasRemainDay = false, hasManufacturer = false;
  int type = 0;
  int remainDay = 0;
  std::string manufacturer;        // two digits as characters
  std::string lot2 = "000000000001";
  int humanOrAnimal = 1;           // 1: a card for human use (refused)
  int serial = 0;
  int version = 0;
  int capacity = 1;
};
CartridgeInfo DecodeCartridge(const unsigned char* d, int n);

// 0x8C QC information.
struct QCInfo {
  int fieldsPresent = 0;  // how many of type, level, year, month are present
  int type = 0, level = 0, expireYear = 0, expireMonth = 0;
  int limitsPresent = 0;  // parameters 0.. with both limits present (max 12)
  float low[12] = {};
  float high[12] = {};
  bool hasLot = false;
  std::string lot;  // eight digits as characters, from the last eight bytes
};
QCInfo DecodeQC(const unsigned char* d, int n);

// 0xEE module version. ok is false for fewer than 23 bytes (ignored whole).
struct ModuleVersion {
  bool ok = false;
  std::string frontHardware;   // "V%.2f"
  std::string softwareFull;    // "V%.3f" as first stored
  std::string softwareDate;    // "%d-%d-%d"
  bool hasRevision = false;
  std::string revision;        // "%d"
  std::string frontBoardId;    // up to the first zero byte, at most 11
  std::string analogHardware;  // "V%.2f"
};
ModuleVersion DecodeModuleVersion(const unsigned char* d, int n);
// A version whose sixth character is '0' keeps its first five characters.
std::string ShortenVersion(const std::string& v);

// 0xEA measure settings: the protocol block, with only the fields present.
std::string MeasureSettingsText(const unsigned char* d, int n);
// Guard of the measure-settings report: at least 3 bytes, 3 more than a
// multiple of four.
bool MeasureSettingsLengthOk(int n);

// 0xEB electrode order: the protocol block.
std::string ElectrodeOrderText(const unsigned char* d, int n);

// 0x8D raw channel frame (whole body of n bytes): accepted when the data holds
// at least kind and channel, (n - 4) is a multiple of 4, the kind is 1 or 2 and
// the channel at most 13.
bool RawFrameAccepted(const unsigned char* body, int n);
// Raw-data file of a run: "/home/quvo/database/q73Data/" + folder and prefix by
// measure type + stamp of the start time + ".txt".
std::string RawDataFileName(int measureType, const std::string& startTime);
// The start time with every ':' as '-' and the first blank as '_'.
std::string RawDataStamp(const std::string& startTime);

}  // namespace analog
}  // namespace device
