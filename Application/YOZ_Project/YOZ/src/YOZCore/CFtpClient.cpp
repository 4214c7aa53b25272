/*
 * Downloads a file over FTP in passive mode, driven by the server's replies. Each complete reply
 * in the receive queue is judged by the current state, and the expected code sends the next
 * command: USER, PASS, CWD, TYPE I, SIZE, PASV, RETR. The file itself comes over a second
 * connection and is copied while the 125 or 150 reply is being handled, so that thread is busy
 * until the copy ends. Progress, completion and errors go out through CYozMessageCenter. The host,
 * login, folder, file name and local file must be set before the steps that use them.
 */
#include "CFtpClient.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include "CYozMessageCenter.h"
#include "HostFile.h"

namespace YOZ {

namespace {

const unsigned int kQueueBytes = 8192;

// A line break inside an argument would end the command early and make the server read the rest as
// another command.
bool HasLineBreak(char const* text) { return text != nullptr && std::strpbrk(text, "\r\n") != nullptr; }

// Replaces a kept text, wiping the old one first: it may be the password.
bool Keep(char** slot, char const* text) {
  // A refused text leaves the old value in place. Null is accepted and clears the slot, which the
  // destructor uses to wipe everything.
  if (HasLineBreak(text)) return false;
  if (*slot != nullptr) {
    std::memset(*slot, 0, std::strlen(*slot));
    std::free(*slot);
    *slot = nullptr;
  }
  if (text != nullptr) {
    *slot = ::strdup(text);
    if (*slot == nullptr) return false;
  }
  return true;
}

// Length of the first complete reply in `text` (its last line included), or 0
// when it is not complete yet. A multi-line reply runs from "ddd-" to the line
// that starts with the same code and a blank.
size_t ReplyLength(char const* text, size_t length) {
  // For "220-Hi\r\n220 Ready\r\n" the dash marks a multi-line reply. The first line ends at 8
  // without a match; the second starts with "220 " and ends at 19, so 19 is returned. Without the
  // dash the first line end would decide.
  size_t lineStart = 0;
  bool multi = length >= 4 && text[3] == '-';
  while (lineStart < length) {
    char const* nl = static_cast<char const*>(std::memchr(text + lineStart, '\n', length - lineStart));
    if (nl == nullptr) return 0;
    size_t lineEnd = static_cast<size_t>(nl - text) + 1;
    if (!multi) return lineEnd;
    if (lineStart > 0 && lineEnd - lineStart >= 4 && std::memcmp(text + lineStart, text, 3) == 0 &&
        text[lineStart + 3] == ' ') {
      return lineEnd;
    }
    lineStart = lineEnd;
  }
  return 0;
}

}  // namespace

CFtpClient::CFtpClient()
    : CFdSocketClient(kQueueBytes),
      m_pHost(nullptr),
      m_pUser(nullptr),
      m_pPassword(nullptr),
      m_pDir(nullptr),
      m_pFile(nullptr),
      m_pLocalFile(nullptr),
      m_iDataPort(-1),
      m_iDataSocket(-1),
      m_iReceived(0),
      m_iFileSize(0),
      m_bTransferComplete(false) {
  std::memset(m_szCommand, 0, sizeof m_szCommand);
  std::memset(m_szReply, 0, sizeof m_szReply);
  m_uState = 0;
  SetState(FTP_CONNECT);
}

CFtpClient::~CFtpClient() {
  CloseDataSocket();
  CloseLocalFile();
  Keep(&m_pHost, nullptr);
  Keep(&m_pUser, nullptr);
  Keep(&m_pPassword, nullptr);
  Keep(&m_pDir, nullptr);
  Keep(&m_pFile, nullptr);
  std::memset(m_szCommand, 0, sizeof m_szCommand);
  if (m_iFd >= 0) FdClose();
}

// The name is kept besides the resolved address because _DataSocketOpen resolves it again for the
// data connection. Port 21 is the FTP control port.
bool CFtpClient::SetIP(char const* host) {
  if (host == nullptr || HasLineBreak(host)) return false;
  if (!Keep(&m_pHost, host)) return false;
  return SetServerIP(host, 21);
}

bool CFtpClient::SetUser(char const* user) { return Keep(&m_pUser, user); }
bool CFtpClient::SetPassword(char const* password) { return Keep(&m_pPassword, password); }
bool CFtpClient::SetFtpDir(char const* dir) { return Keep(&m_pDir, dir); }
bool CFtpClient::SetFtpFile(char const* file) { return Keep(&m_pFile, file); }

// Needed before each transfer, as _FileTransfer closes the file when it ends. Opening with "wb"
// empties the file, and the count of received bytes starts again from its position, 0.
bool CFtpClient::SetLocalFile(char const* path) {
  if (path == nullptr) return false;
  CloseLocalFile();
  m_pLocalFile = host::Fopen(path, "wb");
  if (m_pLocalFile == nullptr) return false;
  long pos = std::ftell(m_pLocalFile);
  m_iReceived = pos > 0 ? static_cast<int>(pos) : 0;
  return true;
}

int CFtpClient::_FtpCmdWrite(char const* command, char const* argument) {
  if (command == nullptr || HasLineBreak(command) || HasLineBreak(argument)) return -1;
  std::memset(m_szCommand, 0, sizeof m_szCommand);
  int n = argument != nullptr ? std::snprintf(m_szCommand, kCommandBytes + 1, "%s %s", command, argument)
                              : std::snprintf(m_szCommand, kCommandBytes + 1, "%s", command);
  // A cut line would send another command than the one meant.
  if (n < 0 || static_cast<unsigned>(n) > kCommandBytes) {
    std::memset(m_szCommand, 0, sizeof m_szCommand);
    return -1;
  }
  // n excludes the terminating NUL and is at most kCommandBytes, so m_szCommand must hold at least
  // kCommandBytes + 2 bytes. "USER bob" gives n = 8: CR and LF go to 8 and 9, and 10 bytes are
  // sent.
  m_szCommand[n] = '\r';
  m_szCommand[n + 1] = '\n';
  int sent = FdWrite(m_szCommand, static_cast<unsigned>(n + 2));
  // The line may carry the password: it does not stay in memory.
  std::memset(m_szCommand, 0, sizeof m_szCommand);
  return sent;
}

// Returns -1 while no complete reply is held, 0 for text that does not start like a reply code,
// else the code. The length is measured on a copy from ReadTry, and then just that many bytes are
// taken with Read, so a following reply stays queued.
int CFtpClient::_FtpCmdRead() {
  std::memset(m_szReply, 0, sizeof m_szReply);
  char peek[kReplyBytes];
  int held = m_objRecvQueue.ReadTry(peek, kReplyBytes);
  if (held <= 0) return -1;
  size_t take = ReplyLength(peek, static_cast<size_t>(held));
  if (take == 0) {
    // No end of line yet: wait for the rest, unless the reply cannot fit.
    if (static_cast<unsigned>(held) < kReplyBytes) return -1;
    // A full buffer without a reply end is taken as it is, since waiting for more could never
    // complete it.
    take = static_cast<size_t>(held);
  }
  if (take > kReplyBytes) take = kReplyBytes;
  int got = m_objRecvQueue.Read(m_szReply, static_cast<unsigned>(take));
  if (got <= 0) return -1;
  m_szReply[got] = '\0';
  if (got < 4 || m_szReply[0] < '0' || m_szReply[0] > '9') return 0;
  return static_cast<int>(std::strtol(m_szReply, nullptr, 10));
}

void CFtpClient::PostError(char const* text) {
  // The length counts the NUL, so the receiver gets a terminated string.
  CYozMessageCenter::SendMessage(kMsgError, static_cast<unsigned>(std::strlen(text) + 1), text);
}

bool CFtpClient::Send(int nextState, char const* command, char const* argument, char const* failText) {
  // The state moves before the command leaves: QUIT and a repeated SIZE are
  // sent from the caller's thread, and the server's reply may be handled on
  // the device-manager thread before the write returns.
  const int previous = GetState();
  SetState(nextState);
  if (_FtpCmdWrite(command, argument) < 0) {
    // Also reached when _FtpCmdWrite refuses a line, in which case nothing was sent. A refused
    // SIZE after TYPE, for example, puts the state back to FTP_TYPE.
    SetState(previous);
    PostError(failText);
    return false;
  }
  return true;
}

void CFtpClient::FdHandleEvent(int, void*) {
  // A receive may hold several replies (150 and 226 of a short file arrive
  // together); each is handled in turn.
  for (;;) {
    int code = _FtpCmdRead();
    if (code < 0) return;
    HandleReply(code);
  }
}

// The state names the command whose answer is awaited. An unexpected code posts an error and,
// apart from 426 after QUIT, leaves the state as it was. A text that was never set is sent as the
// bare command, because _FtpCmdWrite leaves out a null argument.
void CFtpClient::HandleReply(int code) {
  char const* error = nullptr;
  switch (GetState()) {
    case FTP_CONNECT:
      if (code == 220) Send(FTP_USER, "USER", m_pUser, "USER ERROR");
      else error = "CONNECT ERROR";
      break;
    case FTP_USER:
      if (code == 331) Send(FTP_PASS, "PASS", m_pPassword, "PASS ERROR");
      else error = "USER ERROR";
      break;
    case FTP_PASS:
      if (code == 230) Send(FTP_CWD, "CWD", m_pDir, "CWD ERROR");
      else error = "PASS ERROR";
      break;
    case FTP_CWD:
      if (code == 250) Send(FTP_TYPE, "TYPE I", nullptr, "TYPE ERROR");
      else error = "CWD ERROR";
      break;
    case FTP_TYPE:
      if (code == 200) Send(FTP_SIZE, "SIZE", m_pFile, "SIZE ERROR");
      else error = "TYPE ERROR";
      break;
    case FTP_SIZE:
      if (code == 213) {
        int size = 0;
        // The number follows the code and a blank, at offset 4: "213 1500" gives 1500. A missing
        // or negative number becomes 0, and the transfer loop then has nothing to fetch.
        if (std::sscanf(m_szReply + 4, "%d", &size) != 1 || size < 0) size = 0;
        m_iFileSize = size;
        Send(FTP_PASV, "PASV", nullptr, "PASV ERROR");
      } else {
        error = "SIZE ERROR";
      }
      break;
    case FTP_PASV:
      if (code == 227) {
        m_iDataPort = _CalcPort(m_szReply);
        CloseDataSocket();
        // In passive mode the client connects to the port the server announced, so this comes
        // before RETR. If it fails, RETR still goes out, and the transfer then breaks off at its
        // first read from the invalid socket.
        m_iDataSocket = _DataSocketOpen();
        m_bTransferComplete = false;
        Send(FTP_RETR, "RETR", m_pFile, "RETR ERROR");
      } else {
        error = "PASV ERROR";
      }
      break;
    case FTP_RETR:
      if (code == 125 || code == 150) {
        // Copies the whole file before returning; a 226 that arrives meanwhile is handled
        // afterwards, when the result is known.
        m_bTransferComplete = _FileTransfer();
      } else if (code == 226 && m_bTransferComplete) {
        SetState(FTP_CONNECT);
        CYozMessageCenter::SendMessage(kMsgDone, 0, nullptr);
      } else {
        // Also a 226 after a transfer that broke off: the file is not whole.
        error = "RETR ERROR";
      }
      break;
    case FTP_QUIT:
      // StopFtp closes the data connection first, so the next reply may belong to the cut transfer
      // (226 or 426) rather than to QUIT (221). Any of the three returns the state to FTP_CONNECT.
      if (code == 226 || code == 221) {
        SetState(FTP_CONNECT);
        CYozMessageCenter::SendMessage(kMsgDone, 0, nullptr);
      } else if (code == 426) {
        SetState(FTP_CONNECT);
        error = "Failure writing network stream";
      } else {
        error = "QUIT ERROR";
      }
      break;
    default:
      break;
  }
  if (error != nullptr) PostError(error);
}

// Asks for the file again without a new login, from SIZE onwards. It acts only in FTP_RETR, the
// state a failed transfer leaves behind; in other states it returns without a message.
void CFtpClient::GetFile() {
  if (GetState() != FTP_RETR) return;
  Send(FTP_SIZE, "SIZE", m_pFile, "SIZE ERROR");
}

void CFtpClient::StopFtp() {
  CloseDataSocket();
  Send(FTP_QUIT, "QUIT", nullptr, "QUIT ERROR");
}

// Skipping 8 characters keeps the code 227 from being read as the first number. Non-digits become
// blanks, and the last two of the six numbers form the port: "4,1" gives 4 * 256 + 1 = 1025. The
// first four, the address, are not used; the connection goes to m_pHost.
int CFtpClient::_CalcPort(char const* reply) {
  if (reply == nullptr || std::strlen(reply) < 9) return -1;
  char numbers[kReplyBytes + 1];
  std::strncpy(numbers, reply + 8, kReplyBytes);
  numbers[kReplyBytes] = '\0';
  for (char* p = numbers; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') *p = ' ';
  }
  unsigned v[6];
  if (std::sscanf(numbers, "%u %u %u %u %u %u", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) return -1;
  if (v[4] > 255 || v[5] > 255) return -1;
  return static_cast<int>(v[4] * 256 + v[5]);
}

int CFtpClient::_DataSocketOpen() {
  if (m_pHost == nullptr || m_iDataPort <= 0) return -1;
  struct addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct addrinfo* found = nullptr;
  if (::getaddrinfo(m_pHost, nullptr, &hints, &found) != 0 || found == nullptr) return -1;
  struct sockaddr_in addr;
  std::memcpy(&addr, found->ai_addr, sizeof addr);
  ::freeaddrinfo(found);
  addr.sin_port = htons(static_cast<uint16_t>(m_iDataPort));
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Returns the bytes received, 0 when the caller should try again (timeout or signal), or a
// negative value when the transfer cannot go on. The range check matters because FD_SET beyond
// FD_SETSIZE would write outside the set.
int CFtpClient::_DataSocketRead(char* buffer, int length) {
  if (m_iDataSocket < 0 || m_iDataSocket >= FD_SETSIZE) return -2;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(m_iDataSocket, &readable);
  struct timeval wait;
  wait.tv_sec = 3;
  wait.tv_usec = 500000;
  int ready = ::select(m_iDataSocket + 1, &readable, nullptr, nullptr, &wait);
  if (ready < 0) return errno == EINTR ? 0 : -2;
  if (ready == 0) return 0;
  int got = static_cast<int>(::recv(m_iDataSocket, buffer, static_cast<size_t>(length), 0));
  // Readable with nothing to read: the server closed the data connection
  // before the whole file came. Waiting on would spin here for ever.
  if (got == 0) return -3;
  return got;
}

bool CFtpClient::_FileTransfer() {
  bool whole = true;
  char buffer[1024];
  while (m_iReceived < m_iFileSize) {
    if (m_pLocalFile == nullptr) {
      whole = false;
      break;
    }
    // Never asks for more than the announced size: 1500 bytes are fetched with requests of at most
    // 1024 and then the remainder. The loop ends on the count, not on the server closing the
    // connection.
    int want = m_iFileSize - m_iReceived;
    if (want > static_cast<int>(sizeof buffer)) want = static_cast<int>(sizeof buffer);
    int got = _DataSocketRead(buffer, want);
    if (got < 0) {
      whole = false;
      break;
    }
    if (got == 0) continue;  // a stalled connection: wait another 3.5 s
    size_t written = std::fwrite(buffer, 1, static_cast<size_t>(got), m_pLocalFile);
    if (written < static_cast<size_t>(got)) {
      whole = false;
      break;
    }
    m_iReceived += got;
    _ReportProgress(m_iReceived, m_iFileSize);
  }
  // The local file is closed on every path, the broken ones too.
  if (m_pLocalFile != nullptr && std::fflush(m_pLocalFile) != 0) whole = false;
  // The flush is checked just before this because CloseLocalFile ignores the result of fclose, and
  // a full disk may show up only when the buffer is written out.
  CloseLocalFile();
  CloseDataSocket();
  return whole;
}

void CFtpClient::_ReportProgress(int received, int total) {
  // Calculated in double, since received * 100 would overflow an int above about 21 MB. A total
  // below 1 counts as 100 and avoids a division by zero; 512 of 2048 gives 25.
  int percent = total < 1 ? 100 : static_cast<int>(static_cast<double>(received) * 100.0 / total);
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  char byte = static_cast<char>(percent);
  CYozMessageCenter::SendMessage(kMsgProgress, 1, &byte);
}

// Resetting to -1 makes repeated calls harmless, as the transfer, StopFtp and the destructor may
// each close the same socket.
void CFtpClient::CloseDataSocket() {
  if (m_iDataSocket >= 0) ::close(m_iDataSocket);
  m_iDataSocket = -1;
}

void CFtpClient::CloseLocalFile() {
  if (m_pLocalFile != nullptr) std::fclose(m_pLocalFile);
  m_pLocalFile = nullptr;
}

}  // namespace YOZ
