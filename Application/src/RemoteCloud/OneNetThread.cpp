#include "OneNetThread.h"

#include <FL/Fl.H>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CYozMessageCenter.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"
#include "MeasureCommon.h"
#include "Modem4G.h"
#include "MqttClient.h"
#include "OneNetInterface.h"
#include "TarSocket.h"

const char* FAILED_SENDTO_ONENET_PATH = "/home/quvo/database/FailedToCloudFiles";
std::string location;

namespace {

constexpr int kReport = 316;
constexpr int kPingTick = 317;
constexpr int kStart = 318;
constexpr double kPingPeriod = 30.0;

std::atomic<bool> g_pingTimerArmed{false};

bool ModemPresent() { return host::Exists(CModem4GDevice::kPort); }

void StopDhcp() {
  // The journal keeps the command as the instrument knows it; the client this
  // process started is stopped by its own pid, never by its name.
  if (host::HasRoot()) {
    if (tf != nullptr) tf->Cmd_Exec("pkill udhcpc");
    else host::CommandSeam::Run("pkill udhcpc");
  } else {
    CModem4GDevice::StopDhcpClient();
  }
}

}  // namespace

OneNetThread::OneNetThread() : YOZ::CYozThread(0) {
  YOZ::CYozMessageCenter::SubscribeMessage(*this, kReport);
  YOZ::CYozMessageCenter::SubscribeMessage(*this, kStart);
  YOZ::CYozMessageCenter::SubscribeMessage(*this, kPingTick);
}

OneNetThread::~OneNetThread() {
  YOZ::CYozMessageCenter::UnsubscribeMessage(*this, kReport);
  YOZ::CYozMessageCenter::UnsubscribeMessage(*this, kStart);
  YOZ::CYozMessageCenter::UnsubscribeMessage(*this, kPingTick);
}

void OneNetThread::ThreadMessageHandle(YOZ::CYozMessage* message) {
  if (message == nullptr) return;
  switch (message->GetId()) {
    case kReport:
      if (message->GetLength() == 0 || message->GetData() == nullptr) return;
      OnReport(std::string(message->GetData(), strnlen(message->GetData(), message->GetLength())));
      break;
    case kPingTick:
      OnPingTick();
      break;
    case kStart:
      OnStart();
      break;
    default:
      break;
  }
}

void OneNetThread::PingOneNetTimer(void*) {
  YOZ::CYozMessageCenter::SendMessage(kPingTick);
  Fl::repeat_timeout(kPingPeriod, &OneNetThread::PingOneNetTimer);
}

void OneNetThread::ArmPingTimer() {
  bool expected = false;
  if (!g_pingTimerArmed.compare_exchange_strong(expected, true)) return;
  // Timers belong to the GUI loop: the arming is handed to it.
  Fl::awake([](void*) { Fl::add_timeout(kPingPeriod, &OneNetThread::PingOneNetTimer); }, nullptr);
}

int OneNetThread::StartUpOneNet() {
  COneNetInterface* cloud = COneNetInterface::instance();
  if (cloud->Init() < 0) return -2;
  std::string id = GetOneNetDeviceID();
  if (id.empty()) {
    if (!IsSystemIdVaild()) return -1;  // an instrument without its own ID is never registered
    id = cloud->OneNetRegisterDevice(GetOneNetRegisterKey(), GetLocalMacAddress("usb0"), GetSystemID());
    if (id.empty()) return -2;
    SetOneNetDeviceID(id);
  }
  if (cloud->OneNetConfigure(GetOneNetProductID().c_str(), GetOneNetAPIKey().c_str(), id.c_str()) < 0) {
    id = cloud->OneNetRegisterDevice(GetOneNetRegisterKey(), GetLocalMacAddress("usb0"), GetSystemID());
    if (id.empty()) return -2;
    SetOneNetDeviceID(id);
    if (cloud->OneNetConfigure(GetOneNetProductID().c_str(), GetOneNetAPIKey().c_str(), id.c_str()) < 0)
      return -3;
  }
  cloud->CellLocation(location);
  return 0;
}

void OneNetThread::OnStart() {
  if (StartUpOneNet() < 0) return;
  static const char kFailed[] = "FailedFiles";
  YOZ::CYozMessageCenter::SendMessage(kReport, sizeof kFailed, kFailed);
  ArmPingTimer();
}

void OneNetThread::OnPingTick() {
  if (IsReceiveOneNetPing.load()) {
    IsReceiveOneNetPing.store(false);
    COneNetInterface::instance()->OneNetPing();
    return;
  }
  StopDhcp();
  if (StartUpOneNet() >= 0) {
    IsReceiveOneNetPing.store(true);
    // What waited in the retry folder goes out with the restarted link.
    if (ModemPresent()) ResendFailedFiles();
  }
}

int OneNetThread::ReportKind(const std::string& request) {
  static const char* const kKinds[7] = {"", "Sample", "Liquid", "Calver", "Proficiency", "Simulator", "Error"};
  for (int k = 1; k <= 6; ++k)
    if (request == kKinds[k]) return k;
  return 0;
}

void OneNetThread::OnReport(const std::string& request) {
  std::printf("%s\n", request.c_str());
  std::fflush(stdout);
  if (request == "FailedFiles" && ModemPresent()) {
    ResendFailedFiles();
    return;
  }
  std::string document;
  GenerateJsonFile(ReportKind(request), document);
  if (!ModemPresent()) return;  // no modem: the report is dropped
  if (IsReceiveOneNetPing.load() && COneNetInterface::instance()->OneNetPublish(document) >= 0) return;
  if (!host::IsDir(FAILED_SENDTO_ONENET_PATH)) {
    host::MkdirP("/home/quvo/database");
    host::Mkdir(FAILED_SENDTO_ONENET_PATH, 0700);
  }
  // The request text names the file: keep it to one plain name.
  std::string name;
  for (char c : request) name += (c == '/' || c == '\0') ? '_' : c;
  if (name.empty() || name == "." || name == "..") name = "_";
  const std::string path = std::string(FAILED_SENDTO_ONENET_PATH) + "/" + name + "_" + get_current_time() + ".json";
  const int fd = host::Open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  size_t done = 0;
  while (done < document.size()) {
    const ssize_t n = write(fd, document.data() + done, document.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  fsync(fd);
  close(fd);
}

void OneNetThread::ResendFailedFiles() {
  std::vector<std::string> names;
  GetDirectoryFiles(FAILED_SENDTO_ONENET_PATH, names);
  for (const std::string& name : names) {
    const std::string path = std::string(FAILED_SENDTO_ONENET_PATH) + "/" + name;
    std::string content;
    if (!host::ReadFile(path, &content)) continue;
    // The whole document: a cut one would be no JSON at all.
    if (COneNetInterface::instance()->OneNetPublish(content) >= 0) host::Unlink(path);
  }
}
