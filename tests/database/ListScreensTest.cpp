// The record list screens in real windows: the instrument's own screen files
// on a staged root, a real database file, boxes answered by the hook, a test
// printer and the bus recorded. One root for the program (the data documents
// are process-wide); each case makes the tables it needs.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/x.H>
#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BoxHook.h"
#include "BusRecorder.h"
#include "CDiskDevice.h"
#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CSystemInit.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DataAbstract.h"
#include "DatabaseUI.h"
#include "DateTimeWidget.h"
#include "HostCommand.h"
#include "HostFault.h"
#include "HostFile.h"
#include "LogInUI.h"
#include "NetConfig.h"
#include "NetThread.h"
#include "PatientDatDatabase.h"
#include "QuvoMwBrowser.h"
#include "QuvoWindow.h"
#include "Screenshot.h"
#include "StatusUI.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "UIManager.h"
#include "WaitingWidget.h"
#include "WarningWidget.h"
#include "WindowElements.h"
#include "XmlDocuments.h"

namespace {

using database::DataAbstract;
using Strings = std::vector<std::string>;

// Show() puts this folder in front of a bare file name, and the cases build the full paths they
// expect in message 50 from it.
const std::string kDir = "/home/quvo/etc/GUIxml/Database/";

// A proficiency list of the test's own (the factory lists only the patient
// tables), to see a whole-table list beside the month-window lists.
const char kProficiencyLists[] =
    "<ProficiencyMeasureDB><Browserview><Opt0>2,Accession</Opt0><Opt1>-1</Opt1><Opt2>0,Date</Opt2>"
    "<Opt3>3,Result</Opt3></Browserview><Browser><Width><Opt0>100,Accession</Opt0><Opt1>60,Number</Opt1>"
    "<Opt2>220,Date</Opt2><Opt3>200,Result</Opt3></Width></Browser></ProficiencyMeasureDB>";

// Builds what every case shares. A fatal failure in its SetUp makes gtest skip the cases, so none
// of them runs against a database that did not open.
class Environment : public ::testing::Environment {
 public:
  // The order matters: the root comes first because the files, the language texts and the database
  // are all read from it, and the database is opened last, when its data folder is sure to exist.
  void SetUp() override {
    root_.reset(new quvo_test::TempRoot(true));
    // The factory copies in etc become the working copies in data, so that settings changed by a
    // case do not touch the factory files.
    for (const char* doc : {"SysSetup", "SampleData"})
      root_->Write(std::string("/home/quvo/data/") + doc + ".xml",
                   root_->Read(std::string("/home/quvo/etc/") + doc + ".xml"));
    // The extra lists go in just before the last closing tag and so stay inside the document
    // element. If the tag were absent, rfind would give npos and insert would throw
    // std::out_of_range.
    std::string temp = root_->Read("/home/quvo/etc/TempData.xml");
    temp.insert(temp.rfind("</TempData>"), kProficiencyLists);
    root_->Write("/home/quvo/data/TempData.xml", temp);
    // The screen has its title, page label and browser in this order, because PageLabel() reads
    // child 1 and List() reads child 2 of whatever window is up.
    root_->Write(kDir + "TestProficiency.xml",
                 "<?xml version=\"1.0\"?>\n<application><w type=\"window\" x=\"0\" y=\"0\" width=\"800\" "
                 "height=\"430\" colortype=\"GRAY\"><t type=\"box\" text=\"ProficiencyMeasureDB\" x=\"0\" y=\"0\" "
                 "width=\"800\" height=\"50\"/><p type=\"box\" text=\"Page\" x=\"10\" y=\"54\" width=\"600\" "
                 "height=\"34\"/><l type=\"browser\" x=\"10\" y=\"115\" width=\"780\" height=\"245\" "
                 "xmlconfig=\"ProficiencyMeasureDB|Browser\"/></w></application>\n");
    fl_open_display();
    printers = quvo_test::StartTestPrinters();
    YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|');
    CSystemInit::CallBackRegister();
    host::MkdirP("/home/quvo/data");
    ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), 0);
  }
  // The database is closed before the root goes, since its file lies inside that root.
  void TearDown() override {
    objDB.Close();
    root_.reset();
  }
  // Valid only between SetUp and TearDown of the environment; outside them the pointer is null.
  static quvo_test::TempRoot& root() { return *root_; }
  // Static so that the fixture and the cases can set a printer's status without holding the
  // environment object.
  static inline quvo_test::TestPrinters printers{};

 private:
  static inline std::unique_ptr<quvo_test::TempRoot> root_;
};

::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment());

// Expected texts are looked up by id, so the checks hold whatever wording the language file has.
std::string Tr(const std::string& id) { return YOZ::CLanguageManager::GetStringByID(id); }

// Does the work of the main loop by hand: posted messages are dispatched, windows redrawn, then
// FLTK waits up to 10 ms for events. The default ten passes take about a tenth of a second when
// nothing happens. A check on the effect of a posted message needs a pass first.
void Pump(int passes = 10) {
  for (int i = 0; i < passes; ++i) {
    YOZ::CYozMessageCenter::DispatchPending();
    Fl::flush();
    Fl::wait(0.01);
  }
}

// Counts the wait boxes on screen by walking FLTK's window list. The cast picks them out from the
// main window and other boxes, and shown() leaves out one that is hidden.
int WaitBoxes() {
  int n = 0;
  for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
    if (dynamic_cast<WaitingWidget*>(w) != nullptr && w->shown()) ++n;
  return n;
}

// Message 309 closes the wait box when it is dispatched, hence the passes after it. They also
// deliver whatever else is still queued.
void CloseWaitBoxes() {
  YOZ::CYozMessageCenter::SendMessage(309);
  Pump(5);
}

// Swaps the screen the way the program does: the old one is put aside, the new one loaded, and
// only then the old one deleted. Widgets fetched before the call belong to the old screen, so
// callers fetch Win(), List() and SearchForm() again afterwards. The ASSERT leaves only this
// function; the calling case goes on.
void Show(const std::string& file) {
  const std::string path = file[0] == '/' ? file : kDir + file;
  UIManager::save_old_ui();
  ASSERT_TRUE(UIManager::load_new_ui(path.c_str())) << path;
  UIManager::delete_old_ui();
  Pump(3);
}

Fl_Group* Win() { return window::win; }
// Null when child 2 is not a browser, as on the search form, where the patient input has that
// place.
widget::QuvoMwBrowser* List() { return dynamic_cast<widget::QuvoMwBrowser*>(window::win->child(2)); }
// A widget without a label gives an empty string, because a std::string must not be built from a
// null pointer.
std::string PageLabel() { return window::win->child(1)->label() ? window::win->child(1)->label() : ""; }

// Local time in the form the records are stored in, such as "2025-03-01 10:00:00". With the
// largest unit first, comparing two stamps as text also compares them in time. The 19 characters
// and the null fit easily in the buffer.
std::string Stamp(time_t t) {
  struct tm local {};
  localtime_r(&t, &local);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}
std::string MinutesAgo(int m) { return Stamp(time(nullptr) - 60L * m); }

// Texts of the boxes shown, back as language ids where they are one of ids.
Strings Said(const quvo_test::BoxHook& hook, const Strings& ids) {
  // A text that matches none of the ids is kept as it is, so an unexpected box shows up in the
  // failure message with its wording. Should two ids share one text, the later id in the list
  // wins.
  Strings out;
  for (const auto& b : hook.boxes()) {
    std::string said = b.text;
    for (const std::string& id : ids)
      if (Tr(id) == b.text) said = id;
    out.push_back(said);
  }
  return out;
}
// The ids Said() can translate back. A box whose id is missing here comes out as raw text and
// fails a comparison with the id, so a new box has to be added to this list.
const Strings kIds = {"DBIsEmpty",       "SureDel",        "SureDelItem",       "SearchIsEmpty", "PrtUnconnect",
                      "PrtShortPaper",   "SurePrintAll",   "SureUSBAll",        "UmountUSB",     "USBDiskReadOnly",
                      "CanNotGetUSBInfo", "USBFreeSpaceNotEnough", "NetSetErr", "PleaseSelectData", "SureExportAll",
                      "SearchTimeErr",   "AccessReject",   "SelectBackDB",      "AllSelectedDBEmpty", "SureBackup",
                      "BackUpOK",        "SureDeleteBackupDB", "DeleteOK",        "RecordListUnread", "RecordsNotDeleted"};

// Drops the table before creating it, so the case starts with no rows from earlier ones. The
// store's own creat_table gives it the columns the program uses.
void Table(const std::string& table) {
  objDB.ExecSQL(("DROP TABLE IF EXISTS " + table).c_str());
  DataAbstract store;
  ASSERT_EQ(store.creat_table(table), 0) << table;
}

// Patient samples 1..n (accession i, i minutes old, so 1 is the newest) in
// all three patient tables.
void Patients(int n, int firstAccession = 1) {
  // All three tables are made afresh on each call, so a second call in one case replaces the
  // samples instead of adding to them, and n = 0 leaves three empty tables.
  for (const char* t : {"PatientMeasureDB", "PatientInforDB", "PatientCalculateDB"}) Table(t);
  // One transaction around all inserts: 2500 samples make 7500 statements, and each would
  // otherwise be committed to the file on its own.
  objDB.ExecSQL("BEGIN");
  // Placeholders "?1,?2,...,?75" for the widest table. The narrower ones use the front part of the
  // same string: cutting at ",?62" leaves 61 placeholders, cutting at ",?50" leaves 49. Each count
  // must equal the length of the value list bound to it.
  const std::string qm75 = [] {
    std::string q = "?1";
    for (int i = 2; i <= 75; ++i) q += ",?" + std::to_string(i);
    return q;
  }();
  for (int i = 0; i < n; ++i) {
    const std::string acc = std::to_string(firstAccession + i);
    // Columns not set below hold the word NULL; the list shows such a cell empty, as the case on
    // cells checks.
    Strings m(75, "NULL");
    // One minute apart, so even 2500 samples reach back less than two days (2500 / 60 is about 42
    // hours).
    m[0] = MinutesAgo(firstAccession + i);
    m[1] = "P" + acc;
    m[2] = "op";
    // The accession ties the three tables together: column 3 here, column 1 of the information row
    // and column 0 of the calculation row.
    m[3] = acc;
    m[4] = "Arterial";
    objDB.ExecSQL(("INSERT INTO PatientMeasureDB VALUES (" + qm75 + ")").c_str(), m);
    Strings info(61, "NULL");
    info[0] = m[0];
    info[1] = acc;
    objDB.ExecSQL(("INSERT INTO PatientInforDB VALUES (" + qm75.substr(0, qm75.find(",?62")) + ")").c_str(), info);
    Strings calc(49, "NULL");
    calc[0] = acc;
    objDB.ExecSQL(("INSERT INTO PatientCalculateDB VALUES (" + qm75.substr(0, qm75.find(",?50")) + ")").c_str(),
                  calc);
  }
  objDB.ExecSQL("COMMIT");
}

// First column of the first row as a number, or -1 if the query gives no row. SELECT COUNT(*)
// gives one row for any table that exists, so 0 means an empty table and -1 a dropped one.
int Rows(const std::string& sql, const Strings& values = {}) {
  YOZ::CSqlite3Table t = objDB.QuerySQL(sql.c_str(), values);
  if (t.GetRowCount() < 1) return -1;
  t.GoRow(0);
  return t.GetIntValue(0);
}

// Stages a disk through the four things set here: the device file, its line in the mount table,
// the mount point and the state file with free space and write permission. A negative freeKib
// writes "none", a disk whose free space cannot be read. Each call replaces the state of the one
// before.
void UsbDisk(long freeKib, bool writable = true) {
  auto& root = Environment::root();
  root.Write("/dev/usb", "");
  root.Write("/proc/mounts", "/dev/usb /mnt/usb vfat rw 0 0\n");
  root.MakeDir("/mnt/usb");
  root.Write(YOZ::CDiskDevice::kDiskStateFile,
             (freeKib < 0 ? std::string("free_kib none") : "free_kib " + std::to_string(freeKib)) +
                 "\nwritable " + (writable ? "1" : "0") + "\n");
}

class ListScreens : public ::testing::Test {
 protected:
  // The search, the page, the link flag and the printer states are static or shared by the whole
  // program, so each case gets them reset here. The log-in level is not among them; the cases that
  // change it put it back to 0 themselves.
  void SetUp() override {
    DataAbstract::SetSearch(false);
    DataAbstract::cur_page = 1;
    NetConfig::Net_DM_OK = 0;
    Environment::printers.thermal->SetStatus(0);
    Environment::printers.usb->SetStatus(0);
  }
  // A wait box left open would be counted by the next case's WaitBoxes(), and a search left in
  // force would narrow its lists.
  void TearDown() override {
    CloseWaitBoxes();
    DataAbstract::SetSearch(false);
  }
};

// The page count does not fall to 0 with no rows, so the label reads 1/1, and neither paging
// callback moves off page one or opens a wait box.
TEST_F(ListScreens, AnEmptyTableShowsPageOneOfOneAndPagingDoesNothing) {
  Patients(0);
  Show("PatientDateDBUI.xml");
  EXPECT_EQ(0, List()->size());
  EXPECT_EQ(1, DataAbstract::total_page);
  EXPECT_NE(std::string::npos, PageLabel().find("   1/1    "));
  EXPECT_NE(std::string::npos, PageLabel().find(Tr("PageWarnInfo")));
  DataAbstract::next_page_cb(nullptr, nullptr);
  DataAbstract::last_page_cb(nullptr, nullptr);
  EXPECT_EQ(1, DataAbstract::cur_page);
  EXPECT_EQ(0, WaitBoxes());
  quvo_test::SaveScreenshot("database_lists_patient_empty");
}

// Pages hold 50 rows. 501 rows make 11 pages and paging puts up a wait box; 500 rows make exactly
// 10 and it does not. The two halves of the case stand on either side of that limit.
TEST_F(ListScreens, MoreThanTenPagesPageBehindAWaitBoxAndRunningNumbersGoOn) {
  Patients(501);
  Show("PatientDateDBUI.xml");
  ASSERT_EQ(11, DataAbstract::total_page);
  ASSERT_EQ(50, List()->size());
  // The first two cells are the accession and the running number, each centred by "@c". Eight
  // characters cover both: "@c1" and a tab, twice.
  EXPECT_EQ(std::string("@c1\t@c1\t"), std::string(List()->text(1)).substr(0, 8));
  quvo_test::SaveScreenshot("database_lists_patient_page1");
  // The callback is called directly, not through a click, so the wait box can be counted before
  // any message pass has closed it.
  DataAbstract::next_page_cb(nullptr, nullptr);
  EXPECT_EQ(1, WaitBoxes());  // open until its 309 is dispatched
  Pump();
  EXPECT_EQ(0, WaitBoxes());
  EXPECT_EQ(2, DataAbstract::cur_page);
  // Page one held 50 rows, so the first line here has running number 51, and its accession is 51
  // as well. With two digits the two cells take ten characters.
  EXPECT_EQ(std::string("@c51\t@c51\t"), std::string(List()->text(1)).substr(0, 10));
  EXPECT_NE(std::string::npos, PageLabel().find("   2/11   "));

  Patients(500);
  Show("PatientDateDBUI.xml");
  ASSERT_EQ(10, DataAbstract::total_page);
  DataAbstract::next_page_cb(nullptr, nullptr);
  EXPECT_EQ(0, WaitBoxes());
  // The first half ended on page 2, so reaching 2 again with one step shows that loading the
  // screen went back to page one.
  EXPECT_EQ(2, DataAbstract::cur_page);
}

TEST_F(ListScreens, CellsFollowTheDateFormatAndShowStoredTextsLiterally) {
  Patients(3);
  // Taken once and used both for the row and for the expected text; a second call could fall into
  // the next second and differ.
  const std::string date = MinutesAgo(1);
  objDB.ExecSQL("UPDATE PatientMeasureDB SET Date = ?1, PatientID = 'NULL', OperatorID = '@B1' WHERE Accession = '1'",
                {date});
  objDB.ExecSQL("UPDATE PatientMeasureDB SET OperatorID = 'a-very-long-operator-name' WHERE Accession = '2'");
  SysSetup* settings = YOZ::CYozSingleton<SysSetup>::Instance();
  // The format has to be set before the screen loads, since the cells are made then. It is put
  // back right after, because the settings are shared with the cases that follow.
  settings->SetCurOptIndex("System|TimeFormat", 1);  // "%m-%d-%Y"
  Show("PatientDateDBUI.xml");
  settings->SetCurOptIndex("System|TimeFormat", 0);
  // Rearranges the stored stamp by position: "2025-03-01 10:00:00" becomes "03-01-2025 10:00:00",
  // the time being everything from character 10 on.
  const std::string shown = date.substr(5, 2) + "-" + date.substr(8, 2) + "-" + date.substr(0, 4) + date.substr(10);
  // The stored word NULL gives an empty cell. In an FLTK browser "@B1" would set a background
  // colour, so the cell carries "@." first, which ends the format codes and lets the rest print as
  // text.
  EXPECT_EQ("@c1\t@c1\t@c" + shown + "\t\t@c@.@B1\t@c" + Tr("Arterial") + "\t", std::string(List()->text(1)));
  // Too wide for its column: left-aligned.
  EXPECT_NE(std::string::npos, std::string(List()->text(2)).find("\ta-very-long-operator-name\t"));
  quvo_test::SaveScreenshot("database_lists_patient_cells");
}

// Sets a whole-table list against a month-window list with rows of the same age, 40 days, which is
// longer than any month: the first shows its row without the notice, the second shows none and has
// the notice.
TEST_F(ListScreens, TheProficiencyListShowsOldRowsWithoutTheMonthNotice) {
  objDB.ExecSQL("DROP TABLE IF EXISTS ProficiencyMeasureDB");
  // The column order has to fit the list configuration at the top of the file, which picks columns
  // by index: 2 for Accession, 0 for Date and 3 for Result.
  objDB.ExecSQL("CREATE TABLE ProficiencyMeasureDB (Date TEXT, OperatorID TEXT, Accession TEXT, Result TEXT)");
  objDB.ExecSQL("INSERT INTO ProficiencyMeasureDB VALUES (?1, 'op', '7', 'Pass')", {Stamp(time(nullptr) - 40L * 86400)});
  Show("TestProficiency.xml");
  EXPECT_EQ(1, List()->size());
  EXPECT_EQ(std::string::npos, PageLabel().find(Tr("PageWarnInfo")));
  // The patient tables are made again for the information list, so its two lines come from this
  // case alone.
  Patients(2);
  Show("PatientInforDBUI.xml");
  EXPECT_EQ(2, List()->size());
  quvo_test::SaveScreenshot("database_lists_patient_information");
  // The patient list of the same age shows nothing, with the notice.
  Patients(1);
  // No WHERE: the single sample just made is aged past the window.
  objDB.ExecSQL("UPDATE PatientMeasureDB SET Date = ?1", {Stamp(time(nullptr) - 40L * 86400)});
  Show("PatientDateDBUI.xml");
  EXPECT_EQ(0, List()->size());
  EXPECT_NE(std::string::npos, PageLabel().find(Tr("PageWarnInfo")));
}

// The search form of the patient list: its fields by position.
struct Form {
  // The pointers belong to the screen on display and are dead after the next Show(). A field whose
  // widget has another type than expected is null.
  Fl_Input* patient;
  Fl_Input* opr;
  widget::DateTimeWidget* start;
  widget::DateTimeWidget* end;
};
// Children 2 and 3 of the form are the two text inputs, child 4 the group with the start and end
// dates. A change of the order in the screen file has to be followed here.
Form SearchForm() {
  Fl_Group* dates = Win()->child(4)->as_group();
  return {dynamic_cast<Fl_Input*>(Win()->child(2)), dynamic_cast<Fl_Input*>(Win()->child(3)),
          dynamic_cast<widget::DateTimeWidget*>(dates->child(0)),
          dynamic_cast<widget::DateTimeWidget*>(dates->child(1))};
}

// A refused search must leave everything as it was: the earlier search with its value "P1", no
// wait box and no request for another screen. The second half corrects the dates on the same form
// and sees the new search take over.
TEST_F(ListScreens, ASearchWithTheStartAfterTheEndKeepsTheSearchInForce) {
  Patients(2);
  DataAbstract::SetSearch(true, "SELECT * FROM PatientMeasureDB WHERE PatientID = ?1", {"P1"});
  Show("PatientDateSearch.xml");
  Form f = SearchForm();
  ASSERT_TRUE(f.patient && f.opr && f.start && f.end);
  quvo_test::SaveScreenshot("database_lists_search_form");
  f.start->SetDate(2025, 3, 2);
  f.end->SetDate(2025, 3, 1);
  // Message 50 asks for a screen, so recording it shows whether the search led on to its result
  // list.
  quvo_test::MessageRecorder bus({50});
  quvo_test::BoxHook hook;
  database::PatientDatDatabase::patientdate_search(Win(), Win());
  EXPECT_EQ(Strings({"SearchTimeErr"}), Said(hook, kIds));
  EXPECT_EQ(Strings{"P1"}, DataAbstract::CurrentSearch().values);
  EXPECT_EQ(0, WaitBoxes());
  // The queue is run before counting; without it a wrongly posted request would still be waiting
  // and the count of 0 would prove nothing.
  Pump(3);
  EXPECT_EQ(0u, bus.Count());

  // Equal days cover the whole day.
  f.start->SetDate(2025, 3, 1);
  hook.Clear();
  database::PatientDatDatabase::patientdate_search(Win(), Win());
  EXPECT_TRUE(hook.boxes().empty());
  const DataAbstract::Search s = DataAbstract::CurrentSearch();
  EXPECT_TRUE(s.active);
  // The two empty inputs add no condition, so only the dates appear. The end is taken to the last
  // second of its day; with midnight at both ends a search for one day would find next to nothing.
  EXPECT_EQ("SELECT * FROM PatientMeasureDB WHERE Date >= ?1 AND Date <= ?2", s.sql);
  EXPECT_EQ(Strings({"2025-03-01 00:00:00", "2025-03-01 23:59:59"}), s.values);
  ASSERT_TRUE(bus.WaitCount(1));
  // The payload carries its terminating null, and c_str() compares it only up to there.
  EXPECT_EQ(kDir + "PatientDateSearchResult.xml", bus.Payloads()[0].c_str());
}

// The typed ids contain quotes and must reach the query as values. Each has a near twin in the
// table, "OBrien" and "x", and the third would match all four rows if it were read as SQL; one
// single row must come back.
TEST_F(ListScreens, TypedIdsMatchExactlyAndTheResultListShowsRowsOfAnyAge) {
  Patients(4);
  const Strings ids = {"O'Brien", "OBrien", "x' OR '1'='1", "x"};
  // The four samples are dated 1 to 4 May 2020, far outside the month window, but inside the year
  // that is searched.
  for (int i = 0; i < 4; ++i)
    objDB.ExecSQL("UPDATE PatientMeasureDB SET PatientID = ?1, Date = ?2 WHERE Accession = ?3",
                  {ids[i], "2020-05-0" + std::to_string(i + 1) + " 10:00:00", std::to_string(i + 1)});
  for (const char* typed : {"O'Brien", "x' OR '1'='1"}) {
    SCOPED_TRACE(typed);
    Show("PatientDateSearch.xml");
    // Fetched again in each round, since Show() has just built a new form.
    Form f = SearchForm();
    f.patient->value(typed);
    f.opr->value("op");
    f.start->SetDate(2020, 1, 1);
    f.end->SetDate(2020, 12, 31);
    database::PatientDatDatabase::patientdate_search(Win(), Win());
    Pump(5);
    EXPECT_EQ(1, DataAbstract::Query_DB_Row("PatientMeasureDB"));
    Show("PatientDateSearchResult.xml");
    ASSERT_EQ(1, List()->size());
    EXPECT_NE(std::string::npos, std::string(List()->text(1)).find(typed));
    // No month notice on a search.
    EXPECT_EQ(std::string::npos, PageLabel().find(Tr("PageWarnInfo")));
  }
  quvo_test::SaveScreenshot("database_lists_search_result");
  // SearchAll_Prt_Accession hands back an array through the reference and its length as the
  // result. The caller owns the array and frees it with delete[].
  int* keys = nullptr;
  EXPECT_EQ(1, DataAbstract::SearchAll_Prt_Accession("PatientMeasureDB", keys));
  ASSERT_NE(nullptr, keys);
  // The last search was for the third id, which belongs to accession 3.
  EXPECT_EQ(3, keys[0]);
  delete[] keys;
  database::PatientDatDatabase::patientdate_search_up_cb(Win(), Win());
  EXPECT_FALSE(DataAbstract::CurrentSearch().active);
  EXPECT_FALSE(DataAbstract::searchflag);
  // Set back to null so that the check below can tell that nothing was allocated: without a search
  // the call returns 0 and leaves the pointer alone.
  keys = nullptr;
  EXPECT_EQ(0, DataAbstract::SearchAll_Prt_Accession("PatientMeasureDB", keys));
  EXPECT_EQ(nullptr, keys);
}

// A search is in force on its result list and its search form only: every
// other screen that comes up ends it, whatever road led there (home, a run,
// the log-in screen of a log-out, another list, a cleared screen).
TEST_F(ListScreens, ASearchEndsWhenAnyOtherScreenComesUp) {
  Patients(3);
  ui::DatabaseUI menu;
  UIManager screens;
  const std::string sql = "SELECT * FROM PatientMeasureDB WHERE PatientID = ?1";
  const Strings leaving = {"/home/quvo/etc/GUIxml/Sample/MainUI.xml",
                           "/home/quvo/etc/MainLogin.xml",
                           "/home/quvo/etc/Database.xml",
                           kDir + "PatientDateDBUI.xml",
                           kDir + "NoteDBUI.xml",
                           "/home/quvo/etc/GUIxml/Sample/InputPatientInfo.xml",
                           ""};
  for (const std::string& next : leaving) {
    SCOPED_TRACE(next);
    // Each round starts with the search in force again, since the round before ended it.
    DataAbstract::SetSearch(true, sql, {"P2"});
    // These screens keep the search, the event log's search form included, though the search is on
    // the patient table.
    for (const char* own : {"PatientDateSearchResult.xml", "PatientDateSearch.xml", "NoteSearch.xml"}) {
      Show(own);
      EXPECT_TRUE(DataAbstract::CurrentSearch().active) << own;
    }
    Show("PatientDateSearchResult.xml");
    EXPECT_EQ(1, DataAbstract::Query_DB_Row("PatientMeasureDB"));
    // The length counts the terminating null, so the empty name, which clears the screen, is still
    // sent as one byte. The change is made by message 50 and not by Show(), to go the way the
    // program's own screen changes go.
    YOZ::CYozMessageCenter::SendMessage(50, static_cast<int>(next.size() + 1), next.c_str());
    Pump(5);
    EXPECT_EQ(next, UIManager::get_cur_ui_file());
    EXPECT_FALSE(DataAbstract::CurrentSearch().active);
    EXPECT_FALSE(DataAbstract::searchflag);
    // All three samples are counted again, so the query itself is free of the search, not just the
    // flags.
    EXPECT_EQ(3, DataAbstract::Query_DB_Row("PatientMeasureDB"));
  }
}

// With 1000 rows a page, page 2 of 2500 rows is 1001 to 2000, page 3 holds the last 500 and page 4
// is empty. Each row gives two file names, and each name is followed by a space, the last one too.
TEST_F(ListScreens, ArchivePagesNameTheirRowsInInsertionOrder) {
  Patients(2500);
  const std::string page2 = DataAbstract::Get_SearchAll_Accession("PatientMeasureDB", 2, 1000);
  std::string expected;
  for (int i = 1001; i <= 2000; ++i)
    expected += "SampleReport_" + std::to_string(i) + ".xml.gz PatientInforReport_" + std::to_string(i) + ".xml.gz ";
  EXPECT_EQ(expected, page2);
  EXPECT_EQ("", DataAbstract::Get_SearchAll_Accession("PatientMeasureDB", 4, 1000));
  // This table exists in every SQLite database but holds no records, and asking for it gives an
  // empty string.
  EXPECT_EQ("", DataAbstract::Get_SearchAll_Accession("sqlite_master", 1, 10));
}

// print_cb answers with the key of the selected line, "ALL" when nothing is selected and the
// question is accepted, or "NUL" when nothing is to be printed. A wait box stays open only when
// there is something to print.
TEST_F(ListScreens, PrintSelectionAsksOnlyWithoutASelectionAndHoldsShutdownWhileAsking) {
  Patients(3);
  Show("PatientDateDBUI.xml");
  // A line number far past the three rows counts as no selection, so no key comes back.
  List()->current_line(10001);
  EXPECT_EQ("", DataAbstract::SelectedKey(Win()));
  List()->current_line(2);
  EXPECT_EQ("2", DataAbstract::SelectedKey(Win()));
  {
    quvo_test::MessageRecorder bus({275});
    EXPECT_EQ("2", DataAbstract::print_cb(Win(), Win()));
    EXPECT_EQ(1, WaitBoxes());
    ASSERT_TRUE(bus.WaitCount(1));
    CloseWaitBoxes();
  }
  List()->current_line(0);
  // Static because the hook is a plain function pointer: the lambda can capture nothing, but it
  // can reach a static variable.
  static bool heldWhileAsked = false;
  // The hook runs while the question is open, the one moment at which the shutdown lock can be
  // seen. After the answer the flag must be off again, even on Cancel.
  WarningWidget::SetAnswerHook(
      [](const WarningWidget::BoxRecord&, void*) {
        heldWhileAsked = widget::StatusUI::m_bDisableShut;
        return 0;  // Cancel
      },
      nullptr);
  EXPECT_EQ("NUL", DataAbstract::print_cb(Win(), Win()));
  WarningWidget::SetAnswerHook(nullptr, nullptr);
  EXPECT_TRUE(heldWhileAsked);
  EXPECT_FALSE(widget::StatusUI::m_bDisableShut);
  EXPECT_EQ(0, WaitBoxes());
  {
    quvo_test::BoxHook hook;
    // No answer is queued, and the hook's default accepts the question.
    EXPECT_EQ("ALL", DataAbstract::print_cb(Win(), Win()));
    EXPECT_EQ(Strings{"SurePrintAll"}, Said(hook, kIds));
    CloseWaitBoxes();
    hook.Clear();
    // The printer is looked at before the question: with nothing selected, status 1 and status 2
    // each give their own box, and "SurePrintAll" is not asked.
    Environment::printers.thermal->SetStatus(1);
    EXPECT_EQ("NUL", DataAbstract::print_cb(Win(), Win()));
    Environment::printers.thermal->SetStatus(2);
    EXPECT_EQ("NUL", DataAbstract::print_cb(Win(), Win()));
    EXPECT_EQ(Strings({"PrtUnconnect", "PrtShortPaper"}), Said(hook, kIds));
    EXPECT_EQ(0, WaitBoxes());
  }
}

// 101 samples fill pages of 50, 50 and 1. Deleting the one line of page 3 leaves two pages, so the
// current page has to step back to 2; staying on 3 would show an empty list.
TEST_F(ListScreens, DeletingTheLastRowOfTheLastPageShowsThePageBeforeAndTheWholeSampleGoes) {
  Patients(101);
  // The two report files of a sample are named by its accession and have to go together with its
  // rows in the three tables.
  Environment::root().Write("/home/quvo/database/SampleReport/SampleReport_101.xml.gz", "x");
  Environment::root().Write("/home/quvo/database/SampleReport/PatientInforReport_101.xml.gz", "x");
  Show("PatientDateDBUI.xml");
  DataAbstract::next_page_cb(nullptr, nullptr);
  DataAbstract::next_page_cb(nullptr, nullptr);
  ASSERT_EQ(3, DataAbstract::cur_page);
  ASSERT_EQ(1, List()->size());
  List()->current_line(1);
  quvo_test::BoxHook hook;
  DataAbstract::delete_cb(Win(), Win());
  EXPECT_EQ(Strings{"SureDelItem"}, Said(hook, kIds));
  EXPECT_EQ(2, DataAbstract::total_page);
  EXPECT_EQ(2, DataAbstract::cur_page);
  EXPECT_EQ(50, List()->size());
  for (const char* t : {"PatientMeasureDB", "PatientInforDB", "PatientCalculateDB"})
    EXPECT_EQ(0, Rows(std::string("SELECT COUNT(*) FROM ") + t + " WHERE Accession = '101'")) << t;
  EXPECT_FALSE(Environment::root().Exists("/home/quvo/database/SampleReport/SampleReport_101.xml.gz"));
  EXPECT_FALSE(Environment::root().Exists("/home/quvo/database/SampleReport/PatientInforReport_101.xml.gz"));

  // Nothing selected, no search: everything goes after the question.
  hook.Clear();
  // One Cancel is queued, so the first call deletes nothing and the second, answered by default,
  // empties the table. Both have asked the same question.
  hook.Queue({0});
  DataAbstract::delete_cb(Win(), Win());
  EXPECT_EQ(100, Rows("SELECT COUNT(*) FROM PatientMeasureDB"));
  DataAbstract::delete_cb(Win(), Win());
  EXPECT_EQ(Strings({"SureDel", "SureDel"}), Said(hook, kIds));
  EXPECT_EQ(0, List()->size());
  EXPECT_EQ(1, DataAbstract::total_page);
  EXPECT_EQ(-1, Rows("SELECT COUNT(*) FROM PatientInforDB"));  // dropped
  hook.Clear();
  // The tables are gone by now, and this counts as empty: a notice comes up and no question.
  DataAbstract::delete_cb(Win(), Win());
  EXPECT_EQ(Strings{"DBIsEmpty"}, Said(hook, kIds));
}

// The store failing: a list that cannot be read says so instead of showing
// none, and a deletion that fails says so and leaves every row and report.
TEST_F(ListScreens, AnUnreadableListAndAFailedDeletionSaySo) {
  Patients(3);
  Environment::root().Write("/home/quvo/database/SampleReport/SampleReport_2.xml.gz", "x");
  // Armed before the screen loads, so that the list's own read of the table fails.
  host::fault::Arm("record-read", 1, 1000);
  Show("PatientDateDBUI.xml");
  // The message takes the place of the rows as a single line, so the size is 1 and not 0.
  ASSERT_EQ(1, List()->size());
  EXPECT_NE(std::string::npos, std::string(List()->text(1)).find(Tr("RecordListUnread")));
  quvo_test::SaveScreenshot("database_lists_unreadable");
  quvo_test::BoxHook hook;
  DataAbstract::delete_cb(Win(), Win());
  EXPECT_EQ(Strings{"RecordListUnread"}, Said(hook, kIds)) << "not an empty table";
  host::fault::Clear();
  Show("PatientDateDBUI.xml");
  ASSERT_EQ(3, List()->size());
  // One way of deleting: set brings up the screen and selection, question is the box that must
  // come before the failure notice.
  struct Case {
    const char* what;
    std::function<void()> set;
    const char* question;
  };
  // The cases run in this order on the same samples. The first relies on the patient list already
  // on screen; the other two load their own. Sample 2, whose report file is watched, falls under
  // all three.
  const std::vector<Case> cases = {
      {"one row", [] { List()->current_line(2); }, "SureDelItem"},
      {"the rows of a search",
       [] {
         DataAbstract::SetSearch(true, "SELECT * FROM PatientMeasureDB WHERE PatientID = ?1", {"P2"});
         Show("PatientDateSearchResult.xml");
       },
       "SureDel"},
      {"the whole table", [] { DataAbstract::SetSearch(false); Show("PatientDateDBUI.xml"); }, "SureDel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    hook.Clear();
    // Armed only after the screen is set up, and cleared before the rows are counted, so the fault
    // strikes nothing but the deletion.
    host::fault::Arm("record-write", 1, 1000);
    // Keeps the errors logged by the failing store out of the output. The capture has to be ended
    // before the next round starts another one.
    testing::internal::CaptureStderr();
    DataAbstract::delete_cb(Win(), Win());
    testing::internal::GetCapturedStderr();
    host::fault::Clear();
    // The question is accepted by default, then the failure is reported.
    EXPECT_EQ(Strings({c.question, "RecordsNotDeleted"}), Said(hook, kIds));
    for (const char* t : {"PatientMeasureDB", "PatientInforDB", "PatientCalculateDB"})
      EXPECT_EQ(3, Rows(std::string("SELECT COUNT(*) FROM ") + t)) << t;
    EXPECT_TRUE(Environment::root().Exists("/home/quvo/database/SampleReport/SampleReport_2.xml.gz"));
  }
  DataAbstract::SetSearch(false);
}

TEST_F(ListScreens, DeletingWithoutASelectionOnASearchTakesOnlyTheLinesShown) {
  // 60 of the 70 samples get the patient searched for. The accession is cast to a number because
  // it is compared by size; as text, "7" would come after "60".
  Patients(70);
  // Accessions 1..60 are patient "S" (60 rows: a full first page and 10 more).
  objDB.ExecSQL("UPDATE PatientMeasureDB SET PatientID = 'S' WHERE CAST(Accession AS INTEGER) <= 60");
  DataAbstract::SetSearch(true, "SELECT * FROM PatientMeasureDB WHERE PatientID = ?1", {"S"});
  Show("PatientDateSearchResult.xml");
  ASSERT_EQ(50, List()->size());
  ASSERT_EQ(2, DataAbstract::total_page);
  quvo_test::BoxHook hook;
  // Only the 50 lines on the page go, not all 60 found. That leaves 10 for the search and 70 - 50
  // = 20 samples in the tables.
  DataAbstract::delete_cb(Win(), Win());
  EXPECT_EQ(Strings{"SureDel"}, Said(hook, kIds));
  EXPECT_EQ(10, DataAbstract::Query_DB_Row("PatientMeasureDB"));
  EXPECT_EQ(20, Rows("SELECT COUNT(*) FROM PatientInforDB"));  // whole samples went
  EXPECT_EQ(10, List()->size());
  EXPECT_EQ(1, DataAbstract::total_page);
  // A search that finds nothing.
  DataAbstract::SetSearch(true, "SELECT * FROM PatientMeasureDB WHERE PatientID = ?1", {"nobody"});
  Show("PatientDateSearchResult.xml");
  hook.Clear();
  DataAbstract::delete_cb(Win(), Win());
  // Printing and deleting both stop at an empty search with the same box, and the 20 remaining
  // samples, which the search does not cover, are untouched.
  EXPECT_EQ("NUL", DataAbstract::print_cb(Win(), Win()));
  EXPECT_EQ(Strings({"SearchIsEmpty", "SearchIsEmpty"}), Said(hook, kIds));
  EXPECT_EQ(20, Rows("SELECT COUNT(*) FROM PatientMeasureDB"));
}

// usb_cb answers like print_cb, with a key or "NUL", after checking the disk. The case goes
// through a good disk, one with too little room, one whose room cannot be read and one that is
// read-only.
TEST_F(ListScreens, UsbExportChecksTheDiskAndItsRoom) {
  Patients(3);
  Show("PatientDateDBUI.xml");
  List()->current_line(3);
  quvo_test::BoxHook hook;
  quvo_test::MessageRecorder bus({171, 172, 286, 308});
  UsbDisk(31 * 1024);
  EXPECT_EQ("3", DataAbstract::usb_cb(Win(), Win()));
  EXPECT_TRUE(hook.boxes().empty());
  EXPECT_EQ(1, WaitBoxes());
  // The wait box has a time limit running, so it does not depend on an answer alone to close.
  EXPECT_TRUE(WaitingWidget::TimeoutArmed());
  CloseWaitBoxes();

  // 29 * 1024 + 1023 is 30719 KiB, one short of 30 MiB. The backup case stages exactly 30 * 1024
  // and gets through.
  UsbDisk(29 * 1024 + 1023);
  EXPECT_EQ("NUL", DataAbstract::usb_cb(Win(), Win()));
  Pump();
  EXPECT_EQ(Strings{"USBFreeSpaceNotEnough"}, Said(hook, kIds));  // shown by the closing wait box
  EXPECT_EQ(0, WaitBoxes());
  hook.Clear();
  UsbDisk(-1);
  EXPECT_EQ("NUL", DataAbstract::usb_cb(Win(), Win()));
  Pump();
  EXPECT_EQ(Strings{"CanNotGetUSBInfo"}, Said(hook, kIds));
  hook.Clear();
  UsbDisk(100 * 1024, false);
  EXPECT_EQ("NUL", DataAbstract::usb_cb(Win(), Win()));
  EXPECT_EQ(Strings{"USBDiskReadOnly"}, Said(hook, kIds));

  // The patient button: nothing selected, all records after the question.
  hook.Clear();
  // The wait boxes and requests from above must not count towards the two messages expected next.
  bus.Clear();
  UsbDisk(31 * 1024);
  List()->current_line(0);
  database::PatientDatDatabase::patientdat_usb_cb(Win(), Win());
  EXPECT_EQ(Strings{"SureUSBAll"}, Said(hook, kIds));
  // 171 goes out before the request 286; 172 is its counterpart, sent when the program is idle
  // again.
  ASSERT_TRUE(bus.WaitCount(2));
  EXPECT_EQ(171, bus.Messages()[0].id);
  EXPECT_EQ(286, bus.Messages()[1].id);
  // The length 6 takes in the terminating null, which is part of the payload.
  EXPECT_EQ(std::string("0,ALL", 6), bus.Messages()[1].payload);
  CloseWaitBoxes();
  // Cancel: no request, only idle again.
  bus.Clear();
  hook.Queue({0});
  database::PatientDatDatabase::patientdat_usb_cb(Win(), Win());
  ASSERT_TRUE(bus.WaitCount(1));
  EXPECT_EQ(Strings{"172"}, bus.Log());
  EXPECT_EQ(0, WaitBoxes());
}

TEST_F(ListScreens, ExportToTheDataManagerNeedsTheLinkAndOneRecordForHl7) {
  Patients(2);
  Show("PatientDateDBUI.xml");
  quvo_test::BoxHook hook;
  quvo_test::MessageRecorder bus({171, 285});
  std::string key;
  bool all = false;
  List()->current_line(1);
  // The link is checked before anything else here: a line is selected, but without the link the
  // export is refused.
  EXPECT_EQ(-1, DataAbstract::export_cb(Win(), Win(), key, all));
  EXPECT_EQ(Strings{"NetSetErr"}, Said(hook, kIds));
  NetConfig::Net_DM_OK = 1;
  SysSetup* settings = YOZ::CYozSingleton<SysSetup>::Instance();
  settings->SetCurOptIndex("Communications|format", 1);  // HL7
  hook.Clear();
  database::PatientDatDatabase::patientdat_export_cb(Win(), Win());
  ASSERT_TRUE(bus.WaitCount(2));
  // The key of the selected line with its null, four bytes in all. A single record is exported
  // without a question.
  EXPECT_EQ(std::string("0,1", 4), bus.Messages()[1].payload);
  CloseWaitBoxes();
  // In HL7 format only a selected record can go, so no selection brings a request to choose one.
  // In the other format, set below, the same state leads to the question about exporting all.
  List()->current_line(0);
  EXPECT_EQ(-1, DataAbstract::export_cb(Win(), Win(), key, all));
  EXPECT_EQ(Strings{"PleaseSelectData"}, Said(hook, kIds));
  settings->SetCurOptIndex("Communications|format", 0);
  hook.Clear();
  bus.Clear();
  database::PatientDatDatabase::patientdat_export_cb(Win(), Win());
  EXPECT_EQ(Strings{"SureExportAll"}, Said(hook, kIds));
  ASSERT_TRUE(bus.WaitCount(2));
  EXPECT_EQ(std::string("0,ALL", 6), bus.Messages()[1].payload);
}

TEST_F(ListScreens, ExportUsbMakesTheFoldersAndNamesTheArchiveByTheTime) {
  auto& root = Environment::root();
  // Removes folders left by an earlier case; otherwise the modes checked below might not be those
  // export_usb gives.
  host::RemovePath("/mnt/usb/POCT", true);
  UsbDisk(100 * 1024);
  root.Write("/home/quvo/database/LiquidReport/Control.tar.gz", "archive");
  host::CommandSeam::ClearJournal();
  const std::string before = MinutesAgo(0);
  EXPECT_EQ(0, DataAbstract::export_usb("/home/quvo/database/LiquidReport/", "Control.tar.gz",
                                        "/mnt/usb/POCT/Backup/Control/"));
  for (const char* folder : {"/mnt/usb/POCT", "/mnt/usb/POCT/Backup", "/mnt/usb/POCT/Backup/Control"}) {
    // stat() knows nothing of the staged root, so the path is translated first. Each level of the
    // path must have been made, open to its owner only.
    struct stat st {};
    ASSERT_EQ(0, stat(root.Path(folder).c_str(), &st)) << folder;
    EXPECT_EQ(0700u, st.st_mode & 0777) << folder;
  }
  const Strings files = host::ListDir("/mnt/usb/POCT/Backup/Control");
  ASSERT_EQ(1u, files.size());
  EXPECT_EQ(0u, files[0].find("Control_"));
  // "Control_", 14 characters for the time and the 7 of ".tar.gz": 29 in all.
  EXPECT_EQ(std::string("Control_").size() + 14 + 7, files[0].size());
  const Strings journal = host::CommandSeam::Journal();
  // The move is the only command run; the folders are made without one.
  ASSERT_EQ(1u, journal.size());
  EXPECT_EQ("mv /home/quvo/database/LiquidReport/Control.tar.gz /mnt/usb/POCT/Backup/Control/" + files[0],
            journal[0]);
  // The disk pulled: the move cannot have reached it.
  root.Write("/home/quvo/database/LiquidReport/Control.tar.gz", "archive");
  // With the device file gone the disk counts as pulled, and the export must report failure.
  host::Unlink("/dev/usb");
  EXPECT_EQ(-1, DataAbstract::export_usb("/home/quvo/database/LiquidReport/", "Control.tar.gz",
                                         "/mnt/usb/POCT/Backup/Control/"));
}

// The two entries follow different rules: the error list opens from level 3 up, the security list
// at level 2 and no other. Levels 0 and 1 are refused twice, and each higher level opens exactly
// one of the two.
TEST_F(ListScreens, GuardedMenuEntriesFollowTheLogInLevel) {
  Show("/home/quvo/etc/Database.xml");
  quvo_test::SaveScreenshot("database_lists_menu");
  for (int level = 0; level <= 4; ++level) {
    SCOPED_TRACE(level);
    widget::LogInUI::loginlevel = level;
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder bus({50});
    ui::DatabaseUI::error_data_cb(Win(), Win());
    ui::DatabaseUI::security_login_cb(Win(), Win());
    // The requests are posted, so they are delivered before the payloads are read.
    Pump(3);
    Strings opened;
    for (const std::string& p : bus.Payloads()) opened.push_back(p.c_str());
    Strings expected, refused;
    (level >= 3 ? expected : refused).push_back(level >= 3 ? kDir + "ErrorDBUI.xml" : "AccessReject");
    (level == 2 ? expected : refused).push_back(level == 2 ? kDir + "SecurityDBUI.xml" : "AccessReject");
    EXPECT_EQ(expected, opened);
    EXPECT_EQ(refused, Said(hook, kIds));
  }
  // The level is static and outlives the case, so it goes back to 0.
  widget::LogInUI::loginlevel = 0;
}

// The event log's rows (the selected one, a search's, the whole table) go
// only at level 2 or more; below, the delete button is refused as the
// accounts screen is, and every row stays.
TEST_F(ListScreens, EventLogRowsGoOnlyAtLevelTwoOrMore) {
  auto notes = [] { return Rows("SELECT COUNT(*) FROM NoteDB"); };
  for (int level = 0; level <= 4; ++level) {
    SCOPED_TRACE(level);
    widget::LogInUI::loginlevel = level;
    const bool may = level >= 2;
    // Three fresh rows for each level, since the allowed levels delete them all.
    Table("NoteDB");
    for (int i = 1; i <= 3; ++i)
      objDB.ExecSQL("INSERT INTO NoteDB VALUES (?1, 'op1', '0', ?2)", {MinutesAgo(i), std::to_string(i)});
    quvo_test::BoxHook hook;

    Show("NoteDBUI.xml");
    ASSERT_EQ(3, List()->size());
    List()->current_line(1);
    if (level == 1) quvo_test::SaveScreenshot("database_lists_event_log_operator");
    // At an allowed level the count goes from 3 to 2 here, to 0 with the search on "op1", and the
    // third try finds an empty table. Below level 2 each of the three tries is refused and the
    // count stays at 3.
    DataAbstract::delete_cb(Win(), Win());
    EXPECT_EQ(Strings{may ? "SureDelItem" : "AccessReject"}, Said(hook, kIds));
    EXPECT_EQ(may ? 2 : 3, notes());

    hook.Clear();
    DataAbstract::SetSearch(true, "SELECT * FROM NoteDB WHERE OperatorID = ?1", {"op1"});
    Show("NoteSearchResult.xml");
    DataAbstract::delete_cb(Win(), Win());
    EXPECT_EQ(Strings{may ? "SureDel" : "AccessReject"}, Said(hook, kIds));
    EXPECT_EQ(may ? 0 : 3, notes());

    hook.Clear();
    DataAbstract::SetSearch(false);
    Show("NoteDBUI.xml");
    DataAbstract::delete_cb(Win(), Win());
    EXPECT_EQ(Strings{may ? "DBIsEmpty" : "AccessReject"}, Said(hook, kIds));
    EXPECT_EQ(may ? 0 : 3, notes());
  }
  // Other lists keep their delete button at every level.
  widget::LogInUI::loginlevel = 1;
  Table("SimulatorDB");
  objDB.ExecSQL("INSERT INTO SimulatorDB VALUES (?1, 'op1', '1', 'Inter', 'Pass')", {MinutesAgo(1)});
  Show("SimulatorDBUI.xml");
  ASSERT_EQ(1, List()->size());
  List()->current_line(1);
  quvo_test::BoxHook hook;
  DataAbstract::delete_cb(Win(), Win());
  EXPECT_EQ(Strings{"SureDelItem"}, Said(hook, kIds));
  EXPECT_EQ(0, Rows("SELECT COUNT(*) FROM SimulatorDB"));
  widget::LogInUI::loginlevel = 0;
}

// The six tick boxes sit in the group that is child 2 of the backup screen. In this case 0 is the
// patient samples, 1 calibration verification and 5 the logs.
Fl_Check_Button* Choice(int i) { return dynamic_cast<Fl_Check_Button*>(Win()->child(2)->as_group()->child(i)); }

TEST_F(ListScreens, BackupSendsTheTickedNonEmptyChoicesAndDeletesOnlyWhatIsStillTicked) {
  ui::DatabaseUI menu;
  // Dropped so that the first choices count as empty, whatever earlier cases have stored.
  for (const char* t : {"CalverDB", "ProficiencyMeasureDB", "LiquidCtlDB", "SimulatorDB"})
    objDB.ExecSQL((std::string("DROP TABLE IF EXISTS ") + t).c_str());
  for (const char* t : {"PatientMeasureDB", "PatientInforDB", "PatientCalculateDB"})
    objDB.ExecSQL((std::string("DROP TABLE IF EXISTS ") + t).c_str());
  UsbDisk(30 * 1024);
  Show("DataBackup.xml");
  for (int i = 0; i < 6; ++i) ASSERT_NE(nullptr, Choice(i)) << i;
  quvo_test::SaveScreenshot("database_lists_backup");
  quvo_test::BoxHook hook;
  quvo_test::MessageRecorder bus({171, 172, 291});

  // Nothing ticked; then two empty choices.
  ui::DatabaseUI::backup_cb(Win(), Win());
  Choice(0)->value(1);
  Choice(1)->value(1);
  ui::DatabaseUI::backup_cb(Win(), Win());
  EXPECT_EQ(Strings({"SelectBackDB", "AllSelectedDBEmpty"}), Said(hook, kIds));
  // Only the logs: never empty.
  Choice(0)->value(0);
  Choice(1)->value(0);
  Choice(5)->value(1);
  hook.Clear();
  ui::DatabaseUI::backup_cb(Win(), Win());
  EXPECT_EQ(Strings{"SureBackup"}, Said(hook, kIds));
  ASSERT_TRUE(bus.WaitCount(2));
  // The request has one byte per choice, in screen order, 01 where it is ticked.
  EXPECT_EQ(Strings({"171", "291{00 00 00 00 00 01}"}), bus.Log());
  quvo_test::SaveScreenshot("database_lists_backup_wait");
  CloseWaitBoxes();

  // Patient samples and calibration verification, both stored.
  Patients(2);
  objDB.ExecSQL("CREATE TABLE CalverDB (Date TEXT, OperatorID TEXT)");
  objDB.ExecSQL("INSERT INTO CalverDB VALUES ('d', 'o')");
  Environment::root().Write("/home/quvo/database/SampleReport/SampleReport_1.xml.gz", "x");
  // From here on two choices with stored rows are ticked and the logs are not.
  Choice(5)->value(0);
  Choice(0)->value(1);
  Choice(1)->value(1);
  hook.Clear();
  bus.Clear();
  ui::DatabaseUI::backup_cb(Win(), Win());
  ASSERT_TRUE(bus.WaitCount(2));
  EXPECT_EQ("291{01 01 00 00 00 00}", bus.Log()[1]);
  CloseWaitBoxes();

  // "ok", the first question answered with its Cancel button: nothing goes.
  hook.Clear();
  bus.Clear();
  hook.Queue({0});
  // Plays the reply of the backup; the length 3 is "ok" with its null.
  YOZ::CYozMessageCenter::SendMessage(292, 3, "ok");
  ASSERT_TRUE(bus.WaitCount(1));
  EXPECT_EQ(Strings{"172"}, bus.Log());
  EXPECT_EQ(Strings{"BackUpOK"}, Said(hook, kIds));
  EXPECT_EQ(2, Rows("SELECT COUNT(*) FROM PatientInforDB"));

  // The tables cannot be dropped: the box says so, and the rows and their
  // reports stay.
  hook.Clear();
  bus.Clear();
  // Two acceptances, one for the news that the backup is done and one for the question about
  // deleting.
  hook.Queue({1, 1});
  host::fault::Arm("record-write", 1, 1000);
  YOZ::CYozMessageCenter::SendMessage(292, 3, "ok");
  ASSERT_TRUE(bus.WaitCount(1));
  // Cleared only when 172 has come, because the fault must last through the whole deletion.
  host::fault::Clear();
  EXPECT_EQ(Strings({"BackUpOK", "SureDeleteBackupDB", "RecordsNotDeleted"}), Said(hook, kIds));
  EXPECT_EQ(2, Rows("SELECT COUNT(*) FROM PatientInforDB"));
  EXPECT_EQ(1, Rows("SELECT COUNT(*) FROM CalverDB"));
  EXPECT_TRUE(Environment::root().Exists("/home/quvo/database/SampleReport/SampleReport_1.xml.gz"));

  // Unticked after the request: calibration verification stays.
  Choice(1)->value(0);
  hook.Clear();
  bus.Clear();
  hook.Queue({1, 1});
  YOZ::CYozMessageCenter::SendMessage(292, 3, "ok");
  ASSERT_TRUE(bus.WaitCount(1));
  EXPECT_EQ(Strings({"BackUpOK", "SureDeleteBackupDB", "DeleteOK"}), Said(hook, kIds));
  // Both questions have OK and Cancel where "SureBackup" had them.
  for (const auto& box : hook.boxes()) {
    // Boxes with a single button have no exit text to compare.
    if (!box.hasExit) continue;
    EXPECT_EQ(box.okText, "OK") << box.text;
    EXPECT_EQ(box.exitText, "Cancel") << box.text;
  }
  for (const char* t : {"PatientMeasureDB", "PatientInforDB", "PatientCalculateDB"})
    EXPECT_EQ(-1, Rows(std::string("SELECT COUNT(*) FROM ") + t)) << t;
  EXPECT_EQ(1, Rows("SELECT COUNT(*) FROM CalverDB"));
  EXPECT_FALSE(Environment::root().Exists("/home/quvo/database/SampleReport/SampleReport_1.xml.gz"));
  EXPECT_EQ(0, WaitBoxes());

  // "fail": idle again, nothing asked.
  hook.Clear();
  bus.Clear();
  YOZ::CYozMessageCenter::SendMessage(292, 5, "fail");
  ASSERT_TRUE(bus.WaitCount(1));
  EXPECT_EQ(Strings{"172"}, bus.Log());
  EXPECT_TRUE(hook.boxes().empty());
}

// The network thread's backup of the patient samples with the real stores:
// the archives are read back from where the move under the system ID left
// them before the menu may offer to delete the records. A disk that fills up
// during that move, or a record whose report is in no archive, gives "fail"
// and no question, and the failed backup is taken off the disk; a whole
// backup still offers the delete.
TEST_F(ListScreens, ABackupIsReadBackBeforeItsRecordsMayBeDeleted) {
  ui::DatabaseUI menu;
  // whole says whether the backup should succeed; the checks at the end of each round branch on
  // it.
  struct Case {
    const char* name;
    int fullAt;  // the file written at which the disk is full; 0 never
    bool reportMissing;
    bool whole;
  };
  const Case cases[] = {
      // The archive's move into the backup folder, then its copy under the ID.
      {"the disk fills up during the copy under the system ID", 2, false, false},
      {"a record whose report reached no archive", 0, true, false},
      {"whole", 0, false, true},
  };
  auto& root = Environment::root();
  const std::string reports = "/home/quvo/database/SampleReport/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round starts with a disk and a report folder free of the files of the round before, so
    // the archives found are its own.
    host::RemovePath("/mnt/usb/POCT", true);
    host::RemovePath("/mnt/usb/q73Vet", true);
    host::RemovePath(reports, true);
    UsbDisk(100 * 1024);
    Patients(3);
    for (int i = 1; i <= 3; ++i) {
      // In the second case the third sample keeps its row and its other report but has no sample
      // report, so the archive cannot cover all records.
      if (!(c.reportMissing && i == 3)) root.Write(reports + "SampleReport_" + std::to_string(i) + ".xml.gz", "s");
      root.Write(reports + "PatientInforReport_" + std::to_string(i) + ".xml.gz", "p");
    }
    Show("DataBackup.xml");
    // Ticks the patient samples only. The deletion goes by the ticks on screen, so they have to
    // agree with the selection handed to the thread below.
    for (int i = 0; i < 6; ++i) Choice(i)->value(i == 0);
    quvo_test::BoxHook hook;
    // Answers for the two questions of a whole backup. In the failing cases they stay unused,
    // which the empty list of boxes confirms.
    hook.Queue({1, 1});
    quvo_test::MessageRecorder bus({172, 292, 308, 309});
    // Armed after the staging, so that the files written above do not count towards the one at
    // which the disk fills up.
    if (c.fullAt > 0) host::fault::Arm("disk-full", c.fullAt);
    {
      NetThread net;
      // Six bytes, one per choice. A std::string made from a list keeps the zero bytes and gives
      // the writable buffer the call takes.
      std::string selection = {1, 0, 0, 0, 0, 0};
      net.DataBackUp(&selection[0]);
    }
    host::fault::Clear();
    ASSERT_TRUE(bus.WaitCount(3));
    Pump(3);
    const Strings archives = host::ListDir("/mnt/usb/q73Vet/A0001/Database/PatientSample");
    EXPECT_EQ(c.whole ? 1u : 0u, archives.size());
    if (c.whole) {
      // The wait box is closed first, then the result goes to the menu, and 172 comes last, after
      // the questions and the deletion. A failed backup sends 308 in place of 309.
      EXPECT_EQ(Strings({"309", "292{6F 6B 00}", "172"}), bus.Log());
      EXPECT_EQ(Strings({"BackUpOK", "SureDeleteBackupDB", "DeleteOK"}), Said(hook, kIds));
      EXPECT_EQ(-1, Rows("SELECT COUNT(*) FROM PatientMeasureDB"));
      EXPECT_FALSE(host::Exists("/mnt/usb/POCT"));
    } else {
      EXPECT_EQ(Strings({"308{42 61 63 6B 55 70 45 72 72 00}", "292{66 61 69 6C 00}", "172"}), bus.Log());
      EXPECT_TRUE(hook.boxes().empty()) << "no delete question";
      // A failed backup may cost no record: all three samples and their reports stay on the
      // instrument.
      EXPECT_EQ(3, Rows("SELECT COUNT(*) FROM PatientMeasureDB"));
      EXPECT_TRUE(root.Exists(reports + "PatientInforReport_1.xml.gz"));
    }
    // Neither the staged archive nor its copy under the system ID stays.
    EXPECT_FALSE(host::Exists("/mnt/usb/POCT"));
    // After a failure the folder of the system ID goes as a whole, so no partial copy can be taken
    // for a backup.
    if (!c.whole) {
      EXPECT_FALSE(host::Exists("/mnt/usb/q73Vet"));
    }
  }
}

}  // namespace
