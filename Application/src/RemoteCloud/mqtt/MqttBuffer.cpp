#include "MqttBuffer.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kMinBlock = 1024;
constexpr uint32_t kSpare = 256;
// Extent data starts 16-byte aligned, as malloc returns blocks, so payload
// copies run on aligned addresses.
constexpr uint32_t kAlign = 16;
constexpr uint32_t kHeaderRoom = (sizeof(MqttExtent) + kAlign - 1) & ~(kAlign - 1);
// Every fixed header is carved with room for four length bytes, so the length
// operations can re-encode in place.
constexpr uint32_t kFixedHeaderRoom = 5;

bool TooLong(std::size_t n) { return n > 0xFFFFu; }

// The buffer's first packet as a fixed header that can be re-encoded: its
// extent, remaining length and count of length bytes.
int FirstHeader(MqttBuffer* buf, uint32_t* value, int* count) {
  MqttExtent* h = buf->first_ext;
  if (h == nullptr || h->capacity < kFixedHeaderRoom || h->len < 2) return MQTTERR_INVALID_PARAMETER;
  int n = Mqtt_ReadLength(h->data + 1, static_cast<int>(h->len) - 1, value);
  if (n < 0 || static_cast<uint32_t>(n) + 1 != h->len) return MQTTERR_INVALID_PARAMETER;
  *count = n;
  return 0;
}

int Rewrite(MqttBuffer* buf, uint32_t value) {
  MqttExtent* h = buf->first_ext;
  uint8_t tmp[4];
  int n = Mqtt_DumpLength(value, tmp);
  if (n < 0) return MQTTERR_PKT_TOO_LARGE;
  std::memcpy(h->data + 1, tmp, static_cast<std::size_t>(n));
  const uint32_t newLen = 1u + static_cast<uint32_t>(n);
  buf->total_bytes = buf->total_bytes - h->len + newLen;
  h->len = newLen;
  return 0;
}

// A fixed header extent: the type byte and the remaining length.
MqttExtent* FixedHeader(MqttBuffer* buf, uint8_t type, uint32_t remaining) {
  MqttExtent* h = MqttBuffer_AllocExtent(buf, kFixedHeaderRoom);
  if (h == nullptr) return nullptr;
  h->data[0] = type;
  h->len = 1u + static_cast<uint32_t>(Mqtt_DumpLength(remaining, h->data + 1));
  return h;
}

// Whether the first packet reaches to the end of the chain, so that an extent
// chained at the end belongs to it.
bool FirstPacketIsWholeBuffer(MqttBuffer* buf) {
  uint32_t value = 0;
  int count = 0;
  if (FirstHeader(buf, &value, &count) != 0) return false;
  return static_cast<uint64_t>(value) + 1u + static_cast<uint32_t>(count) == buf->total_bytes;
}

int CheckTopics(const char* const* topics, int count) {
  if (count < 0 || (count > 0 && topics == nullptr)) return MQTTERR_INVALID_PARAMETER;
  for (int i = 0; i < count; ++i)
    if (topics[i] == nullptr || TooLong(std::strlen(topics[i]))) return MQTTERR_INVALID_PARAMETER;
  for (int i = 0; i < count; ++i)
    if (!Mqtt_IsWellFormedUtf8(topics[i], std::strlen(topics[i]))) return MQTTERR_ILLEGAL_CHARACTER;
  return 0;
}

int PackTopicList(MqttBuffer* buf, uint8_t type, uint16_t packet_id, const char* const* topics, int count,
                  bool withQos, int qos) {
  if (packet_id == 0) return MQTTERR_INVALID_PARAMETER;
  int rc = CheckTopics(topics, count);
  if (rc != 0) return rc;
  uint64_t remaining = 2;
  for (int i = 0; i < count; ++i) remaining += 2u + std::strlen(topics[i]) + (withQos ? 1u : 0u);
  if (remaining > kMqttMaxRemainingLength) return MQTTERR_PKT_TOO_LARGE;
  MqttExtent* h = FixedHeader(buf, type, static_cast<uint32_t>(remaining));
  MqttExtent* body = MqttBuffer_AllocExtent(buf, static_cast<uint32_t>(remaining));
  if (h == nullptr || body == nullptr) return MQTTERR_OUTOFMEMORY;
  uint8_t* c = body->data;
  Mqtt_WB16(packet_id, c);
  c += 2;
  for (int i = 0; i < count; ++i) {
    Mqtt_PktWriteString(&c, topics[i], static_cast<uint16_t>(std::strlen(topics[i])));
    if (withQos) *c++ = static_cast<uint8_t>(qos);
  }
  MqttBuffer_AppendExtent(buf, h);
  MqttBuffer_AppendExtent(buf, body);
  return 0;
}

int AppendTopic(MqttBuffer* buf, uint8_t type, const char* topic, bool withQos, int qos) {
  if (topic == nullptr || buf->first_ext == nullptr || buf->first_ext->data[0] != type)
    return MQTTERR_INVALID_PARAMETER;
  const std::size_t tlen = std::strlen(topic);
  if (TooLong(tlen) || !FirstPacketIsWholeBuffer(buf)) return MQTTERR_INVALID_PARAMETER;
  const uint32_t add = static_cast<uint32_t>(tlen) + 2u + (withQos ? 1u : 0u);
  uint32_t value = 0;
  int count = 0;
  FirstHeader(buf, &value, &count);
  if (static_cast<uint64_t>(value) + add > kMqttMaxRemainingLength) return MQTTERR_PKT_TOO_LARGE;
  MqttExtent* e = MqttBuffer_AllocExtent(buf, add);
  if (e == nullptr) return MQTTERR_OUTOFMEMORY;
  uint8_t* c = e->data;
  Mqtt_PktWriteString(&c, topic, static_cast<uint16_t>(tlen));
  if (withQos) *c = static_cast<uint8_t>(qos);
  MqttBuffer_AppendExtent(buf, e);
  return Mqtt_AppendLength(buf, add);
}

int PackTwoBytes(MqttBuffer* buf, uint8_t type) {
  MqttExtent* h = FixedHeader(buf, type, 0);
  if (h == nullptr) return MQTTERR_OUTOFMEMORY;
  MqttBuffer_AppendExtent(buf, h);
  return 0;
}

}  // namespace

void MqttBuffer_Init(MqttBuffer* buf) { std::memset(buf, 0, sizeof *buf); }

void MqttBuffer_Reset(MqttBuffer* buf) {
  for (uint32_t i = 0; i < buf->alloc_count; ++i) std::free(buf->blocks[i]);
  std::free(buf->blocks);
  MqttBuffer_Init(buf);
}

void MqttBuffer_Destroy(MqttBuffer* buf) { MqttBuffer_Reset(buf); }

MqttExtent* MqttBuffer_AllocExtent(MqttBuffer* buf, uint32_t bytes) {
  if (bytes > 0xFFFFFFFFu - kHeaderRoom - kSpare - kAlign) return nullptr;
  const uint32_t room = (kHeaderRoom + bytes + kAlign - 1) & ~(kAlign - 1);
  if (buf->available_bytes < room) {
    if (buf->alloc_count == buf->alloc_capacity) {
      const uint32_t slots = buf->alloc_capacity * 2u + 1u;
      uint8_t** grown = static_cast<uint8_t**>(std::malloc(sizeof(uint8_t*) * slots));
      if (grown == nullptr) return nullptr;
      if (buf->alloc_count > 0) std::memcpy(grown, buf->blocks, sizeof(uint8_t*) * buf->alloc_count);
      std::free(buf->blocks);
      buf->blocks = grown;
      buf->alloc_capacity = slots;
    }
    // A large extent (a payload) gets a block with room for the headers of its
    // packet behind it, so a packet costs one allocation.
    const uint32_t size = room > kMinBlock - kSpare ? room + kSpare : kMinBlock;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(size));
    if (block == nullptr) return nullptr;
    buf->blocks[buf->alloc_count++] = block;
    buf->free_pos = block;
    buf->available_bytes = size;
  }
  MqttExtent* ext = reinterpret_cast<MqttExtent*>(buf->free_pos);
  ext->len = bytes;
  ext->capacity = bytes;
  ext->data = buf->free_pos + kHeaderRoom;
  ext->next = nullptr;
  buf->free_pos += room;
  buf->available_bytes -= room;
  return ext;
}

void MqttBuffer_AppendExtent(MqttBuffer* buf, MqttExtent* ext) {
  ext->next = nullptr;
  if (buf->last_ext == nullptr) {
    buf->first_ext = ext;
  } else {
    buf->last_ext->next = ext;
  }
  buf->last_ext = ext;
  buf->total_bytes += ext->len;
}

int MqttBuffer_Append(MqttBuffer* buf, void* data, uint32_t size, int own) {
  if (size > 0 && data == nullptr) return MQTTERR_INVALID_PARAMETER;
  MqttExtent* ext = MqttBuffer_AllocExtent(buf, own ? size : 0u);
  if (ext == nullptr) return MQTTERR_OUTOFMEMORY;
  if (own) {
    if (size > 0) std::memcpy(ext->data, data, size);
  } else {
    ext->len = size;
    ext->data = static_cast<uint8_t*>(data);
  }
  MqttBuffer_AppendExtent(buf, ext);
  return 0;
}

uint16_t Mqtt_RB16(const uint8_t* in) { return static_cast<uint16_t>((in[0] << 8) | in[1]); }

uint64_t Mqtt_RB64(const uint8_t* in) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | in[i];
  return v;
}

uint16_t Mqtt_WB16(uint16_t value, uint8_t* out) {
  out[0] = static_cast<uint8_t>(value >> 8);
  out[1] = static_cast<uint8_t>(value);
  return value;
}

void Mqtt_WB32(uint32_t value, uint8_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

int Mqtt_DumpLength(uint32_t value, uint8_t* out) {
  if (value > kMqttMaxRemainingLength) return -1;
  int n = 0;
  do {
    uint8_t b = value & 0x7F;
    value >>= 7;
    if (value > 0) b |= 0x80;
    out[n++] = b;
  } while (value > 0);
  return n;
}

int Mqtt_ReadLength(const uint8_t* in, int available, uint32_t* value) {
  *value = 0;
  if (available <= 0) return -1;
  for (int i = 0; i < 4; ++i) {
    if (i >= available) return -1;
    *value |= static_cast<uint32_t>(in[i] & 0x7F) << (7 * i);
    if ((in[i] & 0x80) == 0) return i + 1;
  }
  return -2;
}

int Mqtt_AppendLength(MqttBuffer* buf, uint32_t delta) {
  uint32_t value = 0;
  int count = 0;
  if (FirstHeader(buf, &value, &count) != 0) return MQTTERR_INVALID_PARAMETER;
  if (static_cast<uint64_t>(value) + delta > kMqttMaxRemainingLength) return MQTTERR_PKT_TOO_LARGE;
  return Rewrite(buf, value + delta);
}

int Mqtt_EraseLength(MqttBuffer* buf, uint32_t delta) {
  uint32_t value = 0;
  int count = 0;
  if (FirstHeader(buf, &value, &count) != 0) return MQTTERR_INVALID_PARAMETER;
  if (delta > value || delta > buf->total_bytes) return MQTTERR_INTERNAL;
  int rc = Rewrite(buf, value - delta);
  if (rc == 0) buf->total_bytes -= delta;  // the caller removes those bytes from an extent
  return rc;
}

void Mqtt_PktWriteString(uint8_t** cursor, const void* bytes, uint16_t len) {
  Mqtt_WB16(len, *cursor);
  *cursor += 2;
  if (len > 0) std::memcpy(*cursor, bytes, len);
  *cursor += len;
}

int Mqtt_CheckClentIdentifier(const char* id) {
  int n = 0;
  for (; id[n] != '\0'; ++n) {
    const char c = id[n];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return -1;
  }
  return n;
}

int Mqtt_HasIllegalCharacter() { return 0; }

bool Mqtt_IsWellFormedUtf8(const char* text, std::size_t n) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
  std::size_t i = 0;
  while (i < n) {
    const uint8_t lead = s[i];
    std::size_t len;
    uint8_t lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead < 0xC2) {
      return false;  // continuation bytes as leads, and the overlong C0 and C1
    } else if (lead < 0xE0) {
      len = 2;
    } else if (lead < 0xF0) {
      len = 3;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;  // surrogates
    } else if (lead <= 0xF4) {
      len = 4;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (n - i < len) return false;
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k)
      if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
    i += len;
  }
  return true;
}

int Mqtt_PackConnectPkt(MqttBuffer* buf, uint16_t keep_alive, const char* client_id, int clean_session,
                        const char* will_topic, const void* will_msg, uint16_t will_msg_len, int will_qos,
                        int will_retain, const char* user, const void* password, uint16_t password_len) {
  MqttExtent* fixed = MqttBuffer_AllocExtent(buf, kFixedHeaderRoom);
  MqttExtent* var = MqttBuffer_AllocExtent(buf, 10);
  if (fixed == nullptr || var == nullptr) return MQTTERR_OUTOFMEMORY;
  if (client_id == nullptr) return MQTTERR_INVALID_PARAMETER;
  const int idLen = Mqtt_CheckClentIdentifier(client_id);
  if (idLen < 0) return MQTTERR_ILLEGAL_CHARACTER;
  if (TooLong(static_cast<std::size_t>(idLen))) return MQTTERR_INVALID_PARAMETER;
  if (will_msg != nullptr && will_topic == nullptr) return MQTTERR_INVALID_PARAMETER;
  // A will QoS or retain without a will would announce a will with no topic,
  // which a broker refuses; it is a caller's error.
  if (will_topic == nullptr && (will_qos != 0 || will_retain != 0)) return MQTTERR_INVALID_PARAMETER;

  uint8_t flags = clean_session ? 0x02 : 0x00;
  std::size_t willLen = 0;
  if (will_topic != nullptr) {
    flags |= 0x04;
    willLen = std::strlen(will_topic);
    if (TooLong(willLen)) return MQTTERR_INVALID_PARAMETER;
    if (!Mqtt_IsWellFormedUtf8(will_topic, willLen)) return MQTTERR_ILLEGAL_CHARACTER;
  }
  if (will_qos == 1) {
    flags |= 0x0C;
  } else if (will_qos == 2) {
    flags |= 0x14;
  } else if (will_qos != 0) {
    return MQTTERR_INVALID_PARAMETER;
  }
  if (will_retain) flags |= 0x24;
  if (user == nullptr || password == nullptr) return MQTTERR_INVALID_PARAMETER;
  const std::size_t userLen = std::strlen(user);
  if (TooLong(userLen)) return MQTTERR_INVALID_PARAMETER;
  if (!Mqtt_IsWellFormedUtf8(user, userLen)) return MQTTERR_ILLEGAL_CHARACTER;
  flags |= 0x80 | 0x40;

  const uint16_t msgLen = will_msg != nullptr ? will_msg_len : 0;
  uint64_t remaining = 10u + 2u + static_cast<uint32_t>(idLen) + 2u + userLen + 2u + password_len;
  if (flags & 0x04) remaining += 2u + willLen + 2u + msgLen;
  if (remaining > kMqttMaxRemainingLength) return MQTTERR_PKT_TOO_LARGE;

  MqttExtent* payload = MqttBuffer_AllocExtent(buf, static_cast<uint32_t>(remaining) - 10u);
  if (payload == nullptr) return MQTTERR_OUTOFMEMORY;
  fixed->data[0] = 0x10;
  fixed->len = 1u + static_cast<uint32_t>(Mqtt_DumpLength(static_cast<uint32_t>(remaining), fixed->data + 1));
  uint8_t* v = var->data;
  Mqtt_PktWriteString(&v, "MQTT", 4);
  *v++ = 0x04;
  *v++ = flags;
  Mqtt_WB16(keep_alive, v);
  uint8_t* c = payload->data;
  Mqtt_PktWriteString(&c, client_id, static_cast<uint16_t>(idLen));
  if (flags & 0x04) {
    Mqtt_PktWriteString(&c, will_topic, static_cast<uint16_t>(willLen));
    Mqtt_PktWriteString(&c, will_msg, msgLen);
  }
  Mqtt_PktWriteString(&c, user, static_cast<uint16_t>(userLen));
  Mqtt_PktWriteString(&c, password, password_len);
  MqttBuffer_AppendExtent(buf, fixed);
  MqttBuffer_AppendExtent(buf, var);
  MqttBuffer_AppendExtent(buf, payload);
  return 0;
}

namespace {

// PUBLISH with its payload either in the caller's memory (copied or referenced)
// or in an extent already carved from this buffer and filled (ready != null).
int PackPublish(MqttBuffer* buf, uint16_t packet_id, const char* topic, const void* payload, uint32_t size,
                int qos, int retain, int own, MqttExtent* ready) {
  if (ready != nullptr) {
    size = 0;
    for (MqttExtent* e = ready; e != nullptr; e = e->next) size += e->len;
  }
  if (packet_id == 0 || topic == nullptr || (ready == nullptr && size > 0 && payload == nullptr))
    return MQTTERR_INVALID_PARAMETER;
  const std::size_t tlen = std::strlen(topic);
  // An empty topic name is a protocol error that the broker answers by closing.
  if (tlen == 0 || TooLong(tlen)) return MQTTERR_INVALID_PARAMETER;
  if (std::strpbrk(topic, "+#") != nullptr) return MQTTERR_INVALID_PARAMETER;
  if (!Mqtt_IsWellFormedUtf8(topic, tlen)) return MQTTERR_ILLEGAL_CHARACTER;
  uint8_t type = 0x30;
  if (retain) type |= 0x01;
  uint32_t idBytes = 0;
  if (qos == 1) {
    type |= 0x02;
    idBytes = 2;
  } else if (qos == 2) {
    type |= 0x04;
    idBytes = 2;
  } else if (qos != 0) {
    return MQTTERR_INVALID_PARAMETER;
  }
  const uint64_t remaining = 2u + tlen + idBytes + static_cast<uint64_t>(size);
  if (remaining > kMqttMaxRemainingLength) return MQTTERR_PKT_TOO_LARGE;
  MqttExtent* h = FixedHeader(buf, type, static_cast<uint32_t>(remaining));
  MqttExtent* var = MqttBuffer_AllocExtent(buf, static_cast<uint32_t>(2u + tlen + idBytes));
  MqttExtent* body = ready;
  if (h == nullptr || var == nullptr) return MQTTERR_OUTOFMEMORY;
  if (body == nullptr && size > 0) {
    body = MqttBuffer_AllocExtent(buf, own ? size : 0u);
    if (body == nullptr) return MQTTERR_OUTOFMEMORY;
    if (own) {
      std::memcpy(body->data, payload, size);
    } else {
      body->len = size;
      body->data = static_cast<uint8_t*>(const_cast<void*>(payload));
    }
  }
  uint8_t* c = var->data;
  Mqtt_PktWriteString(&c, topic, static_cast<uint16_t>(tlen));
  if (idBytes) Mqtt_WB16(packet_id, c);
  MqttBuffer_AppendExtent(buf, h);
  MqttBuffer_AppendExtent(buf, var);
  while (body != nullptr) {
    MqttExtent* next = ready != nullptr ? body->next : nullptr;
    if (body->len > 0) MqttBuffer_AppendExtent(buf, body);
    body = next;
  }
  return 0;
}

}  // namespace

int Mqtt_PackPublishPkt(MqttBuffer* buf, uint16_t packet_id, const char* topic, const void* payload,
                        uint32_t size, int qos, int retain, int own) {
  return PackPublish(buf, packet_id, topic, payload, size, qos, retain, own, nullptr);
}

int Mqtt_PackPublishPktExtent(MqttBuffer* buf, uint16_t packet_id, const char* topic, MqttExtent* payload,
                              int qos, int retain) {
  if (payload == nullptr) return MQTTERR_INVALID_PARAMETER;
  return PackPublish(buf, packet_id, topic, nullptr, 0, qos, retain, 1, payload);
}

int Mqtt_SetPktDup(MqttBuffer* buf) {
  if (buf->first_ext == nullptr || buf->first_ext->len == 0 || (buf->first_ext->data[0] & 0xF0) != 0x30)
    return MQTTERR_INVALID_PARAMETER;
  buf->first_ext->data[0] |= 0x08;
  return 0;
}

int Mqtt_PackSubscribePkt(MqttBuffer* buf, uint16_t packet_id, int qos, const char* const* topics, int count) {
  return PackTopicList(buf, 0x82, packet_id, topics, count, true, qos);
}

int Mqtt_AppendSubscribeTopic(MqttBuffer* buf, const char* topic, int qos) {
  return AppendTopic(buf, 0x82, topic, true, qos);
}

int Mqtt_PackUnsubscribePkt(MqttBuffer* buf, uint16_t packet_id, const char* const* topics, int count) {
  return PackTopicList(buf, 0xA2, packet_id, topics, count, false, 0);
}

int Mqtt_AppendUnsubscribeTopic(MqttBuffer* buf, const char* topic) {
  return AppendTopic(buf, 0xA2, topic, false, 0);
}

int Mqtt_PackPingReqPkt(MqttBuffer* buf) { return PackTwoBytes(buf, 0xC0); }

int Mqtt_PackDisconnectPkt(MqttBuffer* buf) { return PackTwoBytes(buf, 0xE0); }

int Mqtt_PackCmdRetPkt(MqttBuffer* buf, uint16_t packet_id, const char* cmd_id, const void* reply,
                       uint32_t reply_len, int qos, int own) {
  if (cmd_id == nullptr) return MQTTERR_INVALID_PARAMETER;
  static const char kPrefix[] = "$crsp/";
  const std::size_t idLen = std::strlen(cmd_id);
  if (TooLong(idLen + sizeof kPrefix)) return MQTTERR_INVALID_PARAMETER;
  // The topic is built in scratch space of the buffer; it is never chained.
  MqttExtent* scratch = MqttBuffer_AllocExtent(buf, static_cast<uint32_t>(sizeof kPrefix + idLen));
  if (scratch == nullptr) return MQTTERR_OUTOFMEMORY;
  char* topic = reinterpret_cast<char*>(scratch->data);
  std::memcpy(topic, kPrefix, sizeof kPrefix - 1);
  std::memcpy(topic + sizeof kPrefix - 1, cmd_id, idLen + 1);
  return Mqtt_PackPublishPkt(buf, packet_id, topic, reply, reply_len, qos == 1 ? 1 : 0, 0, own);
}
