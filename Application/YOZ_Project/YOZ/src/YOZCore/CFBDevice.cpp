/*
 * Maps a framebuffer, or a memory file standing in for one, and draws pixels into it under the
 * control of a parallel grid map. Each map entry holds the region that owns the pixel and the grid
 * colour to restore when a drawing is erased. FbOpen must succeed first: it fills the static
 * geometry, the mapping and the map that the other methods share, and registers a default region
 * over the whole screen. Named regions then claim rectangles, and DrawPixel and ClearPixel act
 * only where the caller's region id matches the owner.
 */
#include "CFBDevice.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "CYozThreadMutex.h"
#include "HostFile.h"

namespace YOZ {

int CFBDevice::_m_iFbFd = -1;
CYozThreadMutex* CFBDevice::_m_pMutex = nullptr;
int CFBDevice::_m_iRegionCount = 0;
SRegion* CFBDevice::m_pRegionList = nullptr;
// Despite its name this is an absolute address: the end of the screen bytes, which MapIndexOf uses
// as its exclusive upper bound.
unsigned long CFBDevice::m_iFbOffset = 0;
struct fb_var_screeninfo CFBDevice::m_FbVar;
struct fb_fix_screeninfo CFBDevice::m_FbFix;
uint8_t CFBDevice::m_iFbBytesPerPixel = 0;
unsigned long CFBDevice::m_iFbMem = 0;
uint32_t* CFBDevice::m_pGridMap = nullptr;

namespace {

const char kDefaultRegion[] = "defaultRegion";
// A map entry has the region id in its top 8 bits and the grid colour in the lower 24, so
// 0x03001F00 is region 3 with grid colour 0x1F00.
const uint32_t kOwnerMask = 0xFF000000u;
const uint32_t kGridMask = 0x00FFFFFFu;

// The stand-in for the device on a PC.
struct MemoryPanel {
  int xres = 0;
  int yres = 0;
  int bpp = 0;
  int lineLength = 0;
  // Stays -1 until LightLevel is called on an open memory panel.
  int lightLevel = -1;
};
MemoryPanel g_panel;
bool g_memoryOpen = false;

// Where the mapping starts and how long it is, so close can undo it.
void* g_mapBase = MAP_FAILED;
size_t g_mapLength = 0;

unsigned long ScreenBytes() {
  return static_cast<unsigned long>(CFBDevice::m_FbVar.xres) * CFBDevice::m_FbVar.yres *
         CFBDevice::m_FbVar.bits_per_pixel / 8;
}

// Pixels are handled as 16 bits, low byte first. Going byte by byte keeps this independent of the
// address's alignment and the host's byte order.
uint16_t ReadPixel(unsigned long address) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(address);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void WritePixel(unsigned long address, int color) {
  uint8_t* p = reinterpret_cast<uint8_t*>(address);
  p[0] = static_cast<uint8_t>(color & 0xFF);
  p[1] = static_cast<uint8_t>((color >> 8) & 0xFF);
}

}  // namespace

// Takes effect at the next FbOpen. A positive bitsPerPixel selects the memory panel; zero or less
// selects the real device.
void CFBDevice::SetMemoryGeometry(int xres, int yres, int bitsPerPixel, int lineLength) {
  g_panel.xres = xres > 0 ? xres : 0;
  g_panel.yres = yres > 0 ? yres : 0;
  g_panel.bpp = bitsPerPixel > 0 ? bitsPerPixel : 0;
  g_panel.lineLength = lineLength > 0 ? lineLength : 0;
}

int CFBDevice::MemoryLightLevel() { return g_panel.lightLevel; }

// Both are tested because FbOpen stores the descriptor early, and a later failure can leave it set
// without a map.
bool CFBDevice::IsOpen() { return _m_iFbFd >= 0 && m_pGridMap != nullptr; }

bool CFBDevice::FbOpen(std::string device) {
  // Each resource is tested on its own, so whatever a failed open left behind is released before
  // the new attempt.
  if (_m_iFbFd >= 0 || m_pGridMap != nullptr || g_mapBase != MAP_FAILED) FbClose();
  g_memoryOpen = false;
  if (g_panel.bpp > 0) {
    if (g_panel.xres <= 0 || g_panel.yres <= 0 || g_panel.bpp % 8 != 0) return false;
    int fd = ::memfd_create("quvo-fb", 0);
    if (fd < 0) return false;
    _m_iFbFd = fd;
    // A line length of 0 means lines without padding: 320 pixels at 16 bits give 640 bytes.
    int line = g_panel.lineLength > 0 ? g_panel.lineLength : g_panel.xres * g_panel.bpp / 8;
    if (line < g_panel.xres * g_panel.bpp / 8) return false;
    size_t length = static_cast<size_t>(line) * g_panel.yres;
    if (::ftruncate(fd, static_cast<off_t>(length)) != 0) return false;
    std::memset(&m_FbVar, 0, sizeof m_FbVar);
    std::memset(&m_FbFix, 0, sizeof m_FbFix);
    m_FbVar.xres = m_FbVar.xres_virtual = g_panel.xres;
    m_FbVar.yres = m_FbVar.yres_virtual = g_panel.yres;
    m_FbVar.bits_per_pixel = g_panel.bpp;
    m_FbFix.smem_len = static_cast<uint32_t>(length);
    m_FbFix.line_length = line;
    g_memoryOpen = true;
  } else {
    _m_iFbFd = host::Open(device, O_RDWR);
    if (_m_iFbFd < 0) return false;
    if (::ioctl(_m_iFbFd, FBIOGET_VSCREENINFO, &m_FbVar) != 0) return false;
    if (::ioctl(_m_iFbFd, FBIOGET_FSCREENINFO, &m_FbFix) != 0) return false;
  }
  if (m_FbVar.xres == 0 || m_FbVar.yres == 0 || m_FbVar.bits_per_pixel < 8) return false;
  m_iFbBytesPerPixel = static_cast<uint8_t>(m_FbVar.bits_per_pixel / 8);
  // The mapping starts on a page boundary, but the screen memory may begin inside a page. A
  // smem_start ending in 0x400 puts the first pixel 0x400 bytes into the mapping, so the length
  // grows by the same amount. The memory panel has smem_start 0 and needs no shift.
  unsigned long pageOffset = static_cast<unsigned long>(m_FbFix.smem_start) & 0xFFFul;
  size_t mapLength = m_FbFix.smem_len + pageOffset;
  // A device whose memory is smaller than its visible screen would let writes
  // run past the mapping.
  if (pageOffset + ScreenBytes() > mapLength) return false;
  void* base = ::mmap(nullptr, mapLength, PROT_READ | PROT_WRITE, MAP_SHARED, _m_iFbFd, 0);
  if (base == MAP_FAILED) return false;
  g_mapBase = base;
  g_mapLength = mapLength;
  m_iFbMem = reinterpret_cast<unsigned long>(base) + pageOffset;
  std::memset(reinterpret_cast<void*>(m_iFbMem), 0, ScreenBytes());
  m_iFbOffset = m_iFbMem + ScreenBytes();

  size_t entries = static_cast<size_t>(m_FbVar.xres) * m_FbVar.yres;
  // The zeroed entries mean owner 0 and no grid colour.
  m_pGridMap = static_cast<uint32_t*>(std::calloc(entries, sizeof(uint32_t)));
  if (m_pGridMap == nullptr) return false;

  _m_pMutex = new CYozThreadMutex();
  // Numbering starts at 0, so the default region's id agrees with the zeroed map. The mutex has to
  // exist by now, since SetRegion refuses to work without it.
  _m_iRegionCount = 0;
  return SetRegion(0, 0, static_cast<int>(m_FbVar.xres), static_cast<int>(m_FbVar.yres), kDefaultRegion);
}

void CFBDevice::FbClose() {
  // Regions can be added only while the map exists, so without a map there are none to release.
  // This comes first because releasing a region still writes to the map.
  if (m_pGridMap != nullptr) _ReleaseAllRegion();
  std::free(m_pGridMap);
  m_pGridMap = nullptr;
  // The mapping is undone too, so that opening again does not pile up mappings.
  if (g_mapBase != MAP_FAILED) ::munmap(g_mapBase, g_mapLength);
  g_mapBase = MAP_FAILED;
  g_mapLength = 0;
  m_iFbMem = 0;
  m_iFbOffset = 0;
  if (_m_iFbFd >= 0) ::close(_m_iFbFd);
  _m_iFbFd = -1;
  _m_iRegionCount = 0;
  delete _m_pMutex;
  _m_pMutex = nullptr;
  g_memoryOpen = false;
}

// Returns 1 on success and -1 on failure or when nothing is open. On a memory panel the level is
// only recorded, for MemoryLightLevel to return.
int CFBDevice::LightLevel(int level) {
  if (_m_iFbFd < 0) return -1;
  if (g_memoryOpen) {
    g_panel.lightLevel = level;
    return 1;
  }
  return ::ioctl(_m_iFbFd, 1, level) < 0 ? -1 : 1;
}

int CFBDevice::XRes() { return IsOpen() ? static_cast<int>(m_FbVar.xres) : 0; }
int CFBDevice::YRes() { return IsOpen() ? static_cast<int>(m_FbVar.yres) : 0; }
int CFBDevice::BitsPerPixel() { return IsOpen() ? static_cast<int>(m_FbVar.bits_per_pixel) : 0; }
int CFBDevice::LineLength() { return IsOpen() ? static_cast<int>(m_FbFix.line_length) : 0; }

// Does no range check, so callers must clip first. With 640-byte lines and 16 bits per pixel, x =
// 10, y = 2 lies 2 * 640 + 20 = 1300 bytes into the screen.
unsigned long CFBDevice::CalculateAddr(int x, int y) {
  long offset = static_cast<long>(y) * static_cast<long>(m_FbFix.line_length) +
                static_cast<long>(m_FbVar.bits_per_pixel) * x / 8;
  return m_iFbMem + static_cast<unsigned long>(offset);
}

// Reverses CalculateAddr: on a screen 320 wide, offset 1300 gives y = 2 and x = 20 * 8 / 16 = 10,
// hence index 2 * 320 + 10 = 650. The map has no padding, so its index differs from the byte
// offset. Addresses outside the screen give -1.
long CFBDevice::MapIndexOf(unsigned long address) {
  if (m_pGridMap == nullptr || address < m_iFbMem || address >= m_iFbOffset) return -1;
  unsigned long offset = address - m_iFbMem;
  unsigned long line = m_FbFix.line_length;
  if (line == 0) return -1;
  unsigned long y = offset / line;
  unsigned long x = (offset % line) * 8 / m_FbVar.bits_per_pixel;
  if (x >= m_FbVar.xres || y >= m_FbVar.yres) return -1;  // padding at the end of a line
  return static_cast<long>(y * m_FbVar.xres + x);
}

uint16_t CFBDevice::PixelAt(int x, int y) {
  if (!IsOpen() || x < 0 || y < 0 || x >= XRes() || y >= YRes()) return 0;
  return ReadPixel(CalculateAddr(x, y));
}

uint32_t CFBDevice::MapEntryAt(int x, int y) {
  if (!IsOpen() || x < 0 || y < 0 || x >= XRes() || y >= YRes()) return 0;
  return m_pGridMap[static_cast<size_t>(y) * m_FbVar.xres + x];
}

// Changes only the map, not the screen, and keeps the owner. Colour 0 amounts to no grid, because
// ClearPixel then falls back to the background.
void CFBDevice::SaveGridColor(int x, int y, int color) {
  if (!IsOpen() || x < 0 || y < 0 || x >= XRes() || y >= YRes()) return;
  uint32_t& e = m_pGridMap[static_cast<size_t>(y) * m_FbVar.xres + x];
  e = (e & kOwnerMask) | (static_cast<uint32_t>(color) & kGridMask);
}

void CFBDevice::DrawPixel(unsigned long address, int color, int background, unsigned int region) {
  long index = MapIndexOf(address);
  if (index < 0) return;
  uint32_t entry = m_pGridMap[index];
  if ((entry >> 24) != (region & 0xFFu)) return;
  uint16_t shown = ReadPixel(address);
  uint16_t grid = static_cast<uint16_t>(entry & 0xFFFFu);
  // Draws only over grid or background, so a pixel already showing another drawing is left as it
  // is.
  if (shown != grid && shown != static_cast<uint16_t>(background)) return;
  WritePixel(address, color);
}

void CFBDevice::ClearPixel(unsigned long address, int color, int background, unsigned int region) {
  long index = MapIndexOf(address);
  if (index < 0) return;
  uint32_t entry = m_pGridMap[index];
  if ((entry >> 24) != (region & 0xFFu)) return;
  // Erases only a pixel that still shows this drawing's colour, so what another drawing put there
  // survives. The caller must pass the colour it drew with.
  if (ReadPixel(address) != static_cast<uint16_t>(color)) return;
  uint32_t grid = entry & kGridMask;
  WritePixel(address, grid != 0 ? static_cast<int>(grid) : background);
}

// Cuts the rectangle to the screen in place; right and bottom are exclusive. False means nothing
// is left to draw.
bool CFBDevice::_Clip(int* left, int* top, int* right, int* bottom) {
  if (*left < 0) *left = 0;
  if (*top < 0) *top = 0;
  if (*right > static_cast<int>(m_FbVar.xres)) *right = static_cast<int>(m_FbVar.xres);
  if (*bottom > static_cast<int>(m_FbVar.yres)) *bottom = static_cast<int>(m_FbVar.yres);
  return *left < *right && *top < *bottom;
}

void CFBDevice::Clean(int x, int y, int width, int height, int color) {
  if (!IsOpen() || width <= 0 || height <= 0) return;
  // Summed in 64 bits, as x + width can exceed int: x = 10 with width 0x7FFFFFFF is held at
  // 0x7FFFFFFF and then clipped to the screen.
  long long r = static_cast<long long>(x) + width;
  long long b = static_cast<long long>(y) + height;
  int left = x, top = y;
  int right = r > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(r);
  int bottom = b > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(b);
  if (!_Clip(&left, &top, &right, &bottom)) return;
  for (int yy = top; yy < bottom; ++yy) {
    for (int xx = left; xx < right; ++xx) {
      WritePixel(CalculateAddr(xx, yy), color);
      uint32_t& e = m_pGridMap[static_cast<size_t>(yy) * m_FbVar.xres + xx];
      // Drops the grid colour along with the picture but keeps the owner, so a later ClearPixel
      // does not bring an old grid back.
      e &= kOwnerMask;
    }
  }
}

// Replaces whole entries, so the new region takes pixels from any region beneath it and their grid
// colours are lost.
void CFBDevice::_FillRegionMap(int left, int top, int right, int bottom, int id) {
  if (!_Clip(&left, &top, &right, &bottom)) return;
  uint32_t entry = static_cast<uint32_t>(id & 0xFF) << 24;
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = m_pGridMap + static_cast<size_t>(y) * m_FbVar.xres;
    for (int x = left; x < right; ++x) row[x] = entry;
  }
}

// Fails when the name is already taken, so a region must be released before it is set again with
// other bounds.
bool CFBDevice::SetRegion(int left, int top, int right, int bottom, std::string name) {
  if (!IsOpen() || _m_pMutex == nullptr) return false;
  if (GetRegion(name) != nullptr) return false;
  int id;
  {
    CYozAutoLock lock(*_m_pMutex);
    // The counter is the next id and isn't lowered by releases, so it runs out even with few
    // regions alive. With 40 alive they become 1 to 40 and the new one gets 41. An id kept by a
    // caller from before may no longer match and must be read again through GetRegion.
    if (_m_iRegionCount > 255) {
      // Renumbering gives the live regions 1..n; with 255 of them alive no id
      // of the 8 bits in the map would be left for the new one.
      int live = 0;
      for (SRegion* r = m_pRegionList; r != nullptr; r = r->next) ++live;
      if (live >= 255) return false;
      _m_iRegionCount = 1;
      _ResetAllRegion();
    }
    id = _m_iRegionCount++;
  }
  SRegion* node = new SRegion;
  node->id = id;
  node->name = ::strdup(name.c_str());
  node->left = left;
  node->top = top;
  node->right = right;
  node->bottom = bottom;
  node->next = nullptr;
  _AddToRegionList(node);
  _FillRegionMap(left, top, right, bottom, id);
  return true;
}

// The pointer is to the list's own node and is valid only until that region is released or the
// device is closed.
SRegion* CFBDevice::GetRegion(std::string name) {
  for (SRegion* r = m_pRegionList; r != nullptr; r = r->next) {
    if (name == r->name) return r;
  }
  return nullptr;
}

void CFBDevice::ReleaseRegion(std::string name) {
  SRegion* r = GetRegion(name);
  if (r == nullptr) return;
  if (m_pGridMap != nullptr) {
    int left = r->left, top = r->top, right = r->right, bottom = r->bottom;
    if (_Clip(&left, &top, &right, &bottom)) {
      uint32_t owner = static_cast<uint32_t>(r->id & 0xFF);
      for (int y = top; y < bottom; ++y) {
        uint32_t* row = m_pGridMap + static_cast<size_t>(y) * m_FbVar.xres;
        for (int x = left; x < right; ++x) {
          // Pixels that a later region has taken over stay with it; only those still owned here go
          // back to 0.
          if ((row[x] >> 24) == owner) row[x] = 0;
        }
      }
    }
  }
  _DeleteRegion(name);
}

void CFBDevice::_AddToRegionList(SRegion* region) {
  if (region == nullptr) return;
  region->next = nullptr;
  if (m_pRegionList == nullptr) {
    m_pRegionList = region;
    return;
  }
  SRegion* last = m_pRegionList;
  while (last->next != nullptr) last = last->next;
  last->next = region;
}

void CFBDevice::_DeleteRegion(std::string name) {
  // Walking the links rather than the nodes lets the first node be removed in the same way as one
  // further in.
  SRegion** link = &m_pRegionList;
  while (*link != nullptr) {
    if (name == (*link)->name) {
      SRegion* dead = *link;
      *link = dead->next;
      // The name came from strdup and needs free, while the node came from new and needs delete.
      std::free(dead->name);
      delete dead;
      return;
    }
    link = &(*link)->next;
  }
}

// ReleaseRegion takes its name as a std::string, a copy that outlives the freed node. Each pass
// removes the head, so the loop ends.
void CFBDevice::_ReleaseAllRegion() {
  while (m_pRegionList != nullptr) ReleaseRegion(m_pRegionList->name);
}

// The caller sets the counter and holds the mutex. Refilling in list order, oldest first, lets
// newer regions cover older ones again where they overlap; the refill also clears the saved grid
// colours.
void CFBDevice::_ResetAllRegion() {
  for (SRegion* r = m_pRegionList; r != nullptr; r = r->next) {
    r->id = _m_iRegionCount++;
    if (m_pGridMap != nullptr) _FillRegionMap(r->left, r->top, r->right, r->bottom, r->id);
  }
}

}  // namespace YOZ
