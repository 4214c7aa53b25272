// The process-wide printer manager: a worker thread with a first-in first-out
// queue of print tasks, and the printer interface that the rest of the program
// calls. The printer devices hang on it as they are built; until then the
// queue is worked through and emptied, and every pass ends with message 276.
#pragma once

#include "CYozThread.h"

namespace device {

struct PrinterTask {
  int kind;    // 0 render, 1 print
  char* text;  // render task: its own heap copy of the report text
};

class PrinterManager : public YOZ::CYozManagerThread<PrinterTask*> {
 public:
  PrinterManager();
  ~PrinterManager() override;
  void SetupThread() override {}
  void ThreadTaskHandle() override;
};

}  // namespace device

// Makes the manager once and starts its thread; start-up calls it once.
void MxPrinterInit();
// Sends the thermal printer's reset and status request; the write's result,
// -1 while no thermal port is open.
int ThermoPrinterQueryStatus();
