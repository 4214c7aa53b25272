// The record stores' side of the data-manager link: one file by the file
// transfer protocol on a connection of its own, or one HL7 message. Both run
// on the network thread, inside a store's export.
#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "DataAbstract.h"
#include "HostFile.h"
#include "NetConfig.h"
#include "NetThread.h"
#include "CYozMessageCenter.h"

namespace database {

namespace {

std::atomic<int> g_fileWait{5};
std::atomic<int> g_hl7Wait{50};

const int kChunk = 1000;
// Time-out arguments of the Wi-Fi receive (the module's own wait).
const int kWifiFileWait = 40;
const int kWifiHl7Wait = 50;

// Sends every byte, going on after a partial send.
bool SendAll(int fd, const char* data, int length) {
  int sent = 0;
  while (sent < length) {
    int n = NetConfig::SocketSend(fd, data + sent, length - sent, 0);
    if (n <= 0) return false;
    sent += n;
  }
  return true;
}

// Reads the fixed-length reply token: until its length has arrived, the
// wait ends or the bytes so far cannot be the token, so a token split over
// two segments still counts. 1 the token, 0 a wrong reply, -1 nothing came.
int ExpectToken(int fd, const char* token) {
  const int want = static_cast<int>(std::strlen(token));
  char buffer[16] = {0};
  int got = 0;
  while (got < want) {
    int n = NetConfig::SocketRecv(fd, buffer + got, want - got, 0, kWifiFileWait);
    if (n <= 0) break;
    if (std::memcmp(buffer + got, token + got, static_cast<size_t>(n)) != 0) return 0;
    got += n;
  }
  if (got == 0) return -1;
  return got == want ? 1 : 0;
}

}  // namespace

namespace {
std::mutex g_holdLock;
int g_holds = 0;
}  // namespace

// Raised while a transfer runs, so the clock posts no receive poll and no
// kept-open link check meanwhile. Lowered when the last hold ends, success
// included: a flag left raised would stop the kept-open link from ever being
// polled again.
DataAbstract::TransferHold::TransferHold() {
  std::lock_guard<std::mutex> lock(g_holdLock);
  ++g_holds;
  socket_recv_status = 1;
  socket_transmit_status = 1;
}

DataAbstract::TransferHold::~TransferHold() {
  std::lock_guard<std::mutex> lock(g_holdLock);
  if (--g_holds > 0) return;
  g_holds = 0;
  socket_recv_status = 0;
  socket_transmit_status = 0;
}

void DataAbstract::SetTransferWaits(int fileSeconds, int hl7Seconds) {
  g_fileWait = fileSeconds;
  g_hl7Wait = hl7Seconds;
}

int DataAbstract::export_trans(std::string path, FLAG_IS_DATA_COMPRESSED flag) {
  TransferHold flags;
  int fd = -1;
  FILE* file = nullptr;
  auto finish = [&](int result) {
    if (file != nullptr) std::fclose(file);
    if (fd >= 0) NetConfig::SocketClose(fd);
    // A failed transfer is redone from a new archive; none is kept.
    if (flag != IS_DATA_KEEP) host::Unlink(path);
    return result;
  };
  if (NetConfig::Net_DM_OK == 0) return finish(-4);
  // One open for the size and the chunks: the archive is read once.
  file = host::Fopen(path, "rb");
  if (file == nullptr) return finish(-1);
  struct stat st;
  if (::fstat(fileno(file), &st) != 0 || st.st_size > INT_MAX) return finish(-1);
  const int length = static_cast<int>(st.st_size);

  const std::string server = NetConfig::GetDMIPSet();
  if (NetConfig::SetServerIP(server.c_str(), NetConfig::GetDMPort()) != 0) return finish(-2);
  fd = NetConfig::SocketCreate(2, 1, 0);
  if (fd < 0) {
    fd = -1;
    return finish(-3);
  }
  NetConfig::SocketSetOpt(fd, 20, g_fileWait);
  if (NetConfig::SocketConnect(fd) < 0) return finish(-4);

  std::string announcement = std::to_string(length);
  if (flag != IS_DATA_COMPRESSED) announcement = "UNCOMPRESSED" + announcement;
  if (!SendAll(fd, announcement.data(), static_cast<int>(announcement.size()))) return finish(-1);
  if (ExpectToken(fd, "START") != 1) return finish(-1);

  const bool wifi = NetConfig::GetSocketMode() == 2;
  char chunk[kChunk];
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, file);
    if (got == 0) break;
    if (!SendAll(fd, chunk, static_cast<int>(got))) return finish(-1);
    const int reply = ExpectToken(fd, "CONTINUE");
    if (reply == 1) continue;
    // The module's receive may miss an answer; the transfer goes on.
    if (reply == -1 && wifi) continue;
    return finish(-1);
  }
  if (ExpectToken(fd, "SUCCESS") != 1) return finish(-1);
  return finish(0);
}

namespace {

// Bytes of an HL7 answer read while looking for the frame's end.
const size_t kHl7ReplyBound = 4096;

// True when the answer is an HL7 acknowledgement whose MSA-1 is an error or
// a rejection (AE, AR, CE, CR).
bool Hl7ReplyRefuses(const std::string& answer) {
  for (size_t at = answer.find("MSA"); at != std::string::npos; at = answer.find("MSA", at + 1)) {
    const bool segmentStart = at == 0 || answer[at - 1] == '\r' || answer[at - 1] == '\n' || answer[at - 1] == 0x0B;
    if (!segmentStart || at + 4 > answer.size()) continue;
    const char sep = answer[at + 3];
    const size_t from = at + 4;
    size_t end = from;
    while (end < answer.size() && answer[end] != sep && answer[end] != '^' && answer[end] != '\r' &&
           answer[end] != '\n' && answer[end] != 0x1C)
      ++end;
    const std::string code = answer.substr(from, end - from);
    return code == "AE" || code == "AR" || code == "CE" || code == "CR";
  }
  return false;
}

}  // namespace

int DataAbstract::export_trans_HL7(const char* message, int& length) {
  TransferHold flags;
  const bool kept = NetConfig::GetSocketConnectType() == 1;
  const bool wifi = NetConfig::GetSocketMode() == 2;
  int fd = -1;
  auto fail = [&](int result) {
    if (!kept && fd >= 0) NetConfig::SocketClose(fd);
    socket_connect_status = 0;
    return result;
  };
  if (kept) {
    if (length < 1 || message == nullptr) return fail(-1);
    fd = socket_connect_attribute;
    if (fd < 0) return fail(-3);
    if (socket_connect_status == 0) return fail(-4);
    NetConfig::SocketSetOpt(fd, 20, g_hl7Wait);
  } else {
    const std::string server = NetConfig::GetDMIPSet();
    if (NetConfig::SetServerIP(server.c_str(), NetConfig::GetDMPort()) != 0) return fail(-2);
    fd = NetConfig::SocketCreate(2, 1, 0);
    if (fd < 0) {
      fd = -1;
      return fail(-3);
    }
    NetConfig::SocketSetOpt(fd, 20, g_hl7Wait);
    if (NetConfig::SocketConnect(fd) < 0) return fail(-4);
  }

  static const char kStart[1] = {0x0B};
  static const char kEnd[2] = {0x1C, 0x0D};
  char reply[100];
  bool ok = SendAll(fd, kStart, 1) && (length < 1 || SendAll(fd, message, length)) && SendAll(fd, kEnd, 2);
  std::string answer;
  if (ok) {
    int got = NetConfig::SocketRecv(fd, reply, sizeof reply, 0, kWifiHl7Wait);
    ok = got >= 1;
    if (ok) answer.assign(reply, static_cast<size_t>(got));
    // The rest of the answer up to the frame's end, within a bound: a reply
    // that stops short is still an answer.
    while (ok && answer.find("\x1c\x0d") == std::string::npos && answer.size() < kHl7ReplyBound) {
      got = NetConfig::SocketRecv(fd, reply, sizeof reply, 0, kWifiHl7Wait);
      if (got < 1) break;
      answer.append(reply, static_cast<size_t>(got));
    }
  }
  if (!ok) {
    if (kept && wifi) {
      // The network thread builds the kept-open connection again.
      NetConfig::Net_SocketCreateSW = 0;
      NetThread::NetTranCount = 0;
      static const char kDown[] = "NETWORK_NOT_CONNECT";
      YOZ::CYozMessageCenter::SendMessage(293, sizeof kDown, kDown);
    }
    return fail(-1);
  }
  if (!kept) NetConfig::SocketClose(fd);
  // The link works; the peer refused the message.
  if (Hl7ReplyRefuses(answer)) return -1;
  return 0;
}

}  // namespace database
