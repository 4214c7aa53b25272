// The data-manager link as the record stores use it: one file by the file
// transfer protocol on a connection of its own, or one HL7 message, the link
// flags a transfer holds and the kept-open connection a paged export closes.
// Both transfers run on the network thread, inside a store's export.
#include "NetRecordTransfer.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "HostFile.h"
#include "NetConfig.h"
#include "NetThread.h"
#include "CYozMessageCenter.h"

using database::DataAbstract;
using database::FLAG_IS_DATA_COMPRESSED;
using database::IS_DATA_COMPRESSED;
using database::IS_DATA_KEEP;

namespace {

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

// The transfer flags, raised while a store's transfer holds them.
void HoldFlags(bool raised) {
  socket_recv_status = raised ? 1 : 0;
  socket_transmit_status = raised ? 1 : 0;
}

bool LinkUp() { return NetConfig::Net_DM_OK != 0; }

// The kept-open connection closed and marked down, as before a paged export.
bool DropKeptConnection() {
  if (NetConfig::GetSocketConnectType() != 1) return false;
  const int fd = socket_connect_attribute;
  if (fd >= 0) NetConfig::SocketClose(fd);
  socket_connect_attribute = -1;
  socket_connect_status = 0;
  NetConfig::Net_SocketStatus = 0;
  return true;
}

int SendFile(const std::string& path, FLAG_IS_DATA_COMPRESSED flag, int fileWait) {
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
  NetConfig::SocketSetOpt(fd, 20, fileWait);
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

// Bytes of an HL7 answer read while looking for the frame's end.
const size_t kHl7ReplyBound = 4096;

bool SegmentStart(const std::string& text, size_t at) {
  return at == 0 || text[at - 1] == '\r' || text[at - 1] == '\n' || text[at - 1] == 0x0B;
}

// Field n (1 = the first after the name) of the first segment named tag that
// starts a segment; found false when there is none.
std::string FieldOf(const std::string& text, const char* tag, int n, bool* found = nullptr) {
  if (found) *found = false;
  for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
    if (!SegmentStart(text, at) || at + 4 > text.size()) continue;
    if (found) *found = true;
    const char sep = text[at + 3];
    size_t from = at + 4;
    for (int field = 1; field < n; ++field) {
      while (from < text.size() && text[from] != sep && text[from] != '\r' && text[from] != '\n' &&
             text[from] != 0x1C)
        ++from;
      if (from >= text.size() || text[from] != sep) return std::string();
      ++from;
    }
    size_t end = from;
    while (end < text.size() && text[end] != sep && text[end] != '^' && text[end] != '\r' && text[end] != '\n' &&
           text[end] != 0x1C)
      ++end;
    return text.substr(from, end - from);
  }
  return std::string();
}

// The message control ID a message carries (MSH-10; MSH-1 is the separator
// itself, so it is the ninth field after the name).
std::string ControlIdOf(const std::string& message) { return FieldOf(message, "MSH", 9); }

// True only for an acceptance: an acknowledgement whose MSA-1 is AA or CA,
// or, with no MSA segment, the bare acknowledgement the data manager answers
// with (the byte 0x06 or the text "ACK", framed or not). A refusal, a NAK, an
// empty or unknown code and any other text leave the result undelivered.
bool Hl7ReplyAccepts(const std::string& answer) {
  bool found = false;
  const std::string code = FieldOf(answer, "MSA", 1, &found);
  if (found) return code == "AA" || code == "CA";
  std::string body = answer;
  if (!body.empty() && body.front() == 0x0B) body.erase(0, 1);
  if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\x1c\x0d") == 0) body.erase(body.size() - 2);
  while (!body.empty() && (body.back() == '\r' || body.back() == '\n')) body.pop_back();
  return body == "\x06" || body == "ACK";
}

// An acknowledgement of some other message: its MSA-2 names another ID.
bool AcknowledgesAnother(const std::string& answer, const std::string& ours) {
  bool found = false;
  const std::string id = FieldOf(answer, "MSA", 2, &found);
  return found && !ours.empty() && !id.empty() && id != ours;
}

// The length of the first whole answer at the front of pending, 0 when none
// is whole yet: a frame up to its end 0x1C 0x0D, the acknowledgement byte
// alone, or an unframed message whose acknowledgement segment has ended.
size_t WholeAnswer(const std::string& pending) {
  const size_t end = pending.find("\x1c\x0d");
  if (end != std::string::npos) return end + 2;
  if (pending.size() == 1 && (pending[0] == 0x06 || pending[0] == 0x15)) return 1;
  if (pending.find('\x0b') != std::string::npos) return 0;  // a frame still coming
  for (size_t at = pending.find("MSA"); at != std::string::npos; at = pending.find("MSA", at + 1)) {
    if (!SegmentStart(pending, at)) continue;
    const size_t close = pending.find_first_of("\r\n", at);
    if (close != std::string::npos && close + 1 == pending.size()) return pending.size();
  }
  return 0;
}

int SendHl7(const char* message, int length, int hl7Wait, int quietMs) {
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
    NetConfig::SocketSetOpt(fd, 20, hl7Wait);
  } else {
    const std::string server = NetConfig::GetDMIPSet();
    if (NetConfig::SetServerIP(server.c_str(), NetConfig::GetDMPort()) != 0) return fail(-2);
    fd = NetConfig::SocketCreate(2, 1, 0);
    if (fd < 0) {
      fd = -1;
      return fail(-3);
    }
    NetConfig::SocketSetOpt(fd, 20, hl7Wait);
    if (NetConfig::SocketConnect(fd) < 0) return fail(-4);
  }

  static const char kStart[1] = {0x0B};
  static const char kEnd[2] = {0x1C, 0x0D};
  bool ok = SendAll(fd, kStart, 1) && (length < 1 || SendAll(fd, message, length)) && SendAll(fd, kEnd, 2);
  const std::string ours = length > 0 ? ControlIdOf(std::string(message, static_cast<size_t>(length))) : std::string();
  // The answer is taken as soon as it is whole, or once it pauses: a peer
  // that leaves out the frame's end and keeps the connection open must not
  // hold the thread for the whole wait. Another message's acknowledgement is
  // passed over.
  std::string answer, pending;
  size_t read = 0;
  bool answered = false;
  while (ok && !answered) {
    size_t whole;
    while (!answered && (whole = WholeAnswer(pending)) > 0) {
      const std::string one = pending.substr(0, whole);
      pending.erase(0, whole);
      if (AcknowledgesAnother(one, ours)) continue;
      answer = one;
      answered = true;
    }
    if (answered) break;
    const bool begun = !pending.empty();
    int got = 0;
    if (read < kHl7ReplyBound && (!begun || NetConfig::SocketWaitReadable(fd, quietMs) == 1)) {
      char reply[100];
      got = NetConfig::SocketRecv(fd, reply, sizeof reply, 0, begun ? 1 : kWifiHl7Wait);
      if (got > 0) {
        pending.append(reply, static_cast<size_t>(got));
        read += static_cast<size_t>(got);
        continue;
      }
    }
    // Silence, a close or the bound: what has come is the answer, if any.
    if (!begun || AcknowledgesAnother(pending, ours)) {
      ok = false;
      break;
    }
    answer = pending;
    answered = true;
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
  // The link works; the peer did not accept the message.
  if (!Hl7ReplyAccepts(answer)) return -1;
  return 0;
}

}  // namespace

DataAbstract::DataManagerLink RecordTransferLink() {
  DataAbstract::DataManagerLink link;
  link.up = LinkUp;
  link.sendFile = SendFile;
  link.sendHl7 = SendHl7;
  link.hold = HoldFlags;
  link.dropKept = DropKeptConnection;
  return link;
}
