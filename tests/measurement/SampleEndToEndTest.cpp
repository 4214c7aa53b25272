// One sample run end to end: the main screen's scan button, the workflow, the
// measuring-board link on the root's "/dev/ttyS1" with the simulated board on
// the pty's master, and the serial scanner on "/dev/ttyS3" whose line the test
// types when the trigger is pulsed. The frames the board receives, the screens
// in order, the patient floats of the 184 frame and the raw-data file are
// checked against what the simulated board sent.
#include "PatientTabFixture.h"

#include <FL/Fl_Box.H>

#include <chrono>
#include <cstring>
#include <thread>

#include "BoardSim.h"
#include "BusPump.h"
#include "RunLinks.h"
#include "CFdDevice.h"
#include "CLanguageManager.h"
#include "CYozMessageCenter.h"
#include "HexText.h"
#include "LogInSession.h"
#include "MeasureCommon.h"
#include "PatientInfoEdit.h"
#include "SampleFunction.h"
#include "UIManager.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"

namespace {

using namespace tab_test;
using quvo_test::InChild;
using SF = function::SampleFunction;
using boardsim::Bytes;
using boardsim::FloatLE;
using boardsim::Report;
using quvo_test::bus::PumpWithin;

const std::string kDir = "/home/quvo/etc/GUIxml/Sample/";

SampleData* Sample() { return YOZ::CYozSingleton<SampleData>::Instance(); }
std::string Tr(const char* id) { return YOZ::CLanguageManager::GetStringByID(id); }
void SetSample(const std::string& node, const std::string& v) { Sample()->SetStringNodeValue(node, v); }

// A card code of 228 digits whose last digit is the sum of the others mod 10.
std::string CardCode() {
  std::string s;
  int sum = 0;
  for (int i = 0; i < 227; ++i) {
    const int d = (i * 7 + 3) % 10;
    s.push_back(static_cast<char>('0' + d));
    sum += d;
  }
  s.push_back(static_cast<char>('0' + sum % 10));
  return s;
}

// The simulated board's patient run, with the reports after the start of the
// measurement held back: the test sends them once the operator has confirmed,
// so the stage screens follow the patient screen as on the instrument.
boardsim::Scenario HeldPatientRun() {
  boardsim::Scenario s = boardsim::scenario::PatientRun();
  for (boardsim::Rule& r : s.rules)
    if (r.code == 0x05) r.reports.clear();
  return s;
}

std::string Floats(std::initializer_list<float> v) {
  std::string s;
  for (float f : v) s += FloatLE(f);
  return s;
}

std::string I32Text(float f) {
  int32_t i;
  std::memcpy(&i, &f, 4);
  return std::to_string(i);
}

Fl_Widget* ChildLabelled(Fl_Group* g, const std::string& label) {
  if (g == nullptr) return nullptr;
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* w = g->child(i);
    if (w->label() != nullptr && label == w->label()) return w;
  }
  return nullptr;
}

class SampleEndToEnd : public ::testing::Test {
 protected:
  SampleEndToEnd() : root_(true) {}
  quvo_test::TempRoot root_;
};

TEST_F(SampleEndToEnd, ScanButtonToThe184FrameAndTheRawDataFile) {
  InChild([this] {
    Start(root_);
    quvo_test::StartBusAndDevices();
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/'));
    widget::WidgetCallBack::add_xml_widget_cb("InputPatientInfo", PatientInfoEdit::InputPatientInfo);
    widget::WidgetCallBack::add_xml_widget_cb("SampleConfirmInfoCB", SF::SampleConfirmInfoCB);
    widget::WidgetCallBack::add_xml_widget_cb("cancel_sample", SF::CancelMeasure);
    widget::WidgetCallBack::add_xml_widget_cb("swipe_barcode_login", SF::SampleScanCartridgeBarCodeCB);
    Operator("op1");
    Settings()->SetStringNodeValue("SystemInfor|SystemID", "SYS42");
    Switch({"Temperature"});
    SetSample("BoardVersion|AnalogBoard|SoftWare", "V1.70");
    SetSample("CalibrationInformation|RemainTimesOpen", "10");
    SetSample("CalibrationInformation|RemainDays", "30");
    SetSample("CalibrationInformation|RemainDaysOpen", "2881");
    host::Unlink(strProtocolDataTempFile);

    quvo_test::BoxHook hook;
    UIManager screens;
    SF workflow;
    quvo_test::MessageRecorder rec({50, 55, 56, 57, 58, 59, 60, 61, 62, 64, 65, 67, 68, 177, 179, 182, 184, 228,
                                    229, 232});
    quvo_test::MessageRecorder idle({172});

    // The board on ttyS1.
    boardsim::BoardSim sim;
    const boardsim::Scenario held = HeldPatientRun();
    quvo_test::BoardLink board(sim);
    ASSERT_NO_FATAL_FAILURE(board.Open(&held));

    // The serial scanner on ttyS3, its trigger line a plain file in the root.
    quvo_test::ScannerLine scanner;
    ASSERT_NO_FATAL_FAILURE(scanner.Open(root_));

    ASSERT_TRUE(UIManager::load_new_ui((kDir + "MainUI.xml").c_str()));
    window::win->show();
    quvo_test::Settle();
    Fl_Widget* scan = ChildLabelled(window::win, Tr("ScanCard"));
    ASSERT_NE(scan, nullptr);
    scan->do_callback();

    // 177 starts the run; the board's pack and state reports bring 55 and 56,
    // 56 asks for a card scan (228) and the scanner is triggered.
    ASSERT_TRUE(PumpWithin([&] { return scanner.Kind() == 1; }, 8000)) << rec.Joined();
    const std::string card = CardCode();
    ASSERT_TRUE(scanner.Type(card));
    // 232 sends the code to the board (179); the card goes in (57), the sample
    // type follows (182 '1'), and the patient screen comes up (58).
    ASSERT_TRUE(PumpWithin([&] { return UIManager::get_cur_ui_file() == kDir + "InputPatientInfo.xml"; }, 8000))
        << rec.Joined();
    quvo_test::Settle();
    quvo_test::SaveScreenshot("sample_end_to_end_patient");
    ASSERT_TRUE(hook.boxes().empty()) << hook.boxes()[0].text;
    Enter("Temperature", "38.5");
    Fl_Widget* confirm = ChildLabelled(window::win, Tr("Confirm"));
    ASSERT_NE(confirm, nullptr);
    confirm->do_callback();
    ASSERT_TRUE(SF::_m_bConfirmInfo);
    // Confirmed: the stage screens take over from the patient screen.
    ASSERT_TRUE(PumpWithin([&] { return UIManager::get_cur_ui_file() == kDir + "SampleCalAbsorbing.xml"; }, 3000));

    // The measurement: settings, one raw frame, calibration verdicts, the
    // sample stage, live values and the measured results (the board answers
    // 0x09 with the last two), then 184 once the run has ended (64).
    auto sent = [&](int code) {
      for (const std::string& b : sim.Commands())
        if (b.size() > 1 && static_cast<unsigned char>(b[1]) == code) return true;
      return false;
    };
    // Calibrating: the workflow sends the calibration choices (193, 0x0D).
    sim.SendReport(Report(0xEC, boardsim::U16LE(0) + Bytes({3})));
    ASSERT_TRUE(PumpWithin([&] { return sent(0x0D); }, 3000)) << rec.Joined();
    sim.SendReport(Report(0xEA, boardsim::scenario::MeasureSettingsData()));
    sim.SendReport(Report(0x8D, Bytes({1, 0}) + Floats({1.25f, 2.5f})));
    sim.SendReport(Report(0x82, std::string(13, '\x01')));
    ASSERT_TRUE(PumpWithin([&] { return rec.Count(67) >= 1; }, 3000)) << rec.Joined();
    // Sampling: the link sends the correction factors (0x09), which the board
    // answers with the measuring stage, live values and the results.
    sim.SendReport(Report(0xEC, boardsim::U16LE(0) + Bytes({2})));
    ASSERT_TRUE(PumpWithin([&] { return rec.Count(184) >= 1; }, 15000)) << rec.Joined();
    ASSERT_TRUE(PumpWithin([&] { return sent(0x06); }, 3000));
    ASSERT_TRUE(PumpWithin([&] { return rec.Count(65) >= 1; }, 3000)) << rec.Joined();
    EXPECT_TRUE(sim.WaitAcknowledged(3000)) << sim.AckProblems();
    EXPECT_EQ(sim.AckProblems(), "");

    // The run on the bus and the screens it asked for, in order.
    std::vector<int> ids;
    std::vector<std::string> shown;
    for (const std::string& m : rec.Log()) {
      const int id = std::atoi(m.c_str());
      if (id == 50) {
        const std::string hex = m.substr(m.find('{') + 1, m.size() - m.find('{') - 2);
        std::string path;
        for (size_t k = 0; k + 1 < hex.size(); k += 3) path += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
        shown.push_back(path.substr(kDir.size(), path.find('\0') - kDir.size()));
      } else {
        ids.push_back(id);
      }
    }
    EXPECT_EQ(ids, (std::vector<int>{177, 55, 56, 228, 229, 232, 179, 57, 182, 58, 59, 60, 67, 61, 62, 68, 64, 184,
                                     65}));
    EXPECT_EQ(shown, (std::vector<std::string>{"Insert.xml", "InputPatientInfo.xml", "SampleCalAbsorbing.xml",
                                                 "CalibrateSample.xml", "SampleSampling.xml"}));
    // The scanned line went to the board as the card's code.
    EXPECT_EQ(rec.Log()[6], "179{" + quvo_test::Hex(card) + "}");

    // The frames the board received, in order (acknowledgements left out):
    // start, pack, state, card code, ..., sample type '1', start of the
    // measurement, ..., correction factors, patient values.
    std::string codes, patient, type;
    for (const std::string& b : sim.Commands()) {
      if (b.size() < 2) continue;
      char buf[8];
      std::snprintf(buf, sizeof buf, "%s%02X", codes.empty() ? "" : " ", static_cast<unsigned char>(b[1]));
      codes += buf;
      if (static_cast<unsigned char>(b[1]) == 0x04) type = b.substr(2);
      if (static_cast<unsigned char>(b[1]) == 0x06) patient = b.substr(2);
    }
    EXPECT_EQ(codes, "0B 01 6A 03 11 04 05 0D 09 06");
    EXPECT_EQ(type, "1");
    // The 184 frame: the five patient values as staged, the typed temperature
    // and the no-value mark for the others.
    EXPECT_EQ(quvo_test::Hex(patient),
              quvo_test::Hex(Floats({38.5f, -9999.999f, -9999.999f, -9999.999f, -9999.999f})));

    // The raw-data file, named by the run's start time: the protocol as it
    // stood at the raw report (information block, measurement settings), then
    // the raw section (state 1 channel 0: pH calibration, the samples as the
    // board's 32-bit words), then the run's later protocol sections.
    EXPECT_EQ(strOriDataSaveFile, "/home/quvo/database/q73Data/Sample/SampleData_2025-06-10_10-00-00.txt");
    std::string raw;
    ASSERT_TRUE(host::ReadFile(strOriDataSaveFile, &raw)) << strOriDataSaveFile;
    EXPECT_EQ(raw,
              "System Info\r\nSystemID: SYS42, \r\nMainHardVersion:, SoftwareVersion:, \r\n"
              "AnalogHardVersion:, FirmwareVersion:V1.70, FrontBoardID:, \r\n\r\n"
              "Sample Meas Info\r\nCardBarcode: " + card + "\r\nCalipackBarcode: \r\nCardType: KBA\r\n"
              "SampleType: Arterial\r\nDefault SampleID: 20250610001\r\n\r\n\r\n"
              "Calibration Meas Info\r\nRemainDaysOpen: 3\r\nRemainTimesOpen: 9\r\n\r\n"
              "\r\nRealTimeDisplaySettings\r\n01, 02, Enable\r\nEnvironmentParameter\r\n37.00 CD, 760.00 mmHg\r\n"
              "MeasureTimes\r\n30, 60, 90, \r\n\r\n"
              "\r\npH CalibrateResult\r\n" + I32Text(1.25f) + ", " + I32Text(2.5f) + ", " +
              "\r\n\r\nCalibrate Data\r\npH:Pass, pO2:Pass, pCO2:Pass, " +
              raw.substr(raw.find("pCO2:Pass, ") + 11));
    // The run's later sections (67, 68 and the calculated values) follow its
    // raw sections in its own file; no protocol is left for the next run.
    const size_t measured = raw.find("\r\n\r\nMeasure Data\r\npH:7.400000, pO2:-9999.000000, ");
    EXPECT_NE(measured, std::string::npos) << raw;
    EXPECT_NE(raw.find("\r\n\r\nCalculate Data\r\n", measured), std::string::npos) << raw;
    EXPECT_EQ(raw.find("System Info", 1), std::string::npos);
    EXPECT_FALSE(host::Exists(strProtocolDataTempFile));

    // The result is stored with the card still in: the run stays busy (no
    // shutdown, log-out or power key) until the card comes out, and the
    // result screen stays.
    PumpWithin([] { return false; }, 100);
    EXPECT_EQ(idle.Count(), 0u) << idle.Joined();
    sim.SendReport(Report(0x81, Bytes({0x02})));
    ASSERT_TRUE(PumpWithin([&] { return idle.Count() == 1; }, 3000));
    EXPECT_EQ(UIManager::get_cur_ui_file(), kDir + "SampleResult.xml");

    scanner.Detach();
    board.Detach();
    quvo_test::BoardLink::Settle();
    sim.Stop();
  });
}

}  // namespace
