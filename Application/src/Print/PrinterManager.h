// The process-wide printer manager and the printer interface that the rest of
// the program calls. A report prints as two queued tasks, a render task with the
// report text and a print task; the printer thread carries them out on the
// current printer device strictly in the order queued, throws the queue away
// when the printer is not connected or out of paper, and reports on the bus:
// 277 printing failed, 276 at the end of every pass over the queue.
#pragma once

#include <atomic>

#include "AbstractPrinterDevice.h"
#include "CYozThread.h"

namespace device {

struct PrinterTask {
  int kind;    // 0 render, 1 print
  char* text;  // render task: its own heap copy of the report text; print task: null
};

class PrinterManager : public YOZ::CYozManagerThread<PrinterTask*> {
 public:
  // Makes the thermal device, then the USB device, makes the thermal one
  // current and starts the thread.
  PrinterManager();
  ~PrinterManager() override;

  void SetupThread() override {}
  // One pass over the queue.
  void ThreadTaskHandle() override;
  void ThreadMessageHandle(YOZ::CYozMessage*) override {}

  // Queues a render task with a copy of text, or a print task when text
  // begins with "ALL". 0 for a null or empty text or when nothing could be
  // queued, else 1.
  int queue_printer_task(const char* text);
  bool CreateReport(const char* text);
  bool PrintReport();
  int get_printer_status();
  int query_thermo_printer_status();
  // 0 thermal, 1 USB; any other value changes nothing.
  void set_printer_type(int type);
  int get_printer_type() const { return _m_iType.load(); }

  // Makes the two devices when a manager is built. Tests set their own before
  // the manager is made; null restores the printers of the instrument.
  using DeviceMaker = void (*)(CAbstractPrinterDevice*& thermal, CAbstractPrinterDevice*& usb);
  static void SetDeviceMaker(DeviceMaker maker);

 private:
  static void _FreeTask(PrinterTask* task);

  // Atomics: changed on the GUI thread, read by the printer thread before each
  // task.
  std::atomic<int> _m_iType;
  std::atomic<CAbstractPrinterDevice*> _m_pCurrent;
  CAbstractPrinterDevice* _m_pThermos;
  CAbstractPrinterDevice* _m_pUSB;
};

}  // namespace device

// The printer interface. Status word bits: 1 not connected, 2 paper short,
// 4 busy. Type: 0 thermal printer, 1 USB printer.

// Makes the manager once (its constructor starts the thread); start-up calls it
// once, before the device manager.
void MxPrinterInit();
void MxPrinterSetType(int type);
int MxPrinterGetType();
// The current device's status word, read on the caller's thread.
int MxPrinterGetStatus();
// Queues a render task with a copy of text: 1 queued, 0 not.
int MxPrinterCreatReport(const char* text);
int MxPrinterReport(const char* text);
// Queues a print task: 1 queued, 0 not.
int MxPrinterPrintReport();
// True when no task waits in the queue; a task being carried out has left it.
bool MxCheckTaskEmpty();
// Sends the thermal printer's reset and status request; the last write's
// result, -1 while no thermal port is open.
int ThermoPrinterQueryStatus();
