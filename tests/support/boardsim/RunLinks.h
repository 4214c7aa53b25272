// The two serial links a run test wires up: the measuring-board link on the
// root's "/dev/ttyS1" with the simulated board on the pty's master, and the
// serial scanner on "/dev/ttyS3" whose line the test types when the trigger is
// pulsed. Header only: the tests that use it link the devices library and the
// board simulator already.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AnalogBoardModule.h"
#include "BarcodeScannerInterface.h"
#include "BarcodeScannerModule.h"
#include "BoardSim.h"
#include "CFdDevice.h"
#include "CGpioDevice.h"
#include "CYozMessageCenter.h"
#include "PtyPeer.h"
#include "StartupTables.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

namespace quvo_test {

// The board module on ttyS1 talking to the test's simulator. Open() inside
// ASSERT_NO_FATAL_FAILURE; Close() after the fd loop let go of the module.
class BoardLink {
 public:
  explicit BoardLink(boardsim::BoardSim& sim) : sim_(sim) {}

  // Opens the simulator's pty (playing `scenario` when one is given), the
  // module on the slave, hands it to the fd loop and starts the simulator.
  void Open(const boardsim::Scenario* scenario = nullptr) {
    ASSERT_TRUE(sim_.Open("/dev/ttyS1"));
    if (scenario != nullptr) sim_.SetScenario(*scenario);
    module_.reset(new device::analog::AnalogBoardModule(16384));
    ASSERT_TRUE(module_->FdOpen());
    _fd_device->AddFd(*module_, 0);
    sim_.Start();
  }
  bool open() const { return module_ != nullptr; }
  // Takes the module out of the fd loop (a no-op when it never went in).
  void Detach() {
    if (module_) _fd_device->RemoveFd(*module_);
  }
  // The bus dispatched for a moment after the module left the fd loop, so the
  // last reports are handled before the simulator stops.
  static void Settle() {
    for (int i = 0; i < 20; ++i) {
      YOZ::CYozMessageCenter::DispatchPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  void Stop() { sim_.Stop(); }
  device::analog::AnalogBoardModule* module() { return module_.get(); }

 private:
  boardsim::BoardSim& sim_;
  std::unique_ptr<device::analog::AnalogBoardModule> module_;
};

// The serial scanner on ttyS3: its pty peer (the test types there), the
// trigger line a plain file in the root, the scan router and the module.
class ScannerLine {
 public:
  void Open(TempRoot& root) {
    peer_.reset(new PtyPeer("/dev/ttyS3"));
    ASSERT_TRUE(peer_->ok());
    root.MakeDir("/sys/class/leds/BAR_TRIG");
    YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance()->GPIOInit(AppGPIO, 1);
    router_.reset(new BarcodeScannerInterface());
    uart_.reset(new device::UARTScannerModule());
    ASSERT_TRUE(uart_->FdOpen());
    _fd_device->AddFd(*uart_, 0);
  }
  void Detach() {
    if (uart_) _fd_device->RemoveFd(*uart_);
  }
  // The kind of code the application last asked the scanner for.
  int Kind() const { return uart_->GetBarCodeType(); }
  // Types a code on the scanner's line, ended as the scanner ends it.
  bool Type(const std::string& code) { return peer_->Write(code + "\r\n"); }
  device::UARTScannerModule* module() { return uart_.get(); }
  PtyPeer* peer() { return peer_.get(); }

 private:
  std::unique_ptr<PtyPeer> peer_;
  std::unique_ptr<BarcodeScannerInterface> router_;
  std::unique_ptr<device::UARTScannerModule> uart_;
};

// The board commands received as codes ("0B 01 05:01"): the start and cancel
// (05) with their first payload byte, and with `types` the measure type (01)
// too; acknowledgements left out.
inline std::string CommandCodes(const std::vector<std::string>& commands, bool types = false) {
  std::string out;
  for (const std::string& b : commands) {
    if (b.size() < 2) continue;
    char buf[16];
    const unsigned char c = static_cast<unsigned char>(b[1]);
    if ((c == 0x05 || (types && c == 0x01)) && b.size() > 2)
      std::snprintf(buf, sizeof buf, "%s%02X:%02X", out.empty() ? "" : " ", c, static_cast<unsigned char>(b[2]));
    else
      std::snprintf(buf, sizeof buf, "%s%02X", out.empty() ? "" : " ", c);
    out += buf;
  }
  return out;
}

// A scenario with the card's insertion held back: the test puts the card in
// (report 81) once it has looked at the mix-and-insert screen.
inline boardsim::Scenario HeldInsert(boardsim::Scenario s) {
  for (boardsim::Rule& r : s.rules)
    if (r.code == 0x07 && r.reports.size() > 1) r.reports.resize(1);
  return s;
}

// A card code of the long form, which carries the card's id for the used-card
// register: 269 checked digits (the lot field at 262 not blank), 12 serial
// digits, the mod-10 check digit of the first 269.
inline std::string LongCard(int seed) {
  std::string s;
  for (int i = 0; i < 269; ++i) s.push_back(static_cast<char>('0' + (i * 7 + seed) % 10));
  s.replace(262, 5, "00" + std::to_string(100 + seed));
  int sum = 0;
  for (char c : s) sum += c - '0';
  s += "4711" + std::to_string(10000000 + seed);
  s.push_back(static_cast<char>('0' + sum % 10));
  return s;
}

}  // namespace quvo_test
