/*
 * Builds digit strings that pass the barcode rules of device::barcode. Each builder prints a fixed
 * head, lets Body pad it to one short of the wanted length, and appends the digit CheckDigit
 * finds. Accepted runs a finished code through Analyze and looks for the message that signals
 * acceptance.
 */
#include "DemoBarcodes.h"

#include <cstdio>

#include "BarcodeRules.h"
#include "LinkMessageIds.h"

namespace demobarcodes {

const std::vector<CardKind>& BloodCards() {
  static const std::vector<CardKind> k = {{1, "KBA"},  {2, "KBB"},  {3, "KBC"},  {4, "KBD"},  {5, "KBE"},
                                          {6, "KBF"},  {7, "KBG"},  {8, "KBH"},  {9, "KCA"},  {10, "KCB"},
                                          {11, "KCC"}, {12, "KCD"}, {13, "KCE"}, {20, "KBI"}, {21, "KCF"},
                                          {22, "KBJ"}};
  return k;
}

int CardTypeOf(const std::string& s) {
  for (const CardKind& k : BloodCards()) {
    // The number must match exactly as to_string writes it: "1" finds KBA, "01" finds nothing.
    if (s == k.name || s == std::to_string(k.type)) return k.type;
  }
  return 0;
}

// Tries the ten digits in the last place until CheckSumValid agrees, so the checksum formula stays
// in the rules alone; '?' means none fitted.
char CheckDigit(const std::string& body) {
  std::string code = body + "0";
  for (char d = '0'; d <= '9'; ++d) {
    code.back() = d;
    if (device::barcode::CheckSumValid(reinterpret_cast<const unsigned char*>(code.data()),
                                       static_cast<int>(code.size())))
      return d;
  }
  return '?';
}

namespace {

// Lot, then the fields the simulator reads, then a fixed filler.
std::string Body(const std::string& head, size_t length) {
  std::string s = head;
  // Stops at length - 1 to leave room for the check digit. The filler depends on the absolute
  // index: index 9 gives 63 % 10 = 3.
  for (size_t i = s.size(); i < length - 1; ++i) s.push_back(static_cast<char>('0' + (i * 7) % 10));
  return s;
}

}  // namespace

std::string CardBarcode(int type) {
  char head[16];
  std::snprintf(head, sizeof head, "2506101%02d", type);
  std::string s = Body(head, 228);
  return s + CheckDigit(s);
}

std::string PackBarcode(int number) {
  char head[16];
  std::snprintf(head, sizeof head, "2506201%02d%03d", number % 100, number == 1 ? 12 : 120);
  std::string s = Body(head, 36);
  // Must precede CheckDigit, which covers this position too.
  s[31] = '1';
  return s + CheckDigit(s);
}

const std::vector<MaterialKind>& QcMaterials() {
  static const std::vector<MaterialKind> k = {
      {1, "liquid-bg"}, {2, "calver-bg"}, {3, "liquid-hct"}, {4, "calver-hct"}};
  return k;
}

int MaterialTypeOf(const std::string& name) {
  for (const MaterialKind& k : QcMaterials())
    if (name == k.name) return k.type;
  return 0;
}

std::string QcMaterialBarcode(int type, int level) {
  char head[24];
  std::snprintf(head, sizeof head, "20260615%d%d2712", type, level);
  // The head has 14 digits, so an Hct code gets one filler digit, 8 at index 14, before its check
  // digit.
  std::string s = Body(head, type == 3 || type == 4 ? 16 : 76);
  return s + CheckDigit(s);
}

bool Accepted(const std::string& code, int kind) {
  namespace bc = device::barcode;
  const bool qc = kind == bc::KIND_QC_BLOOD_GAS || kind == bc::KIND_QC_HCT;
  const unsigned char requester = kind == bc::KIND_CARTRIDGE ? bc::REQ_SAMPLE : qc ? bc::REQ_LIQUID_QC : bc::REQ_NONE;
  const int wanted = kind == bc::KIND_CARTRIDGE ? device::linkmsg::BARCODE_SAMPLE
                     : qc                       ? device::linkmsg::BARCODE_LIQUID_QC
                                                : device::linkmsg::PACK_BARCODE_ACCEPTED;
  // The length counts the string's terminating NUL, unlike the one CheckDigit passes.
  const device::barcode::Outcome o = device::barcode::Analyze(requester, static_cast<unsigned char>(kind), code.data(),
                                                              static_cast<int>(code.size()) + 1);
  for (const device::barcode::Post& p : o.posts)
    if (p.id == wanted) return true;
  return false;
}

std::string LongCardBarcode(int type, int serial) {
  // The short form's 227 digits, more filler up to 269, the 12-digit serial.
  std::string s = CardBarcode(type);
  // Drops the short form's check digit, since a new one is computed over all 281 digits: 227 + 42
  // filler + 12 serial.
  s.pop_back();
  s = Body(s, 270);
  char id[16];
  std::snprintf(id, sizeof id, "%012d", serial);
  s += id;
  return s + CheckDigit(s);
}

}  // namespace demobarcodes
