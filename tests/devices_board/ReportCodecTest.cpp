// Decoding of the board's reports: validity bounds, text formats, short reports.
#include <gtest/gtest.h>

#include <string>

#include "AnalogBoardCodec.h"
#include "BoardSim.h"

using namespace device::analog;
using boardsim::Bytes;
using boardsim::FloatLE;

namespace {
const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
int N(const std::string& s) { return static_cast<int>(s.size()); }
}  // namespace

// A value in the open range from -10005 to -9995 counts as a missing result, and so does one
// beyond 20000 either way; both come out as the fixed text -9999.999, whatever the format. The
// bounds themselves are valid: -9995.0 is printed as it is, -9995.5 is not. 7.4f prints as
// 7.40000010 because eight decimals show the float's own rounding.
TEST(DevicesBoardReport, ResultValidityAndFormats) {
  struct Case {
    float v;
    const char* fmt;
    const char* text;
  } cases[] = {
      {7.4f, "%.8f", "7.40000010"},   {-9999.0f, "%.8f", "-9999.999"},      {-9995.5f, "%.8f", "-9999.999"},
      {-9995.0f, "%.8f", "-9995.00000000"}, {-10005.0f, "%.8f", "-10005.00000000"},
      {20000.0f, "%.3f", "20000.000"}, {-20000.0f, "%.3f", "-20000.000"}, {20000.5f, "%.3f", "-9999.999"},
      {-20000.5f, "%.3f", "-9999.999"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResultText(c.v, c.fmt), c.text) << c.v;
}

// The code sets the number of uses, and the days count only when the open limit is the one that
// goes with the code: 30 for codes 1 and 6, 90 for code 5. Code 1 with 60 keeps its 100 uses but
// loses both day values. 0x71 gives the same result as 1, so its upper half has no effect.
TEST(DevicesBoardReport, CalibrantPackCodes) {
  struct Case {
    int code, days, open;
    int uses, remain, openMax;
  } cases[] = {
      {1, 12, 30, 100, 12, 30}, {5, 12, 90, 50, 12, 90}, {6, 3, 30, 25, 3, 30},  {3, 12, 30, 0, 0, 0},
      {2, 12, 30, 0, 0, 0},     {4, 12, 90, 0, 0, 0},    {1, 12, 60, 100, 0, 0}, {0x71, 12, 30, 100, 12, 30},
  };
  for (const Case& c : cases) {
    // The report is one code byte followed by two 16-bit numbers, low byte first: the remaining
    // days, then the open limit.
    std::string d = Bytes({c.code}) + boardsim::U16LE(static_cast<unsigned>(c.days)) +
                    boardsim::U16LE(static_cast<unsigned>(c.open));
    CalPackInfo p = DecodeCalPack(U(d), N(d));
    EXPECT_EQ(p.uses, c.uses) << c.code;
    EXPECT_EQ(p.remainDay, c.remain) << c.code;
    EXPECT_EQ(p.openMaxDays, c.openMax) << c.code;
  }
  // Absent fields count as 0: a one-byte report gives no days.
  std::string one = Bytes({1});
  CalPackInfo p = DecodeCalPack(U(one), 1);
  // The uses come from the code byte alone, so they survive, while an open limit of 0 does not
  // match the 30 that code 1 needs.
  EXPECT_EQ(p.uses, 100);
  EXPECT_EQ(p.openMaxDays, 0);
}

TEST(DevicesBoardReport, CartridgeFullShortAndHuman) {
  // The batch code takes bytes 5 to 16 and the maker bytes 3 and 4; the edits further down rely on
  // these positions.
  std::string full = boardsim::scenario::CartridgeData(false);
  CartridgeInfo c = DecodeCartridge(U(full), N(full));
  EXPECT_EQ(c.type, 1);
  EXPECT_EQ(c.remainDay, 200);
  EXPECT_EQ(c.manufacturer, "07");
  EXPECT_EQ(c.lot2, "ABCDEF123456");
  EXPECT_EQ(c.humanOrAnimal, 0);
  EXPECT_EQ(c.serial, 0x010203);
  EXPECT_EQ(c.version, 2);
  EXPECT_EQ(c.capacity, 1);

  std::string human = boardsim::scenario::CartridgeData(true);
  EXPECT_EQ(DecodeCartridge(U(human), N(human)).humanOrAnimal, 1);

  // 17 bytes: the long fields take their defaults, which refuse the card.
  CartridgeInfo s = DecodeCartridge(U(full), 17);
  // The twelve batch bytes are within the first 17, yet the default is expected: this length
  // counts as the short form. A default of 1 in humanOrAnimal means a human card, which is what
  // gets it refused.
  EXPECT_EQ(s.lot2, "000000000001");
  EXPECT_EQ(s.humanOrAnimal, 1);
  EXPECT_EQ(s.serial, 0);
  EXPECT_EQ(s.capacity, 1);
  EXPECT_TRUE(s.hasManufacturer);

  // 2 bytes: no days, no maker; nothing read past the data.
  CartridgeInfo tiny = DecodeCartridge(U(full), 2);
  EXPECT_TRUE(tiny.hasType);
  EXPECT_FALSE(tiny.hasRemainDay);
  EXPECT_FALSE(tiny.hasManufacturer);

  // A batch code shorter than 12 characters ends at its first zero byte.
  std::string lot = full;
  lot[5 + 4] = 0;
  EXPECT_EQ(DecodeCartridge(U(lot), N(lot)).lot2, "ABCD");
}

// The sum of a maker byte and '0' wraps at 256: 0xFF gives 0x2F, a slash, and 0xF0 gives 0x20, a
// space. 0xD0 wraps to 0 and 0x4F gives 0x7F, neither printable, so those two appear as D0 and 4F.
TEST(DevicesBoardReport, TextsFromBoardBytesArePrintable) {
  // Digits 0..9 keep the "digit plus '0'" rule; a byte whose character would
  // not be printable is written as its hexadecimal (0xC0 once gave 0xF0, the
  // lead of a four-byte character that swallowed the document's markup).
  struct Case {
    unsigned char a, b;
    const char* expected;
  } makers[] = {{0, 7, "07"}, {9, 9, "99"}, {0xC0, 1, "C01"}, {0xD0, 0x4F, "D0" "4F"}, {0x4E, 0xFF, "~/"}, {0xF0, 0xD1, " D1"}};
  std::string full = boardsim::scenario::CartridgeData(false);
  for (const Case& c : makers) {
    std::string d = full;
    d[3] = static_cast<char>(c.a);
    d[4] = static_cast<char>(c.b);
    EXPECT_EQ(DecodeCartridge(U(d), N(d)).manufacturer, c.expected) << int(c.a) << " " << int(c.b);
  }
  std::string lot = full;
  // Batch bytes are characters already, so nothing is added to them. Two unprintable bytes become
  // two hexadecimal digits each and the text grows from 12 to 14 characters; the '<' stays because
  // it is printable.
  lot[5] = '\xF0';
  lot[6] = '\x01';
  lot[7] = '<';
  EXPECT_EQ(DecodeCartridge(U(lot), N(lot)).lot2, "F001<DEF123456");

  // Four leading bytes and eight batch bytes, with no limits between them. Here the digit rule
  // applies again: 0xC0 is written out, 0xFF wraps to a slash.
  std::string q = Bytes({1, 2, 25, 6, 0xC0, 0xFF, 1, 2, 3, 4, 5, 6});
  EXPECT_EQ(DecodeQC(U(q), N(q)).lot, "C0/123456");

  std::string v = boardsim::scenario::ModuleVersionData();
  v[12] = '\xC3';  // a lead byte cut by the next byte
  v[13] = 'B';
  v[14] = '\x7F';
  EXPECT_EQ(DecodeModuleVersion(U(v), N(v)).frontBoardId, "C3B7F00012345");
  v[12] = '\xC3';
  v[13] = '\xA9';  // a whole printable character stays
  EXPECT_EQ(DecodeModuleVersion(U(v), N(v)).frontBoardId.substr(0, 2), "\xC3\xA9");
}

TEST(DevicesBoardReport, QCInformation) {
  std::string d = Bytes({1, 2, 25, 6});
  // Limits come in pairs, low before high, eight bytes a pair; pair 11 is 11.0 and 11.5.
  for (int i = 0; i < 12; ++i) d += FloatLE(static_cast<float>(i)) + FloatLE(static_cast<float>(i) + 0.5f);
  d += Bytes({1, 2, 3, 4, 5, 6, 7, 8});
  QCInfo q = DecodeQC(U(d), N(d));
  EXPECT_EQ(q.type, 1);
  EXPECT_EQ(q.expireYear, 2025);
  EXPECT_EQ(q.expireMonth, 6);
  EXPECT_EQ(q.limitsPresent, 12);
  EXPECT_FLOAT_EQ(q.high[11], 11.5f);
  EXPECT_EQ(q.lot, "12345678");
  // A short report: limits only where both are present; the batch code is the
  // last eight bytes whatever the length.
  QCInfo s = DecodeQC(U(d), 20);
  EXPECT_EQ(s.limitsPresent, 2);
  EXPECT_TRUE(s.hasLot);
  QCInfo t = DecodeQC(U(d), 5);
  EXPECT_EQ(t.limitsPresent, 0);
  EXPECT_FALSE(t.hasLot);
}

TEST(DevicesBoardReport, ModuleVersion) {
  std::string d = boardsim::scenario::ModuleVersionData();
  ModuleVersion m = DecodeModuleVersion(U(d), N(d));
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(m.frontHardware, "V2.00");
  EXPECT_EQ(m.softwareFull, "V1.670");
  EXPECT_EQ(ShortenVersion(m.softwareFull), "V1.67");
  EXPECT_EQ(m.softwareDate, "2024-3-7");
  EXPECT_EQ(m.frontBoardId, "FB-00012345");
  EXPECT_EQ(m.analogHardware, "V1.50");
  EXPECT_EQ(m.revision, "1234");
  // 22 bytes are refused as a whole, while 27 are accepted with just the revision marked absent.
  EXPECT_FALSE(DecodeModuleVersion(U(d), 22).ok);
  ModuleVersion shortRev = DecodeModuleVersion(U(d), 27);
  EXPECT_TRUE(shortRev.ok);
  EXPECT_FALSE(shortRev.hasRevision);
  EXPECT_EQ(ShortenVersion("V1.675"), "V1.675");
  // Trailing zeros go one after another, not just a single one, and a last digit other than 0
  // stops the cut.
  EXPECT_EQ(ShortenVersion("V10.500"), "V10.5");
}

TEST(DevicesBoardReport, MeasureSettingsAndElectrodeOrder) {
  std::string d = boardsim::scenario::MeasureSettingsData();
  // Three setting bytes, two floats and then four bytes for each time: 3 + 8 + 12 = 23 gives three
  // times, and 11 gives an empty list. 22 would cut the last time short.
  EXPECT_TRUE(MeasureSettingsLengthOk(23));
  EXPECT_FALSE(MeasureSettingsLengthOk(22));
  EXPECT_TRUE(MeasureSettingsLengthOk(3));
  EXPECT_EQ(MeasureSettingsText(U(d), 23),
            "\r\nRealTimeDisplaySettings\r\n01, 02, Enable\r\nEnvironmentParameter\r\n37.00 CD, 760.00 mmHg"
            "\r\nMeasureTimes\r\n30, 60, 90, \r\n");
  EXPECT_EQ(MeasureSettingsText(U(d), 11),
            "\r\nRealTimeDisplaySettings\r\n01, 02, Enable\r\nEnvironmentParameter\r\n37.00 CD, 760.00 mmHg"
            "\r\nMeasureTimes\r\n\r\n");
  std::string e = Bytes({1, 2, 3});
  // The position of a byte picks the electrode's name and its value is the number printed. The
  // heading's spelling is part of the expected text.
  EXPECT_EQ(ElectrodeOrderText(U(e), 3), "Cartidge_Electode_Order\r\npH:1, CO2:2, Na:3, \r\n");
}

// After the two leading bytes come a kind, 1 or 2, and a channel up to 13, then values of four
// bytes. No values at all is accepted; two bytes left over, kind 3, channel 14 or a missing
// channel is refused.
TEST(DevicesBoardReport, RawFramesAndFileNames) {
  struct Case {
    std::string body;
    bool ok;
  } cases[] = {
      {Bytes({0x34, 0x8D, 1, 0}), true},
      {Bytes({0x34, 0x8D, 2, 13}) + FloatLE(1.0f), true},
      {Bytes({0x34, 0x8D, 1, 0, 0, 0}), false},
      {Bytes({0x34, 0x8D, 3, 0}), false},
      {Bytes({0x34, 0x8D, 1, 14}), false},
      {Bytes({0x34, 0x8D, 1}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(RawFrameAccepted(U(c.body), N(c.body)), c.ok) << boardsim::Hex(c.body);
  // The type picks both the folder and the name's first part, and 9 falls back to Sample. The
  // space in the time becomes an underscore and the colons become hyphens; a text without them,
  // such as x, goes in unchanged.
  EXPECT_EQ(RawDataFileName(1, "2024-03-05 14:07:09"),
            "/home/quvo/database/q73Data/Sample/SampleData_2024-03-05_14-07-09.txt");
  EXPECT_EQ(RawDataFileName(7, "x"), "/home/quvo/database/q73Data/Liquid/LiquidData_x.txt");
  EXPECT_EQ(RawDataFileName(8, "x"), "/home/quvo/database/q73Data/Calver/CalverData_x.txt");
  EXPECT_EQ(RawDataFileName(4, "x"), "/home/quvo/database/q73Data/Proficiency/ProficiencyData_x.txt");
  EXPECT_EQ(RawDataFileName(5, "x"), "/home/quvo/database/q73Data/Simulator/ExSimuData_x.txt");
  EXPECT_EQ(RawDataFileName(9, "x"), "/home/quvo/database/q73Data/Sample/SampleData_x.txt");
}
