#include "MqttClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "MqttDataPoint.h"

std::atomic<bool> IsReceiveOneNetPing{true};
std::atomic<CMqttManager*> g_smpctx{nullptr};

namespace {

constexpr uint16_t kKeepAlive = 600;
constexpr int kSendStallMs = 5000;

}  // namespace

CMqttManager::CMqttManager() : context(new MqttContext), packets(new MqttBuffer), socket(new CSocketClient) {
  std::memset(context, 0, sizeof *context);
  MqttBuffer_Init(packets);
  std::memset(command_id, 0, sizeof command_id);
  socket->ring.SetCapacity(4096);
}

CMqttManager::~CMqttManager() {
  socket->FdClose();
  delete socket;
  MqttBuffer_Destroy(packets);
  delete packets;
  Mqtt_DestroyContext(context);
  delete context;
}

int CMqttManager::Init() {
  std::lock_guard<std::mutex> rx(rx_mutex);
  std::lock_guard<std::mutex> tx(tx_mutex);
  // A second configuration remakes the buffer: the old one goes first.
  Mqtt_DestroyContext(context);
  if (Mqtt_InitContext(context, kReceiveBuffer) != 0) return -1;
  context->read_arg = this;
  context->read = &CMqttManager::Read;
  context->writev_arg = this;
  context->writev = &CMqttManager::Writev;
  context->on_ping_resp_arg = this;
  context->on_ping_resp = &CMqttManager::OnPingResp;
  context->on_conn_ack_arg = this;
  context->on_conn_ack = &CMqttManager::OnConnAck;
  context->on_publish_arg = this;
  context->on_publish = &CMqttManager::OnPublish;
  context->on_pub_ack_arg = this;
  context->on_pub_ack = &CMqttManager::OnPubAck;
  context->on_pub_rec_arg = this;
  context->on_pub_rec = &CMqttManager::OnPubRec;
  context->on_pub_rel_arg = this;
  context->on_pub_rel = &CMqttManager::OnPubRel;
  context->on_pub_comp_arg = this;
  context->on_pub_comp = &CMqttManager::OnPubComp;
  context->on_sub_ack_arg = this;
  context->on_sub_ack = &CMqttManager::OnSubAck;
  context->on_unsub_ack_arg = this;
  context->on_unsub_ack = &CMqttManager::OnUnsubAck;
  context->on_command_arg = this;
  context->on_command = &CMqttManager::OnCommand;
  MqttBuffer_Reset(packets);
  std::memset(command_id, 0, sizeof command_id);
  link_up_.store(false);
  connack_.store(-1);
  return 0;
}

void CMqttManager::OnReadable() {
  std::lock_guard<std::mutex> rx(rx_mutex);
  if (context->bgn == nullptr) return;
  // Edge-triggered: read until the socket has nothing more.
  for (int rounds = 0; rounds < 4096; ++rounds) {
    read_errno_ = 0;
    const int rc = Mqtt_RecvPkt(context);
    if (rc == 0) continue;
    if (rc == MQTTERR_IO && (read_errno_ == EAGAIN || read_errno_ == EWOULDBLOCK)) return;
    // Peer closed, read failure or a packet that breaks the protocol: the
    // connection is no longer usable; the next publication or tick reconnects.
    if (rc == MQTTERR_ENDOFFILE || rc == MQTTERR_IO || rc == MQTTERR_ILLEGAL_PKT || rc == MQTTERR_BUF_OVERFLOW) {
      link_up_.store(false);
      if (rc == MQTTERR_ILLEGAL_PKT) context->pos = context->bgn;
      return;
    }
    return;  // a callback refused; the packet waits for the next bytes
  }
}

int CMqttManager::WaitConnAck(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (connack_.load() < 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return connack_.load();
}

int CMqttManager::SendLocked() {
  std::lock_guard<std::recursive_mutex> wire(wire_mutex);
  uint32_t offset = 0;
  while (offset < packets->total_bytes) {
    const int sent = Mqtt_SendPkt(context, packets, offset);
    if (sent < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      struct pollfd p = {SocketFd(), POLLOUT, 0};
      if (poll(&p, 1, kSendStallMs) <= 0) return -1;
      continue;
    }
    if (sent == 0) return -1;
    offset += static_cast<uint32_t>(sent);
  }
  MqttBuffer_Reset(packets);
  return 0;
}

int CMqttManager::Read(void* arg, void* buf, uint32_t count) {
  auto* self = static_cast<CMqttManager*>(arg);
  const ssize_t got = read(self->SocketFd(), buf, count);
  if (got < 0) self->read_errno_ = errno;
  return static_cast<int>(got);
}

int CMqttManager::Writev(void* arg, const struct iovec* iov, int iovcnt) {
  auto* self = static_cast<CMqttManager*>(arg);
  std::lock_guard<std::recursive_mutex> wire(self->wire_mutex);
  struct msghdr msg;
  std::memset(&msg, 0, sizeof msg);
  msg.msg_iov = const_cast<struct iovec*>(iov);
  msg.msg_iovlen = static_cast<size_t>(iovcnt);
  return static_cast<int>(sendmsg(self->SocketFd(), &msg, MSG_NOSIGNAL));
}

int CMqttManager::OnPingResp(void*) {
  IsReceiveOneNetPing.store(true);
  return 0;
}

int CMqttManager::OnConnAck(void* arg, char, char ret_code) {
  auto* self = static_cast<CMqttManager*>(arg);
  const int code = static_cast<unsigned char>(ret_code);
  self->link_up_.store(code == 0);
  self->connack_.store(code);
  return 0;
}

int CMqttManager::OnPublish(void* arg, uint16_t pkt_id, const char*, const char*, uint32_t, uint8_t dup, int qos) {
  auto* self = static_cast<CMqttManager*>(arg);
  self->last_packet_id = pkt_id;
  self->last_dup = dup;
  self->last_qos = qos;
  return 0;
}

int CMqttManager::OnPubAck(void*, uint16_t) { return 0; }

int CMqttManager::OnPubRec(void* arg, uint16_t pkt_id) {
  static_cast<CMqttManager*>(arg)->last_packet_id = pkt_id;
  return 0;
}

int CMqttManager::OnPubRel(void* arg, uint16_t pkt_id) {
  static_cast<CMqttManager*>(arg)->last_packet_id = pkt_id;
  return 0;
}

int CMqttManager::OnPubComp(void*, uint16_t) { return 0; }

int CMqttManager::OnSubAck(void*, uint16_t, const char* codes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    std::printf("   code%u=%02x\n", i, static_cast<unsigned>(static_cast<unsigned char>(codes[i])));
  std::fflush(stdout);
  return 0;
}

int CMqttManager::OnUnsubAck(void*, uint16_t) { return 0; }

int CMqttManager::OnCommand(void* arg, uint16_t pkt_id, const char* cmd_id, int64_t, const char*, const char*,
                            uint32_t, uint8_t, int) {
  auto* self = static_cast<CMqttManager*>(arg);
  self->last_packet_id = pkt_id;
  std::strncpy(self->command_id, cmd_id, sizeof self->command_id - 1);
  self->command_id[sizeof self->command_id - 1] = '\0';
  static const char kReply[] = "hello MQTT";  // sent with its NUL: 11 bytes
  std::lock_guard<std::mutex> tx(self->tx_mutex);
  if (Mqtt_PackCmdRetPkt(self->packets, 1, self->command_id, kReply, sizeof kReply, 1, 1) != 0) return -1;
  return self->SendLocked() == 0 ? 0 : -1;
}

CMqttCommand::CMqttCommand(CMqttManager* m) : manager(m) {}

int CMqttCommand::Connect(const char* user, const char* password, const char* client_id) {
  if (manager == nullptr || user == nullptr || password == nullptr || client_id == nullptr) return -1;
  std::lock_guard<std::mutex> tx(manager->tx_mutex);
  const size_t pwLen = std::strlen(password);
  if (pwLen > 0xFFFF) return -1;
  manager->ResetConnAck();
  if (Mqtt_PackConnectPkt(manager->packets, kKeepAlive, client_id, 1, nullptr, nullptr, 0, 0, 0, user, password,
                          static_cast<uint16_t>(pwLen)) != 0)
    return -1;
  return manager->SendLocked();
}

int CMqttCommand::Publish(const char* text) {
  if (manager == nullptr || text == nullptr) return -1;
  std::lock_guard<std::mutex> tx(manager->tx_mutex);
  MqttBuffer_Reset(manager->packets);
  uint16_t id = static_cast<uint16_t>(next_packet_id++ & 0xFFFF);
  if (id == 0) id = static_cast<uint16_t>(next_packet_id++ & 0xFFFF);  // 0 is no identifier
  const int rc = Mqtt_PackDataPointByString(manager->packets, id, 0, 1, text,
                                            static_cast<uint32_t>(std::strlen(text)), 0, 0, 1);
  if (rc != 0) return rc;
  return manager->SendLocked();
}

int CMqttCommand::Ping() {
  if (manager == nullptr) return -2;
  std::lock_guard<std::mutex> tx(manager->tx_mutex);
  if (Mqtt_PackPingReqPkt(manager->packets) != 0) return -1;
  return manager->SendLocked();
}

int CMqttCommand::Disconnect() {
  if (manager == nullptr) return -1;
  std::lock_guard<std::mutex> tx(manager->tx_mutex);
  if (Mqtt_PackDisconnectPkt(manager->packets) != 0) return -1;
  return manager->SendLocked();
}

int CMqttCommand::_SendCommand() {
  if (manager == nullptr) return -1;
  std::lock_guard<std::mutex> tx(manager->tx_mutex);
  return manager->SendLocked();
}
