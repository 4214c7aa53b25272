// Curves, grid lines and the cursor drawn through CFBDevice into a named region.
// A curve is drawn only over background or grid and erased back to what lay
// under it; a region name that does not exist draws nothing. Coordinates off the
// screen are clipped.
#pragma once

#include <cstdint>
#include <string>

#include "CFBDevice.h"

namespace YOZ {

class CFBLib {
 public:
  static void DrawLine(int x0, int y0, int x1, int y1, int color, int background, std::string region);
  static void ClearLine(int x0, int y0, int x1, int y1, int color, int background, std::string region);
  static void DrawAALine(int x0, int y0, int x1, int y1, int color, int background, std::string region);
  static void ClearAALine(int x0, int y0, int x1, int y1, int color, int background, std::string region);

  static void DrawGridVLine(int x, int y, int length, int color, int background, std::string region);
  static void DrawGridHLine(int x, int y, int length, int color, int background, std::string region);
  static void ClearGridVLine(int x, int y, int length, int color, int background, std::string region);
  static void ClearGridHLine(int x, int y, int length, int color, int background, std::string region);

  static void DrawCursor(int x, int y, int color, int background, std::string region);
  static void ClearCursor(int x, int y, int color, int background, std::string region);

  // The 16 x 16 cursor: width and height, then one word per row (leftmost pixel
  // in bit 15), each 16-bit number low byte first.
  static const uint8_t kCursorBitmap[36];

  static void _DrawLine(int x0, int y0, int x1, int y1, int color, int background, FbPixelOp op,
                        std::string region);
  static void _DrawAALine(int x0, int y0, int x1, int y1, int color, int background, FbPixelOp op,
                          std::string region);
  static void _DrawBitmap(int x, int y, const uint8_t* bitmap, int color, int background, FbPixelOp op,
                          std::string region);
};

}  // namespace YOZ
