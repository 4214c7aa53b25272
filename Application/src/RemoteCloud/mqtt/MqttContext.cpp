#include "MqttContext.h"

#include <cstdlib>
#include <cstring>

namespace {

// An acknowledgement in a buffer of its own, never the owner's packet buffer,
// so a send from another thread is not disturbed.
int SendAck(MqttContext* ctx, uint8_t type, uint16_t id, int outOfMemory) {
  MqttBuffer ack;
  MqttBuffer_Init(&ack);
  MqttExtent* e = MqttBuffer_AllocExtent(&ack, 4);
  if (e == nullptr) {
    MqttBuffer_Destroy(&ack);
    return outOfMemory;
  }
  e->data[0] = type;
  e->data[1] = 0x02;
  Mqtt_WB16(id, e->data + 2);
  MqttBuffer_AppendExtent(&ack, e);
  const int sent = Mqtt_SendPkt(ctx, &ack, 0);
  MqttBuffer_Destroy(&ack);
  return sent < 4 ? MQTTERR_FAILED_SEND_RESPONSE : 0;
}

// The four two-byte packets that carry only a packet identifier.
int IdOnly(char flags, const char* body, uint32_t len, char wantFlags, uint16_t* id) {
  if (len != 2 || flags != wantFlags) return MQTTERR_ILLEGAL_PKT;
  *id = Mqtt_RB16(reinterpret_cast<const uint8_t*>(body));
  return *id == 0 ? MQTTERR_ILLEGAL_PKT : 0;
}

}  // namespace

int Mqtt_InitContext(MqttContext* ctx, uint32_t size) {
  std::memset(ctx, 0, sizeof *ctx);
  uint8_t* mem = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
  if (mem == nullptr) return MQTTERR_OUTOFMEMORY;
  ctx->bgn = ctx->pos = mem;
  ctx->end = mem + size;
  return 0;
}

void Mqtt_DestroyContext(MqttContext* ctx) {
  std::free(ctx->bgn);
  std::memset(ctx, 0, sizeof *ctx);
}

int Mqtt_SendPkt(MqttContext* ctx, const MqttBuffer* buf, uint32_t offset) {
  if (offset >= buf->total_bytes) return 0;
  if (ctx->writev == nullptr) return MQTTERR_INVALID_PARAMETER;
  int count = 0;
  for (const MqttExtent* e = buf->first_ext; e != nullptr; e = e->next) ++count;
  // Most packets have a handful of extents: those need no allocation.
  struct iovec few[16] = {};
  struct iovec* iov = few;
  if (count > 16) {
    iov = static_cast<struct iovec*>(std::malloc(sizeof(struct iovec) * count));
    if (iov == nullptr) return MQTTERR_OUTOFMEMORY;
  }
  int n = 0;
  uint32_t skip = offset;
  for (const MqttExtent* e = buf->first_ext; e != nullptr; e = e->next) {
    if (skip >= e->len) {
      skip -= e->len;
      continue;
    }
    iov[n].iov_base = e->data + skip;
    iov[n].iov_len = e->len - skip;
    skip = 0;
    ++n;
  }
  const int rc = ctx->writev(ctx->writev_arg, iov, n);
  if (iov != few) std::free(iov);
  return rc;
}

int Mqtt_HandlePingResp(MqttContext* ctx, char flags, char*, uint32_t len) {
  if (len != 0 || flags != 0) return MQTTERR_ILLEGAL_PKT;
  return ctx->on_ping_resp ? ctx->on_ping_resp(ctx->on_ping_resp_arg) : 0;
}

int Mqtt_HandleConnAck(MqttContext* ctx, char flags, char* body, uint32_t len) {
  if (len != 2 || flags != 0) return MQTTERR_ILLEGAL_PKT;
  const uint8_t ackFlags = static_cast<uint8_t>(body[0]);
  const uint8_t code = static_cast<uint8_t>(body[1]);
  if (code > 5 || (code != 0 && (ackFlags & 0x01))) return MQTTERR_ILLEGAL_PKT;
  return ctx->on_conn_ack ? ctx->on_conn_ack(ctx->on_conn_ack_arg, body[0], body[1]) : 0;
}

int Mqtt_HandlePublish(MqttContext* ctx, char flags, char* body, uint32_t len) {
  const uint8_t f = static_cast<uint8_t>(flags);
  const int qos = (f & 0x06) >> 1;
  const uint8_t dup = f & 0x08;
  if ((f & 0x01) || len < 2) return MQTTERR_ILLEGAL_PKT;
  const uint32_t tlen = Mqtt_RB16(reinterpret_cast<uint8_t*>(body));
  if (tlen + 2u > len || qos == 3) return MQTTERR_ILLEGAL_PKT;
  uint16_t id = 0;
  char* payload;
  uint32_t psize;
  if (qos > 0) {
    if (tlen + 4u > len) return MQTTERR_ILLEGAL_PKT;
    id = Mqtt_RB16(reinterpret_cast<uint8_t*>(body) + 2 + tlen);
    if (id == 0) return MQTTERR_ILLEGAL_PKT;
    payload = body + 4 + tlen;
    psize = len - tlen - 4u;
  } else {
    if (dup) return MQTTERR_ILLEGAL_PKT;
    payload = body + 2 + tlen;
    psize = len - tlen - 2u;
  }
  // Checked before any byte moves, so a refused packet stays as it came.
  const char* raw = body + 2;
  if (std::memchr(raw, '\0', tlen) != nullptr || !Mqtt_IsWellFormedUtf8(raw, tlen)) return MQTTERR_ILLEGAL_PKT;
  for (uint32_t i = 0; i < tlen; ++i)
    if (raw[i] == '+' || raw[i] == '#') return MQTTERR_ILLEGAL_PKT;

  // Terminate the topic in place: QoS 0 moves it down over its length field,
  // QoS 1 and 2 overwrite the identifier's first byte, read already.
  const char saved[2] = {body[0], body[1]};
  // With QoS 0 and no payload the byte behind the topic is not the packet's.
  const char savedId = qos > 0 ? body[2 + tlen] : 0;
  char* topic;
  if (qos == 0) {
    std::memmove(body, body + 2, tlen);
    body[tlen] = '\0';
    topic = body;
  } else {
    body[2 + tlen] = '\0';
    topic = body + 2;
  }

  int rc = 0;
  if (std::strncmp(topic, "$creq", 5) == 0) {
    if (ctx->on_command)
      rc = ctx->on_command(ctx->on_command_arg, id, tlen > 5 ? topic + 6 : "", 0, "", payload, psize, dup, qos);
  } else if (topic[0] != '$') {
    if (ctx->on_publish) rc = ctx->on_publish(ctx->on_publish_arg, id, topic, payload, psize, dup, qos);
  }
  if (rc < 0) {
    // The packet stays in the buffer: put its bytes back as they came.
    if (qos == 0) {
      std::memmove(body + 2, body, tlen);
      body[0] = saved[0];
      body[1] = saved[1];
    } else {
      body[2 + tlen] = savedId;
    }
    return rc;
  }
  if (qos == 1) return SendAck(ctx, 0x40, id, MQTTERR_FAILED_SEND_RESPONSE);
  if (qos == 2) return SendAck(ctx, 0x50, id, MQTTERR_FAILED_SEND_RESPONSE);
  return 0;
}

int Mqtt_HandlePubAck(MqttContext* ctx, char flags, char* body, uint32_t len) {
  uint16_t id = 0;
  int rc = IdOnly(flags, body, len, 0, &id);
  if (rc != 0) return rc;
  return ctx->on_pub_ack ? ctx->on_pub_ack(ctx->on_pub_ack_arg, id) : 0;
}

int Mqtt_HandlePubRec(MqttContext* ctx, char flags, char* body, uint32_t len) {
  uint16_t id = 0;
  int rc = IdOnly(flags, body, len, 0, &id);
  if (rc != 0) return rc;
  rc = ctx->on_pub_rec ? ctx->on_pub_rec(ctx->on_pub_rec_arg, id) : 0;
  if (rc < 0) return rc;
  return SendAck(ctx, 0x62, id, MQTTERR_OUTOFMEMORY);
}

int Mqtt_HandlePubRel(MqttContext* ctx, char flags, char* body, uint32_t len) {
  uint16_t id = 0;
  int rc = IdOnly(flags, body, len, 2, &id);
  if (rc != 0) return rc;
  rc = ctx->on_pub_rel ? ctx->on_pub_rel(ctx->on_pub_rel_arg, id) : 0;
  if (rc < 0) return rc;
  return SendAck(ctx, 0x70, id, MQTTERR_OUTOFMEMORY);
}

int Mqtt_HandlePubComp(MqttContext* ctx, char flags, char* body, uint32_t len) {
  uint16_t id = 0;
  int rc = IdOnly(flags, body, len, 0, &id);
  if (rc != 0) return rc;
  return ctx->on_pub_comp ? ctx->on_pub_comp(ctx->on_pub_comp_arg, id) : 0;
}

int Mqtt_HandleSubAck(MqttContext* ctx, char flags, char* body, uint32_t len) {
  if (flags != 0 || len < 2) return MQTTERR_ILLEGAL_PKT;
  const uint16_t id = Mqtt_RB16(reinterpret_cast<uint8_t*>(body));
  if (id == 0) return MQTTERR_ILLEGAL_PKT;
  for (uint32_t i = 2; i < len; ++i)
    if (static_cast<uint8_t>(body[i]) & 0x7C) return MQTTERR_ILLEGAL_PKT;
  return ctx->on_sub_ack ? ctx->on_sub_ack(ctx->on_sub_ack_arg, id, body + 2, len - 2) : 0;
}

int Mqtt_HandleUnsubAck(MqttContext* ctx, char flags, char* body, uint32_t len) {
  uint16_t id = 0;
  int rc = IdOnly(flags, body, len, 0, &id);
  if (rc != 0) return rc;
  return ctx->on_unsub_ack ? ctx->on_unsub_ack(ctx->on_unsub_ack_arg, id) : 0;
}

int Mqtt_RecvPkt(MqttContext* ctx) {
  const std::size_t room = static_cast<std::size_t>(ctx->end - ctx->pos);
  int got = 0;
  if (room > 0 && ctx->read != nullptr) {
    const uint32_t ask = room > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<uint32_t>(room);
    got = ctx->read(ctx->read_arg, ctx->pos, ask);
  }
  // With no room left a packet can never complete: the read offered nothing
  // counts as a closed peer and empties the buffer.
  if (got == 0) {
    ctx->pos = ctx->bgn;
    return MQTTERR_ENDOFFILE;
  }
  if (got < 0) return MQTTERR_IO;
  if (static_cast<std::size_t>(got) > room) return MQTTERR_BUF_OVERFLOW;
  ctx->pos += got;

  uint8_t* p = ctx->bgn;
  int rc = 0;
  while (ctx->pos - p >= 2) {
    const std::size_t held = static_cast<std::size_t>(ctx->pos - p);
    uint32_t remaining = 0;
    const int avail = held - 1 > 4 ? 4 : static_cast<int>(held - 1);
    const int n = Mqtt_ReadLength(p + 1, avail, &remaining);
    if (n == -1) break;  // the bytes end inside the length field
    if (n < 0) {
      rc = MQTTERR_ILLEGAL_PKT;
      break;
    }
    const std::size_t whole = 1u + static_cast<std::size_t>(n) + remaining;
    if (whole > held) break;
    char flags = static_cast<char>(p[0] & 0x0F);
    char* body = reinterpret_cast<char*>(p + 1 + n);
    switch (p[0] >> 4) {
      case 2: rc = Mqtt_HandleConnAck(ctx, flags, body, remaining); break;
      case 3: rc = Mqtt_HandlePublish(ctx, flags, body, remaining); break;
      case 4: rc = Mqtt_HandlePubAck(ctx, flags, body, remaining); break;
      case 5: rc = Mqtt_HandlePubRec(ctx, flags, body, remaining); break;
      case 6: rc = Mqtt_HandlePubRel(ctx, flags, body, remaining); break;
      case 7: rc = Mqtt_HandlePubComp(ctx, flags, body, remaining); break;
      case 9: rc = Mqtt_HandleSubAck(ctx, flags, body, remaining); break;
      case 11: rc = Mqtt_HandleUnsubAck(ctx, flags, body, remaining); break;
      case 13: rc = Mqtt_HandlePingResp(ctx, flags, body, remaining); break;
      default: rc = MQTTERR_ILLEGAL_PKT; break;  // packets only a client sends, and the reserved types
    }
    if (rc < 0) break;
    rc = 0;
    p += whole;
  }
  // Keep what was not handled (an incomplete or failed packet) at bgn.
  const std::size_t rest = static_cast<std::size_t>(ctx->pos - p);
  if (p != ctx->bgn && rest > 0) std::memmove(ctx->bgn, p, rest);
  ctx->pos = ctx->bgn + rest;
  return rc;
}
