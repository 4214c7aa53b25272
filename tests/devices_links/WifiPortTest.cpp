// The Wi-Fi module's hardware layer on a recording SPI/GPIO fake: chunked
// sends and SPI writes, the GPIO pins, response judgement, server parameters,
// the parameter record and the poll budget.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "WifiPort.h"

using device::WifiPort;

namespace {

// Records each call before deciding its outcome, so a test can compare the exact sequence
// afterwards, failed calls included. The three settings below the lists choose what the next calls
// report.
class FakeBus : public device::WifiBus {
 public:
  std::vector<unsigned> transfers;
  // Runs parallel to transfers: entry i tells whether transfer i was given a receive buffer.
  std::vector<bool> withRx;
  // OpenSpi and Gpio share this log, so the order between opening the SPI and moving a pin stays
  // visible.
  std::vector<std::string> gpio;
  // False makes OpenSpi and Gpio fail as if the device nodes were missing; the attempt is still
  // logged.
  bool nodes = true;
  unsigned char level = 0;
  int fail = 0;

  bool OpenSpi(unsigned hz) override {
    gpio.push_back("spi " + std::to_string(hz));
    return nodes;
  }
  int Transfer(const unsigned char*, unsigned char* rx, unsigned length) override {
    transfers.push_back(length);
    withRx.push_back(rx != nullptr);
    return fail;
  }
  bool Gpio(const char* node, unsigned long request, unsigned char* out) override {
    gpio.push_back(std::string(node) + " " + std::to_string(request));
    if (!nodes) return false;
    if (out != nullptr) *out = level;
    return true;
  }
};

// The order of the members matters: port takes the address of bus and its lambda writes to said
// through this, so both must be built before port and outlive it. A copied Harness would still
// report into the original.
struct Harness {
  FakeBus bus;
  std::string said;
  WifiPort port{&bus, [this](const std::string& t) { said += t; }};
};

TEST(WifiPort, NewerModuleSendsInPiecesOf1460) {
  struct Row {
    int length;
    // Up to 1460 bytes go in one call, even when there are none. Above that, full pieces are
    // followed by the remainder even if it is empty: 2920 gives 1460, 1460 and 0.
    std::vector<int> calls;
  } rows[] = {{1460, {1460}}, {1461, {1460, 1}}, {2920, {1460, 1460, 0}}, {10, {10}}, {0, {0}}};
  std::vector<unsigned char> data(3000, 'x');
  for (const Row& r : rows) {
    SCOPED_TRACE(r.length);
    std::vector<int> calls;
    auto send = [&](int, const unsigned char*, int n, int) {
      calls.push_back(n);
      return n;
    };
    WifiPort::Send9113(send, 3, data.data(), r.length, 0);
    EXPECT_EQ(calls, r.calls);
  }
  // A refused piece stops the send with its result.
  int n = 0;
  // The first piece is taken and the second refused with -7. The count staying at 2 proves that
  // the empty third piece of a 2920-byte send is not tried.
  auto refuse = [&](int, const unsigned char*, int, int) { return ++n == 2 ? -7 : 1460; };
  EXPECT_EQ(WifiPort::Send9113(refuse, 3, data.data(), 2920, 0), -7);
  EXPECT_EQ(n, 2);
}

TEST(WifiPort, OlderModuleSpiWritesInPiecesOf500) {
  struct Row {
    int length;
    std::vector<unsigned> transfers;
    // The receive buffer is handed on only for lengths above 500, and then to each piece: 501
    // bytes give transfers of 500 and 1, both with a buffer.
    bool readBack;
  } rows[] = {{500, {500}, false}, {1000, {500, 500, 0}, true}, {501, {500, 1}, true}};
  std::vector<unsigned char> data(1000, 1), back(1000, 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.length);
    Harness h;
    EXPECT_EQ(h.port.SpiSend(data.data(), r.length, back.data()), 0);
    EXPECT_EQ(h.bus.transfers, r.transfers);
    for (bool rx : h.bus.withRx) EXPECT_EQ(rx, r.readBack);
  }
  Harness h;
  // The fake logs the transfer and then returns -5, so exactly one entry shows that the second 500
  // bytes were not attempted.
  h.bus.fail = -5;
  EXPECT_EQ(h.port.SpiSend(data.data(), 1000, back.data()), -5);
  EXPECT_EQ(h.bus.transfers.size(), 1u);
}

TEST(WifiPort, GpioPins) {
  Harness h;
  // The level is 1 while pins 3 and 4 must give 2, so their result cannot have come from the fake.
  h.bus.level = 1;
  EXPECT_EQ(h.port.GetGpio(3), 2);
  EXPECT_EQ(h.port.GetGpio(4), 2);
  EXPECT_TRUE(h.bus.gpio.empty()) << "other pins touch no device";
  EXPECT_EQ(h.port.GetGpio(2), 1);
  h.port.SetGpio(1);
  h.port.ClearGpio(1);
  // Adds nothing to the log: six calls from GetGpio(2) onwards leave five entries, because pin 5
  // is ignored.
  h.port.SetGpio(5);
  // The reset argument is inverted on the pin: ModuleReset(1) issues request 0, as ClearGpio(1)
  // does, and ModuleReset(0) issues request 1.
  h.port.ModuleReset(1);
  h.port.ModuleReset(0);
  EXPECT_EQ(h.bus.gpio, (std::vector<std::string>{"/dev/quvo-gpio_9113_interrupt 3", "/dev/quvo-gpio 1",
                                                  "/dev/quvo-gpio 0", "/dev/quvo-gpio 0", "/dev/quvo-gpio 1"}));
  EXPECT_TRUE(h.said.empty());
  // The module's start says nothing on its way (a debug line of the start's
  // name stood in the program's output at every start).
  EXPECT_EQ(h.port.SpiInit9113(), 0);
  EXPECT_EQ(h.bus.gpio.back(), "spi 25000000");
  EXPECT_EQ(h.said, "");
  h.bus.nodes = false;
  h.port.SetGpio(1);
  EXPECT_EQ(h.said, "Can't open /dev/quvo-gpio\n");
  EXPECT_EQ(h.port.SpiInit9113(), -1);
  EXPECT_EQ(h.port.SpiInit(), -1);
}

TEST(WifiPort, ResponseJudgement) {
  struct Row {
    int type;
    // Index in the response where this type keeps its status. Type 156 counts 1 as success and 0
    // as an error, while the other types with a status byte here succeed on 0. The status prints
    // as a signed byte, so 0xfd reads -3, and the type prints in hex, so 156 reads 9c.
    int byte;  // -1 none
    int value;
    int result;
    const char* said;
  } rows[] = {
      {15, -1, 0, 0, ""},
      {156, 123, 0, -1, " | receive type=9c | ERROR! errCode=0\r\n"},
      {156, 123, 1, 0, " | receive type=9c | OK!\r\n"},
      {1, 20, 0, 0, " | receive type=1 | OK!\r\n"},
      {1, 20, 0xfd, -1, " | receive type=1 | ERROR! errCode=-3\r\n"},
      {9, 52, 2, -1, " | receive type=9 | ERROR! errCode=2\r\n"},
      {149, 533, 0, 0, " | receive type=95 | OK!\r\n"},
      {77, -1, 0, -1, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    Harness h;
    if (r.byte >= 0) h.port.response[r.byte] = static_cast<unsigned char>(r.value);
    EXPECT_EQ(h.port.ProcessRcvdMsg(r.type), r.result);
    EXPECT_EQ(h.said, r.said);
  }
}

TEST(WifiPort, ServerParameters) {
  Harness h;
  // Three parts are no address. The start line is printed before the check, so it appears on
  // failure too.
  EXPECT_EQ(h.port.SetSocketParams("10.0.7", 8000, 9001), -1);
  EXPECT_EQ(h.said, "\r\nset serverIp Start:\r");
  h.said.clear();
  EXPECT_EQ(h.port.SetSocketParams("10.0.7.9", 8000, 9001), 0);
  EXPECT_EQ(h.said, "\r\nset serverIp Start:\rserver_ip=10.0.7.9\r\nserver_port=8000\r\nclient_port=9001\r\n");
  EXPECT_EQ(h.port.record[188], 10);
  EXPECT_EQ(h.port.record[191], 9);
  // Ports are stored low byte first: 8000 is 0x1F40, so byte 186 holds 0x40 and byte 187 holds
  // 0x1F.
  EXPECT_EQ(h.port.record[186] | h.port.record[187] << 8, 8000);
  EXPECT_EQ(h.port.record[184] | h.port.record[185] << 8, 9001);
}

TEST(WifiPort, ParameterRecordDefaults) {
  Harness h;
  device::WifiDefaults d;
  d.passPhrase = "87654321";
  d.hostName = "vet-lab-analyser";  // longer than the 11-byte field
  // A leftover value that InitStruct has to clear, which shows that it resets the record before
  // filling it.
  h.port.record[5] = 9;
  EXPECT_EQ(h.port.InitStruct(d), 0);
  EXPECT_EQ(h.port.record[5], 0);
  EXPECT_EQ(h.port.record[44], 1);
  EXPECT_EQ(h.port.record[47], 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h.port.record + 48)), "87654321");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h.port.record + 80)), "AP-1");
  EXPECT_EQ(h.port.record[113], 6);
  EXPECT_EQ(h.port.record[118], 1);
  EXPECT_EQ(h.port.record[123], 255);
  EXPECT_EQ(h.port.record[126], 0);
  EXPECT_EQ(h.port.record[148], 0) << "the host name keeps its terminating zero";
  EXPECT_EQ(h.port.record[192], 200);
}

TEST(WifiPort, SocketResponses) {
  Harness h;
  h.port.response[0] = 2;
  h.port.response[4] = 0x34;
  h.port.response[5] = 0x12;
  EXPECT_EQ(h.port.JudgeCreate(), 0x1234);
  // A non-zero byte 12 fails the creation even though the socket number in bytes 4 and 5 is still
  // there.
  h.port.response[12] = 3;
  EXPECT_EQ(h.port.JudgeCreate(), -1);
  // Byte 12 is still 3, so getting -2 instead of -1 shows that the type is checked before the
  // status.
  h.port.response[0] = 150;
  EXPECT_EQ(h.port.JudgeCreate(), -2);
  h.port.response[0] = 6;
  h.port.response[4] = 0;
  h.port.response[5] = 0;
  EXPECT_EQ(h.port.JudgeClose(), 0);
  // Data: a zero byte ends the text, the rest of the count is zeros.
  h.port.response[0] = 7;
  h.port.response[4] = 6;
  const char text[] = "ab\0cd!";
  std::memcpy(h.port.response + 54, text, 6);
  char out[8];
  std::memset(out, 'z', sizeof out);
  // Six bytes have arrived but only four are asked for. "ab" is copied, the zero ends the text,
  // and positions 2 and 3 become zeros. The 'z' at position 4 proves nothing is written past the
  // count.
  EXPECT_EQ(h.port.JudgeReceive(out, 4), 4);
  EXPECT_EQ(std::string(out, 5), std::string("ab\0\0z", 5));
  h.port.response[0] = 5;
  EXPECT_EQ(h.port.JudgeReceive(out, 4), -1);
}

TEST(WifiPort, PollBudgetAndBoundedRetries) {
  int polls = 0;
  EXPECT_EQ(WifiPort::WaitResponse([&] { return ++polls == 10 ? 1 : 0; }, 50000), 0);
  polls = 0;
  // The comma expression counts the poll and returns 0, "nothing yet". A budget of 1000 allows
  // 1001 polls before giving up.
  EXPECT_EQ(WifiPort::WaitResponse([&] { return ++polls, 0; }, 1000), -1);
  EXPECT_EQ(polls, 1001);
  // A module that keeps refusing gives up instead of blocking the thread.
  std::vector<unsigned char> data(2500, 1);
  std::vector<int> sent;
  // Here 0 means the piece was taken, unlike the Send9113 callback, which returns the number of
  // bytes.
  auto taker = [&](int, const unsigned char*, int n) {
    sent.push_back(n);
    return 0;
  };
  EXPECT_EQ(WifiPort::Send9110(taker, 1, data.data(), 2500), 0);
  EXPECT_EQ(sent, (std::vector<int>{1000, 1000, 500}));
  auto refuser = [&](int, const unsigned char*, int) { return 1; };
  EXPECT_EQ(WifiPort::Send9110(refuser, 1, data.data(), 10, 20), -1);
}

}  // namespace
