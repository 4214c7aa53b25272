#include "ProgressBoxType.h"

#include <cstring>

#include <FL/Fl_Widget.H>

namespace widget {
namespace {

struct BoxName {
  const char* name;
  bool exact;
  int number;  // FLTK's Fl_Boxtype number
};

// FLTK's box types 1 to 47 without the up frame, down frame, thin down box and
// thin down frame, in FLTK's order. "FL_NO_BOX" has always given the down box
// here, and two GTK names are spelt as screen files have them.
const BoxName kNames[] = {
    {"FL_NO_BOX", false, 3},
    {"FL_FLAT_BOX", false, 1},
    {"FL_UP_BOX", false, 2},
    {"FL_DOWN_BOX", false, 3},
    {"FL_THIN_UP_BOX", false, 6},
    {"FL_THIN_UP_FRAME", false, 8},
    {"FL_ENGRAVED_BOX", false, 10},
    {"FL_EMBOSSED_BOX", false, 11},
    {"FL_ENGRAVED_FRAME", false, 12},
    {"FL_EMBOSSED_FRAME", false, 13},
    {"FL_BORDER_BOX", false, 14},
    {"_FL_SHADOW_BOX", false, 15},
    {"FL_BORDER_FRAME", false, 16},
    {"_FL_SHADOW_FRAME", false, 17},
    {"_FL_ROUNDED_BOX", false, 18},
    {"_FL_RSHADOW_BOX", false, 19},
    {"_FL_ROUNDED_FRAME", false, 20},
    {"_FL_RFLAT_BOX", false, 21},
    {"_FL_ROUND_UP_BOX", false, 22},
    {"_FL_ROUND_DOWN_BOX", false, 23},
    {"_FL_DIAMOND_UP_BOX", false, 24},
    {"_FL_DIAMOND_DOWN_BOX", false, 25},
    {"_FL_OVAL_BOX", false, 26},
    {"_FL_OSHADOW_BOX", false, 27},
    {"_FL_OVAL_FRAME", false, 28},
    {"_FL_OFLAT_BOX", false, 29},
    {"_FL_PLASTIC_UP_BOX", false, 30},
    {"_FL_PLASTIC_DOWN_BOX", false, 31},
    {"_FL_PLASTIC_UP_FRAME", false, 32},
    {"_FL_PLASTIC_DOWN_FRAME", false, 33},
    {"_FL_PLASTIC_THIN_UP_BOX", false, 34},
    {"_FL_PLASTIC_THIN_DOWN_BOX", false, 35},
    {"_FL_PLASTIC_ROUND_UP_BOX", false, 36},
    {"_FL_PLASTIC_ROUND_DOWN_BOX", false, 37},
    {"_FL_GTK_UP_BOX", true, 38},
    {"FL_GTK_DOWN_BOX", true, 39},
    {"_FL_GTK_UP_FRAME", true, 40},
    {"_FL_GTK_DOWN_FRAME", true, 41},
    {"_FL_GTK_THIN_UP_BOX", false, 42},
    {"_FL_GTK_THIN_DOWN_BOX", false, 43},
    {"_FL_GTK_THIN_UP_FRAME", false, 44},
    {"_FL_GTK_THIN_DOWN_FRAME", false, 45},
    {"_FL_GTK_ROUND_UP_BOX", false, 46},
    {"FL_GTK_ROUND_DOWN_BOX)", false, 47},
};

// The box types past the first few draw through functions that FLTK installs on
// first use of its FL_..._BOX macros; going through them keeps the number and
// makes the box drawable.
Fl_Boxtype Defined(int number) {
  switch (number) {
    case 15: return FL_SHADOW_BOX;
    case 17: return FL_SHADOW_FRAME;
    case 18: return FL_ROUNDED_BOX;
    case 19: return FL_RSHADOW_BOX;
    case 20: return FL_ROUNDED_FRAME;
    case 21: return FL_RFLAT_BOX;
    case 22: return FL_ROUND_UP_BOX;
    case 23: return FL_ROUND_DOWN_BOX;
    case 24: return FL_DIAMOND_UP_BOX;
    case 25: return FL_DIAMOND_DOWN_BOX;
    case 26: return FL_OVAL_BOX;
    case 27: return FL_OSHADOW_BOX;
    case 28: return FL_OVAL_FRAME;
    case 29: return FL_OFLAT_BOX;
    case 30: return FL_PLASTIC_UP_BOX;
    case 31: return FL_PLASTIC_DOWN_BOX;
    case 32: return FL_PLASTIC_UP_FRAME;
    case 33: return FL_PLASTIC_DOWN_FRAME;
    case 34: return FL_PLASTIC_THIN_UP_BOX;
    case 35: return FL_PLASTIC_THIN_DOWN_BOX;
    case 36: return FL_PLASTIC_ROUND_UP_BOX;
    case 37: return FL_PLASTIC_ROUND_DOWN_BOX;
    case 38: return FL_GTK_UP_BOX;
    case 39: return FL_GTK_DOWN_BOX;
    case 40: return FL_GTK_UP_FRAME;
    case 41: return FL_GTK_DOWN_FRAME;
    case 42: return FL_GTK_THIN_UP_BOX;
    case 43: return FL_GTK_THIN_DOWN_BOX;
    case 44: return FL_GTK_THIN_UP_FRAME;
    case 45: return FL_GTK_THIN_DOWN_FRAME;
    case 46: return FL_GTK_ROUND_UP_BOX;
    case 47: return FL_GTK_ROUND_DOWN_BOX;
    default: return static_cast<Fl_Boxtype>(number);
  }
}

}  // namespace

bool ProgressBoxTypeFromName(const char* name, Fl_Boxtype& out) {
  if (name == nullptr) return false;
  for (const BoxName& b : kNames) {
    const bool match = b.exact ? std::strcmp(name, b.name) == 0
                               : std::strncmp(name, b.name, std::strlen(b.name)) == 0;
    if (match) {
      out = Defined(b.number);
      return true;
    }
  }
  return false;
}

void ApplyProgressBoxType(Fl_Widget* w, const char* name) {
  Fl_Boxtype box = FL_NO_BOX;
  if (w != nullptr && ProgressBoxTypeFromName(name, box)) w->box(box);
}

}  // namespace widget
