/*
 * Prepares the process shared by the window tests and gives them short ways to change settings and
 * sample values. SetUpProcess must come first: it makes the root, copies the factory documents
 * that exist to the data folder and only then starts the message box and the message centre.
 * Neighbours then listens on that bus and answers power commands as the other threads would.
 */
#include "WinTestSupport.h"

#include <FL/Fl.H>

#include <memory>

#include "CYozSingleton.h"
#include "TempRoot.h"
#include "XmlDocuments.h"

namespace wintest {

namespace {
std::unique_ptr<quvo_test::TempRoot> g_root;
const int kNeighbourIds[] = {YOZ::MSG_NET_WIFI_POWERSAVE_ENTER, YOZ::MSG_PRINTER_POWER_OFF_CMD,
                             YOZ::MSG_PRINTER_POWER_ON_CMD};
}  // namespace

void SetUpProcess() {
  if (g_root) return;
  g_root = std::make_unique<quvo_test::TempRoot>(true);
  for (const char* doc : {"SysSetup.xml", "SampleData.xml", "SystemConfig.xml", "TempData.xml"}) {
    std::string etc = std::string("/home/quvo/etc/") + doc;
    if (g_root->Exists(etc)) g_root->Write(std::string("/home/quvo/data/") + doc, g_root->Read(etc));
  }
  YOZ::CYozMessageBox::Init();
  YOZ::CYozMessageCenter::Init();
}

// Empty until SetUpProcess has made the root.
std::string RootHost() { return g_root ? g_root->host() : std::string(); }

Neighbours::Neighbours() {
  for (int id : kNeighbourIds) YOZ::CYozMessageCenter::SubscribeMessage(*this, id);
}

Neighbours::~Neighbours() {
  // Undoes the constructor's subscriptions, so the bus keeps no reference to an object that is
  // gone.
  for (int id : kNeighbourIds) YOZ::CYozMessageCenter::UnsubscribeMessage(*this, id);
}

void Neighbours::ThreadMessageHandle(YOZ::CYozMessage* message) {
  switch (message->GetId()) {
    case YOZ::MSG_NET_WIFI_POWERSAVE_ENTER:
      // With the answer switched off the command is still received but nothing is sent, which
      // leaves the power-save sequence waiting.
      if (answerNet) YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_WIFI_POWERSAVE_ENTERED);
      break;
    case YOZ::MSG_PRINTER_POWER_OFF_CMD:
      if (answerPrinterOff) YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_PRINTER_POWER_OFF);
      break;
    case YOZ::MSG_PRINTER_POWER_ON_CMD:
      if (answerPrinterOn) YOZ::CYozMessageCenter::SendMessage(YOZ::MSG_PRINTER_POWER_ON);
      break;
    default:
      break;
  }
}

void SetOption(const std::string& key, int index) {
  YOZ::CYozSingleton<SysSetup>::Instance()->SetCurOptIndex(key, index);
}

void SetSampleInt(const std::string& key, long value) {
  auto* doc = YOZ::CYozSingleton<SampleData>::Instance();
  doc->SetNumericalNodeValue<long>(key, value);
  // Writes the value through to disk, where a test may read the file itself.
  doc->SaveFile();
}

long SampleInt(const std::string& key) {
  // A read that leaves v untouched gives -1.
  long v = -1;
  YOZ::CYozSingleton<SampleData>::Instance()->GetNumericalNodeValue<long>(key, v);
  return v;
}

}  // namespace wintest
