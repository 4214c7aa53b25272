#include "IconStatus.h"

#include "QuvoPngLoad.h"

namespace widget {

IconStatus::IconStatus(int x, int y, int w, int h, char** paths, int current, int count)
    : Fl_Box(x, y, w, h, nullptr) {
  // A first index at or above the count would name a path never given: such a
  // box, like one with too many icons, stays without picture.
  if (paths == nullptr || count < 0 || count > kMaxIcons || current < 0 || current >= kMaxIcons ||
      current >= count) {
    return;
  }
  _current = current;
  _count = count;
  for (int i = 0; i < count; ++i) _paths[i] = paths[i];
  _pImage = LoadPng(_paths[current]);
  image(_pImage);
  align(FL_ALIGN_IMAGE_BACKDROP);
  show();
}

IconStatus::~IconStatus() {
  image(nullptr);
  delete _pImage;
}

void IconStatus::refresh_icon(int n) {
  n &= ~0x8000;
  if (n == _current || n < 0 || n >= _count) return;
  _current = n;
  hide();
  image(nullptr);
  delete _pImage;
  _pImage = LoadPng(_paths[n]);
  image(_pImage);
  show();
}

}  // namespace widget
