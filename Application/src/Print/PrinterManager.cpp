#include "PrinterManager.h"

#include "CYozMessageCenter.h"
#include "CYozSingleton.h"

namespace device {

namespace {
const int kMsgPrintPassEnded = YOZ::MSG_PRINT_FINISHED;
}

PrinterManager::PrinterManager() { StartThread(); }

PrinterManager::~PrinterManager() {}

void PrinterManager::ThreadTaskHandle() {
  while (PrinterTask* task = FetchTask()) {
    delete[] task->text;
    delete task;
  }
  YOZ::CYozMessageCenter::SendMessage(kMsgPrintPassEnded);
}

}  // namespace device

namespace {
device::PrinterManager* g_printerManager = nullptr;
}

void MxPrinterInit() { g_printerManager = YOZ::CYozSingleton<device::PrinterManager>::Instance(); }

int ThermoPrinterQueryStatus() { return -1; }
