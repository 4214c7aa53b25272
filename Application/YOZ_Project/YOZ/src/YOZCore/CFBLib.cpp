#include "CFBLib.h"

#include <climits>
#include <utility>

namespace YOZ {

#define ROW(w) static_cast<uint8_t>((w) & 0xFF), static_cast<uint8_t>(((w) >> 8) & 0xFF)
const uint8_t CFBLib::kCursorBitmap[36] = {
    ROW(16),     ROW(16),     ROW(0x0000), ROW(0x0180), ROW(0x03C0), ROW(0x07E0),
    ROW(0x07E0), ROW(0x1998), ROW(0x399C), ROW(0x7FFE), ROW(0x7FFE), ROW(0x399C),
    ROW(0x1998), ROW(0x07E0), ROW(0x07E0), ROW(0x03C0), ROW(0x0180), ROW(0x0000)};
#undef ROW

namespace {

// The pen of the drawing cores: it keeps coordinates beside the address so that
// points left of or above the screen are dropped instead of landing, through
// the address arithmetic, on the row before or outside the mapping.
struct Pen {
  long long xres;
  long long yres;
  int background;
  FbPixelOp op;
  unsigned int region;

  void Plot(long long x, long long y, int color) const {
    if (x < 0 || y < 0 || x >= xres || y >= yres) return;
    op(CFBDevice::CalculateAddr(static_cast<int>(x), static_cast<int>(y)), color, background, region);
  }
  // Both coordinates move one way only, so a point past the screen in the
  // direction of travel ends the line.
  bool Past(long long x, long long y, int ystep) const {
    return x >= xres || (ystep > 0 && y >= yres) || (ystep < 0 && y < 0);
  }
};

bool MakePen(const std::string& region, int background, FbPixelOp op, Pen* pen) {
  if (!CFBDevice::IsOpen() || op == nullptr) return false;
  SRegion* r = CFBDevice::GetRegion(region);
  if (r == nullptr) return false;
  pen->xres = CFBDevice::XRes();
  pen->yres = CFBDevice::YRes();
  pen->background = background;
  pen->op = op;
  pen->region = static_cast<unsigned int>(r->id);
  return true;
}

int ClampInt(long long v) {
  return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

// Saves (or clears, with 0) the grid colour of `length` pixels from (x, y) along
// one axis; only the part on the screen is visited.
void SaveRun(int x, int y, int length, bool vertical, int color) {
  long long along = vertical ? y : x;
  long long limit = vertical ? CFBDevice::YRes() : CFBDevice::XRes();
  long long from = along < 0 ? -along : 0;
  long long to = length;
  if (along + to > limit) to = limit - along;
  for (long long i = from; i < to; ++i) {
    int p = static_cast<int>(along + i);
    if (vertical) CFBDevice::SaveGridColor(x, p, color); else CFBDevice::SaveGridColor(p, y, color);
  }
}

struct Rgb {
  int r, g, b;
};
Rgb Split(int c) { return {(c >> 11) & 0x1F, (c >> 5) & 0x3F, c & 0x1F}; }
int Brightness(const Rgb& c) { return c.g / 2 + c.r / 4 + c.b / 4; }
int Mix(int l, int b, int w) { return l < b ? l + (b - l) * w / 255 : b + (l - b) * w / 255; }
int Blend(const Rgb& line, const Rgb& back, int w) {
  return Mix(line.r, back.r, w) << 11 | Mix(line.g, back.g, w) << 5 | Mix(line.b, back.b, w);
}

// Steps needed along an axis before a coordinate moving by `step` (+1 or -1)
// reaches 0 <= c < limit; 0 when it starts there or moves away from it.
long long StepsToScreen(long long c, int step, long long limit) {
  if (step > 0 && c < 0) return -c;
  if (step < 0 && c >= limit) return c - limit + 1;
  return 0;
}

// The shared walk of both line cores. Cases with no minor step (vertical,
// horizontal, diagonal) are plain; the general case steps a 16-bit fixed-point
// accumulator and hands each step's new accumulator to `step`. A line that
// starts far off the screen is fast-forwarded to it, so the work stays bounded
// by the screen's size.
template <typename First, typename Step>
void Walk(const Pen& pen, int x0, int y0, int x1, int y1, int color, First first, Step step) {
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  long long dx = static_cast<long long>(x1) - x0;
  long long dy = static_cast<long long>(y1) - y0;
  int ystep = dy < 0 ? -1 : 1;
  if (dy < 0) dy = -dy;
  long long x = x0, y = y0;
  if (dx == 0) {
    if (x < 0 || x >= pen.xres) return;
    long long skip = StepsToScreen(y, ystep, pen.yres);
    for (long long i = skip; i <= dy; ++i) {
      long long yy = y + ystep * i;
      if (pen.Past(x, yy, ystep)) return;
      pen.Plot(x, yy, color);
    }
    return;
  }
  if (dy == 0) {
    if (y < 0 || y >= pen.yres) return;
    for (long long i = StepsToScreen(x, 1, pen.xres); i < dx; ++i) {
      if (pen.Past(x + i, y, 0)) return;
      pen.Plot(x + i, y, color);
    }
    return;
  }
  if (dx == dy) {
    long long skip = StepsToScreen(x, 1, pen.xres);
    long long sy = StepsToScreen(y, ystep, pen.yres);
    if (sy > skip) skip = sy;
    for (long long i = skip; i < dx; ++i) {
      long long xx = x + i, yy = y + ystep * i;
      if (pen.Past(xx, yy, ystep)) return;
      pen.Plot(xx, yy, color);
    }
    return;
  }
  bool xMajor = dy < dx;
  long long n = xMajor ? dx : dy;
  long long minor = xMajor ? dy : dx;
  uint32_t fraction = static_cast<uint32_t>((minor * 65536) / n);
  uint32_t acc = 0;
  long long skip = xMajor ? StepsToScreen(x, 1, pen.xres) : StepsToScreen(y, ystep, pen.yres);
  if (skip == 0) {
    first(x, y);
  } else {
    if (skip >= n) return;
    // After k steps the accumulator has wrapped floor(k * fraction / 65536)
    // times; a zero fraction counts as a wrap on every step.
    long long k = skip - 1;  // steps taken before the loop resumes at step `skip`
    long long wraps = fraction == 0 ? k : static_cast<long long>((static_cast<unsigned long long>(k) * fraction) >> 16);
    acc = static_cast<uint32_t>((static_cast<unsigned long long>(k) * fraction) & 0xFFFFu);
    if (xMajor) {
      x += k;
      y += ystep * wraps;
    } else {
      y += ystep * k;
      x += wraps;
    }
  }
  for (long long i = skip == 0 ? 1 : skip; i < n; ++i) {
    uint32_t next = (acc + fraction) & 0xFFFFu;
    if (next <= acc) {
      if (xMajor) y += ystep; else ++x;
    }
    acc = next;
    if (xMajor) ++x; else y += ystep;
    if (pen.Past(x, y, ystep)) return;
    step(x, y, acc, xMajor, ystep);
  }
}

}  // namespace

void CFBLib::_DrawLine(int x0, int y0, int x1, int y1, int color, int background, FbPixelOp op,
                       std::string region) {
  Pen pen;
  if (!MakePen(region, background, op, &pen)) return;
  Walk(pen, x0, y0, x1, y1, color, [&](long long x, long long y) { pen.Plot(x, y, color); },
       [&](long long x, long long y, uint32_t, bool, int) { pen.Plot(x, y, color); });
}

void CFBLib::_DrawAALine(int x0, int y0, int x1, int y1, int color, int background, FbPixelOp op,
                         std::string region) {
  Pen pen;
  if (!MakePen(region, background, op, &pen)) return;
  Rgb line = Split(color);
  Rgb back = Split(background);
  bool darkBack = Brightness(back) <= Brightness(line);
  Walk(pen, x0, y0, x1, y1, color, [&](long long x, long long y) { pen.Plot(x, y, color); },
       [&](long long x, long long y, uint32_t acc, bool xMajor, int ystep) {
         int weight = static_cast<int>(acc / 256);
         if (darkBack) weight = 255 - weight;
         pen.Plot(x, y, Blend(line, back, weight));
         if (xMajor) {
           pen.Plot(x, y + ystep, Blend(line, back, 255 - weight));
         } else {
           pen.Plot(x + 1, y, Blend(line, back, 255 - weight));
         }
       });
}

void CFBLib::_DrawBitmap(int x, int y, const uint8_t* bitmap, int color, int background, FbPixelOp op,
                         std::string region) {
  Pen pen;
  if (bitmap == nullptr || !MakePen(region, background, op, &pen)) return;
  int width = bitmap[0] | (bitmap[1] << 8);
  int height = bitmap[2] | (bitmap[3] << 8);
  const uint8_t* rows = bitmap + 4;
  int columns = width < 16 ? width : 16;  // one word per row: only 16 columns exist
  for (int row = 0; row < height; ++row) {
    unsigned word = rows[2 * row] | (rows[2 * row + 1] << 8);
    for (int col = 0; col < columns; ++col) {
      if (word & (1u << (15 - col))) {
        pen.Plot(static_cast<long long>(x) + col, static_cast<long long>(y) + row, color);
      }
    }
  }
}

void CFBLib::DrawLine(int x0, int y0, int x1, int y1, int color, int background, std::string region) {
  _DrawLine(x0, y0, x1, y1, color, background, &CFBDevice::DrawPixel, region);
}

void CFBLib::ClearLine(int x0, int y0, int x1, int y1, int color, int background, std::string region) {
  _DrawLine(x0, y0, x1, y1, color, background, &CFBDevice::ClearPixel, region);
}

void CFBLib::DrawAALine(int x0, int y0, int x1, int y1, int color, int background, std::string region) {
  _DrawAALine(x0, y0, x1, y1, color, background, &CFBDevice::DrawPixel, region);
}

void CFBLib::ClearAALine(int x0, int y0, int x1, int y1, int color, int background, std::string region) {
  _DrawAALine(x0, y0, x1, y1, color, background, &CFBDevice::ClearPixel, region);
}

void CFBLib::DrawGridVLine(int x, int y, int length, int color, int background, std::string region) {
  if (CFBDevice::GetRegion(region) == nullptr) return;
  _DrawLine(x, y, x, ClampInt(static_cast<long long>(y) + length), color, background, &CFBDevice::DrawPixel,
            region);
  SaveRun(x, y, length, true, color);
}

void CFBLib::DrawGridHLine(int x, int y, int length, int color, int background, std::string region) {
  if (CFBDevice::GetRegion(region) == nullptr) return;
  _DrawLine(x, y, ClampInt(static_cast<long long>(x) + length), y, color, background, &CFBDevice::DrawPixel,
            region);
  SaveRun(x, y, length, false, color);
}

void CFBLib::ClearGridVLine(int x, int y, int length, int color, int background, std::string region) {
  if (CFBDevice::GetRegion(region) == nullptr) return;
  SaveRun(x, y, length, true, 0);
  _DrawLine(x, y, x, ClampInt(static_cast<long long>(y) + length), color, background, &CFBDevice::ClearPixel,
            region);
}

void CFBLib::ClearGridHLine(int x, int y, int length, int color, int background, std::string region) {
  if (CFBDevice::GetRegion(region) == nullptr) return;
  SaveRun(x, y, length, false, 0);
  _DrawLine(x, y, ClampInt(static_cast<long long>(x) + length), y, color, background, &CFBDevice::ClearPixel,
            region);
}

void CFBLib::DrawCursor(int x, int y, int color, int background, std::string region) {
  _DrawBitmap(ClampInt(x - 8LL), ClampInt(y - 8LL), kCursorBitmap, color, background, &CFBDevice::DrawPixel, region);
}

void CFBLib::ClearCursor(int x, int y, int color, int background, std::string region) {
  _DrawBitmap(ClampInt(x - 8LL), ClampInt(y - 8LL), kCursorBitmap, color, background, &CFBDevice::ClearPixel, region);
}

}  // namespace YOZ
