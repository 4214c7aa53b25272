/*
 * Plays a thermal printer at the master end of a pseudo-terminal. A thread reads the bytes the
 * program sends, Consume cuts them into commands and gathers dot lines into printouts, and Answer
 * replies as the current script says. Tests look at the results through copies taken under the
 * lock, or wait on the condition variable that Consume signals after each command. Open must come
 * before Start, which does nothing without a terminal.
 */
#include "ThermalSim.h"

#include <png.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "PtyPeer.h"

namespace thermalsim {

namespace {
const size_t kRowBytes = 48;
const int kRowDots = 384;
}  // namespace

// Six bytes: FF, the three values, then their 16-bit sum, high byte first. Frame(0, 2, 1) gives FF
// 00 02 01 00 03; three values of FF sum to 0x2FD and end in 02 FD.
std::string Frame(unsigned char b1, unsigned char kind, unsigned char value) {
  unsigned sum = static_cast<unsigned>(b1) + kind + value;
  std::string f;
  f += '\xFF';
  f += static_cast<char>(b1);
  f += static_cast<char>(kind);
  f += static_cast<char>(value);
  f += static_cast<char>((sum >> 8) & 0xFF);
  f += static_cast<char>(sum & 0xFF);
  return f;
}

struct ThermalSim::Pty {
  explicit Pty(const std::string& dev) : peer(dev) {}
  quvo_test::PtyPeer peer;
};

ThermalSim::ThermalSim() {}

ThermalSim::~ThermalSim() { Stop(); }

bool ThermalSim::Open(const std::string& logicalDevice) {
  pty_.reset(new Pty(logicalDevice));
  return pty_->peer.ok();
}

const std::string& ThermalSim::slaveName() const {
  // A static, so the returned reference stays valid when nothing is open.
  static const std::string none;
  return pty_ ? pty_->peer.slaveName() : none;
}

// Restarts the per-script counters but not dotLines_, so the row limit of kPaperOutAfter counts
// lines since the last Clear, not since this call.
void ThermalSim::SetScript(const Script& s) {
  std::lock_guard<std::mutex> g(lock_);
  script_ = s;
  paperOutAt_ = -1;
  busyAnswered_ = 0;
  answeredOnce_ = false;
}

void ThermalSim::Start() {
  if (!pty_ || thread_.joinable()) return;
  stop_.store(false);
  thread_ = std::thread([this] { Loop(); });
}

void ThermalSim::Stop() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

bool ThermalSim::Send(const std::string& bytes) { return pty_ && pty_->peer.Write(bytes); }

void ThermalSim::OnPrintout(PrintoutHandler h) {
  std::lock_guard<std::mutex> g(lock_);
  onPrintout_ = std::move(h);
}

void ThermalSim::Loop() {
  // Read once, so a terminal opened later is served only after Stop and a new Start.
  int fd = pty_->peer.master();
  char buf[4096];
  while (!stop_.load()) {
    struct pollfd p{fd, POLLIN, 0};
    // The 50 ms limit bounds how long Stop waits for an idle thread.
    if (::poll(&p, 1, 50) <= 0) continue;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) continue;
    {
      std::lock_guard<std::mutex> g(lock_);
      log_.append(buf, static_cast<size_t>(n));
      // Added under the same lock as the log, so WaitBytes sees the two lengths agree.
      pending_.append(buf, static_cast<size_t>(n));
    }
    Consume();
  }
}

// Takes every complete command off the pending bytes; an incomplete one waits
// for more.
void ThermalSim::Consume() {
  for (;;) {
    Command c{Command::kStray, 0, {}};
    std::vector<std::string> finished;
    PrintoutHandler handler;
    size_t index = 0;
    {
      std::lock_guard<std::mutex> g(lock_);
      if (pending_.empty()) return;
      unsigned char b0 = static_cast<unsigned char>(pending_[0]);
      size_t used = 1;
      if (b0 == 0x1C || b0 == 0x1B) {
        // Every command with these lead bytes has at least three bytes, so nothing is decided on
        // fewer.
        if (pending_.size() < 3) return;
        unsigned char b1 = static_cast<unsigned char>(pending_[1]);
        unsigned char b2 = static_cast<unsigned char>(pending_[2]);
        used = 3;
        if (b0 == 0x1C && b1 == 0xEE) {
          c.kind = Command::kStatusRequest;
          c.value = b2;
        } else if (b0 == 0x1C && b1 == 0xED) {
          c.kind = Command::kReset;
          c.value = b2;
        } else if (b0 == 0x1C && b1 == 0xEC) {
          c.kind = Command::kFeed;
          c.value = b2;
        } else if (b0 == 0x1C && b1 == 0xE8) {
          c.kind = Command::kSpeed;
          c.value = b2;
        } else if (b0 == 0x1B && b1 == 0xF8 && b2 == 0x30) {
          // A dot line is 51 bytes, 3 of header and 48 of dots; until all are there it stays
          // pending whole.
          if (pending_.size() < 3 + kRowBytes) return;
          c.kind = Command::kDotLine;
          c.data = pending_.substr(3, kRowBytes);
          used = 3 + kRowBytes;
        } else {
          c.value = b0;
          // Drops just the lead byte, so the two bytes after it are looked at again as a possible
          // command start.
          used = 1;
        }
      } else {
        c.value = b0;
      }
      pending_.erase(0, used);
      commands_.push_back(c);
      if (c.kind == Command::kDotLine) {
        ++dotLines_;
        if (inPrintout_) current_.push_back(c.data);
      } else if (c.kind == Command::kFeed && c.value == 1 && !inPrintout_) {
        inPrintout_ = true;
        current_.clear();
      } else if (c.kind == Command::kFeed && c.value >= 14 && inPrintout_) {
        inPrintout_ = false;
        printouts_.push_back(current_);
        finished = current_;
        index = printouts_.size() - 1;
        handler = onPrintout_;
        current_.clear();
      }
    }
    // From here on the lock is free: Answer takes it again, and the handler may call the reading
    // methods without a deadlock. A waiter can see the command before its answer is sent.
    changed_.notify_all();
    Answer(c);
    if (handler) handler(index, finished);
  }
}

void ThermalSim::Answer(const Command& c) {
  Script s;
  {
    std::lock_guard<std::mutex> g(lock_);
    s = script_;
  }
  const std::string ready = Frame(0, 1, 0) + Frame(0, 2, 0);
  switch (s.mode) {
    case Script::kReady:
      if (c.kind == Command::kStatusRequest) Send(ready);
      break;
    case Script::kPaperOutAfter:
      if (c.kind == Command::kStatusRequest) {
        Send(ready);
      } else if (c.kind == Command::kDotLine) {
        bool now = false;
        {
          std::lock_guard<std::mutex> g(lock_);
          // paperOutAt_ keeps the frame from being sent twice. With rows at 100, the 100th dot
          // line sets it to 100 and sends paper out; after 105 lines RowsAfterPaperOut gives 5.
          if (paperOutAt_ < 0 && dotLines_ >= static_cast<size_t>(s.rows)) {
            paperOutAt_ = static_cast<long>(dotLines_);
            now = true;
          }
        }
        if (now) Send(Frame(0, 3, 1));
      }
      break;
    case Script::kBusyRows:
      if (c.kind == Command::kStatusRequest) {
        Send(ready);
      } else if (c.kind == Command::kDotLine) {
        bool busy = false;
        {
          std::lock_guard<std::mutex> g(lock_);
          // The first s.rows dot lines each get busy, then ready 2 ms later; later lines get no
          // answer.
          if (busyAnswered_ < s.rows) {
            ++busyAnswered_;
            busy = true;
          }
        }
        if (busy) {
          Send(Frame(0, 2, 1));
          ::usleep(2000);
          Send(Frame(0, 2, 0));
        }
      }
      break;
    case Script::kBusySilent:
      if (c.kind == Command::kStatusRequest) {
        bool first = false;
        {
          std::lock_guard<std::mutex> g(lock_);
          // The first status request is answered with busy, and the ready frame never follows.
          first = busyAnswered_++ == 0;
        }
        if (first) Send(Frame(0, 2, 1));
      }
      break;
    case Script::kAnswerOnce:
      if (c.kind == Command::kStatusRequest) {
        bool first = false;
        {
          std::lock_guard<std::mutex> g(lock_);
          first = !answeredOnce_;
          answeredOnce_ = true;
        }
        if (first) Send(ready);
      }
      break;
    case Script::kSilent:
      break;
  }
}

std::string ThermalSim::ByteLog() const {
  std::lock_guard<std::mutex> g(lock_);
  return log_;
}

std::vector<Command> ThermalSim::Commands() const {
  std::lock_guard<std::mutex> g(lock_);
  return commands_;
}

size_t ThermalSim::DotLineCount() const {
  std::lock_guard<std::mutex> g(lock_);
  return dotLines_;
}

size_t ThermalSim::RowsAfterPaperOut() const {
  std::lock_guard<std::mutex> g(lock_);
  return paperOutAt_ < 0 ? 0 : dotLines_ - static_cast<size_t>(paperOutAt_);
}

std::vector<std::vector<std::string>> ThermalSim::Printouts() const {
  std::lock_guard<std::mutex> g(lock_);
  return printouts_;
}

bool ThermalSim::WaitFor(const std::function<bool(const std::vector<Command>&)>& pred, int ms) const {
  std::unique_lock<std::mutex> g(lock_);
  return changed_.wait_for(g, std::chrono::milliseconds(ms), [&] { return pred(commands_); });
}

bool ThermalSim::WaitBytes(size_t n, int ms) const {
  std::unique_lock<std::mutex> g(lock_);
  // The log grows before its commands are taken off: bytes still pending are
  // not counted yet.
  return changed_.wait_for(g, std::chrono::milliseconds(ms), [&] { return log_.size() - pending_.size() >= n; });
}

// Keeps the script and answeredOnce_, so a kAnswerOnce printer that has answered stays silent
// until SetScript.
void ThermalSim::Clear() {
  std::lock_guard<std::mutex> g(lock_);
  log_.clear();
  commands_.clear();
  printouts_.clear();
  current_.clear();
  inPrintout_ = false;
  dotLines_ = 0;
  paperOutAt_ = -1;
  busyAnswered_ = 0;
}

bool ThermalSim::SavePng(const std::string& hostPath, const std::vector<std::string>& rows) {
  FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so a failed write further down also ends
  // here and returns false.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  // PNG allows no zero height, so an empty printout becomes one white line.
  png_uint_32 height = rows.empty() ? 1 : static_cast<png_uint_32>(rows.size());
  png_set_IHDR(png, info, kRowDots, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> line(kRowDots);
  for (png_uint_32 y = 0; y < height; ++y) {
    for (int x = 0; x < kRowDots; ++x) {
      bool black = false;
      // The highest bit is the leftmost dot: x = 10 reads byte 1, bit 5. Dots beyond a short row
      // stay white.
      if (y < rows.size() && static_cast<size_t>(x / 8) < rows[y].size())
        black = (static_cast<unsigned char>(rows[y][static_cast<size_t>(x / 8)]) >> (7 - x % 8)) & 1;
      line[static_cast<size_t>(x)] = black ? 0 : 255;
    }
    png_write_row(png, line.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a write that fails only now is still reported.
  return std::fclose(f) == 0;
}

}  // namespace thermalsim
