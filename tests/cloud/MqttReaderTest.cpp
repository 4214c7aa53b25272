// The packet reader: the walk over buffered bytes (split reads, one and a half
// packets, a read ending inside the length field), the per-type checks, PUBLISH
// dispatch with the topic terminated in place, the acknowledgements it sends
// itself, and what happens to the buffer on each failure.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "MqttContext.h"
#include "MqttSink.h"

using cloudtest::Hex;
using cloudtest::Unhex;

namespace {

// A context over one end of a socketpair; the test plays the broker on the other.
class Reader {
 public:
  // The size becomes the capacity of the receive buffer, so a test can pass a small one and fill
  // it. The Reader hands itself over as the argument of the callbacks it installs, which is how
  // these captureless lambdas find their object; it must stay at the same address while ctx is in
  // use.
  explicit Reader(uint32_t size = 4096) {
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    Mqtt_InitContext(&ctx, size);
    ctx.read = &Read;
    ctx.read_arg = this;
    ctx.writev = &Writev;
    ctx.writev_arg = this;
    ctx.on_ping_resp = [](void* a) { return Self(a)->Log("pingresp"); };
    ctx.on_ping_resp_arg = this;
    ctx.on_conn_ack = [](void* a, char f, char rc) {
      // The flags go through uint8_t so that a byte with its high bit set would not be logged as a
      // negative number.
      return Self(a)->Log("connack " + std::to_string(static_cast<uint8_t>(f)) + " " + std::to_string(rc));
    };
    ctx.on_conn_ack_arg = this;
    ctx.on_publish = [](void* a, uint16_t id, const char* topic, const char* p, uint32_t n, uint8_t dup, int qos) {
      // The topic is appended as a C string, so the log is right only if the reader has terminated
      // it. The payload is taken by length, since it may be empty or hold NUL bytes. dup is logged
      // as the raw header bit: a first byte of 3A gives 8, not 1.
      return Self(a)->Log("publish " + std::to_string(id) + " " + topic + " [" + std::string(p, n) + "] " +
                          std::to_string(dup) + " " + std::to_string(qos));
    };
    ctx.on_publish_arg = this;
    ctx.on_pub_ack = [](void* a, uint16_t id) { return Self(a)->Log("puback " + std::to_string(id)); };
    ctx.on_pub_ack_arg = this;
    ctx.on_pub_rec = [](void* a, uint16_t id) { return Self(a)->Log("pubrec " + std::to_string(id)); };
    ctx.on_pub_rec_arg = this;
    ctx.on_pub_rel = [](void* a, uint16_t id) { return Self(a)->Log("pubrel " + std::to_string(id)); };
    ctx.on_pub_rel_arg = this;
    ctx.on_pub_comp = [](void* a, uint16_t id) { return Self(a)->Log("pubcomp " + std::to_string(id)); };
    ctx.on_pub_comp_arg = this;
    ctx.on_sub_ack = [](void* a, uint16_t id, const char* codes, uint32_t n) {
      return Self(a)->Log("suback " + std::to_string(id) + " " + Hex(std::string(codes, n)));
    };
    ctx.on_sub_ack_arg = this;
    ctx.on_unsub_ack = [](void* a, uint16_t id) { return Self(a)->Log("unsuback " + std::to_string(id)); };
    ctx.on_unsub_ack_arg = this;
    // Runs instead of on_publish for command topics. The topic $creq/abc logs [abc] as the
    // command, and the bare $creq logs an empty one; in both rows ts is 0 and desc is empty.
    ctx.on_command = [](void* a, uint16_t id, const char* cmd, int64_t ts, const char* desc, const char* arg,
                        uint32_t n, uint8_t dup, int qos) {
      return Self(a)->Log("command " + std::to_string(id) + " [" + cmd + "] " + std::to_string(ts) + " [" + desc +
                          "] [" + std::string(arg, n) + "] " + std::to_string(dup) + " " + std::to_string(qos));
    };
    ctx.on_command_arg = this;
  }
  ~Reader() {
    Mqtt_DestroyContext(&ctx);
    ::close(fds_[0]);
    ::close(fds_[1]);
  }

  // The broker's side.
  void Send(const std::string& bytes) { ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
  void SendHex(const std::string& hex) { Send(Unhex(hex)); }
  // After the close, fds_[1] is given a descriptor of /dev/null, so that the destructor closes a
  // descriptor this object owns rather than the same number a second time.
  void CloseBroker() {
    ::close(fds_[1]);
    fds_[1] = ::open("/dev/null", O_RDONLY);
  }
  // What the client wrote back (acknowledgements), read without waiting.
  std::string Acks() {
    // MSG_DONTWAIT makes recv return -1 once the socket is drained, which ends the loop; with
    // nothing written the result is the empty string. The bytes are taken off the socket, so a
    // later call returns just what was written since.
    std::string out;
    char b[512];
    for (;;) {
      ssize_t n = ::recv(fds_[1], b, sizeof b, MSG_DONTWAIT);
      if (n <= 0) break;
      out.append(b, n);
    }
    return Hex(out);
  }
  // Bytes received but not yet consumed: the reader keeps them from bgn up to pos, so after a
  // partial packet this is the length of that part.
  std::size_t Held() const { return static_cast<std::size_t>(ctx.pos - ctx.bgn); }
  // Joins the log in the format of Row::events, a semicolon after each entry, and clears it, so
  // that successive calls report separate steps of a test.
  std::string Events() {
    std::string all;
    for (const std::string& e : events) all += e + ";";
    events.clear();
    return all;
  }

  MqttContext ctx;
  std::vector<std::string> events;
  // Zero accepts a packet. The refusal tests set -20 and expect that same number back from
  // Mqtt_RecvPkt.
  int result = 0;        // what every callback returns
  int writeLimit = -1;   // >= 0: short writes of the acknowledgements
  int maxRead = 1 << 20; // bytes a read takes at most

 private:
  static Reader* Self(void* a) { return static_cast<Reader*>(a); }
  int Log(const std::string& e) {
    events.push_back(e);
    return result;
  }
  // Gives the reader three outcomes: a positive byte count, 0 when the broker's end is closed, and
  // -1 when nothing is waiting. The tests expect MQTTERR_ENDOFFILE for the second and MQTTERR_IO
  // for the third.
  static int Read(void* a, void* buf, uint32_t count) {
    Reader* r = Self(a);
    ssize_t n = ::recv(r->fds_[0], buf, count < (uint32_t)r->maxRead ? count : r->maxRead, MSG_DONTWAIT);
    return n < 0 ? -1 : static_cast<int>(n);
  }
  // Joins the pieces before cutting them to writeLimit, so the limit applies to the whole
  // acknowledgement and not to one piece. The count returned is what was really written, which is
  // how the sender can notice a short write.
  static int Writev(void* a, const struct iovec* iov, int n) {
    Reader* r = Self(a);
    std::string all;
    for (int i = 0; i < n; ++i) all.append(static_cast<const char*>(iov[i].iov_base), iov[i].iov_len);
    if (r->writeLimit >= 0 && all.size() > (std::size_t)r->writeLimit) all.resize(r->writeLimit);
    return static_cast<int>(::write(r->fds_[0], all.data(), all.size()));
  }
  // The client's end is fds_[0], used by Read and Writev; the broker's is fds_[1], used by Send
  // and Acks.
  int fds_[2];
};

// One packet and its expected effects. For "pubrec answers pubrel" the id bytes 1234 are 4660 in
// the event, and the reply 62021234 carries the same id. A row with a nonzero rc expects no event
// and no acknowledgement.
struct Row {
  const char* name;
  const char* packet;  // hex, as the broker sends it
  int rc;
  const char* events;
  const char* acks;  // hex the client sends back
};

// One packet per row; each is fed whole, then again in random splits.
const Row kTable[] = {
    {"connack accepted", "20020000", 0, "connack 0 0;", ""},
    {"connack session present", "20020100", 0, "connack 1 0;", ""},
    {"connack refused 5", "20020005", 0, "connack 0 5;", ""},
    {"connack code 6", "20020006", MQTTERR_ILLEGAL_PKT, "", ""},
    {"connack present with refusal", "20020105", MQTTERR_ILLEGAL_PKT, "", ""},
    {"connack length 3", "2003000000", MQTTERR_ILLEGAL_PKT, "", ""},
    {"connack flags", "21020000", MQTTERR_ILLEGAL_PKT, "", ""},
    {"puback", "40020007", 0, "puback 7;", ""},
    {"puback id 0", "40020000", MQTTERR_ILLEGAL_PKT, "", ""},
    {"puback flags", "42020007", MQTTERR_ILLEGAL_PKT, "", ""},
    {"pubrec answers pubrel", "50021234", 0, "pubrec 4660;", "62021234"},
    {"pubrec length 3", "5003123400", MQTTERR_ILLEGAL_PKT, "", ""},
    {"pubrel answers pubcomp", "6202ABCD", 0, "pubrel 43981;", "7002ABCD"},
    {"pubrel flags 0", "6002ABCD", MQTTERR_ILLEGAL_PKT, "", ""},
    {"pubcomp", "70020001", 0, "pubcomp 1;", ""},
    {"suback", "9005000A000180", 0, "suback 10 000180;", ""},
    {"suback failure code accepted", "9003000A80", 0, "suback 10 80;", ""},
    {"suback code 4", "9003000A04", MQTTERR_ILLEGAL_PKT, "", ""},
    {"suback no codes", "9002000A", 0, "suback 10 ;", ""},
    {"suback too short", "900100", MQTTERR_ILLEGAL_PKT, "", ""},
    {"suback id 0", "900300000001", MQTTERR_ILLEGAL_PKT, "", ""},
    {"unsuback", "B0020003", 0, "unsuback 3;", ""},
    {"unsuback id 0", "B0020000", MQTTERR_ILLEGAL_PKT, "", ""},
    {"pingresp", "D000", 0, "pingresp;", ""},
    {"pingresp length 1", "D00100", MQTTERR_ILLEGAL_PKT, "", ""},
    {"pingresp flags", "D100", MQTTERR_ILLEGAL_PKT, "", ""},
    {"connect from broker", "1000", MQTTERR_ILLEGAL_PKT, "", ""},
    {"subscribe from broker", "82020001", MQTTERR_ILLEGAL_PKT, "", ""},
    {"pingreq from broker", "C000", MQTTERR_ILLEGAL_PKT, "", ""},
    {"disconnect from broker", "E000", MQTTERR_ILLEGAL_PKT, "", ""},
    {"reserved 0", "0000", MQTTERR_ILLEGAL_PKT, "", ""},
    {"reserved 15", "F000", MQTTERR_ILLEGAL_PKT, "", ""},
    {"unsubscribe from broker", "A2020001", MQTTERR_ILLEGAL_PKT, "", ""},
    // PUBLISH
    {"publish qos 0", "3008000361626368656C", 0, "publish 0 abc [hel] 0 0;", ""},
    {"publish qos 0 empty payload", "30050003616263", 0, "publish 0 abc [] 0 0;", ""},
    {"publish qos 1 acked", "320A0003612F62000568690A", 0, "publish 5 a/b [hi\n] 0 1;", "40020005"},
    {"publish qos 2 recorded", "34060001740102FF", 0, "publish 258 t [\xff] 0 2;", "50020102"},
    {"publish qos 1 dup", "3A050001740009", 0, "publish 9 t [] 8 1;", "40020009"},
    {"command qos 1", "320E000924637265712F616263000178", 0, "command 1 [abc] 0 [] [x] 0 1;", "40020001"},
    {"command bare creq", "30080005246372657179", 0, "command 0 [] 0 [] [y] 0 0;", ""},
    {"dollar topic qos 0 silent", "300700042473797378", 0, "", ""},
    {"dollar topic qos 2 still recorded", "3408000224780007797A", 0, "", "50020007"},
    {"publish retain refused", "31050001747A7A", MQTTERR_ILLEGAL_PKT, "", ""},
    {"publish qos 3", "36050001740001", MQTTERR_ILLEGAL_PKT, "", ""},
    {"publish qos 0 dup", "38030001747A", MQTTERR_ILLEGAL_PKT, "", ""},
    {"publish qos 1 id 0", "320500017400007A", MQTTERR_ILLEGAL_PKT, "", ""},
    {"publish topic longer than packet", "300400057474", MQTTERR_ILLEGAL_PKT, "", ""},
    {"publish qos 1 no room for id", "3203000174", MQTTERR_ILLEGAL_PKT, "", ""},
    {"publish length 1", "300100", MQTTERR_ILLEGAL_PKT, "", ""},
    {"publish hash topic", "30050003612362", MQTTERR_ILLEGAL_PKT, "", ""},
    {"publish plus topic", "300400022B61", MQTTERR_ILLEGAL_PKT, "", ""},
    {"publish NUL in topic", "3006000361006262", MQTTERR_ILLEGAL_PKT, "", ""},
    {"publish surrogate topic", "30050003EDA080", MQTTERR_ILLEGAL_PKT, "", ""},
    {"length with five bytes", "30FFFFFFFF01", MQTTERR_ILLEGAL_PKT, "", ""},
};

}  // namespace

// Each row gets its own Reader, so bytes left behind by a malformed packet cannot affect the next
// row.
TEST(MqttReader, TableFedWhole) {
  for (const Row& row : kTable) {
    Reader r;
    r.SendHex(row.packet);
    EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), row.rc) << row.name;
    EXPECT_EQ(r.Events(), row.events) << row.name;
    EXPECT_EQ(r.Acks(), row.acks) << row.name;
    // A handled packet leaves the buffer; a malformed one stays whole at bgn.
    EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(r.ctx.bgn), r.Held())), row.rc == 0 ? "" : row.packet)
        << row.name;
  }
}

// Joins the rows with rc 0 into one stream, along with their events and replies. Malformed rows
// have to stay out, because the reader does not get past such a packet.
TEST(MqttReader, AllGoodPacketsInRandomSplits) {
  std::string stream, events, acks;
  for (const Row& row : kTable) {
    if (row.rc != 0) continue;
    stream += Unhex(row.packet);
    events += row.events;
    acks += row.acks;
  }
  // The seed is fixed so that a failure can be repeated, and the generator lives outside the loop
  // so that the rounds cut the stream differently.
  std::mt19937 rng(43);
  for (int round = 0; round < 60; ++round) {
    Reader r;
    std::size_t at = 0;
    std::string seen;
    while (at < stream.size()) {
      // One byte at a time in the first round, random pieces afterwards.
      const std::size_t n = round == 0 ? 1 : 1 + rng() % 40;
      // substr shortens the last piece at the end of the stream, so the position advances by the
      // real size of the piece and not by n.
      const std::string piece = stream.substr(at, n);
      at += piece.size();
      r.Send(piece);
      // A read that completes no packet also returns 0; an unfinished packet is not an error.
      ASSERT_EQ(Mqtt_RecvPkt(&r.ctx), 0) << "round " << round << " at " << at;
      // Replies are collected after each piece, which also keeps them from piling up in the
      // socket.
      seen += r.Acks();
    }
    // The stream ends on a packet boundary, so a byte still held here would mean a packet was
    // measured wrongly.
    EXPECT_EQ(r.Held(), 0u);
    EXPECT_EQ(r.Events(), events) << "round " << round;
    EXPECT_EQ(seen, acks) << "round " << round;
  }
}

TEST(MqttReader, OneAndAHalfPacketsAndALengthFieldCutShort) {
  Reader r;
  r.SendHex("D000" "3005");  // a whole PINGRESP, then a PUBLISH cut after its length byte
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), 0);
  EXPECT_EQ(r.Events(), "pingresp;");
  EXPECT_EQ(r.Held(), 2u);
  // The PUBLISH announces 5 bytes and now has 3 of them, the topic length and the t, so no
  // callback may run yet.
  r.SendHex("000174");
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), 0);
  EXPECT_EQ(r.Events(), "");
  // The byte 80 has its continuation bit set, so the length is not known until another byte
  // arrives.
  r.SendHex("7A7A" "3080");  // completes it; the next stops inside its length field
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), 0);
  EXPECT_EQ(r.Events(), "publish 0 t [zz] 0 0;");
  EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(r.ctx.bgn), r.Held())), "3080");
  // The length bytes 80 01 give 0 + 1 * 128. The three header bytes stay held until the body
  // comes.
  r.SendHex("01");  // 128 bytes announced, none here yet
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), 0);
  EXPECT_EQ(r.Held(), 3u);
}

TEST(MqttReader, MalformedPacketStaysUntilTheBufferFillsThenIsDropped) {
  Reader r(64);
  // The first PINGRESP is consumed, the second has the forbidden length 1, and the good one behind
  // it cannot be reached: 3 + 2 bytes stay held.
  r.SendHex("D000" "D00100" "D000");
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), MQTTERR_ILLEGAL_PKT);
  EXPECT_EQ(r.Events(), "pingresp;");
  EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(r.ctx.bgn), r.Held())), "D00100D000");
  // The failed read is reported instead of the malformed packet, so held bytes are not parsed
  // again until new ones arrive.
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), MQTTERR_IO);  // nothing to read on the non-blocking end
  // 59 more bytes on top of the 5 held fill the 64-byte buffer exactly.
  r.Send(std::string(59, '\0'));
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), MQTTERR_ILLEGAL_PKT);  // still stuck at it, buffer now full
  EXPECT_EQ(r.Held(), 64u);
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), MQTTERR_ENDOFFILE);  // no room: taken as closed, emptied
  EXPECT_EQ(r.Held(), 0u);
}

TEST(MqttReader, PacketLargerThanTheBufferEndsAsClosed) {
  Reader r(32);
  r.SendHex("3064");  // 100 bytes announced
  r.Send(std::string(30, 'a'));
  // The packet needs 102 bytes and the buffer takes 32. The first call just sees an incomplete
  // packet; the next one has no room left to read into.
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), 0);
  EXPECT_EQ(r.Held(), 32u);
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), MQTTERR_ENDOFFILE);
  EXPECT_EQ(r.Held(), 0u);
}

TEST(MqttReader, PeerCloseDropsEverything) {
  Reader r;
  r.SendHex("30050001");
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), 0);
  EXPECT_EQ(r.Held(), 4u);
  // The earlier call has already taken the 4 bytes, so the next read returns 0 at once, and the
  // half packet is dropped with the connection.
  r.CloseBroker();
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), MQTTERR_ENDOFFILE);
  EXPECT_EQ(r.Held(), 0u);
}

TEST(MqttReader, ReadReportingMoreThanRoomIsRefused) {
  Reader r(16);
  // Claims one byte more than the room offered, without writing anything. The count must be
  // checked before pos moves, or pos would pass the end of the buffer.
  r.ctx.read = [](void*, void*, uint32_t count) { return static_cast<int>(count) + 1; };
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), MQTTERR_BUF_OVERFLOW);
  EXPECT_EQ(r.Held(), 0u);
}

TEST(MqttReader, CallbackRefusalStopsWithoutAckAndKeepsThePacketIntact) {
  for (const char* packet : {"3008000361626368656C", "320A0003612F62000568690A", "50021234"}) {
    Reader r;
    r.result = -20;
    r.SendHex(std::string("D000") + packet);
    EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), -20) << packet;
    EXPECT_EQ(r.Acks(), "") << packet;
    // The PINGRESP before it was consumed (its callback refused too, but first).
    r.result = 0;
    EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), MQTTERR_IO);
    r.events.clear();
    // Empties the buffer by hand, so that the packet sent next is parsed from bgn with nothing in
    // front of it.
    r.ctx.pos = r.ctx.bgn;
    r.SendHex(packet);
    EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), 0) << packet;
  }
  // A refused PUBLISH keeps its bytes exactly as they came.
  Reader r;
  // In this packet the payload hel follows the topic abc directly, so terminating the topic in
  // place means changing bytes of the packet. The comparison below checks that they are restored
  // after a refusal.
  r.result = -20;
  r.SendHex("3008000361626368656C");
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), -20);
  EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(r.ctx.bgn), r.Held())), "3008000361626368656C");
  r.result = 0;
  r.events.clear();
  // The new bytes make the reader parse again from bgn: the kept PUBLISH is delivered this time,
  // then the PINGRESP behind it.
  r.SendHex("D000");
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), 0);
  EXPECT_EQ(r.Events(), "publish 0 abc [hel] 0 0;pingresp;");
}

TEST(MqttReader, ShortAcknowledgementWriteIsReported) {
  Reader r;
  // The PUBACK is 4 bytes, 40020005, so a limit of 3 cuts its last byte.
  r.writeLimit = 3;
  r.SendHex("320A0003612F62000568690A");
  EXPECT_EQ(Mqtt_RecvPkt(&r.ctx), MQTTERR_FAILED_SEND_RESPONSE);
}

TEST(MqttReader, SendFromAnyOffset) {
  cloudtest::Buf buf;
  ASSERT_EQ(Mqtt_PackPublishPkt(&buf.b, 1, "abc", "hello", 5, 1, 0, 0), 0);
  ASSERT_EQ(Mqtt_PackPingReqPkt(&buf.b), 0);
  const std::string all = buf.Bytes();
  // Fixed header 2 bytes, then the variable header of 7: offset 5 is inside it.
  EXPECT_EQ(Hex(buf.Bytes(5)), Hex(all.substr(5)));
  // Includes the offset equal to the size, 2 + 7 + 5 + 2 = 16, where substr gives an empty string
  // and the send must write nothing.
  for (uint32_t off = 0; off <= all.size(); ++off) EXPECT_EQ(buf.Bytes(off), all.substr(off)) << off;
}

TEST(MqttReader, SendFromInsideAnExtentStartsWithItsRest) {
  cloudtest::Buf buf;
  ASSERT_EQ(Mqtt_PackPublishPkt(&buf.b, 1, "abc", "hello", 5, 1, 0, 0), 0);  // 2 + 7 + 5 bytes
  MqttContext ctx;
  ASSERT_EQ(Mqtt_InitContext(&ctx, 16), 0);
  // Records the length of each piece handed to writev. It is reached through writev_arg, because a
  // lambda with captures does not convert to a function pointer.
  std::vector<std::size_t> pieces;
  ctx.writev_arg = &pieces;
  ctx.writev = [](void* a, const struct iovec* iov, int n) {
    auto* p = static_cast<std::vector<std::size_t>*>(a);
    int total = 0;
    for (int i = 0; i < n; ++i) {
      p->push_back(iov[i].iov_len);
      total += static_cast<int>(iov[i].iov_len);
    }
    return total;
  };
  // Offset 5 skips the 2-byte fixed header and 3 of the 7 bytes after it, which leaves pieces of 4
  // and 5 bytes, 9 in total.
  EXPECT_EQ(Mqtt_SendPkt(&ctx, &buf.b, 5), 9);
  EXPECT_EQ(pieces, (std::vector<std::size_t>{4, 5}));
  pieces.clear();
  EXPECT_EQ(Mqtt_SendPkt(&ctx, &buf.b, 14), 0);  // nothing at or past the end
  EXPECT_TRUE(pieces.empty());
  Mqtt_DestroyContext(&ctx);
}
