// The simulator's own check of the board frames, computed bit by bit so that it
// shares nothing with the program's table-driven code and can serve as an
// oracle for it.
#include "BoardSim.h"

namespace boardsim {

unsigned char Crc8(const std::string& bytes) {
  unsigned crc = 0;
  for (unsigned char byte : bytes) {
    unsigned b = byte;
    for (int bit = 0; bit < 8; ++bit) {
      unsigned mix = (crc ^ b) & 1u;
      crc >>= 1;
      if (mix) crc ^= 0x8Cu;
      b >>= 1;
    }
  }
  return static_cast<unsigned char>(crc & 0xFFu);
}

std::string Frame(const std::string& body) {
  std::string f;
  f.push_back('\x55');
  f.push_back('\xA5');
  f.push_back(static_cast<char>(body.size() & 0xFF));
  f += body;
  f.push_back(static_cast<char>(Crc8(body)));
  return f;
}

}  // namespace boardsim
