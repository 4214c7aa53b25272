// The power board (battery, charger, power key, printer supply) on SPI, and
// the interrupt node through which it asks to be read.
//
// Commands are constant 8-byte frames 55 A5 04 12 <cmd> 00 00 <CRC-8 of bytes
// 3..6>; the reply is read in the same SPI message: 55 A5 LEN 56 <code> <data>
// <CRC-8 over the LEN bytes from offset 3>. Every valid reply is acted on by its
// own code, whichever command it answers.
#pragma once

#include "CFdModule.h"
#include "SpiPort.h"

namespace device {

// Bus messages of the power board link.
enum PowerBoardMessage {
  PWR_MSG_STATUS = 154,              // power state byte, battery state byte, CRC
  PWR_MSG_SHUTDOWN = 218,            // orderly shutdown
  PWR_MSG_QUERY_STATUS = 219,
  PWR_MSG_QUERY_INFO = 220,
  PWR_MSG_ACK_IRQ = 221,             // the monitor saw an interrupt
  PWR_MSG_KEY_PRESSED = 222,
  PWR_MSG_PRINTER_OFF_CMD = 223,
  PWR_MSG_PRINTER_ON_CMD = 224,
  PWR_MSG_PRINTER_OFF = 225,
  PWR_MSG_PRINTER_ON = 226,
  PWR_MSG_INFO = 267,                // power information bytes
};

// Reply codes.
enum PowerBoardReply {
  PWR_REPLY_KEY = 1,
  PWR_REPLY_INFO = 2,
  PWR_REPLY_STATUS = 3,
  PWR_REPLY_SHUTDOWN_REQUEST = 4,
  PWR_REPLY_PRINTER_OFF = 5,
  PWR_REPLY_PRINTER_ON = 6,
  PWR_REPLY_POWER_OFF_ACK = 7,
};

class PowerBoardModule : public YOZ::CFdModule {
 public:
  PowerBoardModule();
  ~PowerBoardModule() override;

  void ThreadMessageHandle(YOZ::CYozMessage* message) override;
  bool FdOpen() override;
  bool FdClose() override;
  void FdHandleEvent(int, void*) override {}

  // The six command frames.
  static const unsigned char kFramePowerOff[8];
  static const unsigned char kFramePrinterOn[8];
  static const unsigned char kFramePrinterOff[8];
  static const unsigned char kFrameQueryStatus[8];
  static const unsigned char kFrameAckIrq[8];
  static const unsigned char kFrameQueryInfo[8];

  bool _Shutdown();
  bool _PrinterPowerOn();
  bool _PrinterPowerOff();
  bool _QueryPowerStatus();
  bool _AckPowerIrq();
  bool _QueryPowerInfo();

  bool _RwSPI(const unsigned char* tx, unsigned txLength, unsigned char* rx, unsigned rxLength);
  // Validates a reply of n bytes and performs the effect of its code.
  bool _AnalyzeCmd(const unsigned char* reply, int n);
  // _AnalyzeCmd, and the code is the one expected.
  bool _CheckCmdSend(const unsigned char* reply, int n, int expected);

  // Power-off frames sent before the shutdown gives up waiting for the
  // acknowledgement (one every 50 ms).
  static void SetPowerOffTries(int tries) { s_powerOffTries = tries; }
  static int PowerOffTries() { return s_powerOffTries; }

  // The 64-byte receive buffer shared by every command.
  static unsigned char* _m_pRcvBuf;

 private:
  // Sends a frame up to `tries` times, `gapUs` apart, until a valid reply with
  // the expected code (any valid reply when expected is 0) arrives.
  bool _SendUntil(const unsigned char* frame, unsigned rxLength, int expected, int tries, unsigned gapUs);
  void _WaitForPowerCut();

  SpiPort port_;
  bool inShutdown_ = false;
  static int s_powerOffTries;
};

}  // namespace device
