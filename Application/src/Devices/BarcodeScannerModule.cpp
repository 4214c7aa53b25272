#include "BarcodeScannerModule.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "BarcodeRules.h"
#include "CGpioDevice.h"
#include "CSoundManager.h"
#include "CYozSingleton.h"
#include "HostFile.h"
#include "LinkMessageIds.h"
#include "SerialSetup.h"
#include "XmlDocuments.h"

device::USBScannerModule* _usb_module = nullptr;

namespace device {

namespace {

constexpr int kHeartSound = 3;
constexpr unsigned int kLineMax = 1024;

}  // namespace

BarcodeScannerModule::BarcodeScannerModule(unsigned int queueBytes)
    : YOZ::CFdModule(queueBytes), _m_cRequester(0), _m_cBarCodeType(0) {}

BarcodeScannerModule::~BarcodeScannerModule() {}

void BarcodeScannerModule::SetBarCodeType(char requester, char kind) {
  _m_cRequester = static_cast<unsigned char>(requester);
  _m_cBarCodeType = static_cast<unsigned char>(kind);
}

bool BarcodeScannerModule::_CheckBarCodeLenValid(char*, int n) { return barcode::LengthValid(_m_cBarCodeType, n); }

bool BarcodeScannerModule::_CheckBarCodeSumValid(char* text, int n) {
  return barcode::CheckSumValid(reinterpret_cast<const unsigned char*>(text), n);
}

int BarcodeScannerModule::Barcode_GBtoUtf8(char* out, char* text, int length) {
  return barcode::MecardNameToUtf8(out, text, length);
}

void BarcodeScannerModule::AnalyzeBarCode(char* text, int length) {
  const barcode::Outcome outcome = barcode::Analyze(_m_cRequester, _m_cBarCodeType, text, length);
  _m_cBarCodeType = barcode::KIND_NONE;
  if (!outcome.stores.empty()) {
    SampleData* doc = YOZ::CYozSingleton<SampleData>::Instance();
    doc->LockedSave(true);
    for (const barcode::Store& s : outcome.stores) doc->SetStringNodeValue(s.path, s.value);
    doc->LockedSave(false);
    doc->SaveFile();
  }
  for (const barcode::Post& p : outcome.posts) {
    if (p.hasPayload)
      YOZ::CYozMessageCenter::SendMessage(p.id, static_cast<unsigned int>(p.payload.size()), p.payload.data());
    else
      YOZ::CYozMessageCenter::SendMessage(p.id);
  }
}

// --- Serial scanner ----------------------------------------------------------

UARTScannerModule::UARTScannerModule() : BarcodeScannerModule(8192) {
  YOZ::CYozMessageCenter::SubscribeMessage(*this, linkmsg::SCAN_REQUEST_UART);
}

UARTScannerModule::~UARTScannerModule() {
  YOZ::CYozMessageCenter::UnsubscribeMessage(*this, linkmsg::SCAN_REQUEST_UART);
  if (m_iFd >= 0) close(m_iFd);
  m_iFd = -1;
}

void UARTScannerModule::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (!message || message->GetId() != linkmsg::SCAN_REQUEST_UART) return;
  if (message->GetLength() < 2 || !message->GetData()) return;
  SetBarCodeType(message->GetData()[0], message->GetData()[1]);
  // Kind none only cancels what was pending.
  if (_m_cBarCodeType != barcode::KIND_NONE) StartScanner();
}

void UARTScannerModule::StartScanner() {
  YOZ::CGpioDevice* gpio = YOZ::CYozSingleton<YOZ::CGpioDevice>::Instance();
  gpio->GPIOSet(YOZ::GPIO_BAR_TRIG, 1);
  usleep(20000);
  gpio->GPIOSet(YOZ::GPIO_BAR_TRIG, 0);
}

bool UARTScannerModule::FdOpen() {
  if (m_iFd >= 0) return true;
  m_iFd = OpenRawSerial("/dev/ttyS3");
  return m_iFd >= 0;
}

// The port stays open for the life of the process.
bool UARTScannerModule::FdClose() { return true; }

void UARTScannerModule::FdHandleEvent(int, void*) {
  char line[kLineMax + 1];
  for (;;) {
    const int n = m_objRecvQueue.ReadTry(line, kLineMax);
    if (n <= 0) return;
    if (line[0] == '\0') {
      m_objRecvQueue.Skip(static_cast<unsigned int>(n));
      continue;
    }
    if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n') {
      // Exactly the bytes looked at: more may have arrived since, and they
      // belong to the next barcode.
      m_objRecvQueue.Skip(static_cast<unsigned int>(n));
      line[n - 2] = '\0';
      YOZ::MxSoundPlay(kHeartSound);
      AnalyzeBarCode(line, n - 1);
      continue;
    }
    // A line that never ends would hold the queue: past 1024 bytes it is noise.
    if (static_cast<unsigned int>(n) >= kLineMax) {
      m_objRecvQueue.Skip(static_cast<unsigned int>(n));
      continue;
    }
    return;  // wait for the rest of the line
  }
}

// --- USB scanner -------------------------------------------------------------

USBScannerModule::USBScannerModule() : BarcodeScannerModule(8192), _m_bDropLine(false) {
  YOZ::CYozMessageCenter::SubscribeMessage(*this, linkmsg::SCAN_REQUEST_USB);
}

USBScannerModule::~USBScannerModule() {
  YOZ::CYozMessageCenter::UnsubscribeMessage(*this, linkmsg::SCAN_REQUEST_USB);
  FdClose();
}

void USBScannerModule::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (!message || message->GetId() != linkmsg::SCAN_REQUEST_USB) return;
  if (message->GetLength() < 2 || !message->GetData()) return;
  SetBarCodeType(message->GetData()[0], message->GetData()[1]);
}

bool USBScannerModule::FdOpen() {
  if (m_iFd >= 0) {
    close(m_iFd);
    m_iFd = -1;
  }
  // Under a root prefix the node is a FIFO: held open for writing too, so a
  // writer's close is no end of file that would keep the watcher spinning.
  struct stat st;
  const bool fifo = host::Stat("/dev/usbscanner", &st) == 0 && S_ISFIFO(st.st_mode);
  m_iFd = host::Open("/dev/usbscanner", (fifo ? O_RDWR : O_RDONLY) | O_NONBLOCK);
  return m_iFd >= 0;
}

bool USBScannerModule::FdClose() {
  if (m_iFd >= 0) close(m_iFd);
  m_iFd = -1;
  return true;
}

void USBScannerModule::FdHandleEvent(int, void*) {
  // The reads of the node meet in the queue: what one event finds may hold
  // several scans, or the start of one. Every line is one scan, in order; its
  // end byte (LF, CR or TAB, the scanners' suffix settings; a CR LF pair
  // included) is not part of it.
  char line[kLineMax + 1];
  for (;;) {
    const int n = m_objRecvQueue.ReadTry(line, kLineMax);
    if (n <= 0) return;
    int end = 0;
    while (end < n && line[end] != '\n' && line[end] != '\r' && line[end] != '\t') ++end;
    if (end == n) {
      if (static_cast<unsigned int>(n) < kLineMax) return;  // wait for the rest of the line
      // No barcode is this long: the line is dropped up to its end.
      m_objRecvQueue.Skip(static_cast<unsigned int>(n));
      _m_bDropLine = true;
      continue;
    }
    m_objRecvQueue.Skip(static_cast<unsigned int>(end + 1));
    if (_m_bDropLine) {
      _m_bDropLine = false;
      continue;
    }
    if (end == 0) continue;  // the LF of a CR LF, or an empty line
    line[end] = '\0';
    AnalyzeBarCode(line, end + 1);
  }
}

}  // namespace device
