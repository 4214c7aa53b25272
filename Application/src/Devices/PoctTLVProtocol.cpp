#include "PoctTLVProtocol.h"

#include <cstring>

namespace device {

namespace {

constexpr unsigned char kH1 = 0x55;
constexpr unsigned char kH2 = 0xA5;
constexpr int kMaxFrame = 259;
constexpr int kLineScan = 100;

bool IsHeader(const char* p) {
  return static_cast<unsigned char>(p[0]) == kH1 && static_cast<unsigned char>(p[1]) == kH2;
}

// Drops bytes until the queue starts with a header; false when fewer than
// `need` bytes are left to examine.
bool SyncToHeader(YOZ::CYozBufQueue<char>* q, char* peek, unsigned need) {
  for (;;) {
    if (q->ReadTry(peek, need) < static_cast<int>(need)) return false;
    if (IsHeader(peek)) return true;
    q->Pop();
  }
}

int UnpackGeneric(YOZ::CYozBufQueue<char>* queue, char* out, bool toolFrames) {
  if (queue == nullptr || out == nullptr) return -1;
  const unsigned need = toolFrames ? 4 : 3;
  char peek[4];
  for (;;) {
    if (!SyncToHeader(queue, peek, need)) return -1;
    const int len = static_cast<unsigned char>(peek[2]);
    const bool tool = toolFrames && static_cast<unsigned char>(peek[3]) == 0x16;
    if (tool && len < 3) {
      // Too short to be a tool frame at all: a bad frame, search on inside it.
      queue->Skip(2);
      continue;
    }
    const int frame = tool ? len + 3 : len + 4;
    if (static_cast<int>(queue->Size()) < frame) return -1;
    char buf[kMaxFrame + 1];
    queue->ReadTry(buf, static_cast<unsigned>(frame));
    bool good;
    if (tool)
      good = DoCRC8(buf + 6, static_cast<unsigned>(len - 3)) == static_cast<unsigned char>(buf[5]);
    else
      good = DoCRC8(buf + 3, static_cast<unsigned>(len)) == static_cast<unsigned char>(buf[3 + len]);
    if (!good) {
      // The header goes; the search restarts at the old length byte, so a real
      // frame that starts inside a damaged one is still found.
      queue->Skip(2);
      continue;
    }
    // Header and body are taken; for a board frame the trailing check byte is
    // taken too (the next call would drop it as noise anyway).
    queue->Skip(static_cast<unsigned>(frame));
    std::memcpy(out, buf + 3, static_cast<size_t>(len));
    return len;
  }
}

}  // namespace

int PoctTLVProtocol::pack_packet(char* body, int length, char* out) {
  if (length < 1 || length > 255 || body == nullptr || out == nullptr) return -1;
  out[0] = static_cast<char>(kH1);
  out[1] = static_cast<char>(kH2);
  out[2] = static_cast<char>(length);
  std::memmove(out + 3, body, static_cast<size_t>(length));
  out[3 + length] = static_cast<char>(DoCRC8(out + 3, static_cast<unsigned>(length)));
  return length + 4;
}

int PoctTLVProtocol::unpack_packet(YOZ::CYozBufQueue<char>* queue, char* out) {
  return UnpackGeneric(queue, out, false);
}

int PoctTLVProtocol::unpack_ttyS0_packet(YOZ::CYozBufQueue<char>* queue, char* out) {
  return UnpackGeneric(queue, out, true);
}

int PoctTLVProtocol::unpack_uart_packet(YOZ::CYozBufQueue<char>* queue, char* out) {
  if (queue == nullptr || out == nullptr) return -1;
  char peek[kLineScan];
  int got = queue->ReadTry(peek, kLineScan);
  if (got <= 0) return -1;
  int n = -1;
  for (int i = 0; i < got; ++i) {
    if (peek[i] == '\r' || peek[i] == '\n') {
      n = i;
      break;
    }
  }
  if (n < 0) {
    // A full scan window without a terminator can never become a line: drop it
    // so the reader does not stall behind it.
    if (got == kLineScan) queue->Skip(kLineScan);
    return -1;
  }
  queue->Read(out, static_cast<unsigned>(n));
  // The terminator is two bytes (CR LF or LF CR).
  queue->Skip(2);
  return n;
}

}  // namespace device
