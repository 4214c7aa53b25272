/*
 * Translates the words and small codes of screen files into FLTK box types, colours and
 * alignments. Box names are searched in one ordered table, while colour and position codes go
 * through plain branches. No state is kept between calls, and the functions with an out parameter
 * write it only when they return true, so a caller can preset its own default.
 */
#include "ScreenVocabulary.h"

#include <FL/Fl_Widget.H>

#include <cstring>

namespace widget {

namespace {

struct BoxName {
  const char* text;
  unsigned int length;  // characters compared
  Fl_Boxtype type;
};

// Order matters: the first match wins. The compare lengths that differ from the
// text's own length are deliberate (see the header).
const BoxName kBoxNames[] = {
    {"FL_NO_BOX", 9, FL_NO_BOX},
    {"FL_FLAT_BOX", 11, FL_FLAT_BOX},
    {"FL_UP_BOX", 9, FL_UP_BOX},
    {"FL_DOWN_BOX", 11, FL_DOWN_BOX},
    {"FL_THIN_UP_BOX", 14, FL_THIN_UP_BOX},
    {"FL_THIN_UP_FRAME", 16, FL_THIN_UP_FRAME},
    {"FL_ENGRAVED_BOX", 15, FL_ENGRAVED_BOX},
    {"FL_EMBOSSED_BOX", 15, FL_EMBOSSED_BOX},
    {"FL_ENGRAVED_FRAME", 17, FL_ENGRAVED_FRAME},
    {"FL_EMBOSSED_FRAME", 17, FL_EMBOSSED_FRAME},
    {"FL_BORDER_BOX", 13, FL_BORDER_BOX},
    {"_FL_SHADOW_BOX", 14, _FL_SHADOW_BOX},
    {"FL_BORDER_FRAME", 15, FL_BORDER_FRAME},
    {"_FL_SHADOW_FRAME", 16, _FL_SHADOW_FRAME},
    {"_FL_ROUNDED_BOX", 15, _FL_ROUNDED_BOX},
    {"_FL_RSHADOW_BOX", 15, _FL_RSHADOW_BOX},
    {"_FL_ROUNDED_FRAME", 17, _FL_ROUNDED_FRAME},
    {"_FL_RFLAT_BOX", 13, _FL_RFLAT_BOX},
    {"_FL_ROUND_UP_BOX", 16, _FL_ROUND_UP_BOX},
    {"_FL_ROUND_DOWN_BOX)", 18, _FL_ROUND_DOWN_BOX},
    {"_FL_DIAMOND_UP_BOX", 14, _FL_DIAMOND_UP_BOX},
    {"_FL_DIAMOND_DOWN_BOX", 20, _FL_DIAMOND_DOWN_BOX},
    {"_FL_OVAL_BOX", 12, _FL_OVAL_BOX},
    {"_FL_OSHADOW_BOX", 15, _FL_OSHADOW_BOX},
    {"_FL_OVAL_FRAME", 14, _FL_OVAL_FRAME},
    {"_FL_OFLAT_BOX", 13, _FL_OFLAT_BOX},
    {"_FL_PLASTIC_UP_BOX", 18, _FL_PLASTIC_UP_BOX},
    {"_FL_PLASTIC_DOWN_BOX", 20, _FL_PLASTIC_DOWN_BOX},
    {"_FL_PLASTIC_UP_FRAME", 20, _FL_PLASTIC_UP_FRAME},
    {"_FL_PLASTIC_DOWN_FRAME", 22, _FL_PLASTIC_DOWN_FRAME},
    {"_FL_PLASTIC_THIN_UP_BOX", 23, _FL_PLASTIC_THIN_UP_BOX},
    {"_FL_PLASTIC_THIN_DOWN_BOX", 25, _FL_PLASTIC_THIN_DOWN_BOX},
    {"_FL_PLASTIC_ROUND_UP_BOX", 24, _FL_PLASTIC_ROUND_UP_BOX},
    {"_FL_PLASTIC_ROUND_DOWN_BOX", 26, _FL_PLASTIC_ROUND_DOWN_BOX},
    {"_FL_GTK_UP_BOX", 15, _FL_GTK_UP_BOX},
    {"FL_GTK_DOWN_BOX", 17, _FL_GTK_DOWN_BOX},
    {"_FL_GTK_UP_FRAME", 17, _FL_GTK_UP_FRAME},
    {"_FL_GTK_DOWN_FRAME", 19, _FL_GTK_DOWN_FRAME},
    {"_FL_GTK_THIN_UP_BOX", 19, _FL_GTK_THIN_UP_BOX},
    {"_FL_GTK_THIN_DOWN_BOX", 21, _FL_GTK_THIN_DOWN_BOX},
    {"_FL_GTK_THIN_UP_FRAME", 21, _FL_GTK_THIN_UP_FRAME},
    {"_FL_GTK_THIN_DOWN_FRAME", 23, _FL_GTK_THIN_DOWN_FRAME},
    {"_FL_GTK_ROUND_UP_BOX", 20, _FL_GTK_ROUND_UP_BOX},
    {"FL_GTK_ROUND_DOWN_BOX)", 22, _FL_GTK_ROUND_DOWN_BOX},
    // Box element only.
    {"FL_DOWN_FRAME)", 13, FL_DOWN_FRAME},
    {"FL_THIN_DOWN_FRAME)", 18, FL_THIN_DOWN_FRAME},
};

constexpr int kAllNames = sizeof(kBoxNames) / sizeof(kBoxNames[0]);
// The shared table is the leading part of kBoxNames, so the two entries for the box element must
// stay last. A new shared entry goes before them and raises this count as well as the 46 checked
// below.
constexpr int kSharedNames = 44;
static_assert(kAllNames == 46, "46 box-type names");

// strncmp semantics: stops at the first difference or where either text ends,
// so a compare length beyond the entry text asks for the whole text.
bool Matches(const char* text, const BoxName& entry) {
  // FL_NO_BOX compares 9 characters, its full length, so "FL_NO_BOX2" matches too. _FL_GTK_UP_BOX
  // has 14 characters but compares 15, which takes in the closing NUL and rejects any longer word.
  return std::strncmp(text, entry.text, entry.length) == 0;
}

}  // namespace

int BoxTableSize(BoxTable table) {
  // "FL_DOWN_FRAME" is thus found for the box element, but the shared search stops before reaching
  // it.
  return table == BoxTable::kBoxElement ? kAllNames : kSharedNames;
}

bool LookupBoxType(const char* text, BoxTable table, Fl_Boxtype& out) {
  if (text == nullptr) return false;
  const int n = BoxTableSize(table);
  for (int i = 0; i < n; ++i) {
    if (Matches(text, kBoxNames[i])) {
      out = kBoxNames[i].type;
      return true;
    }
  }
  return false;
}

void ApplyBoxType(Fl_Widget* w, const char* text, BoxTable table) {
  Fl_Boxtype type;
  // The order of the tests matters: type has no value until LookupBoxType returns true.
  if (w != nullptr && LookupBoxType(text, table, type)) w->box(type);
}

bool ColorTypeShade(const char* colortype, Fl_Color& out) {
  if (colortype == nullptr) return false;
  // These are case-sensitive prefix tests: "GRAY2" counts as grey, "gray" does not match.
  if (std::strncmp(colortype, "GRAY", 4) == 0) {
    out = kScreenGrey;
  } else if (std::strncmp(colortype, "WHITE", 5) == 0) {
    out = kWhite;
  } else if (std::strncmp(colortype, "MIDDLE", 6) == 0) {
    out = kPanelGrey;
  } else {
    return false;
  }
  return true;
}

Fl_Color BoxBackground(int color) {
  if (color == -1) return kScreenGrey;
  if (color == 0) return kPanelGrey;
  // FLTK reads a value below 256 as a palette index and a larger one as RGB in the upper three
  // bytes. Since 0 is taken as a code above, palette entry 0 cannot be chosen here.
  return static_cast<Fl_Color>(color);
}

bool BoxLabelColor(int labelcolor, Fl_Color& out) {
  if (labelcolor == -1) {
    out = FL_BACKGROUND_COLOR;  // 49
    return true;
  }
  if (labelcolor > 0) {
    out = static_cast<Fl_Color>(labelcolor);
    return true;
  }
  // Reached for 0 and for numbers below -1.
  return false;
}

bool LabelBackground(int color, Fl_Color& out) {
  // Here 0 means screen grey, whereas BoxBackground turns 0 into panel grey.
  if (color == 0) {
    out = kScreenGrey;
    return true;
  }
  if (color == 7) {
    out = kWhite;
    return true;
  }
  return false;
}

bool BoxAlignment(int position, Fl_Align& out) {
  switch (position) {
    case 0: out = FL_ALIGN_CENTER; return true;
    // Without FL_ALIGN_INSIDE, FLTK would draw a left or right label beside the widget instead of
    // within its box.
    case 1: out = FL_ALIGN_INSIDE | FL_ALIGN_LEFT; return true;
    case 2: out = FL_ALIGN_INSIDE | FL_ALIGN_RIGHT; return true;
    default: return false;
  }
}

// The codes differ from those of BoxAlignment: position 1 puts the text outside, to the left of
// the widget, and 2 is the inside-left that a box gets from 1. Codes 0 and 1 lack FL_ALIGN_INSIDE,
// so their text lies beyond the widget's own rectangle.
bool LabelAlignment(int position, Fl_Align& out) {
  switch (position) {
    case -1: out = FL_ALIGN_CENTER; return true;
    case 0: out = FL_ALIGN_RIGHT; return true;
    case 1: out = FL_ALIGN_LEFT; return true;
    case 2: out = FL_ALIGN_INSIDE | FL_ALIGN_LEFT; return true;
    default: return false;
  }
}

}  // namespace widget
