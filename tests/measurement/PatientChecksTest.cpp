// The patient tab's entry checks and scanned input: the three text rules, the
// checks a field runs when its keypad closes with OK (typed on the real
// keypad where it matters), the two-part check at confirmation, the scan
// requests and the scanned codes, once end to end through the serial scanner.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "BarcodeScannerInterface.h"
#include "BarcodeScannerModule.h"
#include "CFdDevice.h"
#include "CLanguageManager.h"
#include "CGpioDevice.h"
#include "HostFault.h"
#include "KeypadTaps.h"
#include "NumKeyBoard.h"
#include "PatientTabFixture.h"
#include "PtyPeer.h"
#include "StartupTables.h"

namespace {

using namespace tab_test;
using quvo_test::InChild;

// GoogleTest builds a new fixture for each TEST_F, so each case starts on its own root. The case
// bodies run through InChild and reach the root through the captured this.
class PatientChecksTest : public ::testing::Test {
 protected:
  PatientChecksTest() : root_(true) {}
  quvo_test::TempRoot root_;
};

using Keys = quvo_test::KeypadKeys;

// Touches a field: its keypad opens, the keys are typed, then OK.
void Type(TabWindow& w, const std::string& id, std::vector<std::string> keys) {
  Fl_Widget* f = PIW::FieldWidget(id);
  ASSERT_NE(f, nullptr) << id;
  keys.push_back("OK");
  Keys k{keys};
  // The timer has to be armed before the push: the typing happens while Fl::handle is still
  // running, and control comes back here only afterwards.
  Fl::add_timeout(0.05, Keys::Tick, &k);
  Fl::e_x = f->x() + 5;
  Fl::e_y = f->y() + 5;
  // FLTK keeps event positions twice, relative to the window and to the screen, so the window's
  // own position is added for the second pair.
  Fl::e_x_root = Fl::e_x + w.win->x();
  Fl::e_y_root = Fl::e_y + w.win->y();
  Fl::e_state = FL_BUTTON1;
  Fl::handle(FL_PUSH, w.win.get());
  Fl::e_state = 0;
  // k lives on this stack frame; a tick still pending after the return would use a dead pointer.
  Fl::remove_timeout(Keys::Tick, &k);
  // Proves that the keypad opened and took each key including OK. Otherwise an untouched field
  // could pass for a checked one.
  EXPECT_EQ(k.next, keys.size()) << id;
}

// Code 0 accepts. For patient IDs 1 means empty or over 16 characters and 2 a character that is
// not an ASCII letter or digit. For sample numbers 1 means empty or over three characters, 2 a
// non-digit or zero. Length is judged first there: "ab-12" gives 1 for its five characters, while
// "-1" gives 2.
TEST(PatientRules, TextRules) {
  struct Case {
    const char* text;
    int patient, sample;
  };
  const Case cases[] = {
      {"A1", 0, 2},       {"", 1, 1},           {"O'Brien", 2, 1},  {"Abc\xC3\xA9", 2, 1},
      {"\xC3", 2, 2},     {"abcdefgh12345678", 0, 1}, {"abcdefgh123456789", 1, 1}, {"ab-12", 2, 1},
      {"12", 0, 0},       {"7", 0, 0},          {"999", 0, 0},      {"0", 0, 2},
      {"000", 0, 2},      {"1000", 0, 1},       {"-1", 2, 2},       {"12a", 0, 2},
      {"1 2", 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PIW::_PatientIDValid(c.text), c.patient) << c.text;
    EXPECT_EQ(PIW::_SampleIDValid(c.text), c.sample) << c.text;
  }
  // A null pointer is treated like the empty string and gives the same code.
  EXPECT_EQ(PIW::_PatientIDValid(nullptr), 1);
  EXPECT_EQ(PIW::_SampleIDValid(nullptr), 1);
}

// Code 1 is a length other than eight, 2 no calendar date or a year outside 1900 to 2099, 3 a date
// after today. The year range goes before the future test: 20991231 gives 3, but 21000101 gives 2.
// 1900 is no leap year, 2000 is.
TEST(PatientRules, BirthDates) {
  // The last second of the day: today must still pass, and tomorrow must be refused although it is
  // one second away.
  host::Clock::Freeze(quvo_test::LocalInstant(2025, 6, 10, 23, 59, 59));
  struct Case {
    const char* text;
    int result;
  };
  const Case cases[] = {
      {"19000101", 0}, {"20250610", 0}, {"20250611", 3}, {"20991231", 3}, {"20000229", 0},
      {"19000229", 2}, {"20230229", 2}, {"20240229", 0}, {"20240230", 2}, {"18991231", 2},
      {"21000101", 2}, {"20241301", 2}, {"20241200", 2}, {"20240431", 2}, {"2024043", 1},
      {"202404301", 1}, {"", 1},        {"2024-4-3", 2}, {"2024043a", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(PIW::_DateOfBirthValid(c.text), c.result) << c.text;
  // This test does not run in a child, so a clock left frozen would carry over into later tests of
  // the same process.
  host::Clock::Reset();
}

TEST_F(PatientChecksTest, TypedEntriesAreCheckedWhenTheKeypadCloses) {
  InChild([this] {
    Start(root_);
    Operator("op1");
    // Stored before the window opens, because the tab proposes the number after it: 005 is taken,
    // so the default becomes 006.
    StoreSampleID("20250610005");
    Switch({"PatientID", "SampleID", "Temperature", "PEEP", "FIO2", "DateOfBirth"});
    Settings()->SetCurOptIndex("Unit|Temperature", 1);  // ℉ shown, limits 25 to 45 ℃
    Settings()->SetStringNodeValue("PatientInforSelect|PEEPValue|Low", "0");
    Settings()->SetStringNodeValue("PatientInforSelect|PEEPValue|High", "20");
    quvo_test::BoxHook hook;
    TabWindow w;
    ASSERT_EQ(PIW::_m_strDefaultSampleID, "20250610006");

    // Sample number typed on the keypad: today and the number in three digits.
    Type(w, "SampleID", {"1", "2"});
    EXPECT_EQ(Text("SampleID"), "20250610012");
    Type(w, "SampleID", {"1", "+/-"});
    EXPECT_EQ(Text("SampleID"), "20250610006") << "-1 restores the default";
    Type(w, "SampleID", {});
    EXPECT_EQ(Text("SampleID"), "20250610006") << "an empty entry (0) restores the default";
    // 5 expands to 20250610005, the ID stored above, so the duplicate check refuses it although
    // the number itself is valid.
    Type(w, "SampleID", {"5"});
    EXPECT_EQ(Text("SampleID"), "20250610006") << "a stored sample ID is refused";
    EXPECT_EQ(Texts(hook), (std::vector<std::string>{"Input1to999", "Input1to999", "SampleIDIsExist"}));
    ASSERT_FALSE(hook.boxes().empty());
    EXPECT_EQ(hook.boxes()[0].kind, 2);
    EXPECT_FALSE(hook.boxes()[0].hasExit);
    EXPECT_EQ(hook.boxes()[0].okText, "OK");
    hook.Clear();
    // Enter sets the text and calls the field's callback directly, without the keypad.
    Enter("SampleID", "12a");
    EXPECT_EQ(Text("SampleID"), "20250610006");
    Enter("SampleID", "7");
    EXPECT_EQ(Text("SampleID"), "20250610007");
    // The date prefix comes from the clock at the moment of entry, not from when the tab opened:
    // the same 7 now gives 20240305007.
    host::Clock::Freeze(quvo_test::LocalInstant(2024, 3, 5, 9, 0, 0));
    Enter("SampleID", "7");
    EXPECT_EQ(Text("SampleID"), "20240305007");
    // The birth date cases further down need this day as today: 20250610 passes and 20250611 is in
    // the future.
    host::Clock::Freeze(quvo_test::LocalInstant(2025, 6, 10, 10, 0, 0));

    // Temperature typed in ℉ against limits in ℃.
    Type(w, "Temperature", {"1", "1", "3"});
    // (113 - 32) * 5 / 9 is exactly 45 ℃, so the upper limit itself is accepted. 113.5 ℉ is about
    // 45.3 ℃ and empties the field.
    EXPECT_EQ(Text("Temperature"), "113.0");
    Type(w, "Temperature", {"1", "1", "3", ".", "5"});
    EXPECT_EQ(Text("Temperature"), "");
    // The first box belongs to the "12a" entry above; the hook has not been cleared since.
    EXPECT_EQ(Texts(hook), (std::vector<std::string>{"Input1to999", "Temperature InputError"}));
    hook.Clear();

    // An empty entry counts as 0: accepted within 0 to 20, refused within 5 to 20.
    Type(w, "PEEP", {});
    EXPECT_EQ(Text("PEEP"), "0");
    EXPECT_TRUE(hook.boxes().empty());
    Settings()->SetStringNodeValue("PatientInforSelect|PEEPValue|Low", "5");
    Type(w, "PEEP", {});
    EXPECT_EQ(Text("PEEP"), "");
    EXPECT_EQ(Texts(hook), (std::vector<std::string>{"PEEP InputError"}));
    hook.Clear();
    // A limit missing from the settings counts as 0.
    Settings()->SetStringNodeValue("PatientInforSelect|PEEPValue|Low", "0");
    Enter("PEEP", "12");
    EXPECT_EQ(Text("PEEP"), "12");

    // FIO2 has fixed limits in its default unit, the fraction.
    for (const auto& c : std::vector<std::pair<const char*, const char*>>{
             {"0.15", "0.15"}, {"1", "1.00"}, {"0.14", ""}, {"1.01", ""}, {"0.21", "0.21"}})
      {
        Enter("FIO2", c.first);
        // Both limits are inclusive, and an accepted value is rewritten with two decimals, so 1
        // becomes 1.00. A refused one leaves the field empty.
        EXPECT_EQ(Text("FIO2"), c.second) << c.first;
      }
    EXPECT_EQ(Texts(hook), (std::vector<std::string>{"FIO2 InputError", "FIO2 InputError"}));
    hook.Clear();

    // Birth dates typed on the keypad and entered.
    Type(w, "DateOfBirth", {"2", "0", "2", "4", "0", "2", "3", "0"});
    EXPECT_EQ(Text("DateOfBirth"), "");
    for (const auto& c : std::vector<std::pair<const char*, const char*>>{
             {"19000101", "19000101"}, {"20250610", "20250610"}, {"21000101", ""}, {"20250611", ""}}) {
      Enter("DateOfBirth", c.first);
      EXPECT_EQ(Text("DateOfBirth"), c.second) << c.first;
    }
    // The first box is for 30 February typed above, the second for the year 2100, the third for
    // tomorrow, which has its own message.
    EXPECT_EQ(Texts(hook), (std::vector<std::string>{"DateOfBirthInvalid", "DateOfBirthInvalid",
                                                     "BirthMoreThanSystime"}));
    hook.Clear();

    // Patient IDs.
    for (const auto& c : std::vector<std::pair<std::string, std::string>>{
             {"A1", "A1"}, {"", ""}, {"O'Brien", ""}, {"Rex\xC3", ""}, {"abcdefgh12345678", "abcdefgh12345678"},
             {"abcdefgh123456789", ""}}) {
      Enter("PatientID", c.first);
      EXPECT_EQ(Text("PatientID"), c.second) << c.first;
    }
    // The empty ID shares its code with the overlong one, so it also reports OutOfLen16, the first
    // box here.
    EXPECT_EQ(Texts(hook), (std::vector<std::string>{"OutOfLen16", "NotAlnumChar", "NotAlnumChar", "OutOfLen16"}));
  });
}

// JudgeIBOK returns 0 when both parts of each field are filled or both are empty, and 1 with a box
// when a field is half filled.
TEST_F(PatientChecksTest, TwoPartFieldsAtConfirmation) {
  InChild([this] {
    Start(root_);
    Operator("op1");
    Switch({"BiLevelPressure", "IERatio"});
    quvo_test::BoxHook hook;
    TabWindow w;
    // The second part is the next child after the first input on the page; the cast gives null if
    // another kind of widget stands there.
    auto second = [](const char* f) { return dynamic_cast<widget::MwInput*>(After(f, 1)); };
    EXPECT_EQ(w.tab->JudgeIBOK(), 0) << "both empty";
    // Setting the value runs no callback, so the range check stays out of this part of the case.
    Field<widget::MwInput>("IERatio")->value("1");
    EXPECT_EQ(w.tab->JudgeIBOK(), 1);
    second("IERatio")->value("2");
    EXPECT_EQ(w.tab->JudgeIBOK(), 0);
    second("BiLevelPressure")->value("8");
    second("IERatio")->value("");
    EXPECT_EQ(w.tab->JudgeIBOK(), 1);
    // Two half-filled fields share one box, with their names joined by "&".
    EXPECT_EQ(Texts(hook), (std::vector<std::string>{"IERatio InputError", "BiLevelPressure&IERatio InputError"}));

    // The range check of both parts, each against the field's limits.
    hook.Clear();
    Settings()->SetStringNodeValue("PatientInforSelect|IERatioValue|High", "4");
    Enter("IERatio", "3");
    EXPECT_EQ(Text("IERatio"), "3.0");
    // Enter reaches a field's first input only, so the second part's callback is called by hand.
    widget::MwInput* part = second("IERatio");
    part->value("5");
    part->_changed_cb(part, part);
    EXPECT_STREQ(part->value(), "");
    EXPECT_EQ(Texts(hook), (std::vector<std::string>{"IERatio InputError"}));
  });
}

TEST_F(PatientChecksTest, ScanRequestsAndScannedCodes) {
  InChild([this] {
    Start(root_);
    Operator("op1");
    StoreSampleID("S777");
    Switch({"PatientID", "SampleID", "DateOfBirth"});
    ASSERT_TRUE(YOZ::CLanguageManager::LoadString("/home/quvo/etc/En.xml", "", '/'));
    quvo_test::BoxHook hook;
    hook.ScreenshotEach("patient_scan_box");
    quvo_test::MessageRecorder rec{228};
    TabWindow w;
    for (const char* f : {"PatientID", "SampleID", "DateOfBirth"}) After(f, 2)->do_callback();
    ASSERT_TRUE(rec.WaitCount(3));
    // The second byte tells the fields apart, in click order: 06 for PatientID, 09 for SampleID,
    // 0C for DateOfBirth.
    EXPECT_EQ(rec.Joined(), "228{01 06}, 228{01 09}, 228{01 0C}");

    auto post = [](int id, const std::string& bytes) {
      YOZ::CYozMessageCenter::SendMessage(id, static_cast<unsigned>(bytes.size()), bytes.data());
      // The condition is never true, so this pumps events for the full 150 ms. A refused code may
      // leave the text unchanged, which gives nothing to wait for.
      quvo_test::WaitFor([] { return false; }, 150);
    };
    // No NUL on the payload: the text ends with its length.
    post(242, "ABC123");
    // A scanned ID gets no date prefix and is not held to the 1 to 999 rule that typed numbers
    // follow.
    EXPECT_EQ(Text("SampleID"), "ABC123") << "taken whole";
    // Length 5 includes the terminating NUL, which must not become part of the ID: the code still
    // matches the stored S777.
    post(242, std::string("S777", 5));
    EXPECT_EQ(Text("SampleID"), "20250610001");
    post(242, std::string("AB-1", 5));
    EXPECT_EQ(Text("SampleID"), "20250610001");
    post(241, std::string("Rex42", 6));
    EXPECT_EQ(Text("PatientID"), "Rex42");
    post(241, std::string("O'Brien", 8));
    EXPECT_EQ(Text("PatientID"), "");
    post(244, std::string("20240229", 9));
    EXPECT_EQ(Text("DateOfBirth"), "20240229");
    post(244, std::string("20250611", 9));
    EXPECT_EQ(Text("DateOfBirth"), "") << "tomorrow";
    post(244, std::string("2024", 5));
    const auto tr = [](const char* id) { return YOZ::CLanguageManager::GetStringByID(id); };
    // One box per refused code, in the order S777, AB-1, O'Brien, 20250611, 2024. A scanned future
    // date gets the general invalid message, unlike an entered one.
    EXPECT_EQ(Texts(hook), (std::vector<std::string>{tr("SampleIDIsExist"), tr("NotAlnumChar"), tr("NotAlnumChar"),
                                                     tr("DateOfBirthInvalid"), tr("DateOfBirthInvalid")}));
    // Pins the wording itself, since the comparison above would also hold if both sides lacked the
    // translation.
    EXPECT_EQ(hook.boxes()[0].text, "This sample ID is already used by a stored record.");
  });
}

// A sample ID whose check cannot be read is not taken, typed or scanned, and
// a tab opened then proposes none; each says so.
TEST_F(PatientChecksTest, ASampleIDCheckThatCannotBeReadTakesNoID) {
  InChild([this] {
    Start(root_);
    Operator("op1");
    StoreSampleID("20250610005");
    Switch({"PatientID", "SampleID"});
    quvo_test::BoxHook hook;
    {
      // Armed before the window is built, because the tab works out its default ID while opening.
      host::fault::Arm("record-read", 1, 1000);
      TabWindow w;
      host::fault::Clear();
      EXPECT_EQ(PIW::_m_strDefaultSampleID, "20250610000");
      EXPECT_EQ(Texts(hook), (std::vector<std::string>{"SampleIDCheckUnread"}));
    }
    hook.Clear();
    TabWindow w;
    ASSERT_EQ(PIW::_m_strDefaultSampleID, "20250610006");
    struct Case {
      const char* name;
      std::function<void()> enter;
    } cases[] = {
        {"typed, free", [] { Enter("SampleID", "7"); }},
        {"typed, stored", [] { Enter("SampleID", "5"); }},
        {"scanned", [] {
           const std::string bytes("ABC123", 7);
           YOZ::CYozMessageCenter::SendMessage(242, static_cast<unsigned>(bytes.size()), bytes.data());
           quvo_test::WaitFor([] { return false; }, 150);
         }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      hook.Clear();
      // Puts an accepted ID other than the default in the field first, so that finding 006
      // afterwards proves the entry was handled and reset.
      Enter("SampleID", "8");
      ASSERT_EQ(Text("SampleID"), "20250610008");
      host::fault::Arm("record-read", 1, 1000);
      c.enter();
      host::fault::Clear();
      EXPECT_EQ(Text("SampleID"), "20250610006") << "the default, not the ID that was not checked";
      // The stored 5 gives this message too, not SampleIDIsExist: without a readable answer the
      // two cannot be told apart.
      EXPECT_EQ(Texts(hook), (std::vector<std::string>{"SampleIDCheckUnread"}));
    }
    hook.Clear();
    // The same 7 was refused in the first case, so a failed read leaves nothing behind that blocks
    // a later entry.
    Enter("SampleID", "7");
    EXPECT_EQ(Text("SampleID"), "20250610007") << "read again, the check passes";
    EXPECT_TRUE(hook.boxes().empty());
    hook.Clear();
    hook.ScreenshotEach("patient_sample_id_unread");
    host::fault::Arm("record-read", 1, 1000);
    Enter("SampleID", "9");
    host::fault::Clear();
  });
}

// The trigger line of the serial scanner as a FIFO.
class TriggerLine {
 public:
  // The read end is opened before GPIOInit, since opening a FIFO for writing without a reader
  // blocks or fails. O_NONBLOCK lets this open return at once although no writer exists yet.
  explicit TriggerLine(const quvo_test::TempRoot& root) {
    root.MakeDir("/sys/class/leds/BAR_TRIG");
    host::Mkfifo(AppGPIO[0].path);
    fd_ = open(root.Path(AppGPIO[0].path).c_str(), O_RDONLY | O_NONBLOCK);
    YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOInit(AppGPIO, 1);
  }
  // The GPIO device is closed before the read end, because a write to a FIFO without a reader
  // raises SIGPIPE.
  ~TriggerLine() {
    YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOClose();
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_ = -1;
};

TEST_F(PatientChecksTest, SampleIDThroughTheSerialScanner) {
  InChild([this] {
    Start(root_);
    quvo_test::StartBusAndDevices();
    Operator("op1");
    Switch({"SampleID"});
    // The peer has to exist before FdOpen below, which opens the serial line.
    quvo_test::PtyPeer pty("/dev/ttyS3");
    ASSERT_TRUE(pty.ok());
    TriggerLine trigger(root_);
    device::UARTScannerModule uart;
    ASSERT_TRUE(uart.FdOpen());
    _fd_device->AddFd(uart, 0);
    BarcodeScannerInterface router;
    TabWindow w;
    After("SampleID", 2)->do_callback();
    // The code may be sent only once the request has reached the scanner module; 9 is the SampleID
    // byte of the scan request.
    ASSERT_TRUE(quvo_test::WaitFor([&] { return uart.GetBarCodeType() == 9; }));
    ASSERT_TRUE(pty.Write("XYZ789\r\n"));
    // The trailing CR LF ends the code and does not reach the field.
    EXPECT_TRUE(quvo_test::WaitFor([] { return Text("SampleID") == "XYZ789"; }));
    quvo_test::Settle();
    quvo_test::SaveScreenshot("patient_tab_scanned");
    // uart is a local object, so it is taken off the shared device and both task queues are given
    // up to two seconds to empty before it is destroyed.
    _fd_device->RemoveFd(uart);
    quvo_test::WaitFor([] { return _fd_device->CheckTaskEmpty() && _fd_device->CheckMessageTaskEmpty(); }, 2000);
  });
}

}  // namespace
