// The thermal printer played on a pseudo-terminal linked at the root's
// "/dev/ttyS4": decodes the command frames the program sends, answers status
// requests by script, keeps every byte and every dot line, and turns each
// print-out (the dot lines between a feed 1 and a feed 14) into a PNG.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace thermalsim {

// One decoded command from the program.
struct Command {
  enum Kind { kStatusRequest, kReset, kFeed, kSpeed, kDotLine, kStray } kind;
  int value = 0;          // feed or speed argument, or the stray byte
  std::string data;       // the 48 bytes of a dot line
};

// How the printer answers.
struct Script {
  enum Mode {
    kReady,        // every status request: ready and not busy
    kPaperOutAfter,  // ready, then paper out once row `rows` was received
    kBusyRows,     // ready; each of the first `rows` dot lines is answered busy, then not busy
    kBusySilent,   // the status request is answered busy, then nothing more
    kSilent,       // never answers
    kAnswerOnce,   // the first status request: ready; then nothing (a printer gone)
  } mode = kReady;
  int rows = 0;
};

// Status frames as the printer sends them: FF, b1, kind, value, sum high, sum low.
std::string Frame(unsigned char b1, unsigned char kind, unsigned char value);

class ThermalSim {
 public:
  using PrintoutHandler = std::function<void(size_t index, const std::vector<std::string>& rows)>;

  ThermalSim();
  ~ThermalSim();
  ThermalSim(const ThermalSim&) = delete;
  ThermalSim& operator=(const ThermalSim&) = delete;

  // Links a pty (set raw) at the logical device under the current root.
  bool Open(const std::string& logicalDevice = "/dev/ttyS4");
  const std::string& slaveName() const;
  void SetScript(const Script& s);
  void Start();
  void Stop();

  // Sends bytes to the program as they stand (frames, garbage).
  bool Send(const std::string& bytes);
  // Called on the simulator's thread when a feed 14 ends a print-out.
  void OnPrintout(PrintoutHandler h);

  std::string ByteLog() const;            // every byte received, in order
  std::vector<Command> Commands() const;  // decoded, in order
  size_t DotLineCount() const;
  // Dot lines received after the paper-out frame was sent (kPaperOutAfter).
  size_t RowsAfterPaperOut() const;
  std::vector<std::vector<std::string>> Printouts() const;
  // Waits until pred holds on the commands received.
  bool WaitFor(const std::function<bool(const std::vector<Command>&)>& pred, int ms) const;
  // Waits until n bytes came and were decoded: the commands, the printouts and
  // the byte log then all hold them.
  bool WaitBytes(size_t n, int ms) const;

  // A picture of dot rows: 384 dots wide, black dots on white.
  static bool SavePng(const std::string& hostPath, const std::vector<std::string>& rows);
  void Clear();

 private:
  void Loop();
  void Consume();
  void Answer(const Command& c);

  struct Pty;
  std::unique_ptr<Pty> pty_;
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  Script script_;
  std::string pending_;
  std::string log_;
  std::vector<Command> commands_;
  std::vector<std::string> current_;
  std::vector<std::vector<std::string>> printouts_;
  bool inPrintout_ = false;
  size_t dotLines_ = 0;
  long paperOutAt_ = -1;
  int busyAnswered_ = 0;
  bool answeredOnce_ = false;  // kAnswerOnce; only SetScript resets it
  PrintoutHandler onPrintout_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace thermalsim
