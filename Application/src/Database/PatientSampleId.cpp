#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <set>
#include <vector>

#include "CSqlite3DB.h"
#include "HostClock.h"
#include "PatientDatDatabase.h"

namespace database {

namespace {

std::string Today() {
  struct tm t;
  if (!host::Clock::LocalNow(&t)) return std::string();
  char buf[32];
  std::strftime(buf, sizeof buf, "%F", &t);
  return buf;
}

std::string Prefix(const std::string& day) {
  std::string p;
  for (char c : day)
    if (c != '-') p.push_back(c);
  return p;
}

// The numbering window runs from the day's start to just after the end of the
// year, compared as text.
std::string WindowEnd(const std::string& day) {
  int year = std::atoi(day.c_str());
  return std::to_string(year + 1) + " 00:03:40";
}

bool ProposedForm(const std::string& id, const std::string& prefix) {
  if (id.size() != 11 || id.compare(0, 8, prefix) != 0) return false;
  for (size_t i = 8; i < 11; ++i)
    if (id[i] < '0' || id[i] > '9') return false;
  return true;
}

// The SampleIDResult texts of a query over the window, in query order;
// *read false when the rows could not all be read (not "none").
std::vector<std::string> QueryIds(const char* sql, const std::string& from, const std::string& to,
                                  bool* read = nullptr) {
  std::vector<std::string> out;
  if (read != nullptr) *read = true;
  YOZ::CSqlite3Statement st;
  int rc = st.Attach(objDB);
  if (rc == 0) rc = st.PreCompileSQL(sql);
  if (rc == 0) {
    st.Bind(1, from.c_str());
    st.Bind(2, to.c_str());
    while ((rc = st.Step()) == 100 /* SQLITE_ROW */) {
      const char* v = st.GetColumnText(0);
      out.push_back(v ? v : "");
    }
    st.Finalize();
  }
  // A table not made yet holds no IDs.
  if (rc != 0 && read != nullptr) *read = DataAbstract::TableMissing("PatientInforDB");
  return out;
}

std::mutex& UnstoredLock() {
  static std::mutex m;
  return m;
}
std::set<std::string>& Unstored() {
  static std::set<std::string> ids;
  return ids;
}
bool IsUnstored(const std::string& id) {
  std::lock_guard<std::mutex> g(UnstoredLock());
  return Unstored().count(id) != 0;
}

std::string Id3(const std::string& prefix, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%.3d", prefix.c_str(), n);
  return buf;
}

}  // namespace

void PatientDatDatabase::KeepUnstoredSampleID(const std::string& sampleID) {
  if (sampleID.empty()) return;
  std::lock_guard<std::mutex> g(UnstoredLock());
  Unstored().insert(sampleID);
}

int PatientDatDatabase::JudgeSampleIDExsit(std::string sampleID) {
  if (IsUnstored(sampleID)) return 1;
  YOZ::CSqlite3Statement st;
  int rc = st.Attach(objDB);
  if (rc == 0) rc = st.PreCompileSQL("SELECT 1 FROM PatientInforDB WHERE SampleIDResult = ?1 LIMIT 1");
  if (rc == 0) {
    st.Bind(1, sampleID.c_str());
    rc = st.Step();
    st.Finalize();
  }
  if (rc == 100 /* SQLITE_ROW */) return 1;
  if (rc == 0) return 0;
  // A failed read is never "not taken"; a table not made yet holds none.
  return TableMissing("PatientInforDB") ? 0 : -1;
}

int PatientDatDatabase::Get_Today_IDNum() {
  std::string day = Today();
  return static_cast<int>(
      QueryIds("SELECT SampleIDResult FROM PatientInforDB WHERE Date >= ?1 AND Date <= ?2", day + " 00:00:00",
               day + " 23:59:59")
          .size());
}

std::string PatientDatDatabase::Get_Last_SampleID(std::string day, bool* read) {
  std::string prefix = Prefix(day);
  std::vector<std::string> ids = QueryIds(
      "SELECT SampleIDResult FROM PatientInforDB WHERE Date >= ?1 AND Date <= ?2 "
      "ORDER BY CAST(Accession AS INT) DESC LIMIT 1",
      day + " 00:00:00", WindowEnd(day), read);
  if (ids.empty() || !ProposedForm(ids[0], prefix)) return prefix + "000";
  return ids[0];
}

std::string PatientDatDatabase::Get_Current_SampleID(std::string, bool* read) {
  if (read != nullptr) *read = true;
  std::string day = Today();
  bool lastRead = true;
  std::string last = Get_Last_SampleID(day, &lastRead);
  std::string prefix = last.substr(0, 8);
  // Without the stored IDs no number is known to be free: none is proposed.
  auto unread = [&] {
    if (read != nullptr) *read = false;
    return Id3(prefix, 0);
  };
  if (!lastRead) return unread();
  int n = std::atoi(last.c_str() + (last.size() > 8 ? 8 : last.size()));
  if (n == 999) n = 0;
  n += 1;
  std::string candidate = Id3(prefix, n);
  const int taken = JudgeSampleIDExsit(candidate);
  if (taken < 0) return unread();
  if (taken == 0) return candidate;
  bool idsRead = true;
  std::vector<std::string> ids = QueryIds(
      "SELECT SampleIDResult FROM PatientInforDB WHERE Date >= ?1 AND Date <= ?2 ORDER BY SampleIDResult ASC",
      day + " 00:00:00", WindowEnd(day), &idsRead);
  if (!idsRead) return unread();
  {
    std::lock_guard<std::mutex> g(UnstoredLock());
    for (const std::string& id : Unstored())
      if (ProposedForm(id, prefix)) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  std::vector<int> numbers;
  for (const std::string& id : ids) numbers.push_back(ProposedForm(id, prefix) ? std::atoi(id.c_str() + 8) : -1);
  // Rows come in ascending ID order, so one walk finds the smallest free
  // number not below n; past 999 the walk starts once more from 1.
  bool wrapped = false;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] == n) ++n;
    if (n > 999) {
      if (wrapped) {
        n = 0;
        break;
      }
      wrapped = true;
      n = 1;
      i = static_cast<size_t>(-1);
    }
  }
  return Id3(prefix, n);
}

}  // namespace database
