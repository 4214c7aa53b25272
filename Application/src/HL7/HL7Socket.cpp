/*
 * Moves HL7 messages over TCP, as a listening server and as a client that keeps one connection or
 * opens one per message. Received bytes go first to the installed frame handler and then, on the
 * server and for client replies, to the parser. A client send counts as done once the peer's reply
 * decodes as an ACK. The facade at the end owns one server and one client, each behind its own
 * mutex. Stopping follows one pattern: set the stop flag, shut the descriptors down to wake
 * blocked threads, then join them outside the locks those threads take.
 */
#include "HL7Socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "CYozSingleton.h"
#include "HL7ErrorCode.h"
#include "HL7Item.h"
#include "XmlDocuments.h"
#include "YozShortcuts.h"

namespace {

// Guards g_Handler, which receive threads copy while another thread may be replacing it.
std::mutex g_HandlerMutex;
CHL7SocketBase::FrameHandler g_Handler;
std::atomic<bool> g_bPrintMessages{false};

using YOZ::shortcuts::Setup;

void Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Sends all n bytes unless the peer goes or the time-out strikes; the count sent.
// With more, the bytes wait for the next send: a frame leaves as one piece, for
// peers that read a frame in a single read.
long SendAll(int fd, const char* data, size_t n, bool more = false) {
  size_t sent = 0;
  while (sent < n) {
    // MSG_NOSIGNAL turns a send to a departed peer into an error return; without it SIGPIPE would
    // end the process by default.
    ssize_t r = ::send(fd, data + sent, n - sent, MSG_NOSIGNAL | (more ? MSG_MORE : 0));
    if (r < 0 && errno == EINTR) continue;
    // Gives -1 only if the first send failed outright. After a partial send the smaller count
    // comes back, so callers compare the result with the full size: 40 of 100 bytes sent gives 40.
    if (r <= 0) return sent == 0 && r < 0 ? -1 : static_cast<long>(sent);
    sent += static_cast<size_t>(r);
  }
  return static_cast<long>(sent);
}

ssize_t Receive(int fd, char* buffer, size_t n) {
  for (;;) {
    ssize_t r = ::recv(fd, buffer, n, 0);
    if (r < 0 && errno == EINTR) continue;
    return r;
  }
}

// Sets a send or receive limit, chosen by option. 2500 ms becomes 2 s and 500000 us; 0 ms gives a
// zero timeval, which the socket takes as no limit.
void ApplyTimeOut(int fd, int option, unsigned int milliseconds) {
  struct timeval tv;
  tv.tv_sec = milliseconds / 1000;
  tv.tv_usec = (milliseconds % 1000) * 1000;
  ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

// A dotted IPv4 address (any local address when null) and a decimal port.
bool MakeAddress(const char* address, long port, sockaddr_in& out) {
  // Cleared before the port check, because the client prints sin_port even when the address was
  // refused; for a port out of range it then prints 0.
  std::memset(&out, 0, sizeof out);
  out.sin_family = AF_INET;
  if (port < 0 || port > 65535) return false;
  out.sin_port = htons(static_cast<uint16_t>(port));
  if (address == nullptr) {
    out.sin_addr.s_addr = htonl(INADDR_ANY);
    return true;
  }
  // Takes numeric addresses only; a host name fails here, as no lookup is done.
  return ::inet_pton(AF_INET, address, &out.sin_addr) == 1;
}

// The fallback serves a null text only. Text without a leading number, or one too large for a
// long, gives -1, which MakeAddress refuses. The port range is checked there too: 70000 passes
// here and fails there.
long PortNumber(const char* text, long fallback) {
  if (text == nullptr) return fallback;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (end == text || errno != 0) return -1;
  return v;
}

}  // namespace

// ------------------------------------------------------------------- base

void CHL7SocketBase::SetFrameHandler(FrameHandler handler) {
  std::lock_guard<std::mutex> lock(g_HandlerMutex);
  g_Handler = std::move(handler);
}

void CHL7SocketBase::SetPrintMessages(bool on) { g_bPrintMessages = on; }
bool CHL7SocketBase::PrintMessages() { return g_bPrintMessages; }

void CHL7SocketBase::SendHL7Message(REC_DATA_SCT_MODE side, unsigned int length, char* text) {
  if (g_bPrintMessages) {
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
  }
  // The handler is copied under the lock and called outside it, so a slow handler does not block
  // other threads and a handler may itself call SetFrameHandler.
  FrameHandler handler;
  {
    std::lock_guard<std::mutex> lock(g_HandlerMutex);
    handler = g_Handler;
  }
  if (handler) handler(side, length, text);
}

// Null or empty means that side of the frame is absent. Senders and ReadFrame copy both strings
// under the mutex, so a change takes effect with the next frame and never halfway through one.
void CHL7SocketBase::SetHeadAndTail(const char* head, const char* tail) {
  std::lock_guard<std::mutex> lock(m_FrameMutex);
  m_strHead = head ? head : "";
  m_strTail = tail ? tail : "";
}

// Reads one frame and leaves only its text in the buffer. False means the connection ended, a
// time-out struck, the framing did not match, the text outgrew the buffer or the frame was empty.
// RecvDataFunc ends the connection on any of these; there is no search for the next frame start.
bool CHL7SocketBase::ReadFrame(int fd, char* buffer, unsigned int& length) {
  std::memset(buffer, 0, kBufferSize);
  length = 0;
  std::string head, tail;
  {
    std::lock_guard<std::mutex> lock(m_FrameMutex);
    head = m_strHead;
    tail = m_strTail;
  }
  if (!head.empty()) {
    std::string got(head.size(), '\0');
    size_t have = 0;
    while (have < head.size()) {
      // Asks only for the head bytes still due, so nothing of the text is taken with them.
      ssize_t n = Receive(fd, &got[have], head.size() - have);
      if (n <= 0) return false;
      have += static_cast<size_t>(n);
    }
    if (got != head) return false;
  }
  ssize_t n = Receive(fd, buffer, kReadable);
  if (n <= 0) return false;
  size_t have = static_cast<size_t>(n);
  // Without a tail there is no end mark, so whatever a single receive delivers counts as the whole
  // frame.
  if (tail.empty()) {
    length = static_cast<unsigned int>(have);
    return length != 0;
  }
  const char* found = nullptr;
  // Searches from the start of the buffer after every read, so a tail split over two reads is
  // still found. With a two-byte tail, 62 bytes received and the tail at offset 60, the length
  // becomes 60. memmem also copes with zero bytes in the text.
  while ((found = static_cast<const char*>(::memmem(buffer, have, tail.data(), tail.size()))) == nullptr) {
    if (have >= kReadable) return false;
    n = Receive(fd, buffer + have, kReadable - have);
    if (n <= 0) return false;
    have += static_cast<size_t>(n);
  }
  // Bytes after the tail (a second frame in the same read) are dropped.
  length = static_cast<unsigned int>(found - buffer);
  // Wipes the tail and what followed it. The parser gets no length from its callers' decode step,
  // so the text has to end in a zero byte.
  std::memset(buffer + length, 0, have - length);
  return length != 0;
}

// ----------------------------------------------------------------- server

CHL7SvrSocket::~CHL7SvrSocket() { ShutSocket(); }

// Binds, listens and starts the accept thread. A null port falls back to m_wPort. On failure the
// descriptor is closed and the error code tells the step: 1 socket, 3 address or bind, 4 listen, 5
// thread.
bool CHL7SvrSocket::InitSocket(const char* address, const char* port, const char*) {
  int print = 0;
  if (Setup()->GetNumericalNodeValue<int>("HL7Socket|PrintMessages", print)) SetPrintMessages(print != 0);
  int fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd < 0) {
    std::puts("Create the Server Socket fails");
    m_iErrorCode = 1;
    return false;
  }
  // A restarted server takes its port back at once, past connections in TIME_WAIT.
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr;
  if (!MakeAddress(address, PortNumber(port, m_wPort), addr) ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    m_iErrorCode = 3;
    std::puts("bind  the m_SvrSocket fails!\r");
    return false;
  }
  if (::listen(fd, 5) != 0) {
    ::close(fd);
    m_iErrorCode = 4;
    std::puts("listen  the m_SvrSocket fails!\r");
    return false;
  }
  socklen_t size = sizeof addr;
  // Port 0 lets the system choose a free port, so the number really bound is read back for
  // GetPort.
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0) m_wPort = ntohs(addr.sin_port);
  // The descriptor and the cleared stop flag must be in place before the thread starts, since
  // AcceptFunc reads both at once.
  m_SvrSocket = fd;
  m_bStop = false;
  try {
    m_AcceptThread = std::thread(AcceptFunc, this);
  } catch (const std::system_error& e) {
    std::printf("Create thread failure and error number is: %d\n", e.code().value());
    m_iErrorCode = 5;
    ::close(fd);
    m_SvrSocket = 0;
    return false;
  }
  return true;
}

// Blocks in accept until a connection comes or ShutSocket shuts the listening descriptor down;
// that failure with m_bStop set is the normal way out.
void CHL7SvrSocket::AcceptFunc(void* server) {
  CHL7SvrSocket* s = static_cast<CHL7SvrSocket*>(server);
  while (!s->m_bStop) {
    int c = ::accept(s->m_SvrSocket, nullptr, nullptr);
    if (c < 0) {
      if (s->m_bStop) break;
      if (errno != EINTR && errno != ECONNABORTED) Sleep(1);  // out of descriptors: do not spin
      continue;
    }
    // A connection that slips in during shutdown is closed here instead of getting a thread.
    if (s->m_bStop) {
      ::close(c);
      break;
    }
    {
      // Held until the descriptor and its thread are both recorded. A peer that leaves at once
      // makes the new thread call EndConnection, which waits on this mutex and so finds a complete
      // entry.
      std::lock_guard<std::mutex> lock(s->m_ConnMutex);
      // The newest connection becomes the current one; older ones keep their threads.
      s->m_ConnSocket = c;
      s->m_vecOpen.push_back(c);
      try {
        s->m_vecRecv.emplace_back(RecvDataFunc, s, c);
      } catch (const std::system_error& e) {
        std::printf("Create thread failure and error number is: %d\n", e.code().value());
        s->m_iErrorCode = 5;
        s->m_vecOpen.pop_back();
        s->m_ConnSocket = 0;
        ::close(c);
        break;
      }
    }
    Sleep(10);
  }
}

// Runs once per connection with its own buffer. Handler and parser work on the same buffer, one
// after the other, so a change the handler makes to the text is what the parser sees.
void CHL7SvrSocket::RecvDataFunc(void* server, int connection) {
  CHL7SvrSocket* s = static_cast<CHL7SvrSocket*>(server);
  std::puts("CHL7SvrSocket:RecvDataFunc running");
  std::vector<char> buffer(kBufferSize);
  while (!s->m_bStop) {
    unsigned int length = 0;
    if (!s->ReadFrame(connection, buffer.data(), length)) break;
    s->SendHL7Message(REC_DATA_SVR, length, buffer.data());
    CHL7MsgParse::Instance()->SvrMsgParse(s, length, buffer.data());
  }
  s->EndConnection(connection);
}

// Closes a descriptor only while it is still listed, so it is closed once. Doing this under
// m_ConnMutex keeps SendData from writing to a number the system has already given to something
// else.
void CHL7SvrSocket::EndConnection(int fd) {
  std::lock_guard<std::mutex> lock(m_ConnMutex);
  for (auto it = m_vecOpen.begin(); it != m_vecOpen.end(); ++it) {
    if (*it == fd) {
      m_vecOpen.erase(it);
      ::close(fd);
      break;
    }
  }
  // If the current connection ends, no older one takes its place: SendData returns 0 until another
  // connection is accepted.
  if (m_ConnSocket == fd) m_ConnSocket = 0;
}

// Sends one framed message to the current connection. Returns 0 without a connection, -1 if head
// or tail did not go out whole, else the count of text bytes alone: 10 bytes of text with a
// one-byte head and a two-byte tail return 10, not 13.
int CHL7SvrSocket::SendData(const char* text, unsigned int length) {
  // Held while sending so the receive thread cannot close the connection under us.
  std::lock_guard<std::mutex> lock(m_ConnMutex);
  int fd = m_ConnSocket;
  if (fd == 0) return 0;
  std::string head, tail;
  {
    // Lock order is m_ConnMutex first, then m_FrameMutex; taking them the other way round
    // elsewhere could deadlock.
    std::lock_guard<std::mutex> frame(m_FrameMutex);
    head = m_strHead;
    tail = m_strTail;
  }
  // Set on every send, so a changed time-out applies to connections already open.
  ApplyTimeOut(fd, SO_SNDTIMEO, m_uTimeOut);
  bool headFailed = false;
  long sent = 0;
  if (!head.empty()) {
    long n = SendAll(fd, head.data(), head.size(), true);
    if (n != static_cast<long>(head.size())) {
      std::printf("iHeadSend=\u3000%ld\r\n", n);
      headFailed = true;
    }
  }
  if (!headFailed) {
    if (g_bPrintMessages) std::printf("SVR Send :%.*s\r\n", static_cast<int>(length), text);
    sent = SendAll(fd, text, length, !tail.empty());
    std::printf("iDataSend=\u3000%ld\r\n", sent);
  }
  if (!tail.empty()) {
    long n = SendAll(fd, tail.data(), tail.size());
    if (n != static_cast<long>(tail.size())) {
      std::printf("iTailSend=%d:%ld\r\n", static_cast<int>(tail.size()), n);
      m_iErrorCode = 6;
      std::puts("CHL7SvrSocket::SendData ERR\r");
      return -1;
    }
  }
  if (headFailed) {
    m_iErrorCode = 6;
    std::puts("CHL7SvrSocket::SendData ERR\r");
    return -1;
  }
  std::fflush(stdout);
  return static_cast<int>(sent);
}

// May be called again, as the destructor does after an explicit call: the second pass finds
// nothing left to stop. It must not run on the accept thread or a receive thread, because it joins
// them.
void CHL7SvrSocket::ShutSocket() {
  m_bStop = true;
  Sleep(20);
  // Wakes the accept thread; the receive threads are woken by their shutdown.
  if (m_SvrSocket != 0) ::shutdown(m_SvrSocket, SHUT_RDWR);
  // Joined before the listening descriptor is closed, so accept never sees a reused number, and
  // before the thread list is taken, so no receive thread can be added afterwards.
  if (m_AcceptThread.joinable()) m_AcceptThread.join();
  if (m_SvrSocket != 0) {
    ::close(m_SvrSocket);
    m_SvrSocket = 0;
  }
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(m_ConnMutex);
    for (int fd : m_vecOpen) ::shutdown(fd, SHUT_RDWR);
    // The threads are moved out under the lock and joined without it. Each takes m_ConnMutex in
    // EndConnection on its way out, so joining them while holding it would deadlock.
    threads.swap(m_vecRecv);
  }
  for (auto& t : threads)
    if (t.joinable()) t.join();
  m_ConnSocket = 0;
}

void CHL7SvrSocket::ProcessError() {
  std::lock_guard<std::mutex> lock(m_ConnMutex);
  int fd = m_ConnSocket;
  if (fd == 0) return;
  // The receive thread owns the descriptor: it ends and closes it.
  ::shutdown(fd, SHUT_RDWR);
  // Cleared at once, so sends stop using this connection even before its thread has closed it.
  m_ConnSocket = 0;
}

// ----------------------------------------------------------------- client

CHL7CltSocket::~CHL7CltSocket() { ShutSocket(); }

// True does not mean connected. Without keep mode only the settings are stored, and a bad address
// or port shows at the first send; in keep mode the thread goes on trying in the background. A
// second call while that thread runs would assign over a joinable std::thread, which terminates
// the program.
bool CHL7CltSocket::InitSocket(const char* address, const char* port, const char*, HL7_SCT_WORKMODE mode) {
  m_strAddress = address ? address : "";
  m_iPort = static_cast<int>(PortNumber(port, 0));
  m_CltSocket = 0;
  m_iErrorCode = 0;
  m_bStop = false;
  if (mode == HL7_SCT_CLT_KEEP) {
    m_bKeep = true;
    try {
      m_Thread = std::thread(ConnetFunc, this);
    } catch (const std::system_error&) {
      m_iErrorCode = 5;
      return false;
    }
    Sleep(10);
  }
  return true;
}

// Waits out the time unless ShutSocket wakes it; false means stop. The predicate sends it back to
// waiting when the wake-up was for something else.
bool CHL7CltSocket::Pause(int milliseconds) {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_bStop.load(); });
  return !m_bStop;
}

// Body of the keep-mode thread: connect, read until the connection ends, then wait 100 ms and
// connect again. The error code follows along: 2 while connecting fails, 0 once connected, 7 after
// a loss.
void CHL7CltSocket::ConnetFunc(void* client) {
  CHL7CltSocket* c = static_cast<CHL7CltSocket*>(client);
  std::vector<char> buffer(32768 + 1);
  while (!c->m_bStop) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
      c->m_iErrorCode = 1;
      break;
    }
    sockaddr_in addr;
    if (!MakeAddress(c->m_strAddress.c_str(), c->m_iPort, addr) ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      c->m_iErrorCode = 2;
      std::printf("HL7SocketClt Connect Err");
      std::fflush(stdout);
      if (!c->Pause(100)) break;
      continue;
    }
    {
      // The stop flag is checked and the descriptor published under the mutex ShutSocket uses. So
      // either ShutSocket sees the descriptor and shuts it down, or this thread sees the flag;
      // otherwise it could block in recv with nobody to wake it.
      std::lock_guard<std::mutex> lock(c->m_Mutex);
      if (c->m_bStop) {
        ::close(fd);
        break;
      }
      c->m_CltSocket = fd;
    }
    c->m_iErrorCode = 0;
    while (!c->m_bStop) {
      ssize_t n = Receive(fd, buffer.data(), 32768);
      if (n <= 0) break;
      // The buffer is one byte longer than the largest read, which leaves room for this
      // terminator.
      buffer[n] = '\0';
      // The handler gets the bytes as they arrive here, head and tail included, and a chunk need
      // not be a whole frame.
      c->SendHL7Message(REC_DATA_CLT, static_cast<unsigned int>(n), buffer.data());
      // The one reader of this connection hands a reply to the waiting sender.
      std::lock_guard<std::mutex> lock(c->m_Mutex);
      // Bytes are gathered only while SendKept waits; at other times the frame handler alone sees
      // them.
      if (c->m_bWaiting) {
        c->m_strReply.append(buffer.data(), static_cast<size_t>(n));
        c->m_Wake.notify_all();
      }
    }
    {
      // Closing and zeroing happen under one lock, so ShutSocket and ProcessError never shut down
      // a descriptor that is already closed.
      std::lock_guard<std::mutex> lock(c->m_Mutex);
      ::close(fd);
      c->m_CltSocket = 0;
    }
    if (c->m_bStop) break;
    c->m_iErrorCode = 7;
    if (!c->Pause(100)) break;
  }
}

int CHL7CltSocket::SendDataFrame(const char* text, unsigned int length) {
  return SendFrameTo(m_CltSocket, text, length);
}

// Works on a given descriptor, so the kept connection and one-shot connections share it. Returns
// the text bytes sent, or -1 when head or tail did not go out whole.
int CHL7CltSocket::SendFrameTo(int fd, const char* text, unsigned int length) {
  std::string head, tail;
  {
    std::lock_guard<std::mutex> frame(m_FrameMutex);
    head = m_strHead;
    tail = m_strTail;
  }
  bool headFailed = false;
  long result = 0;
  if (!head.empty() && SendAll(fd, head.data(), head.size(), true) != static_cast<long>(head.size()))
    headFailed = true;
  if (!headFailed) result = SendAll(fd, text, length, !tail.empty());
  bool tailFailed = !tail.empty() && SendAll(fd, tail.data(), tail.size()) != static_cast<long>(tail.size());
  if (tailFailed || headFailed) {
    std::puts("CHL7CltSocket::SendData ERR\r");
    return -1;
  }
  return static_cast<int>(result);
}

int CHL7CltSocket::RecvTimeOut() {
  int r = ReceiveReply(m_CltSocket);
  if (r != 0) ProcessError();
  return r;
}

// Returns 0 only if a complete frame arrived and the parser took it for an ACK. The time-out
// limits each receive, so a reply that comes in pieces may take longer in all.
int CHL7CltSocket::ReceiveReply(int fd) {
  if (fd == 0) return -1;
  ApplyTimeOut(fd, SO_RCVTIMEO, m_uTimeOut);
  std::vector<char> buffer(kBufferSize);
  unsigned int length = 0;
  if (!ReadFrame(fd, buffer.data(), length)) return -1;
  SendHL7Message(REC_DATA_CLT, length, buffer.data());
  return CHL7MsgParse::Instance()->CltMsgParse(this, length, buffer.data()) ? 0 : -1;
}

// Sends over the kept connection and waits for the reply, which the connection thread collects.
// This function does not read the socket itself, as two readers would take bytes from each other.
int CHL7CltSocket::SendKept(const char* text, unsigned int length) {
  std::string head, tail;
  {
    std::lock_guard<std::mutex> frame(m_FrameMutex);
    head = m_strHead;
    tail = m_strTail;
  }
  {
    // Waiting starts before the send. A fast reply could otherwise arrive while m_bWaiting is
    // still false and be dropped.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bWaiting = true;
    m_strReply.clear();
  }
  int sent = SendDataFrame(text, length);
  std::string reply;
  bool complete = false;
  {
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The wait ends on a stop, on the first bytes if there is no tail, or once the tail has
    // arrived, however many chunks that took.
    auto done = [&] {
      if (m_bStop) return true;
      if (tail.empty()) return !m_strReply.empty();
      return m_strReply.find(tail) != std::string::npos;
    };
    complete = m_Wake.wait_for(lock, std::chrono::milliseconds(m_uTimeOut.load()), done) && !m_bStop;
    reply.swap(m_strReply);
    m_bWaiting = false;
  }
  // Strips the framing as ReadFrame does: a one-byte head, 60 bytes of text and a two-byte tail
  // make 63 bytes and leave 60. Anything after the tail goes too. A reply shorter than the head
  // fails the comparison.
  if (complete && !head.empty()) complete = reply.compare(0, head.size(), head) == 0;
  if (complete) {
    if (!head.empty()) reply.erase(0, head.size());
    if (!tail.empty()) reply.erase(reply.find(tail));
    complete = !reply.empty() && reply.size() <= kReadable;
  }
  if (!complete || !CHL7MsgParse::Instance()->CltMsgParse(this, static_cast<unsigned int>(reply.size()), &reply[0])) {
    m_iErrorCode = 7;
    return -1;
  }
  return sent;
}

// Uses the kept connection if it is up; otherwise, also in keep mode while reconnecting, it opens
// a connection for this message alone. Both ways block until the reply is in or the wait fails.
int CHL7CltSocket::SendData(const char* text, unsigned int length) {
  if (m_bKeep) {
    int open = 0;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      open = m_CltSocket;
    }
    if (open != 0) return SendKept(text, length);
  }
  m_iErrorCode = 0;
  int fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd < 0) {
    m_iErrorCode = 1;
    return -1;
  }
  sockaddr_in addr;
  bool valid = MakeAddress(m_strAddress.c_str(), m_iPort, addr);
  // Prints the port in network byte order: on a little-endian machine 21110 shows as 30290.
  std::printf("addr.sin_port =%d \r\n", addr.sin_port);
  // Made non-blocking so that the connect can be limited to the one second poll waits; the flag is
  // taken off again before sending.
  int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int r = valid ? ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) : -1;
  std::puts("Return from the connect \r");
  bool connected = r == 0;
  if (!connected && valid && errno == EINPROGRESS) {
    struct pollfd p = {fd, POLLOUT, 0};
    if (::poll(&p, 1, 1000) == 1) {
      // A socket becomes writable when connecting fails as well, so only SO_ERROR tells whether it
      // succeeded.
      int error = 0;
      socklen_t size = sizeof error;
      connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
  }
  if (!connected) {
    std::puts("HL7SocketClt Connect Err\r");
    m_iErrorCode = 2;
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // This connection is the call's own; a kept one belongs to the connection thread.
  int result = SendFrameTo(fd, text, length);
  if (ReceiveReply(fd) != 0) {
    m_iErrorCode = 7;
    result = -1;
  }
  ::close(fd);
  return result;
}

// The flag is set under the mutex both waits use, so neither can miss the wake-up. The join comes
// after the lock is released, since the thread needs that mutex to close its connection.
void CHL7CltSocket::ShutSocket() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bStop = true;
    // Only the connection thread holds a connection here: wake it, it closes.
    if (m_CltSocket != 0) ::shutdown(m_CltSocket, SHUT_RDWR);
    m_Wake.notify_all();
  }
  if (m_Thread.joinable()) m_Thread.join();
}

void CHL7CltSocket::ProcessError() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  // The connection thread owns the descriptor: it ends the connection, closes
  // it and reconnects.
  if (m_CltSocket != 0) ::shutdown(m_CltSocket, SHUT_RDWR);
}

// ----------------------------------------------------------------- facade

namespace {
// These guard the facade's two socket pointers. They are separate because a client send holds its
// lock until the reply arrives, and a server in the same process must be able to answer meanwhile.
std::mutex g_SvrMutex;
std::mutex g_CltMutex;
}  // namespace

CHL7Socket* CHL7Socket::Instance() {
  // Made after the parser so that it is destroyed first, joining its threads
  // while the parser they use still stands.
  CHL7MsgParse::Instance();
  static CHL7Socket instance;
  return &instance;
}

// Replaces the socket of that side. The new object starts with its own settings, so head, tail and
// time-out have to be set again after each Open. Between the two swaps that side counts as closed
// and sends return 0.
bool CHL7Socket::Open(const char* address, const char* port, HL7_SCT_WORKMODE mode) {
  if (mode == HL7_SCT_SVR) {
    std::unique_ptr<CHL7SvrSocket> old;
    {
      std::lock_guard<std::mutex> lock(g_SvrMutex);
      old.swap(m_pSvr);
    }
    old.reset();  // stops listening before the new one binds
    std::unique_ptr<CHL7SvrSocket> s(new CHL7SvrSocket());
    bool ok = s->InitSocket(address, port, nullptr);
    std::lock_guard<std::mutex> lock(g_SvrMutex);
    // Installed even if InitSocket failed, so that GetErrorCode can report the reason.
    m_pSvr.swap(s);
    return ok;
  }
  std::unique_ptr<CHL7CltSocket> old;
  {
    std::lock_guard<std::mutex> lock(g_CltMutex);
    old.swap(m_pClt);
  }
  old.reset();
  std::unique_ptr<CHL7CltSocket> c(new CHL7CltSocket());
  bool ok = c->InitSocket(address, port, nullptr, mode);
  std::lock_guard<std::mutex> lock(g_CltMutex);
  m_pClt.swap(c);
  return ok;
}

void CHL7Socket::Close(HL7_SCT_WORKMODE mode) {
  if (mode == HL7_SCT_SVR) {
    std::unique_ptr<CHL7SvrSocket> old;
    {
      std::lock_guard<std::mutex> lock(g_SvrMutex);
      old.swap(m_pSvr);
    }
    return;  // destroyed here, outside the lock a handler's send may want
  }
  std::unique_ptr<CHL7CltSocket> old;
  // Declared after old, so it is released first and the client's destructor joins its thread
  // without the lock.
  std::lock_guard<std::mutex> lock(g_CltMutex);
  old.swap(m_pClt);
}

// Returns 0 if that side is not open. The lock stays held for the whole send, so the socket cannot
// be destroyed during it; Close and Open wait.
int CHL7Socket::SendData(const char* text, unsigned int length, HL7_SCT_WORKMODE mode) {
  if (mode == HL7_SCT_SVR) {
    std::lock_guard<std::mutex> lock(g_SvrMutex);
    return m_pSvr ? m_pSvr->SendData(text, length) : 0;
  }
  std::lock_guard<std::mutex> lock(g_CltMutex);
  return m_pClt ? m_pClt->SendData(text, length) : 0;
}

int CHL7Socket::GetErrorCode(HL7_SCT_WORKMODE mode) {
  if (mode == HL7_SCT_SVR) {
    std::lock_guard<std::mutex> lock(g_SvrMutex);
    return m_pSvr ? m_pSvr->GetErrorCode() : 0;
  }
  std::lock_guard<std::mutex> lock(g_CltMutex);
  return m_pClt ? m_pClt->GetErrorCode() : 0;
}

void CHL7Socket::SetTimeOut(unsigned int timeout, HL7_SCT_WORKMODE mode) {
  if (mode == HL7_SCT_SVR) {
    std::lock_guard<std::mutex> lock(g_SvrMutex);
    if (m_pSvr) m_pSvr->SetTimeOut(timeout);
    return;
  }
  std::lock_guard<std::mutex> lock(g_CltMutex);
  if (m_pClt) m_pClt->SetTimeOut(timeout);
}

// Reaches only a socket that is already open; with none, the call has no effect.
void CHL7Socket::SetHeadAndTail(const char* head, const char* tail, HL7_SCT_WORKMODE mode) {
  if (mode == HL7_SCT_SVR) {
    std::lock_guard<std::mutex> lock(g_SvrMutex);
    if (m_pSvr) m_pSvr->SetHeadAndTail(head, tail);
    return;
  }
  std::lock_guard<std::mutex> lock(g_CltMutex);
  if (m_pClt) m_pClt->SetHeadAndTail(head, tail);
}

void CHL7Socket::SetMsgReadStatus(HL7_SCT_WORKMODE mode, bool read) {
  if (mode != HL7_SCT_SVR) return;
  std::lock_guard<std::mutex> lock(g_SvrMutex);
  if (m_pSvr) m_pSvr->SetMsgReadStatus(read);
}

unsigned short CHL7Socket::GetServerPort() {
  std::lock_guard<std::mutex> lock(g_SvrMutex);
  return m_pSvr ? m_pSvr->GetPort() : 0;
}

void CHL7Socket::SetTestAddresses(const std::string& local, const std::string& server) {
  m_strLocalAddress = local;
  m_strServerAddress = server;
}

void CHL7Socket::SocketTest() {
  std::puts("Begin HL7Socket Test\r");
  std::string local, server;
  // A value found in the setup replaces the address given through SetTestAddresses.
  if (Setup()->GetStringNodeValue("HL7Socket|LocalAddress", local)) m_strLocalAddress = local;
  if (Setup()->GetStringNodeValue("HL7Socket|ServerAddress", server)) m_strServerAddress = server;
  if (!HL7Init()) std::printf("HL7Init Err");
  if (!Open(m_strLocalAddress.c_str(), "12112", HL7_SCT_SVR)) std::printf("Open  HL7SocketSvr Err");
  if (!Open(m_strServerAddress.c_str(), "21110", HL7_SCT_CLT)) std::printf("Open HL7SocketClt Err");
  // Vertical tab before the message, file separator and carriage return after it: the usual HL7
  // framing over TCP. It follows both Opens because each creates a fresh socket object.
  SetHeadAndTail("\x0B", "\x1C\x0D", HL7_SCT_CLT);
  SetHeadAndTail("\x0B", "\x1C\x0D", HL7_SCT_SVR);
  CLtSocketSendDataTest();
}

void CHL7Socket::CLtSocketSendDataTest() {
  // Assigning over a thread that is still joinable would terminate the program.
  if (m_TestThread.joinable()) m_TestThread.join();
  try {
    m_TestThread = std::thread(CLtSendDataFunc, nullptr);
  } catch (const std::system_error& e) {
    std::printf("Create thread failure and error number is: %d\n", e.code().value());
  }
  // A short thread: waited for here so it never outlives the facade.
  if (m_TestThread.joinable()) m_TestThread.join();
}

void CHL7Socket::CLtSendDataFunc(void*) {
  std::puts("Clt send data thread is running\r");
  CHL7MsgParse::Instance();
}

// ----------------------------------------------------------------- parser

CHL7MsgParse* CHL7MsgParse::Instance() {
  static CHL7MsgParse instance;
  return &instance;
}

bool CHL7MsgParse::SvrMsgParse(void*, unsigned int, char*) { return true; }

bool CHL7MsgParse::CltMsgParse(void*, unsigned int, char* text) {
  // Decoding and reading out the result must stay together under this mutex, as another thread's
  // decode or encode could come between them.
  std::lock_guard<std::mutex> lock(HL7ExportMutex());
  if (DecodeHL7Mes(text, 0) != 0) {
    std::puts("DecodeHL7Mes Err\r");
    return false;
  }
  std::puts("DecodeHL7Mes. OK\r");
  m_InMsg.GetInfo();
  return m_InMsg.m_Info.MsgType == "ACK";
}

bool CHL7MsgParse::SendACKMsg(void*) {
  std::lock_guard<std::mutex> lock(HL7ExportMutex());
  m_OutMsg.m_Info.MsgType = "ORU^R01";
  m_OutMsg.SetInfo();
  unsigned long length = EncodeHL7Mes(nullptr, 0);
  if (length != CErrorCode::ms_ERROR_HL7_INIT) {
    std::vector<char> buffer(length + 1, '\0');
    EncodeHL7Mes(buffer.data(), 0);
  }
  return true;
}

// Encodes the result message and sends it through client, which must really point to a
// CHL7CltSocket. False comes back only when that send returns -1; a failed encode or a null client
// gives true.
bool CHL7MsgParse::CltSendPathMsg(void* client, std::string) {
  std::vector<char> buffer;
  unsigned long length = 0, written = 0;
  {
    std::lock_guard<std::mutex> lock(HL7ExportMutex());
    CPOCTHL7SampleInfo& i = m_OutMsg.m_Info;
    i.MsgType = "ORU^R01";
    i.AckCode = static_cast<int>(CTagValue::ms_TAG_HL7_ACK_CODE_AA);
    // Takes over the previous control id before the next line overwrites it.
    i.AckControlID = i.MSHControllerId;
    i.MSHControllerId = "quvo001";
    m_OutMsg.SetInfo();
    // Called with null first to learn the length, then again to fill a buffer of that size plus a
    // terminating zero.
    length = EncodeHL7Mes(nullptr, 0);
    if (length == CErrorCode::ms_ERROR_HL7_INIT) return true;
    buffer.assign(length + 1, '\0');
    written = EncodeHL7Mes(buffer.data(), 0);
  }
  // Sent after the export lock is released. SendData parses the reply on this same thread and
  // takes that mutex in CltMsgParse, so holding it here would deadlock.
  if (written == length && client != nullptr &&
      static_cast<CHL7CltSocket*>(client)->SendData(buffer.data(), static_cast<unsigned int>(length)) == -1)
    return false;
  return true;
}

// Answers a frame received by the server with an ACK; frames from the client side are ignored, so
// replies are not answered in turn.
void HL7MegResponseTest(REC_DATA_SCT_MODE side, unsigned int, char* text) {
  if (side != REC_DATA_SVR) return;
  std::vector<char> buffer;
  unsigned long length = 0, written = 0;
  {
    std::lock_guard<std::mutex> lock(HL7ExportMutex());
    CPOCTHL7Message record;
    if (DecodeHL7Mes(text, 0) != 0) {
      std::puts("DecodeHL7Mes Err\r");
      return;
    }
    std::puts("DecodeHL7Mes. OK\r");
    record.GetInfo();
    CPOCTHL7SampleInfo& i = record.m_Info;
    if (i.MsgType == "ADT^A01") {
      std::puts("Receive Msg is : ADT^A01\r");
      std::printf("PatientName: %s\r\n", i.PatientName.c_str());
      std::printf("PatientId: %s\r\n", i.PatientID.c_str());
      std::printf("PatientSex: %s\r\n", i.GetSex().c_str());
    }
    i.MsgType = "ACK";
    i.AckCode = static_cast<int>(CTagValue::ms_TAG_HL7_ACK_CODE_AA);
    // The reply names the request's control id, so it is copied before the field gets this side's
    // own id: a request with id 77 is acknowledged as 77.
    i.AckControlID = i.MSHControllerId;
    i.MSHControllerId = "quvo001";
    record.SetInfo();
    length = EncodeHL7Mes(nullptr, 0);
    if (length == CErrorCode::ms_ERROR_HL7_INIT) return;
    buffer.assign(length + 1, '\0');
    written = EncodeHL7Mes(buffer.data(), 0);
  }
  // Sends only if the second encode wrote as many bytes as the first announced, and only after the
  // export mutex is free, so a slow peer does not hold up other encoding or decoding.
  if (written == length)
    CHL7Socket::Instance()->SendData(buffer.data(), static_cast<unsigned int>(length), HL7_SCT_SVR);
}
