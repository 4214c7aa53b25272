#include "PrinterManager.h"

#include <cstring>
#include <new>

#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "ThermosPrinterDevice.h"
#include "USBPrinterDevice.h"

namespace device {

namespace {

const int kMsgPrintFinished = YOZ::MSG_PRINT_FINISHED;
const int kMsgPrintFailed = YOZ::MSG_PRINT_ERROR;

void MakeInstrumentDevices(CAbstractPrinterDevice*& thermal, CAbstractPrinterDevice*& usb) {
  thermal = new CThermosPrinterDevice();
  usb = new CUSBPrinterDevice();
}

std::atomic<PrinterManager::DeviceMaker> g_deviceMaker{&MakeInstrumentDevices};

// Tells the operator why the queued print-outs were not printed: message 277
// with the text id of the box.
void PostPrintError(int reason) {
  static const char kPaper[] = "PrtShortPaper";
  static const char kUnconnected[] = "PrtUnconnect";
  if (reason == PRINTER_PAPER_SHORT)
    YOZ::CYozMessageCenter::SendMessage(kMsgPrintFailed, sizeof kPaper, kPaper);
  else
    YOZ::CYozMessageCenter::SendMessage(kMsgPrintFailed, sizeof kUnconnected, kUnconnected);
}

}  // namespace

void PrinterManager::SetDeviceMaker(DeviceMaker maker) {
  g_deviceMaker.store(maker ? maker : &MakeInstrumentDevices);
}

PrinterManager::PrinterManager() : _m_iType(0), _m_pCurrent(nullptr), _m_pThermos(nullptr), _m_pUSB(nullptr) {
  g_deviceMaker.load()(_m_pThermos, _m_pUSB);
  _m_pCurrent.store(_m_pThermos);
  StartThread();
}

PrinterManager::~PrinterManager() {
  StopThread();
  while (PrinterTask* task = FetchTask()) _FreeTask(task);
  delete _m_pThermos;
  delete _m_pUSB;
}

void PrinterManager::_FreeTask(PrinterTask* task) {
  delete[] task->text;
  delete task;
}

void PrinterManager::ThreadTaskHandle() {
  int last = 0;  // result of the last print of this pass
  for (;;) {
    PrinterTask* task = FetchTask();
    CAbstractPrinterDevice* printer = _m_pCurrent.load();
    int status = printer ? printer->GetStatus() : PRINTER_NOT_CONNECTED;
    if (task == nullptr) break;
    // The whole word is compared: with more than one bit set the device
    // itself fails the print.
    if (printer == nullptr || status == PRINTER_NOT_CONNECTED || status == PRINTER_PAPER_SHORT || last < 0) {
      // Whatever is dropped was asked for by an operator who waits for it: the
      // failed print of this pass has told them, else the status does now.
      if (last >= 0) PostPrintError(status);
      _FreeTask(task);
      while ((task = FetchTask()) != nullptr) _FreeTask(task);
      continue;
    }
    if (task->kind == 0) {
      printer->CreateReport(task->text);
    } else {
      last = printer->PrintReport();
      if (last < 0) PostPrintError(last == -1 ? PRINTER_PAPER_SHORT : PRINTER_NOT_CONNECTED);
    }
    _FreeTask(task);
  }
  // Wakes signalled for tasks this pass has already carried out would only run
  // an empty pass and post a second 276. The queue itself is tested under the
  // same lock before the thread waits, so no task is missed.
  pthread_mutex_lock(&m_condMutex);
  m_bWakePending.store(false);
  pthread_mutex_unlock(&m_condMutex);
  YOZ::CYozMessageCenter::SendMessage(kMsgPrintFinished);
}

int PrinterManager::queue_printer_task(const char* text) {
  if (text == nullptr || text[0] == '\0') return 0;
  PrinterTask* task = new (std::nothrow) PrinterTask{0, nullptr};
  if (task == nullptr) return 0;
  // Whatever begins with "ALL" is a print command, a report text included.
  if (std::strncmp(text, "ALL", 3) == 0) {
    task->kind = 1;
  } else {
    size_t length = std::strlen(text);
    task->text = new (std::nothrow) char[length + 1];
    if (task->text == nullptr) {
      delete task;
      return 0;
    }
    std::memcpy(task->text, text, length + 1);
  }
  if (!AddTask(task, 0)) {
    _FreeTask(task);
    return 0;
  }
  return 1;
}

bool PrinterManager::CreateReport(const char* text) { return queue_printer_task(text) != 0; }

bool PrinterManager::PrintReport() { return queue_printer_task("ALL") != 0; }

int PrinterManager::get_printer_status() {
  CAbstractPrinterDevice* printer = _m_pCurrent.load();
  return printer ? printer->GetStatus() : PRINTER_NOT_CONNECTED;
}

int PrinterManager::query_thermo_printer_status() {
  // Whichever printer is current; a stand-in device has no thermal port.
  CThermosPrinterDevice* thermal = dynamic_cast<CThermosPrinterDevice*>(_m_pThermos);
  if (thermal == nullptr) return -1;
  thermal->reset();
  return thermal->query_status();
}

void PrinterManager::set_printer_type(int type) {
  if (type == 0) {
    _m_pCurrent.store(_m_pThermos);
    _m_iType.store(0);
  } else if (type == 1) {
    _m_pCurrent.store(_m_pUSB);
    _m_iType.store(1);
  }
}

}  // namespace device

namespace {
std::atomic<device::PrinterManager*> g_printerManager{nullptr};
}

void MxPrinterInit() { g_printerManager.store(YOZ::CYozSingleton<device::PrinterManager>::Instance()); }

// Before MxPrinterInit nothing is queued and the printer reads as not connected.
void MxPrinterSetType(int type) {
  if (device::PrinterManager* m = g_printerManager.load()) m->set_printer_type(type);
}

int MxPrinterGetType() {
  device::PrinterManager* m = g_printerManager.load();
  return m ? m->get_printer_type() : 0;
}

int MxPrinterGetStatus() {
  device::PrinterManager* m = g_printerManager.load();
  return m ? m->get_printer_status() : device::PRINTER_NOT_CONNECTED;
}

int MxPrinterCreatReport(const char* text) {
  device::PrinterManager* m = g_printerManager.load();
  return m && m->CreateReport(text) ? 1 : 0;
}

int MxPrinterReport(const char* text) {
  device::PrinterManager* m = g_printerManager.load();
  return m ? m->queue_printer_task(text) : 0;
}

int MxPrinterPrintReport() {
  device::PrinterManager* m = g_printerManager.load();
  return m && m->PrintReport() ? 1 : 0;
}

bool MxCheckTaskEmpty() {
  device::PrinterManager* m = g_printerManager.load();
  return m ? m->CheckTaskEmpty() : true;
}

int ThermoPrinterQueryStatus() {
  device::PrinterManager* m = g_printerManager.load();
  return m ? m->query_thermo_printer_status() : -1;
}
