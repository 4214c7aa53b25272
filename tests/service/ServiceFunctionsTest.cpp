// The service screen's identity, maintenance and export functions in real
// windows: the MAC/ID tool's answers (also over the service port), the system
// ID scan, the root authorisation text, data clearing, factory reset, touch
// calibration, the screen-grab switch, the error-statistics report, the
// diagnostic data export and the network thread's USB export and backup.
// Boxes are answered by the hook; each case runs in a child on a fresh root.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "BoardSim.h"
#include "BoxHook.h"
#include "BusPump.h"
#include "BusRecorder.h"
#include "CFdDevice.h"
#include "CtlGui.h"
#include "CGpioDevice.h"
#include "CLanguageManager.h"
#include "CSqlite3DB.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "CalverDatabase.h"
#include "DataStatisticsFun.h"
#include "DatabaseUI.h"
#include "DebugModule.h"
#include "DiagnoseFunction.h"
#include "ErrorDatabase.h"
#include "HexText.h"
#include "HostClock.h"
#include "HostCommand.h"
#include "HostFault.h"
#include "HostFile.h"
#include "HostPath.h"
#include "InChild.h"
#include "PrivateMounts.h"
#include "LiquidCtlDatabase.h"
#include "LogInUI.h"
#include "LoginSecrets.h"
#include "MeasureCommon.h"
#include "NetThread.h"
#include "NoteDatabase.h"
#include "PatientDatDatabase.h"
#include "PoctCrc8.h"
#include "ProficiencyDatabase.h"
#include "PtyPeer.h"
#include "SimulatorDatabase.h"
#include "StartupHooks.h"
#include "StatusUI.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

namespace {

using quvo_test::bus::Pump;
using quvo_test::bus::PumpUntil;
using quvo_test::bus::Send;
using function::DiagnoseFunction;
using quvo_test::InChild;
using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// The boxes' text ids (boxes show translations; each is mapped back).
Strings Texts(const quvo_test::BoxHook& hook) {
  static const char* const kIds[] = {"InvalidSystemID", "RootAuthOK",        "RootAuthFail",
                                     "InputError",      "ClrDataSuccess",    "ClrDataFail",       "AccessReject",
                                     "SureFactorySetting", "FactoryOK",      "SureTouchScreenCalibrate",
                                     "TouchScreenCalibrateSuccess", "TouchScreenCalibrateFail", "BurnCaliDataSucceed", "BurnCaliDataFailed"};
  Strings out;
  for (const auto& b : hook.boxes()) {
    std::string text = b.text;
    for (const char* id : kIds)
      if (YOZ::CLanguageManager::GetStringByID(id) == b.text) text = id;
    out.push_back(text);
  }
  return out;
}

std::string Doc(const char* which, const std::string& path) {
  std::string v;
  if (std::string(which) == "setup") YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue(path, v);
  if (std::string(which) == "config") YOZ::CYozSingleton<SystemConfig>::Instance()->GetStringNodeValue(path, v);
  return v;
}

bool JournalHas(const std::string& line) {
  const auto j = host::CommandSeam::Journal();
  return std::find(j.begin(), j.end(), line) != j.end();
}

// Index of a journal line, -1 when absent.
int JournalAt(const std::string& line) {
  const auto j = host::CommandSeam::Journal();
  auto it = std::find(j.begin(), j.end(), line);
  return it == j.end() ? -1 : static_cast<int>(it - j.begin());
}

const char kId[] = "SN0123456789";

Fl_Window* OpenWindow();

class ServiceFunctionsTest : public quvo_test::RootTest {
 protected:
  void Stage() {
    root_.Stage("/home/quvo/etc/En.xml");
    root_.Stage("/home/quvo/etc/SysSetup.xml");
    root_.Stage("/home/quvo/etc/SystemConfig.xml");
    root_.Stage("/home/quvo/etc/DataStatistics.xml");
    root_.Stage("/home/quvo/pics/Common");
    std::string setup = root_.Read("/home/quvo/etc/SysSetup.xml");
    const size_t open = setup.find("<SystemID>"), close = setup.find("</SystemID>");
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos);
    setup.replace(open, close - open, std::string("<SystemID>") + kId);
    root_.Write("/home/quvo/data/SysSetup.xml", setup);
    root_.Write("/home/quvo/data/SystemConfig.xml", root_.Read("/home/quvo/etc/SystemConfig.xml"));
    root_.Write("/home/quvo/data/DataStatistics.xml", root_.Read("/home/quvo/etc/DataStatistics.xml"));
    root_.Write("/home/quvo/data/SampleData.xml",
                "<?xml version=\"1.0\" ?>\n<SampleData><Version>1</Version><BoardVersion><MainBoard><SoftWare>V1.25"
                "</SoftWare></MainBoard><AnalogBoard><SoftWare>V1.67</SoftWare></AnalogBoard></BoardVersion>"
                "</SampleData>\n");
    for (int i = 0; i < 8; ++i) root_.Write("/sys/class/gpio/line" + std::to_string(i), "0");
    root_.MakeDir("/tmp");
  }
  static void Begin() {
    quvo_test::StartBusAndDevices();
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
    static YOZ::SGPIOConfigFile lines[8];
    for (int i = 0; i < 8; ++i) lines[i] = {"/sys/class/gpio/line" + std::to_string(i), -1};
    YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOInit(lines, 8);
    new DiagnoseFunction();
    // The status bar's grab button is reached through the hook start-up registers.
    RegisterStartupHooks();
  }
  static std::string Line7() {
    std::string v;
    host::ReadFile("/sys/class/gpio/line7", &v);
    return v;
  }
  // The clearing's password provisioned, and the run-time data document its
  // pack backup goes into.
  void StageClearing() {
    Stage();
    root_.Write("/home/quvo/etc/LoginSecrets", LoginSecrets::MakeEntry("clear-data", "x12345678", "salt-of-the-test", 100));
    ::chmod(root_.Path("/home/quvo/etc/LoginSecrets").c_str(), 0600);
    root_.Stage("/home/quvo/etc/TempData.xml");
    root_.Write("/home/quvo/data/TempData.xml", root_.Read("/home/quvo/etc/TempData.xml"));
  }
  // The service button, the text typed into the password window, its OK.
  static void ClearWith(const char* text) {
    DiagnoseFunction::DiagnoseClrDataCB(nullptr, nullptr);
    Pump(0.05);
    Fl_Window* w = OpenWindow();
    ASSERT_NE(w, nullptr);
    static_cast<Fl_Input*>(w->child(1))->value(text);
    w->child(2)->do_callback();
    Pump(0.05);
  }
  // A writer in a process of its own, cut off in the middle of a transaction
  // (journal mode DELETE or WAL) on the database at the logical path: what
  // it leaves beside the file stays there.
  static void CutOffWriter(const std::string& logical, const char* mode) {
    const std::string path = host::Resolve(logical);
    // A cache of two pages: the changed pages reach the file, their old
    // contents the journal. In WAL mode the committed pages wait in the log.
    const std::string sql = std::string("PRAGMA journal_mode=") + mode +
                            "; PRAGMA cache_size=2; CREATE TABLE Records (x TEXT);"
                            " INSERT INTO Records VALUES ('kept'); BEGIN;"
                            " INSERT INTO Records SELECT hex(randomblob(200)) FROM (SELECT 1 UNION SELECT 2"
                            " UNION SELECT 3 UNION SELECT 4 UNION SELECT 5 UNION SELECT 6 UNION SELECT 7);" +
                            (std::string(mode) == "WAL" ? " COMMIT;" : "");
    std::fflush(stdout);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      sqlite3* db = nullptr;
      const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
      // Ended without a close, as a power cut ends it.
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed";
  }
  // One sample's three rows staged under an accession.
  static void StageSample(const std::string& accession) {
    TempData* temp = YOZ::CYozSingleton<TempData>::Instance();
    for (const char* table : {"PatientMeasureDB", "PatientCalculateDB", "PatientInforDB"})
      temp->SetStringNodeValue(std::string(table) + "|Accession", accession);
    temp->SetStringNodeValue("PatientMeasureDB|Date", "2025-06-10 08:00:00");
    temp->SetStringNodeValue("PatientInforDB|Date", "2025-06-10 08:00:00");
  }
  // The first column of each row of a query on a connection of the test's own.
  static Strings Rows(YOZ::CSqlite3DB& db, const char* sql) {
    Strings out;
    YOZ::CSqlite3Table t = db.QuerySQL(sql);
    for (int r = 0; r < t.GetRowCount(); ++r) {
      t.GoRow(r);
      out.push_back(t.GetStringValue(0) != nullptr ? t.GetStringValue(0) : "");
    }
    return out;
  }
};

TEST(MacRule, CheckMacValid) {
  for (const char* ok : {"00:11:22:33:44:55", "0011:2233:4455", "001122334455", "aA:bB:cC:dD:eE:fF", ":::001122334455"})
    EXPECT_EQ(DiagnoseFunction::Check_Mac_Valid(ok), 1) << ok;
  for (const char* bad : {"00-11-22-33-44-55", "00112233445g", "0011223344", "00112233445566", "", "00:11:22:33:44:5 "})
    EXPECT_EQ(DiagnoseFunction::Check_Mac_Valid(bad), 0) << bad;
  EXPECT_EQ(DiagnoseFunction::_MacPairs("0011:2233:4455"), "00:11:22:33:44:55");
  EXPECT_EQ(DiagnoseFunction::_MacPairs("aAbBcCdDeEfF"), "aA:bB:cC:dD:eE:fF");
}

TEST(MacRule, ReplyFrame) {
  // A short answer after a long one: the frame is the short one's length.
  DiagnoseFunction::packet_mac_result("Error01");
  const char* f = DiagnoseFunction::packet_mac_result("OK");
  const std::string frame(f, 8);
  EXPECT_EQ(quvo_test::Hex(frame.substr(0, 5)), "55 A5 04 17 60");
  EXPECT_EQ(static_cast<unsigned char>(frame[5]), boardsim::Crc8("OK"));
  EXPECT_EQ(frame.substr(6), "OK");
}

TEST(MacRule, RandomMacOnAFixedClock) {
  host::Clock::Freeze(1700000000);
  const std::string a = DiagnoseFunction::_CreatRandomMac("SN-000123456");
  const std::string b = DiagnoseFunction::_CreatRandomMac("SN-000123456");
  const std::string none = DiagnoseFunction::_CreatRandomMac("ABCDEF");
  host::Clock::Reset();
  EXPECT_EQ(a, b) << "the same ID in the same second";
  std::srand(0);
  const unsigned second = static_cast<unsigned>(std::rand());
  char tail[16];
  std::snprintf(tail, sizeof tail, "%02x:%02x:%02x", second & 0xFF, (second >> 8) & 0xFF, (second >> 16) & 0xFF);
  EXPECT_EQ(none.substr(9), tail) << "an ID without digits seeds 0";
}

TEST_F(ServiceFunctionsTest, MacToolAnswersInThePartsOrder) {
  Stage();
  InChild([] {
    Begin();
    struct Case {
      std::string request;
      const char* answer;
    };
    for (const Case& c : {Case{"sn0123456789;00:11:22:33:44:55", "Error03"}, Case{"SN012345678;00:11:22:33:44:55", "Error01"},
                          Case{std::string(31, 'S') + ";00:11:22:33:44:55", "Error01"},
                          Case{"SN_123456789;00:11:22:33:44:55", "Error02"}, Case{"SN0123456789;00-11-22-33-44-55", "Error11"},
                          Case{"SN0123456789", "Error11"}, Case{"SN0123456789;", "Error11"}}) {
      EXPECT_EQ(DiagnoseFunction::_AnalyzeAndSetMac(c.request.data(), static_cast<int>(c.request.size())), c.answer)
          << c.request;
    }
    EXPECT_FALSE(host::Exists("/home/quvo/data/macconf"));
    EXPECT_EQ(Doc("config", "Net|SetMACFlag"), "0");
    // A failing interface command.
    host::fault::Arm("command", 1);
    std::string r = "SN0123456789;00:11:22:33:44:55";
    EXPECT_EQ(DiagnoseFunction::_AnalyzeAndSetMac(r.data(), static_cast<int>(r.size())), "Error12");
    host::fault::Clear();
    EXPECT_EQ(Doc("config", "Net|SetMACFlag"), "0");
    // Accepted forms; a 20-character MAC part is cut to 17.
    for (auto c : {std::make_pair(std::string("SN0123456789;0011:2233:4455"), "00:11:22:33:44:55"),
                   std::make_pair(std::string("SN0123456789;AABBCCDDEEFF"), "AA:BB:CC:DD:EE:FF"),
                   std::make_pair(std::string("SN0123456789;08:00:27:aB:cd:EFxyz"), "08:00:27:aB:cd:EF")}) {
      host::CommandSeam::ClearJournal();
      EXPECT_EQ(DiagnoseFunction::_AnalyzeAndSetMac(c.first.data(), static_cast<int>(c.first.size())), "OK") << c.first;
      EXPECT_TRUE(JournalHas(std::string("ifconfig eth0 down && ifconfig eth0 hw ether ") + c.second +
                             " && ifconfig eth0 up "))
          << c.first;
      EXPECT_EQ(Doc("config", "Net|MAC"), c.second);
      EXPECT_EQ(Doc("config", "Net|SetMACFlag"), "1");
      EXPECT_EQ(Doc("setup", "SysConfig|Mac"), c.second);
      std::string script;
      ASSERT_TRUE(host::ReadFile("/home/quvo/data/macconf", &script));
      EXPECT_EQ(script, std::string(" MONITOR_MAC=") + c.second + "\n ifconfig eth0 hw ether $MONITOR_MAC \n");
      struct stat st {};
      ASSERT_EQ(host::Stat("/home/quvo/data/macconf", &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0755u);
    }
  });
}

std::string ToolFrame(const std::string& data) {
  std::string f = "\x55\xA5";
  f.push_back(static_cast<char>(data.size() + 3));
  f += "\x16";
  f.push_back('\0');
  f.push_back(static_cast<char>(DoCRC8(data.data(), static_cast<unsigned>(data.size()))));
  f += data;
  return f;
}

TEST_F(ServiceFunctionsTest, EveryToolRequestOverTheServicePortIsAnswered) {
  Stage();
  InChild([] {
    Begin();
    quvo_test::PtyPeer pc("/dev/ttyS0");
    ASSERT_TRUE(pc.ok());
    device::DebugModule port;
    ASSERT_TRUE(port.FdOpen());
    _fd_device->AddFd(port, 0);
    _debug_module = &port;
    g_iLogUserLevel = 3;
    for (auto c : {std::make_pair(std::string("SN012345678;00:11:22:33:44:55"), std::string("Error01")),
                   std::make_pair(std::string("SN_123456789;00:11:22:33:44:55"), std::string("Error02")),
                   std::make_pair(std::string("SN0123456789;00-11-22-33-44-55"), std::string("Error11")),
                   std::make_pair(std::string("SN0123456789;0011:2233:4455"), std::string("OK"))}) {
      ASSERT_TRUE(pc.Write(ToolFrame(c.first)));
      std::string got;
      const size_t want = c.second.size() + 6;
      ASSERT_TRUE(PumpUntil([&] {
        got += pc.Read(1);
        return got.size() >= want;
      }, 3)) << c.first;
      ASSERT_EQ(got.size(), want) << c.first;
      EXPECT_EQ(static_cast<unsigned char>(got[2]), c.second.size() + 2);
      EXPECT_EQ(static_cast<unsigned char>(got[5]), boardsim::Crc8(c.second));
      EXPECT_EQ(got.substr(6), c.second);
    }
    _fd_device->RemoveFd(port);
    _debug_module = nullptr;
    g_iLogUserLevel = 0;
  });
}

TEST_F(ServiceFunctionsTest, SystemIdScanAndCalibrationData) {
  Stage();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder rec{228};
    DiagnoseFunction::DiagnoseScanSystemIDCB(nullptr, nullptr);
    DiagnoseFunction::DiagnoseLoadCaliDataCB(nullptr, nullptr);
    Pump(0.05);
    EXPECT_EQ(rec.Joined(), "228{00 0A}, 228{00 0B}");
    for (const char* bad : {"SN01234567", "SN0123 456789", "SN_0123456789", "SN0123456789012345678901234567890"}) {
      hook.Clear();
      Send(243, std::string(bad) + '\0');
      Pump(0.05);
      EXPECT_EQ(Texts(hook), Strings{"InvalidSystemID"}) << bad;
      EXPECT_EQ(Doc("setup", "SystemInfor|SystemID"), kId);
    }
    hook.Clear();
    const std::string thirty = "ABCDEFGHIJKLMNOPQR-123456789Z0";
    ASSERT_EQ(thirty.size(), 30u);
    Send(243, thirty);
    Pump(0.1);
    EXPECT_TRUE(hook.boxes().empty());
    EXPECT_EQ(Doc("setup", "SystemInfor|SystemID"), "-123456789Z0");
    std::string disk;
    host::ReadFile("/home/quvo/data/SysSetup.xml", &disk);
    EXPECT_NE(disk.find("<SystemID>-123456789Z0</SystemID>"), std::string::npos);
  });
}

// The masked text window: child 1 is the field, then OK and Cancel.
Fl_Window* OpenWindow() {
  for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
    if (w->children() == 4 && dynamic_cast<Fl_Input*>(w->child(1)) != nullptr) return w;
  return nullptr;
}

TEST_F(ServiceFunctionsTest, RootAuthorisationTextIsWrittenByteForByte) {
  Stage();
  root_.Write("/dev/mtdblock5", "00000000rest-of-the-partition");
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    auto run = [&](const std::string& text, bool ok) {
      DiagnoseFunction::GetRootAuthCB(nullptr, nullptr);
      Pump(0.05);
      Fl_Window* w = OpenWindow();
      ASSERT_NE(w, nullptr);
      static_cast<Fl_Input*>(w->child(1))->value(text.c_str());
      w->child(ok ? 2 : 3)->do_callback();
      Pump(0.05);
    };
    run("a b;'\"$(reboot)", true);
    EXPECT_EQ(Texts(hook), Strings{"RootAuthOK"});
    std::string flash;
    host::ReadFile("/dev/mtdblock5", &flash);
    EXPECT_EQ(flash, "a b;'\"$(reboot)-the-partition");
    EXPECT_FALSE(JournalHas("reboot"));
    hook.Clear();
    run("", true);
    EXPECT_EQ(Texts(hook), Strings{"RootAuthOK"});
    host::ReadFile("/dev/mtdblock5", &flash);
    EXPECT_EQ(flash, "a b;'\"$(reboot)-the-partition") << "an empty text writes nothing";
    hook.Clear();
    run("zzz", false);
    EXPECT_TRUE(hook.boxes().empty());
    host::ReadFile("/dev/mtdblock5", &flash);
    EXPECT_EQ(flash.substr(0, 3), "a b");
    // The field takes 64 bytes at most.
    DiagnoseFunction::GetRootAuthCB(nullptr, nullptr);
    Pump(0.05);
    EXPECT_EQ(static_cast<Fl_Input*>(OpenWindow()->child(1))->maximum_size(), DiagnoseFunction::kRootAuthMax);
  });
}

// The password boxes of clear data and root authorisation keep their frame
// and light face once the soft keyboard over them is closed: the field takes
// the focus back, the toolkit shows its window again, and that show spread
// the scheme's tiled background over both (the service screen's buttons
// showed through where the frame had been).
TEST_F(ServiceFunctionsTest, PasswordBoxesKeepTheirFrameAfterTheKeyboard) {
  Stage();
  InChild([] {
    Begin();
    const struct {
      const char* shot;
      Fl_Callback* open;
    } boxes[] = {{"service_clear_data_box_after_keyboard", DiagnoseFunction::DiagnoseClrDataCB},
                 {"service_root_auth_box_after_keyboard", DiagnoseFunction::GetRootAuthCB}};
    // A screen behind the box, lighter than its frame.
    Fl_Window screen(0, 0, 800, 480);
    screen.color(fl_rgb_color(205, 205, 205));
    screen.box(FL_FLAT_BOX);
    screen.end();
    screen.show();
    for (const auto& b : boxes) {
      SCOPED_TRACE(b.shot);
      b.open(nullptr, nullptr);
      Pump(0.05);
      Fl_Window* w = OpenWindow();
      ASSERT_NE(w, nullptr);
      quvo_test::Settle();
      // The field opens the keyboard when the finger lifts; q, then OK.
      ctl_test::Script keys(0.05);
      keys.Then([] { ctl_test::Click(ctl_test::Modal(), 58, 181); }).Then([] {
        ctl_test::Click(ctl_test::Modal(), 685, 363);
      });
      keys.Start();
      ctl_test::Click(w, 300, 110);
      EXPECT_TRUE(keys.Done());
      EXPECT_STREQ(static_cast<Fl_Input*>(w->child(1))->value(), "q");
      quvo_test::Settle();
      const std::string shot = quvo_test::SaveScreenshot(b.shot);
      quvo_test::ScreenPixels px;
      ASSERT_TRUE(px.Load(shot)) << shot;
      // The frame on each side of the 600 x 250 box at 100, 100, and its
      // face where no control stands.
      for (const auto& at : {std::make_pair(100, 220), std::make_pair(699, 220), std::make_pair(400, 100),
                             std::make_pair(400, 349), std::make_pair(699, 349)})
        EXPECT_EQ(px.At(at.first, at.second), 0x000000u) << "frame at " << at.first << "," << at.second;
      for (const auto& at : {std::make_pair(110, 110), std::make_pair(690, 340), std::make_pair(150, 300),
                             std::make_pair(650, 150), std::make_pair(250, 250)})
        EXPECT_EQ(px.At(at.first, at.second), 0xF0F0F0u) << "face at " << at.first << "," << at.second;
      w->child(3)->do_callback();  // Cancel
      Pump(0.05);
      EXPECT_EQ(OpenWindow(), nullptr);
    }
  });
}

TEST_F(ServiceFunctionsTest, ClearDataBehindItsPassword) {
  StageClearing();
  root_.Write("/home/quvo/database/SampleReport/SampleReport_1.xml", "x");
  root_.Write("/home/quvo/database/q73Data/Sample/raw.txt", "x");
  InChild([] {
    Begin();
    // A used card the clearing must carry over.
    ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), 0);
    objDB.ExecSQL("CREATE TABLE TestCardDB (TestCardID TEXT)");
    objDB.ExecSQL("INSERT INTO TestCardDB (TestCardID) VALUES ('CARD-1')");
    quvo_test::BoxHook hook;
    for (const char* wrong : {"", "x1234567", "x123456789", "X12345678"}) {
      hook.Clear();
      ClearWith(wrong);
      EXPECT_EQ(Texts(hook), Strings{"InputError"}) << wrong;
      EXPECT_EQ(OpenWindow(), nullptr);
      EXPECT_TRUE(host::Exists("/home/quvo/data/information.db"));
    }
    EXPECT_FALSE(JournalHas("reboot"));
    hook.Clear();
    ClearWith("x12345678");
    EXPECT_EQ(Texts(hook), Strings{"ClrDataSuccess"});
    EXPECT_FALSE(host::Exists("/home/quvo/data/information.db"));
    EXPECT_FALSE(host::Exists("/home/quvo/data/SampleData.xml"));
    EXPECT_TRUE(host::ListDir("/home/quvo/database").empty());
    EXPECT_TRUE(host::Exists("/home/quvo/data/TempData.xml"));
    std::string cards;
    EXPECT_TRUE(host::ReadFile("/home/quvo/data/TestCardBackup.txt", &cards));
    EXPECT_EQ(cards, "CARD-1;\r\n");
    EXPECT_TRUE(host::Exists("/home/quvo/data/SysSetup.xml"));
    EXPECT_GE(JournalAt("rm -rf /home/quvo/database/*"), 0);
    EXPECT_EQ(host::CommandSeam::Journal().back(), "reboot");
    EXPECT_EQ(Line7(), "1");
  });
}

// A clearing that leaves data behind says so and does not restart: a file
// whose deletion fails, an entry rm leaves (rm -f says nothing of it, and the
// instrument's command service gives no status), a command service that never
// ran rm. The record database's connection still reads its deleted file, so
// only the folders tell what is gone. A retry that clears all restarts; a dot
// name, which rm's "*" leaves (the file tree's placeholder), is no data.
TEST_F(ServiceFunctionsTest, ClearDataThatLeavesDataSaysSoAndDoesNotRestart) {
  StageClearing();
  root_.Write("/home/quvo/database/.keep", "");
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    auto fill = [] {
      ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), 0);
      objDB.ExecSQL("CREATE TABLE IF NOT EXISTS TestCardDB (TestCardID TEXT)");
      objDB.ExecSQL("INSERT INTO TestCardDB (TestCardID) VALUES ('CARD-1')");
      ASSERT_TRUE(host::WriteFileAtomic("/home/quvo/data/SampleData.xml", "<SampleData/>\n"));
      ASSERT_TRUE(host::MkdirP("/home/quvo/database/ErrorReport"));
      ASSERT_TRUE(host::MkdirP("/home/quvo/database/SampleReport"));
      ASSERT_TRUE(host::WriteFileAtomic("/home/quvo/database/ErrorReport/ErrorReport_1.xml", "x"));
      ASSERT_TRUE(host::WriteFileAtomic("/home/quvo/database/SampleReport/SampleReport_1.xml", "x"));
    };
    struct Case {
      const char* point;
      int nth;
      const char* left;
    };
    // Removals in order: information.db, SampleData.xml, then rm's entries.
    const Case cases[] = {{"remove", 1, "/home/quvo/data/information.db"},
                          {"remove", 2, "/home/quvo/data/SampleData.xml"},
                          {"remove", 4, "/home/quvo/database/SampleReport"},
                          {"command", 1, "/home/quvo/database/ErrorReport"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.point) + " " + std::to_string(c.nth));
      fill();
      hook.Clear();
      if (c.nth == 1 && std::string(c.point) == "remove") hook.ScreenshotEach("service_clear_data_failed");
      host::fault::Arm(c.point, c.nth);
      ClearWith("x12345678");
      host::fault::Clear();
      hook.ScreenshotEach("");
      EXPECT_EQ(Texts(hook), Strings{"ClrDataFail"});
      ASSERT_FALSE(hook.boxes().empty());
      EXPECT_EQ(hook.boxes()[0].kind, 2);
      EXPECT_TRUE(host::Exists(c.left));
      EXPECT_EQ(OpenWindow(), nullptr);
      EXPECT_FALSE(JournalHas("reboot"));
      EXPECT_EQ(Line7(), "0");
    }
    fill();
    hook.Clear();
    ClearWith("x12345678");
    EXPECT_EQ(Texts(hook), Strings{"ClrDataSuccess"});
    EXPECT_EQ(host::ListDir("/home/quvo/database"), Strings{".keep"});
    EXPECT_EQ(host::CommandSeam::Journal().back(), "reboot");
    EXPECT_EQ(Line7(), "1");
  });
}

// A read-back that cannot look is no read-back: a folder of the clearing that
// is a link out of the root (the report folder, the data folder) refuses rm
// or the deletions and every listing, and all behind it stays. The clearing
// says it failed and does not restart.
TEST_F(ServiceFunctionsTest, ClearDataThatCannotReadAFolderBackSaysSo) {
  StageClearing();
  root_.Write("/home/quvo/data/information.db", "");
  root_.Write("/home/quvo/database/SampleReport/SampleReport_1.xml", "x");
  root_.Write("/home/quvo/database/q73Data/Sample/raw.txt", "x");
  for (const char* folder : {"/home/quvo/database", "/home/quvo/data"}) {
    SCOPED_TRACE(folder);
    quvo_test::TempFolder outside;
    const std::string moved = outside.Path("/moved");
    ASSERT_EQ(::rename(root_.Path(folder).c_str(), moved.c_str()), 0);
    ASSERT_EQ(::symlink(moved.c_str(), root_.Path(folder).c_str()), 0);
    const std::string before = outside.Snapshot();
    InChild([] {
      Begin();
      quvo_test::BoxHook hook;
      ClearWith("x12345678");
      EXPECT_EQ(Texts(hook), Strings{"ClrDataFail"});
      EXPECT_GE(JournalAt("rm -rf /home/quvo/database/*"), 0);
      EXPECT_FALSE(JournalHas("reboot"));
      EXPECT_EQ(Line7(), "0");
    });
    EXPECT_EQ(outside.Snapshot(), before) << "every file behind the link is still there";
    ASSERT_EQ(::unlink(root_.Path(folder).c_str()), 0);
    ASSERT_EQ(::rename(moved.c_str(), root_.Path(folder).c_str()), 0);
  }
}

// The database goes with the files SQLite keeps beside it: a rollback journal
// or a write-ahead log and its index, as a writer cut off in the middle of a
// transaction leaves them. They hold pages of the records. Each is read back;
// one that stays is a failed clearing. A journal stays with a database that
// stays: without it the database would be torn.
TEST_F(ServiceFunctionsTest, ClearDataTakesTheDatabasesJournalAndLogWithIt) {
  StageClearing();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    const std::string db = "/home/quvo/data/information.db";
    struct Case {
      const char* mode;             // the cut-off writer's journal mode
      std::vector<std::string> beside;  // what it leaves beside the database
      int nth;                      // the removal that fails, 0 none
      bool cleared;
      Strings left;                 // of the database's files, after the clearing
    };
    const Case cases[] = {
        {"DELETE", {"-journal"}, 0, true, {}},
        {"WAL", {"-shm", "-wal"}, 0, true, {}},
        {"DELETE", {"-journal"}, 2, false, {}},
        {"WAL", {"-shm", "-wal"}, 3, false, {}},
        {"DELETE", {"-journal"}, 1, false, {"information.db", "information.db-journal"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.mode) + " remove " + std::to_string(c.nth));
      objDB.Close();
      for (const char* end : {"", "-journal", "-wal", "-shm"}) host::Unlink(db + end);
      CutOffWriter(db, c.mode);
      Strings files;
      for (const std::string& name : host::ListDir("/home/quvo/data"))
        if (name.rfind("information.db", 0) == 0) files.push_back(name.substr(14));
      Strings written{""};
      written.insert(written.end(), c.beside.begin(), c.beside.end());
      ASSERT_EQ(files, written) << "the writer left its files";
      ASSERT_TRUE(host::WriteFileAtomic("/home/quvo/data/SampleData.xml", "<SampleData/>\n"));
      host::CommandSeam::ClearJournal();
      hook.Clear();
      if (c.nth > 0) host::fault::Arm("remove", c.nth);
      ClearWith("x12345678");
      host::fault::Clear();
      EXPECT_EQ(Texts(hook), Strings{c.cleared ? "ClrDataSuccess" : "ClrDataFail"});
      EXPECT_EQ(JournalHas("reboot"), c.cleared);
      if (c.cleared || !c.left.empty()) {
        Strings left;
        for (const std::string& name : host::ListDir("/home/quvo/data"))
          if (name.rfind("information.db", 0) == 0) left.push_back(name);
        EXPECT_EQ(left, c.left);
      }
    }
  });
}

// After a clearing left short by any of its removals the records stored next
// are on the disk: a database removed under the connection is not written on.
// The store works on a database made anew in its place, which holds the
// registers the clearing carried over (a used card stays refused, a pack
// stays known), as the next start would make it.
TEST_F(ServiceFunctionsTest, AClearLeftShortKeepsTheStoreOnTheDatabaseOnDisk) {
  StageClearing();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    database::PatientDatDatabase store;
    struct Case {
      const char* point;
      int nth;
    };
    // Removals in order: information.db, SampleData.xml, then rm's entries.
    const Case cases[] = {{"remove", 1}, {"remove", 2}, {"remove", 4}, {"command", 1}};
    int accession = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.point) + " " + std::to_string(c.nth));
      objDB.Close();
      host::Unlink("/home/quvo/data/information.db");
      ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), 0);
      objDB.ExecSQL("CREATE TABLE TestCardDB (TestCardID TEXT)");
      objDB.ExecSQL("INSERT INTO TestCardDB (TestCardID) VALUES ('CARD-1')");
      objDB.ExecSQL("CREATE TABLE CaliDB (Barcode TEXT, Times TEXT, Days TEXT)");
      objDB.ExecSQL("INSERT INTO CaliDB VALUES ('PACK-1', '80', '20')");
      ASSERT_TRUE(host::WriteFileAtomic("/home/quvo/data/SampleData.xml", "<SampleData/>\n"));
      ASSERT_TRUE(host::MkdirP("/home/quvo/database/ErrorReport"));
      ASSERT_TRUE(host::MkdirP("/home/quvo/database/SampleReport"));
      ASSERT_TRUE(host::WriteFileAtomic("/home/quvo/database/ErrorReport/ErrorReport_1.xml", "x"));
      ASSERT_TRUE(host::WriteFileAtomic("/home/quvo/database/SampleReport/SampleReport_1.xml", "x"));
      hook.Clear();
      host::fault::Arm(c.point, c.nth);
      ClearWith("x12345678");
      host::fault::Clear();
      ASSERT_EQ(Texts(hook), Strings{"ClrDataFail"});
      const std::string key = "S" + std::to_string(++accession);
      StageSample(key);
      database::PatientDatDatabase::patientdat_insert();
      // The database as the next start finds it.
      YOZ::CSqlite3DB disk;
      ASSERT_EQ(disk.Open("/home/quvo/data/information.db"), 0);
      EXPECT_EQ(Rows(disk, "SELECT Accession FROM PatientMeasureDB"), Strings{key});
      EXPECT_EQ(Rows(disk, "SELECT TestCardID FROM TestCardDB"), Strings{"CARD-1"});
      EXPECT_EQ(Rows(disk, "SELECT Barcode FROM CaliDB"), Strings{"PACK-1"});
    }
  });
}

// Descriptors of this process on files of the root that were removed.
int RemovedFilesHeldOpen() {
  const std::string root = host::RootPrefix();
  const std::string mark = " (deleted)";
  int n = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    if (!ec && target.compare(0, root.size(), root) == 0 && target.size() > mark.size() &&
        target.compare(target.size() - mark.size(), mark.size(), mark) == 0)
      ++n;
  }
  return n;
}

// Each clearing left short after the database went puts the store on one
// made anew; the handle it replaces, with its descriptor of the removed
// file, is closed once nothing holds it. A statement still reading on the
// first one keeps that one (and only that one) open through 20 such
// clearings and reads on; once it is finalized none is left.
TEST_F(ServiceFunctionsTest, FailedClearingsLetEachReplacedDatabaseGo) {
  StageClearing();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), 0);
    objDB.ExecSQL("CREATE TABLE TestCardDB (TestCardID TEXT)");
    objDB.ExecSQL("INSERT INTO TestCardDB (TestCardID) VALUES ('CARD-1'), ('CARD-2')");
    YOZ::CSqlite3Statement reading;
    ASSERT_EQ(reading.Attach(objDB), 0);
    ASSERT_EQ(reading.PreCompileSQL("SELECT TestCardID FROM TestCardDB ORDER BY TestCardID"), 0);
    ASSERT_EQ(reading.Step(), SQLITE_ROW);
    EXPECT_EQ(RemovedFilesHeldOpen(), 0);
    for (int i = 0; i < 20; ++i) {
      SCOPED_TRACE(i);
      // The database goes, SampleData.xml stays: the clearing fails.
      host::fault::Arm("remove", 2);
      hook.Clear();
      ClearWith("x12345678");
      host::fault::Clear();
      ASSERT_EQ(Texts(hook), Strings{"ClrDataFail"});
      ASSERT_TRUE(objDB.IsOpen());
    }
    EXPECT_EQ(RemovedFilesHeldOpen(), 1) << "only the handle the statement reads on";
    ASSERT_EQ(reading.Step(), SQLITE_ROW);
    EXPECT_STREQ(reading.GetColumnText(0), "CARD-2");
    reading.Finalize();
    EXPECT_EQ(RemovedFilesHeldOpen(), 0);
    EXPECT_EQ(YOZ::CSqlite3DB::RetiredHandles(), 0);
    // The store is on the database made last, with the register carried over.
    EXPECT_EQ(Rows(objDB, "SELECT TestCardID FROM TestCardDB ORDER BY TestCardID"), (Strings{"CARD-1", "CARD-2"}));
  });
}

// A report folder swapped for a link out of the root goes as a link: the
// clearing succeeds and nothing it led to is touched. A folder with another
// file system mounted on it stays with all on it, the rest goes, and the
// clearing says it failed (a real mount, in a mount namespace of the
// test's own).
TEST_F(ServiceFunctionsTest, ClearDataTakesALinkAsALinkAndLeavesAMountedFolder) {
  StageClearing();
  quvo_test::TempFolder outside;
  outside.Write("/reports/SampleReport_1.xml", "outside");
  // The single files the clearing removes, swapped for links that lead out.
  outside.Write("/information.db", "outside");
  outside.Write("/SampleData.xml", "outside");
  const std::string before = outside.Snapshot();
  root_.Write("/home/quvo/database/q73Data/Sample/raw.txt", "x");
  ASSERT_EQ(::symlink(outside.Path("/reports").c_str(), root_.Path("/home/quvo/database/SampleReport").c_str()), 0);
  ASSERT_EQ(::unlink(root_.Path("/home/quvo/data/SampleData.xml").c_str()), 0);
  for (const char* name : {"information.db", "SampleData.xml"})
    ASSERT_EQ(::symlink(outside.Path(std::string("/") + name).c_str(),
                        root_.Path(std::string("/home/quvo/data/") + name).c_str()), 0) << name;
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    ClearWith("x12345678");
    EXPECT_EQ(Texts(hook), Strings{"ClrDataSuccess"});
    EXPECT_TRUE(host::ListDir("/home/quvo/database").empty());
    EXPECT_EQ(host::CommandSeam::Journal().back(), "reboot");
  });
  for (const char* name : {"information.db", "SampleData.xml"})
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::symlink_status(root_.Path(std::string("/home/quvo/data/") + name))))
        << name << ": the link itself goes";
  EXPECT_EQ(outside.Snapshot(), before) << "what the links led to is untouched";

  std::string why;
  if (!quvo_test::MountsPossible(&why)) GTEST_SKIP() << "no mount can be made here: " << why;
  root_.Write("/home/quvo/data/SampleData.xml", "<SampleData/>\n");
  root_.Write("/home/quvo/database/q73Data/Sample/raw.txt", "x");
  root_.MakeDir("/home/quvo/database/Mounted");
  const std::string mounted = root_.Path("/home/quvo/database/Mounted");
  InChild([mounted] {
    std::string failed;
    ASSERT_TRUE(quvo_test::EnterPrivateMounts(&failed)) << failed;
    ASSERT_TRUE(quvo_test::MountTmpfs(mounted));
    ASSERT_TRUE(host::WriteFileAtomic("/home/quvo/database/Mounted/kept.txt", "k"));
    host::CommandSeam::ClearJournal();
    Begin();
    quvo_test::BoxHook hook;
    ClearWith("x12345678");
    EXPECT_EQ(Texts(hook), Strings{"ClrDataFail"});
    EXPECT_FALSE(JournalHas("reboot"));
    std::string kept;
    EXPECT_TRUE(host::ReadFile("/home/quvo/database/Mounted/kept.txt", &kept));
    EXPECT_EQ(kept, "k");
    EXPECT_EQ(host::ListDir("/home/quvo/database"), Strings{"Mounted"});
  });
}

// Without a provisioned entry no text opens the clearing: the program holds
// no password of its own for it.
TEST_F(ServiceFunctionsTest, ClearDataStaysClosedUntilItsPasswordIsProvisioned) {
  Stage();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    EXPECT_FALSE(LoginSecrets::Load());
    EXPECT_NE(LoginSecrets::Disabled().find("clear-data"), std::string::npos) << LoginSecrets::Disabled();
    for (const char* typed : {"", "x12345678", "a00000000"}) {
      hook.Clear();
      EXPECT_FALSE(LoginSecrets::Verify(LoginSecrets::kClearData, typed)) << typed;
      ClearWith(typed);
      EXPECT_EQ(Texts(hook), Strings{"InputError"}) << typed;
    }
    EXPECT_TRUE(host::Exists("/home/quvo/data/SampleData.xml"));
    EXPECT_FALSE(JournalHas("reboot"));
  });
}

TEST_F(ServiceFunctionsTest, FactoryResetKeepsIdentity) {
  Stage();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
    setup->SetStringNodeValue("SysConfig|Mac", "08:00:27:aa:bb:cc");
    setup->SetStringNodeValue("Net|TftpServer", "10.0.0.9");
    setup->SaveFile();
    widget::LogInUI::loginlevel = 3;
    DiagnoseFunction::DiagnoseFactoryCB(nullptr, nullptr);
    EXPECT_EQ(Texts(hook), Strings{"AccessReject"});
    widget::LogInUI::loginlevel = 4;
    hook.Clear();
    hook.Queue({quvo_test::BoxHook::kExit});
    DiagnoseFunction::DiagnoseFactoryCB(nullptr, nullptr);
    EXPECT_EQ(Texts(hook), Strings{"SureFactorySetting"});
    EXPECT_EQ(Doc("setup", "Net|TftpServer"), "10.0.0.9");
    EXPECT_FALSE(JournalHas("reboot"));
    hook.Clear();
    DiagnoseFunction::DiagnoseFactoryCB(nullptr, nullptr);
    EXPECT_EQ(Texts(hook), (Strings{"SureFactorySetting", "FactoryOK"}));
    EXPECT_EQ(Doc("setup", "Net|TftpServer"), "192.168.1.10");
    EXPECT_EQ(Doc("setup", "SystemInfor|SystemID"), kId);
    EXPECT_EQ(Doc("setup", "SysConfig|Mac"), "08:00:27:aa:bb:cc");
    std::string disk;
    host::ReadFile("/home/quvo/data/SysSetup.xml", &disk);
    EXPECT_NE(disk.find("<TftpServer>192.168.1.10</TftpServer>"), std::string::npos);
    EXPECT_NE(disk.find(std::string("<SystemID>") + kId + "</SystemID>"), std::string::npos);
    EXPECT_EQ(host::CommandSeam::Journal().back(), "reboot");
    EXPECT_EQ(Line7(), "1");
  });
}

// The calibration program's outcomes: only a program that ran and ended with
// status 0 is told as done and restarts; one that is missing, cannot be run
// (status 127 from its start), fails or is killed gets the failure box, and the
// instrument stays up. The good one comes last: its restart stays in the root.
TEST_F(ServiceFunctionsTest, TouchCalibrationRestartsOnlyWhenItsProgramRanWell) {
  struct Case {
    const char* what;
    const char* script;  // null: no program at the path
    mode_t mode;
    bool runs;
    bool calibrated;
  };
  const char kRan[] = "#!/bin/sh\necho ran >> \"$(dirname \"$0\")/ran.log\"\n";
  const std::string failed = std::string(kRan) + "exit 1\n";
  const std::string part = std::string(kRan) + "exit 127\n";
  const std::string killed = std::string(kRan) + "kill -9 $$\n";
  const Case kCases[] = {
      {"missing", nullptr, 0, false, false},
      {"not executable", kRan, 0644, false, false},
      {"its interpreter missing", "#!/nonexistent/sh\n", 0755, false, false},
      {"failed", failed.c_str(), 0755, true, false},
      {"a part of it could not run (127)", part.c_str(), 0755, true, false},
      {"killed", killed.c_str(), 0755, true, false},
      {"ran and ended well", kRan, 0755, true, true},
  };
  Stage();
  const std::string program = root_.Path("/home/tslib/bin/ts_calibrate");
  const std::string ran = "/home/tslib/bin/ran.log";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ::unlink(program.c_str());
    ::unlink(root_.Path(ran).c_str());
    if (c.script != nullptr) {
      root_.Write("/home/tslib/bin/ts_calibrate", c.script);
      ::chmod(program.c_str(), c.mode);
    }
    InChild([&] {
      Begin();
      quvo_test::BoxHook hook;
      quvo_test::MessageRecorder rec{171, 172};
      hook.Queue({quvo_test::BoxHook::kExit});
      DiagnoseFunction::DiagnoseTouchCB(nullptr, nullptr);
      Pump(0.1);
      EXPECT_EQ(rec.Count(), 0u);
      EXPECT_EQ(Fl::first_window(), nullptr);
      hook.Clear();
      DiagnoseFunction::DiagnoseTouchCB(nullptr, nullptr);
      Pump(0.1);
      Fl_Window* w = Fl::first_window();
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->w(), 800);
      EXPECT_EQ(w->h(), 480);
      EXPECT_EQ(w->color(), 56u);
      ASSERT_EQ(w->children(), 1);
      EXPECT_EQ(rec.Joined(), "171");
      EXPECT_FALSE(JournalHas("reboot"));
      Fl_Widget* start = w->child(0);
      start->do_callback();
      // The callback deleted the window (deferred to the next loop pass).
      Pump(0.1);
      EXPECT_EQ(Fl::first_window(), nullptr);
      EXPECT_EQ(host::Exists(ran), c.runs);
      EXPECT_EQ(rec.Joined(), "171, 172");
      if (c.calibrated) {
        EXPECT_EQ(Texts(hook), (Strings{"SureTouchScreenCalibrate", "TouchScreenCalibrateSuccess"}));
        ASSERT_FALSE(host::CommandSeam::Journal().empty());
        EXPECT_EQ(host::CommandSeam::Journal().back(), "reboot");
        EXPECT_EQ(Line7(), "1");
      } else {
        EXPECT_EQ(Texts(hook), (Strings{"SureTouchScreenCalibrate", "TouchScreenCalibrateFail"}));
        ASSERT_EQ(hook.boxes().size(), 2u);
        EXPECT_EQ(hook.boxes()[1].kind, 2);
        EXPECT_FALSE(JournalHas("reboot"));
        EXPECT_EQ(Line7(), "0");
      }
    });
  }
}

TEST_F(ServiceFunctionsTest, ScreenGrabSwitchOnlyForTheManufacturer) {
  Stage();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    Fl_Window holder(0, 0, 100, 100);
    widget::StatusUI::grabscreen = new Fl_Button(0, 0, 10, 10);
    holder.end();
    widget::StatusUI::grabscreen->hide();
    SysSetup* setup = YOZ::CYozSingleton<SysSetup>::Instance();
    auto value = [&] { return Doc("setup", "System|GrabSCreenSwitch"); };
    setup->SetStringNodeValue("Security|Login|OperatorID", "service");
    DiagnoseFunction::DiagnoseGrabScreenOnOffCB(nullptr, nullptr);
    EXPECT_EQ(Texts(hook), Strings{"AccessReject"});
    EXPECT_EQ(value(), "0");
    hook.Clear();
    setup->SetStringNodeValue("Security|Login|OperatorID", "mfrs");
    DiagnoseFunction::DiagnoseGrabScreenOnOffCB(nullptr, nullptr);
    EXPECT_EQ(value(), "1");
    EXPECT_TRUE(widget::StatusUI::grabscreen->visible());
    DiagnoseFunction::DiagnoseGrabScreenOnOffCB(nullptr, nullptr);
    EXPECT_EQ(value(), "0");
    EXPECT_FALSE(widget::StatusUI::grabscreen->visible());
    setup->SetStringNodeValue("System|GrabSCreenSwitch", "2");
    DiagnoseFunction::Manage_GrabScreen();
    EXPECT_EQ(value(), "2") << "the reset leaves anything but 1";
    DiagnoseFunction::DiagnoseGrabScreenOnOffCB(nullptr, nullptr);
    EXPECT_EQ(value(), "0");
    EXPECT_TRUE(hook.boxes().empty());
    widget::StatusUI::grabscreen = nullptr;
  });
}

std::string Unscramble(const std::string& bytes, const std::string& key) {
  std::string out = bytes;
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

std::string SlotBlock(const std::string& start, const std::string& end, int base) {
  const char* labels[] = {"UsedCardNumber",      "KBAUsedCardNumber",    "KBCUsedCardNumber",
                          "KBHUsedCardNumber",   "OtherUsedCardNumber",  "PumpCaliErr",
                          "CaliResultFail",      "CartridgeCheckErrIB",  "CartridgeCheckErrALERT",
                          "CartridgeCheckErrHCT", "KBAErrorNumber",      "KBCErrorNumber",
                          "KBHErrorNumber",      "OtherCardErrorNumber", "OverAlert",
                          "SampleClot",          "SampleBubble",         "CartAbnormalEject",
                          "TotalErr"};
  std::string s = "\tTimeStart : " + start + "\r\n\tTimeEnd : " + end + "\r\n";
  for (int i = 0; i < 19; ++i)
    s += "\t" + std::string(labels[i]) + " : " + std::to_string(base + i) + (i == 18 ? "\r\n\r\n" : "\r\n");
  return s;
}

TEST_F(ServiceFunctionsTest, ErrorStatisticsReportAgainstItsGoldenText) {
  Stage();
  // Two month slots, two year slots, counters base + index.
  const char* names[] = {"UsedCardNumber",      "KBAUsedCardNumber",    "KBCUsedCardNumber",
                         "KBHUsedCardNumber",   "OtherUsedCardNumber",  "PumpCaliErr",
                         "CaliResultFail",      "CartridgeCheckErrIB",  "CartridgeCheckErrALERT",
                         "CartridgeCheckErr",   "KBAErrorNumber",       "KBCErrorNumber",
                         "KBHErrorNumber",      "OtherCardErrorNumber", "OverAlert",
                         "SampleClot",          "SampleBubble",         "CartAbnormalEject",
                         "TotalErr"};
  auto slot = [&](const std::string& name, const std::string& start, int base) {
    std::string s = "<" + name + "><TimeStart>" + start + "</TimeStart><TimeEnd>0</TimeEnd>";
    for (int i = 0; i < 19; ++i) s += "<" + std::string(names[i]) + ">" + std::to_string(base + i) + "</" + names[i] + ">";
    return s + "</" + name + ">";
  };
  root_.Write("/home/quvo/data/DataStatistics.xml",
              "<?xml version=\"1.0\" ?>\n<DataStatistics><Version>1</Version><MonthCount>2</MonthCount>"
              "<CurrentMonth>Month2</CurrentMonth><CurrentYear>Year2</CurrentYear><SystemInfor><RecentExportTime>0"
              "</RecentExportTime></SystemInfor>" +
                  slot("Month1", "2023-01-01 00:00:00", 0) + slot("Month2", "2023-02-01 00:00:00", 100) +
                  slot("Year1", "2022-01-01 00:00:00", 1000) + slot("Year2", "2023-01-01 00:00:00", 2000) +
                  slot("Year3", "0", 3000) + "</DataStatistics>\n");
  root_.Write("/home/quvo/database/q73Data/Statistics/ErrorStatistics_old.txt", "old");
  root_.Write("/home/quvo/database/q73Data/Statistics/.keep", "");
  InChild([&] {
    Begin();
    host::Clock::Freeze(1700000000);
    const std::string now = get_current_time();
    function::DataStatisticsFun::StatisticsDataExport();
    std::string stamp = now;
    std::replace(stamp.begin(), stamp.end(), ':', '-');
    stamp[stamp.find(' ')] = '_';
    const Strings listed = host::ListDir("/home/quvo/database/q73Data/Statistics");
    EXPECT_EQ(listed, (Strings{".keep", "ErrorStatistics_" + stamp + ".txt"}));
    std::string bytes;
    ASSERT_TRUE(host::ReadFile("/home/quvo/database/q73Data/Statistics/ErrorStatistics_" + stamp + ".txt", &bytes));
    const std::string key = function::DataStatisticsFun::ReportKey();
    ASSERT_EQ(key.size(), 15u);
    EXPECT_EQ(bytes.find("Basic Information"), std::string::npos) << "the file is scrambled";
    std::string golden = std::string("Basic Information  \r\n\tSystemID : ") + kId +
                         "\r\n\tInstrument Type : q73VET \r\n\tMainSoftwareVersion : V1.25\r\n"
                         "\tAnalogSoftVersion : V1.67\r\n\tRecentExportTime : First export\r\n";
    golden += " \rYear1\r\n" + SlotBlock("2022-01-01 00:00:00", "0", 1000) + "\rYear2\r\n" +
              SlotBlock("2023-01-01 00:00:00", now, 2000);
    golden += " \rMonth1\r\n" + SlotBlock("2023-01-01 00:00:00", "0", 0) + "\rMonth2\r\n" +
              SlotBlock("2023-02-01 00:00:00", now, 100);
    golden += "\r\n\r\nIn recent year,the sum of error statistics : \r\n";
    const char* summed[] = {"PumpCaliErr", "CaliResultFail", "CartridgeCheckErrIB", "CartridgeCheckErrALERT",
                            "CartridgeCheckErrHCT", "KBAErrorNumber", "KBCErrorNumber", "KBHErrorNumber",
                            "OtherCardErrorNumber", "OverAlert", "SampleClot", "SampleBubble", "CartAbnormalEject",
                            "TotalErr"};
    const int index[] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    for (int k = 0; k < 14; ++k) golden += "\t" + std::string(summed[k]) + " : " + std::to_string(2 * index[k] + 100) + "\r\n";
    EXPECT_EQ(Unscramble(bytes, key), golden);
    std::string recorded;
    YOZ::CYozSingleton<DataStatistics>::Instance()->GetStringNodeValue("SystemInfor|RecentExportTime", recorded);
    EXPECT_EQ(recorded, now);
    // A second export in the same second: one file, the second report.
    function::DataStatisticsFun::StatisticsDataExport();
    EXPECT_EQ(host::ListDir("/home/quvo/database/q73Data/Statistics").size(), 2u);
    ASSERT_TRUE(host::ReadFile("/home/quvo/database/q73Data/Statistics/ErrorStatistics_" + stamp + ".txt", &bytes));
    EXPECT_NE(Unscramble(bytes, key).find("\tRecentExportTime : " + now + "\r\n"), std::string::npos);
    host::Clock::Reset();
  });
}

TEST_F(ServiceFunctionsTest, DiagnosticExportCopiesOneLevelDown) {
  Stage();
  root_.Write("/dev/usb", "");
  root_.MakeDir("/mnt/usb/POCT/Backup");
  root_.Write("/home/quvo/database/q73Data/Sample/raw1.txt", "one");
  root_.Write("/home/quvo/database/q73Data/Liquid/a b;rm x", "two");
  root_.Write("/home/quvo/database/q73Data/Liquid/deep/raw3.txt", "three");
  root_.Write("/home/quvo/database/q73Data/top.txt", "top");
  root_.MakeDir("/home/quvo/database/q73Data/Empty");
  InChild([&] {
    Begin();
    EXPECT_TRUE(DiagnoseFunction::DiagnoseExport());
    const std::string dst = "/mnt/usb/POCT/Backup/q73VetData";
    std::string v;
    EXPECT_TRUE(host::ReadFile(dst + "/Sample/raw1.txt", &v) && v == "one");
    EXPECT_TRUE(host::ReadFile(dst + "/Liquid/a b;rm x", &v) && v == "two");
    EXPECT_FALSE(host::Exists(dst + "/Liquid/deep"));
    EXPECT_FALSE(host::Exists(dst + "/top.txt"));
    EXPECT_TRUE(host::IsDir(dst + "/Empty"));
    EXPECT_EQ(host::ListDir(dst + "/Statistics").size(), 1u) << "the fresh report is among the copies";
    EXPECT_TRUE(root_.Exists("/home/quvo/database/q73Data/Liquid/a b;rm x"));
    for (const std::string& l : host::CommandSeam::Journal()) EXPECT_EQ(l.find("rm x"), std::string::npos) << l;
  });
}

TEST_F(ServiceFunctionsTest, DiagnosticExportStopsAtACopyThatLeftNoFile) {
  Stage();
  root_.Write("/dev/usb", "");
  root_.Write("/home/quvo/database/q73Data/A/one.txt", "one");
  root_.Write("/home/quvo/database/q73Data/B/two.txt", "two");
  // A file where the first folder's copy must go: its copy cannot land.
  root_.Write("/mnt/usb/POCT/Backup/q73VetData/A", "in the way");
  InChild([&] {
    Begin();
    EXPECT_FALSE(DiagnoseFunction::DiagnoseExport()) << "a copy that cannot land fails the export";
    EXPECT_TRUE(host::IsDir("/mnt/usb/POCT/Backup/q73VetData/B"));
    EXPECT_FALSE(host::Exists("/mnt/usb/POCT/Backup/q73VetData/B/two.txt")) << "nothing after the failed copy";
  });
}

// Stores that write a record folder of their own for exports (mode 1) and
// backups (mode 2); the disk can be pulled after the first backup.
template <typename Base>
class StubStore : public Base {
 public:
  explicit StubStore(std::string folder) : folder_(std::move(folder)) {}
  std::vector<std::string> calls;
  int result = 0;
  bool pullDisk = false;
  int data_export(std::string key, int mode) override {
    calls.push_back(key + "/" + std::to_string(mode));
    const std::string dir = std::string(mode == 2 ? "/mnt/usb/POCT/Backup/" : "/mnt/usb/POCT/") + folder_;
    host::MkdirP(dir);
    host::WriteFileAtomic(dir + "/records.tar.gz", folder_);
    if (pullDisk) host::Unlink("/dev/usb");
    return result;
  }

 private:
  std::string folder_;
};

struct Stores {
  StubStore<database::PatientDatDatabase> patient{"SampleReport"};
  StubStore<database::CalverDatabase> calver{"CalVer"};
  StubStore<database::LiquidCtlDatabase> liquid{"Control"};
  StubStore<database::SimulatorDatabase> simulator{"Simulator"};
  StubStore<database::ProficiencyDatabase> proficiency{"Proficiency"};
  StubStore<database::NoteDatabase> note{"EventsLog"};
  StubStore<database::ErrorDatabase> error{"Diagnosis"};
  Stores() {
    ui::DatabaseUI::PDDB = &patient;
    ui::DatabaseUI::CDB = &calver;
    ui::DatabaseUI::LCDB = &liquid;
    ui::DatabaseUI::SDB = &simulator;
    ui::DatabaseUI::PCPD = &proficiency;
    ui::DatabaseUI::NDB = &note;
    ui::DatabaseUI::ERRDB = &error;
  }
};

class UsbBackupTest : public ServiceFunctionsTest {
 protected:
  void StageUsb(const std::string& id = kId) {
    Stage();
    std::string setup = root_.Read("/home/quvo/data/SysSetup.xml");
    const std::string from = std::string("<SystemID>") + kId + "</SystemID>";
    setup.replace(setup.find(from), from.size(), "<SystemID>" + id + "</SystemID>");
    root_.Write("/home/quvo/data/SysSetup.xml", setup);
    root_.Write("/dev/usb", "");
    root_.MakeDir("/mnt/usb");
    root_.Write("/home/quvo/database/q73Data/Sample/raw1.txt", "one");
  }
};

std::string Selection(std::initializer_list<int> bytes) {
  std::string s(6, '\0');
  for (int b : bytes) s[b] = 1;
  return s;
}

TEST_F(UsbBackupTest, ExportToTheDisk) {
  StageUsb();
  InChild([] {
    quvo_test::StartBus();
    Stores stores;
    NetThread net;
    quvo_test::MessageRecorder rec{172, 307, 308};
    net.DataSendToUSB("3,17");
    stores.patient.result = -1;
    net.DataSendToUSB("0,ALL");
    net.DataSendToUSB("9,ALL");
    Pump(0.05);
    EXPECT_EQ(stores.simulator.calls, Strings{"17/1"});
    EXPECT_EQ(stores.patient.calls, Strings{"ALL/1"});
    EXPECT_EQ(rec.Joined(), "307{" + quvo_test::TextHex("ExportFileOK") + "}, 172, 308{" +
                                quvo_test::TextHex("ErrorExportFile") + "}, 172, 308{" +
                                quvo_test::TextHex("ErrorExportFile") + "}, 172");
  });
}

TEST_F(UsbBackupTest, OneStoreMovesUnderTheSystemId) {
  StageUsb();
  InChild([] {
    quvo_test::StartBus();
    // The store's table holds no records: the read-back has none to find.
    ASSERT_EQ(objDB.Open("/home/quvo/data/information.db"), 0);
    objDB.ExecSQL("CREATE TABLE LiquidCtlDB (Accession TEXT)");
    Stores stores;
    NetThread net;
    quvo_test::MessageRecorder rec{292, 308, 309};
    std::string sel = Selection({3});
    net.DataBackUp(&sel[0]);
    Pump(0.05);
    EXPECT_EQ(stores.liquid.calls, Strings{"ALL/2"});
    EXPECT_TRUE(stores.patient.calls.empty());
    EXPECT_EQ(rec.Joined(), "309, 292{" + quvo_test::TextHex("ok") + "}");
    const std::string base = std::string("/mnt/usb/q73Vet/") + kId;
    EXPECT_TRUE(host::Exists(base + "/Database/Control/records.tar.gz"));
    EXPECT_FALSE(host::Exists("/mnt/usb/POCT")) << "an empty POCT folder goes";
    EXPECT_FALSE(host::Exists(base + "/SystemData/CaliNote"));
    EXPECT_TRUE(JournalHas("rm -rf /mnt/usb/POCT "));
    EXPECT_TRUE(JournalHas("cp -rf /mnt/usb/POCT/Backup/q73VetData/*  " + base + "/SystemData/"));
    EXPECT_TRUE(JournalHas("rm -rf /mnt/usb/POCT/Backup/q73VetData;  cp -rf /mnt/usb/POCT/Backup/*  " + base + "/Database/"));
  });
}

TEST_F(UsbBackupTest, ServiceDataAndTheSampleDocument) {
  StageUsb();
  root_.Write("/mnt/usb/POCT/other.txt", "kept");
  InChild([] {
    quvo_test::StartBus();
    new DiagnoseFunction();
    Stores stores;
    NetThread net;
    quvo_test::MessageRecorder rec{292, 308, 309};
    std::string sel = Selection({5});
    net.DataBackUp(&sel[0]);
    Pump(0.05);
    EXPECT_EQ(stores.error.calls, Strings{"ALL/2"});
    EXPECT_EQ(stores.note.calls, Strings{"ALL/2"});
    EXPECT_EQ(rec.Joined(), "309, 292{" + quvo_test::TextHex("ok") + "}");
    const std::string base = std::string("/mnt/usb/q73Vet/") + kId;
    std::string v;
    EXPECT_TRUE(host::ReadFile(base + "/SystemData/Sample/raw1.txt", &v) && v == "one");
    EXPECT_EQ(host::ListDir(base + "/SystemData/Statistics").size(), 1u);
    EXPECT_TRUE(host::Exists(base + "/SystemData/CaliNote/SampleData.xml"));
    EXPECT_TRUE(host::Exists(base + "/Database/Diagnosis/records.tar.gz"));
    EXPECT_TRUE(host::Exists(base + "/Database/EventsLog/records.tar.gz"));
    EXPECT_FALSE(host::Exists(base + "/Database/q73VetData"));
    EXPECT_TRUE(host::Exists("/mnt/usb/POCT/other.txt")) << "POCT stays while it holds anything";
    EXPECT_FALSE(JournalHas("rm -rf /mnt/usb/POCT "));
  });
}

// The logs-and-diagnostics choice checks every part it writes: each log's
// archive and the service data. A part that fails fails the backup, and a
// failed backup takes off the disk what it wrote there (staged archives,
// copies cut short); what the disk held before stays.
TEST_F(UsbBackupTest, EveryPartOfTheLogsChoiceIsCheckedAndAFailedBackupLeavesNothing) {
  struct Case {
    const char* name;
    bool errorFails, noteFails;
    int fullAt;  // the file copied at which the disk is full; 0 never
    bool ok;
  };
  const Case cases[] = {
      {"the error log's archive failed", true, false, 0, false},
      {"the event log's archive failed", false, true, 0, false},
      {"the service data cut by a full disk", false, false, 1, false},
      {"the copy under the system ID cut by a full disk", false, false, 3, false},
      {"whole", false, false, 0, true},
  };
  const std::string base = std::string("/mnt/usb/q73Vet/") + kId;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageUsb();
    host::RemovePath("/mnt/usb", true);
    root_.Write("/mnt/usb/POCT/other.txt", "kept");
    root_.Write(base + "/Database/Control/Control_20240101000000.tar.gz", "an earlier backup");
    InChild([&] {
      quvo_test::StartBus();
      new DiagnoseFunction();
      Stores stores;
      stores.error.result = c.errorFails ? -1 : 0;
      stores.note.result = c.noteFails ? -1 : 0;
      NetThread net;
      quvo_test::MessageRecorder rec{292, 308, 309};
      std::string sel = Selection({5});
      if (c.fullAt > 0) host::fault::Arm("disk-full", c.fullAt);
      net.DataBackUp(&sel[0]);
      host::fault::Clear();
      ASSERT_TRUE(rec.WaitCount(2));
      EXPECT_EQ(stores.error.calls, Strings{"ALL/2"});
      EXPECT_EQ(stores.note.calls, Strings{"ALL/2"});
      std::string v;
      EXPECT_TRUE(host::ReadFile(base + "/Database/Control/Control_20240101000000.tar.gz", &v) &&
                  v == "an earlier backup");
      EXPECT_TRUE(host::ReadFile("/mnt/usb/POCT/other.txt", &v) && v == "kept");
      if (c.ok) {
        EXPECT_EQ(rec.Joined(), "309, 292{" + quvo_test::TextHex("ok") + "}");
        EXPECT_TRUE(host::ReadFile(base + "/SystemData/Sample/raw1.txt", &v) && v == "one");
        EXPECT_TRUE(host::Exists(base + "/Database/Diagnosis/records.tar.gz"));
        EXPECT_TRUE(host::Exists(base + "/SystemData/CaliNote/SampleData.xml"));
        return;
      }
      EXPECT_EQ(rec.Joined(),
                "308{" + quvo_test::TextHex("BackUpErr") + "}, 292{" + quvo_test::TextHex("fail") + "}");
      EXPECT_EQ(host::ListDir("/mnt/usb/POCT"), Strings{"other.txt"}) << "nothing staged stays";
      EXPECT_EQ(host::ListDir("/mnt/usb/q73Vet/" + std::string(kId)), Strings{"Database"});
      EXPECT_EQ(host::ListDir(base + "/Database"), Strings{"Control"});
      EXPECT_EQ(host::ListDir(base + "/Database/Control"), Strings{"Control_20240101000000.tar.gz"});
    });
  }
}

// On a really full disk (a small file system where the USB disk is mounted)
// the backup fails and leaves the disk as it found it: as much room as before.
TEST_F(UsbBackupTest, ABackupThatFillsTheDiskFailsAndGivesTheRoomBack) {
  std::string why;
  if (!quvo_test::MountsPossible(&why)) GTEST_SKIP() << "no mount can be made here: " << why;
  StageUsb();
  std::string raw;
  for (int i = 0; raw.size() < 200 * 1024; ++i) raw += std::to_string(i * 7919) + ",";
  root_.Write("/home/quvo/database/q73Data/Sample/raw2.txt", raw);
  InChild([&] {
    ASSERT_TRUE(quvo_test::MountSmallDisk(root_.Path("/mnt/usb"), "128k"));
    struct statvfs before {};
    ASSERT_EQ(::statvfs(root_.Path("/mnt/usb").c_str(), &before), 0);
    quvo_test::StartBus();
    new DiagnoseFunction();
    Stores stores;
    NetThread net;
    quvo_test::MessageRecorder rec{292, 308, 309};
    std::string sel = Selection({3, 5});
    net.DataBackUp(&sel[0]);
    ASSERT_TRUE(rec.WaitCount(2));
    EXPECT_EQ(rec.Joined(), "308{" + quvo_test::TextHex("BackUpErr") + "}, 292{" + quvo_test::TextHex("fail") + "}");
    EXPECT_TRUE(host::ListDir("/mnt/usb").empty()) << "left on the disk: " << host::ListDir("/mnt/usb")[0];
    struct statvfs after {};
    ASSERT_EQ(::statvfs(root_.Path("/mnt/usb").c_str(), &after), 0);
    EXPECT_EQ(after.f_bfree, before.f_bfree);
    ::umount(root_.Path("/mnt/usb").c_str());
  });
}

TEST_F(UsbBackupTest, DiskPulledEmptySelectionAndABadSystemId) {
  StageUsb();
  InChild([] {
    quvo_test::StartBus();
    Stores stores;
    NetThread net;
    quvo_test::MessageRecorder rec{292, 308, 309};
    stores.patient.pullDisk = true;
    std::string sel = Selection({0, 3});
    net.DataBackUp(&sel[0]);
    Pump(0.05);
    EXPECT_EQ(stores.patient.calls, Strings{"ALL/2"});
    EXPECT_TRUE(stores.liquid.calls.empty()) << "the loop stops when the disk is gone";
    EXPECT_EQ(rec.Joined(), "308{" + quvo_test::TextHex("BackUpErr") + "}, 292{" + quvo_test::TextHex("fail") + "}");
    rec.Clear();
    std::string none(6, '\0');
    net.DataBackUp(&none[0]);
    Pump(0.05);
    EXPECT_EQ(rec.Joined(), "308{" + quvo_test::TextHex("BackUpErr") + "}, 292{" + quvo_test::TextHex("fail") + "}");
  });
  StageUsb("a/../b");
  InChild([] {
    quvo_test::StartBus();
    Stores stores;
    NetThread net;
    quvo_test::MessageRecorder rec{292, 308, 309};
    host::CommandSeam::ClearJournal();
    std::string sel = Selection({0});
    net.DataBackUp(&sel[0]);
    Pump(0.05);
    EXPECT_TRUE(stores.patient.calls.empty());
    EXPECT_TRUE(host::CommandSeam::Journal().empty()) << "no path is made from such an ID";
    EXPECT_EQ(rec.Joined(), "308{" + quvo_test::TextHex("BackUpErr") + "}, 292{" + quvo_test::TextHex("fail") + "}");
  });
}

}  // namespace
