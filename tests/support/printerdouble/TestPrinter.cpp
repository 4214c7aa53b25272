/*
 * Plays two printer devices for the tests: calls made on them are recorded and answered from
 * queued scripts, and a status read or print can be stopped midway until the test lets it go on.
 * Scripts, hold flags and the record are shared between the test thread and the printer thread
 * under one mutex, and one condition variable signals both the start and the end of a hold. A hold
 * runs in a fixed order: arm it, start the work, WaitHeld, Release. StartTestPrinters creates the
 * printers, and PrintedTexts runs the whole hold sequence around one batch of printing.
 */
#include "TestPrinter.h"

#include <chrono>

#include <gtest/gtest.h>

#include "BusRecorder.h"
#include "PrinterManager.h"
#include "YozMessageId.h"

namespace quvo_test {

namespace {
TestPrinters g_printers{nullptr, nullptr};

// The same two objects go to the caller and into g_printers, so a test steers the very devices
// that do the printing.
void MakeTestPrinters(device::CAbstractPrinterDevice*& thermal, device::CAbstractPrinterDevice*& usb) {
  g_printers.thermal = new TestPrinter("thermal");
  g_printers.usb = new TestPrinter("usb");
  thermal = g_printers.thermal;
  usb = g_printers.usb;
}
}  // namespace

// The constructing thread is remembered as the caller; GetStatus treats a read from another thread
// as the printer thread's.
TestPrinter::TestPrinter(std::string name) : name_(std::move(name)), callerThread_(std::this_thread::get_id()) {
  m_iStatus.store(0);
}

TestPrinter::~TestPrinter() {}

// Call with the mutex locked; the wait gives it up, so the test can still add scripts or read the
// record meanwhile. One arming stops one call. released_ is cleared on entry, so a Release made
// before the hold begins does not count.
void TestPrinter::_Hold(std::unique_lock<std::mutex>& lock, bool& armed) {
  if (!armed) return;
  armed = false;
  held_ = true;
  released_ = false;
  changed_.notify_all();
  // Bounded, so a broken case fails instead of hanging the printer thread.
  changed_.wait_for(lock, std::chrono::seconds(10), [&] { return released_; });
  held_ = false;
}

int TestPrinter::GetStatus() {
  if (std::this_thread::get_id() == callerThread_) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!callerScript_.empty()) {
      int word = callerScript_.front();
      callerScript_.pop_front();
      return word;
    }
    return m_iStatus.load();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  ++statusReads_;
  _Hold(lock, holdStatus_);
  // Looked at after the hold, so words scripted while the thread was held already serve this read.
  // With 1 and 4 queued, two reads give 1 and 4, and the third gives the plain status.
  if (!statusScript_.empty()) {
    int word = statusScript_.front();
    statusScript_.pop_front();
    return word;
  }
  return m_iStatus.load();
}

void TestPrinter::CreateReport(const char* text) {
  std::lock_guard<std::mutex> lock(mutex_);
  received_.push_back(std::string("render:") + (text ? text : "(null)"));
}

int TestPrinter::PrintReport() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Recorded before the hold, so a held print already shows in Received().
  received_.push_back("print");
  _Hold(lock, holdPrint_);
  if (printScript_.empty()) return 1;
  int result = printScript_.front();
  printScript_.pop_front();
  return result;
}

void TestPrinter::SetStatus(int status) { m_iStatus.store(status); }

void TestPrinter::ScriptStatus(const std::vector<int>& words) {
  std::lock_guard<std::mutex> lock(mutex_);
  statusScript_.insert(statusScript_.end(), words.begin(), words.end());
}

void TestPrinter::ScriptPrints(const std::vector<int>& results) {
  std::lock_guard<std::mutex> lock(mutex_);
  printScript_.insert(printScript_.end(), results.begin(), results.end());
}

void TestPrinter::ScriptCallerStatus(std::initializer_list<int> words) {
  std::lock_guard<std::mutex> lock(mutex_);
  callerScript_.insert(callerScript_.end(), words.begin(), words.end());
}

void TestPrinter::HoldNextStatus() {
  std::lock_guard<std::mutex> lock(mutex_);
  holdStatus_ = true;
}

void TestPrinter::HoldNextPrint() {
  std::lock_guard<std::mutex> lock(mutex_);
  holdPrint_ = true;
}

bool TestPrinter::WaitHeld(int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return held_; });
}

void TestPrinter::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  released_ = true;
  held_ = false;  // so that WaitHeld sees the next hold, not this one
  changed_.notify_all();
}

std::vector<std::string> TestPrinter::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::vector<std::string> TestPrinter::Renders() const {
  std::vector<std::string> out;
  for (const std::string& r : Received())
    if (r.compare(0, 7, "render:") == 0) out.push_back(r.substr(7));
  return out;
}

int TestPrinter::StatusReads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return statusReads_;
}

void TestPrinter::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  statusScript_.clear();
  printScript_.clear();
  callerScript_.clear();
  holdStatus_ = holdPrint_ = false;
  // Lets a thread that is waiting in a hold go on.
  released_ = true;
  changed_.notify_all();
  statusReads_ = 0;
  received_.clear();
  m_iStatus.store(0);
}

TestPrinters StartTestPrinters() {
  static bool started = false;
  if (!started) {
    started = true;
    StartBus();
    device::PrinterManager::SetDeviceMaker(&MakeTestPrinters);
    // The thread's first pass reads the status too: it must be over before a
    // case holds the next read.
    MessageRecorder first({YOZ::MSG_PRINT_FINISHED});
    MxPrinterInit();
    device::PrinterManager::SetDeviceMaker(nullptr);
    WaitFor([&] { return first.Count() >= 1; });
  }
  return g_printers;
}

std::vector<std::string> PrintedTexts(TestPrinter* printer, const std::function<void()>& print) {
  // Subscribed before print() runs, so the finish message cannot be missed.
  MessageRecorder done{YOZ::MSG_PRINT_FINISHED};
  printer->Reset();
  // Must follow Reset, which disarms holds.
  printer->HoldNextStatus();
  print();
  EXPECT_TRUE(printer->WaitHeld());
  printer->Release();
  EXPECT_TRUE(WaitFor([&] { return done.Count() >= 1 && MxCheckTaskEmpty(); }));
  std::vector<std::string> texts;
  for (const std::string& r : printer->Received())
    if (r.compare(0, 7, "render:") == 0) texts.push_back(r.substr(7));
  return texts;
}

}  // namespace quvo_test
