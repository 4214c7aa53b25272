// Board frames and command payloads against fixed vectors and against the
// simulator's independently written CRC.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AnalogBoardCodec.h"
#include "BoardSim.h"
#include "PoctTLVProtocol.h"

using namespace device::analog;

namespace {

std::string S(std::initializer_list<int> v) { return boardsim::Bytes(v); }

std::string Cmd(unsigned char code, const std::string& payload) {
  unsigned char out[300];
  int n = BuildCommandFrame(code, reinterpret_cast<const unsigned char*>(payload.data()),
                            static_cast<int>(payload.size()), out, sizeof out);
  if (n < 0) return "refused";
  return std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n));
}

void Feed(YOZ::CYozBufQueue<char>& q, const std::string& bytes) {
  ASSERT_EQ(q.Write(bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
}

std::string Next(YOZ::CYozBufQueue<char>& q, bool servicePort = false) {
  char out[1024];
  int n = servicePort ? device::PoctTLVProtocol::unpack_ttyS0_packet(&q, out)
                      : device::PoctTLVProtocol::unpack_packet(&q, out);
  if (n < 0) return "none";
  return std::string(out, static_cast<size_t>(n));
}

}  // namespace

TEST(DevicesBoardCrc, Vectors) {
  struct Case {
    std::string bytes;
    unsigned char crc;
  } cases[] = {
      {"123456789", 0xA1},
      {S({0x12, 0x6E}), 0x07},
      {S({0x12, 0xD3, 0x00, 0x00}), 0xC2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DoCRC8(c.bytes.data(), static_cast<unsigned>(c.bytes.size())), c.crc) << boardsim::Hex(c.bytes);
    EXPECT_EQ(boardsim::Crc8(c.bytes), c.crc);
  }
  EXPECT_EQ(DoCRC8(nullptr, 5), 0);
  EXPECT_EQ(DoCRC8("x", 0), 0);
}

TEST(DevicesBoardCrc, AgreesWithTheSimulatorOnEveryByteValue) {
  std::string all;
  for (int i = 0; i < 256; ++i) {
    std::string one(1, static_cast<char>(i));
    ASSERT_EQ(DoCRC8(one.data(), 1), boardsim::Crc8(one)) << i;
    all.push_back(static_cast<char>(255 - i));
  }
  EXPECT_EQ(DoCRC8(all.data(), 256), boardsim::Crc8(all));
}

TEST(DevicesBoardFrame, PackPacket) {
  char body[1] = {0x6E};
  char out[8] = {};
  ASSERT_EQ(device::PoctTLVProtocol::pack_packet(body, 1, out), 5);
  EXPECT_EQ(std::string(out, 5), S({0x55, 0xA5, 0x01, 0x6E, 0x7A}));
  EXPECT_EQ(device::PoctTLVProtocol::pack_packet(body, 0, out), -1);
  std::string big(256, 'x');
  char bigOut[300];
  EXPECT_EQ(device::PoctTLVProtocol::pack_packet(&big[0], 256, bigOut), -1);
}

TEST(DevicesBoardFrame, ReaderResynchronises) {
  const std::string a = boardsim::Frame(S({0x34, 0x8A, 1, 2}));
  const std::string b = boardsim::Frame(S({0x34, 0xE7}));
  {
    YOZ::CYozBufQueue<char> q(64);
    Feed(q, S({0x00}) + a);
    EXPECT_EQ(Next(q), S({0x34, 0x8A, 1, 2}));
    EXPECT_EQ(Next(q), "none");
    EXPECT_EQ(q.Size(), 0u);
  }
  {
    // A damaged frame directly before a good one: the good one on the same call.
    std::string bad = a;
    bad.back() = static_cast<char>(bad.back() ^ 0x55);
    YOZ::CYozBufQueue<char> q(64);
    Feed(q, bad + b);
    EXPECT_EQ(Next(q), S({0x34, 0xE7}));
  }
  {
    YOZ::CYozBufQueue<char> q(64);
    Feed(q, a + b);
    EXPECT_EQ(Next(q), S({0x34, 0x8A, 1, 2}));
    EXPECT_EQ(Next(q), S({0x34, 0xE7}));
  }
  {
    // Incomplete frames stay queued untouched.
    YOZ::CYozBufQueue<char> q(64);
    Feed(q, S({0x55, 0xA5, 0x05, 0x34, 0x81}));
    EXPECT_EQ(Next(q), "none");
    EXPECT_EQ(q.Size(), 5u);
    Feed(q, S({0x55, 0xA5}));
    EXPECT_EQ(Next(q), "none");
    EXPECT_EQ(q.Size(), 7u);
  }
  {
    // Empty body with check byte 0.
    YOZ::CYozBufQueue<char> q(64);
    Feed(q, S({0x55, 0xA5, 0x00, 0x00}));
    EXPECT_EQ(Next(q), "");
  }
  {
    // A length byte that promises more than has arrived holds the reader back
    // until the rest comes.
    YOZ::CYozBufQueue<char> q(600);
    Feed(q, S({0x55, 0xA5, 0xFF, 0x01}) + a);
    EXPECT_EQ(Next(q), "none");
  }
  {
    // A short damaged frame after a stray header byte; the real frame is found.
    YOZ::CYozBufQueue<char> q(64);
    Feed(q, S({0x55, 0x55, 0xA5, 0x01, 0x00, 0x99}) + a);
    EXPECT_EQ(Next(q), S({0x34, 0x8A, 1, 2}));
  }
}

TEST(DevicesBoardFrame, ReaderAcrossTheRingEnd) {
  YOZ::CYozBufQueue<char> q(16);
  const std::string f = boardsim::Frame(S({0x34, 0x83, 9, 8, 7, 6}));  // 10 bytes
  for (int round = 0; round < 5; ++round) {
    Feed(q, f);
    EXPECT_EQ(Next(q), S({0x34, 0x83, 9, 8, 7, 6})) << round;
  }
}

TEST(DevicesBoardFrame, ServicePortToolFrame) {
  const std::string data = S({0xD0, 0xD1});
  unsigned char crc = boardsim::Crc8(data);
  YOZ::CYozBufQueue<char> q(64);
  Feed(q, S({0x55, 0xA5, 0x05, 0x16, 0x99, crc}) + data);
  EXPECT_EQ(Next(q, true), S({0x16, 0x99, crc}) + data);
  // An ordinary frame on the service port.
  Feed(q, boardsim::Frame(S({0x13, 0x01, 0x02})));
  EXPECT_EQ(Next(q, true), S({0x13, 0x01, 0x02}));
  // A tool frame too short to hold its fields is bad and skipped.
  Feed(q, S({0x55, 0xA5, 0x02, 0x16}) + boardsim::Frame(S({0x13, 0x07})));
  EXPECT_EQ(Next(q, true), S({0x13, 0x07}));
}

TEST(DevicesBoardFrame, LineReader) {
  YOZ::CYozBufQueue<char> q(256);
  Feed(q, "AB\r\nCD\r\n");
  char out[128];
  ASSERT_EQ(device::PoctTLVProtocol::unpack_uart_packet(&q, out), 2);
  EXPECT_EQ(std::string(out, 2), "AB");
  ASSERT_EQ(device::PoctTLVProtocol::unpack_uart_packet(&q, out), 2);
  EXPECT_EQ(std::string(out, 2), "CD");
  Feed(q, "ABC");
  EXPECT_EQ(device::PoctTLVProtocol::unpack_uart_packet(&q, out), -1);
  EXPECT_EQ(q.Size(), 3u);
  q.Clear();
  Feed(q, "\r\n");
  EXPECT_EQ(device::PoctTLVProtocol::unpack_uart_packet(&q, out), 0);
  // A window without a terminator is dropped so the reader cannot stall.
  Feed(q, std::string(120, 'z'));
  EXPECT_EQ(device::PoctTLVProtocol::unpack_uart_packet(&q, out), -1);
  EXPECT_EQ(q.Size(), 20u);
}

TEST(DevicesBoardCommand, FramesOfFixedCommands) {
  struct Case {
    const char* what;
    std::string frame;
    std::string expect;
  } cases[] = {
      {"version", Cmd(0x6E, ""), S({0x55, 0xA5, 0x02, 0x12, 0x6E, 0x07})},
      {"ack of 83", Cmd(0x7F, S({0x83})),
       S({0x55, 0xA5, 0x03, 0x12, 0x7F, 0x83}) + std::string(1, static_cast<char>(boardsim::Crc8(S({0x12, 0x7F, 0x83}))))},
      {"calibration days 0", Cmd(0x0B, S({0x00})), S({0x55, 0xA5, 0x03, 0x12, 0x0B, 0x00, 0x26})},
      {"measure type", Cmd(0x01, S({1, 0x18, 3, 7})), S({0x55, 0xA5, 0x06, 0x12, 0x01, 0x01, 0x18, 0x03, 0x07, 0xCE})},
  };
  for (const Case& c : cases) EXPECT_EQ(boardsim::Hex(c.frame), boardsim::Hex(c.expect)) << c.what;
  EXPECT_EQ(Cmd(0x08, std::string(253, 'a')).size(), 259u);
  EXPECT_EQ(Cmd(0x08, std::string(254, 'a')), "refused");
}

TEST(DevicesBoardCommand, BarcodePacking) {
  unsigned char out[200];
  ASSERT_EQ(BarcodeCommandPayload("1234", 4, out), 2);
  EXPECT_EQ(out[0], 0x21);
  EXPECT_EQ(out[1], 0x03);
  ASSERT_EQ(PackBarcodeChars("AF", 2, out), 1);
  EXPECT_EQ(out[0], 0xFA);
  // Lower-case letters are not hexadecimal digits: 'a' is 0x61, low half 1.
  ASSERT_EQ(PackBarcodeChars("a", 1, out), 1);
  EXPECT_EQ(out[0], 0x01);
  EXPECT_EQ(BarcodeCommandPayload("", 0, out), 0);
  std::string code228(228, '7');
  EXPECT_EQ(BarcodeCommandPayload(code228.data(), 228, out), 114);
  EXPECT_EQ(out[113], 0x07);  // 227 characters: the last half byte stays 0
}

TEST(DevicesBoardCommand, LongCartridgeCode) {
  std::string code(269, '5');
  code += "ABCDEFGHIJKL";  // copied unchanged
  code += "9";             // check digit, not sent
  ASSERT_EQ(code.size(), 282u);
  unsigned char out[kLongCartridgePayload];
  ASSERT_EQ(LongCartridgePayload(code.data(), 282, out), 147);
  EXPECT_EQ(out[0], 0x55);
  EXPECT_EQ(out[134], 0x05);  // character 268 alone in the low half
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 135), 12), "ABCDEFGHIJKL");
}

TEST(DevicesBoardCommand, DatesTimesAndIds) {
  struct tm t = {};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 9;
  unsigned char mt[4];
  MeasureTypePayload(9, t, mt);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(mt), 4), S({0, 0x18, 3, 7}));
  unsigned char st[7];
  SystemTimePayload(t, st);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(st), 7), S({0xE8, 0x07, 3, 7, 14, 5, 9}));
  unsigned char id[6];
  SampleIdPayload("20240307012", id);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(id), 6), S({0xE8, 0x07, 3, 7, 12, 0}));
  SampleIdPayload("2024", id);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(id), 6), S({0xE8, 0x07, 0, 0, 0, 0}));
}

TEST(DevicesBoardCommand, FloatsRoundTripUnaligned) {
  unsigned char buf[9];
  for (float v : {7.4f, -9999.999f, 0.0f, 1e-7f, 123456.75f}) {
    PutFloatLE(v, buf + 1);
    EXPECT_EQ(GetFloatLE(buf + 1), v);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf + 1), 4), boardsim::FloatLE(v));
  }
}
