/*
 * Paints widget faces directly with FLTK lines and points. Three public namespaces share the
 * colour, gradient and frame helpers at the top and differ mainly in their fixed colours and in
 * the direction of the blend. A box is built from a client area and, in the two grey styles, a
 * frame drawn over its edge, so that order matters. The drawing routines leave the current FLTK
 * colour changed, and callers must set their own before drawing on.
 */
#include "QuvoDrawStyle.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace widget {

namespace {

// The top byte is ignored, so 0xFFRRGGBB and 0x00RRGGBB give the same colour.
unsigned int Red(unsigned int c) { return (c >> 16) & 255u; }
unsigned int Green(unsigned int c) { return (c >> 8) & 255u; }
unsigned int Blue(unsigned int c) { return c & 255u; }

void SetRgb(unsigned int c) {
  fl_color(static_cast<uchar>(Red(c)), static_cast<uchar>(Green(c)), static_cast<uchar>(Blue(c)));
}

// Signed arithmetic lets a channel fall as well as rise, and multiplying first keeps the fraction:
// from 255 to 207 at step 10 of 20 gives 255 - 480 / 20 = 231. The divisor must not be 0.
int Channel(unsigned int from, unsigned int to, int i, int divisor) {
  const int a = static_cast<int>(from);
  const int b = static_cast<int>(to);
  return a + i * (b - a) / divisor;
}

void SetBlend(unsigned int top, unsigned int bottom, int i, int divisor) {
  fl_color(static_cast<uchar>(Channel(Red(top), Red(bottom), i, divisor)),
           static_cast<uchar>(Channel(Green(top), Green(bottom), i, divisor)),
           static_cast<uchar>(Channel(Blue(top), Blue(bottom), i, divisor)));
}

// Lines i = 0 .. h - 3 blend from top to bottom over h - 3 steps. A face of
// 3 pixels has one line and no span to blend over: it is drawn flat instead of
// dividing by zero.
void VerticalGradient(int x, int y, int w, int h, unsigned int top, unsigned int bottom) {
  const int divisor = h - 3;
  // For h = 20 this draws 18 lines, rows y + 1 to y + 18, with a divisor of 17, so the last line
  // has exactly the bottom colour. Below a height of 3 nothing is drawn.
  for (int i = 0; i <= h - 3; ++i) {
    if (divisor > 0) {
      SetBlend(top, bottom, i, divisor);
    } else {
      SetRgb(top);
    }
    fl_line(x + 1, y + 1 + i, x + w - 1, y + 1 + i);
  }
}

// One-pixel outline. The pixel at (x, y) is left untouched, since the left line starts one row
// down and the top line one column in. The bottom line comes last and takes the lower right pixel
// from the right line.
void PlainFrame(int x, int y, int w, int h, unsigned int left, unsigned int right, unsigned int top,
                unsigned int bottom) {
  SetRgb(left);
  fl_line(x, y + 1, x, y + h - 1);
  SetRgb(right);
  fl_line(x + w - 1, y + 1, x + w - 1, y + h - 1);
  SetRgb(top);
  fl_line(x + 1, y, x + w - 1, y);
  SetRgb(bottom);
  fl_line(x + 1, y + h - 1, x + w - 1, y + h - 1);
}

}  // namespace

namespace button_style {

unsigned int r(unsigned int c) { return Red(c); }
unsigned int g(unsigned int c) { return Green(c); }
unsigned int b(unsigned int c) { return Blue(c); }
void set_color(unsigned int c) { SetRgb(c); }

void style_draw_client(int x, int y, int w, int h, unsigned int) {
  VerticalGradient(x, y, w, h, 0xFFFFFF, 0xCFCFCF);
}

void style_draw_frame(int x, int y, int w, int h, unsigned int) {
  PlainFrame(x, y, w, h, 0xC7C8C9, 0x6D6D6F, 0xCCCCCC, 0x2A2A2B);
}

void style_draw_box(int x, int y, int w, int h, unsigned int color) {
  // The face also covers column x + w - 1, so the frame has to follow it.
  style_draw_client(x, y, w, h, color);
  style_draw_frame(x, y, w, h, color);
}

void style_draw_line(int x, int y, int, int h, int* xs, int n) {
  // Without positions there are no separators, which lets a browser face be drawn with a null
  // array.
  if (xs == nullptr) return;
  SetRgb(0x000000);
  for (int i = 0; i < n; ++i) fl_line(x + xs[i], y + 1, x + xs[i], y + h - 1);
}

void style_draw_browser(int x, int y, int w, int h, unsigned int color, int* xs, int n) {
  style_draw_client(x, y, w, h, color);
  style_draw_frame(x, y, w, h, color);
  style_draw_line(x, y, w, h, xs, n);
}

}  // namespace button_style

namespace pop_widget_style {

unsigned int r(unsigned int c) { return Red(c); }
unsigned int g(unsigned int c) { return Green(c); }
unsigned int b(unsigned int c) { return Blue(c); }
void set_color(unsigned int c) { SetRgb(c); }

void style_draw_client(int x, int y, int w, int h, unsigned int) {
  VerticalGradient(x, y, w, h, 0xE6E8E8, 0xBFBFBF);
}

void style_draw_frame(int x, int y, int w, int h, unsigned int) {
  PlainFrame(x, y, w, h, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8, 0xC8C8C8);
}

void style_draw_box(int x, int y, int w, int h, unsigned int color) {
  style_draw_client(x, y, w, h, color);
  style_draw_frame(x, y, w, h, color);
}

// Draws the outline alone; a caller that wants a face under it has to draw that first.
void style_draw_key_frame(int x, int y, int w, int h, unsigned int) {
  PlainFrame(x, y, w, h, 0xB2B2B2, 0xB2B2B2, 0xB2B2B2, 0xB2B2B2);
}

void style_draw_brow_frame(int x, int y, int w, int h, unsigned int) {
  PlainFrame(x, y, w, h, 0x000000, 0x000000, 0x000000, 0x000000);
}

}  // namespace pop_widget_style

namespace style_box {

namespace {

// Index 0 is the outermost of four nested lines and index 3 the innermost, on each side.
const unsigned int kLeft[4] = {0xC7C8C9, 0xC5C6C9, 0xC5C6C9, 0xC2C3C6};
const unsigned int kRight[4] = {0x6D6D6F, 0x808183, 0x9A9B9E, 0xB4B5B8};
const unsigned int kTop[4] = {0xF0F0F2, 0xECEDEF, 0xE5E7E9, 0xDADCE0};
const unsigned int kBottom[4] = {0x2A2A2B, 0x2A2B2B, 0x59595A, 0x909193};

// The corner tables are indexed by row from the top, then by column from the left, in all four
// corners; they are not mirrored.
const unsigned int kTopLeft[4][4] = {
    {0xFFEBECEE, 0xFFF0F0F2, 0xFFF1F2F3, 0xFFF1F1F3},
    {0xFFE6E8EA, 0xFFEBECEE, 0xFFEDEEF0, 0xFFEDEEF0},
    {0xFFE1E2E5, 0xFFE5E6E8, 0xFFE7E8EA, 0xFFE7E8EA},
    {0xFFDBDDDF, 0xFFDCDEE1, 0xFFDDDFE2, 0xFFDCDEE1}};
const unsigned int kTopRight[4][4] = {
    {0xFFEEEFF1, 0xFFEBECEE, 0xFFE6E7EA, 0xFFDEE0E4},
    {0xFFEAEBED, 0xFFE4E6E9, 0xFFDDDFE3, 0xFFD2D4D9},
    {0xFFE3E4E7, 0xFFDDDEE1, 0xFFD3D5D9, 0xFFACADAF},
    {0xFFD8DADD, 0xFFC8C9CD, 0xFFA5A7AA, 0xFF898A8C}};
const unsigned int kBottomLeft[4][4] = {
    {0xFFB1B2B3, 0xFFAAABAD, 0xFFA4A5A7, 0xFF9A9A9C},
    {0xFF9A9B9D, 0xFF838486, 0xFF737475, 0xFF636364},
    {0xFF808082, 0xFF5B5C5D, 0xFF444445, 0xFF313132},
    {0xFF636363, 0xFF343434, 0xFF2A2A2B, 0xFF2A2A2B}};
const unsigned int kBottomRight[4][4] = {
    {0xFF878889, 0xFF747576, 0xFF626264, 0xFF585859},
    {0xFF525253, 0xFF474849, 0xFF414142, 0xFF444444},
    {0xFF2A2B2B, 0xFF2A2B2B, 0xFF2A2B2B, 0xFF313232},
    {0xFF2A2A2B, 0xFF2A2A2B, 0xFF2A2A2B, 0xFF2F2F30}};

void Corner(const unsigned int table[4][4], int ox, int oy) {
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      const unsigned int c = table[row][col];
      // Only fully opaque entries are painted; any other alpha would leave the pixel beneath as it
      // is.
      if ((c >> 24) != 0xFFu) continue;
      SetRgb(c);
      fl_point(ox + col, oy + row);
    }
  }
}

}  // namespace

unsigned int r(unsigned int c) { return Red(c); }
unsigned int g(unsigned int c) { return Green(c); }
unsigned int b(unsigned int c) { return Blue(c); }
void set_color(unsigned int c) { SetRgb(c); }

void style_draw_client(int x, int y, int w, int h, unsigned int) {
  const int W = w - 2;
  // A face 3 pixels wide or less has no span to blend over: drawn flat.
  const int divisor = w - 3;
  auto column = [&](int i, unsigned int from, unsigned int to) {
    if (divisor > 0) {
      SetBlend(from, to, i, divisor);
    } else {
      SetRgb(from);
    }
    fl_line(x + 1 + i, y + 1, x + 1 + i, y + h - 1);
  };
  // The left fifth has its own blend. For w = 100, W is 98 and highlight 19.6: the first loop
  // paints columns 0 to 19 and the second starts at 19, repainting that one, so no gap is left.
  // Both blends are measured over the full width, so the first stops about a fifth of the way to
  // its end colour.
  const double highlight = 0.2 * W;
  if (highlight > 0) {
    for (int i = 0; i < highlight; ++i) column(i, 0x00B2E7, 0x015353);
  }
  for (int i = static_cast<int>(highlight); i < W; ++i) column(i, 0x0080A4, 0x8FC9DB);
}

void style_draw_frame(int x, int y, int w, int h, unsigned int) {
  for (int k = 0; k < 4; ++k) {
    SetRgb(kLeft[k]);
    // The sides keep clear of the 4 by 4 corner blocks, apart from the first row or column of the
    // far ones.
    fl_line(x + k, y + 4, x + k, y + h - 4);
  }
  for (int k = 0; k < 4; ++k) {
    SetRgb(kRight[k]);
    fl_line(x + w - 1 - k, y + 4, x + w - 1 - k, y + h - 4);
  }
  for (int k = 0; k < 4; ++k) {
    SetRgb(kTop[k]);
    fl_line(x + 4, y + k, x + w - 4, y + k);
  }
  for (int k = 0; k < 4; ++k) {
    SetRgb(kBottom[k]);
    fl_line(x + 4, y + h - 1 - k, x + w - 4, y + h - 1 - k);
  }
  // Corners come last because they must replace the line ends that reach into their blocks.
  Corner(kTopLeft, x, y);
  Corner(kTopRight, x + w - 4, y);
  Corner(kBottomLeft, x, y + h - 4);
  Corner(kBottomRight, x + w - 4, y + h - 4);
}

void style_draw_box(int x, int y, int w, int h, unsigned int color) {
  // With no frame, row y and columns x and x + w - 1 keep whatever was drawn there before.
  style_draw_client(x, y, w, h, color);
}

}  // namespace style_box

}  // namespace widget
