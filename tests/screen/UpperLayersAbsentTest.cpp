// The screen engine on its own: nothing above it has registered a hook. The
// main-menu buttons still lead where they lead (no board version to check, no
// sample type to reset, no record search to end), a hook that is registered is
// the one asked, and a record list has no store to fill it.
#include <gtest/gtest.h>

#include <FL/Fl_Box.H>

#include <string>
#include <utility>
#include <vector>

#include "Browser.h"
#include "CYozMessageCenter.h"
#include "InChild.h"
#include "LogInSession.h"
#include "QuvoMwBrowser.h"
#include "XmlUI.h"

namespace {

// Keeps each delivered message as its id and its bytes by length, so a trailing zero byte counts
// in comparisons. A message without data is kept as an empty string.
struct Collector : YOZ::CYozThreadDev {
  std::vector<std::pair<int, std::string>> got;
  void ThreadMessageHandle(YOZ::CYozMessage* m) override {
    got.emplace_back(m->GetId(), std::string(m->GetData() ? m->GetData() : "", m->GetLength()));
  }
};

// Takes one character more than the text, the terminating zero, because the expected messages
// carry it as part of their data.
std::string Path(const char* p) { return std::string(p, std::string(p).size() + 1); }

int g_resets = 0;
int g_searches = 0;
bool g_versionOk = true;
int g_checks = 0;

void CountReset() { ++g_resets; }
// Tells the two arguments apart in one counter: a call with true adds 100 and one with false adds
// 1. The expected 1 therefore means a single call that ended the search.
void CountSearch(bool active) { g_searches += active ? 100 : 1; }
bool Check() {
  ++g_checks;
  return g_versionOk;
}

void MenuChecks() {
  YOZ::YozInit("");
  Collector c;
  YOZ::CYozMessageCenter::SubscribeMessage(c, 50);
  YOZ::CYozMessageCenter::SubscribeMessage(c, 70);
  Fl_Box w(0, 0, 10, 10);
  int data = 1;
  widget::LogInSession::cur_opr = "op";
  widget::LogInSession::loginlevel = 1;
  using Msgs = std::vector<std::pair<int, std::string>>;
  // Message 50 carries the path of the screen to show. The record and QC buttons send an empty
  // message 70 ahead of it, and the order is part of the comparison.
  const Msgs home = {{50, Path("/home/quvo/etc/GUIxml/Sample/MainUI.xml")}};
  const Msgs records = {{70, ""}, {50, Path("/home/quvo/etc/Database.xml")}};
  const Msgs qc = {{70, ""}, {50, Path("/home/quvo/etc/GUIxml/QC/QC.xml")}};
  struct Row {
    const char* name;
    bool hooked;
    // Matters only in rows with hooks, as Check is not registered in the others. In the refused
    // row the check is asked once and neither message is sent.
    bool versionOk;
    void (*cb)(Fl_Widget*, void*);
    Msgs expect;
    int resets, searches, checks;
  } rows[] = {
      {"home, nothing registered", false, true, XmlUI::home_up, home, 0, 0, 0},
      {"records, nothing registered", false, true, XmlUI::load_database, records, 0, 0, 0},
      {"QC, nothing registered", false, true, XmlUI::load_QC, qc, 0, 0, 0},
      {"home resets the sample type", true, true, XmlUI::home_up, home, 1, 0, 0},
      {"records end the search", true, true, XmlUI::load_database, records, 0, 1, 0},
      {"QC with the board's version", true, true, XmlUI::load_QC, qc, 0, 0, 1},
      {"QC refused by the version check", true, false, XmlUI::load_QC, {}, 0, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // All three hooks are set or cleared for every row, so none carries over from the row before.
    XmlUI::SetSampleTypeResetHook(r.hooked ? CountReset : nullptr);
    XmlUI::SetRecordSearchHook(r.hooked ? CountSearch : nullptr);
    XmlUI::SetVersionCheckHook(r.hooked ? Check : nullptr);
    g_resets = g_searches = g_checks = 0;
    g_versionOk = r.versionOk;
    c.got.clear();
    r.cb(&w, &data);
    // Delivers the pending messages to the collector; the comparison has to come after it.
    YOZ::CYozMessageCenter::DispatchPending();
    EXPECT_EQ(c.got, r.expect);
    EXPECT_EQ(g_resets, r.resets);
    EXPECT_EQ(g_searches, r.searches);
    EXPECT_EQ(g_checks, r.checks);
  }
  XmlUI::SetSampleTypeResetHook(nullptr);
  XmlUI::SetRecordSearchHook(nullptr);
  XmlUI::SetVersionCheckHook(nullptr);
  // The collector is a local object subscribed by reference, so it has to be taken off before it
  // goes out of scope.
  YOZ::CYozMessageCenter::UnsubscribeMessage(c, 50);
  YOZ::CYozMessageCenter::UnsubscribeMessage(c, 70);
}

}  // namespace

TEST(UpperLayersAbsent, MenuButtonsLeadOnAndAskOnlyWhatIsRegistered) { quvo_test::InChild(MenuChecks); }

TEST(UpperLayersAbsent, ARefillWithoutRecordStoresLeavesTheListEmpty) {
  widget::QuvoMwBrowser list(0, 0, 200, 100);
  // A row already in the list shows that the refill clears it even when no hook can supply new
  // ones.
  list.add("kept from before");
  widget::QuvoMwBrowser* before = widget::Browser::browser;
  widget::Browser::browser = &list;
  widget::Browser::browser_view("NoteDB");
  EXPECT_EQ(list.size(), 0);

  // Static because a lambda without captures can reach it; it is cleared since it outlives a
  // single run of the test.
  static std::vector<std::pair<widget::QuvoMwBrowser*, std::string>> asked;
  asked.clear();
  widget::Browser::SetRecordHooks(nullptr, [](widget::QuvoMwBrowser* l, const std::string& text) {
    asked.emplace_back(l, text);
  });
  widget::Browser::browser_view("PatientDB");
  // Hooks and the shared browser pointer are put back before the ASSERT below, which may leave the
  // function early while list is about to be destroyed.
  widget::Browser::SetRecordHooks(nullptr, nullptr);
  widget::Browser::browser = before;
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, &list);
  EXPECT_EQ(asked[0].second, "PatientDB");
}
