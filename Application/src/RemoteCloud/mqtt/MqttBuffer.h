// The writing half of the MQTT 3.1.1 codec: a buffer of chained extents in
// which packets are assembled without copying large payloads, the standard's
// length and string encodings, and one packer per client packet. Plain
// functions over the buffer passed in; 0 or a negative code (below), nothing
// printed, nothing thrown.
#pragma once

#include <cstddef>
#include <cstdint>

enum MqttError {
  MQTTERR_NOERROR = 0,
  MQTTERR_OUTOFMEMORY = -1,
  MQTTERR_ENDOFFILE = -2,        // the peer closed (a read returned 0)
  MQTTERR_IO = -3,               // a read failed
  MQTTERR_ILLEGAL_PKT = -4,      // malformed packet received
  MQTTERR_ILLEGAL_CHARACTER = -6,
  MQTTERR_INVALID_PARAMETER = -7,
  MQTTERR_PKT_TOO_LARGE = -8,    // remaining length needs a fifth byte
  MQTTERR_BUF_OVERFLOW = -9,     // a read returned more than there was room for
  MQTTERR_INTERNAL = -11,        // time formatting failed, or a length would drop below 0
  MQTTERR_NOT_IN_SUBOBJECT = -12,
  MQTTERR_INCOMPLETE_SUBOBJECT = -13,
  MQTTERR_FAILED_SEND_RESPONSE = -14,
};

// Largest remaining length that four bytes can carry.
constexpr uint32_t kMqttMaxRemainingLength = 268435455u;

struct MqttExtent {
  uint32_t len;  // bytes of the piece, as sent
  uint8_t* data;
  MqttExtent* next;
  // Inline bytes carved for it (0 when it refers to caller memory): the length
  // operations re-encode a fixed header in place only when it has room.
  uint32_t capacity;
  // inline bytes follow when the extent owns its data
};

struct MqttBuffer {
  MqttExtent* first_ext;
  MqttExtent* last_ext;
  uint32_t available_bytes;
  uint8_t** blocks;
  uint8_t* free_pos;
  uint32_t alloc_count;
  uint32_t alloc_capacity;
  uint32_t total_bytes;  // sum of len over the chained extents: what a send writes
};

void MqttBuffer_Init(MqttBuffer* buf);
void MqttBuffer_Reset(MqttBuffer* buf);
void MqttBuffer_Destroy(MqttBuffer* buf);
// Carves an extent of bytes inline bytes; not chained. Null when memory runs out.
MqttExtent* MqttBuffer_AllocExtent(MqttBuffer* buf, uint32_t bytes);
void MqttBuffer_AppendExtent(MqttBuffer* buf, MqttExtent* ext);
// own != 0: the data is copied; own == 0: the caller's memory is referenced and
// must live until the buffer has been sent.
int MqttBuffer_Append(MqttBuffer* buf, void* data, uint32_t size, int own);

uint16_t Mqtt_RB16(const uint8_t* in);
uint64_t Mqtt_RB64(const uint8_t* in);
uint16_t Mqtt_WB16(uint16_t value, uint8_t* out);
void Mqtt_WB32(uint32_t value, uint8_t* out);
// One to four bytes; -1 when the value needs a fifth.
int Mqtt_DumpLength(uint32_t value, uint8_t* out);
// Bytes used; -1 when the input ends before the last length byte, -2 when a
// fourth byte still carries the continuation bit.
int Mqtt_ReadLength(const uint8_t* in, int available, uint32_t* value);
// Change the remaining length of the buffer's first packet in place.
int Mqtt_AppendLength(MqttBuffer* buf, uint32_t delta);
int Mqtt_EraseLength(MqttBuffer* buf, uint32_t delta);
void Mqtt_PktWriteString(uint8_t** cursor, const void* bytes, uint16_t len);
// Length of an identifier of ASCII letters and digits only; -1 otherwise.
int Mqtt_CheckClentIdentifier(const char* id);
int Mqtt_HasIllegalCharacter();
// Whether the first n bytes are complete, well-formed UTF-8 sequences.
bool Mqtt_IsWellFormedUtf8(const char* text, std::size_t n);

int Mqtt_PackConnectPkt(MqttBuffer* buf, uint16_t keep_alive, const char* client_id, int clean_session,
                        const char* will_topic, const void* will_msg, uint16_t will_msg_len, int will_qos,
                        int will_retain, const char* user, const void* password, uint16_t password_len);
int Mqtt_PackPublishPkt(MqttBuffer* buf, uint16_t packet_id, const char* topic, const void* payload,
                        uint32_t size, int qos, int retain, int own);
// The same with a payload already written into extents carved from this
// buffer (MqttBuffer_AllocExtent, not chained; several linked through next):
// no further copy of the payload.
int Mqtt_PackPublishPktExtent(MqttBuffer* buf, uint16_t packet_id, const char* topic, MqttExtent* payload,
                              int qos, int retain);
int Mqtt_SetPktDup(MqttBuffer* buf);
int Mqtt_PackSubscribePkt(MqttBuffer* buf, uint16_t packet_id, int qos, const char* const* topics, int count);
int Mqtt_AppendSubscribeTopic(MqttBuffer* buf, const char* topic, int qos);
int Mqtt_PackUnsubscribePkt(MqttBuffer* buf, uint16_t packet_id, const char* const* topics, int count);
int Mqtt_AppendUnsubscribeTopic(MqttBuffer* buf, const char* topic);
int Mqtt_PackPingReqPkt(MqttBuffer* buf);
int Mqtt_PackDisconnectPkt(MqttBuffer* buf);
// The answer to a cloud command, on "$crsp/" + cmd_id; QoS 1 only when qos is 1.
int Mqtt_PackCmdRetPkt(MqttBuffer* buf, uint16_t packet_id, const char* cmd_id, const void* reply,
                       uint32_t reply_len, int qos, int own);
