/*
 * Sends one file by YMODEM over a byte transport, as a state machine driven by the receiver's
 * single-byte answers. Run opens and measures the file, and then the bytes received move phase_
 * through header, data blocks, EOT and an empty closing block. frame_ keeps the last block
 * written, so a refusal is answered with the same bytes. A streaming receiver is served by Stream,
 * which does not wait for answers between blocks. YmodemSend runs this on a descriptor and posts
 * the progress as bus messages.
 */
#include "Ymodem.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "CYozMessageCenter.h"
#include "HostFile.h"
#include "LinkMessageIds.h"

namespace ymodem {

// CRC with polynomial 1021 hex, high bit first, starting from 0, as XMODEM uses it. The single
// byte 01 reaches 8000 after seven shifts, and the eighth gives 1021.
uint16_t Crc16(const unsigned char* data, size_t n) {
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc = static_cast<uint16_t>(crc ^ (data[i] << 8));
    for (int b = 0; b < 8; ++b)
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
  }
  return crc;
}

int FdTransport::ReadByte(int timeoutMs) {
  for (;;) {
    struct pollfd p = {fd_, POLLIN, 0};
    const int r = poll(&p, 1, timeoutMs);
    if (r < 0) {
      if (errno == EINTR) continue;
      return kError;
    }
    if (r == 0) return kTimeout;
    unsigned char b = 0;
    const ssize_t got = read(fd_, &b, 1);
    if (got == 1) return b;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      // poll reported input but there was none to read. A caller that only wants to look must not
      // be held, so timeout 0 ends here.
      if (timeoutMs == 0) return kTimeout;
      continue;
    }
    return kError;  // hang-up or a real read error
  }
}

bool FdTransport::Write(const unsigned char* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    for (;;) {
      // Writing single bytes rules out partial writes, so i is always the number of bytes
      // accepted. A full output buffer gets up to 10 s to make room.
      const ssize_t w = write(fd_, data + i, 1);
      if (w == 1) break;
      if (w < 0 && errno == EINTR) continue;
      if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        struct pollfd p = {fd_, POLLOUT, 0};
        if (poll(&p, 1, 10000) <= 0) return false;
        continue;
      }
      return false;
    }
  }
  return true;
}

void FdTransport::FlushInput() {
  if (tcflush(fd_, TCIFLUSH) == 0) return;
  // Not a terminal (a pipe in tests): drain what is there.
  unsigned char buf[256];
  for (;;) {
    struct pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
    if (read(fd_, buf, sizeof buf) <= 0) return;
  }
}

long get_filelen(const char* path) {
  FILE* f = path ? host::Fopen(path, "rb") : nullptr;
  if (!f) return YMODEM_ERR_OPEN;
  long len = 0;
  char buf[4096];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, f)) > 0) len += static_cast<long>(got);
  fclose(f);
  return len;
}

std::string get_file_name(const char* path) {
  if (!path) return std::string();
  const char* slash = strrchr(path, '/');
  return std::string(slash ? slash + 1 : path);
}

namespace {

constexpr size_t kBlock1K = 1024;
constexpr size_t kBlock128 = 128;

// Holds the state of one transfer. The transport and the progress callback are kept by reference
// and must outlive the object; the file descriptor is owned and closed by the destructor.
class Sender {
 public:
  Sender(Transport& port, const Progress& progress, const Options& options)
      : port_(port), progress_(progress), options_(options) {}
  ~Sender() {
    if (fd_ >= 0) close(fd_);
  }

  int Run(const char* path);

 private:
  // The same byte means different things by phase: NAK asks for a resend in BlockSent but selects
  // the checksum in WaitData.
  enum class Phase { WaitStart, HeaderSent, WaitData, BlockSent, EotSent, WaitClose };

  void ValInit();
  int Open(const char* path);
  int procsend(bool header);
  int Procpacket(unsigned int block);
  int real_send();
  int SendEot();
  int SendClosing();
  int Stream();
  int WriteBlock();
  void ReportProgress();

  Transport& port_;
  const Progress& progress_;
  Options options_;

  int fd_ = -1;
  std::string name_;
  long fileLen_ = 0;
  // Falls when a block is first written, not when it is acknowledged; resends leave it alone.
  long unsent_ = 0;
  unsigned int blocks_ = 0;      // data blocks N
  unsigned int lastLen_ = 0;     // data bytes of block N
  unsigned char lastKind_ = STX;
  unsigned int blockNo_ = 0;     // last data block built
  bool crcMode_ = true;
  bool streaming_ = false;
  Phase phase_ = Phase::WaitStart;
  int retries_ = 0;
  // CAN bytes in a row; it takes two to cancel, so a single stray one does no harm.
  int cans_ = 0;
  std::vector<unsigned char> frame_;  // the block last written, for a resend
};

void Sender::ValInit() {
  fileLen_ = unsent_ = 0;
  blocks_ = lastLen_ = blockNo_ = 0;
  lastKind_ = STX;
  crcMode_ = true;
  streaming_ = false;
  phase_ = Phase::WaitStart;
  retries_ = cans_ = 0;
  frame_.clear();
}

int Sender::Open(const char* path) {
  if (!path) return YMODEM_ERR_OPEN;
  name_ = get_file_name(path);
  if (name_.empty()) return YMODEM_ERR_BAD_NAME;
  fd_ = host::Open(path, O_RDONLY);
  if (fd_ < 0) return YMODEM_ERR_OPEN;
  struct stat st;
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return YMODEM_ERR_OPEN;
  // Length by reading to the end: the loader is told what was really read.
  long len = 0;
  unsigned char buf[4096];
  for (;;) {
    // pread leaves the file position alone, and Procpacket reads by offset too, so no rewind is
    // needed.
    const ssize_t got = pread(fd_, buf, sizeof buf, len);
    if (got < 0) {
      if (errno == EINTR) continue;
      return YMODEM_ERR_FILE_READ;
    }
    if (got == 0) break;
    len += got;
  }
  fileLen_ = unsent_ = len;
  // Rounds up: 1100 bytes make 2 blocks with 76 bytes in the last, sent as a 128-byte SOH block,
  // while 1500 bytes leave 476 and need an STX block. An empty file has 0 blocks.
  blocks_ = static_cast<unsigned int>((len + kBlock1K - 1) / kBlock1K);
  lastLen_ = blocks_ ? static_cast<unsigned int>(len - static_cast<long>(blocks_ - 1) * kBlock1K) : 0;
  lastKind_ = lastLen_ < kBlock128 ? SOH : STX;
  return YMODEM_OK;
}

// Builds block 0 (the header) or the next data block into frame_.
int Sender::procsend(bool header) {
  if (!header) return Procpacket(blockNo_ + 1);
  // The header data is the name, a zero, the decimal length and a zero. Over 128 bytes it takes a
  // 1K block; over 1024 it is refused.
  std::string info = name_;
  info.push_back('\0');
  info += std::to_string(fileLen_);
  info.push_back('\0');
  if (info.size() > kBlock1K) return YMODEM_ERR_BAD_NAME;
  const size_t size = info.size() > kBlock128 ? kBlock1K : kBlock128;
  frame_.assign(3 + size + 2, 0);
  frame_[0] = size == kBlock1K ? STX : SOH;
  frame_[1] = 0;
  frame_[2] = 0xFF;
  memcpy(&frame_[3], info.data(), info.size());
  return YMODEM_OK;
}

int Sender::Procpacket(unsigned int block) {
  const bool last = block == blocks_;
  const size_t size = (last && lastKind_ == SOH) ? kBlock128 : kBlock1K;
  const size_t data = last ? lastLen_ : kBlock1K;
  // The 1A filler pads a short last block; the length in the header tells the receiver where the
  // data ends.
  frame_.assign(3 + size + 2, 0x1A);
  frame_[0] = size == kBlock1K ? STX : SOH;
  // The number sent wraps at 256 but the offset uses the full count: block 257 goes out as 01 FE
  // and is read from offset 262144.
  frame_[1] = static_cast<unsigned char>(block & 0xFF);
  frame_[2] = static_cast<unsigned char>(0xFF - (block & 0xFF));
  const off_t offset = static_cast<off_t>(block - 1) * static_cast<off_t>(kBlock1K);
  size_t done = 0;
  while (done < data) {
    const ssize_t got = pread(fd_, &frame_[3 + done], data - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    // A file that has shrunk since Open gives a read of 0, which must fail because the header
    // already announced the old length.
    if (got <= 0) return YMODEM_ERR_FILE_READ;
    done += static_cast<size_t>(got);
  }
  blockNo_ = block;
  return YMODEM_OK;
}

// Adds the check in the current mode and writes the whole block.
int Sender::WriteBlock() {
  const size_t size = frame_[0] == STX ? kBlock1K : kBlock128;
  // Drops the two bytes reserved for the check, since checksum mode appends just one. From here on
  // frame_ includes its check, so resends write it unchanged.
  frame_.resize(3 + size);
  const unsigned char* data = &frame_[3];
  if (crcMode_) {
    const uint16_t crc = Crc16(data, size);
    frame_.push_back(static_cast<unsigned char>(crc >> 8));
    frame_.push_back(static_cast<unsigned char>(crc & 0xFF));
  } else {
    unsigned char sum = 0;
    for (size_t i = 0; i < size; ++i) sum = static_cast<unsigned char>(sum + data[i]);
    frame_.push_back(sum);
  }
  return port_.Write(frame_.data(), frame_.size()) ? YMODEM_OK : YMODEM_ERR_PORT_WRITE;
}

void Sender::ReportProgress() {
  if (!progress_) return;
  // real_send reports before it counts its block: 1500 bytes give 0, then 68 (1024 * 100 / 1500),
  // and SendClosing gives 100. An empty file must not reach the division.
  const int percent = (fileLen_ == 0 || unsent_ == 0)
                          ? 100
                          : static_cast<int>((fileLen_ - unsent_) * 100 / fileLen_);
  progress_(percent);
}

// Next data block: progress, build, write; bytes count as sent once written.
int Sender::real_send() {
  ReportProgress();
  int rc = procsend(false);
  if (rc != YMODEM_OK) return rc;
  rc = WriteBlock();
  if (rc != YMODEM_OK) return rc;
  const long data = blockNo_ == blocks_ ? static_cast<long>(lastLen_) : static_cast<long>(kBlock1K);
  unsent_ -= data;
  retries_ = 0;
  phase_ = Phase::BlockSent;
  return YMODEM_OK;
}

int Sender::SendEot() {
  // Only the first EOT resets the count. Repeats after a NAK keep adding to it, or a receiver that
  // always refuses would never hit the limit.
  if (phase_ != Phase::EotSent) retries_ = 0;
  const unsigned char eot = EOT;
  if (!port_.Write(&eot, 1)) return YMODEM_ERR_PORT_WRITE;
  phase_ = Phase::EotSent;
  return YMODEM_OK;
}

int Sender::SendClosing() {
  ReportProgress();
  // A block 0 without a name tells the receiver that no further file follows.
  frame_.assign(3 + kBlock128, 0);
  frame_[0] = SOH;
  frame_[1] = 0;
  frame_[2] = 0xFF;
  return WriteBlock();
}

// YMODEM-g: blocks go out back to back; only a cancel is looked for between them.
int Sender::Stream() {
  streaming_ = true;
  while (blockNo_ < blocks_) {
    for (;;) {
      // Timeout 0 takes what has arrived without delaying the stream. Silence leaves cans_
      // unchanged, so the two CAN bytes may come on either side of a block.
      const int c = port_.ReadByte(0);
      if (c == Transport::kTimeout) break;
      if (c == Transport::kError) return YMODEM_ERR_PORT_READ;
      if (c == CAN) {
        if (++cans_ >= 2) return YMODEM_ERR_CANCELLED;
      } else {
        cans_ = 0;
      }
    }
    const int rc = real_send();
    if (rc != YMODEM_OK) return rc;
  }
  return SendEot();
}

int Sender::Run(const char* path) {
  ValInit();
  int rc = Open(path);
  if (rc != YMODEM_OK) return rc;
  // An old request or ACK still in the input would be taken for an answer to this transfer.
  port_.FlushInput();
  for (;;) {
    // The timeout applies between bytes, so even a byte that is ignored below restarts it.
    const int c = port_.ReadByte(options_.silenceTimeoutMs);
    if (c == Transport::kTimeout) return YMODEM_ERR_SILENT;
    if (c == Transport::kError) return YMODEM_ERR_PORT_READ;
    if (c == CAN) {
      if (++cans_ >= 2) return YMODEM_ERR_CANCELLED;
      continue;
    }
    cans_ = 0;
    rc = YMODEM_OK;
    switch (phase_) {
      case Phase::WaitStart:
        if (c == CRC_REQ || c == STREAM_REQ) {
          crcMode_ = true;
          rc = procsend(true);
          if (rc == YMODEM_OK) rc = WriteBlock();
          phase_ = Phase::HeaderSent;
          retries_ = 0;
        } else if (c == NAK) {
          crcMode_ = false;
        }
        break;
      case Phase::HeaderSent:
        if (c == ACK) {
          phase_ = Phase::WaitData;
        } else if (c == NAK) {
          // With maxRetries at 3, the header is resent three times and the fourth NAK ends the
          // transfer.
          if (++retries_ > options_.maxRetries) return YMODEM_ERR_RETRIES;
          rc = port_.Write(frame_.data(), frame_.size()) ? YMODEM_OK : YMODEM_ERR_PORT_WRITE;
        } else if (c == STREAM_REQ) {
          // A streaming request here stands in for the ACK, so data starts without passing through
          // WaitData.
          rc = Stream();
        }
        break;
      case Phase::WaitData:
        if (c == STREAM_REQ) {
          crcMode_ = true;
          rc = Stream();
        } else if (c == CRC_REQ || c == NAK) {
          // This request selects the check used for the data blocks. An empty file has none and
          // goes straight to EOT.
          crcMode_ = c == CRC_REQ;
          rc = blocks_ ? real_send() : SendEot();
        }
        break;
      case Phase::BlockSent:
        if (c == ACK) {
          rc = blockNo_ < blocks_ ? real_send() : SendEot();
        } else if (c == NAK) {
          // The receiver refused the block: the same block again.
          if (++retries_ > options_.maxRetries) return YMODEM_ERR_RETRIES;
          rc = port_.Write(frame_.data(), frame_.size()) ? YMODEM_OK : YMODEM_ERR_PORT_WRITE;
        }
        break;
      case Phase::EotSent:
        if (c == ACK) {
          phase_ = Phase::WaitClose;
        } else if (c == NAK) {
          // Many receivers refuse the first EOT to be sure of it.
          if (++retries_ > options_.maxRetries) return YMODEM_ERR_RETRIES;
          rc = SendEot();
        }
        break;
      case Phase::WaitClose:
        if (c == CRC_REQ || c == STREAM_REQ || c == NAK) {
          // The closing block uses the check asked for here, which may differ from that of the
          // data.
          crcMode_ = c != NAK;
          rc = SendClosing();
          if (rc == YMODEM_OK) return YMODEM_OK;
        }
        break;
    }
    if (rc != YMODEM_OK) return rc;
  }
}

}  // namespace

int Send(Transport& port, const char* path, const Progress& progress, const Options& options) {
  try {
    // Sender lives inside the try, so its destructor closes the file even when an allocation
    // fails.
    Sender sender(port, progress, options);
    return sender.Run(path);
  } catch (const std::bad_alloc&) {
    return YMODEM_ERR_NO_MEMORY;
  }
}

}  // namespace ymodem


namespace {
std::atomic<int> g_silenceTimeoutMs{10000};
}

// Zero or a negative value restores 10 seconds; it does not switch the timeout off.
void YmodemSetSilenceTimeout(int ms) { g_silenceTimeoutMs = ms > 0 ? ms : 10000; }

int YmodemSend(int fd, const char* path) {
  ymodem::FdTransport port(fd);
  ymodem::Options options;
  // Copied once per transfer, so a later change takes effect with the next one.
  options.silenceTimeoutMs = g_silenceTimeoutMs;
  return ymodem::Send(port, path, [](int percent) {
    // percent lies between 0 and 100, so one byte carries it.
    const char byte = static_cast<char>(percent);
    YOZ::CYozMessageCenter::SendMessage(device::linkmsg::UPGRADE_PROGRESS, 1, &byte);
  }, options);
}
