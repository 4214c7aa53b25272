// Card and calibrant-pack barcodes for trying the instrument on a PC. The
// check digit is the one the program's barcode rules accept; the card type
// sits where the interactive board simulator reads it (the two digits after
// the seven-digit lot).
#pragma once

#include <string>
#include <vector>

namespace demobarcodes {

struct CardKind {
  int type;          // the board's card type number
  const char* name;  // its name on the screens
};
// The blood cards an instrument of this kind runs (the immunoassay types
// 14..19 have no measured parameters and are left out).
const std::vector<CardKind>& BloodCards();
// The card type of a name ("KBA") or number ("1"); 0 when unknown.
int CardTypeOf(const std::string& nameOrNumber);
// A 228-digit card barcode for the type.
std::string CardBarcode(int type);
// A 36-digit calibrant-pack barcode of pack `number` (1..99): the lot, the
// pack's number and its days to expiry (12 for pack 1, the one a staged root
// has in place; 120 for the others), where the interactive board simulator
// reads them, and "1" at index 31, which the pack change asks for.
std::string PackBarcode(int number = 1);
// The control materials: the QC type code the board reports (1 liquid QC
// blood gas, 2 calibration verification blood gas, 3 liquid QC Hct, 4
// calibration verification Hct) and the name a person types.
struct MaterialKind {
  int type;
  const char* name;
};
const std::vector<MaterialKind>& QcMaterials();
// The type code of a name ("liquid-bg"); 0 when unknown.
int MaterialTypeOf(const std::string& name);
// A control-material barcode: 76 digits for blood-gas material, 16 for Hct
// material; lot 20260615, then the type code, the level and the expiry
// (December 2027), where the interactive board simulator reads them.
std::string QcMaterialBarcode(int type, int level);
// The digit that completes `body` under the program's check-digit rule.
char CheckDigit(const std::string& body);
// True when the program's rules accept `code` as a card for a patient sample
// (kind 1), as a calibrant pack (kind 2) or as blood-gas (3) or Hct (4)
// control material for a liquid QC.
bool Accepted(const std::string& code, int kind);
// The 282-digit long form of a card barcode, which carries the card's serial
// number (1..999999), so the program knows the card again once it has run.
std::string LongCardBarcode(int type, int serial);

}  // namespace demobarcodes
