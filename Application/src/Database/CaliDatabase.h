// The calibrant-pack register (CaliDB: Barcode, Times, Days) and the used
// test-card register (TestCardDB: TestCardID) on the shared record-database
// connection, with the restores that start-up runs after a data clearing.
#pragma once

#include <string>

namespace database {

class CaliDatabase {
 public:
  // 1 with times and days set from the pack's row; 0 (outputs untouched) when
  // the barcode is not registered or the query fails.
  static int Cali_query(std::string barcode, int& times, int& days);
  // Refills TestCardDB from "/home/quvo/data/TestCardBackup.txt" and deletes
  // the file once it was read.
  static void TestCardData2TestCardDB();
  // Registers again the pack barcodes that a data clearing kept in TempData
  // ("CalibrationInfoBackups"), then sets their count to 0.
  static void XmlCaliInfo2CaliDB();

  // Enters the card of SampleData "CartridgeInformation|Barcode" into the
  // used-card register, replacing an earlier row of the same card ID; an empty
  // barcode enters nothing.
  static void TestCardDB_insert();
  // 1 when the current card's ID is already registered as used, else 0. The
  // manufacturer's service log-in (level 4) may reuse cards.
  static int TestCardID_query();

  // Makes the register tables when they are missing.
  static void _CreateTables();
};

}  // namespace database
