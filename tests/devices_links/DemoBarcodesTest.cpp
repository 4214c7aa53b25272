// The barcodes the README lists for trying a sample on a PC: each is what the
// barcode list makes, and the program's rules accept it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "BarcodeRules.h"
#include "DemoBarcodes.h"

namespace {

// "    NAME CODE" lines of the README.
std::map<std::string, std::string> ListedCodes() {
  std::ifstream in(QUVO_README);
  std::map<std::string, std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name, code, more;
    if (line.rfind("    ", 0) != 0 || !(words >> name >> code) || (words >> more)) continue;
    if (code.size() >= 31 && code.find_first_not_of("0123456789") == std::string::npos) out[name] = code;
  }
  return out;
}

}  // namespace

TEST(DevicesLinksDemoBarcodes, ReadmeListsAnAcceptedBarcodeForEveryCardTypeAndThePack) {
  const std::map<std::string, std::string> listed = ListedCodes();
  ASSERT_EQ(listed.size(), demobarcodes::BloodCards().size() + 1);
  for (const demobarcodes::CardKind& k : demobarcodes::BloodCards()) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(listed.count(k.name), 1u);
    const std::string& code = listed.at(k.name);
    EXPECT_EQ(code, demobarcodes::CardBarcode(k.type));
    EXPECT_EQ(code.size(), 228u);
    EXPECT_TRUE(demobarcodes::Accepted(code, device::barcode::KIND_CARTRIDGE));
    // One wrong digit and the rules refuse it.
    std::string wrong = code;
    wrong[100] = wrong[100] == '9' ? '0' : static_cast<char>(wrong[100] + 1);
    EXPECT_FALSE(demobarcodes::Accepted(wrong, device::barcode::KIND_CARTRIDGE));
  }
  ASSERT_EQ(listed.count("pack"), 1u);
  EXPECT_EQ(listed.at("pack"), demobarcodes::PackBarcode());
  EXPECT_EQ(listed.at("pack").size(), 36u);
  EXPECT_TRUE(demobarcodes::Accepted(listed.at("pack"), device::barcode::KIND_CALI_PACK));
  EXPECT_FALSE(demobarcodes::Accepted(listed.at("pack"), device::barcode::KIND_CARTRIDGE)) << "a pack is no card";
}

// Every pack's barcode is one the scanner takes for a pack and the pack change
// asks for ("0" or "1" at index 31); no two packs share one.
TEST(DevicesLinksDemoBarcodes, PackBarcodesAreAcceptedForAChangeAndDiffer) {
  std::set<std::string> seen;
  for (int n : {1, 2, 3, 42, 99}) {
    SCOPED_TRACE(n);
    const std::string code = demobarcodes::PackBarcode(n);
    ASSERT_EQ(code.size(), 36u);
    EXPECT_TRUE(demobarcodes::Accepted(code, device::barcode::KIND_CALI_PACK));
    EXPECT_TRUE(code[31] == '0' || code[31] == '1');
    EXPECT_EQ(code.substr(9, 3), n == 1 ? "012" : "120") << "days to expiry, where the board reads them";
    EXPECT_TRUE(seen.insert(code).second);
  }
}

TEST(DevicesLinksDemoBarcodes, CardTypesByNameOrNumber) {
  EXPECT_EQ(demobarcodes::CardTypeOf("KBA"), 1);
  EXPECT_EQ(demobarcodes::CardTypeOf("KBJ"), 22);
  EXPECT_EQ(demobarcodes::CardTypeOf("9"), 9);
  EXPECT_EQ(demobarcodes::CardTypeOf("PT"), 0) << "immunoassay cards measure nothing here";
  EXPECT_EQ(demobarcodes::CardTypeOf("99"), 0);
}

// The long form a used card is tried with: accepted as a card, its serial
// where the used-card register reads the card's id, and distinct per serial.
TEST(DevicesLinksDemoBarcodes, LongCardFormCarriesItsSerialAndIsAccepted) {
  for (const demobarcodes::CardKind& k : demobarcodes::BloodCards()) {
    const std::string code = demobarcodes::LongCardBarcode(k.type, 7);
    ASSERT_EQ(code.size(), 282u) << k.name;
    EXPECT_TRUE(demobarcodes::Accepted(code, device::barcode::KIND_CARTRIDGE)) << k.name;
    EXPECT_EQ(code.substr(0, 9), demobarcodes::CardBarcode(k.type).substr(0, 9)) << "lot and type as the short form";
    EXPECT_EQ(code.substr(269, 12), "000000000007");
  }
  EXPECT_NE(demobarcodes::LongCardBarcode(1, 7), demobarcodes::LongCardBarcode(1, 8));
}
