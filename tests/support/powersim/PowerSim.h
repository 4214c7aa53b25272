// A stand-in for the power board. It serves the SPI link as a UNIX
// sequenced-packet socket at the root's "/dev/spidev1.0" (one packet per SPI
// message: [read length][written bytes], answered by one packet of the read
// length) and writes interrupt records into the root's "/dev/pib-monitor" FIFO.
// It records every frame it receives and answers by its state and script.
#pragma once

#include "SeqListener.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace powersim {

// CRC-8 of the power board frames (reflected 0x31, initial 0), written apart
// from the program's own.
unsigned char Crc8(const unsigned char* data, size_t n);
// 55 A5 LEN 56 code data CRC.
std::string Reply(int code, const std::string& data = std::string());
// 55 A5 04 12 cmd 00 00 CRC.
std::string CommandFrame(int cmd);
// The data of the power-information reply (code 2), as the board lays it
// out: hardware and software versions (thousandths), software date, the 5 V,
// 12 V and primary supply and battery voltages (hundredths of a volt), the
// current (hundredths of an ampere), the board temperature (degrees, sign
// in bit 7) and the fan speed (rpm). The battery voltage follows the battery
// state byte (present, low, level).
std::string InfoRecord(int battery);

class PowerSim {
 public:
  PowerSim();
  ~PowerSim();
  PowerSim(const PowerSim&) = delete;
  PowerSim& operator=(const PowerSim&) = delete;

  // Binds the socket and makes the FIFO at these logical paths inside the
  // current root (QUVO_ROOT), then serves on a thread of its own.
  bool Start(const std::string& spi = "/dev/spidev1.0", const std::string& monitor = "/dev/pib-monitor");
  void Stop();

  // Power state byte and battery state byte of the status replies.
  void SetStatus(int power, int battery);
  // The next interrupt acknowledgement answers with this code; the interrupt
  // record is written to the monitor FIFO.
  void RaiseInterrupt(int code);
  // Power-off frames answered with code 4 (not acknowledged) before code 7;
  // -1: never acknowledge.
  void SetPowerOffRefusals(int n);
  // After it has acknowledged a power-off frame the board cuts the power
  // `ms` milliseconds later: the program on the other end of the link is
  // killed outright (SIGKILL, as a power cut ends it). -1 (the default, for
  // tests that run the program's code in their own process): never.
  void SetPowerCut(int ms);
  // The pid the power was cut for, 0 while it has not been cut.
  int PowerCutPid() const;
  // Printer supply commands are answered (true) or left with garbage.
  void SetPrinterAnswers(bool on);
  // The next command `cmd` is answered with these raw bytes instead.
  void QueueRaw(int cmd, const std::string& bytes);

  // Frames received, in order (written bytes of each message).
  std::vector<std::string> Frames() const;
  int Count(int cmd) const;
  bool WaitFor(int cmd, int count, int timeoutMs) const;
  void ClearFrames();
  // Called on the simulator's thread with each frame before it is answered.
  void OnFrame(std::function<void(const std::string&)> fn);

 private:
  void Loop();
  static int PeerPid(int fd);
  void CutPower(int pid);
  std::string Answer(const std::string& frame, unsigned readLength);

  std::string sockPath_, fifoPath_;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<std::string> frames_;
  std::deque<int> pending_;
  std::map<int, std::deque<std::string>> raw_;
  int power_ = 0x20;
  int battery_ = 0x24;
  int powerOffRefusals_ = 0;
  bool printerAnswers_ = true;
  int powerCutMs_ = -1;
  bool cutArmed_ = false;
  int cutPid_ = 0;
  std::function<void(const std::string&)> onFrame_;
  // Last, so the serving thread is joined before the state it uses goes.
  SeqListener listener_;
};

}  // namespace powersim
