// The status bar's icon box: shows one of up to eight PNG icons, switched by
// index. The path strings are the caller's and must stay alive.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_PNG_Image.H>

namespace widget {

class IconStatus : public Fl_Box {
 public:
  static const int kMaxIcons = 8;

  IconStatus(int x, int y, int w, int h, char** paths, int current, int count);
  ~IconStatus() override;

  // Shows icon n (the 0x8000 bit of n is ignored); nothing when n is already
  // shown or not below the count.
  void refresh_icon(int n);

  int current() const { return _current; }
  int count() const { return _count; }
  bool has_image() const { return _pImage != nullptr; }

  // The status bar's in-the-row flag; 0 after construction.
  unsigned char _in_row = 0;

 private:
  Fl_PNG_Image* _pImage = nullptr;
  const char* _paths[kMaxIcons] = {};
  int _count = 0;
  int _current = -1;
};

}  // namespace widget
