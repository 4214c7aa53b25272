// The calibrant-pack register (CaliDB: Barcode, Times, Days; the 10 packs
// added last) and the used test-card register (TestCardDB: TestCardID; the
// 5000 cards registered last) on the shared record-database connection, with
// the backups a data clearing takes and the restores start-up runs after it.
// Every value reaches SQL as a bound parameter.
#pragma once

#include <string>

#include "DataAbstract.h"

namespace database {

class CaliDatabase : public DataAbstract {
 public:
  static const int kMaxPacks = 10;
  static const int kMaxCards = 5000;

  // The id of a card barcode: characters 269 to 280 then 262 to 266 of a
  // barcode longer than 281 characters; empty for a shorter one.
  static std::string CardID(const std::string& barcode);

  // 1 with times and days set from the pack's row; 0 (outputs untouched) when
  // the barcode is not registered, -1 when the register cannot be read.
  static int Cali_query(std::string barcode, int& times, int& days);
  // Registers a pack that is not registered yet; past 10 packs the first
  // stored one goes. True when the pack is on record afterwards.
  static bool Cali_insert(std::string barcode, int times, int days);
  // Sets the pack's counters, registering it when it is not: true when they
  // are stored.
  static bool Cali_update(std::string barcode, int times, int days);
  // Drops the pack table; it comes back at the next insert.
  static void Cali_delDB();

  // Before a data clearing: the pack barcodes into TempData
  // "CalibrationInfoBackups", the card ids into
  // "/home/quvo/data/TestCardBackup.txt". Both are on disk when they return.
  static void CaliDBInfoBackups();
  static void TestCardDBBackups();
  // Refills TestCardDB from the backup file and deletes the file once read.
  static void TestCardData2TestCardDB();
  // Registers again the pack barcodes that a data clearing kept in TempData,
  // then sets their count to 0.
  static void XmlCaliInfo2CaliDB();
  // After a data clearing removed the record database and stopped short of
  // its restart: the connection goes onto a database made anew in its place,
  // and both registers' backups go into it, as at the start after a
  // clearing. What is stored from then on is on the disk. False when no
  // database could be opened there (the connection is then closed).
  static bool ReopenAfterClearing();

  // Enters the current card (SampleData "CartridgeInformation|Barcode") into
  // the used-card register; cards without an id or with the blank field
  // "00000" are never entered. False when the card was to be entered and
  // is not (the register cannot be written).
  static bool TestCardDB_insert();
  // 1 when the current card was already run here, else 0 (also for the
  // manufacturer's operator "mfrs" and cards the register does not cover);
  // -1 when the register cannot be read.
  static int TestCardID_query();

  // Makes the register tables from their TempData definitions when missing.
  static void _CreateTables();
};

}  // namespace database
