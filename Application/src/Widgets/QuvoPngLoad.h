// PNG pictures are named by their instrument path ("/home/quvo/pics/...") and
// opened at the resolved host path, so a PC run reads them from its root.
#pragma once

#include <FL/Fl_PNG_Image.H>

namespace widget {

// Always returns an image object (owned by the caller); a file that cannot be
// read gives an empty image (w() == 0) that draws nothing. Null for a null path.
Fl_PNG_Image* LoadPng(const char* logicalPath);

}  // namespace widget
