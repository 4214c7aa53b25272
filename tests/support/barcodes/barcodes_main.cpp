// barcodes: card and calibrant-pack barcodes the program accepts.
//   barcodes card NAME|NUMBER [SERIAL]  the card barcode of a type (KBA, KBB, ...
//                               or 1, 2, ...); with a serial number (1..999999)
//                               its long form, which names that one card
//   barcodes pack [N]           the barcode of calibrant pack N (default 1, the one in place)
//   barcodes qc NAME [LEVEL]    a control material's barcode (liquid-bg,
//                               calver-bg, liquid-hct, calver-hct; level 1..3,
//                               default 2; an Hct material has levels 1, 2)
//   barcodes list               every card type's barcode, the pack's and each material's (level 2)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BarcodeRules.h"
#include "DemoBarcodes.h"

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "card" && (argc == 3 || argc == 4)) {
    const int type = demobarcodes::CardTypeOf(argv[2]);
    if (type == 0) {
      std::fprintf(stderr, "barcodes: no blood card \"%s\"\n", argv[2]);
      return 2;
    }
    const int serial = argc == 4 ? std::atoi(argv[3]) : 0;
    if (argc == 4 && (serial < 1 || serial > 999999)) {
      std::fprintf(stderr, "barcodes: a card serial number is 1 to 999999\n");
      return 2;
    }
    std::printf("%s\n", argc == 4 ? demobarcodes::LongCardBarcode(type, serial).c_str()
                                   : demobarcodes::CardBarcode(type).c_str());
    return 0;
  }
  if (what == "pack" && (argc == 2 || argc == 3)) {
    const int number = argc == 3 ? std::atoi(argv[2]) : 1;
    if (number < 1 || number > 99) {
      std::fprintf(stderr, "barcodes: a pack number is 1 to 99\n");
      return 2;
    }
    std::printf("%s\n", demobarcodes::PackBarcode(number).c_str());
    return 0;
  }
  if (what == "qc" && (argc == 3 || argc == 4)) {
    const int type = demobarcodes::MaterialTypeOf(argv[2]);
    const int level = argc == 4 ? std::atoi(argv[3]) : 2;
    const int levels = type == 3 || type == 4 ? 2 : 3;
    if (type == 0 || level < 1 || level > levels) {
      std::fprintf(stderr, "barcodes: no control material \"%s\" of level %s\n", argv[2], argc == 4 ? argv[3] : "2");
      return 2;
    }
    std::printf("%s\n", demobarcodes::QcMaterialBarcode(type, level).c_str());
    return 0;
  }
  if (what == "list" && argc == 2) {
    for (const demobarcodes::CardKind& k : demobarcodes::BloodCards())
      std::printf("%-4s %s\n", k.name, demobarcodes::CardBarcode(k.type).c_str());
    std::printf("pack %s\n", demobarcodes::PackBarcode().c_str());
    for (const demobarcodes::MaterialKind& k : demobarcodes::QcMaterials())
      std::printf("%s %s\n", k.name, demobarcodes::QcMaterialBarcode(k.type, 2).c_str());
    return 0;
  }
  std::fprintf(stderr, "usage: barcodes card NAME|NUMBER | pack [N] | qc NAME [LEVEL] | list\n");
  return 2;
}
