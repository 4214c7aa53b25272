// The report rasteriser against an independent rendering of the same face
// (Pillow): where each glyph's dots land in a band, band heights, wrapping, and
// how lines and reports accumulate in the report bitmap file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PrinterReport.h"
#include "Spawn.h"
#include "TempRoot.h"

namespace {

using device::CPrinterReport;

const int kPitch = 29;

struct Ink {
  int dx = 0, dy = 0, w = 0, h = 0;
  std::vector<std::string> rows;
};

// Pillow's ink of each character of text.
std::vector<Ink> Oracle(const quvo_test::TempRoot& root, const std::string& text) {
  std::string out = root.Path("/oracle.txt");
  std::vector<Ink> inks;
  int rc = quvo_test::Spawn({"/usr/bin/python3", std::string(QUVO_PRINT_TEST_DIR) + "/glyph_oracle.py",
                             quvo_test::ReportFontSource(), "22", out, text});
  if (rc != 0) return inks;
  std::ifstream in(out);
  Ink g;
  while (in >> g.dx >> g.dy >> g.w >> g.h) {
    g.rows.assign(static_cast<size_t>(g.h), "");
    for (auto& r : g.rows) in >> r;
    inks.push_back(g);
  }
  return inks;
}

// The report bitmap file as rows of 384 dots.
struct Bitmap {
  std::vector<std::string> rows;  // 48 bytes each
  bool Dot(int x, int y) const {
    if (y < 0 || y >= static_cast<int>(rows.size()) || x < 0 || x >= 384) return false;
    return (static_cast<unsigned char>(rows[static_cast<size_t>(y)][static_cast<size_t>(x / 8)]) >> (7 - x % 8)) & 1;
  }
  // First and last black column within rows [y0, y1), -1 when blank.
  std::pair<int, int> Span(int y0, int y1, int x0 = 0, int x1 = 384) const {
    int a = -1, b = -1;
    for (int x = x0; x < x1; ++x)
      for (int y = y0; y < y1; ++y)
        if (Dot(x, y)) {
          if (a < 0) a = x;
          b = x;
        }
    return {a, b};
  }
  bool Blank(int y0, int y1) const { return Span(y0, y1).first < 0; }
};

Bitmap ReadReport(const quvo_test::TempRoot& root) {
  std::string bytes = root.Read("/tmp/report.bin");
  Bitmap b;
  EXPECT_EQ(bytes.size() % 48, 0u);
  for (size_t i = 0; i + 48 <= bytes.size(); i += 48) b.rows.push_back(bytes.substr(i, 48));
  return b;
}

class Rasteriser : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.StageReportFont();
    root_.MakeDir("/tmp");
  }
  bool Render(const std::string& text) {
    CPrinterReport r;
    return r.CreateReport(text);
  }
  // Every dot of the band at rows [top, top + 29) equals Pillow's ink placed
  // with each glyph's box at the given x (the box starts where the ink does).
  void ExpectBand(const Bitmap& b, int top, const std::vector<Ink>& inks, const std::vector<int>& xs) {
    std::vector<std::string> want(kPitch, std::string(384, '0'));
    for (size_t i = 0; i < inks.size(); ++i)
      for (int r = 0; r < inks[i].h; ++r)
        for (int k = 0; k < inks[i].w; ++k) {
          int y = 22 + inks[i].dy + r, x = xs[i] + k;
          if (y >= 0 && y < kPitch && x < 384 && inks[i].rows[static_cast<size_t>(r)][static_cast<size_t>(k)] == '1')
            want[static_cast<size_t>(y)][static_cast<size_t>(x)] = '1';
        }
    int wrong = 0;
    for (int y = 0; y < kPitch; ++y)
      for (int x = 0; x < 384; ++x)
        if (b.Dot(x, top + y) != (want[static_cast<size_t>(y)][static_cast<size_t>(x)] == '1')) ++wrong;
    EXPECT_EQ(wrong, 0) << "dots that differ from Pillow's rendering";
  }
  quvo_test::TempRoot root_;
};

TEST_F(Rasteriser, DigitsAfterAMarkOfTwo) {
  ASSERT_TRUE(Render("((2))0123"));
  Bitmap b = ReadReport(root_);
  ASSERT_EQ(b.rows.size(), 29u);
  auto inks = Oracle(root_, "0123");
  ASSERT_EQ(inks.size(), 4u);
  std::vector<int> xs{16};
  for (size_t i = 1; i < inks.size(); ++i) xs.push_back(xs.back() + inks[i - 1].w + 3);
  EXPECT_EQ(b.Span(0, 29).first, 16);
  for (size_t i = 0; i < inks.size(); ++i)
    EXPECT_EQ(b.Span(0, 29, xs[i], xs[i] + inks[i].w).first, xs[i]) << "glyph " << i;
  ExpectBand(b, 0, inks, xs);
}

TEST_F(Rasteriser, MarkWithLettersReadsAsZero) {
  ASSERT_TRUE(Render("((ab))X"));
  Bitmap b = ReadReport(root_);
  ASSERT_EQ(b.rows.size(), 29u);
  ExpectBand(b, 0, Oracle(root_, "X"), {0});
  EXPECT_EQ(b.Span(0, 29).first, 0);
}

TEST_F(Rasteriser, TwoColumnsOnOneBand) {
  ASSERT_TRUE(Render("((0))A((24))B"));
  Bitmap b = ReadReport(root_);
  ASSERT_EQ(b.rows.size(), 29u);
  auto inks = Oracle(root_, "AB");
  ExpectBand(b, 0, inks, {0, 192});
}

TEST_F(Rasteriser, MarkAtTheRightEdgeWrapsAtOnce) {
  ASSERT_TRUE(Render("((48))W"));
  Bitmap b = ReadReport(root_);
  ASSERT_EQ(b.rows.size(), 58u);
  EXPECT_TRUE(b.Blank(0, 29));
  EXPECT_EQ(b.Span(29, 58).first, 8);
}

TEST_F(Rasteriser, LastColumnWrapsTwice) {
  // Long enough for three bands from dot 0 (digits are about 11 dots plus 3).
  std::string digits(70, '8');
  ASSERT_TRUE(Render("((0))" + digits));
  Bitmap b = ReadReport(root_);
  ASSERT_EQ(b.rows.size(), 87u);
  EXPECT_EQ(b.Span(29, 58).first, 8);
  EXPECT_EQ(b.Span(58, 87).first, 8);
  // The height follows the same 2-dot rule for blanks as the drawing.
  auto inks = Oracle(root_, "8");
  int w = inks.at(0).w, x = 0, rows = 29;
  std::string mixed = "((0))";
  for (int i = 0; i < 60; ++i) mixed += (i % 2 ? " " : "8");
  for (int i = 0; i < 60; ++i) {
    int gw = i % 2 ? 2 : w;
    if (384 - gw <= x) {
      rows += 29;
      x = 8;
    }
    x += gw + 3;
  }
  root_.Write("/tmp/report.bin", "");
  ASSERT_TRUE(Render(mixed));
  EXPECT_EQ(static_cast<int>(ReadReport(root_).rows.size()), rows);
}

TEST_F(Rasteriser, LinesBandsAndBlankLines) {
  ASSERT_TRUE(Render("((0))A\n\n((0))B\n"));
  Bitmap b = ReadReport(root_);
  ASSERT_EQ(b.rows.size(), 87u) << "A, a blank band, B; the final line feed adds nothing";
  EXPECT_FALSE(b.Blank(0, 29));
  EXPECT_TRUE(b.Blank(29, 58));
  ExpectBand(b, 58, Oracle(root_, "B"), {0});
}

TEST_F(Rasteriser, LineWithoutMarkEndsTheReport) {
  EXPECT_FALSE(Render("((0))A\nplain\n((0))B"));
  Bitmap b = ReadReport(root_);
  ASSERT_EQ(b.rows.size(), 29u) << "the band before the failed line stays";
  ExpectBand(b, 0, Oracle(root_, "A"), {0});
}

TEST_F(Rasteriser, ReportsAppendInOrder) {
  ASSERT_TRUE(Render("((0))A"));
  ASSERT_TRUE(Render("((10))B"));
  Bitmap b = ReadReport(root_);
  ASSERT_EQ(b.rows.size(), 58u);
  ExpectBand(b, 0, Oracle(root_, "A"), {0});
  ExpectBand(b, 29, Oracle(root_, "B"), {80});
}

TEST_F(Rasteriser, EdgeCases) {
  EXPECT_FALSE(Render("")) << "empty text";
  EXPECT_FALSE(root_.Exists("/tmp/report.bin"));
  ASSERT_TRUE(Render("\n"));
  Bitmap b = ReadReport(root_);
  ASSERT_EQ(b.rows.size(), 29u);
  EXPECT_TRUE(b.Blank(0, 29));
  // "(((" counts two marks; the scan fills the one it can read.
  root_.Write("/tmp/report.bin", "");
  ASSERT_TRUE(Render("(((1))Z"));
  b = ReadReport(root_);
  ASSERT_EQ(b.rows.size(), 29u);
  EXPECT_EQ(b.Span(0, 29).first, 0) << "the number between the first (( and )) is \"(1\": 0";
  // Without the report font nothing is rendered.
  root_.Write("/tmp/report.bin", "");
  ::unlink(root_.Path("/home/quvo/Template/simsun.ttf").c_str());
  EXPECT_FALSE(Render("((0))A"));
  EXPECT_EQ(root_.Read("/tmp/report.bin"), "");
}

TEST_F(Rasteriser, CjkAndBlanks) {
  ASSERT_TRUE(Render("((0))中 文"));
  Bitmap b = ReadReport(root_);
  ASSERT_EQ(b.rows.size(), 29u);
  auto inks = Oracle(root_, "中 文");
  ASSERT_EQ(inks.size(), 3u);
  // A blank counts 2 dots, so the third glyph is 3 + 2 + 3 dots after the first.
  ExpectBand(b, 0, {inks[0], inks[2]}, {0, inks[0].w + 3 + 2 + 3});
}

}  // namespace
