// The service screen in real windows: its screen contract, the board pages
// (the measuring board played by the board simulator, the power board by bus
// replies), the self-tests, the printer test, the firmware update from a fake
// USB tree and from a loopback TFTP server, the update results and the
// service port's service mode. Boxes are answered by the hook; each case runs
// in a child on a fresh root (the documents are process-wide singletons).
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Widget.H>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "AnalogBoardModule.h"
#include "BoardSim.h"
#include "BoxHook.h"
#include "BusRecorder.h"
#include "CFdDevice.h"
#include "CGpioDevice.h"
#include "CLanguageManager.h"
#include "CSystemInit.h"
#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DebugModule.h"
#include "DiagnoseFunction.h"
#include "HostCommand.h"
#include "HexText.h"
#include "HostFault.h"
#include "HostFile.h"
#include "InChild.h"
#include "LogInUI.h"
#include "MeasureCommon.h"
#include "PowerBoardModule.h"
#include "PowerSim.h"
#include "PrinterManager.h"
#include "PtyPeer.h"
#include "RbRelay.h"
#include "QuvoMwBrowser.h"
#include "QuvoWindow.h"
#include "BusPump.h"
#include "Screenshot.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "TftpServer.h"
#include "UIManager.h"
#include "WindowElements.h"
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
  // Only the ids listed here are mapped back. A box with any other text comes out as its plain
  // text, so a case that expects a new box has to add its id here first.
  static const char* const kIds[] = {
      "PleaseUpdateAnalogSoftWare", "DiagnoseTimeOut", "UpdateSuccess", "UpdateFail", "BurnCaliDataSucceed",
      "BurnCaliDataFailed", "PrtUnconnect", "PrtShortPaper", "SureUpdate", "ErrorGetAnalogBinFromUSB",
      "NotFoundChecksumFile", "MD5CheckSumError", "ErrorGetAnalogBin", "InsertUDisk", "AnalogBinNotOnUSB"};
  Strings out;
  for (const auto& b : hook.boxes()) {
    std::string text = b.text;
    // The comparison uses the untouched b.text and the loop has no break, so if two ids share one
    // translation the later one in kIds wins.
    for (const char* id : kIds)
      if (YOZ::CLanguageManager::GetStringByID(id) == b.text) text = id;
    out.push_back(text);
  }
  return out;
}

// Gives null when the screen has no result list. Lines() turns that into an empty result, so an
// empty Lines() alone doesn't prove that the list exists.
widget::QuvoMwBrowser* List() { return DiagnoseFunction::_ResultList(nullptr); }

Strings Lines() {
  Strings out;
  widget::QuvoMwBrowser* list = List();
  if (list == nullptr) return out;
  // Browser lines count from 1, not 0. A null text becomes an empty string, because building a
  // std::string from a null pointer is undefined.
  for (int i = 1; i <= list->size(); ++i) out.push_back(list->text(i) ? list->text(i) : "");
  return out;
}

// The button of the screen bound to cb.
Fl_Widget* Button(Fl_Callback* cb) {
  // Looks at the window's direct children only and returns the first match. A button inside a
  // nested group would not be found.
  Fl_Group* w = window::win;
  for (int i = 0; w != nullptr && i < w->children(); ++i)
    if (w->child(i)->callback() == cb) return w->child(i);
  return nullptr;
}

// Runs the callback directly, without a mouse event, so it works on an inactive button too. What
// the callback does itself is done on return, while messages it posts still need a Pump. A failed
// ASSERT here leaves Press alone and the calling case goes on.
void Press(void (*cb)(Fl_Widget*, void*)) {
  Fl_Widget* b = Button(cb);
  ASSERT_NE(b, nullptr);
  b->do_callback();
}

// This is not the opposite of NoneActive(): a half-disabled screen fails both, and a window
// without children passes both. Cases therefore name the state they want and don't negate the
// other one.
bool AllActive() {
  for (int i = 0; i < window::win->children(); ++i)
    if (!window::win->child(i)->active()) return false;
  return true;
}
bool NoneActive() {
  for (int i = 0; i < window::win->children(); ++i)
    if (window::win->child(i)->active()) return false;
  return true;
}

// An empty hardware or software leaves the whole element out, while the other fields stay as empty
// elements. That is how a case starts with a measuring board whose version isn't known.
std::string SampleXml(const std::string& hardware, const std::string& software) {
  std::string board = "<BoardVersion><MainBoard><HardWare></HardWare><SoftWare></SoftWare><SoftWareSVN></SoftWareSVN>"
                      "</MainBoard><AnalogBoard>";
  if (!hardware.empty()) board += "<HardWare>" + hardware + "</HardWare>";
  if (!software.empty()) board += "<SoftWare>" + software + "</SoftWare>";
  board += "<SoftWareSVN></SoftWareSVN><SoftWareDate></SoftWareDate><FrontBoardID></FrontBoardID></AnalogBoard>"
           "<FrontBoard><HardWare></HardWare></FrontBoard><PowerBoard><SoftWare></SoftWare></PowerBoard></BoardVersion>";
  return "<?xml version=\"1.0\" ?>\n<SampleData><Version>1</Version>" + board +
         "<Environment><AnalogBoard><Temperature></Temperature><Pressure></Pressure><Heater1></Heater1>"
         "<Heater2></Heater2></AnalogBoard></Environment><CardInsert>0</CardInsert><ErrorInMeasure>0</ErrorInMeasure>"
         "<ErrorInfo>0</ErrorInfo></SampleData>\n";
}

// Each case calls Stage() first to write the files and then does the rest inside InChild(), where
// the documents are read. Cases that loop stage again before each child, so the settings of one
// round don't carry over.
class DiagnoseTest : public quvo_test::RootTest {
 protected:
  // port 0 wired, 1 Wi-Fi; ip 0 DHCP, 1 fixed.
  void Stage(const std::string& hardware = "V1.10", const std::string& software = "V1.67", int port = 0,
             int ip = 1, const std::string& tftp = "127.0.0.1") {
    root_.Stage("/home/quvo/etc/En.xml");
    root_.Stage("/home/quvo/etc/GUIxml/Configuration");
    root_.Stage("/home/quvo/pics");
    root_.Stage("/home/quvo/etc/SysSetup.xml");
    std::string setup = root_.Read("/home/quvo/etc/SysSetup.xml");
    // Replaces the first occurrence. The assertion makes a changed wording in the shipped
    // SysSetup.xml show up as a failure; otherwise the case would quietly run with the default
    // port, address mode or server.
    auto set = [&](const std::string& from, const std::string& to) {
      size_t at = setup.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      setup.replace(at, from.size(), to);
    };
    set("<port CurrentOption=\"0\">", "<port CurrentOption=\"" + std::to_string(port) + "\">");
    set("<IP CurrentOption=\"0\">", "<IP CurrentOption=\"" + std::to_string(ip) + "\">");
    set("<TftpServer>192.168.1.10</TftpServer>", "<TftpServer>" + tftp + "</TftpServer>");
    // The edited settings go under data, while the file staged under etc keeps its shipped
    // content.
    root_.Write("/home/quvo/data/SysSetup.xml", setup);
    root_.Write("/home/quvo/data/SampleData.xml", SampleXml(hardware, software));
    // 1205 is the one board state with a text. Any other state has no entry, which the simulator
    // case uses to see the bare key "Error1".
    root_.Write("/home/quvo/etc/ErrorData.xml",
                "<?xml version=\"1.0\" ?>\n<ErrorTable><Error1205>AnalogErr2050</Error1205></ErrorTable>\n");
    root_.MakeDir("/tmp");
    root_.MakeDir("/mnt/usb/target");
  }
  // The common start in the child: bus, texts, callbacks by name, the
  // service object and the service screen.
  static void Begin(const char* screen = DiagnoseFunction::kScreen) {
    // The order matters: the bus and devices come first, then the texts, then the callbacks, which
    // must be registered by name before load_new_ui() builds a screen that refers to them.
    quvo_test::StartBusAndDevices();
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
    CSystemInit::_ConfigUICBRegister();
    // Nothing deletes the service object; it lives until the child process ends, so its handlers
    // stay available for the whole case.
    new DiagnoseFunction();
    ASSERT_TRUE(UIManager::load_new_ui(screen));
    Pump(0.2);
  }
};

TEST_F(DiagnoseTest, ScreenContractMainBoardAndTheVersionTexts) {
  Stage("V1.10", "V1.67");
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    ASSERT_NE(List(), nullptr) << "the result list is the window's second child";
    for (auto cb : {&DiagnoseFunction::DiagnoseMainboardCB, &DiagnoseFunction::DiagnoseAnalogboardCB,
                    &DiagnoseFunction::DiagnosePowerboardCB, &DiagnoseFunction::DiagnoseValveCB,
                    &DiagnoseFunction::DiagnosePumpCB, &DiagnoseFunction::DiagnoseIntersimulatorCB,
                    &DiagnoseFunction::DiagnosePrinterCB, &DiagnoseFunction::DiagnoseUpdateCB,
                    &DiagnoseFunction::VersionUpdateCB, &DiagnoseFunction::DiagnoseLoadCaliDataCB,
                    &DiagnoseFunction::DiagnoseScanSystemIDCB, &DiagnoseFunction::GetRootAuthCB,
                    &DiagnoseFunction::DiagnoseClrDataCB, &DiagnoseFunction::DiagnoseFactoryCB,
                    &DiagnoseFunction::DiagnoseTouchCB, &DiagnoseFunction::DiagnoseGrabScreenOnOffCB})
      EXPECT_NE(Button(cb), nullptr);
    // The main board lines need no bus reply, so they are compared straight after the press
    // without pumping.
    Press(&DiagnoseFunction::DiagnoseMainboardCB);
    EXPECT_EQ(Lines(), (Strings{"Main board hardware\tV1.00", "Main board software\tV1.25", "\t2022-04-18",
                                "Revision\t511"}));
    EXPECT_EQ(List()->column_widths()[0], 180);
    EXPECT_EQ(List()->column_widths()[1], 160);
    EXPECT_EQ(List()->colsepcolor(), 255u);
    Pump(0.2);
    quvo_test::SaveScreenshot("service_diagnose_mainboard");
    // 261 on the service screen lists the analog versions; elsewhere it
    // composes the software version text.
    UIManager::load_new_ui("/home/quvo/etc/GUIxml/Configuration/Config.xml");
    Send(261);
    Pump(0.1);
    std::string version;
    YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue("SystemInfor|SwVersion", version);
    // The text joins the main board's software version, V1.25, and the measuring board's staged
    // V1.67 with a dot.
    EXPECT_EQ(version, "V1.25.V1.67");
    EXPECT_TRUE(hook.boxes().empty());
  });
}

// The About page lists the software version and every board version known,
// "-" where no board has reported one.
TEST_F(DiagnoseTest, AboutListsTheSoftwareAndBoardVersions) {
  Stage("V1.10", "V1.67");
  InChild([] {
    Begin("/home/quvo/etc/GUIxml/Configuration/About.xml");
    widget::QuvoMwBrowser* list = nullptr;
    // Finds the list by its type and not by its position, since the About page need not have the
    // layout of the service screen.
    for (int i = 0; window::win != nullptr && i < window::win->children() && list == nullptr; ++i)
      list = dynamic_cast<widget::QuvoMwBrowser*>(window::win->child(i));
    ASSERT_NE(list, nullptr);
    Strings lines;
    for (int i = 1; i <= list->size(); ++i) lines.push_back(list->text(i));
    // The staged front board and power board fields are present but empty, and these show as "-".
    // The main board's date stands in brackets on the version line here, while the service screen
    // gives it a line of its own.
    EXPECT_EQ(lines, (Strings{"Software version\tV1.25.V1.67", "Main board hardware\tV1.00",
                              "Main board software\tV1.25 (2022-04-18)", "Measuring board hardware\tV1.10",
                              "Measuring board software\tV1.67", "Front board ID\t-", "Front board hardware\t-",
                              "Power board software\t-"}));
    // Every line shows whole inside the page.
    EXPECT_LE(list->y() + list->size() * list->row_height(), list->y() + list->h());
    Pump(0.2);
    quvo_test::SaveScreenshot("settings_about_versions");
  });
}

TEST_F(DiagnoseTest, CheckVersionIsATextComparison) {
  struct Case {
    const char* version;
    bool ok;
  };
  // The minimum behaves like the text "V1.67". "V1.7" passes because '7' sorts after '6', and
  // "V1.670" because it extends the minimum. "V1.669" fails at its second '6'. Reading the part
  // after the dot as a whole number would turn two of these round: 7 is below 67 and 669 is above
  // it.
  for (const Case& c : {Case{"V1.67", true}, Case{"V1.7", true}, Case{"V1.670", true}, Case{"V2", true},
                        Case{"V1.669", false}, Case{"", false}}) {
    Stage("V1.10", c.version);
    InChild([&] {
      // CheckVersion() is static and needs just the bus, the texts and the documents, so neither
      // the screen nor the service object is set up.
      quvo_test::StartBus();
      ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
      quvo_test::BoxHook hook;
      EXPECT_EQ(DiagnoseFunction::CheckVersion(), c.ok) << c.version;
      EXPECT_EQ(Texts(hook), c.ok ? Strings{} : Strings{"PleaseUpdateAnalogSoftWare"}) << c.version;
    });
  }
}

// The measuring board on the root's port, played by the simulator.
struct Board {
  // Start() brings the port up in a fixed order: the simulator opens its end, the module opens the
  // port, the module joins the device that serves it, and the simulator starts last. A false
  // return means that one of the two opens failed.
  boardsim::BoardSim sim;
  device::analog::AnalogBoardModule* module = nullptr;
  bool Start(bool answer) {
    if (!sim.Open("/dev/ttyS1")) return false;
    // An empty scenario has no rules, so the board is there but answers nothing. That is how the
    // time-out case gets a silent board.
    sim.SetScenario(answer ? boardsim::scenario::VersionAndDiagnose() : boardsim::Scenario{});
    // Board has no destructor and doesn't delete the module, which therefore stays valid for the
    // device it is added to until the child ends.
    module = new device::analog::AnalogBoardModule(16384);
    if (!module->FdOpen()) return false;
    _fd_device->AddFd(*module, 0);
    sim.Start();
    return true;
  }
};

TEST_F(DiagnoseTest, AnalogBoardPressWithTheBoardSimulator) {
  // Both versions are left out of the staged data, so the hardware and software versions found
  // later can only have come from the simulator's reports.
  Stage("", "");
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    g_iLogUserLevel = 3;
    Board board;
    ASSERT_TRUE(board.Start(true));
    // The second press shows that the list is filled afresh. Lines that were merely appended would
    // give 20 instead of 10.
    for (int press = 0; press < 2; ++press) {
      Press(&DiagnoseFunction::DiagnoseAnalogboardCB);
      EXPECT_TRUE(NoneActive());
      // Waits for at least ten lines, then pumps on before asserting exactly ten, so that a line
      // arriving late or twice is caught.
      ASSERT_TRUE(PumpUntil([] { return Lines().size() >= 10 && AllActive(); }, 5)) << Lines().size();
      Pump(0.3);
      Strings lines = Lines();
      ASSERT_EQ(lines.size(), 10u) << "press " << press;
      std::string hardware;
      YOZ::CYozSingleton<SampleData>::Instance()->GetStringNodeValue("BoardVersion|AnalogBoard|HardWare", hardware);
      EXPECT_FALSE(hardware.empty());
      EXPECT_EQ(lines[0], "Board hardware\t" + hardware);
      EXPECT_EQ(lines[1], "Board software\tV1.67");
      EXPECT_EQ(lines[2], "Revision\t1234");
      EXPECT_EQ(lines[4], "Front board ID\tFB-00012345");
      EXPECT_EQ(lines[6].substr(0, 12), "Temperature\t");
    }
    // The count of 2 stands for one command per press.
    EXPECT_TRUE(board.sim.WaitForCommand(0x6E, 2, 2000));
    EXPECT_TRUE(board.sim.WaitForCommand(0x6D, 2, 2000)) << "253 asks for the environment";
    quvo_test::SaveScreenshot("service_diagnose_analog");
    // A time-out left armed after a complete answer would put up its box seconds later, over a
    // good result.
    EXPECT_FALSE(Fl::has_timeout(DiagnoseFunction::_AnalogInfoTimeOutTimer, nullptr));
    EXPECT_TRUE(hook.boxes().empty());
  });
}

TEST_F(DiagnoseTest, SilentAnalogBoardTimesOutAfterTenSeconds) {
  Stage();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    g_iLogUserLevel = 3;
    Board board;
    ASSERT_TRUE(board.Start(false));
    const auto start = Clock::now();
    Press(&DiagnoseFunction::DiagnoseAnalogboardCB);
    // Nine seconds stay below the ten-second limit, so the buttons must still be locked and no box
    // may be up. The box then has three more seconds to appear.
    Pump(9.0);
    EXPECT_TRUE(NoneActive());
    EXPECT_TRUE(hook.boxes().empty());
    ASSERT_TRUE(PumpUntil([&] { return !hook.boxes().empty(); }, 3));
    // The bound is 9.9 and not 10 to leave a tenth of a second for timer and clock rounding.
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - start).count(), 9.9);
    EXPECT_EQ(Texts(hook), Strings{"DiagnoseTimeOut"});
    EXPECT_TRUE(AllActive());
    // A time-out unlocks the buttons but puts no partial result in the list.
    EXPECT_TRUE(Lines().empty());
  });
}

// Answers the n-th 220 (1-based) with a power record; 0 never.
class PowerBoard : public YOZ::CYozThreadDev {
 public:
  // Subscribes as soon as it is built, so it has to exist before the press or screen change whose
  // query it should count.
  explicit PowerBoard(int answer) : answer_(answer) { YOZ::CYozMessageCenter::SubscribeMessage(*this, 220); }
  ~PowerBoard() override { YOZ::CYozMessageCenter::UnsubscribeMessage(*this, 220); }
  // Each query is noted with its time, but only the one whose number equals answer_ gets a record.
  // The count is at least 1 at the comparison, so 0 matches none of them.
  void ThreadMessageHandle(YOZ::CYozMessage*) override {
    queries.push_back(Clock::now());
    if (static_cast<int>(queries.size()) != answer_) return;
    std::string r(62, '\0');
    // Writes the low byte first. 1201 is 0x04B1, so it is stored as B1 04.
    auto u16 = [&](int at, unsigned v) {
      r[at] = static_cast<char>(v & 0xFF);
      r[at + 1] = static_cast<char>(v >> 8);
    };
    // Versions are in thousandths, with a zero in the last place dropped: 1201 shows as V1.201 and
    // 1200 as V1.20.
    u16(0, 1201);
    u16(2, 1200);
    u16(4, 2023);
    r[6] = 12;
    r[7] = 31;
    // Voltages and the current are in hundredths: 501 is 5.01 V, 1199 is 11.99 V, 830 is 8.30 V
    // and 125 is 1.25 A.
    u16(8, 501);
    u16(10, 1199);
    u16(12, 1);
    u16(14, 830);
    u16(16, 125);
    // The temperature is sign and magnitude: the top bit of 0x8A means minus and the remaining
    // 0x0A is 10, so it shows as -10 °C. Read as two's complement it would be -118.
    r[18] = static_cast<char>(0x8A);
    // The temperature takes a single byte, so the fan speed starts at the odd offset 19. The
    // record is packed, without padding.
    u16(19, 3000);
    Send(267, r);
  }
  std::vector<Clock::time_point> queries;

 private:
  int answer_;
};

TEST_F(DiagnoseTest, PowerBoardRepeatsOnceThenGivesUpAtThreeSeconds) {
  Stage();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    PowerBoard silent(0);
    const auto start = Clock::now();
    Press(&DiagnoseFunction::DiagnosePowerboardCB);
    ASSERT_TRUE(PumpUntil([&] { return !hook.boxes().empty(); }, 5));
    const double at = std::chrono::duration<double>(Clock::now() - start).count();
    // The window from 2.9 to 4.0 seconds covers the three-second limit with some slack for a
    // loaded machine. Exactly two queries show that the repeat isn't repeated again.
    EXPECT_GE(at, 2.9);
    EXPECT_LT(at, 4.0);
    EXPECT_EQ(silent.queries.size(), 2u);
    EXPECT_EQ(Texts(hook), Strings{"DiagnoseTimeOut"});
    EXPECT_TRUE(AllActive());
    // The count must be back at 0 after giving up, so that the next press starts its own first
    // query and repeat.
    EXPECT_EQ(DiagnoseFunction::_m_iPowerQueryCnt, 0);
  });
}

TEST_F(DiagnoseTest, PowerBoardAnsweringOnlyTheRepeat) {
  Stage();
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    PowerBoard late(2);
    const auto start = Clock::now();
    Press(&DiagnoseFunction::DiagnosePowerboardCB);
    EXPECT_TRUE(NoneActive());
    ASSERT_TRUE(PumpUntil([] { return Lines().size() == 10; }, 5));
    const double at = std::chrono::duration<double>(Clock::now() - start).count();
    // The answer goes to the second query, so the time of at least 1.4 seconds shows when the
    // repeat is sent: about half-way to the three-second limit.
    EXPECT_GE(at, 1.4);
    EXPECT_LT(at, 3.0);
    EXPECT_EQ(Lines(), (Strings{"Power board hardware\tV1.201", "Power board software\tV1.20", "\t2023-12-31",
                                "5 V supply\t5.01 V", "12 V supply\t11.99 V", "Primary supply\t0.01 V",
                                "Battery\t8.30 V", "Current\t1.25 A", "Board temperature\t-10 °C",
                                "Fan speed\t3000 RPM"}));
    EXPECT_EQ(List()->column_widths()[0], 210);
    EXPECT_TRUE(AllActive());
    // The result came at 1.4 seconds or later, so two more seconds reach at least 3.4. A time-out
    // not cancelled by the answer would have shown its box by then, and a further query would have
    // been counted.
    Pump(2.0);
    EXPECT_TRUE(hook.boxes().empty());
    EXPECT_EQ(late.queries.size(), 2u);
    quvo_test::SaveScreenshot("service_diagnose_power");
  });
}

// The About page asks the power board when it is shown and lists what the
// boards report, when they report it; the version stays for the next time.
TEST_F(DiagnoseTest, AboutShowsThePowerBoardVersionOnceTheBoardReports) {
  Stage("V1.10", "V1.67");
  InChild([] {
    quvo_test::StartBusAndDevices();
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '|'));
    CSystemInit::_ConfigUICBRegister();
    new DiagnoseFunction();
    // The board ignores the first query and answers the second, so the first showing of the page
    // finds no version and the second one does.
    PowerBoard board(2);
    // Collects the lines of every list on the page, not just the first. If a refresh added a
    // second list, the total would no longer be 8 and power() would return "<no list>".
    auto about = [] {
      Strings lines;
      for (int i = 0; window::win != nullptr && i < window::win->children(); ++i)
        if (auto* list = dynamic_cast<widget::QuvoMwBrowser*>(window::win->child(i)))
          for (int k = 1; k <= list->size(); ++k) lines.push_back(list->text(k));
      return lines;
    };
    auto power = [&] {
      const Strings lines = about();
      return lines.size() == 8 ? lines[7] : std::string("<no list>");
    };
    // Shown before the board has answered: "-", and the board is asked.
    ASSERT_TRUE(UIManager::load_new_ui(DiagnoseFunction::kAboutScreen));
    // One query must arrive without any button being pressed, since loading the page is what sends
    // it.
    ASSERT_TRUE(PumpUntil([&] { return board.queries.size() == 1; }, 2));
    EXPECT_EQ(power(), "Power board software\t-");
    // Its report fills the line in place, in the one list.
    UIManager::load_new_ui("/home/quvo/etc/GUIxml/Configuration/Config.xml");
    // Leaving the page and loading it again sends the second query, the one this board answers.
    ASSERT_TRUE(UIManager::load_new_ui(DiagnoseFunction::kAboutScreen));
    ASSERT_TRUE(PumpUntil([&] { return power() == "Power board software\tV1.20"; }, 2)) << power();
    EXPECT_EQ(about().size(), 8u);
    std::string kept;
    YOZ::CYozSingleton<SampleData>::Instance()->GetStringNodeValue("BoardVersion|PowerBoard|SoftWare", kept);
    // The version is kept in the sample document as well as on the page, which is what lets a
    // later showing start with it.
    EXPECT_EQ(kept, "V1.20");
    // A measuring board's report fills the page again too.
    YOZ::CYozSingleton<SampleData>::Instance()->SetStringNodeValue("BoardVersion|AnalogBoard|SoftWare", "V1.70");
    Send(261);
    // The first line is composed again from the new board version, so V1.67 in it has become
    // V1.70.
    ASSERT_TRUE(PumpUntil([&] { return !about().empty() && about()[0] == "Software version\tV1.25.V1.70"; }, 2));
    Pump(0.2);
    quvo_test::SaveScreenshot("settings_about_power_board");
  });
}

TEST_F(DiagnoseTest, SelfTestResultsAndTheWaitingWindow) {
  // The board's software version is missing on purpose: if the valve or pump test checked it, a
  // box would appear and the check after the loop would fail.
  Stage("V1.10", "");
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    // 177 and 258 belong to the simulator test. Recording them here would reveal a valve or pump
    // press that starts the wrong test.
    quvo_test::MessageRecorder rec{171, 172, 177, 254, 256, 258};
    struct Case {
      void (*press)(Fl_Widget*, void*);
      int result;
      int code;
      const char* line;
    };
    // 1 is passed and 2 is failed; anything else, below or above, is reported as invalid and not
    // taken for either.
    for (const Case& c : {Case{&DiagnoseFunction::DiagnoseValveCB, 263, 1, "Valve test passed"},
                          Case{&DiagnoseFunction::DiagnoseValveCB, 263, 2, "Valve test failed"},
                          Case{&DiagnoseFunction::DiagnoseValveCB, 263, 0, "Invalid result"},
                          Case{&DiagnoseFunction::DiagnoseValveCB, 263, 3, "Invalid result"},
                          Case{&DiagnoseFunction::DiagnoseValveCB, 263, 15, "Invalid result"},
                          Case{&DiagnoseFunction::DiagnosePumpCB, 264, 1, "Pump test passed"},
                          Case{&DiagnoseFunction::DiagnosePumpCB, 264, 2, "Pump test failed"}}) {
      rec.Clear();
      Press(c.press);
      Pump(0.1);
      // Window and time-out are set up together by the press and must go together with the result.
      // A window left behind would block the screen, and a timer left behind would report a false
      // time-out.
      EXPECT_NE(DiagnoseFunction::_win_wait, nullptr);
      EXPECT_TRUE(Fl::has_timeout(DiagnoseFunction::_TimeOutTimer, nullptr));
      // The result is one raw byte with the value of the code, not a digit character.
      Send(c.result, std::string(1, static_cast<char>(c.code)));
      Pump(0.1);
      EXPECT_EQ(Lines(), Strings{c.line});
      EXPECT_EQ(DiagnoseFunction::_win_wait, nullptr);
      EXPECT_FALSE(Fl::has_timeout(DiagnoseFunction::_TimeOutTimer, nullptr));
      // 171 comes first, then the command of the test itself (254 for the valve, 256 for the
      // pump), and 172 after the result has arrived.
      EXPECT_EQ(rec.Joined(), c.result == 263 ? "171, 254, 172" : "171, 256, 172");
    }
    EXPECT_TRUE(hook.boxes().empty()) << "valve and pump never check the board's version";
    // The simulator test checks it first.
    rec.Clear();
    Press(&DiagnoseFunction::DiagnoseIntersimulatorCB);
    Pump(0.1);
    EXPECT_EQ(Texts(hook), Strings{"PleaseUpdateAnalogSoftWare"});
    // The refusal comes before anything is sent, so not even the opening 171 may be on the bus.
    EXPECT_EQ(rec.Count(), 0u);
    // A time-out closes the window with its box.
    Press(&DiagnoseFunction::DiagnoseValveCB);
    hook.Clear();
    // Called directly to avoid the real wait. This isn't FLTK firing the timer, so the time-out
    // armed by the press may still be pending and is removed below.
    DiagnoseFunction::_TimeOutTimer(nullptr);
    EXPECT_EQ(DiagnoseFunction::_win_wait, nullptr);
    EXPECT_EQ(Texts(hook), Strings{"DiagnoseTimeOut"});
    Fl::remove_timeout(DiagnoseFunction::_TimeOutTimer, nullptr);
  });
}

TEST_F(DiagnoseTest, InternalSimulatorStatesAndResult) {
  Stage("V1.10", "V1.67");
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder rec{171, 172, 177, 258};
    Press(&DiagnoseFunction::DiagnoseIntersimulatorCB);
    Pump(0.1);
    // The press sends 171 and then 177 with the single byte 06. 258, which starts the diagnosis,
    // is held back until the board reports state 0 on 138.
    EXPECT_EQ(rec.Joined(), "171, 177{06}");
    // The length is given because the string would otherwise end at the first zero byte and the
    // state would be empty.
    Send(138, std::string("\x00\x00", 2));
    Pump(0.1);
    EXPECT_EQ(rec.Joined(), "171, 177{06}, 258");
    Send(265, std::string(1, '\x01'));
    Pump(0.1);
    EXPECT_EQ(Lines(), Strings{"Internal simulator passed"});
    EXPECT_EQ(DiagnoseFunction::_win_wait, nullptr);
    // A board state other than 0: its error text, the window waits on.
    rec.Clear();
    Press(&DiagnoseFunction::DiagnoseIntersimulatorCB);
    // Set to false first, so that finding it true afterwards shows the error path has set it.
    g_bSelect_Sim = false;
    // The low byte comes first: B5 04 is 0x04B5, which is 1205, the state with a staged text.
    Send(138, std::string("\xB5\x04", 2));  // 1205
    Pump(0.1);
    ASSERT_EQ(hook.boxes().size(), 1u);
    EXPECT_EQ(hook.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("AnalogErr2050"));
    EXPECT_EQ(hook.boxes()[0].kind, 3);
    EXPECT_TRUE(g_bSelect_Sim);
    EXPECT_NE(DiagnoseFunction::_win_wait, nullptr);
    EXPECT_TRUE(Fl::has_timeout(DiagnoseFunction::_TimeOutTimer, nullptr));
    // 258 is missing here: after an error state the diagnosis isn't started.
    EXPECT_EQ(rec.Joined(), "171, 177{06}");
    // A state without a text shows its key.
    Send(138, std::string("\x01\x00", 2));
    Pump(0.1);
    EXPECT_EQ(hook.boxes().back().text, "Error1");
    // The window is still up after the error states, so a result is still taken. Code 7 is neither
    // 1 nor 2 and reads as invalid.
    Send(265, std::string(1, '\x07'));
    Pump(0.1);
    EXPECT_EQ(Lines(), Strings{"Invalid result"});
  });
}

TEST_F(DiagnoseTest, PrinterTest) {
  Stage();
  InChild([] {
    // The test printers are in place before the service screen and its objects exist.
    quvo_test::TestPrinters printers = quvo_test::StartTestPrinters();
    Begin();
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder rec{275};
    MxPrinterSetType(0);
    // Status 3 leads to the "not connected" box and status 2 to the "short of paper" box. Both
    // come up inside the press, and neither sends a 275.
    printers.thermal->SetStatus(3);
    Press(&DiagnoseFunction::DiagnosePrinterCB);
    EXPECT_EQ(Texts(hook), Strings{"PrtUnconnect"});
    hook.Clear();
    printers.thermal->SetStatus(2);
    Press(&DiagnoseFunction::DiagnosePrinterCB);
    EXPECT_EQ(Texts(hook), Strings{"PrtShortPaper"});
    Pump(0.1);
    EXPECT_EQ(rec.Count(), 0u);
    for (int type : {0, 1}) {
      quvo_test::TestPrinter* p = type == 0 ? printers.thermal : printers.usb;
      MxPrinterSetType(type);
      p->Reset();
      hook.Clear();
      Press(&DiagnoseFunction::DiagnosePrinterCB);
      ASSERT_TRUE(PumpUntil([&] { return p->Received().size() >= 2; }, 5));
      // A printer that rendered nothing gives an empty text, so the comparison fails with a
      // message instead of reading past the end of an empty vector.
      const std::string text = p->Renders().empty() ? "" : p->Renders()[0];
      // The start of the rendered text tells the layouts apart: "((2))", 5 characters, for the
      // thermal printer and "((70))", 6 characters, for the USB one.
      EXPECT_EQ(text.compare(0, type == 0 ? 5 : 6, type == 0 ? "((2))" : "((70))"), 0) << text;
      EXPECT_EQ(p->Received().back(), "print");
      EXPECT_TRUE(hook.boxes().empty());
    }
    // One 275 for each of the two printed pages; the two refused presses added none.
    EXPECT_EQ(rec.Count(), 2u);
  });
}

std::string Image(size_t n, int seed) {
  std::string s(n, '\0');
  // Byte i is (37 * i + seed) modulo 256. With seed 3 the image starts 3, 40, 77. As 37 is odd,
  // any 256 bytes in a row hold each value once, zeros and control codes included, and images with
  // seeds 3 and 4 differ in every byte.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 37 + seed) & 0xFF);
  return s;
}

// Builds a line in md5sum's own format, but with the bare file name in place of the temporary host
// path. If md5sum can't be run, the sum is empty and the file won't match its image.
std::string Md5Line(const std::string& hostPath, const std::string& name) {
  std::string line;
  FILE* p = ::popen(("md5sum '" + hostPath + "'").c_str(), "r");
  char buf[128];
  if (p != nullptr && std::fgets(buf, sizeof buf, p) != nullptr) line = buf;
  if (p != nullptr) ::pclose(p);
  return line.substr(0, 32) + "  " + name + "\n";
}

bool JournalHasPrefix(const std::string& prefix) {
  for (const std::string& l : host::CommandSeam::Journal())
    if (l.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

// A box that asks offers the answers to its question; one with OK alone
// states a fact (a question mark in any of the languages' forms asks).
void ExpectAsksOnlyWithBothAnswers(const quvo_test::BoxHook& hook) {
  for (const auto& b : hook.boxes()) {
    // The equality is checked both ways: a question without a second answer fails, and so does a
    // plain statement that offers one.
    const bool asks = b.text.find('?') != std::string::npos || b.text.find("\xEF\xBC\x9F") != std::string::npos;
    EXPECT_EQ(asks, b.hasExit) << b.text;
  }
}

TEST_F(DiagnoseTest, FirmwareFromTheUsbDisk) {
  // V1.20 selects the image with N in its name and sets analogHwType to 1, while V1.10 in the
  // other cases selects q73_Analog.bin.
  Stage("V1.20");
  const std::string image = Image(5000, 3);
  // The presence of this file stands for an inserted disk. Without it the software-update button
  // asks for one.
  root_.Write("/dev/usb", "");
  root_.Write("/mnt/usb/target/q73N_Analog.bin", image);
  root_.Write("/mnt/usb/target/q73N_Analog.bin.md5sum",
              Md5Line(root_.Path("/mnt/usb/target/q73N_Analog.bin"), "q73N_Analog.bin"));
  InChild([&] {
    Begin();
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder rec{259};
    Press(&DiagnoseFunction::DiagnoseUpdateCB);
    Pump(0.1);
    EXPECT_EQ(Texts(hook), Strings{"SureUpdate"});
    EXPECT_EQ(hook.boxes()[0].kind, 1);
    ASSERT_EQ(rec.Count(), 1u);
    // The path has 20 characters; the length of 21 takes in the terminating zero, which is part of
    // the message.
    EXPECT_EQ(rec.Payloads()[0], std::string("/tmp/q73N_Analog.bin", 21));
    EXPECT_EQ(function::analogHwType, 1);
    std::string copy;
    ASSERT_TRUE(host::ReadFile("/tmp/q73N_Analog.bin", &copy));
    // Compared inside EXPECT_TRUE, so that a mismatch doesn't print 5000 binary bytes.
    EXPECT_TRUE(copy == image);
    EXPECT_TRUE(JournalHasPrefix("cp -rf /mnt/usb/target/q73N_Analog.bin /tmp/q73N_Analog.bin"));
    // The operator's No stops before anything is copied.
    hook.Clear();
    rec.Clear();
    hook.Queue({quvo_test::BoxHook::kExit});
    Press(&DiagnoseFunction::DiagnoseUpdateCB);
    Pump(0.1);
    EXPECT_EQ(Texts(hook), Strings{"SureUpdate"});
    EXPECT_EQ(rec.Count(), 0u);
    // A damaged image on the disk: the checksum check refuses it.
    hook.Clear();
    // The checksum file still belongs to the image with seed 3, so the image with seed 4 can't
    // match it.
    ASSERT_TRUE(host::WriteFileAtomic("/mnt/usb/target/q73N_Analog.bin", Image(5000, 4)));
    // The answers are used in the order of the boxes: yes to the update, OK to the checksum box,
    // no to the network question.
    hook.Queue({quvo_test::BoxHook::kOk, quvo_test::BoxHook::kOk, quvo_test::BoxHook::kExit});
    Press(&DiagnoseFunction::DiagnoseUpdateCB);
    Pump(0.1);
    EXPECT_EQ(Texts(hook), (Strings{"SureUpdate", "MD5CheckSumError", "ErrorGetAnalogBinFromUSB"}));
    EXPECT_EQ(rec.Count(), 0u);
    // The image cannot be copied off the disk: said as a fact, then the
    // network question with both its answers; No ends it.
    hook.Clear();
    // The copy left by the first press has to go, or it could be taken for a successful new one.
    host::Unlink("/tmp/q73N_Analog.bin");
    hook.Queue({quvo_test::BoxHook::kOk, quvo_test::BoxHook::kOk, quvo_test::BoxHook::kExit});
    // The fault makes the copy command fail. It is cleared right after the press so that no later
    // command meets it.
    host::fault::Arm("command", 1);
    Press(&DiagnoseFunction::DiagnoseUpdateCB);
    host::fault::Clear();
    Pump(0.1);
    EXPECT_EQ(Texts(hook), (Strings{"SureUpdate", "AnalogBinNotOnUSB", "ErrorGetAnalogBinFromUSB"}));
    ExpectAsksOnlyWithBothAnswers(hook);
    EXPECT_EQ(rec.Count(), 0u);
  });
}

TEST_F(DiagnoseTest, FirmwareRefusedWithoutAUsableSource) {
  struct Case {
    const char* what;
    const char* hardware;
    int port, ip;
    const char* tftp;
    Strings boxes;
  };
  // The operator agrees to the update and to the network fetch, and then is told that it failed.
  const Strings toTftp{"SureUpdate", "ErrorGetAnalogBinFromUSB", "ErrorGetAnalogBin"};
  // Each of the first three cases rules out the network in its own way: the port, the address mode
  // or the address. The address becomes part of a shell command line, so one that isn't a plain
  // IPv4 address must be refused before any command is run. An unknown board is refused even
  // before the first question, as no image name fits it.
  for (const Case& c : {Case{"Wi-Fi", "V1.10", 1, 1, "127.0.0.1", toTftp},
                        Case{"DHCP", "V1.00", 0, 0, "127.0.0.1", toTftp},
                        Case{"an address that is no IPv4", "", 0, 1, "127.0.0.1;reboot", toTftp},
                        Case{"an unknown board", "V2.00", 0, 1, "127.0.0.1", Strings{"ErrorGetAnalogBin"}}}) {
    Stage(c.hardware, "V1.67", c.port, c.ip, c.tftp);
    // The image without its checksum file: silently on to the network question.
    root_.Write("/dev/usb", "");
    root_.Write("/mnt/usb/target/q73_Analog.bin", Image(100, 1));
    InChild([&] {
      Begin();
      quvo_test::BoxHook hook;
      quvo_test::MessageRecorder rec{259};
      Press(&DiagnoseFunction::DiagnoseUpdateCB);
      Pump(0.1);
      EXPECT_EQ(Texts(hook), c.boxes) << c.what;
      EXPECT_EQ(rec.Count(), 0u) << c.what;
      EXPECT_FALSE(JournalHasPrefix("cd /tmp; tftp")) << c.what;
      // The unknown board shows a single box, so the second one can be looked at in the other
      // cases only.
      if (c.boxes.size() > 1) {
        EXPECT_EQ(hook.boxes()[1].kind, 1) << c.what;
      }
    });
  }
}

TEST_F(DiagnoseTest, FirmwareFromTheLoopbackTftpServer) {
  struct Case {
    const char* what;
    std::string image;
    bool checksum;
    Strings boxes;
    bool posted;
  };
  // With TFTP's standard blocks of 512 bytes, 4097 is eight full blocks and one byte, so the
  // transfer ends with a block that isn't full.
  const std::string image = Image(4097, 9);
  // The empty image has a correct checksum of its own, so it has to be refused for being empty;
  // the box is therefore ErrorGetAnalogBin and not MD5CheckSumError.
  for (const Case& c : {Case{"image and checksum", image, true, {"SureUpdate", "ErrorGetAnalogBinFromUSB"}, true},
                        Case{"no checksum file", image, false,
                             {"SureUpdate", "ErrorGetAnalogBinFromUSB", "MD5CheckSumError"}, false},
                        Case{"an empty image", "", true, {"SureUpdate", "ErrorGetAnalogBinFromUSB", "ErrorGetAnalogBin"},
                             false}}) {
    Stage("V1.10");
    root_.MakeDir("/srv");
    root_.Write("/srv/q73_Analog.bin", c.image);
    if (c.checksum)
      root_.Write("/srv/q73_Analog.bin.md5sum", Md5Line(root_.Path("/srv/q73_Analog.bin"), "q73_Analog.bin"));
    else
      ::unlink(root_.Path("/srv/q73_Analog.bin.md5sum").c_str());
    // Left by an earlier fetch: removed before this one.
    root_.Write("/tmp/q73_Analog.bin.md5sum", "stale");
    // The server runs in the parent for one round of the loop and is started before the child that
    // fetches from it.
    quvo_test::TftpServer server;
    ASSERT_TRUE(server.Start(root_.Path("/srv")));
    InChild([&] {
      Begin();
      quvo_test::BoxHook hook;
      quvo_test::MessageRecorder rec{171, 172, 259};
      Press(&DiagnoseFunction::DiagnoseUpdateCB);
      Pump(0.1);
      EXPECT_EQ(Texts(hook), c.boxes) << c.what;
      const auto journal = host::CommandSeam::Journal();
      // Both files are requested in all three cases, image and checksum, even where the fetch ends
      // in a refusal.
      EXPECT_TRUE(std::find(journal.begin(), journal.end(), "cd /tmp; tftp -gr q73_Analog.bin 127.0.0.1") !=
                  journal.end()) << c.what;
      EXPECT_TRUE(std::find(journal.begin(), journal.end(), "cd /tmp; tftp -gr q73_Analog.bin.md5sum 127.0.0.1") !=
                  journal.end()) << c.what;
      if (c.posted) {
        // 171 and 172 enclose the fetch and 259 follows with the path of the checked copy. A
        // refused fetch still sends its 172, just no 259.
        EXPECT_EQ(rec.Joined(), "171, 172, 259{" + quvo_test::TextHex("/tmp/q73_Analog.bin") + "}") << c.what;
        std::string copy;
        ASSERT_TRUE(host::ReadFile("/tmp/q73_Analog.bin", &copy));
        EXPECT_TRUE(copy == image);
      } else {
        EXPECT_EQ(rec.Joined(), "171, 172") << c.what;
      }
    });
  }
}

TEST_F(DiagnoseTest, SoftwareUpdateButton) {
  Stage("V1.10");
  root_.Write("/dev/usb", "");
  InChild([&] {
    Begin();
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder rec{259};
    // Before any firmware-update press no generation is known.
    hook.ScreenshotEach("service_software_update_no_image");
    Press(&DiagnoseFunction::VersionUpdateCB);
    Pump(0.1);
    // This button takes the image from the disk only: it states what is
    // missing and asks nothing it would not act on.
    EXPECT_EQ(Texts(hook), (Strings{"SureUpdate", "AnalogBinNotOnUSB", "NotFoundChecksumFile"}));
    ASSERT_EQ(hook.boxes().size(), 3u);
    // The missing image is reported with the warning kind, unlike the update question before it.
    EXPECT_EQ(hook.boxes()[1].kind, WarningWidget::kWarn);
    ExpectAsksOnlyWithBothAnswers(hook);
    hook.ScreenshotEach("");
    // With the generation known, an image without its checksum file fails the check.
    function::analogHwType = 0;
    // No checksum file has been written next to this image, and here that counts as a failed
    // check. The firmware-update button goes on to the network question instead.
    ASSERT_TRUE(host::WriteFileAtomic("/mnt/usb/target/q73_Analog.bin", Image(2000, 5)));
    hook.Clear();
    Press(&DiagnoseFunction::VersionUpdateCB);
    Pump(0.1);
    EXPECT_EQ(Texts(hook), (Strings{"SureUpdate", "MD5CheckSumError"}));
    // The image cannot be copied off the disk: a fact, OK alone, nothing sent.
    hook.Clear();
    host::Unlink("/tmp/q73_Analog.bin");
    host::fault::Arm("command", 1);
    Press(&DiagnoseFunction::VersionUpdateCB);
    host::fault::Clear();
    Pump(0.1);
    EXPECT_EQ(Texts(hook), (Strings{"SureUpdate", "AnalogBinNotOnUSB"}));
    ExpectAsksOnlyWithBothAnswers(hook);
    // The flag must stay 0 after refusals, because a later 270 reads it: with 1 the device
    // restarts instead of showing the result.
    EXPECT_EQ(q73SoftUpdateFlag, 0);
    EXPECT_EQ(rec.Count(), 0u);
  });
  root_.Write("/mnt/usb/target/q73_Analog.bin", Image(2000, 5));
  root_.Write("/mnt/usb/target/q73_Analog.bin.md5sum",
              Md5Line(root_.Path("/mnt/usb/target/q73_Analog.bin"), "q73_Analog.bin"));
  InChild([&] {
    Begin();
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder rec{259};
    // Set by hand because this child hasn't pressed the firmware-update button, which is what
    // fills it in. 0 stands for q73_Analog.bin.
    function::analogHwType = 0;
    Press(&DiagnoseFunction::VersionUpdateCB);
    Pump(0.1);
    EXPECT_EQ(Texts(hook), Strings{"SureUpdate"});
    EXPECT_EQ(q73SoftUpdateFlag, 1);
    EXPECT_EQ(rec.Count(), 1u);
  });
  root_.Write("/dev/usb", "");
  ::unlink(root_.Path("/dev/usb").c_str());
  // With the disk file gone, the request to insert a disk comes in place of any message about the
  // image.
  InChild([&] {
    Begin();
    quvo_test::BoxHook hook;
    Press(&DiagnoseFunction::VersionUpdateCB);
    EXPECT_EQ(Texts(hook), (Strings{"SureUpdate", "InsertUDisk"}));
  });
}

TEST_F(DiagnoseTest, UpdateResultsProgressAndCalibrationBurn) {
  Stage();
  // Eight plain files play the GPIO lines, so what is written to a line can be read back from its
  // file.
  for (int i = 0; i < 8; ++i) root_.Write("/sys/class/gpio/line" + std::to_string(i), "0");
  InChild([&] {
    Begin();
    static YOZ::SGPIOConfigFile lines[8];
    for (int i = 0; i < 8; ++i) lines[i] = {"/sys/class/gpio/line" + std::to_string(i), -1};
    YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOInit(lines, 8);
    quvo_test::BoxHook hook;
    quvo_test::MessageRecorder rec{171, 172, 218};
    // Puts a copy for each board generation in /tmp, so that the checks afterwards cover the
    // removal of both and not just the one in use.
    auto copies = [] {
      ASSERT_TRUE(host::WriteFileAtomic("/tmp/q73_Analog.bin", "a"));
      ASSERT_TRUE(host::WriteFileAtomic("/tmp/q73N_Analog.bin", "b"));
    };
    // Progress on 266 and 273, then the firmware-update button's success.
    copies();
    q73SoftUpdateFlag = 0;
    Send(266);
    // The percentage is one raw byte: '(' is 40 and 'd', further down, is 100.
    Send(273, std::string(1, '('));
    Pump(0.2);
    ASSERT_NE(DiagnoseFunction::_win_wait, nullptr);
    auto* bar = dynamic_cast<Fl_Progress*>(DiagnoseFunction::_win_wait->child(1));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(static_cast<int>(bar->value()), 40);
    quvo_test::SaveScreenshot("service_diagnose_progress");
    Send(273, std::string(1, 'd'));
    Pump(0.1);
    EXPECT_EQ(static_cast<int>(bar->value()), 100);
    Send(270);
    Pump(0.1);
    EXPECT_EQ(Texts(hook), Strings{"UpdateSuccess"});
    EXPECT_EQ(hook.boxes()[0].kind, 0);
    // 171 comes with the start, 172 with the end, and 218 follows a success. The failure below
    // ends with the same 172 but without 218.
    EXPECT_EQ(rec.Joined(), "171, 172, 218");
    EXPECT_EQ(DiagnoseFunction::_win_wait, nullptr);
    EXPECT_FALSE(host::Exists("/tmp/q73_Analog.bin") || host::Exists("/tmp/q73N_Analog.bin"));
    // A failure.
    copies();
    hook.Clear();
    rec.Clear();
    Send(266);
    Send(271);
    Pump(0.1);
    EXPECT_EQ(Texts(hook), Strings{"UpdateFail"});
    EXPECT_EQ(rec.Joined(), "171, 172");
    EXPECT_FALSE(host::Exists("/tmp/q73_Analog.bin") || host::Exists("/tmp/q73N_Analog.bin"));
    // After the software-update button: backlight line, then reboot, no box.
    copies();
    hook.Clear();
    rec.Clear();
    // Choosing the flag by hand selects what 270 does: 0 shows the success box, 1 goes on to the
    // restart.
    q73SoftUpdateFlag = 1;
    Send(266);
    Send(270);
    Pump(0.1);
    EXPECT_TRUE(hook.boxes().empty());
    // No 172 follows, since the device is about to restart and the screen stays locked until then.
    EXPECT_EQ(rec.Joined(), "171");
    EXPECT_NE(DiagnoseFunction::_win_wait, nullptr) << "the progress window stays up to the restart";
    std::string line7;
    ASSERT_TRUE(host::ReadFile("/sys/class/gpio/line7", &line7));
    EXPECT_EQ(line7, "1");
    // The reboot has to be the last command, after the line has been set and the copies removed.
    // The journal records it and the case runs on.
    EXPECT_EQ(host::CommandSeam::Journal().back(), "reboot");
    EXPECT_FALSE(host::Exists("/tmp/q73_Analog.bin"));
    // The restart path leaves the window up, so it is taken down by hand before the calibration
    // results are checked.
    DiagnoseFunction::_HideProgress();
    // Calibration data stored or not.
    for (auto c : {std::make_pair(1, "BurnCaliDataSucceed"), std::make_pair(0, "BurnCaliDataFailed"),
                   std::make_pair(2, "BurnCaliDataFailed")}) {
      hook.Clear();
      Send(274, std::string(1, static_cast<char>(c.first)));
      Pump(0.05);
      EXPECT_EQ(Texts(hook), Strings{c.second});
      // 1 is the only value that counts as stored; 0 and 2 both lead to the failure text with a
      // box of kind 3.
      EXPECT_EQ(hook.boxes()[0].kind, c.first == 1 ? 0 : 3);
    }
  });
}

TEST_F(DiagnoseTest, ServicePortFollowsTheServiceScreens) {
  Stage();
  InChild([] {
    Begin();
    // Begin() has loaded the service screen, and that alone switches the service mode on.
    EXPECT_TRUE(device::DebugModule::GetServiceMode());
    ASSERT_TRUE(UIManager::load_new_ui("/home/quvo/etc/GUIxml/Configuration/Config.xml"));
    EXPECT_FALSE(device::DebugModule::GetServiceMode());
    ASSERT_TRUE(UIManager::load_new_ui(DiagnoseFunction::kScreenCh));
    EXPECT_TRUE(device::DebugModule::GetServiceMode());
    // A screen that fails to load leaves the service screen, and the mode, standing.
    EXPECT_FALSE(UIManager::load_new_ui("/home/quvo/etc/GUIxml/none.xml"));
    EXPECT_TRUE(device::DebugModule::GetServiceMode());
    widget::LogInUI::log_in_main();
    EXPECT_FALSE(device::DebugModule::GetServiceMode()) << "log-out";
    ASSERT_TRUE(UIManager::load_new_ui(DiagnoseFunction::kScreen));
    EXPECT_TRUE(device::DebugModule::GetServiceMode());
    // The object isn't used by name afterwards; it is there while message 50, which clears the
    // screen, is sent and pumped.
    UIManager switcher;
    Send(50, std::string());
    Pump(0.1);
    EXPECT_FALSE(device::DebugModule::GetServiceMode()) << "screen cleared";
  });
}


// The internal simulator test end to end: the board simulator reports its
// state after the measure type, then the diagnose result.
TEST_F(DiagnoseTest, InternalSimulatorWithTheBoardSimulator) {
  for (unsigned state : {0u, 1205u}) {
    Stage("V1.10", "V1.67");
    InChild([&] {
      Begin();
      quvo_test::BoxHook hook;
      Board board;
      // Extends the ready-made scenario with one rule: command 0x01 is answered by report 0xEC,
      // holding the state with its low byte first and one more zero byte.
      boardsim::Scenario sc = boardsim::scenario::VersionAndDiagnose();
      boardsim::Rule type;
      type.code = 0x01;
      type.reports = {boardsim::Report(0xEC, boardsim::U16LE(state) + boardsim::Bytes({0}))};
      sc.rules.push_back(type);
      // The steps of Board::Start() are written out here because that method installs a scenario
      // of its own and would leave the added rule out.
      ASSERT_TRUE(board.sim.Open("/dev/ttyS1"));
      board.sim.SetScenario(sc);
      board.module = new device::analog::AnalogBoardModule(16384);
      ASSERT_TRUE(board.module->FdOpen());
      _fd_device->AddFd(*board.module, 0);
      board.sim.Start();
      Press(&DiagnoseFunction::DiagnoseIntersimulatorCB);
      if (state == 0) {
        ASSERT_TRUE(PumpUntil([] { return !Lines().empty(); }, 5));
        EXPECT_EQ(Lines(), Strings{"Internal simulator passed"});
        EXPECT_EQ(DiagnoseFunction::_win_wait, nullptr);
        EXPECT_TRUE(hook.boxes().empty());
        // The diagnose command must reach the board after state 0, as the passed result depends on
        // it.
        EXPECT_TRUE(board.sim.WaitForCommand(0x6F, 1, 2000));
      } else {
        ASSERT_TRUE(PumpUntil([&] { return !hook.boxes().empty(); }, 5));
        EXPECT_EQ(hook.boxes()[0].text, YOZ::CLanguageManager::GetStringByID("AnalogErr2050"));
        EXPECT_TRUE(g_bSelect_Sim);
        // Another half second gives a wrongly started diagnosis the time to deliver a line or
        // close the window.
        Pump(0.5);
        EXPECT_NE(DiagnoseFunction::_win_wait, nullptr) << "the window waits for the time-out";
        EXPECT_TRUE(Lines().empty());
      }
    });
  }
}

TEST_F(DiagnoseTest, ValveTestWithTheBoardSimulator) {
  // The software version is missing, so the run shows over the real link, too, that the valve test
  // doesn't depend on it.
  Stage("V1.10", "");
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    Board board;
    ASSERT_TRUE(board.Start(true));
    Press(&DiagnoseFunction::DiagnoseValveCB);
    ASSERT_TRUE(PumpUntil([] { return !Lines().empty(); }, 5));
    EXPECT_EQ(Lines(), Strings{"Valve test passed"});
    EXPECT_EQ(DiagnoseFunction::_win_wait, nullptr);
    EXPECT_TRUE(hook.boxes().empty());
  });
}

// The power board played by the power-board simulator behind the real link:
// the first reply is damaged, the repeat is answered.
TEST_F(DiagnoseTest, PowerBoardWithThePowerSimulator) {
  Stage();
  root_.MakeDir("/dev");
  InChild([] {
    Begin();
    quvo_test::BoxHook hook;
    powersim::PowerSim sim;
    ASSERT_TRUE(sim.Start());
    device::PowerBoardModule link;
    ASSERT_TRUE(link.FdOpen());
    std::string record(58, '\0');
    // The same layout as the bus record, low byte first: B0 04 is 1200, E2 04 is 1250, E7 07 0C 1F
    // is 2023-12-31, F5 01 is 501, 8A is -10 and B8 0B is 3000. The rest of the 58 bytes stays
    // zero.
    const unsigned char head[] = {0xB0, 0x04, 0xE2, 0x04, 0xE7, 0x07, 0x0C, 0x1F, 0xF5, 0x01, 0xAF, 0x04,
                                  0x01, 0x00, 0x3E, 0x03, 0x7D, 0x00, 0x8A, 0xB8, 0x0B};
    record.replace(0, sizeof head, reinterpret_cast<const char*>(head), sizeof head);
    // The replies go out in the order they are queued: 64 bytes of 0x55, which are no valid frame,
    // for the first query and the good record for the repeat.
    sim.QueueRaw(0x02, std::string(64, '\x55'));
    sim.QueueRaw(0x02, powersim::Reply(2, record));
    Press(&DiagnoseFunction::DiagnosePowerboardCB);
    ASSERT_TRUE(PumpUntil([] { return Lines().size() == 10; }, 5));
    EXPECT_EQ(Lines(), (Strings{"Power board hardware\tV1.20", "Power board software\tV1.25", "\t2023-12-31",
                                "5 V supply\t5.01 V", "12 V supply\t11.99 V", "Primary supply\t0.01 V",
                                "Battery\t8.30 V", "Current\t1.25 A", "Board temperature\t-10 °C",
                                "Fan speed\t3000 RPM"}))
        << "1200 and 1250 are V1.20 and V1.25";
    EXPECT_EQ(sim.Count(0x02), 2);
    EXPECT_TRUE(hook.boxes().empty());
    // The link is closed while the simulator still holds the other end, and the simulator stops
    // after that.
    link.FdClose();
    sim.Stop();
  });
}

// The whole update: the USB image goes through the board link to lrzsz's
// receiver playing the board's loader.
TEST_F(DiagnoseTest, FirmwareReachesTheBoardLoaderByteForByte) {
  for (bool cancel : {false, true}) {
    Stage("V1.10");
    // Each round has its own image, so a file from the other round can't pass for the one just
    // sent.
    const std::string image = Image(3000, cancel ? 2 : 1);
    root_.Write("/dev/usb", "");
    root_.Write("/mnt/usb/target/q73_Analog.bin", image);
    root_.Write("/mnt/usb/target/q73_Analog.bin.md5sum",
                Md5Line(root_.Path("/mnt/usb/target/q73_Analog.bin"), "q73_Analog.bin"));
    root_.MakeDir("/loader");
    ::unlink(root_.Path("/loader/q73_Analog.bin").c_str());
    InChild([&] {
      Begin();
      quvo_test::BoxHook hook;
      quvo_test::MessageRecorder rec{218, 266, 270, 271};
      // The loader takes its end of the port before the module opens it, since both meet on the
      // same device path.
      quvo_test::PtyPeer loader("/dev/ttyS1");
      ASSERT_TRUE(loader.ok());
      device::analog::AnalogBoardModule module(16384);
      ASSERT_TRUE(module.FdOpen());
      // These bytes must be read off first, or they would count towards the seven bytes of the
      // update command awaited below.
      loader.ReadExactly(8, 2000);  // the port's wake-up bytes
      _fd_device->AddFd(module, 0);
      Press(&DiagnoseFunction::DiagnoseUpdateCB);
      // The update command, then the transfer.
      std::string command;
      ASSERT_TRUE(PumpUntil([&] { command += loader.Read(1); return command.size() >= 7; }, 3));
      // 266 marks the start of the transfer and the progress window must be up by then. The
      // receiver is started after this, so it doesn't see bytes of the command.
      ASSERT_TRUE(PumpUntil([&] { return rec.Count(266) == 1 && DiagnoseFunction::_win_wait != nullptr; }, 3));
      if (!cancel) {
        // The relay keeps this thread busy for the whole transfer, so its callback has to dispatch
        // the bus messages and run FLTK. Without that, progress and result would wait until the
        // receiver had ended.
        const links_test::RbRun run = links_test::RelayRb(loader.master(), root_.Path("/loader"), {"-t", "10"}, [] {
          YOZ::CYozMessageCenter::DispatchPending();
          Fl::wait(0);
        });
        EXPECT_TRUE(run.exited && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
        ASSERT_TRUE(PumpUntil([&] { return rec.Count(218) == 1; }, 5));
        EXPECT_EQ(Texts(hook), (Strings{"SureUpdate", "UpdateSuccess"}));
        std::string got;
        ASSERT_TRUE(host::ReadFile("/loader/q73_Analog.bin", &got));
        EXPECT_TRUE(got == image) << got.size();
      } else {
        // 0x18 is the cancel character, and a pair of them ends the transfer. The pair is sent
        // again on each round until 271 arrives, as one sent before the sender listens may be
        // lost.
        ASSERT_TRUE(PumpUntil([&] {
          loader.Write("\x18\x18");
          return rec.Count(271) == 1;
        }, 10));
        Pump(0.2);
        EXPECT_EQ(Texts(hook), (Strings{"SureUpdate", "UpdateFail"}));
        // A cancelled update ends with the failure box and without the 218 that follows a success.
        EXPECT_EQ(rec.Count(218), 0);
      }
      EXPECT_EQ(DiagnoseFunction::_win_wait, nullptr);
      EXPECT_FALSE(host::Exists("/tmp/q73_Analog.bin") || host::Exists("/tmp/q73N_Analog.bin"));
      // The module is a local here, unlike the one in Board, so it has to leave the device before
      // it is destroyed at the end of the block.
      _fd_device->RemoveFd(module);
      Pump(0.1);
    });
  }
}

}  // namespace
