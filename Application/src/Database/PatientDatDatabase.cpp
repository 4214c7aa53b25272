// The patient record store: whole samples in, single tables in and out, and
// stored rows copied back into TempData for printing, modification and
// recalculation.
#include "PatientDatDatabase.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "MeasureCommon.h"
#include "Reports.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace database {

PatientDatDatabase* PatientDatDatabase::self = nullptr;
SampleReport* PatientDatDatabase::cSample = nullptr;

namespace {

using YOZ::shortcuts::Temp;

// The rows of table whose Accession equals the accession, bound.
YOZ::CSqlite3Table ByAccession(const char* sql, const std::string& accession) {
  return objDB.QuerySQL(sql, {accession});
}

}  // namespace

PatientDatDatabase::PatientDatDatabase() {
  self = this;
  cSample = new SampleReport();
  EnsurePatientIndexes();
}

PatientDatDatabase::~PatientDatDatabase() {
  delete cSample;
  cSample = nullptr;
  if (self == this) self = nullptr;
}

bool PatientDatDatabase::patientdat_insert() {
  if (self == nullptr) return false;
  // Each table's capacity rule first (only the measured table has one, and
  // its answer may empty all three), so that no box opens inside the
  // transaction; then the three rows of the sample together: a power cut
  // leaves the whole sample or none of it.
  self->make_room("PatientMeasureDB");
  self->make_room("PatientCalculateDB");
  self->make_room("PatientInforDB");
  if (insert_staged_together({"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"}) != 0) return false;
  std::string accession;
  Temp()->GetStringNodeValue("PatientMeasureDB|Accession", accession);
  self->export_insert_data(accession);
  return true;
}

bool PatientDatDatabase::patientresult_replace(std::string accession) {
  if (accession.empty()) return false;
  // Delete and insert together: a power cut between them would leave the
  // sample without its results. The row count does not grow: no capacity
  // question.
  return insert_staged_together({"PatientMeasureDB", "PatientCalculateDB"}, accession) == 0;
}

void PatientDatDatabase::patientmeasure_insert() {
  if (self != nullptr) self->data_insert("PatientMeasureDB");
}

void PatientDatDatabase::patientcalculate_insert() {
  if (self != nullptr) self->data_insert("PatientCalculateDB");
}

void PatientDatDatabase::patientmeasure_del(std::string accession) { data_del(accession, "PatientMeasureDB"); }

void PatientDatDatabase::patientcaculate_del(std::string accession) { data_del(accession, "PatientCalculateDB"); }

bool PatientDatDatabase::delete_patdat_item(std::string accession) {
  // One sample's three rows go together; inside a caller's transaction they
  // are part of it.
  ConnectionLock lock;
  const bool own = objDB.GetHandle() != nullptr && sqlite3_get_autocommit(objDB.GetHandle()) != 0;
  if (own && !objDB.BeginTransaction()) return false;
  bool ok = data_del(accession, "PatientInforDB") == 1;
  ok = ok && data_del(accession, "PatientMeasureDB") == 1;
  ok = ok && data_del(accession, "PatientCalculateDB") == 1;
  if (!own) return ok;
  if (ok && objDB.CommitTransaction()) return true;
  objDB.RollbackTransaction();
  std::fprintf(stderr, "patient records: sample %s not deleted\n", accession.c_str());
  return false;
}

void PatientDatDatabase::patientmeasure_query(std::string accession, float* values) {
  TempData* temp = Temp();
  YOZ::CSqlite3Table m = ByAccession("SELECT * FROM PatientMeasureDB WHERE Accession = ?1", accession);
  const bool found = m.GetRowCount() > 0;
  std::string head[5];
  if (found) {
    m.GoRow(0);
    for (int i = 0; i < 5; ++i) head[i] = m.GetStringValue(i);
  }
  temp->LockedSave(true);
  temp->SetStringNodeValue("PatientMeasureDB|Date", head[0]);
  temp->SetStringNodeValue("PatientInforDB|Date", head[0]);
  temp->SetStringNodeValue("PatientMeasureDB|PatientID", head[1]);
  temp->SetStringNodeValue("PatientMeasureDB|OperatorID", head[2]);
  temp->SetStringNodeValue("PatientMeasureDB|Accession", head[3]);
  temp->SetStringNodeValue("PatientInforDB|Accession", head[3]);
  temp->SetStringNodeValue("PatientMeasureDB|SampleType", head[4]);
  temp->SetStringNodeValue("PatientInforDB|SampleType", head[4]);
  temp->LockedSave(false);
  temp->SaveFile();
  if (!found) return;

  if (values != nullptr) {
    for (int i = 0; i < 13; ++i) values[i] = static_cast<float>(std::atof(m.GetStringValue(5 + 5 * i)));
  }
  temp->LockedSave(true);
  for (int i = 0; i < 13; ++i) {
    temp->SetStringNodeValue("PatientMeasureDB|" + measure_para[i] + "|Result", m.GetStringValue(5 + 5 * i));
    temp->SetStringNodeValue("PatientMeasureDB|" + measure_para[i] + "|Lock", m.GetStringValue(9 + 5 * i));
    // A recalculated record is inserted again from these keys: its
    // calibration states must not be those of the last run.
    const char* pf = m.GetStringValue(8 + 5 * i);
    temp->SetStringNodeValue("PatientMeasureDB|" + measure_para[i] + "|Pf", pf != nullptr ? pf : "");
  }
  static const char* const kLot[5] = {"Result", "ReferHigh", "ReferLow", "Pf", "Lock"};
  for (int j = 0; j < 5; ++j) {
    const char* v = m.GetStringValue(70 + j);
    temp->SetStringNodeValue(std::string("PatientMeasureDB|LotID|") + kLot[j], v != nullptr ? v : "");
  }
  temp->LockedSave(false);

  YOZ::CSqlite3Table c = ByAccession("SELECT * FROM PatientCalculateDB WHERE Accession = ?1", accession);
  // Without a calculated row the measured keys reach the file at the next
  // save.
  if (c.GetRowCount() < 1) return;
  c.GoRow(0);
  temp->LockedSave(true);
  for (int i = 0; i < 24; ++i)
    temp->SetStringNodeValue("PatientCalculateDB|" + calculate_para[i] + "|Lock", c.GetStringValue(2 + 2 * i));
  temp->LockedSave(false);
  temp->SaveFile();
}

void PatientDatDatabase::patientinfor_set_tempdata(std::string accession) {
  YOZ::CSqlite3Table t = ByAccession("SELECT * FROM PatientInforDB WHERE Accession = ?1", accession);
  if (t.GetRowCount() < 1) return;
  t.GoRow(0);
  TempData* temp = Temp();
  temp->LockedSave(true);
  for (int i = 0; i < 3; ++i) temp->SetStringNodeValue("PatientInforDB|" + db_head_info[i], t.GetStringValue(i));
  int k = 3;
  for (const std::string& f : db_all_info) {
    temp->SetStringNodeValue("PatientInforDB|" + f + "|Result", t.GetStringValue(k));
    temp->SetStringNodeValue("PatientInforDB|" + f + "|Lock", t.GetStringValue(k + 1));
    k += 2;
    // The second value of these two fields follows its first.
    if (f == "BiLevelPressure" || f == "IERatio") {
      temp->SetStringNodeValue("PatientInforDB|" + f + "2|Result", t.GetStringValue(k));
      temp->SetStringNodeValue("PatientInforDB|" + f + "2|Lock", t.GetStringValue(k + 1));
      k += 2;
    }
  }
  temp->LockedSave(false);
  temp->SaveFile();
}

int PatientDatDatabase::PatientGetAllPrintAccess(int*& list) {
  YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT * FROM PatientMeasureDB ORDER BY Date DESC");
  const int n = t.GetRowCount();
  if (n <= 0) return 0;
  list = new int[n];
  for (int i = 0; i < n; ++i) {
    t.GoRow(i);
    list[i] = static_cast<int>(std::strtol(t.GetStringValue(3), nullptr, 10));
  }
  return n;
}

}  // namespace database
