// The MQTT client context: a receive buffer, the transport's read and write
// callbacks, and one callback per packet kind the broker sends. Mqtt_RecvPkt
// reads, cuts the bytes into packets, checks each against MQTT 3.1.1 and sends
// the acknowledgements a client owes (PUBACK, PUBREC, PUBREL, PUBCOMP) itself.
// The bytes come from outside: every length is checked against the bytes held
// before it is used.
#pragma once

#include <sys/uio.h>

#include <cstdint>

#include "MqttBuffer.h"

struct MqttContext {
  uint8_t* bgn;  // receive buffer
  uint8_t* end;
  uint8_t* pos;  // end of the bytes received and not yet consumed

  // At most count bytes; the count read, 0 when the peer closed, < 0 on failure.
  void* read_arg;
  int (*read)(void* arg, void* buf, uint32_t count);
  // The ranges in order as one send; the bytes written or < 0.
  void* writev_arg;
  int (*writev)(void* arg, const struct iovec* iov, int iovcnt);

  // Each returns < 0 to stop the reading; that result is passed back.
  void* on_ping_resp_arg;
  int (*on_ping_resp)(void* arg);
  void* on_conn_ack_arg;
  int (*on_conn_ack)(void* arg, char flags, char ret_code);
  void* on_publish_arg;
  int (*on_publish)(void* arg, uint16_t pkt_id, const char* topic, const char* payload, uint32_t payload_size,
                    uint8_t dup, int qos);
  void* on_pub_ack_arg;
  int (*on_pub_ack)(void* arg, uint16_t pkt_id);
  void* on_pub_rec_arg;
  int (*on_pub_rec)(void* arg, uint16_t pkt_id);
  void* on_pub_rel_arg;
  int (*on_pub_rel)(void* arg, uint16_t pkt_id);
  void* on_pub_comp_arg;
  int (*on_pub_comp)(void* arg, uint16_t pkt_id);
  void* on_sub_ack_arg;
  int (*on_sub_ack)(void* arg, uint16_t pkt_id, const char* codes, uint32_t count);
  void* on_unsub_ack_arg;
  int (*on_unsub_ack)(void* arg, uint16_t pkt_id);
  void* on_command_arg;
  int (*on_command)(void* arg, uint16_t pkt_id, const char* cmd_id, int64_t timestamp, const char* desc,
                    const char* cmd_arg, uint32_t cmd_arg_len, uint8_t dup, int qos);
};

int Mqtt_InitContext(MqttContext* ctx, uint32_t size);
void Mqtt_DestroyContext(MqttContext* ctx);
// One writev of every chained extent from byte offset on; 0 without writing
// when offset is not below total_bytes. Short writes are not retried.
int Mqtt_SendPkt(MqttContext* ctx, const MqttBuffer* buf, uint32_t offset);
// 0 when every complete packet was handled, else the first negative code: -2
// drops every buffered byte, -4 keeps the malformed packet at bgn.
int Mqtt_RecvPkt(MqttContext* ctx);

// One packet each (flags = low four bits of the first byte, body = the bytes
// after the remaining length); the same checks and codes as Mqtt_RecvPkt.
int Mqtt_HandlePingResp(MqttContext* ctx, char flags, char* body, uint32_t len);
int Mqtt_HandleConnAck(MqttContext* ctx, char flags, char* body, uint32_t len);
int Mqtt_HandlePublish(MqttContext* ctx, char flags, char* body, uint32_t len);
int Mqtt_HandlePubAck(MqttContext* ctx, char flags, char* body, uint32_t len);
int Mqtt_HandlePubRec(MqttContext* ctx, char flags, char* body, uint32_t len);
int Mqtt_HandlePubRel(MqttContext* ctx, char flags, char* body, uint32_t len);
int Mqtt_HandlePubComp(MqttContext* ctx, char flags, char* body, uint32_t len);
int Mqtt_HandleSubAck(MqttContext* ctx, char flags, char* body, uint32_t len);
int Mqtt_HandleUnsubAck(MqttContext* ctx, char flags, char* body, uint32_t len);
