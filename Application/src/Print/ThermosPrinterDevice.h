// The built-in thermal printer on its serial port: command frames out, status
// frames in (decoded on the descriptor watcher's thread), report texts drawn
// into the report bitmap file and printed from it row by row.
#pragma once

#include <mutex>

#include "AbstractPrinterDevice.h"
#include "CYozBufQueue.h"

namespace device {

class CThermosPrinterDevice : public CAbstractPrinterDevice {
 public:
  CThermosPrinterDevice();
  ~CThermosPrinterDevice() override;

  int GetStatus() override;
  void CreateReport(const char* text) override;
  // 1 printed or nothing to print, -1 paper short, -2 not connected (or the
  // printer stayed busy past the wait bound).
  int PrintReport() override;

  // Send the status request or the reset frame; the write's result (-1 while
  // the port is not open).
  int query_status();
  int reset();

  // The descriptor watcher's reader: takes what the port holds and decodes
  // every complete status frame.
  static void fd_callback(int fd, void* device);

  // How long the printer may stay busy before a print gives up (5 s);
  // tests shorten it.
  static void SetBusyBoundMs(int ms);
  // How long a status request may go unanswered before the printer counts as
  // not connected (2 s); tests shorten it.
  static void SetAnswerBoundMs(int ms);

 private:
  int _print_scroll(unsigned char n);
  int _print_line(unsigned char* data);
  int _set_speed(unsigned char n);
  int _Write(const unsigned char* bytes, int length);
  void _Decode();
  // Waits while the busy bit is set, polling every stepUs; false when the bound passed.
  bool _WaitWhileBusy(int stepUs);
  // Waits for the answer to the last status request; false (and not
  // connected) when none came within the answer bound.
  bool _WaitForAnswer();
  // A status request that has gone unanswered past the bound marks the
  // printer not connected.
  void _ExpireRequest();

  YOZ::CYozBufQueue<char> m_queue;
  // Steady-clock milliseconds of the oldest unanswered status request, 0 when
  // every request was answered. Written with the status word under the lock.
  long long m_askedAtMs = 0;
  std::mutex m_answerLock;
};

}  // namespace device
