// A printer device played by the test. The printer thread's status reads take
// scripted words (then the plain status), its prints take scripted results
// (then 1), and either can be held until the test releases it, so a test can
// queue several tasks before a pass goes on. The callers' own reads
// (MxPrinterGetStatus on the test thread) always get the plain status.
#pragma once

#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AbstractPrinterDevice.h"

namespace quvo_test {

class TestPrinter : public device::CAbstractPrinterDevice {
 public:
  explicit TestPrinter(std::string name);
  ~TestPrinter() override;

  int GetStatus() override;
  void CreateReport(const char* text) override;
  int PrintReport() override;

  const std::string& Name() const { return name_; }
  void SetStatus(int status);
  void ScriptStatus(const std::vector<int>& words);
  void ScriptPrints(const std::vector<int>& results);
  // The callers' own reads take these words first, in order (then the plain
  // status): how a case makes the paper run short after the n-th queued copy.
  void ScriptCallerStatus(std::initializer_list<int> words);
  // The printer thread's next status read, or its next print, waits for Release.
  void HoldNextStatus();
  void HoldNextPrint();
  // True once the printer thread waits in a hold.
  bool WaitHeld(int ms = 5000);
  void Release();

  // What the device was asked to do, in order: "render:" + text, or "print".
  std::vector<std::string> Received() const;
  std::vector<std::string> Renders() const;
  int StatusReads() const;
  // Forgets scripts, holds and the record; the status becomes 0.
  void Reset();

 private:
  void _Hold(std::unique_lock<std::mutex>& lock, bool& armed);

  std::string name_;
  std::thread::id callerThread_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<int> statusScript_;
  std::deque<int> printScript_;
  std::deque<int> callerScript_;
  bool holdStatus_ = false;
  bool holdPrint_ = false;
  bool held_ = false;
  bool released_ = false;
  int statusReads_ = 0;
  std::vector<std::string> received_;
};

struct TestPrinters {
  TestPrinter* thermal;
  TestPrinter* usb;
};

// Once per process: starts the bus, makes the printer manager with two test
// printers (thermal "thermal", USB "usb"), waits for the end of its first pass
// and returns them. A caller that wants to see that pass's 276 subscribes
// before.
TestPrinters StartTestPrinters();

// Runs print() with the printer thread held at its first status read until
// print() returns, then waits for the queue to finish; the texts the printer
// rendered, in order. A hold or finish that never comes fails the test.
std::vector<std::string> PrintedTexts(TestPrinter* printer, const std::function<void()>& print);

}  // namespace quvo_test
