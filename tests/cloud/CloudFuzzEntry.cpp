/*
 * Drives the MQTT packet reader and the report models with arbitrary bytes and aborts when a
 * result breaks a rule, which is how a fuzzer notices it. For MQTT, a Feed stands behind the
 * context's read, write and handler hooks: the first two input bytes set its behaviour and the
 * buffer size, the rest is the broker's stream. Piece sizes, short writes and refusals follow from
 * the Feed's steer byte and call count alone, so an input repeats its run exactly. The JSON entry
 * checks that the models read back what they write.
 */
#include "CloudFuzzEntry.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "CloudJsonModel.h"
#include "MqttContext.h"

namespace {

// Calls abort itself instead of using assert, so the checks also hold in builds with NDEBUG.
void Require(bool condition) {
  if (!condition) std::abort();
}

// The broker's bytes, handed out in pieces whose sizes the input's first bytes
// choose; callbacks refuse now and then, writes are sometimes short.
struct Feed {
  // Points into the caller's input and owns nothing. Only Read advances at and calls; the other
  // hooks just look at calls to decide when to misbehave.
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t steer;
  unsigned calls = 0;
};

int Read(void* arg, void* buf, std::uint32_t count) {
  Feed* f = static_cast<Feed*>(arg);
  if (f->at >= f->size) return -1;  // nothing more now
  // Gives 1 to 23 bytes: with steer 5 the first pieces are 6, 13, 20 and 4. The two limits below
  // keep the copy inside the reader's buffer and the input.
  std::size_t n = 1 + (f->steer + f->calls++ * 7) % 23;
  if (n > count) n = count;
  if (n > f->size - f->at) n = f->size - f->at;
  std::memcpy(buf, f->data + f->at, n);
  f->at += n;
  return static_cast<int>(n);
}

int Writev(void* arg, const struct iovec* iov, int n) {
  Feed* f = static_cast<Feed*>(arg);
  int total = 0;
  for (int i = 0; i < n; ++i) {
    Require(iov[i].iov_len <= 4);  // only acknowledgements are written here
    // The volatile read keeps the compiler from dropping the loop, so a sanitizer sees a bad
    // pointer or length.
    for (std::size_t k = 0; k < iov[i].iov_len; ++k) (void)static_cast<volatile const char*>(iov[i].iov_base)[k];
    total += static_cast<int>(iov[i].iov_len);
  }
  // Bit 0x40 of steer turns on short writes, one byte less whenever calls is a multiple of 4.
  return (f->steer & 0x40) && (f->calls & 3) == 0 ? total - 1 : total;
}

int Verdict(void* arg) {
  Feed* f = static_cast<Feed*>(arg);
  return (f->steer & 0x80) && (f->calls % 5) == 0 ? -100 : 0;
}

int Publish(void* arg, std::uint16_t, const char* topic, const char* payload, std::uint32_t n, std::uint8_t dup,
            int qos) {
  Require(std::strpbrk(topic, "+#") == nullptr && topic[0] != '$');
  // The duplicate flag arrives as the raw header bit, so it is 0 or 8, not 0 or 1.
  Require(qos >= 0 && qos <= 2 && (dup == 0 || dup == 8));
  for (std::uint32_t i = 0; i < n; ++i) (void)static_cast<volatile const char*>(payload)[i];
  return Verdict(arg);
}

int Command(void* arg, std::uint16_t, const char* cmd, std::int64_t ts, const char* desc, const char* a,
            std::uint32_t n, std::uint8_t, int) {
  Require(ts == 0 && desc[0] == '\0');
  (void)std::strlen(cmd);
  for (std::uint32_t i = 0; i < n; ++i) (void)static_cast<volatile const char*>(a)[i];
  return Verdict(arg);
}

}  // namespace

int CloudMqttRecvFuzzOne(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Feed feed{data + 2, size - 2, 0, data[0]};
  // The receive buffer made below has 16 to 255 bytes; data[1] = 250, for example, gives 16 + 10 =
  // 26.
  MqttContext ctx;
  // A small receive buffer reaches the full-buffer paths quickly.
  Require(Mqtt_InitContext(&ctx, 16u + data[1] % 240u) == 0);
  ctx.read = &Read;
  ctx.read_arg = &feed;
  ctx.writev = &Writev;
  ctx.writev_arg = &feed;
  void* a = &feed;
  ctx.on_ping_resp = [](void* p) { return Verdict(p); };
  ctx.on_conn_ack = [](void* p, char, char rc) {
    Require(rc >= 0 && rc <= 5);
    return Verdict(p);
  };
  ctx.on_publish = &Publish;
  ctx.on_pub_ack = [](void* p, std::uint16_t id) { return id != 0 ? Verdict(p) : (std::abort(), 0); };
  ctx.on_pub_rec = ctx.on_pub_ack;
  ctx.on_pub_rel = ctx.on_pub_ack;
  ctx.on_pub_comp = ctx.on_pub_ack;
  ctx.on_unsub_ack = ctx.on_pub_ack;
  ctx.on_sub_ack = [](void* p, std::uint16_t id, const char* codes, std::uint32_t n) {
    Require(id != 0);
    // The mask lets only bits 7, 1 and 0 be set: 0x80 (failure) and 0 to 2 pass, 0x04 does not.
    for (std::uint32_t i = 0; i < n; ++i) Require((static_cast<std::uint8_t>(codes[i]) & 0x7C) == 0);
    return Verdict(p);
  };
  ctx.on_command = &Command;
  ctx.on_ping_resp_arg = ctx.on_conn_ack_arg = ctx.on_publish_arg = ctx.on_pub_ack_arg = ctx.on_pub_rec_arg =
      ctx.on_pub_rel_arg = ctx.on_pub_comp_arg = ctx.on_sub_ack_arg = ctx.on_unsub_ack_arg = ctx.on_command_arg = a;
  // Every call either consumes input or ends; the bound catches a reader that
  // would spin.
  for (std::size_t round = 0; round < 4 * size + 16; ++round) {
    const int rc = Mqtt_RecvPkt(&ctx);
    Require(ctx.bgn <= ctx.pos && ctx.pos <= ctx.end);
    Require(rc <= 0);
    if (rc == MQTTERR_ENDOFFILE) Require(ctx.pos == ctx.bgn);
    // Both conditions are needed: an I/O error while input remains does not end the run.
    if (feed.at >= feed.size && rc == MQTTERR_IO) break;
  }
  Mqtt_DestroyContext(&ctx);
  return 0;
}

int CloudJsonFuzzOne(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  jsonModel::DataStreams root;
  PBLIB::RapidJsonHelper::JsonBase::FromJson(&root, text);
  // The comparison starts from the models' own output, because the input may be malformed or
  // spaced differently.
  const std::string once = root.ToJson();
  // What the models write they read back to the same text.
  jsonModel::DataStreams again;
  PBLIB::RapidJsonHelper::JsonBase::FromJson(&again, once);
  Require(again.ToJson() == once);
  return 0;
}
