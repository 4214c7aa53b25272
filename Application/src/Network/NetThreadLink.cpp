// The data-manager side of the network thread: link supervision (284, 295,
// 296), the file transfer in both directions (300, 303 and the received
// texts), command documents (299) and record transmission (285, 287).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CYozMessageCenter.h"
#include "CYozSingleton.h"
#include "DataAbstract.h"
#include "DatabaseUI.h"
#include "CalverDatabase.h"
#include "ErrorDatabase.h"
#include "HostCommand.h"
#include "HostFile.h"
#include "HostPath.h"
#include "LiquidCtlDatabase.h"
#include "NetConfig.h"
#include "NetThread.h"
#include "NoteDatabase.h"
#include "PatientDatDatabase.h"
#include "ProficiencyDatabase.h"
#include "QuvoClock.h"
#include "SetUIParameter.h"
#include "SimulatorDatabase.h"
#include "TarSocket.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

// The link side owns the transfer state and the HL7 activity counter, so the
// message side calls into it and never the other way round.
std::atomic<int> NetThread::m_iState{1};
std::atomic<int> NetThread::NetTranCount{0};

namespace {

enum {
  kMsgWifiIcon = 159,
  kMsgIdle = 173,
  kMsgLinkState = 293,
  kMsgSendFailed = 301,
  kMsgWaitDone = 307,
  kMsgWaitFailed = 308,
  kMsgOpenWaitBox = 319,
};

const char kReceivedDocument[] = "/home/quvo/data/dms_config/SetInstrumentData.xml";
const char kSendableFolder[] = "/home/quvo/data/dms_config/";
const mode_t kReceivedMode = 0600;
const int kMaxPath = 199;
const int kChunk = 8000;
const int kRetries = 3;

// Wi-Fi probe socket and the heartbeats sent on it (0: none open).
int s_iProbeSocket = -1;
int s_iProbeBeats = 0;

using YOZ::shortcuts::PostText;

void StartTimer() { widget::QuvoClock::NetCommunicateTimerStart(); }
void StopTimer() { widget::QuvoClock::NetCommunicateTimerStop(); }
NetThread::TimerHook g_timerStart = StartTimer;
NetThread::TimerHook g_timerStop = StopTimer;

void ArmTimeout() { g_timerStart(); }
void CancelTimeout() { g_timerStop(); }

bool Contains(const char* text, const char* token) { return text != nullptr && std::strstr(text, token) != nullptr; }

// Past the first occurrence of token in text; null when it is not there.
const char* After(const char* text, const char* token) {
  const char* at = text != nullptr ? std::strstr(text, token) : nullptr;
  return at != nullptr ? at + std::strlen(token) : nullptr;
}

// The store of a record kind, none for a kind outside 0 to 6 or a store not made.
database::DataAbstract* StoreOf(int kind) {
  switch (kind) {
    case 0: return ui::DatabaseUI::PDDB;
    case 1: return ui::DatabaseUI::CDB;
    case 2: return ui::DatabaseUI::LCDB;
    case 3: return ui::DatabaseUI::SDB;
    case 4: return ui::DatabaseUI::PCPD;
    case 5: return ui::DatabaseUI::NDB;
    case 6: return ui::DatabaseUI::ERRDB;
    default: return nullptr;
  }
}

// "kind,selection": a kind 0 to 6, a comma, then "ALL" or an accession of 1 to
// 10 digits (the text ends at its NUL, within the payload's length). Anything
// else is refused: kind -1, no selection, one diagnostics line without the
// text itself.
void ParseRequest(const std::string& request, int& kind, std::string& accession) {
  kind = -1;
  accession.clear();
  const bool shaped = request.size() >= 3 && request[0] >= '0' && request[0] <= '6' && request[1] == ',';
  const std::string rest = shaped ? request.substr(2) : std::string();
  bool digits = !rest.empty() && rest.size() <= 10;
  for (char c : rest) digits = digits && c >= '0' && c <= '9';
  if (!shaped || (rest != "ALL" && !digits)) {
    std::fprintf(stderr, "network: a malformed %zu-byte export request refused\n", request.size());
    return;
  }
  kind = request[0] - '0';
  accession = rest;
}

// The server's record type to a record kind.
int KindOfServerType(int type) {
  switch (type) {
    case 1: return 0;
    case 2: return 2;
    case 3: return 1;
    case 4: return 3;
    case 5: return 4;
    default: return 0;
  }
}

void ReportResult(int result) {
  if (result == 0) {
    PostText(kMsgWaitDone, "SendFileOK");
  } else if (result < -1) {
    NetConfig::Net_DM_OK = 0;
    PostText(kMsgWaitFailed, "NetSetErr");
  } else {
    PostText(kMsgWaitFailed, "ErrorSendFile");
  }
  YOZ::CYozMessageCenter::SendMessage(kMsgIdle);
}

}  // namespace

void NetThread::SetTransferTimer(TimerHook start, TimerHook stop) {
  g_timerStart = start != nullptr ? start : StartTimer;
  g_timerStop = stop != nullptr ? stop : StopTimer;
}

// ---------------------------------------------------------------------------
// File transfer

bool NetThread::_isReceiverHead(const char* text) { return Contains(text, "UNCOMPRESSED"); }
bool NetThread::_isContainStart(const char* text) { return Contains(text, "START"); }
bool NetThread::_isContainContinue(const char* text) { return Contains(text, "CONTINUE"); }
bool NetThread::_isContainSuccess(const char* text) { return Contains(text, "SUCCESS"); }
bool NetThread::_isContainFail(const char* text) { return Contains(text, "FAIL"); }

int NetThread::ParseRecvFileSize(const char* text) {
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p != '\0' && (*p < '0' || *p > '9')) ++p;
  if (*p == '\0') return 0;
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > INT_MAX) return -1;
  }
  return static_cast<int>(value);
}

void NetThread::_SetCmdState(int state) { m_iState = state; }

bool NetThread::_sendCMD(int fd, const char* text, int retries) {
  const int length = static_cast<int>(std::strlen(text));
  for (int attempt = 0;; ++attempt) {
    if (NetConfig::SocketSend(fd, text, length, 0) >= 0) return true;
    if (attempt >= retries) return false;
    ::sleep(1);
  }
}

int NetThread::_sendDatas() {
  if (m_pSendData == nullptr || m_pSendData->strData.empty()) return -2;
  if (m_pSendData->iSentLen == 0 && !m_pSendData->bAnnounced) {
    const std::string announcement = "UNCOMPRESSED" + std::to_string(m_pSendData->strData.size());
    if (!_sendCMD(socket_connect_attribute, announcement.c_str(), kRetries)) return -1;
    m_pSendData->bAnnounced = true;
    ArmTimeout();
    return 0;
  }
  const int left = static_cast<int>(m_pSendData->strData.size()) - m_pSendData->iSentLen;
  const int n = left < kChunk ? (left < 0 ? 0 : left) : kChunk;
  char buffer[kChunk + 1];
  std::memset(buffer, 0, sizeof buffer);
  std::memcpy(buffer, m_pSendData->strData.data() + m_pSendData->iSentLen, static_cast<size_t>(n));
  // An empty chunk (the server asks again after the last one) puts nothing
  // on the wire.
  if (n > 0 && !_sendCMD(socket_connect_attribute, buffer, kRetries)) return -1;
  m_pSendData->iSentLen += n;
  ArmTimeout();
  return 0;
}

void NetThread::_EndSend(bool failed) {
  _SetCmdState(1);
  delete m_pSendData;
  m_pSendData = nullptr;
  if (failed) YOZ::CYozMessageCenter::SendMessage(kMsgSendFailed);
}

int NetThread::_processReceiveDatas() {
  host::MkdirP("/home/quvo/data/dms_config");
  // A settings document (code 38) carries the operators' passwords: saved
  // owner-only and whole, as every other document.
  if (m_strRecvData.empty()) return -2;
  if (!host::WriteFileAtomic(kReceivedDocument, m_strRecvData, kReceivedMode)) return -1;
  m_strRecvData.clear();
  RecvFileLen = 0;
  function::SetUIParameter::AnalyseFromDMSPro();
  function::SetUIParameter::SendCMDFromInstrumentPro();
  return 0;
}

int NetThread::ReceiveHandleEvent(void* data) {
  const char* text = static_cast<const char*>(data);
  if (text == nullptr) return 0;
  const int fd = socket_connect_attribute;
  // A reply that ends a send can share one read with the server's next
  // announcement (the server speaks again as soon as it has answered): what
  // follows that reply is taken as the next text.
  while (text != nullptr) {
    const char* rest = nullptr;
    switch (m_iState.load()) {
      case 1: {
        if (!_isReceiverHead(text)) break;
        const int length = ParseRecvFileSize(text);
        if (length == -1 || length > kMaxReceiveLength) {
          // A document this size is no command: refused before any byte of it.
          std::fprintf(stderr, "network: announced document too long; refused\n");
          _sendCMD(fd, "FAIL", kRetries);
          break;
        }
        if (length < 1) break;
        RecvFileLen = length;
        _SetCmdState(4);
        m_strRecvData.clear();
        _sendCMD(fd, "START", kRetries);
        ArmTimeout();
        break;
      }
      case 2:
        if (!_isContainStart(text)) break;
        CancelTimeout();
        _SetCmdState(3);
        if (_sendDatas() == -1) _EndSend(true);
        break;
      case 3:
        if (_isContainSuccess(text)) {
          CancelTimeout();
          _EndSend(false);
          rest = After(text, "SUCCESS");
        } else if (_isContainContinue(text)) {
          CancelTimeout();
          _SetCmdState(3);
          if (_sendDatas() == -1) _EndSend(true);
        } else if (_isContainFail(text)) {
          CancelTimeout();
          _EndSend(false);
          rest = After(text, "FAIL");
        }
        break;
      case 4: {
        m_strRecvData.append(text);
        CancelTimeout();
        const size_t have = m_strRecvData.size();
        const size_t want = static_cast<size_t>(RecvFileLen);
        if (have == want) {
          _SetCmdState(1);
          _sendCMD(fd, _processReceiveDatas() == 0 ? "SUCCESS" : "FAIL", kRetries);
        } else if (have < want) {
          _SetCmdState(4);
          if (_sendCMD(fd, "CONTINUE", kRetries)) ArmTimeout();
        } else {
          _SetCmdState(1);
          _sendCMD(fd, "FAIL", kRetries);
        }
        break;
      }
      default: break;
    }
    text = rest != nullptr && *rest != '\0' ? rest : nullptr;
  }
  return 0;
}

void NetThread::_SendFile(const char* path) {
  if (path == nullptr) return;
  const size_t length = strnlen(path, kMaxPath + 1);
  if (length > static_cast<size_t>(kMaxPath)) return;
  // Only the reply documents of the data manager's folder leave this way.
  std::string logical;
  if (!host::NormaliseLogical(std::string(path, length), &logical) ||
      logical.compare(0, sizeof kSendableFolder - 1, kSendableFolder) != 0) {
    std::fprintf(stderr, "network: a file outside the data-manager folder was not sent\n");
    return;
  }
  delete m_pSendData;
  m_pSendData = new NetSendData();
  if (function::SetUIParameter::ReadFileContent(logical, m_pSendData->strData) < 0) {
    delete m_pSendData;
    m_pSendData = nullptr;
    return;
  }
  m_pSendData->iSentLen = 0;
  m_pSendData->bAnnounced = false;
  _SetCmdState(2);
  if (_sendDatas() == -1) _EndSend(true);
}

void NetThread::_TransferTimeout() {
  _SetCmdState(1);
  delete m_pSendData;
  m_pSendData = nullptr;
}

void NetThread::_CommandDocument() {
  function::SetUIParameter::AnalyseFromDMSPro();
  function::SetUIParameter::SendCMDFromInstrumentPro();
}

// ---------------------------------------------------------------------------
// Link supervision

int NetThread::net_fd_select(double) {
  const std::string server = NetConfig::GetDMIPSet();
  if (NetConfig::GetSocketMode() != 2) {
    if (NetConfig::SetServerIP(server.c_str(), NetConfig::GetDMPort()) == -1) return -1;
    s_iProbeSocket = NetConfig::SocketCreate(2, 1, 0);
    if (s_iProbeSocket < 0) {
      s_iProbeSocket = -1;
      return -1;
    }
    const int flags = ::fcntl(s_iProbeSocket, F_GETFL, 0);
    ::fcntl(s_iProbeSocket, F_SETFL, flags | O_NONBLOCK);
    int result = -1;
    if (NetConfig::SocketConnect(s_iProbeSocket) == 0) {
      result = 1;
    } else if (errno == EINPROGRESS) {
      fd_set readable, writable;
      FD_ZERO(&readable);
      FD_ZERO(&writable);
      FD_SET(s_iProbeSocket, &readable);
      FD_SET(s_iProbeSocket, &writable);
      struct timeval wait = {2, 0};
      // A refused connect is both readable and writable: two ready.
      const int ready = ::select(s_iProbeSocket + 1, &readable, &writable, nullptr, &wait);
      if (ready == 1) result = FD_ISSET(s_iProbeSocket, &writable) ? 1 : 0;
    }
    s_iProbeBeats = 0;
    NetConfig::SocketClose(s_iProbeSocket);
    s_iProbeSocket = -1;
    return result;
  }

  auto closeProbe = [] {
    if (s_iProbeSocket >= 0) NetConfig::SocketClose(s_iProbeSocket);
    s_iProbeSocket = -1;
    s_iProbeBeats = 0;
  };
  if (NetConfig::QueryWIFIConnect() < 0) {
    NetConfig::Wifi_Join_OK = 0;
    NetConfig::wifi_connect_label();
    closeProbe();
    return -2;
  }
  if (s_iProbeBeats == 0) {
    if (NetConfig::SetServerIP(server.c_str(), NetConfig::GetDMPort()) == -1) return -1;
    s_iProbeSocket = NetConfig::SocketCreate(2, 1, 0);
    if (s_iProbeSocket < 0) {
      s_iProbeSocket = -1;
      return -1;
    }
    if (NetConfig::SocketConnect(s_iProbeSocket) < 0) {
      closeProbe();
      return -1;
    }
  }
  ++s_iProbeBeats;
  if (NetConfig::SendHeartPack(s_iProbeSocket) < 0) {
    closeProbe();
    return -1;
  }
  return 1;
}

void NetThread::_LinkProbe() {
  if (NetConfig::GetSocketConnectType() == 1) return;
  if (NetConfig::GetSocketProtocol() == 2 && NetTranCount > 0) {
    if (++NetTranCount > 3) NetTranCount = 0;
  }
  const int r = net_fd_select(0);
  if (r == 1) {
    NetConfig::Net_DM_OK = 1;
    PostText(kMsgLinkState, "NETWORK_CONNECT");
  } else {
    NetConfig::Net_DM_OK = 0;
    PostText(kMsgLinkState, "NETWORK_NOT_CONNECT");
    if (r == -2) NetConfig::SetWifiStatusToRemove();
  }
}

void NetThread::_CloseKeptSocket() {
  // The descriptor is forgotten with the close, so a later close cannot hit
  // a socket that reused its number.
  const int fd = socket_connect_attribute.exchange(-1);
  if (fd >= 0) NetConfig::SocketClose(fd, NetConfig::GetLockSocketMode());
}

void NetThread::_KeptLinkFailed() {
  NetConfig::SetNetStatusToDown();
  socket_transmit_status = 1;
  NetConfig::Net_SocketStatus = 0;
  socket_connect_status = 0;
  NetConfig::Net_SocketCreateSW = 0;
  _CloseKeptSocket();
}

void NetThread::_KeepLink() {
  NetConfig::EnterLockSocketMode();
  const int latched = NetConfig::GetLockSocketMode();
  if (NetConfig::GetNetworkStatus() != 0) {
    NetConfig::SetWifiStatusToRemove();
    NetConfig::SetNetStatusToDown();
    NetConfig::Net_SocketStatus = 0;
    socket_connect_status = 0;
    NetConfig::Net_SocketCreateSW = 0;
    socket_transmit_status = 0;
    _CloseKeptSocket();
    return;
  }
  socket_transmit_status = 1;
  if (latched == 2) PostText(kMsgWifiIcon, "add");

  if (NetConfig::Net_SocketCreateSW == 0) {
    NetConfig::Net_SocketCreateSW = 1;
    if (NetConfig::Net_SocketStatus == 1) {
      NetConfig::Net_SocketStatus = 0;
      _CloseKeptSocket();
    }
    const std::string server = NetConfig::GetDMIPSet();
    if (NetConfig::SetServerIP(server.c_str(), NetConfig::GetDMPort(), latched) == -1) {
      NetConfig::Net_SocketCreateSW = 0;
      // Nothing else will lower it: the clock would poll this link no more.
      socket_transmit_status = 0;
      return;
    }
    const int fd = NetConfig::SocketCreate(2, 1, 0, latched);
    if (fd < 0) {
      NetConfig::Net_SocketCreateSW = 0;
      _KeptLinkFailed();
      return;
    }
    socket_connect_attribute = fd;
    NetConfig::Net_SocketStatus = 1;
    if (NetConfig::SocketSetOpt(fd, 20, 2, latched) != 0) {
      _KeptLinkFailed();
      return;
    }
    if (NetConfig::SocketConnect(fd, latched) < 0) {
      NetConfig::DMS_Status = 0;
      _KeptLinkFailed();
      return;
    }
    NetConfig::DMS_Status = 1;
    if (NetConfig::SendHeartPack(fd) < 0) {
      _KeptLinkFailed();
      return;
    }
    if (NetConfig::GetSocketProtocol() == 1) {
      function::SetUIParameter::UpdateXMLFunction();
      function::SetUIParameter::SendCMDFromInstrumentPro();
    } else {
      socket_connect_status = 1;
    }
    socket_transmit_status = 0;
    NetConfig::SetNetStatusToUp();
    return;
  }

  if (NetConfig::GetWifiModuleName() == "RS9110" && NetConfig::DMS_Status == 0) {
    _KeptLinkFailed();
    return;
  }
  if (NetConfig::SendHeartPack(socket_connect_attribute) < 0) {
    NetConfig::SetNetStatusToDown();
    _CloseKeptSocket();
    NetConfig::DMS_Status = 0;
    socket_connect_status = 0;
    NetConfig::Net_SocketCreateSW = 0;
    socket_transmit_status = 0;
    return;
  }
  socket_transmit_status = 0;
  socket_connect_status = 1;
  NetConfig::SetNetStatusToUp();
}

void NetThread::_ReceivePoll() {
  if (NetConfig::GetSocketMode() == 2 && NetConfig::IsRS9113()) {
    NetConfig::WifiDriverTask();
    ::usleep(100);
    if (socket_tmp_buff[0] == 0) {
      socket_recv_status = 0;
      socket_transmit_status = 0;
      return;
    }
  } else {
    const int fd = socket_connect_attribute;
    int n = -1;
    if (fd >= 0) {
      n = NetConfig::GetSocketMode() == 2 ? NetConfig::SocketRecv_wifi(fd, socket_tmp_buff, 1000, 0, 1)
                                          : NetConfig::SocketRecv(fd, socket_tmp_buff, 1000, 0, 1);
    }
    if (n < 1) {
      socket_recv_status = 0;
      socket_transmit_status = 0;
      return;
    }
    socket_tmp_buff[n > 1000 ? 1000 : n] = 0;
  }
  socket_tmp_buff[1000] = 0;
  socket_recv_status = 1;
  ReceiveHandleEvent(socket_tmp_buff);
  std::memset(socket_tmp_buff, 0, 1000);
  socket_recv_status = 0;
  socket_transmit_status = 0;
}

// ---------------------------------------------------------------------------
// Records

int NetThread::DataSendToDM(std::string request, int mode) {
  int kind = -1;
  std::string accession;
  ParseRequest(request, kind, accession);

  int type = 0;
  int autoBit = 0;
  YOZ::CYozSingleton<SampleReportAutoPack>::Instance()->GetNumericalNodeValue<int>("ROOT|DATA|Type", type);
  SampleData* sample = YOZ::CYozSingleton<SampleData>::Instance();
  sample->GetNumericalNodeValue<int>("Accession|AutoUpdateBit", autoBit);

  if (mode == 2) PostText(kMsgOpenWaitBox, "TransWait");

  int result = -1;
  if (kind < 0) {
    // Refused above; nothing is exported.
  } else if (autoBit == 1) {
    // The server's pending request decides the store, whatever was asked.
    database::DataAbstract* store = StoreOf(KindOfServerType(type));
    if (store != nullptr) result = store->data_export(accession, 0);
    sample->LockedSave(true);
    sample->SetNumericalNodeValue<int>("Accession|AutoUpdateBit", 0);
    sample->LockedSave(false);
    sample->SaveFile();
  } else {
    database::DataAbstract* store = StoreOf(kind);
    if (store != nullptr) result = store->data_export(accession, 0);
    else std::fprintf(stderr, "network: export request of kind %d has no store\n", kind);
  }
  ReportResult(result);
  return 0;
}

int NetThread::DataSendToHL7(std::string request) {
  int kind = -1;
  std::string accession;
  ParseRequest(request, kind, accession);
  database::DataAbstract* store = StoreOf(kind);
  int result = -1;
  if (store != nullptr) result = store->data_export_HL7(accession);
  else std::fprintf(stderr, "network: export request of kind %d has no store\n", kind);
  ReportResult(result);
  return 0;
}

namespace {

NetThread::ServiceExport g_serviceExport = nullptr;

// One step of the backup's move on the disk: true when the line ran and
// ended well (on the instrument the command service tells only that it ran).
bool Step(const std::string& line) {
  const host::CommandOutcome o = host::CommandSeam::Execute(line);
  return o.answered && o.status == 0;
}

// Something other than `except` in the folder (a step that copies it must
// then succeed; with nothing there it has nothing to copy).
bool Holds(const std::string& folder, const std::string& except = "") {
  for (const std::string& name : host::ListDir(folder))
    if (name != except) return true;
  return false;
}

// The stores of the backup screen's choices, by byte.
database::DataAbstract* BackupStoreOf(int byte) {
  switch (byte) {
    case 0: return ui::DatabaseUI::PDDB;
    case 1: return ui::DatabaseUI::CDB;
    case 2: return ui::DatabaseUI::PCPD;
    case 3: return ui::DatabaseUI::LCDB;
    case 4: return ui::DatabaseUI::SDB;
    default: return nullptr;
  }
}

// The table of each of the first five choices: what the backup must hold
// before the database menu may offer to delete it.
const char* const kBackupTable[] = {"PatientMeasureDB", "CalverDB", "ProficiencyMeasureDB", "LiquidCtlDB",
                                    "SimulatorDB"};

int BackupOne(database::DataAbstract* store, const char* what) {
  const int r = store != nullptr ? store->data_export("ALL", 2) : -1;
  std::fprintf(stderr, "network: backup of %s: %s\n", what, r == 0 ? "done" : "failed");
  return r;
}

// The entry's own status, links not followed.
bool Lstat(const std::string& logical, struct stat* st) {
  std::string path;
  return host::ResolveChecked(logical, &path) && !path.empty() && ::lstat(path.c_str(), st) == 0;
}

// What the disk's backup folders hold before a backup: each file's size and
// time of change, by path (folders with size -1).
struct Seen {
  off_t size;
  struct timespec changed;
};
using DiskFiles = std::map<std::string, Seen>;

void Survey(const std::string& path, DiskFiles* files) {
  struct stat st {};
  if (!Lstat(path, &st)) return;
  if (S_ISDIR(st.st_mode)) {
    (*files)[path] = Seen{-1, {}};
    for (const std::string& name : host::ListDir(path)) Survey(path + "/" + name, files);
  } else if (S_ISREG(st.st_mode)) {
    (*files)[path] = Seen{st.st_size, st.st_mtim};
  }
}

// A failed backup takes off the disk what it wrote there (archives cut short,
// files left empty by a full disk): files new or changed since the survey, then
// the folders it made once they are empty. What was there before stays.
void Unwrite(const std::string& path, const DiskFiles& before) {
  struct stat st {};
  if (!Lstat(path, &st)) return;
  const auto was = before.find(path);
  if (S_ISDIR(st.st_mode)) {
    for (const std::string& name : host::ListDir(path)) Unwrite(path + "/" + name, before);
    if (was == before.end() && host::ListDir(path).empty()) host::RemovePath(path, false);
  } else if (S_ISREG(st.st_mode)) {
    if (was == before.end() || was->second.size != st.st_size || was->second.changed.tv_sec != st.st_mtim.tv_sec ||
        was->second.changed.tv_nsec != st.st_mtim.tv_nsec)
      host::Unlink(path);
  }
}

// A system ID that may become a folder name: 1 to 30 letters, digits or '-'.
bool PathSafeId(const std::string& id) {
  if (id.empty() || id.size() > 30) return false;
  for (unsigned char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

}  // namespace

void NetThread::SetServiceExport(ServiceExport fn) { g_serviceExport = fn; }

int NetThread::DataSendToUSB(std::string request) {
  int kind = -1;
  std::string accession;
  ParseRequest(request, kind, accession);
  database::DataAbstract* store = StoreOf(kind);
  const int r = store != nullptr ? store->data_export(accession, 1) : -1;
  if (r == 0)
    PostText(kMsgWaitDone, "ExportFileOK");
  else
    PostText(kMsgWaitFailed, "ErrorExportFile");
  YOZ::CYozMessageCenter::SendMessage(172);
  return 0;
}

int NetThread::DataBackUp(char* selection) {
  std::string id;
  if (!YOZ::CYozSingleton<SysSetup>::Instance()->GetStringNodeValue("SystemInfor|SystemID", id)) id.clear();
  // The ID names folders on the disk: anything else is refused before a
  // path is made from it.
  if (selection == nullptr || !PathSafeId(id)) {
    std::fprintf(stderr, "network: backup refused: the system ID cannot name a folder\n");
    PostText(kMsgWaitFailed, "BackUpErr");
    PostText(292, "fail");
    return 0;
  }
  static const char* const kWhat[] = {"patient samples", "calibration verification", "proficiency tests",
                                      "liquid QC", "simulator checks"};
  const std::string staged = "/mnt/usb/POCT/Backup/";
  DiskFiles before;
  Survey("/mnt/usb/POCT", &before);
  Survey("/mnt/usb/q73Vet", &before);
  int r = -1;
  bool whole = true;  // every store of choices 0 to 4 backed up all of its records
  std::vector<std::pair<std::string, std::vector<std::string>>> archives;  // table, archives staged
  for (int i = 0; i < 6; ++i) {
    if (selection[i] != 1) continue;
    if (i < 5) {
      // Every record, whatever search a list screen left in force: the
      // records may be deleted after it.
      database::DataAbstract::WholeTableExport all;
      r = BackupOne(BackupStoreOf(i), kWhat[i]);
      if (r != 0) whole = false;
      archives.emplace_back(kBackupTable[i], all.archives());
    } else {
      // Each log's archives are read back as a store's are; the service
      // data must land too.
      r = 0;
      struct Log {
        database::DataAbstract* store;
        const char* table;
        const char* what;
      };
      const Log logs[] = {{ui::DatabaseUI::ERRDB, "ErrorDB", "error log"}, {ui::DatabaseUI::NDB, "NoteDB", "event log"}};
      for (const Log& log : logs) {
        database::DataAbstract::WholeTableExport all;
        if (BackupOne(log.store, log.what) != 0) r = -1;
        if (database::DataAbstract::Query_DB_Row(log.table) > 0) archives.emplace_back(log.table, all.archives());
      }
      if (g_serviceExport != nullptr && !g_serviceExport()) {
        std::fprintf(stderr, "network: backup of the service data: failed\n");
        r = -1;
      }
      if (r != 0) whole = false;
    }
    if (r == -1) break;
    if (!host::Exists("/dev/usb")) {
      r = -1;
      break;
    }
  }
  // The move runs after a failed store too, so what was backed up reaches the
  // system ID's folder; a step that fails ends it, and nothing staged is
  // removed after a copy that did not land (a failed backup is taken off the
  // disk whole at the end).
  const std::string base = "/mnt/usb/q73Vet/" + id;
  bool moved = Step("mkdir -p " + base + "/Database/") && Step("mkdir -p " + base + "/SystemData/");
  if (moved) {
    const bool service = Holds(staged + "q73VetData");
    moved = Step("cp -rf /mnt/usb/POCT/Backup/q73VetData/*  " + base + "/SystemData/") || !service;
  }
  if (moved) {
    const bool records = Holds("/mnt/usb/POCT/Backup", "q73VetData");
    moved = Step("rm -rf /mnt/usb/POCT/Backup/q73VetData;  cp -rf /mnt/usb/POCT/Backup/*  " + base + "/Database/") ||
            !records;
  }
  moved = moved && Step("rm -rf /mnt/usb/POCT/Backup");
  if (moved && host::IsDir("/mnt/usb/POCT") && host::ListDir("/mnt/usb/POCT").empty())
    moved = Step("rm -rf /mnt/usb/POCT ");
  if (moved && selection[5] == 1) {
    moved = Step("mkdir -p " + base + "/SystemData/CaliNote/") &&
            Step("cp  /home/quvo/data/SampleData.xml   " + base + "/SystemData/CaliNote/");
  }
  // Read back from where the archives now lie: each chosen table's records
  // must all be there.
  bool held = moved;
  for (const auto& t : archives) {
    if (!held) break;
    std::vector<std::string> onDisk;
    for (const std::string& a : t.second) {
      if (a.compare(0, staged.size(), staged) != 0) held = false;
      else onDisk.push_back(base + "/Database/" + a.substr(staged.size()));
    }
    held = held && database::DataAbstract::ArchivesHoldTable(t.first, onDisk);
  }
  if (r == 0 && !(whole && held)) {
    std::fprintf(stderr, "network: backup %s\n",
                 !whole ? "incomplete: a store failed" : !moved ? "not moved whole on the disk" : "not read back whole");
    r = -1;
  }
  if (r == 0) {
    YOZ::CYozMessageCenter::SendMessage(309);
    PostText(292, "ok");
  } else {
    Unwrite("/mnt/usb/POCT", before);
    Unwrite("/mnt/usb/q73Vet", before);
    PostText(kMsgWaitFailed, "BackUpErr");
    PostText(292, "fail");
  }
  return 0;
}
