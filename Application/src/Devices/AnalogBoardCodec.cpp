/*
 * Translates between values and the bytes of the measuring-board link, in both directions. The
 * payload functions fill the data part of a command, and BuildCommandFrame wraps such data with
 * header, length, tag, code and checksum. The Decode functions take a report's data and its
 * length, test the length before each group of fields and leave the struct defaults where bytes
 * are absent. The text functions turn reports into protocol blocks and file names. No state is
 * kept between calls, and output buffers belong to the caller.
 */
#include "AnalogBoardCodec.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "PoctCrc8.h"
#include "YozConvert.h"

namespace device {
namespace analog {

const char* const kInvalidResultText = "-9999.999";

int BuildCommandFrame(unsigned char code, const unsigned char* payload, int n,
                      unsigned char* out, int outCapacity) {
  // The limit of 253 keeps n + 2 within the single length byte. The six extra bytes are two header
  // bytes, length, tag, code and checksum.
  if (n < 0 || n > kMaxCommandPayload || out == nullptr || outCapacity < n + 6) return -1;
  if (n > 0 && payload == nullptr) return -1;
  out[0] = 0x55;
  out[1] = 0xA5;
  out[2] = static_cast<unsigned char>(n + 2);
  out[3] = kAppTag;
  out[4] = code;
  if (n > 0) std::memcpy(out + 5, payload, static_cast<size_t>(n));
  // The checksum covers tag, code and payload, not the header or the length. With n = 4 the length
  // byte is 6, the checksum runs over out[3] to out[8] and lands in out[9], and 10 is returned.
  out[5 + n] = DoCRC8(reinterpret_cast<const char*>(out + 3), static_cast<unsigned>(n + 2));
  return n + 6;
}

unsigned char BarcodeNibble(char c) {
  if (c >= 'A' && c <= 'F') return static_cast<unsigned char>(c - 'A' + 10);
  // For '0' to '9' (0x30 to 0x39) the low four bits are the digit itself; 'a' (0x61) would give 1,
  // not 10.
  return static_cast<unsigned char>(static_cast<unsigned char>(c) & 0x0F);
}

int PackBarcodeChars(const char* text, int count, unsigned char* out) {
  if (text == nullptr || count <= 0) return 0;
  int bytes = (count + 1) / 2;
  // The nibbles are ORed in below, so the bytes must start at zero. An odd count leaves the last
  // high half 0: "12A" becomes 0x21 0x0A.
  std::memset(out, 0, static_cast<size_t>(bytes));
  for (int i = 0; i < count; ++i) {
    unsigned char v = BarcodeNibble(text[i]);
    if (i % 2 == 0)
      out[i / 2] = static_cast<unsigned char>(out[i / 2] | v);
    else
      out[i / 2] = static_cast<unsigned char>(out[i / 2] | (v << 4));
  }
  return bytes;
}

int BarcodeCommandPayload(const char* text, int length, unsigned char* out) {
  if (text == nullptr || length <= 1) return 0;
  return PackBarcodeChars(text, length - 1, out);
}

int LongCartridgePayload(const char* text, int length, unsigned char* out) {
  if (text == nullptr || length <= 0) return 0;
  std::memset(out, 0, kLongCartridgePayload);
  // 269 characters pack into (269 + 1) / 2 = 135 bytes, 0 to 134. The twelve copied characters
  // follow at 135 to 146, which makes 147. A shorter text leaves zeros in the places it does not
  // reach, and the returned size stays the same.
  int packed = length < 269 ? length : 269;
  PackBarcodeChars(text, packed, out);
  for (int i = 269; i < 281 && i < length; ++i) out[135 + (i - 269)] = static_cast<unsigned char>(text[i]);
  return kLongCartridgePayload;
}

void MeasureTypePayload(int type, const struct tm& local, unsigned char out[4]) {
  out[0] = static_cast<unsigned char>(type == 9 ? 0 : type);
  // tm_year counts from 1900: (year + 48) mod 256 is year - 2000 for 2000..2207.
  out[1] = static_cast<unsigned char>((local.tm_year + 1900 + 48) & 0xFF);
  out[2] = static_cast<unsigned char>(local.tm_mon + 1);
  out[3] = static_cast<unsigned char>(local.tm_mday);
}

void SystemTimePayload(const struct tm& local, unsigned char out[7]) {
  int year = local.tm_year + 1900;
  out[0] = static_cast<unsigned char>(year & 0xFF);
  out[1] = static_cast<unsigned char>((year >> 8) & 0xFF);
  out[2] = static_cast<unsigned char>(local.tm_mon + 1);
  out[3] = static_cast<unsigned char>(local.tm_mday);
  out[4] = static_cast<unsigned char>(local.tm_hour);
  out[5] = static_cast<unsigned char>(local.tm_min);
  out[6] = static_cast<unsigned char>(local.tm_sec);
}

namespace {

// Reads up to count digits and stops at the first other character or at the end of the text,
// keeping the value so far. A start beyond the end gives 0, so short IDs need no check by the
// caller.
int DigitsAt(const std::string& s, size_t from, size_t count) {
  int v = 0;
  for (size_t i = from; i < from + count && i < s.size(); ++i) {
    char c = s[i];
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

// "20240315007" gives year 2024 = 0x07E8, sent as E8 07, then 3, 15, and number 7 as 07 00.
void SampleIdPayload(const std::string& id, unsigned char out[6]) {
  int year = DigitsAt(id, 0, 4);
  int month = DigitsAt(id, 4, 2);
  int day = DigitsAt(id, 6, 2);
  int number = DigitsAt(id, 8, 3);
  out[0] = static_cast<unsigned char>(year & 0xFF);
  out[1] = static_cast<unsigned char>((year >> 8) & 0xFF);
  out[2] = static_cast<unsigned char>(month);
  out[3] = static_cast<unsigned char>(day);
  out[4] = static_cast<unsigned char>(number & 0xFF);
  out[5] = static_cast<unsigned char>((number >> 8) & 0xFF);
}

// Shifting the bit pattern fixes the byte order whatever the host's own order is, and memcpy
// avoids an alignment or aliasing problem. 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
void PutFloatLE(float v, unsigned char* out) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}

float GetFloatLE(const unsigned char* in) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in[i]) << (8 * i);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

int GetInt32LE(const unsigned char* in) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in[i]) << (8 * i);
  int32_t s;
  std::memcpy(&s, &u, 4);
  return s;
}

unsigned GetU16LE(const unsigned char* in) {
  return static_cast<unsigned>(in[0]) | (static_cast<unsigned>(in[1]) << 8);
}

// The bounds are exclusive: -9995 and 20000 themselves are valid, -9999.999 is not. A NaN fails
// both range comparisons and so reaches the last line.
bool ResultValueValid(float v) {
  if (v > -10005.0f && v < -9995.0f) return false;
  if (v > 20000.0f || v < -20000.0f) return false;
  return v == v;  // a NaN from the board is no value either
}

// fmt must hold one floating-point conversion, since the value is passed as a double. Text beyond
// 63 characters is cut.
std::string ResultText(float v, const char* fmt) {
  if (!ResultValueValid(v)) return kInvalidResultText;
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, static_cast<double>(v));
  return buf;
}

CalPackInfo DecodeCalPack(const unsigned char* d, int n) {
  CalPackInfo p;
  if (d == nullptr || n < 1) return p;
  p.code = d[0] & 0x0F;
  unsigned days = n >= 3 ? GetU16LE(d + 1) : 0;
  unsigned open = n >= 5 ? GetU16LE(d + 3) : 0;
  switch (p.code) {
    case 1: p.uses = 100; break;
    case 5: p.uses = 50; break;
    case 6: p.uses = 25; break;
    default: p.uses = 0; break;
  }
  bool badCode = p.code == 2 || p.code == 3 || p.code == 4;
  // The day counts are taken only with an open period of 90 or 30 and a code other than 2, 3 or 4;
  // otherwise both stay 0. The code and the uses are reported either way.
  if ((open == 90 || open == 30) && !badCode) {
    p.remainDay = static_cast<int>(days);
    p.openMaxDays = static_cast<int>(open);
  }
  return p;
}

namespace {
// The board is an outside peer: a character made from its bytes that would not
// be printable is stored as the hexadecimal of the byte it came from, so every
// stored text stays printable and every document stays readable.
void PutDigitChar(std::string& out, unsigned char value) {
  // The sum wraps within one byte. Value 7 gives '7'; value 0x4F gives 0x7F, which is not
  // printable, so "4F" is appended and the text grows by two characters instead of one.
  const unsigned char c = static_cast<unsigned char>(value + '0');
  static const char kHex[] = "0123456789ABCDEF";
  if (c >= 0x20 && c < 0x7F) {
    out.push_back(static_cast<char>(c));
  } else {
    out.push_back(kHex[value >> 4]);
    out.push_back(kHex[value & 0x0F]);
  }
}
std::string TextUpToZero(const unsigned char* d, int max) {
  std::string raw;
  for (int i = 0; i < max && d[i] != 0; ++i) raw.push_back(static_cast<char>(d[i]));
  return YOZ::ToPrintableText(raw);
}
}  // namespace

CartridgeInfo DecodeCartridge(const unsigned char* d, int n) {
  CartridgeInfo c;
  if (d == nullptr) return c;
  if (n >= 1) {
    c.hasType = true;
    c.type = d[0];
  }
  if (n >= 3) {
    c.hasRemainDay = true;
    c.remainDay = static_cast<int>(GetU16LE(d + 1));
  }
  if (n >= 5) {
    c.hasManufacturer = true;
    PutDigitChar(c.manufacturer, d[3]);
    PutDigitChar(c.manufacturer, d[4]);
  }
  // The lot, bytes 5 to 16, and the byte after it are taken together. A report of 5 to 17 bytes
  // therefore keeps the default lot and humanOrAnimal = 1.
  if (n >= 18) {
    c.lot2 = TextUpToZero(d + 5, 12);
    c.humanOrAnimal = d[17];
    // The rest of the long layout is optional within the 18-byte form: take
    // only what arrived.
    if (n >= 21) c.serial = (d[18] << 16) | (d[19] << 8) | d[20];
    if (n >= 22) c.version = d[21];
    if (n >= 23) c.capacity = d[22];
  }
  return c;
}

QCInfo DecodeQC(const unsigned char* d, int n) {
  QCInfo q;
  if (d == nullptr || n < 1) return q;
  q.fieldsPresent = n >= 4 ? 4 : n;
  if (n >= 1) q.type = d[0];
  if (n >= 2) q.level = d[1];
  if (n >= 3) q.expireYear = d[2] + 2000;
  if (n >= 4) q.expireMonth = d[3];
  for (int i = 0; i < 12; ++i) {
    // Pair i occupies bytes 4 + 8 * i to 11 + 8 * i, so the first needs n >= 12 and all twelve
    // need n >= 100. A half pair is left out whole.
    if (8 + 8 * i + 4 > n) break;
    q.low[i] = GetFloatLE(d + 4 + 8 * i);
    q.high[i] = GetFloatLE(d + 8 + 8 * i);
    q.limitsPresent = i + 1;
  }
  if (n >= 8) {
    q.hasLot = true;
    for (int i = 0; i < 8; ++i) PutDigitChar(q.lot, d[n - 8 + i]);
  }
  return q;
}

namespace {

std::string Fmt(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

}  // namespace

ModuleVersion DecodeModuleVersion(const unsigned char* d, int n) {
  ModuleVersion m;
  // 23 bytes cover two floats, a two-byte year, month, day and the 11-byte board id from byte 12.
  // The later fields are each tested on their own.
  if (d == nullptr || n < 23) return m;
  m.ok = true;
  m.frontHardware = Fmt("V%.2f", GetFloatLE(d));
  m.softwareFull = Fmt("V%.3f", GetFloatLE(d + 4));
  char date[48];
  std::snprintf(date, sizeof date, "%d-%d-%d", static_cast<int>(GetU16LE(d + 8)), d[10], d[11]);
  m.softwareDate = date;
  m.frontBoardId = TextUpToZero(d + 12, 11);
  if (n >= 27) m.analogHardware = Fmt("V%.2f", GetFloatLE(d + 23));
  if (n >= 31) {
    m.hasRevision = true;
    m.revision = std::to_string(GetInt32LE(d + 27));
  }
  return m;
}

// "V1.230" becomes "V1.23", while "V1.234" and texts under six characters stay as they are.
std::string ShortenVersion(const std::string& v) {
  if (v.size() >= 6 && v[5] == '0') return v.substr(0, 5);
  return v;
}

// Three single bytes come first, then four-byte values: 3, 7, 11 and 23 pass, 8 does not.
bool MeasureSettingsLengthOk(int n) { return n >= 3 && (n - 3) % 4 == 0; }

std::string MeasureSettingsText(const unsigned char* d, int n) {
  std::string t = "\r\nRealTimeDisplaySettings\r\n";
  if (d == nullptr || n < 3) return t;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d, ", d[0]);
  t += buf;
  std::snprintf(buf, sizeof buf, "%02d, ", d[1]);
  t += buf;
  t += d[2] == 1 ? "Enable" : "Disable";
  t += "\r\nEnvironmentParameter\r\n";
  if (n >= 7) t += Fmt("%.2f CD, ", GetFloatLE(d + 3));
  if (n >= 11) t += Fmt("%.2f mmHg", GetFloatLE(d + 7));
  t += "\r\nMeasureTimes\r\n";
  for (int i = 0; i < 3; ++i) {
    int off = 11 + 4 * i;
    if (off + 4 > n) break;
    std::snprintf(buf, sizeof buf, "%02d, ", GetInt32LE(d + off));
    t += buf;
  }
  t += "\r\n";
  return t;
}

std::string ElectrodeOrderText(const unsigned char* d, int n) {
  static const char* const kNames[12] = {"pH", "CO2", "Na", "K",  "Ca",  "Cl",
                                         "BUN", "Lac", "Glu", "O2", "Cre", ""};
  std::string t = "Cartidge_Electode_Order\r\n";
  char buf[32];
  for (int j = 0; d != nullptr && j < n; ++j) {
    // Positions past the table have no name of their own.
    t += j < 12 ? kNames[j] : "";
    std::snprintf(buf, sizeof buf, ":%d, ", d[j]);
    t += buf;
  }
  t += "\r\n";
  return t;
}

bool RawFrameAccepted(const unsigned char* body, int n) {
  // Ensures n >= 4, so body[2] and body[3] exist before they are read. A frame of exactly 4 bytes,
  // with no samples, can pass.
  if (body == nullptr || n - 2 < 2) return false;
  if ((n - 4) % 4 != 0) return false;
  unsigned char kind = body[2];
  unsigned char channel = body[3];
  return (kind == 1 || kind == 2) && channel <= 13;
}

std::string RawDataStamp(const std::string& startTime) {
  std::string s = startTime;
  for (char& c : s)
    if (c == ':') c = '-';
  size_t blank = s.find(' ');
  if (blank != std::string::npos) s[blank] = '_';
  return s;
}

// Type 2 started at "2024-03-15 10:20:30" gives the folder Liquid and the name
// LiquidData_2024-03-15_10-20-30.txt. Types without a case of their own go to the Sample folder.
std::string RawDataFileName(int measureType, const std::string& startTime) {
  const char* folder = "Sample/SampleData_";
  switch (measureType) {
    case 2: case 7: folder = "Liquid/LiquidData_"; break;
    case 3: case 8: folder = "Calver/CalverData_"; break;
    case 4: folder = "Proficiency/ProficiencyData_"; break;
    case 5: folder = "Simulator/ExSimuData_"; break;
    default: break;
  }
  return std::string("/home/quvo/database/q73Data/") + folder + RawDataStamp(startTime) + ".txt";
}

}  // namespace analog
}  // namespace device
