// One instrument root for a whole test program: the instrument tree staged,
// the factory documents as working copies, the record database open, English
// texts, a test provisioning file of the built-in secrets, the bus running.
#pragma once

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/x.H>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CYozSingleton.h"
#include "GuiPump.h"
#include "LoginSecrets.h"
#include "StartupHarness.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

namespace startup_test {

// The test's own built-in secrets (not the installation's).
constexpr const char* kDemoPassword = "wxyz";
constexpr const char* kServicePassword = "1234567890";
constexpr const char* kMfrsPassword = "k654321";
constexpr const char* kFirstUseCode = "246m80";
constexpr const char* kClearDataPassword = "c13579246";
constexpr const char* kSecretsFile = "/home/quvo/etc/TestLoginSecrets";

// SetUp runs once before the first test and TearDown once after the last, so the tests of one
// program share this root, its documents and its database, and changes made by one test stay
// visible to the next.
class AppRoot : public ::testing::Environment {
 public:
  void SetUp() override {
    root_.reset(new quvo_test::TempRoot(true));
    // The copies must exist before the loads below, which open the documents under data and not
    // those under etc.
    for (const char* doc : {"SysSetup.xml", "TempData.xml", "SampleData.xml", "SystemConfig.xml"}) {
      root_->Write(std::string("/home/quvo/data/") + doc, root_->Read(std::string("/home/quvo/etc/") + doc));
    }
    YOZ::CYozSingleton<SysSetup>::Instance()->LoadFromOtherFile("/home/quvo/data/SysSetup.xml");
    YOZ::CYozSingleton<TempData>::Instance()->LoadFromOtherFile("/home/quvo/data/TempData.xml");
    YOZ::CYozSingleton<SampleData>::Instance()->LoadFromOtherFile("/home/quvo/data/SampleData.xml");
    YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|');
    std::string secrets = LoginSecrets::MakeEntry("demo", kDemoPassword, "salt-demo", 50) +
                          LoginSecrets::MakeEntry("service", kServicePassword, "salt-service", 50) +
                          LoginSecrets::MakeEntry("mfrs", kMfrsPassword, "salt-mfrs", 50) +
                          LoginSecrets::MakeEntry("first-use", kFirstUseCode, "salt-first", 50) +
                          LoginSecrets::MakeEntry("clear-data", kClearDataPassword, "salt-clear", 50);
    // The write goes through root_ and the load uses the same path constant, so the file has to be
    // written first.
    root_->Write(kSecretsFile, secrets);
    LoginSecrets::Load(kSecretsFile);
    objDB.Open("/home/quvo/data/information.db");
    StartFramework();
    // Connects FLTK to the X server up front, before any window is shown; this needs a reachable
    // display.
    fl_open_display();
  }
  void TearDown() override {
    // The database file lives inside the root, so it is closed before the root is released.
    objDB.Close();
    root_.reset();
  }
  // Valid only between SetUp and TearDown; outside that span root_ is null.
  static quvo_test::TempRoot& root() { return *root_; }

 private:
  static inline std::unique_ptr<quvo_test::TempRoot> root_;
};

// Being an inline variable, it registers a single environment even when several sources include
// this header. GoogleTest takes ownership of the object, so nothing here deletes it.
inline ::testing::Environment* const kAppRoot = ::testing::AddGlobalTestEnvironment(new AppRoot());

inline std::string Setting(const std::string& path) {
  std::string v;
  YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue(path, v);
  return v;
}

// Errors are not reported, so a test has to check the effect of its statement.
inline void Sql(const std::string& sql) { sqlite3_exec(objDB.GetHandle(), sql.c_str(), nullptr, nullptr, nullptr); }

// "operator:event" of each event-log row, in order.
inline std::string NoteRows() {
  // Rows (demo, 3) and (service, 7) give "demo:3,service:7"; an empty table and a failed prepare
  // both give an empty string.
  std::string out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(objDB.GetHandle(), "SELECT OperatorID, Event FROM NoteDB ORDER BY rowid", -1, &st,
                         nullptr) != SQLITE_OK)
    return out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (!out.empty()) out += ",";
    // Appending copies the text at once, as SQLite's pointer is good only until the next step or
    // finalize.
    out += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    out += ":";
    out += reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
  }
  sqlite3_finalize(st);
  return out;
}

using quvo_test::Settle;

}  // namespace startup_test
