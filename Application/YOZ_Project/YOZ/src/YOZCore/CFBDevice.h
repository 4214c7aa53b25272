// Direct drawing into the Linux frame buffer beside the GUI toolkit.
//
// Every pixel has an entry in a map: bits 24-31 name the drawing region that
// owns it, bits 0-23 the grid colour saved under it (0 = none). Curves are drawn
// only where the screen still shows background or grid, and erasing a curve
// puts the saved grid colour back. Pixels are RGB565, two bytes, low byte first.
//
// On a PC there is no frame-buffer device: SetMemoryGeometry makes FbOpen map a
// plain memory buffer of the given geometry instead (the panel's light level is
// then only kept, see LightLevel).
#pragma once

#include <cstdint>
#include <string>

#include <linux/fb.h>

namespace YOZ {

class CYozThreadMutex;

// One drawing region. The rectangle is left <= x < right, top <= y < bottom.
struct SRegion {
  int id;
  char* name;
  int left;
  int top;
  int right;
  int bottom;
  SRegion* next;
};

// The pixel operation of the drawing cores: (address, colour, background, region id).
typedef void (*FbPixelOp)(unsigned long address, int color, int background, unsigned int region);

class CFBDevice {
 public:
  static bool FbOpen(std::string device);
  static void FbClose();
  static bool IsOpen();

  // Panel light level (device request 1): 1 on success, -1 on failure.
  static int LightLevel(int level);

  static unsigned long CalculateAddr(int x, int y);
  static void DrawPixel(unsigned long address, int color, int background, unsigned int region);
  static void ClearPixel(unsigned long address, int color, int background, unsigned int region);
  static void Clean(int x, int y, int width, int height, int color);

  static bool SetRegion(int left, int top, int right, int bottom, std::string name);
  static SRegion* GetRegion(std::string name);
  static void ReleaseRegion(std::string name);

  // Geometry of the open screen (0 while closed).
  static int XRes();
  static int YRes();
  static int BitsPerPixel();
  static int LineLength();

  // Pixel value at (x, y) and its map entry; 0 outside the screen. For readers
  // such as a screen dump and the tests.
  static uint16_t PixelAt(int x, int y);
  static uint32_t MapEntryAt(int x, int y);
  // Index into the pixel map of a visible address; -1 when it has none.
  static long MapIndexOf(unsigned long address);
  // Saves (or, with 0, clears) the grid colour under a pixel; its owner stays.
  static void SaveGridColor(int x, int y, int color);

  // A memory frame buffer of this geometry stands in for the device at the next
  // FbOpen; bitsPerPixel 0 returns to the real device. lineLength 0 means
  // xres * bitsPerPixel / 8.
  static void SetMemoryGeometry(int xres, int yres, int bitsPerPixel, int lineLength = 0);
  // The light level last accepted by the memory panel (-1 before any).
  static int MemoryLightLevel();

  static void _AddToRegionList(SRegion* region);
  static void _DeleteRegion(std::string name);
  static void _ReleaseAllRegion();
  static void _ResetAllRegion();

 private:
  static void _FillRegionMap(int left, int top, int right, int bottom, int id);
  static bool _Clip(int* left, int* top, int* right, int* bottom);

  static int _m_iFbFd;
  static CYozThreadMutex* _m_pMutex;
  static int _m_iRegionCount;

 public:
  static SRegion* m_pRegionList;
  static unsigned long m_iFbOffset;
  static struct fb_var_screeninfo m_FbVar;
  static struct fb_fix_screeninfo m_FbFix;
  static uint8_t m_iFbBytesPerPixel;
  static unsigned long m_iFbMem;
  static uint32_t* m_pGridMap;
};

}  // namespace YOZ
