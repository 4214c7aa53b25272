// PNG pictures are named by their instrument path ("/home/quvo/pics/...") and
// opened at the resolved host path, so a PC run reads them from its root.
#pragma once

#include <FL/Fl_PNG_Image.H>

namespace widget {

// Always returns an image object (owned by the caller); a file that cannot be
// read gives an empty image (w() == 0) that draws nothing. Null for a null path.
Fl_PNG_Image* LoadPng(const char* logicalPath);

// The one picture of a file for every widget that shows it, loaded on first
// use and kept for the process: for buttons that are made again at each
// opening of their window, since a widget does not own its image. The cache
// owns the pictures and frees them when the process ends; the caller never
// deletes one. Null for a null path.
Fl_PNG_Image* SharedPng(const char* logicalPath);

// Pictures LoadPng made that are still alive, shared ones included (a count
// that must not grow with use).
int LivePngCount();

}  // namespace widget
