// Operator accounts exchanged with the data manager: the pack ROOT14 (the
// administrator, then every operator, with passwords and levels) and the
// reader of setting code 38 (add, change and delete lists). The administrator
// account is only reported, never changed here.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CSqlite3DB.h"
#include "SecurityDatabase.h"
#include "SetUIPackCommon.h"
#include "SetUIParameter.h"

namespace function {

namespace {

using database::SecurityDatabase;

const size_t kMaxRows = 200;

void Wipe(std::string& secret) { std::fill(secret.begin(), secret.end(), '\0'); }

// 1 there, 0 not, -1 when the accounts cannot be read (and said on stderr).
int Exists(const std::string& id) {
  std::string stored;
  const int found = SecurityDatabase::OprIsExist(id, stored);
  Wipe(stored);
  if (found < 0) std::fprintf(stderr, "data manager: operator accounts cannot be read; entry left as it is\n");
  return found;
}

bool StoredPasswordIs(const std::string& id, const std::string& password) {
  std::string stored;
  const bool same = SecurityDatabase::OprIsExist(id, stored) == 1 && stored == password;
  Wipe(stored);
  return same;
}

// Stages the account in the run-time document and inserts it; the caller
// holds the account lock. False when the staging was refused (the text would
// not read back), so no stale staged value is inserted, or when the row was
// not stored.
bool StageAndInsert(const std::string& id, const std::string& password) {
  TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
  temp->LockedSave(true);
  const bool staged = temp->SetStringNodeValue("SecurityDB|OperatorID", id) &&
                      temp->SetStringNodeValue("SecurityDB|Password", password);
  temp->LockedSave(false);
  bool stored = false;
  if (staged) {
    temp->SaveFile();
    stored = SecurityDatabase::SysSettingUserIdPasswd() == 1;
    if (!stored) std::fprintf(stderr, "data manager: operator account not stored\n");
  }
  // The run-time document keeps no password once the row holds it.
  temp->LockedSave(true);
  temp->SetStringNodeValue("SecurityDB|Password", "");
  temp->LockedSave(false);
  temp->SaveFile();
  return staged && stored;
}

int DeleteRow(const std::string& id) {
  return objDB.ExecSQL("DELETE FROM SecurityDB WHERE OperatorID = ?1", {id});
}

void Refused(const char* list, size_t position, const char* why) {
  std::fprintf(stderr, "data manager: operator %s entry %zu refused (%s)\n", list, position, why);
}

// A list the section may hold: within the text and entry limits.
bool ListFits(const std::string& text, const std::vector<std::string>& entries, const char* name) {
  if (text.size() <= SetUIParameter::kMaxListText && entries.size() <= SetUIParameter::kMaxListEntries) return true;
  std::fprintf(stderr, "data manager: operator %s list over its limits; section refused\n", name);
  return false;
}

bool IdAcceptable(const std::string& id, const char* list, size_t position) {
  const std::string message = SecurityDatabase::OperatorIdFormMessage(id);
  if (message.empty()) return true;
  Refused(list, position, message == "UserInvalid" ? "reserved ID" : "ID rule");
  return false;
}

// The account screen's password rule holds for the server's accounts too: an
// empty one (a password list shorter than the ID list) would log in with an
// empty field.
bool PasswordAcceptable(const std::string& password, size_t position) {
  if (SecurityDatabase::PasswordMessage(password).empty()) return true;
  Refused("ID", position, "password rule");
  return false;
}

}  // namespace

std::vector<std::string> SetUIParameter::SplitList(const std::string& text) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) entries.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

void SetUIParameter::SendUserDataSettingPack() {
  std::string ids = "admin";
  std::string passwords = dms::Text(dms::Setup(), "Security|Login|SysPassword");
  std::string levels = "2";
  YOZ::CSqlite3Table table = objDB.QuerySQL("SELECT * FROM SecurityDB");
  // Accounts that cannot be read are not sent as none: the pack keeps what
  // it last held.
  if (table.Failed() && !database::DataAbstract::TableMissing("SecurityDB")) {
    std::fprintf(stderr, "data manager: operator accounts cannot be read; their pack is not refreshed\n");
    Wipe(passwords);
    return;
  }
  const int rows = std::min<int>(table.GetRowCount(), static_cast<int>(kMaxRows));
  if (table.GetRowCount() > rows) std::fprintf(stderr, "data manager: operator pack holds the first %d rows\n", rows);
  for (int r = 0; r < rows && table.GetColCount() >= 2; ++r) {
    table.GoRow(r);
    const char* id = table.GetValue(0);
    const char* password = table.GetValue(1);
    ids += ";" + std::string(id != nullptr ? id : "");
    passwords += ";" + std::string(password != nullptr ? password : "");
    levels += ";1";
  }
  table.Finalize();
  DMSDataSettingPack* pack = dms::Pack();
  {
    dms::SaveFrame frame(pack);
    pack->SetStringNodeValue("ROOT14|DATA|UserID", ids);
    pack->SetStringNodeValue("ROOT14|DATA|Password", passwords);
    pack->SetStringNodeValue("ROOT14|DATA|Level", levels);
  }
  Wipe(passwords);
}

void SetUIParameter::UserDataSettingPackage() {
  SetInstrumentData* received = dms::Received();
  const std::string idText = dms::Text(received, root_num_cfg + "|DATA|UserID");
  std::string passwordText = dms::Text(received, root_num_cfg + "|DATA|Password");
  const std::string deleteText = dms::Text(received, root_num_cfg + "|DATA|DeleteUserID");
  const std::vector<std::string> ids = SplitList(idText);
  std::vector<std::string> passwords = SplitList(passwordText);
  const std::vector<std::string> deletes = SplitList(deleteText);
  auto wipeAll = [&]() {
    Wipe(passwordText);
    for (std::string& p : passwords) Wipe(p);
  };
  if (!ListFits(idText, ids, "ID") || !ListFits(passwordText, passwords, "password") ||
      !ListFits(deleteText, deletes, "delete")) {
    wipeAll();
    return;
  }
  auto inList = [](const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  struct Entry {
    std::string id;
    std::string password;
  };
  std::vector<Entry> adds, changes;
  std::vector<std::string> removals;
  for (size_t k = 0; k < ids.size(); ++k) {
    if (!IdAcceptable(ids[k], "ID", k)) continue;
    Entry e{ids[k], k < passwords.size() ? passwords[k] : std::string()};
    // Refused in both lists: a bad new password keeps the old account.
    if (!PasswordAcceptable(e.password, k)) {
      Wipe(e.password);
      continue;
    }
    (inList(deletes, ids[k]) ? changes : adds).push_back(std::move(e));
  }
  for (size_t k = 0; k < deletes.size(); ++k) {
    if (inList(ids, deletes[k])) continue;
    if (!IdAcceptable(deletes[k], "delete", k)) continue;
    removals.push_back(deletes[k]);
  }

  // Shared with the add-operator dialog: the staging keys are the same.
  std::lock_guard<std::recursive_mutex> hold(SecurityDatabase::AccountLock());
  if (!idText.empty()) {
    for (const Entry& e : adds) {
      // Not added unless known to be absent.
      if (Exists(e.id) != 0) continue;
      StageAndInsert(e.id, e.password);
    }
  }
  if (!deleteText.empty()) {
    for (const std::string& id : removals)
      if (Exists(id) == 1 && DeleteRow(id) != 0)
        std::fprintf(stderr, "data manager: operator not deleted; the account stays\n");
    // A new password is a delete and an insert in one transaction: a failed
    // insert keeps the old row.
    for (const Entry& e : changes) {
      if (Exists(e.id) != 1) continue;
      // The connection is shared with the GUI thread: none of its statements
      // (a sample being stored) may land in this transaction, nor its own
      // transaction meet this one.
      database::DataAbstract::ConnectionLock connection;
      if (!objDB.BeginTransaction()) continue;
      const bool done = DeleteRow(e.id) == 0 && StageAndInsert(e.id, e.password) && StoredPasswordIs(e.id, e.password);
      if (done) {
        if (!objDB.CommitTransaction()) objDB.RollbackTransaction();
      } else {
        objDB.RollbackTransaction();
        std::fprintf(stderr, "data manager: operator password change not stored; old account kept\n");
      }
    }
  }
  for (Entry& e : adds) Wipe(e.password);
  for (Entry& e : changes) Wipe(e.password);
  wipeAll();
}

}  // namespace function
