// The 4G modem: AT commands on its serial port "/dev/ttyUSB2", the NDIS
// dial-up, the serving-cell query and the network interface "usb0" with its
// DHCP client. Used once per start of the cloud interface, on the cloud thread.
#pragma once

#include <sys/types.h>

#include <string>

class CModem4GDevice {
 public:
  static const char* const kPort;  // "/dev/ttyUSB2"
  static constexpr int kReplyTimeoutMs = 5000;
  // Unsolicited "^" reports taken before the serving-cell query gives up.
  static constexpr int kMaxUnsolicited = 32;

  CModem4GDevice() = default;
  ~CModem4GDevice() { Close(); }
  CModem4GDevice(const CModem4GDevice&) = delete;
  CModem4GDevice& operator=(const CModem4GDevice&) = delete;

  int Open();
  int Close();
  int Dial();
  int QueryNetworkInfo(char* cell, char* lac);
  int ConfigureNetwork();

  // The serving cell's identifiers from one "^MONSC" reply: 0, or -1 when it
  // has too few fields. Decimal texts of the hexadecimal fields.
  static int ParseServingCell(const char* reply, char* cell, char* lac);
  // Stops the DHCP client this process started, by its pid (nothing on a root).
  static void StopDhcpClient();

  int fd = -1;

 private:
  // Writes the command and reads one reply (empty on time-out).
  bool Exchange(const char* command, std::string* reply);
};
