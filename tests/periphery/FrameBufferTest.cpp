// The frame-buffer drawing layer on a 64 x 48 RGB565 memory panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CFBDevice.h"
#include "CFBLib.h"
#include "TempRoot.h"

using YOZ::CFBDevice;
using YOZ::CFBLib;

namespace {

const int kW = 64;
const int kH = 48;
const int kWhite = 0xFFFF;
const int kRed = 0xF800;
const int kGreen = 0x07E0;
const int kBlue = 0x001F;
const int kGrey = 0x8410;
const char kDef[] = "defaultRegion";

class FrameBuffer : public quvo_test::RootTest {
 protected:
  void SetUp() override {
    CFBDevice::SetMemoryGeometry(kW, kH, 16);
    ASSERT_TRUE(CFBDevice::FbOpen("/dev/fb0"));
  }
  void TearDown() override {
    CFBDevice::FbClose();
    CFBDevice::SetMemoryGeometry(0, 0, 0);
  }
  static int Px(int x, int y) { return CFBDevice::PixelAt(x, y); }
  // Coordinates of every pixel that is not `background`.
  static std::string Lit(int background = 0) {
    std::string out;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (Px(x, y) != background) out += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return out;
  }
};

TEST_F(FrameBuffer, OpensBlackWithTheDefaultRegionAndDrawsInIt) {
  EXPECT_EQ(CFBDevice::XRes(), kW);
  EXPECT_EQ(CFBDevice::YRes(), kH);
  EXPECT_EQ(Lit(), "");
  YOZ::SRegion* def = CFBDevice::GetRegion(kDef);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->id, 0);
  EXPECT_EQ(def->right, kW);
  EXPECT_EQ(def->bottom, kH);
  CFBLib::DrawLine(2, 5, 6, 5, kRed, 0, kDef);
  EXPECT_EQ(Lit(), "(2,5)(3,5)(4,5)(5,5)");
  // Pixels are two bytes, low byte first.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(CFBDevice::CalculateAddr(2, 5));
  EXPECT_EQ(p[0], 0x00);
  EXPECT_EQ(p[1], 0xF8);
}

TEST_F(FrameBuffer, OpenFailsWithoutAPanelOrDevice) {
  CFBDevice::FbClose();
  CFBDevice::SetMemoryGeometry(0, 0, 0);
  EXPECT_FALSE(CFBDevice::FbOpen("/dev/fb0"));  // no such node in the root
  CFBDevice::FbClose();
  CFBDevice::SetMemoryGeometry(kW, kH, 12);  // not whole bytes per pixel
  EXPECT_FALSE(CFBDevice::FbOpen("/dev/fb0"));
  CFBDevice::FbClose();
  CFBDevice::SetMemoryGeometry(kW, kH, 16);
  EXPECT_TRUE(CFBDevice::FbOpen("/dev/fb0"));
}

TEST_F(FrameBuffer, HorizontalLeavesTheEndPointVerticalKeepsIt) {
  struct Case {
    int x0, y0, x1, y1;
    const char* lit;
  } cases[] = {
      {10, 3, 20, 3, "(10,3)(11,3)(12,3)(13,3)(14,3)(15,3)(16,3)(17,3)(18,3)(19,3)"},
      {20, 3, 10, 3, "(10,3)(11,3)(12,3)(13,3)(14,3)(15,3)(16,3)(17,3)(18,3)(19,3)"},
      {4, 10, 4, 20,
       "(4,10)(4,11)(4,12)(4,13)(4,14)(4,15)(4,16)(4,17)(4,18)(4,19)(4,20)"},
      {4, 13, 4, 10, "(4,10)(4,11)(4,12)(4,13)"},
      {1, 1, 4, 4, "(1,1)(2,2)(3,3)"},   // diagonal: end point left out
      {5, 8, 8, 5, "(7,6)(6,7)(5,8)"},  // diagonal going up
      {7, 7, 7, 7, "(7,7)"},
      // General case, x major: the accumulator wraps every second step.
      {0, 0, 10, 5, "(0,0)(1,0)(2,1)(3,1)(4,2)(5,2)(6,3)(7,3)(8,4)(9,4)"},
      // y major going up.
      {0, 6, 2, 0, "(1,1)(1,2)(0,3)(0,4)(0,5)(0,6)"},
  };
  for (const Case& c : cases) {
    CFBDevice::Clean(0, 0, kW, kH, 0);
    CFBLib::DrawLine(c.x0, c.y0, c.x1, c.y1, kWhite, 0, kDef);
    EXPECT_EQ(Lit(), c.lit) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
  }
}

TEST_F(FrameBuffer, ALineLeavesAnotherRegionsPixelsAlone) {
  ASSERT_TRUE(CFBDevice::SetRegion(10, 0, 20, 48, "plot"));
  EXPECT_EQ(CFBDevice::GetRegion("plot")->id, 1);
  EXPECT_EQ(CFBDevice::MapEntryAt(10, 5) >> 24, 1u);
  EXPECT_EQ(CFBDevice::MapEntryAt(20, 5) >> 24, 0u);  // right edge is exclusive
  CFBLib::DrawLine(0, 5, 30, 5, kRed, 0, kDef);
  for (int x = 0; x < 30; ++x) EXPECT_EQ(Px(x, 5), (x >= 10 && x < 20) ? 0 : kRed) << x;
  CFBLib::DrawLine(0, 6, 30, 6, kGreen, 0, "plot");
  for (int x = 0; x < 30; ++x) EXPECT_EQ(Px(x, 6), (x >= 10 && x < 20) ? kGreen : 0) << x;
  // A name that does not exist draws nothing.
  CFBLib::DrawLine(0, 7, 30, 7, kGreen, 0, "nosuch");
  CFBLib::DrawCursor(30, 30, kGreen, 0, "nosuch");
  CFBLib::DrawGridHLine(0, 8, 30, kGrey, 0, "nosuch");
  EXPECT_EQ(Px(5, 7), 0);
  EXPECT_EQ(Px(30, 30), 0);
  EXPECT_EQ(CFBDevice::MapEntryAt(5, 8) & 0xFFFFFF, 0u);
}

TEST_F(FrameBuffer, ErasingACurveRestoresTheGridAndTheBackground) {
  CFBDevice::Clean(0, 0, kW, kH, kBlue);
  CFBLib::DrawGridVLine(20, 0, 40, kGrey, kBlue, kDef);
  CFBLib::DrawGridHLine(0, 30, 50, kGrey, kBlue, kDef);
  EXPECT_EQ(Px(20, 39), kGrey);
  EXPECT_EQ(Px(20, 40), kGrey);  // the vertical line keeps its end point ...
  EXPECT_EQ(CFBDevice::MapEntryAt(20, 40) & 0xFFFFFF, 0u);  // ... but saves only length pixels
  EXPECT_EQ(CFBDevice::MapEntryAt(20, 39) & 0xFFFFFF, static_cast<unsigned>(kGrey));
  EXPECT_EQ(Px(49, 30), kGrey);
  EXPECT_EQ(Px(50, 30), kBlue);

  CFBLib::DrawLine(0, 10, 60, 10, kRed, kBlue, kDef);   // crosses the vertical grid line
  CFBLib::DrawLine(25, 0, 25, 45, kGreen, kBlue, kDef);  // crosses the horizontal one and the red curve
  EXPECT_EQ(Px(20, 10), kRed);
  EXPECT_EQ(Px(25, 30), kGreen);
  EXPECT_EQ(Px(25, 10), kRed);  // a curve is never drawn over another curve

  CFBLib::ClearLine(0, 10, 60, 10, kRed, kBlue, kDef);
  EXPECT_EQ(Px(20, 10), kGrey);
  EXPECT_EQ(Px(5, 10), kBlue);
  EXPECT_EQ(Px(25, 10), kBlue);  // the erased red pixel: background, the green one was never there
  CFBLib::ClearLine(25, 0, 25, 45, kGreen, kBlue, kDef);
  EXPECT_EQ(Px(25, 30), kGrey);
  EXPECT_EQ(Px(25, 20), kBlue);

  // Removing the grid line returns its pixels to the background and forgets it.
  CFBLib::ClearGridVLine(20, 0, 40, kGrey, kBlue, kDef);
  EXPECT_EQ(Px(20, 10), kBlue);
  EXPECT_EQ(Px(19, 30), kGrey);  // the horizontal grid line stays
  EXPECT_EQ(CFBDevice::MapEntryAt(20, 10) & 0xFFFFFF, 0u);
}

TEST_F(FrameBuffer, DrawPixelRespectsAThirdColourAndBlackWithoutGrid) {
  CFBDevice::DrawPixel(CFBDevice::CalculateAddr(3, 3), kRed, kBlue, 0);
  EXPECT_EQ(Px(3, 3), kRed);  // black with no saved grid colour counts as grid 0
  CFBDevice::DrawPixel(CFBDevice::CalculateAddr(3, 3), kGreen, kBlue, 0);
  EXPECT_EQ(Px(3, 3), kRed);  // a third colour stays
  CFBDevice::DrawPixel(CFBDevice::CalculateAddr(4, 3), kGreen, kBlue, 7);
  EXPECT_EQ(Px(4, 3), 0);  // not the owner
  CFBDevice::ClearPixel(CFBDevice::CalculateAddr(3, 3), kGreen, kBlue, 0);
  EXPECT_EQ(Px(3, 3), kRed);  // shows another colour than the one erased
  CFBDevice::ClearPixel(CFBDevice::CalculateAddr(3, 3), kRed, kBlue, 0);
  EXPECT_EQ(Px(3, 3), kBlue);
  // Addresses at or past the end of the screen are ignored.
  CFBDevice::DrawPixel(CFBDevice::CalculateAddr(0, kH), kRed, 0, 0);
  CFBDevice::DrawPixel(CFBDevice::CalculateAddr(0, -1), kRed, 0, 0);
  EXPECT_EQ(Lit(), "(3,3)");
}

TEST_F(FrameBuffer, RegionsAreUniqueAndReleasedPixelsFallBackToOwnerZero) {
  ASSERT_TRUE(CFBDevice::SetRegion(0, 0, 10, 10, "a"));
  EXPECT_FALSE(CFBDevice::SetRegion(5, 5, 20, 20, "a"));
  EXPECT_EQ(CFBDevice::GetRegion("a")->right, 10);
  ASSERT_TRUE(CFBDevice::SetRegion(5, 5, 20, 20, "b"));  // takes over a's corner
  EXPECT_EQ(CFBDevice::MapEntryAt(7, 7) >> 24, 2u);
  EXPECT_EQ(CFBDevice::MapEntryAt(2, 2) >> 24, 1u);
  CFBDevice::ReleaseRegion("nosuch");
  EXPECT_NE(CFBDevice::GetRegion("a"), nullptr);
  CFBDevice::ReleaseRegion("a");
  EXPECT_EQ(CFBDevice::GetRegion("a"), nullptr);
  EXPECT_EQ(CFBDevice::MapEntryAt(2, 2), 0u);
  EXPECT_EQ(CFBDevice::MapEntryAt(7, 7) >> 24, 2u);  // b still owns what it took
  // The counter is not given back.
  ASSERT_TRUE(CFBDevice::SetRegion(30, 30, 40, 40, "c"));
  EXPECT_EQ(CFBDevice::GetRegion("c")->id, 3);
  // A region reaching off the screen is clipped, not written outside the map.
  ASSERT_TRUE(CFBDevice::SetRegion(-10, -10, 1000, 1000, "big"));
  EXPECT_EQ(CFBDevice::MapEntryAt(0, 0) >> 24, 4u);
  EXPECT_EQ(CFBDevice::MapEntryAt(kW - 1, kH - 1) >> 24, 4u);
  CFBDevice::ReleaseRegion("big");
  EXPECT_EQ(CFBDevice::MapEntryAt(kW - 1, kH - 1), 0u);
}

TEST_F(FrameBuffer, The257thRegionRenumbersTheLiveOnesFromOne) {
  // defaultRegion took id 0; 255 more take 1..255.
  for (int i = 1; i <= 255; ++i) {
    ASSERT_TRUE(CFBDevice::SetRegion(i % kW, 0, i % kW + 1, 1, "r" + std::to_string(i))) << i;
  }
  EXPECT_EQ(CFBDevice::GetRegion("r255")->id, 255);
  for (int i = 1; i <= 250; ++i) CFBDevice::ReleaseRegion("r" + std::to_string(i));
  // Live: defaultRegion, r251..r255. The next one renumbers them 1..6 and gets 7.
  ASSERT_TRUE(CFBDevice::SetRegion(0, 40, 10, 48, "late"));
  EXPECT_EQ(CFBDevice::GetRegion(kDef)->id, 1);
  EXPECT_EQ(CFBDevice::GetRegion("r251")->id, 2);
  EXPECT_EQ(CFBDevice::GetRegion("r255")->id, 6);
  EXPECT_EQ(CFBDevice::GetRegion("late")->id, 7);
  EXPECT_EQ(CFBDevice::MapEntryAt(30, 30) >> 24, 1u);
  EXPECT_EQ(CFBDevice::MapEntryAt(255 % kW, 0) >> 24, 6u);
  EXPECT_EQ(CFBDevice::MapEntryAt(5, 45) >> 24, 7u);
  CFBLib::DrawLine(0, 20, 5, 20, kRed, 0, kDef);  // drawing follows the new id
  EXPECT_EQ(Px(0, 20), kRed);
}

TEST_F(FrameBuffer, RegionIdsNeverOverflowTheMap) {
  for (int i = 1; i <= 255; ++i) ASSERT_TRUE(CFBDevice::SetRegion(0, 0, 1, 1, "r" + std::to_string(i)));
  // 256 live regions: renumbering could not give the next one an 8-bit id.
  EXPECT_FALSE(CFBDevice::SetRegion(0, 0, 1, 1, "one-too-many"));
  EXPECT_EQ(CFBDevice::GetRegion("one-too-many"), nullptr);
  EXPECT_EQ(CFBDevice::GetRegion(kDef)->id, 0);  // nothing renumbered
  CFBDevice::ReleaseRegion("r1");
  CFBDevice::ReleaseRegion("r2");
  ASSERT_TRUE(CFBDevice::SetRegion(0, 0, 1, 1, "fits"));
  EXPECT_EQ(CFBDevice::GetRegion("fits")->id, 255);
}

TEST_F(FrameBuffer, CursorIsCentredAsACrossOfArrowHeads) {
  const char* rows[16] = {"................", ".......##.......", "......####......",
                          ".....######.....", ".....######.....", "...##..##..##...",
                          "..###..##..###..", ".##############.", ".##############.",
                          "..###..##..###..", "...##..##..##...", ".....######.....",
                          ".....######.....", "......####......", ".......##.......",
                          "................"};
  CFBLib::DrawCursor(30, 30, kWhite, 0, kDef);
  for (int r = 0; r < 16; ++r) {
    std::string got;
    for (int c = 0; c < 16; ++c) got += Px(22 + c, 22 + r) == kWhite ? '#' : '.';
    EXPECT_EQ(got, rows[r]) << "row " << r;
  }
  // Lit pixels span (23,23) to (36,36) and nothing lies outside the 16 x 16 box.
  std::string lit = Lit();
  EXPECT_EQ(lit.find("(29,23)"), lit.find('('));  // first lit pixel row 23
  EXPECT_NE(lit.find("(36,29)"), std::string::npos);
  EXPECT_NE(lit.find("(23,29)"), std::string::npos);
  CFBLib::ClearCursor(30, 30, kWhite, 0, kDef);
  EXPECT_EQ(Lit(), "");
}

TEST_F(FrameBuffer, CoordinatesOffTheScreenAreClipped) {
  // Unclipped, (-5, 3) would address the end of row 2.
  CFBLib::DrawLine(-5, 3, 5, 3, kRed, 0, kDef);
  EXPECT_EQ(Lit(), "(0,3)(1,3)(2,3)(3,3)(4,3)");
  CFBDevice::Clean(0, 0, kW, kH, 0);
  // A cursor in the top-left corner loses its off-screen part only.
  CFBLib::DrawCursor(1, 1, kWhite, 0, kDef);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (Px(x, y) == kWhite) {
        EXPECT_LT(x, 9);
        EXPECT_LT(y, 9);
      }
  EXPECT_EQ(Px(1, 0), kWhite);  // row 8 of the bitmap, columns 7 and 8 of "#######..."
  CFBDevice::Clean(0, 0, kW, kH, 0);
  // Past the right edge nothing wraps onto the next row.
  CFBLib::DrawLine(60, 10, 70, 10, kRed, 0, kDef);
  CFBLib::DrawLine(60, 11, 70, 16, kRed, 0, kDef);
  for (int x = 0; x < 60; ++x) {
    EXPECT_EQ(Px(x, 11), 0);
    EXPECT_EQ(Px(x, 12), 0);
  }
  EXPECT_EQ(Px(63, 10), kRed);
  // Far-off lines and grids end at once and write nothing.
  CFBDevice::Clean(0, 0, kW, kH, 0);
  CFBLib::DrawLine(-2000000000, -1000000000, 2000000000, 1000000000, kRed, 0, kDef);
  CFBLib::DrawGridHLine(-100, -100, 2000000000, kGrey, 0, kDef);
  CFBLib::DrawGridVLine(-100, 5, 2000000000, kGrey, 0, kDef);
  CFBDevice::Clean(-5, -5, 10, 10, kBlue);
  EXPECT_EQ(Px(4, 4), kBlue);
  EXPECT_EQ(Px(5, 5), 0);
  // The long line (slope one half through the origin) shows on the screen,
  // close to its true course.
  int shown = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (Px(x, y) == kRed) {
        ++shown;
        EXPECT_LE(std::abs(2 * y - x), 2) << x << "," << y;
      }
  EXPECT_GE(shown, kW - 6);
}

TEST_F(FrameBuffer, AntiAliasedLineBlendsPairsAndErasesBack) {
  // x major, fraction one half: steps alternate between a blended pair and a
  // full pixel whose partner gets the background.
  CFBLib::DrawAALine(0, 0, 4, 2, kWhite, 0, kDef);
  const int mid = (15 << 11) | (31 << 5) | 15;
  EXPECT_EQ(Px(0, 0), kWhite);
  EXPECT_EQ(Px(1, 0), mid);
  EXPECT_EQ(Px(1, 1), mid);
  EXPECT_EQ(Px(2, 1), kWhite);
  EXPECT_EQ(Px(3, 1), mid);
  EXPECT_EQ(Px(3, 2), mid);
  EXPECT_EQ(Px(4, 2), 0);  // the end point is not drawn
  EXPECT_EQ(Lit(), "(0,0)(1,0)(1,1)(2,1)(3,1)(3,2)");
  CFBLib::ClearAALine(0, 0, 4, 2, kWhite, 0, kDef);
  EXPECT_EQ(Lit(), "");

  // A light background flips the weights: the step pixel nearer the line gets
  // more of the background.
  CFBDevice::Clean(0, 0, kW, kH, kWhite);
  CFBLib::DrawAALine(0, 10, 4, 12, 0, kWhite, kDef);
  EXPECT_EQ(Px(0, 10), 0);
  EXPECT_EQ(Px(1, 10), (15 << 11) | (31 << 5) | 15);  // 31*128/255 = 15, 63*128/255 = 31
  EXPECT_EQ(Px(1, 11), (15 << 11) | (31 << 5) | 15);
  EXPECT_EQ(Px(2, 11), 0);       // weight 0 flipped to 255: the full line colour
  EXPECT_EQ(Px(2, 12), kWhite);  // its partner is the background
  // Cases without a minor step are plain.
  CFBLib::DrawAALine(10, 20, 15, 20, kRed, kWhite, kDef);
  EXPECT_EQ(Px(12, 20), kRed);
  EXPECT_EQ(Px(12, 21), kWhite);
}

TEST_F(FrameBuffer, CleanFillsAndForgetsTheGridButKeepsOwners) {
  ASSERT_TRUE(CFBDevice::SetRegion(0, 0, 8, 8, "box"));
  CFBLib::DrawGridHLine(0, 2, 8, kGrey, 0, "box");
  CFBDevice::Clean(0, 0, 4, 4, kBlue);
  EXPECT_EQ(Px(3, 3), kBlue);
  EXPECT_EQ(Px(4, 4), 0);
  EXPECT_EQ(CFBDevice::MapEntryAt(2, 2), 1u << 24);
  EXPECT_EQ(CFBDevice::MapEntryAt(5, 2), (1u << 24) | kGrey);
}

TEST_F(FrameBuffer, LightLevelReachesTheMemoryPanel) {
  EXPECT_EQ(CFBDevice::MemoryLightLevel(), -1);
  EXPECT_EQ(CFBDevice::LightLevel(5), 1);
  EXPECT_EQ(CFBDevice::MemoryLightLevel(), 5);
  CFBDevice::FbClose();
  EXPECT_EQ(CFBDevice::LightLevel(6), -1);
  EXPECT_FALSE(CFBDevice::IsOpen());
  EXPECT_EQ(CFBDevice::GetRegion(kDef), nullptr);  // close releases every region
}

}  // namespace
