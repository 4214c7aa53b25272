// The frame format of the board links: 55 A5, a length byte, the body and the
// CRC-8 of the body. Readers split frames out of a device's receive queue,
// skipping noise one byte at a time; a frame that is not complete yet stays
// queued for the next call.
#pragma once

#include "CYozBufQueue.h"
#include "PoctCrc8.h"

namespace device {

class PoctTLVProtocol {
 public:
  // 55 A5 length body CRC into out (length + 4 bytes); -1 for a length below 1
  // or above 255.
  static int pack_packet(char* body, int length, char* out);
  // The next valid body copied to out (which holds at least 259 bytes); its
  // length, or -1 when no complete valid frame is queued.
  static int unpack_packet(YOZ::CYozBufQueue<char>* queue, char* out);
  // The same for the service port, where the PC tool's frame (tag 0x16: CRC at
  // offset 5 over the data after it, no trailing check) is accepted too.
  static int unpack_ttyS0_packet(YOZ::CYozBufQueue<char>* queue, char* out);
  // The next CR/LF-terminated text line (terminator taken as two bytes); its
  // length, or -1.
  static int unpack_uart_packet(YOZ::CYozBufQueue<char>* queue, char* out);
};

}  // namespace device
