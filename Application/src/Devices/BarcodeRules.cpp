#include "BarcodeRules.h"

#include <cstdint>
#include <cstring>

#include "GB2312.h"
#include "LinkMessageIds.h"
#include "YozConvert.h"

namespace device {
namespace barcode {

namespace {

const char kMecardPrefix[] = "MECARD:N:";
constexpr int kMecardPrefixLen = 9;

Post NoPayload(int id) { return Post{id, false, std::string()}; }
Post Text(int id, const std::string& text) {
  std::string p = text;
  p.push_back('\0');
  return Post{id, true, p};
}
Post Bytes(int id, std::initializer_list<unsigned char> bytes) {
  std::string p;
  for (unsigned char b : bytes) p.push_back(static_cast<char>(b));
  return Post{id, true, p};
}

// The message that tells a requester its barcode was accepted (0: none).
int RequesterMessage(unsigned char requester) {
  switch (requester) {
    case REQ_SAMPLE: return linkmsg::BARCODE_SAMPLE;
    case REQ_LIQUID_QC:
    case REQ_LIQUID_QC_HCT: return linkmsg::BARCODE_LIQUID_QC;
    case REQ_CALVER:
    case REQ_CALVER_HCT: return linkmsg::BARCODE_CALVER;
    case REQ_PROFICIENCY: return linkmsg::BARCODE_PROFICIENCY;
    case REQ_EXT_SIMULATOR: return linkmsg::BARCODE_EXT_SIMULATOR;
    default: return 0;
  }
}

// A test card's, a calibrant pack's or a control material's code, its check
// digit passed.
bool OurCode(unsigned char asKind, const std::string& code) {
  if (asKind != KIND_CARTRIDGE && asKind != KIND_CALI_PACK && asKind != KIND_QC_BLOOD_GAS && asKind != KIND_QC_HCT)
    return false;
  return CheckSumValid(reinterpret_cast<const unsigned char*>(code.data()), static_cast<int>(code.size())) &&
         YOZ::IsPrintableText(code);
}

}  // namespace

unsigned char KindOfLength(int n) {
  switch (n) {
    case 31: case 36: return KIND_CALI_PACK;
    case 16: case 24: case 26: return KIND_QC_HCT;
    case 6: return KIND_EXT_SIMULATOR;
    case 76: case 84: case 106: return KIND_QC_BLOOD_GAS;
    case 228: case 282: return KIND_CARTRIDGE;
    case 312: return KIND_CALIBRATION_DATA;
    default: return KIND_NONE;
  }
}

bool LengthValid(unsigned char kind, int n) {
  return kind != KIND_NONE && KindOfLength(n) == kind;
}

bool CheckSumValid(const unsigned char* text, int n) {
  if (!text || n < 1) return false;
  // Long card and calibration codes carry 12 characters before the check
  // digit that do not take part in it.
  const int m = n > 281 ? n - 13 : n - 1;
  unsigned int s = 0;
  for (int i = 0; i < m; ++i) {
    const unsigned char wrapped = static_cast<unsigned char>(s + text[i] - 48);
    s = wrapped % 10u;
  }
  return static_cast<int>(s) == static_cast<int>(text[n - 1]) - 48;
}

bool CanBeLot(const std::string& text) {
  bool valid = !text.empty() && text.size() <= 16;
  for (char c : text) valid = valid && c >= '0' && c <= '9';
  return valid;
}

int MecardNameToUtf8(char* out, const char* text, int length) {
  const int n = length - 1;
  int begin = kMecardPrefixLen;
  int end = begin;
  while (end < n && !(text[end] == ';' && end + 1 < n && text[end + 1] == ';')) ++end;
  // Only as many GBK bytes as can make 64 code points; the copy ends with a NUL
  // so a lead byte in the last place pairs with it, never with a byte outside.
  unsigned char gbk[2 * kMecardUnits + 1];
  int taken = 0;
  int units = 0;
  for (int i = begin; i < end && units < kMecardUnits;) {
    const int step = static_cast<unsigned char>(text[i]) >= 0x81 ? 2 : 1;
    const int avail = end - i < step ? end - i : step;
    memcpy(gbk + taken, text + i, static_cast<size_t>(avail));
    taken += avail;
    i += step;
    ++units;
  }
  gbk[taken] = 0;
  uint16_t codes[kMecardUnits];
  const int count = gb2unicode(codes, gbk, taken);
  int len = 0;
  for (int i = 0; i < count; ++i) {
    unsigned char one[3];
    const int w = unicode2utf8(one, &codes[i], 1);
    if (len + w > kMecardUtf8Max) break;  // cut at a character boundary
    memcpy(out + len, one, static_cast<size_t>(w));
    len += w;
  }
  out[len] = '\0';
  return len;
}

Outcome Analyze(unsigned char requester, unsigned char kind, const char* text, int length) {
  Outcome o;
  if (!text || length < 1) length = 1;
  // 1. Demonstration: any text is a card or a pack, no rule applies.
  if (requester == REQ_DEMO) {
    if (kind == KIND_CARTRIDGE) o.posts.push_back(Bytes(linkmsg::BARCODE_DEMO, {kind}));
    else if (kind == KIND_CALI_PACK) o.posts.push_back(NoPayload(linkmsg::PACK_BARCODE_DEMO));
    return o;
  }
  std::string code(text ? text : "", static_cast<size_t>(length - 1));
  // 2. A MECARD QR code stands for its (GBK) name, as UTF-8.
  if (code.compare(0, kMecardPrefixLen, kMecardPrefix) == 0) {
    char utf8[kMecardUtf8Max + 1];
    const int len = MecardNameToUtf8(utf8, code.data(), static_cast<int>(code.size()) + 1);
    code.assign(utf8, static_cast<size_t>(len));
  }
  const int n = static_cast<int>(code.size());
  // 3. Kinds without rules.
  switch (kind) {
    case KIND_OPERATOR_ID:
      o.posts.push_back(Text(requester == REQ_SAMPLE ? linkmsg::OPERATOR_ID_SAMPLE
                                                     : linkmsg::OPERATOR_ID_LOGIN, code));
      return o;
    case KIND_PATIENT_ID:
      if (requester == REQ_SAMPLE) o.posts.push_back(Text(linkmsg::PATIENT_ID, code));
      return o;
    case KIND_SAMPLE_ID:
      if (requester == REQ_SAMPLE) o.posts.push_back(Text(linkmsg::SAMPLE_ID, code));
      return o;
    case KIND_BIRTH_DATE:
      if (requester == REQ_SAMPLE) o.posts.push_back(Text(linkmsg::BIRTH_DATE, code));
      return o;
    case KIND_QC_BATCH:
      if (requester == REQ_PROFICIENCY) {
        // A control material's or a card's code read by mistake is no lot:
        // told so, not put in the lot field for Confirm to refuse.
        if (!CanBeLot(code)) {
          o.posts.push_back(Bytes(linkmsg::BARCODE_REFUSED, {KindOfLength(n), KIND_QC_BATCH}));
          return o;
        }
        o.stores.push_back(Store{"QCInformation|Lot", YOZ::ToPrintableText(code)});
        o.posts.push_back(Bytes(linkmsg::BARCODE_PROFICIENCY, {KIND_QC_BATCH}));
      }
      return o;
    case KIND_SYSTEM_ID:
      o.posts.push_back(Text(linkmsg::SYSTEM_ID, code));
      return o;
    default:
      break;
  }
  // 4. Length.
  if (!LengthValid(kind, n)) {
    const unsigned char asKind = KindOfLength(n);
    if (kind == KIND_CALI_PACK)
      o.posts.push_back(Bytes(linkmsg::PACK_BARCODE_REFUSED, {asKind, KIND_CALI_PACK}));
    else if (kind == KIND_NONE && OurCode(asKind, code))
      // A card, a pack or a control material that came with no scan asked
      // for: the operator is told what to tap first (or that the screen takes
      // no barcode), not that the code is unknown.
      o.posts.push_back(Bytes(linkmsg::BARCODE_REFUSED, {asKind, KIND_NONE}));
    else if (kind == KIND_NONE)
      o.posts.push_back(NoPayload(linkmsg::BARCODE_REFUSED));
    else
      o.posts.push_back(Bytes(linkmsg::BARCODE_REFUSED, {asKind, kind}));
    return o;
  }
  // 5. Calibration data goes to the board without a check digit.
  if (kind == KIND_CALIBRATION_DATA) {
    o.posts.push_back(Text(linkmsg::CALIBRATION_DATA, code));
    return o;
  }
  // 6. Check digit. A code that passes it but holds bytes that are no
  // printable character (F0..F4 can) is no code of ours: refused the same way.
  if (!CheckSumValid(reinterpret_cast<const unsigned char*>(code.data()), n) || !YOZ::IsPrintableText(code)) {
    if (kind == KIND_CALI_PACK)
      o.posts.push_back(Bytes(linkmsg::PACK_BARCODE_REFUSED, {0x8C, 0x13}));  // code 5004
    else
      o.posts.push_back(NoPayload(linkmsg::BARCODE_CHECK_FAILED));
    return o;
  }
  // 7. Store.
  switch (kind) {
    case KIND_CARTRIDGE:
      o.stores.push_back(Store{"CartridgeInformation|Barcode", code});
      o.stores.push_back(Store{"CartridgeInformation|Lot", code.substr(0, 7)});
      break;
    case KIND_CALI_PACK:
      o.stores.push_back(Store{"CalibrationInformation|Barcode", code});
      o.stores.push_back(Store{"CalibrationInformation|Lot", code.substr(0, 7)});
      o.posts.push_back(NoPayload(linkmsg::PACK_BARCODE_ACCEPTED));
      return o;
    case KIND_QC_BLOOD_GAS:
      o.stores.push_back(Store{"QCInformation|CommonBarcode", code});
      break;
    case KIND_QC_HCT:
      o.stores.push_back(Store{"QCInformation|HctBarcode", code});
      break;
    case KIND_EXT_SIMULATOR:
      o.stores.push_back(Store{"ExSimulatorInformation|Barcode", code});
      o.stores.push_back(Store{"ExSimulatorInformation|Lot", code.substr(0, 5)});
      break;
    default:
      break;
  }
  // 8. Tell the requester.
  const int id = RequesterMessage(requester);
  if (id) o.posts.push_back(Bytes(id, {kind}));
  return o;
}

}  // namespace barcode
}  // namespace device
