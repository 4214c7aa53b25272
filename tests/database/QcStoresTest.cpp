// The QC and log stores on their forms and lists: bound whole-day searches,
// USB and send refusals on the bus, print-outs through the thermal templates
// and the statistics window.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>

#include <string>
#include <vector>

#include "BoxHook.h"
#include "BusRecorder.h"
#include "CFontManager.h"
#include "CLanguageManager.h"
#include "CYozSingleton.h"
#include "CDiskDevice.h"
#include "CalverDatabase.h"
#include "DateTimeWidget.h"
#include "ErrorDatabase.h"
#include "LiquidCtlDatabase.h"
#include "MwComboList.h"
#include "MwInput.h"
#include "NetConfig.h"
#include "NetworkHooks.h"
#include "ProficiencyDatabase.h"
#include "QuvoMwBrowser.h"
#include "CQuvoImageTextButton.h"
#include "CaptionPlace.h"
#include "Screenshot.h"
#include "SimulatorDatabase.h"
#include "StoreFixture.h"
#include "XmlDocuments.h"

namespace {

using database::DataAbstract;
using quvo_test::InChild;
using Row = std::vector<std::string>;

// The statistics test loads each of these tables in turn, so the fixture stages all ten.
const char* const kLanguages[] = {"En",      "Ch",      "French",     "German",  "Italian",
                                  "Russian", "Spanish", "Portuguese", "Turkish", "Polish"};

const char* const kParams[13] = {"pH", "pO2", "pCO2", "Na", "K", "Ca", "Cl", "Glu", "Lac", "Hct", "Cre", "BUN", "TCO2"};

// A liquid-QC or verification row: 85 columns, every parameter with `lock`.
Row QcRow(const std::string& date, const std::string& opr, const std::string& level, const std::string& acc,
          const std::string& lock = "0") {
  // 6 head fields, 13 groups of 6 and the QCID make 85. Within a group the lock is at offset 4, so
  // parameter i has it at 6 + 6 * i + 4; the calibration result follows at offset 5.
  Row r = {date, opr, level, "CommonQC", "LOT1", acc};
  for (int i = 0; i < 13; ++i) {
    for (const char* v : {"7.400", "7.500", "7.300", "UnderControl"}) r.push_back(v);
    r.push_back(lock);
    r.push_back("Pass");
  }
  r.push_back("QC1");
  return r;
}

// The search form as the screen files lay it out.
struct Form {
  // FLTK adds each new widget to the group that is current, so the order of construction fixes the
  // child positions the search code meets. The group is declared after the window and is therefore
  // destroyed first, taking itself out of its parent before the window goes.
  Fl_Double_Window window{0, 0, 800, 480};
  Fl_Group group{0, 0, 800, 430};
  widget::MwInput* text;
  widget::MwComboList* level = nullptr;
  widget::DateTimeWidget* start;
  widget::DateTimeWidget* end;
  explicit Form(bool with_level) {
    // The two boxes hold child places 0 and 1, as on the screen, so that the text input is child 2
    // and the level list, if there is one, child 3.
    new Fl_Box(0, 0, 800, 50);
    new Fl_Box(0, 55, 800, 30);
    text = new widget::MwInput(300, 95, 300, 45);
    if (with_level) {
      level = new widget::MwComboList(300, 150, 300, 45);
      // "All" is index 0, so entry n reads "n". The searches go by the index and not by this text:
      // at index 4 the liquid search looks for "Low".
      for (const char* t : {"All", "1", "2", "3", "4", "5"}) level->add(t, nullptr);
    }
    // The two dates sit in a group of their own, start first. Its end() gives the current place
    // back to the parent.
    Fl_Group* dates = new Fl_Group(110, 225, 680, 110);
    start = new widget::DateTimeWidget(widget::DateTimeWidget::kDateOnly, 110, 225, 680, 40);
    end = new widget::DateTimeWidget(widget::DateTimeWidget::kDateOnly, 110, 295, 680, 40);
    dates->end();
    group.end();
    window.end();
    window.show();
  }
};

// Rows the search in force selects.
int Found() {
  // Runs the statement with its bound values. -1 means no search is in force, which keeps a
  // refused search apart from one that finds 0 rows.
  DataAbstract::Search s = DataAbstract::CurrentSearch();
  if (!s.active) return -1;
  return objDB.QuerySQL(s.sql.c_str(), s.values).GetRowCount();
}

class QcStoresTest : public quvo_test::RootTest {
 protected:
  // The language files and pictures are needed because these tests open real windows and compare
  // their words.
  void SetUp() override {
    // The export buttons read the link state the network layer gives the stores.
    RegisterNetworkHooks();
    root_.Stage("/home/quvo/etc/TempData.xml");
    root_.Write("/home/quvo/data/TempData.xml", root_.Read("/home/quvo/etc/TempData.xml"));
    for (const char* lang : kLanguages) root_.Stage(std::string("/home/quvo/etc/") + lang + ".xml");
    root_.Stage("/home/quvo/etc/ErrorData.xml");
    root_.Stage("/home/quvo/etc/SysSetup.xml");
    root_.Write("/home/quvo/data/SysSetup.xml", root_.Read("/home/quvo/etc/SysSetup.xml"));
    root_.Stage("/home/quvo/pics");
  }
  // Static, so the capture-free lambdas of the tests can call it without a fixture object.
  static void Start() {
    quvo_test::StartBus();
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
    store_test::OpenDb();
  }
};

TEST_F(QcStoresTest, SearchesTakeWholeDaysLevelsAndBoundText) {
  InChild([] {
    Start();
    quvo_test::BoxHook hook;
    database::LiquidCtlDatabase liquid;
    database::CalverDatabase calver;
    liquid.creat_table("LiquidCtlDB");
    calver.creat_table("CalverDB");
    // The table must have the same 85 columns as QcRow builds, with the QCID last.
    ASSERT_EQ(store_test::Columns("LiquidCtlDB").size(), 85u);
    ASSERT_EQ(store_test::Columns("LiquidCtlDB").back(), "QCID");
    // Pasted into the statement, this text would make the condition true for each row. As a bound
    // value it equals the operator of one row.
    const std::string sly = "x' OR '1'='1";
    // Three rows fall on 10 March and accession 2 on the next day. "op1" with index 4 thus finds
    // one row: accessions 1 and 2 both match text and level, but 2 is a second too late.
    store_test::Seed("LiquidCtlDB", {QcRow("2026-03-10 23:59:59", "op1", "Low", "1"),
                                     QcRow("2026-03-11 00:00:00", "op1", "Low", "2"),
                                     QcRow("2026-03-10 08:00:00", sly, "2", "3"),
                                     QcRow("2026-03-10 09:00:00", "op2", "4", "4")});
    store_test::Seed("CalverDB", {QcRow("2026-03-10 10:00:00", "op1", "4", "1"),
                                  QcRow("2026-03-10 11:00:00", "op1", "Low", "2")});
    struct Case {
      bool calver;
      std::string text;
      int level;
      int found;
    } cases[] = {
        {false, "", 0, 3},    // one day: 23:59:59 in, the next 00:00:00 out
        {false, "", 7, 3},    // an index outside 1..5 is any level
        {false, "", 4, 1},    // liquid index 4 is "Low"
        {true, "", 4, 1},     // verification index 4 is "4"
        {false, sly, 0, 1},   // the quoted text matches only itself
        {false, "op1", 4, 1},
        {false, "OP1", 0, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text + " " + std::to_string(c.level));
      Form form(true);
      form.text->value(c.text.c_str());
      form.level->set_index(c.level);
      form.start->SetDate(2026, 3, 10);
      form.end->SetDate(2026, 3, 10);
      // Clears the search of the case before. If the search function set none, Found would give -1
      // instead of the old count.
      DataAbstract::SetSearch(false);
      if (c.calver) {
        database::CalverDatabase::calver_search(form.text, &form.group);
      } else {
        database::LiquidCtlDatabase::liquidCtl_search(form.text, &form.group);
      }
      EXPECT_EQ(Found(), c.found);
    }
    // A start after the end is refused and leaves no search.
    Form form(true);
    form.start->SetDate(2026, 3, 11);
    form.end->SetDate(2026, 3, 10);
    DataAbstract::SetSearch(false);
    // Empties the list of boxes, so the one counted below is the refusal.
    hook.Clear();
    database::LiquidCtlDatabase::liquidCtl_search(form.text, &form.group);
    // The search was cleared just before, so this shows that the refused dates did not put a new
    // one in force.
    EXPECT_FALSE(DataAbstract::CurrentSearch().active);
    ASSERT_EQ(hook.boxes().size(), 1u);
  });
}

// The list screen group: title, page label, then the list at child 2.
struct ListScreen {
  // Built like the search form: two boxes take child places 0 and 1 so that the list becomes child
  // 2.
  Fl_Double_Window window{0, 0, 800, 480};
  Fl_Group group{0, 0, 800, 430};
  widget::QuvoMwBrowser* list;
  explicit ListScreen(const char* table) {
    new Fl_Box(0, 0, 800, 50);
    new Fl_Box(10, 54, 520, 34);
    list = new widget::QuvoMwBrowser(10, 115, 780, 245);
    list->type(FL_HOLD_BROWSER);
    list->table_name(table);
    group.end();
    window.end();
    window.show();
  }
};

TEST_F(QcStoresTest, RefusedUsbPostsIdleAndHl7RefusesProficiencyAndSimulator) {
  InChild([] {
    Start();
    quvo_test::BoxHook hook;
    // Records these four message numbers. In these tests a refused export gives 172 alone, while
    // an accepted one gives 171 followed by 285 for a send or 286 for USB.
    quvo_test::MessageRecorder bus{171, 172, 285, 286};
    database::LiquidCtlDatabase liquid;
    database::ProficiencyDatabase proficiency;
    database::SimulatorDatabase simulator;
    liquid.creat_table("LiquidCtlDB");
    store_test::Seed("LiquidCtlDB", {QcRow("2026-03-10 10:00:00", "op1", "1", "7")});

    // No USB disk: refused, so only the idle message.
    ListScreen screen("LiquidCtlDB");
    // The first column holds the accession behind the centring mark @c, and the callbacks take the
    // record from there: "@c7" leads to accession 7.
    screen.list->add("@c7\t@c1\t");
    screen.list->select(1);
    screen.list->current_line(1);
    database::LiquidCtlDatabase::liquidCtl_usb_cb(screen.list, &screen.group);
    // Messages arrive with a delay, so the test waits up to 2000 ms for the first. Had the export
    // been accepted, that first one would be 171.
    quvo_test::WaitFor([&] { return bus.Count() >= 1; }, 2000);
    EXPECT_EQ(bus.Joined(), "172");
    ASSERT_FALSE(hook.boxes().empty());
    EXPECT_EQ(hook.boxes().back().text, YOZ::CLanguageManager::GetStringByID("UmountUSB"));

    // HL7 format: proficiency and simulator show the box and post nothing.
    SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
    ASSERT_TRUE(setup->SetCurOptIndex("Communications|format", 1));
    // With the link flag up, the refusals that follow come from the chosen format and not from a
    // missing connection.
    NetConfig::Net_DM_OK = true;
    bus.Clear();
    hook.Clear();
    database::ProficiencyDatabase::proficiency_export_cb(screen.list, &screen.group);
    database::SimulatorDatabase::Simulator_export_cb(screen.list, &screen.group);
    ASSERT_EQ(hook.boxes().size(), 2u);
    for (const auto& b : hook.boxes())
      EXPECT_EQ(b.text, YOZ::CLanguageManager::GetStringByID("ThisFunctionIsNotAvailable"));
    // Liquid QC still sends the selected record.
    database::LiquidCtlDatabase::liquidctl_export_cb(screen.list, &screen.group);
    quvo_test::WaitFor([&] { return bus.Count() >= 2; }, 2000);
    // The bus was cleared before the two refused exports, so this exact list also shows that
    // neither of them posted anything.
    ASSERT_EQ(bus.Ids(), (std::vector<int>{171, 285}));
    // The length is given because the payload includes its closing zero byte: three characters and
    // the zero make 4.
    EXPECT_EQ(bus.Payloads()[1], std::string("2,7\0", 4));
  });
}

TEST_F(QcStoresTest, StatisticsWindowShowsOneLinePerReportedParameter) {
  InChild([] {
    Start();
    database::LiquidCtlDatabase liquid;
    database::ErrorDatabase errors;
    liquid.creat_table("LiquidCtlDB");
    errors.creat_table("ErrorDB");
    // All parameters start with lock "1", not reported. Then pH at index 10 and K at index 34 are
    // changed, which leaves two lines to show.
    Row r = QcRow("2026-03-10 10:00:00", "op1", "1", "5", "1");
    r[6 + 6 * 0 + 4] = "0";  // pH reported
    r[6 + 6 * 4 + 4] = "2";  // K calibration failed
    store_test::Seed("LiquidCtlDB", {r});
    store_test::Seed("ErrorDB", {{"2026-03-10 10:00:00", "101", "2", "9"},
                                 {"2026-03-10 10:05:00", "2068", "1", "10"},
                                 {"2026-03-10 10:06:00", "5007", "3", "11"}});

    ListScreen screen("LiquidCtlDB");
    screen.list->add("@c5\t@c1\t");
    screen.list->select(1);
    screen.list->current_line(1);
    const int before = Fl::first_window() ? 1 : 0;
    (void)before;
    database::LiquidCtlDatabase::liquidCtl_statistic_cb(screen.list, &screen.group);
    // FLTK puts the window shown last at the front. The height of 430 tells it from the list
    // screen behind it, which is 480 high.
    Fl_Window* window = Fl::first_window();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->w(), 800);
    ASSERT_EQ(window->h(), 430);
    widget::QuvoMwBrowser* list = nullptr;
    // The list is found by its type among the direct children, so the test does not depend on its
    // position in the window.
    for (int i = 0; i < window->children() && list == nullptr; ++i)
      list = dynamic_cast<widget::QuvoMwBrowser*>(window->child(i));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 2);
    // The seeded result is 7.400. The search for "@c7.40" accepts it with two or three decimals.
    EXPECT_NE(std::string(list->text(1)).find("@c7.40"), std::string::npos) << list->text(1);
    EXPECT_EQ(std::string(list->text(2)).substr(0, 3), "@cK");
    // A failed calibration shows three dashes as a column of its own.
    EXPECT_NE(std::string(list->text(2)).find("\t@c---\t"), std::string::npos) << list->text(2);
    EXPECT_EQ(list->x(), 30);
    EXPECT_EQ(list->y(), 90);
    // Lets FLTK handle pending drawing, for about a tenth of a second at most, before the picture
    // is taken.
    for (int i = 0; i < 5; ++i) Fl::wait(0.02);
    quvo_test::SaveScreenshot("qc_statistics_liquid");
    // Return shows its word over its picture, inside the window.
    widget::CQuvoImageTextButton* back = nullptr;
    for (int i = 0; i < window->children() && back == nullptr; ++i)
      back = dynamic_cast<widget::CQuvoImageTextButton*>(window->child(i));
    ASSERT_NE(back, nullptr);
    std::string why;
    EXPECT_TRUE(quvo_test::WordBesideIcon(back, &why)) << why;
    // The test deletes the window itself, and its children go with it, so list and back must not
    // be used after this.
    delete window;

    // An error record: one line with the words its box showed, never the
    // key of its text: a measuring-board error through the error document, a
    // main-board error by its own text, a code without a text alone. The
    // sentence's stop gives way to the comma before the level.
    struct ErrorCase {
      const char* accession;
      const char* words;
      const char* level;
    } cases[] = {{"9", "101", "2"},
                 {"10", "2068 A clot was found in the sample", "1"},
                 {"11", "5007 The calibrant pack was removed", "3"}};
    ListScreen errors_screen("ErrorDB");
    // The statistics window of the selected record, and its one list.
    auto error_window = [&]() -> widget::QuvoMwBrowser* {
      database::ErrorDatabase::Error_statistic_cb(errors_screen.list, &errors_screen.group);
      window = Fl::first_window();
      if (window == nullptr) return nullptr;
      for (int i = 0; i < window->children(); ++i)
        if (auto* found = dynamic_cast<widget::QuvoMwBrowser*>(window->child(i))) return found;
      return nullptr;
    };
    errors_screen.list->add("@c9\t@c1\t");
    errors_screen.list->add("@c10\t@c2\t");
    errors_screen.list->add("@c11\t@c3\t");
    for (int n = 0; n < 3; ++n) {
      SCOPED_TRACE(cases[n].accession);
      // Browser lines count from 1 and the cases from 0.
      errors_screen.list->select(n + 1);
      errors_screen.list->current_line(n + 1);
      list = error_window();
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->size(), 1);
      // Accession 10 gives "2068 A clot was found in the sample", a comma, the level word, "1" and
      // a closing tab. The whole line is compared, so a leftover full stop would fail.
      EXPECT_EQ(std::string(list->text(1)), std::string(cases[n].words) + ", " +
                                                YOZ::CLanguageManager::GetStringByID("LevelIs") + cases[n].level + "\t");
      for (int i = 0; i < 5; ++i) Fl::wait(0.02);
      if (n == 1) quvo_test::SaveScreenshot("qc_statistics_error");
      delete window;
    }

    // In every language: the text the box showed without its own stop (a
    // full stop, or the ideographic one), then the comma and the level.
    errors_screen.list->select(2);
    errors_screen.list->current_line(2);
    for (const char* lang : kLanguages) {
      SCOPED_TRACE(lang);
      // As start-up loads a language: its table, then the default font.
      ASSERT_TRUE(YOZ::CLanguageManager::LoadString(std::string("/home/quvo/etc/") + lang + ".xml", "", '|'));
      YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->SetDefaultFont(YOZ::FONT_YAHEI);
      const std::string text = YOZ::CLanguageManager::GetStringByID("AnalogErrClot");
      const std::string ideographic = "\xE3\x80\x82";
      // The number of bytes to cut: 3 for the ideographic stop in UTF-8, 1 for a full stop, 0 for
      // neither. The size check comes first because size() - 3 would wrap round on a shorter text.
      const size_t stop = text.size() >= 3 && text.compare(text.size() - 3, 3, ideographic) == 0 ? 3
                          : !text.empty() && text.back() == '.'                                  ? 1
                                                                                                 : 0;
      // Zero would mean that a language's text has no stop, and the comparison below would then
      // prove nothing about its removal.
      ASSERT_GT(stop, 0u) << text;
      list = error_window();
      ASSERT_NE(list, nullptr);
      ASSERT_EQ(list->size(), 1);
      EXPECT_EQ(std::string(list->text(1)), "2068 " + text.substr(0, text.size() - stop) + ", " +
                                                YOZ::CLanguageManager::GetStringByID("LevelIs") + "1\t");
      if (std::string(lang) == "Ch") {
        for (int i = 0; i < 5; ++i) Fl::wait(0.02);
        quvo_test::SaveScreenshot("qc_statistics_error_chinese");
      }
      delete window;
    }
    // Puts English and the default font back after the last language of the loop.
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
    YOZ::CYozSingleton<YOZ::CFontManager>::Instance()->SetDefaultFont(YOZ::FONT_DEFAULT);

    // Nothing selected: no window.
    errors_screen.list->deselect();
    errors_screen.list->current_line(0);
    Fl_Window* top = Fl::first_window();
    database::ErrorDatabase::Error_statistic_cb(errors_screen.list, &errors_screen.group);
    // The front window is unchanged, so nothing was opened over it.
    EXPECT_EQ(Fl::first_window(), top);
  });
}

TEST_F(QcStoresTest, AcceptedUsbExportPostsTheKindAndTheAccession) {
  // What the disk check needs to find before the export runs: a device, its line in the mount
  // table, the mount point, and a state file with 40960 KiB free and writing allowed. The refusal
  // test has none of these.
  root_.Write("/dev/usb", "");
  root_.Write("/proc/mounts", "/dev/usb /mnt/usb vfat rw 0 0\n");
  root_.MakeDir("/mnt/usb");
  root_.Write(YOZ::CDiskDevice::kDiskStateFile, "free_kib 40960\nwritable 1\n");
  InChild([] {
    Start();
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder bus{171, 172, 286};
    database::LiquidCtlDatabase liquid;
    liquid.creat_table("LiquidCtlDB");
    store_test::Seed("LiquidCtlDB", {QcRow("2026-03-10 10:00:00", "op1", "1", "12")});
    ListScreen screen("LiquidCtlDB");
    screen.list->add("@c12\t@c1\t");
    screen.list->select(1);
    screen.list->current_line(1);
    database::LiquidCtlDatabase::liquidCtl_usb_cb(screen.list, &screen.group);
    quvo_test::WaitFor([&] { return bus.Count() >= 2; }, 2000);
    // 171 and then 286, with no 172, so the export was accepted.
    ASSERT_EQ(bus.Ids(), (std::vector<int>{171, 286}));
    // "2,12" and its closing zero byte, 5 in all: the kind, then the accession of the selected
    // line.
    EXPECT_EQ(bus.Payloads()[1], std::string("2,12\0", 5));
  });
}

// A store whose report step is seen: the insert stores the staged row, then
// reaches the report through self with the staged accession.
struct SeenLiquid : database::LiquidCtlDatabase {
  // Overrides the report step to note the accession and write no file. The static insert reaches
  // it through the virtual call, which works because this object is the store that was built.
  std::vector<std::string> reports;
  int export_insert_data(std::string accession) override {
    reports.push_back(accession);
    return 0;
  }
};

TEST_F(QcStoresTest, InsertStoresTheStagedRowThenWritesItsReport) {
  InChild([] {
    Start();
    SeenLiquid store;
    TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
    // Fields are staged under the table name. Those of a parameter add its name in between, as in
    // LiquidCtlDB|pH|Result.
    ASSERT_TRUE(temp->SetStringNodeValue("LiquidCtlDB|Date", "2026-03-10 10:00:00"));
    ASSERT_TRUE(temp->SetStringNodeValue("LiquidCtlDB|Accession", "31"));
    ASSERT_TRUE(temp->SetStringNodeValue("LiquidCtlDB|Level", "Low"));
    ASSERT_TRUE(temp->SetStringNodeValue("LiquidCtlDB|pH|Result", "7.412"));
    ASSERT_TRUE(temp->SetStringNodeValue("LiquidCtlDB|TCO2|CaliRt", "Pass"));
    ASSERT_TRUE(temp->SetStringNodeValue("LiquidCtlDB|QCID", "Q77"));
    database::LiquidCtlDatabase::liquidctl_insert();
    // One entry means the report step ran once, with the accession that was staged.
    EXPECT_EQ(store.reports, (std::vector<std::string>{"31"}));
    YOZ::CSqlite3Table t = objDB.QuerySQL("SELECT * FROM LiquidCtlDB");
    ASSERT_EQ(t.GetRowCount(), 1);
    ASSERT_EQ(t.GetColCount(), 85);
    t.GoRow(0);
    EXPECT_STREQ(t.GetStringValue(2), "Low");
    EXPECT_STREQ(t.GetStringValue(5), "31");
    EXPECT_STREQ(t.GetStringValue(6), "7.412");
    // TCO2 is the thirteenth parameter, index 12, so its calibration result is at 6 + 6 * 12 + 5 =
    // 83, just before the QCID at 84. The pH result opens the first group at 6.
    EXPECT_STREQ(t.GetStringValue(83), "Pass");
    EXPECT_STREQ(t.GetStringValue(84), "Q77");
  });
}

}  // namespace
