/*
 * Recognises an older PatientCalculateDB by its column count and widens it in place; a table
 * already widened is left alone.
 */
#include "CSqlite3DB.h"
#include "PatientDatDatabase.h"

namespace database {

void PatientDatDatabase::patientcalculate_add_column() {
  YOZ::CSqlite3Table t = objDB.QuerySQL("select * from PatientCalculateDB limit 1");
  // patientmeasure_query reads the last of 24 locks at index 2 + 2 * 23 = 48, hence 49 columns.
  if (t.GetColCount() >= 49) return;
  objDB.ExecSQL("alter table PatientCalculateDB add column mOsmResult TEXT");
  objDB.ExecSQL("alter table PatientCalculateDB add column mOsmLock TEXT");
  objDB.ExecSQL("update PatientCalculateDB set mOsmResult = '-9999.999', mOsmLock = '1'");
}

}  // namespace database
