#include "MqttDataPoint.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "HostClock.h"

namespace {

const char kDpTopic[] = "$dp";
const char kReplyTopic[] = "$crsp/";
constexpr uint8_t kMarkLo = 0x9C, kMarkHi = 0xC1;  // 0xC19C, low byte first

bool UtcTime(int64_t seconds, uint8_t out[6]) {
  const time_t t = seconds > 0 ? static_cast<time_t>(seconds) : host::Clock::Now();
  struct tm tm;
  if (gmtime_r(&t, &tm) == nullptr) return false;
  out[0] = static_cast<uint8_t>(((tm.tm_year + 1900) % 100 + 100) % 100);
  out[1] = static_cast<uint8_t>(tm.tm_mon + 1);
  out[2] = static_cast<uint8_t>(tm.tm_mday);
  out[3] = static_cast<uint8_t>(tm.tm_hour);
  out[4] = static_cast<uint8_t>(tm.tm_min);
  out[5] = static_cast<uint8_t>(tm.tm_sec);
  return true;
}

MqttExtent* StateExtent(const MqttBuffer* buf) {
  const MqttExtent* h = buf->first_ext;
  if (h == nullptr || h->len == 0 || (h->data[0] & 0xF0) != 0x30) return nullptr;
  if (h->next == nullptr || h->next->next == nullptr) return nullptr;
  MqttExtent* s = h->next->next;
  if (s->len != 6 || s->data[0] != 2 || s->data[2] != kMarkLo || s->data[3] != kMarkHi) return nullptr;
  return s;
}

int Depth(const MqttExtent* s) { return s->data[4] | (s->data[5] << 8); }
void SetDepth(MqttExtent* s, int d) {
  s->data[4] = static_cast<uint8_t>(d & 0xFF);
  s->data[5] = static_cast<uint8_t>((d >> 8) & 0xFF);
}

// A JSON string of well-formed UTF-8. Quotation marks, backslashes and control
// bytes are escaped so that the finished payload stays one JSON object.
void Quote(std::string& out, const char* s) {
  out += '"';
  for (; *s != '\0'; ++s) {
    const unsigned char c = static_cast<unsigned char>(*s);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04X", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

bool Utf8(const char* s) { return Mqtt_IsWellFormedUtf8(s, std::strlen(s)); }

std::string TimeText(int64_t ms) {
  char t[32] = "";
  if (ms > 0 && Mqtt_FormatTime(ms, t) != 23) t[0] = '\0';
  return t;
}

std::string IntText(int v) { return std::to_string(v); }

std::string DoubleText(double v) {
  if (!std::isfinite(v)) return "null";  // JSON has no NaN or infinity
  char t[512];
  std::snprintf(t, sizeof t, "%lf", v);
  return t;
}

// Chains one item's text behind the last extent and counts it in the first
// packet's remaining length.
int Chain(MqttBuffer* buf, const std::string& text) {
  MqttExtent* e = MqttBuffer_AllocExtent(buf, static_cast<uint32_t>(text.size()));
  if (e == nullptr) return MQTTERR_OUTOFMEMORY;
  std::memcpy(e->data, text.data(), text.size());
  int rc = Mqtt_AppendLength(buf, static_cast<uint32_t>(text.size()));
  if (rc != 0) return rc;  // carved, left unchained
  MqttBuffer_AppendExtent(buf, e);
  return 0;
}

uint8_t& LastByte(MqttBuffer* buf) { return buf->last_ext->data[buf->last_ext->len - 1]; }

int CheckName(const char* name) {
  if (name == nullptr || name[0] == '\0') return MQTTERR_INVALID_PARAMETER;
  return Utf8(name) ? 0 : MQTTERR_ILLEGAL_CHARACTER;
}

// "name":{"time":value},
int ValueItem(MqttBuffer* buf, const char* name, int64_t ts, const std::string& value) {
  MqttExtent* s = StateExtent(buf);
  if (s == nullptr) return MQTTERR_INVALID_PARAMETER;
  int rc = CheckName(name);
  if (rc != 0) return rc;
  if (Depth(s) != 0) return MQTTERR_NOT_IN_SUBOBJECT;
  std::string text;
  Quote(text, name);
  text += ":{";
  Quote(text, TimeText(ts).c_str());
  text += ':';
  text += value;
  text += "},";
  return Chain(buf, text);
}

// "name":value, inside an open sub-object.
int SubvalueItem(MqttBuffer* buf, const char* name, const std::string& value) {
  MqttExtent* s = StateExtent(buf);
  if (s == nullptr) return MQTTERR_INVALID_PARAMETER;
  int rc = CheckName(name);
  if (rc != 0) return rc;
  if (Depth(s) < 1) return MQTTERR_NOT_IN_SUBOBJECT;
  std::string text;
  Quote(text, name);
  text += ':';
  text += value;
  text += ',';
  return Chain(buf, text);
}

int StringValue(const char*& value, std::string& out) {
  if (value == nullptr) value = "";
  if (!Utf8(value)) return MQTTERR_ILLEGAL_CHARACTER;
  Quote(out, value);
  return 0;
}

// The payload is written straight into an extent of the packet: one copy of
// the data, which matters for reports of several kilobytes.
MqttExtent* PayloadExtent(MqttBuffer* buf, std::size_t size) {
  if (size > kMqttMaxRemainingLength) return nullptr;
  return MqttBuffer_AllocExtent(buf, static_cast<uint32_t>(size));
}

}  // namespace

int Mqtt_FormatTime(int64_t milliseconds, char* out) {
  int64_t seconds = milliseconds / 1000;
  int64_t part = milliseconds % 1000;
  if (part < 0) {  // floor, so the millisecond part stays three digits
    part += 1000;
    seconds -= 1;
  }
  const time_t t = static_cast<time_t>(seconds);
  struct tm tm;
  if (gmtime_r(&t, &tm) == nullptr || tm.tm_year + 1900 < 0 || tm.tm_year + 1900 > 9999) return 0;
  if (std::strftime(out, 20, "%Y-%m-%d %H:%M:%S", &tm) != 19) return 0;
  std::snprintf(out + 19, 5, ".%03d", static_cast<int>(part));
  return 23;
}

int Mqtt_PackDataPointByString(MqttBuffer* buf, uint16_t packet_id, int64_t time_stamp, int type, const char* data,
                               uint32_t size, int qos, int retain, int /*own: always copied*/) {
  if (size > 0 && data == nullptr) return MQTTERR_INVALID_PARAMETER;
  const int base = type & ~0x80;
  const bool timed = (type & 0x80) != 0;
  bool withLength;
  if (type >= 1 && type <= 5) {
    withLength = true;
  } else if (base == 6 || base == 7) {
    withLength = base == 6;
  } else {
    return MQTTERR_INVALID_PARAMETER;
  }
  // A 16-bit length field cannot describe more; writing it cut would corrupt
  // the point.
  if (withLength && size > 0xFFFFu) return MQTTERR_INVALID_PARAMETER;
  const uint32_t head = 1u + (timed ? 6u : 0u) + (withLength ? 2u : 0u);
  if (static_cast<uint64_t>(head) + size > kMqttMaxRemainingLength) return MQTTERR_PKT_TOO_LARGE;
  // The type, time and length in one extent and the data in the next, so that
  // the data's copy starts on an aligned address.
  MqttExtent* data_ext = size > 0 ? PayloadExtent(buf, size) : nullptr;
  MqttExtent* block = PayloadExtent(buf, head);
  if (block == nullptr || (size > 0 && data_ext == nullptr)) return MQTTERR_OUTOFMEMORY;
  uint8_t* c = block->data;
  *c++ = static_cast<uint8_t>(type);
  if (timed) {
    if (!UtcTime(time_stamp, c)) return MQTTERR_INTERNAL;  // the carved extents stay unchained
    c += 6;
  }
  if (withLength) Mqtt_WB16(static_cast<uint16_t>(size), c);
  if (data_ext != nullptr) {
    std::memcpy(data_ext->data, data, size);
    block->next = data_ext;
  }
  return Mqtt_PackPublishPktExtent(buf, packet_id, kDpTopic, block, qos, retain);
}

int Mqtt_PackDataPointByBinary(MqttBuffer* buf, uint16_t packet_id, const char* ds_id, const char* desc,
                               int64_t time_stamp, const void* data, uint32_t size, int qos, int retain,
                               int /*own: always copied*/) {
  if (size > 0 && data == nullptr) return MQTTERR_INVALID_PARAMETER;
  struct tm tm;
  const time_t t = time_stamp > 0 ? static_cast<time_t>(time_stamp) : host::Clock::Now();
  char at[64];
  if (!host::Clock::LocalTime(t, &tm) || std::strftime(at, sizeof at, "%Y-%m-%d %H:%M:%S", &tm) == 0)
    return MQTTERR_INTERNAL;
  cJSON* header = cJSON_CreateObject();
  if (header == nullptr) return MQTTERR_OUTOFMEMORY;
  cJSON* a = cJSON_CreateString(ds_id ? ds_id : "");
  cJSON* b = cJSON_CreateString(at);
  cJSON* d = cJSON_CreateString(desc ? desc : "");
  if (a == nullptr || b == nullptr || d == nullptr) {
    cJSON_Delete(a);
    cJSON_Delete(b);
    cJSON_Delete(d);
    cJSON_Delete(header);
    return MQTTERR_OUTOFMEMORY;
  }
  cJSON_AddItemToObject(header, "ds_id", a);
  cJSON_AddItemToObject(header, "at", b);
  cJSON_AddItemToObject(header, "desc", d);
  char* text = cJSON_Print(header);
  cJSON_Delete(header);
  if (text == nullptr) return MQTTERR_OUTOFMEMORY;
  const std::size_t hlen = std::strlen(text);
  if (hlen > 0xFFFFu) {
    cJSON_free(text);
    return MQTTERR_INVALID_PARAMETER;
  }
  const uint64_t total = 1u + 2u + hlen + 4u + static_cast<uint64_t>(size);
  MqttExtent* block = total <= kMqttMaxRemainingLength ? PayloadExtent(buf, static_cast<std::size_t>(total)) : nullptr;
  if (block == nullptr) {
    cJSON_free(text);
    return total <= kMqttMaxRemainingLength ? MQTTERR_OUTOFMEMORY : MQTTERR_PKT_TOO_LARGE;
  }
  uint8_t* c = block->data;
  *c++ = 0x02;
  Mqtt_WB16(static_cast<uint16_t>(hlen), c);
  c += 2;
  std::memcpy(c, text, hlen);
  c += hlen;
  cJSON_free(text);
  Mqtt_WB32(size, c);
  c += 4;
  if (size > 0) std::memcpy(c, data, size);
  return Mqtt_PackPublishPktExtent(buf, packet_id, kDpTopic, block, qos, retain);
}

int Mqtt_PackDataPointStart(MqttBuffer* buf, uint16_t packet_id, int qos, int retain, int save) {
  if (buf->first_ext != nullptr) return MQTTERR_INVALID_PARAMETER;
  int rc = Mqtt_PackPublishPkt(buf, packet_id, save ? kDpTopic : kReplyTopic, nullptr, 0, qos, retain, 0);
  if (rc != 0) return rc;
  // Byte 1 of the state becomes the payload's second byte when finished: "{",
  // so that what follows the type byte is one JSON object.
  MqttExtent* s = MqttBuffer_AllocExtent(buf, 6);
  if (s == nullptr) {
    MqttBuffer_Reset(buf);
    return MQTTERR_OUTOFMEMORY;
  }
  const uint8_t state[6] = {2, '{', kMarkLo, kMarkHi, 0, 0};
  std::memcpy(s->data, state, 6);
  rc = Mqtt_AppendLength(buf, 6);
  if (rc != 0) {
    MqttBuffer_Reset(buf);
    return rc;
  }
  MqttBuffer_AppendExtent(buf, s);
  return 0;
}

int Mqtt_AppendDPNull(MqttBuffer* buf, const char* name, int64_t time_stamp) {
  return ValueItem(buf, name, time_stamp, "null");
}

int Mqtt_AppendDPInt(MqttBuffer* buf, const char* name, int64_t time_stamp, int value) {
  return ValueItem(buf, name, time_stamp, IntText(value));
}

int Mqtt_AppendDPDouble(MqttBuffer* buf, const char* name, int64_t time_stamp, double value) {
  return ValueItem(buf, name, time_stamp, DoubleText(value));
}

int Mqtt_AppendDPString(MqttBuffer* buf, const char* name, int64_t time_stamp, const char* value) {
  std::string text;
  int rc = StringValue(value, text);
  if (rc != 0) return rc;
  return ValueItem(buf, name, time_stamp, text);
}

int Mqtt_AppendDPStartSubobject(MqttBuffer* buf, const char* name) {
  MqttExtent* s = StateExtent(buf);
  if (s == nullptr) return MQTTERR_INVALID_PARAMETER;
  if (name == nullptr) name = "";
  if (!Utf8(name)) return MQTTERR_ILLEGAL_CHARACTER;
  const int depth = Depth(s);
  if (depth >= 0xFFFF) return MQTTERR_INVALID_PARAMETER;
  std::string text;
  Quote(text, name);
  text += ":{";
  int rc = Chain(buf, text);
  if (rc != 0) return rc;
  SetDepth(s, depth + 1);
  return 0;
}

int Mqtt_AppendDPFinishSubobject(MqttBuffer* buf) {
  MqttExtent* s = StateExtent(buf);
  if (s == nullptr) return MQTTERR_INVALID_PARAMETER;
  const int depth = Depth(s);
  if (depth < 1) return MQTTERR_NOT_IN_SUBOBJECT;
  int rc;
  if (LastByte(buf) == '{') {
    rc = Chain(buf, "},");
  } else {
    // The last item's closing comma becomes the brace; a comma follows it.
    uint8_t& last = LastByte(buf);
    last = '}';
    rc = Chain(buf, ",");
    if (rc != 0) last = ',';
  }
  if (rc != 0) return rc;
  SetDepth(s, depth - 1);
  return 0;
}

int Mqtt_AppendDPStartObject(MqttBuffer* buf, const char* name, int64_t time_stamp) {
  int rc = Mqtt_AppendDPStartSubobject(buf, name);
  if (rc != 0) return rc;
  return Mqtt_AppendDPStartSubobject(buf, TimeText(time_stamp).c_str());
}

int Mqtt_AppendDPFinishObject(MqttBuffer* buf) {
  int rc = Mqtt_AppendDPFinishSubobject(buf);
  if (rc != 0) return rc;
  return Mqtt_AppendDPFinishSubobject(buf);
}

int Mqtt_AppendDPSubvalueInt(MqttBuffer* buf, const char* name, int value) {
  return SubvalueItem(buf, name, IntText(value));
}

int Mqtt_AppendDPSubvalueDouble(MqttBuffer* buf, const char* name, double value) {
  return SubvalueItem(buf, name, DoubleText(value));
}

int Mqtt_AppendDPSubvalueString(MqttBuffer* buf, const char* name, const char* value) {
  std::string text;
  int rc = StringValue(value, text);
  if (rc != 0) return rc;
  return SubvalueItem(buf, name, text);
}

int Mqtt_PackDataPointFinish(MqttBuffer* buf) {
  MqttExtent* s = StateExtent(buf);
  if (s == nullptr) return MQTTERR_INVALID_PARAMETER;
  if (Depth(s) > 0) return MQTTERR_INCOMPLETE_SUBOBJECT;
  const bool noItem = buf->last_ext == s;
  int rc = Mqtt_EraseLength(buf, 4);
  if (rc != 0) return rc;
  s->len = 2;
  if (noItem) return Chain(buf, "}");
  LastByte(buf) = '}';
  return 0;
}

const uint8_t* Mqtt_GetDataPointPktInfo(const MqttBuffer* buf) {
  const MqttExtent* s = StateExtent(buf);
  return s != nullptr ? s->data + 2 : nullptr;
}
