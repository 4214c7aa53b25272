// Raises, lowers and queries a network interface through socket ioctls.
//
// Under a root prefix (a PC run or a test) no real interface is ever changed:
// raising or lowering goes to the command seam as an "ifconfig" line, which is
// recorded there, and the state it asked for is what later queries report.
#pragma once

namespace YOZ {

class CNetworkDevice {
 public:
  CNetworkDevice();
  ~CNetworkDevice();
  CNetworkDevice(const CNetworkDevice&) = delete;
  CNetworkDevice& operator=(const CNetworkDevice&) = delete;

  // Each takes an interface name shorter than 16 characters; -1 on failure.
  // IfUp and IfDown return the result of writing the flags (0 on success).
  static int IfUp(char const* name);
  static int IfDown(char const* name);
  // 1 when the interface is up, 0 when down, -1 when its flags cannot be read.
  static int GetNetlinkStatus(char const* name);

  // Forgets the states asked for under root prefixes (each root keeps its own).
  static void ResetRecordedStates();

 private:
  static int _ChangeFlags(char const* name, bool up);
  static int _ReadFlags(char const* name, short* flags);

  static int _m_iSockFd;
};

}  // namespace YOZ
