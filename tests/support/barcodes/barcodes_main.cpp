// barcodes: card and calibrant-pack barcodes the program accepts.
//   barcodes card NAME|NUMBER   the card barcode of a type (KBA, KBB, ... or 1, 2, ...)
//   barcodes pack               the calibrant-pack barcode
//   barcodes list               every card type's barcode and the pack's
#include <cstdio>
#include <cstring>
#include <string>

#include "BarcodeRules.h"
#include "DemoBarcodes.h"

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "card" && argc == 3) {
    const int type = demobarcodes::CardTypeOf(argv[2]);
    if (type == 0) {
      std::fprintf(stderr, "barcodes: no blood card \"%s\"\n", argv[2]);
      return 2;
    }
    std::printf("%s\n", demobarcodes::CardBarcode(type).c_str());
    return 0;
  }
  if (what == "pack" && argc == 2) {
    std::printf("%s\n", demobarcodes::PackBarcode().c_str());
    return 0;
  }
  if (what == "list" && argc == 2) {
    for (const demobarcodes::CardKind& k : demobarcodes::BloodCards())
      std::printf("%-4s %s\n", k.name, demobarcodes::CardBarcode(k.type).c_str());
    std::printf("pack %s\n", demobarcodes::PackBarcode().c_str());
    return 0;
  }
  std::fprintf(stderr, "usage: barcodes card NAME|NUMBER | pack | list\n");
  return 2;
}
