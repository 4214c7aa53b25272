// The MQTT client of the cloud link: one connection's context, packet buffer
// and socket (CMqttManager) and the requests sent on it (CMqttCommand). The
// packet callbacks run on the event thread inside the packet reader; the
// commands run on the cloud thread. One lock guards each pack-and-send of the
// shared packet buffer, another the reader and the context it reads into.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "CloudSocket.h"
#include "MqttBuffer.h"
#include "MqttContext.h"

class CMqttManager;

// A ping response arrived since the cloud thread last cleared it.
extern std::atomic<bool> IsReceiveOneNetPing;
// The cloud interface's manager; the event thread recognises its socket by it.
extern std::atomic<CMqttManager*> g_smpctx;

class CMqttManager {
 public:
  static constexpr uint32_t kReceiveBuffer = 1048576;

  CMqttManager();
  ~CMqttManager();
  CMqttManager(const CMqttManager&) = delete;
  CMqttManager& operator=(const CMqttManager&) = delete;

  // The socket must be open: its descriptor is taken here.
  int Init();
  int SocketFd() const { return socket ? socket->fd : -1; }

  // The event thread's entry for the broker's socket: reads until the socket
  // has nothing more and hands the bytes to the packet reader.
  void OnReadable();

  // The link as the broker answered it: CONNACK with return code 0 seen, and
  // neither the peer closed nor a malformed packet arrived since.
  bool LinkUp() const { return link_up_.load(); }
  void MarkDown() { link_up_.store(false); }
  // -1 until a CONNACK arrived after the last ResetConnAck, then its code.
  int ConnAckCode() const { return connack_.load(); }
  void ResetConnAck() { connack_.store(-1); }
  // Waits up to ms for a CONNACK; its code, or -1 when none came.
  int WaitConnAck(int ms);

  MqttContext* context;
  MqttBuffer* packets;
  int last_dup = 0;
  int last_qos = 0;
  uint16_t last_packet_id = 0;
  char command_id[1026];
  CSocketClient* socket;

  std::mutex rx_mutex;  // the reader and the context's receive buffer
  std::mutex tx_mutex;  // each pack-and-send into packets
  // One writer on the wire at a time: a send continued after a short write is
  // never split by the reader's acknowledgements.
  std::recursive_mutex wire_mutex;

  // Sends the whole packet buffer (continuing short writes); on failure the
  // packets stay in it. Caller holds tx_mutex.
  int SendLocked();

 private:
  static int Read(void* arg, void* buf, uint32_t count);
  static int Writev(void* arg, const struct iovec* iov, int iovcnt);
  static int OnPingResp(void* arg);
  static int OnConnAck(void* arg, char flags, char ret_code);
  static int OnPublish(void* arg, uint16_t pkt_id, const char* topic, const char* payload, uint32_t size,
                       uint8_t dup, int qos);
  static int OnPubAck(void* arg, uint16_t pkt_id);
  static int OnPubRec(void* arg, uint16_t pkt_id);
  static int OnPubRel(void* arg, uint16_t pkt_id);
  static int OnPubComp(void* arg, uint16_t pkt_id);
  static int OnSubAck(void* arg, uint16_t pkt_id, const char* codes, uint32_t count);
  static int OnUnsubAck(void* arg, uint16_t pkt_id);
  static int OnCommand(void* arg, uint16_t pkt_id, const char* cmd_id, int64_t timestamp, const char* desc,
                       const char* cmd_arg, uint32_t cmd_arg_len, uint8_t dup, int qos);

  int read_errno_ = 0;
  std::atomic<bool> link_up_{false};
  std::atomic<int> connack_{-1};
};

class CMqttCommand {
 public:
  explicit CMqttCommand(CMqttManager* manager);
  int Connect(const char* user, const char* password, const char* client_id);
  int Publish(const char* text);
  int Ping();
  int Disconnect();
  int _SendCommand();

  CMqttManager* manager;
  uint32_t next_packet_id = 1;
};
