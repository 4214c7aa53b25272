// MQTT packet writers byte for byte against an independent encoder's vectors,
// their refusals, the remaining-length encoding, and the byte-count invariant
// under random sequences of packers and length operations.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "MqttBuffer.h"
#include "MqttSink.h"

using cloudtest::Buf;
using cloudtest::Hex;
using cloudtest::Vector;

namespace {

// Starts with a NUL byte, so a packer that measured the password as a C string would write it as
// empty.
const uint8_t kPw[] = {0x00, 0x01, 0x02};

}  // namespace

// Packs each case into a buffer of its own and compares the bytes sent with the vector of the same
// name. The lambdas capture nothing, so they convert to plain function pointers and the table
// stays simple.
TEST(MqttWriter, PacketsMatchTheIndependentEncoder) {
  struct Case {
    const char* vector;
    int (*pack)(MqttBuffer*);
  } cases[] = {
      {"connect_no_will",
       [](MqttBuffer* b) { return Mqtt_PackConnectPkt(b, 600, "12345", 1, nullptr, nullptr, 0, 0, 0, "abc", "xyz", 3); }},
      {"connect_will_qos1_retain",
       [](MqttBuffer* b) {
         // The will message is passed with its length, 7 for offline, and the two arguments after
         // it are the will's QoS and retain flag.
         return Mqtt_PackConnectPkt(b, 60, "dev1", 0, "status/dev1", "offline", 7, 1, 1, "u", kPw, 3);
       }},
      {"connect_will_qos2_no_message",
       [](MqttBuffer* b) {
         // Takes several fields to their limits at once: the largest keep-alive, an empty client
         // id, a will without a message, and an empty password. The password pointer is not null,
         // which sets it apart from the missing password that the packer refuses.
         return Mqtt_PackConnectPkt(b, 0xFFFF, "", 1, "w", nullptr, 0, 2, 0, "user\xc3\xa9", "", 0);
       }},
      {"publish_q0", [](MqttBuffer* b) { return Mqtt_PackPublishPkt(b, 1, "$dp", "hello", 5, 0, 0, 1); }},
      {"publish_q0_retain", [](MqttBuffer* b) { return Mqtt_PackPublishPkt(b, 1, "a/b", "x", 1, 0, 1, 0); }},
      {"publish_q1",
       [](MqttBuffer* b) { return Mqtt_PackPublishPkt(b, 0x1234, "$dp", "\x01\x00\x02{}", 5, 1, 0, 1); }},
      {"publish_q1_retain", [](MqttBuffer* b) { return Mqtt_PackPublishPkt(b, 0x1234, "t", nullptr, 0, 1, 1, 1); }},
      {"publish_q2",
       [](MqttBuffer* b) {
         // Static because the buffer is sent after this lambda has returned, and a payload passed
         // with a final 0 may still be read from where it lies.
         static const std::string p(200, 'p');
         // The topic is 7 bytes, 4 ASCII and 3 for one character, so the remaining length is 2 + 7
         // + 2 + 200 = 211. That is above 127 and takes two bytes, D3 01.
         return Mqtt_PackPublishPkt(b, 0xFFFF, "dev/\xe6\xb0\xb4", p.data(), 200, 2, 0, 0);
       }},
      {"publish_q2_retain", [](MqttBuffer* b) { return Mqtt_PackPublishPkt(b, 2, "t", "z", 1, 2, 1, 1); }},
      {"publish_q1_dup",
       [](MqttBuffer* b) {
         // The duplicate flag is set on a packet that is already packed, so the first return code
         // has to be passed on before the second call means anything.
         int rc = Mqtt_PackPublishPkt(b, 9, "t", nullptr, 0, 1, 0, 1);
         return rc != 0 ? rc : Mqtt_SetPktDup(b);
       }},
      {"cmd_reply_q1", [](MqttBuffer* b) { return Mqtt_PackCmdRetPkt(b, 7, "req42", "ok", 2, 1, 1); }},
      {"cmd_reply_q0", [](MqttBuffer* b) { return Mqtt_PackCmdRetPkt(b, 7, "req42", "ok", 2, 2, 0); }},
      {"subscribe_ab_then_c",
       [](MqttBuffer* b) {
         const char* t[] = {"ab"};
         int rc = Mqtt_PackSubscribePkt(b, 10, 1, t, 1);
         // The appended topic has to raise the remaining length as well: 2 + (2 + 2 + 1) = 7 for
         // the id and ab, then 2 + 1 + 1 more for c, which makes 11.
         return rc != 0 ? rc : Mqtt_AppendSubscribeTopic(b, "c", 0);
       }},
      {"subscribe_two_then_one",
       [](MqttBuffer* b) {
         const char* t[] = {"a/b", "c/#"};
         int rc = Mqtt_PackSubscribePkt(b, 0x0102, 2, t, 2);
         // The QoS given when packing applies to both topics of the array, while the appended
         // topic brings its own.
         return rc != 0 ? rc : Mqtt_AppendSubscribeTopic(b, "x/+", 1);
       }},
      {"unsubscribe_none", [](MqttBuffer* b) { return Mqtt_PackUnsubscribePkt(b, 5, nullptr, 0); }},
      {"unsubscribe_none_then_t",
       [](MqttBuffer* b) {
         // Packing with a null array and a count of 0 is accepted and leaves just the packet id,
         // remaining length 2. An unsubscribe topic has no QoS byte, so adding t makes it 2 + 2 +
         // 1 = 5.
         int rc = Mqtt_PackUnsubscribePkt(b, 5, nullptr, 0);
         return rc != 0 ? rc : Mqtt_AppendUnsubscribeTopic(b, "t");
       }},
      {"unsubscribe_two",
       [](MqttBuffer* b) {
         const char* t[] = {"a", "b/c"};
         // The id has its highest and lowest bits set, so swapped or sign-extended bytes would
         // show in the vector.
         return Mqtt_PackUnsubscribePkt(b, 0x8001, t, 2);
       }},
      {"pingreq", [](MqttBuffer* b) { return Mqtt_PackPingReqPkt(b); }},
      {"disconnect", [](MqttBuffer* b) { return Mqtt_PackDisconnectPkt(b); }},
  };
  for (const Case& c : cases) {
    Buf buf;
    ASSERT_EQ(c.pack(&buf.b), 0) << c.vector;
    const std::string bytes = buf.Bytes();
    EXPECT_EQ(Hex(bytes), Hex(Vector(c.vector))) << c.vector;
    // total_bytes is kept by the packers as they go, so it is compared with the bytes that really
    // came out.
    EXPECT_EQ(buf.b.total_bytes, bytes.size()) << c.vector;
  }
}

TEST(MqttWriter, SeveralPacketsInOneBuffer) {
  Buf buf;
  ASSERT_EQ(Mqtt_PackPingReqPkt(&buf.b), 0);
  ASSERT_EQ(Mqtt_PackPublishPkt(&buf.b, 1, "$dp", "hello", 5, 0, 0, 1), 0);
  ASSERT_EQ(Mqtt_PackDisconnectPkt(&buf.b), 0);
  EXPECT_EQ(buf.Bytes(), Vector("pingreq") + Vector("publish_q0") + Vector("disconnect"));
  // A topic appended to a buffer whose first packet is not a subscription, or
  // is followed by other packets, would land in the wrong packet.
  EXPECT_EQ(Mqtt_AppendSubscribeTopic(&buf.b, "x", 0), MQTTERR_INVALID_PARAMETER);
  // The other way to fail: the first packet is a SUBSCRIBE, but the PINGREQ behind it now stands
  // at the end of the buffer.
  Buf sub;
  const char* t[] = {"ab"};
  ASSERT_EQ(Mqtt_PackSubscribePkt(&sub.b, 10, 1, t, 1), 0);
  ASSERT_EQ(Mqtt_PackPingReqPkt(&sub.b), 0);
  EXPECT_EQ(Mqtt_AppendSubscribeTopic(&sub.b, "c", 0), MQTTERR_INVALID_PARAMETER);
}

TEST(MqttWriter, RemainingLengthEncoding) {
  // The values lie on both sides of the points where the field grows by a byte. 127 fits in one
  // byte, 128 becomes 80 01, and 268435455 is the largest that four bytes of 7 bits can hold.
  for (uint32_t value : {0u, 127u, 128u, 16383u, 16384u, 2097151u, 2097152u, 268435455u}) {
    uint8_t out[4];
    const int n = Mqtt_DumpLength(value, out);
    const std::string want = Vector("length_" + std::to_string(value));
    ASSERT_EQ(n, static_cast<int>(want.size())) << value;
    EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(out), n)), Hex(want)) << value;
    uint32_t back = 0;
    // Returns the number of bytes the field took, not the number offered. It stops at the first
    // byte without the continuation bit, so bytes of out past n play no part.
    EXPECT_EQ(Mqtt_ReadLength(out, 4, &back), n);
    EXPECT_EQ(back, value);
    // With one byte missing the answer is -1, meaning more input is needed. For one-byte values
    // this offers no bytes at all.
    EXPECT_EQ(Mqtt_ReadLength(out, n - 1, &back), -1) << "ends inside the field";
  }
  uint8_t out[8];
  // One more than the maximum would need a fifth byte, so it is refused.
  EXPECT_EQ(Mqtt_DumpLength(268435456u, out), -1);
  EXPECT_EQ(Mqtt_WB16(0xA1B2, out), 0xA1B2);
  EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(out), 2)), "A1B2");
  EXPECT_EQ(Mqtt_RB16(out), 0xA1B2);
  // The two 32-bit writes lie next to each other, so the 64-bit read below checks that all of them
  // use the same big-endian order.
  Mqtt_WB32(0x01020304u, out);
  Mqtt_WB32(0xF5F6F7F8u, out + 4);
  EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(out), 8)), "01020304F5F6F7F8");
  EXPECT_EQ(Mqtt_RB64(out), 0x01020304F5F6F7F8ull);
  const uint8_t five[] = {0x80, 0x80, 0x80, 0x80, 0x01};
  uint32_t v = 0;
  // Four bytes in a row with the continuation bit are an error, -2, and not -1: waiting for more
  // input could never complete this field.
  EXPECT_EQ(Mqtt_ReadLength(five, 5, &v), -2);
  EXPECT_EQ(Mqtt_ReadLength(five, 0, &v), -1);
}

// Follows one PUBLISH while its remaining length goes from 3 to 128 and back, which moves the
// fixed header from 2 bytes to 3 and back.
TEST(MqttWriter, LengthOperationsGrowAndShrinkTheHeader) {
  Buf buf;
  ASSERT_EQ(Mqtt_PackPublishPkt(&buf.b, 1, "t", nullptr, 0, 0, 0, 1), 0);  // remaining 3
  EXPECT_EQ(buf.b.total_bytes, 5u);
  std::string tail(125, 'x');
  ASSERT_EQ(MqttBuffer_Append(&buf.b, &tail[0], 125, 1), 0);
  // Appending the data has already counted its 125 bytes, so this call adds just the extra header
  // byte: 5 + 125 + 1 = 131.
  ASSERT_EQ(Mqtt_AppendLength(&buf.b, 125), 0);  // 128: two bytes
  EXPECT_EQ(buf.b.first_ext->len, 3u);
  EXPECT_EQ(buf.b.total_bytes, 131u);
  EXPECT_EQ(Hex(buf.Bytes().substr(0, 3)), "308001");
  // 128 plus this value exceeds the largest encodable length. The checks further down still find a
  // remaining length of 128, so the refusal must not change it.
  EXPECT_EQ(Mqtt_AppendLength(&buf.b, 268435455u), MQTTERR_PKT_TOO_LARGE);
  // One more than the 128 the packet has, which would take the length below zero.
  EXPECT_EQ(Mqtt_EraseLength(&buf.b, 129), MQTTERR_INTERNAL);
  ASSERT_EQ(Mqtt_EraseLength(&buf.b, 125), 0);  // back to 3; the caller removes the bytes
  // Mqtt_EraseLength has already taken the 125 bytes and the spare header byte off total_bytes,
  // 131 - 126 = 5. The extent is all that is left to shorten; taking the bytes off total_bytes
  // here would count them twice.
  buf.b.last_ext->len -= 125;
  EXPECT_EQ(buf.b.first_ext->len, 2u);
  EXPECT_EQ(buf.b.total_bytes, 5u);
  EXPECT_EQ(Hex(buf.Bytes()), "3003000174");
  // With no packet in the buffer there is no header to change, so each of these calls has to
  // report an error before it looks at the first extent.
  Buf empty;
  EXPECT_EQ(Mqtt_AppendLength(&empty.b, 1), MQTTERR_INVALID_PARAMETER);
  EXPECT_EQ(Mqtt_EraseLength(&empty.b, 1), MQTTERR_INVALID_PARAMETER);
  EXPECT_EQ(Mqtt_SetPktDup(&empty.b), MQTTERR_INVALID_PARAMETER);
  EXPECT_EQ(Mqtt_AppendSubscribeTopic(&empty.b, "a", 0), MQTTERR_INVALID_PARAMETER);
  EXPECT_EQ(Mqtt_AppendUnsubscribeTopic(&empty.b, "a"), MQTTERR_INVALID_PARAMETER);
}

TEST(MqttWriter, Refusals) {
  const std::string longTopic(70000, 'a');
  // In "publish too large" the topic t takes 3 bytes, and 268435453 + 3 is one over the maximum.
  // The pointer has a single byte behind it, so the refusal has to come before the payload is
  // read.
  struct Case {
    const char* name;
    int expected;
    int (*pack)(MqttBuffer*);
  } cases[] = {
      {"id with hyphen", MQTTERR_ILLEGAL_CHARACTER,
       [](MqttBuffer* b) { return Mqtt_PackConnectPkt(b, 1, "a-b", 1, nullptr, nullptr, 0, 0, 0, "u", "p", 1); }},
      {"id with space", MQTTERR_ILLEGAL_CHARACTER,
       [](MqttBuffer* b) { return Mqtt_PackConnectPkt(b, 1, "a b", 1, nullptr, nullptr, 0, 0, 0, "u", "p", 1); }},
      {"will message without topic", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) { return Mqtt_PackConnectPkt(b, 1, "a", 1, nullptr, "m", 1, 0, 0, "u", "p", 1); }},
      {"will qos without will", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) { return Mqtt_PackConnectPkt(b, 1, "a", 1, nullptr, nullptr, 0, 1, 0, "u", "p", 1); }},
      {"will qos 3", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) { return Mqtt_PackConnectPkt(b, 1, "a", 1, "w", "m", 1, 3, 0, "u", "p", 1); }},
      {"will topic not UTF-8", MQTTERR_ILLEGAL_CHARACTER,
       [](MqttBuffer* b) { return Mqtt_PackConnectPkt(b, 1, "a", 1, "\xc0\xaf", "m", 1, 0, 0, "u", "p", 1); }},
      {"no user", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) { return Mqtt_PackConnectPkt(b, 1, "a", 1, nullptr, nullptr, 0, 0, 0, nullptr, "p", 1); }},
      {"no password", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) { return Mqtt_PackConnectPkt(b, 1, "a", 1, nullptr, nullptr, 0, 0, 0, "u", nullptr, 0); }},
      {"user not UTF-8", MQTTERR_ILLEGAL_CHARACTER,
       [](MqttBuffer* b) { return Mqtt_PackConnectPkt(b, 1, "a", 1, nullptr, nullptr, 0, 0, 0, "\xff", "p", 1); }},
      {"publish id 0 qos 0", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) { return Mqtt_PackPublishPkt(b, 0, "t", "x", 1, 0, 0, 1); }},
      {"publish id 0 qos 1", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) { return Mqtt_PackPublishPkt(b, 0, "t", "x", 1, 1, 0, 1); }},
      {"publish id 0 qos 2", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) { return Mqtt_PackPublishPkt(b, 0, "t", "x", 1, 2, 0, 1); }},
      {"publish plus", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) { return Mqtt_PackPublishPkt(b, 1, "a/+/b", "x", 1, 0, 0, 1); }},
      {"publish hash", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) { return Mqtt_PackPublishPkt(b, 1, "a/#", "x", 1, 0, 0, 1); }},
      {"publish surrogate", MQTTERR_ILLEGAL_CHARACTER,
       [](MqttBuffer* b) { return Mqtt_PackPublishPkt(b, 1, "\xed\xa0\x80", "x", 1, 0, 0, 1); }},
      {"publish overlong", MQTTERR_ILLEGAL_CHARACTER,
       [](MqttBuffer* b) { return Mqtt_PackPublishPkt(b, 1, "\xc0\xaf", "x", 1, 0, 0, 1); }},
      {"publish qos 3", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) { return Mqtt_PackPublishPkt(b, 1, "t", "x", 1, 3, 0, 1); }},
      {"publish empty topic", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) { return Mqtt_PackPublishPkt(b, 1, "", "x", 1, 0, 0, 1); }},
      {"publish too large", MQTTERR_PKT_TOO_LARGE,
       [](MqttBuffer* b) { return Mqtt_PackPublishPkt(b, 1, "t", "x", 268435453u, 0, 0, 0); }},
      {"reply with hash in id", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) { return Mqtt_PackCmdRetPkt(b, 1, "a#", "x", 1, 1, 1); }},
      {"subscribe id 0", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) { return Mqtt_PackSubscribePkt(b, 0, 0, nullptr, 0); }},
      {"subscribe null topic", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) {
         // The null comes second, after a valid topic, so the packer must leave no trace of the
         // first one either.
         const char* t[] = {"a", nullptr};
         return Mqtt_PackSubscribePkt(b, 1, 0, t, 2);
       }},
      {"subscribe not UTF-8", MQTTERR_ILLEGAL_CHARACTER,
       [](MqttBuffer* b) {
         // These bytes would decode to 0x110000, the first value past the Unicode range.
         const char* t[] = {"\xf4\x90\x80\x80"};
         return Mqtt_PackSubscribePkt(b, 1, 0, t, 1);
       }},
      {"unsubscribe null topic", MQTTERR_INVALID_PARAMETER,
       [](MqttBuffer* b) {
         const char* t[] = {nullptr};
         return Mqtt_PackUnsubscribePkt(b, 1, t, 1);
       }},
  };
  for (const Case& c : cases) {
    Buf buf;
    // The PINGREQ gives the refused packer something to damage; in an empty buffer, a failure that
    // cut too much away would not show.
    ASSERT_EQ(Mqtt_PackPingReqPkt(&buf.b), 0);
    EXPECT_EQ(c.pack(&buf.b), c.expected) << c.name;
    // A refused packet leaves what the buffer held untouched.
    EXPECT_EQ(Hex(buf.Bytes()), "C000") << c.name;
    EXPECT_EQ(buf.b.total_bytes, 2u) << c.name;
  }
  Buf buf;
  ASSERT_EQ(Mqtt_PackPingReqPkt(&buf.b), 0);
  // The duplicate flag belongs to PUBLISH packets, so it is refused on a PINGREQ.
  EXPECT_EQ(Mqtt_SetPktDup(&buf.b), MQTTERR_INVALID_PARAMETER);
  // 70000 bytes do not fit the 16-bit length in front of a topic. The case stands outside the
  // table because a lambda that captures nothing cannot use the local string.
  EXPECT_EQ(Mqtt_PackPublishPkt(&buf.b, 1, longTopic.c_str(), "x", 1, 0, 0, 1), MQTTERR_INVALID_PARAMETER);
}

TEST(MqttWriter, ConnectEdgeCaseFromTheRules) {
  Buf buf;
  ASSERT_EQ(Mqtt_PackConnectPkt(&buf.b, 600, "12345", 1, nullptr, nullptr, 0, 0, 0, "abc", "xyz", 3), 0);
  const std::string b = buf.Bytes();
  // The variable header takes 10 bytes, then come the id, user and password, each behind a 2-byte
  // length: 10 + 7 + 5 + 5 = 27.
  EXPECT_EQ(static_cast<uint8_t>(b[1]), 27);
  // Offset 9 follows the 2-byte fixed header, the 6 bytes of the protocol name and the level byte.
  // The value is 80 for the user name, 40 for the password and 02 for the clean session.
  EXPECT_EQ(static_cast<uint8_t>(b[9]), 0xC2);
  // The keep-alive of 600 seconds is 0x0258, high byte first.
  EXPECT_EQ(Hex(b.substr(10, 2)), "0258");
}

// The accepted rows sit at the edges of the valid ranges, such as C2 80 for U+0080 and F4 8F BF BF
// for U+10FFFF. The refused ones are their neighbours just outside, along with overlong forms,
// surrogates, stray or cut sequences, and a wrong byte in the middle.
TEST(MqttWriter, Utf8Table) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"", true},
      {"plain/ascii", true},
      {"\xc2\x80", true},
      {"\xdf\xbf", true},
      {"\xe0\xa0\x80", true},
      {"\xed\x9f\xbf", true},
      {"\xef\xbf\xbf", true},
      {"\xf0\x90\x80\x80", true},
      {"\xf4\x8f\xbf\xbf", true},
      {"\x80", false},
      {"\xc1\xbf", false},
      {"\xc0\xaf", false},
      {"\xe0\x9f\xbf", false},
      {"\xed\xa0\x80", false},
      {"\xf0\x8f\xbf\xbf", false},
      {"\xf4\x90\x80\x80", false},
      {"\xf5\x80\x80\x80", false},
      {"\xf8\x88\x80\x80\x80", false},
      {"\xe6\xb0", false},
      {"a\xc3", false},
      {"\xe6\x30\xb4", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Mqtt_IsWellFormedUtf8(c.text, std::strlen(c.text)), c.ok) << Hex(c.text);
  EXPECT_EQ(Mqtt_CheckClentIdentifier(""), 0);
  // On success the result is the length of the id, so an empty id gives 0, which is not an error.
  // A character that is not allowed gives -1.
  EXPECT_EQ(Mqtt_CheckClentIdentifier("Ab9"), 3);
  EXPECT_EQ(Mqtt_CheckClentIdentifier("A_9"), -1);
  EXPECT_EQ(Mqtt_HasIllegalCharacter(), 0);
}

TEST(MqttWriter, BufferBlocksAndReferencedData) {
  Buf buf;
  std::string big(5000, 'q');
  // The last argument decides who holds the data: with 0 the extent points at the caller's bytes,
  // which must then stay valid and in place until the buffer is sent; with 1 they are copied.
  ASSERT_EQ(MqttBuffer_Append(&buf.b, &big[0], static_cast<uint32_t>(big.size()), 0), 0);
  EXPECT_EQ(buf.b.first_ext->data, reinterpret_cast<uint8_t*>(&big[0]));  // referenced, not copied
  ASSERT_EQ(MqttBuffer_Append(&buf.b, &big[0], static_cast<uint32_t>(big.size()), 1), 0);
  EXPECT_NE(buf.b.last_ext->data, reinterpret_cast<uint8_t*>(&big[0]));
  // Enough requests to need further blocks. Reserving an extent does not count as data, so
  // total_bytes stays at the 5000 + 5000 appended above.
  for (int i = 0; i < 200; ++i) ASSERT_NE(MqttBuffer_AllocExtent(&buf.b, 100), nullptr);
  EXPECT_EQ(buf.b.total_bytes, 10000u);
  EXPECT_GE(buf.b.alloc_capacity, buf.b.alloc_count);
  // Changing the string after the append shows up in what is sent, because the first extent still
  // refers to it.
  big[0] = 'Z';
  EXPECT_EQ(buf.Bytes()[0], 'Z');
  // After a reset the buffer must look empty, and the destructor of Buf still runs on it
  // afterwards.
  MqttBuffer_Reset(&buf.b);
  EXPECT_EQ(buf.b.first_ext, nullptr);
  EXPECT_EQ(buf.b.total_bytes, 0u);
}

// Random sequences of packers and length operations: total_bytes always equals
// what a send writes, from any offset.
TEST(MqttWriter, TotalBytesInvariantUnderRandomSequences) {
  // The seed is fixed, so a failing round and step named in the message can be reached again.
  std::mt19937 rng(20261227);
  // Large enough for the longest publish, 299 * 200 = 59800 bytes, and static so that referenced
  // payloads outlive the buffers.
  static char payload[70000];
  // Multiplying by 7 makes neighbouring bytes differ, so a send that starts one byte off does not
  // compare equal.
  for (std::size_t i = 0; i < sizeof payload; ++i) payload[i] = static_cast<char>(i * 7);
  for (int round = 0; round < 300; ++round) {
    Buf buf;
    const int steps = 1 + static_cast<int>(rng() % 12);
    for (int s = 0; s < steps; ++s) {
      const uint32_t n = rng() % 300;
      switch (rng() % 9) {
        case 0: Mqtt_PackPingReqPkt(&buf.b); break;
        case 1: Mqtt_PackDisconnectPkt(&buf.b); break;
        case 2:
          // The arguments are sometimes bad on purpose: the id can come out as 0 and the QoS as 3.
          // The return code is ignored, because a refused packet must keep the count right too.
          Mqtt_PackPublishPkt(&buf.b, static_cast<uint16_t>(rng()), "a/b", payload, (rng() % 2) ? n : n * 200,
                              static_cast<int>(rng() % 4), static_cast<int>(rng() % 2), static_cast<int>(rng() % 2));
          break;
        case 3: Mqtt_PackConnectPkt(&buf.b, 30, "c1", 1, "w", "m", 1, static_cast<int>(rng() % 3), 1, "u", "p", 1); break;
        case 4: {
          const char* t[] = {"x", "yy/z"};
          Mqtt_PackSubscribePkt(&buf.b, 3, 1, t, static_cast<int>(rng() % 3));
          break;
        }
        // Succeeds when a SUBSCRIBE is alone in the buffer and is refused otherwise; both outcomes
        // must leave the byte count correct.
        case 5: Mqtt_AppendSubscribeTopic(&buf.b, "more", 1); break;
        // Raises the announced length without adding the bytes, so the packet is no longer well
        // formed. What is tested is that total_bytes follows the header as it grows.
        case 6: Mqtt_AppendLength(&buf.b, rng() % 2 ? n : n * 1000); break;
        // The extent must hold at least n bytes before anything is erased, because its length is
        // unsigned and would wrap. When the erase is refused, the extent keeps its length.
        case 7:
          // As its callers do: the erased bytes come off the last extent.
          if (buf.b.last_ext != nullptr && buf.b.last_ext->len >= n && Mqtt_EraseLength(&buf.b, n) == 0)
            buf.b.last_ext->len -= n;
          break;
        case 8: Mqtt_PackCmdRetPkt(&buf.b, 9, "id1", payload, n, static_cast<int>(rng() % 3), 1); break;
      }
      const std::string all = buf.Bytes();
      ASSERT_EQ(all.size(), buf.b.total_bytes) << "round " << round << " step " << s;
      // A sequence can leave the buffer empty, for example when an append comes first and is
      // refused; the modulo below would then divide by zero.
      if (buf.b.total_bytes > 0) {
        const uint32_t off = static_cast<uint32_t>(rng() % buf.b.total_bytes);
        ASSERT_EQ(buf.Bytes(off), all.substr(off)) << "offset " << off;
      }
      // The random offset stops one short of the end, so the end itself is checked here, for an
      // empty buffer too.
      EXPECT_EQ(buf.Bytes(buf.b.total_bytes), "");
    }
  }
}
