// The styling words of screen files: box-type names, background shades, colour
// codes and alignment codes. Screen files carry words and small codes rather
// than toolkit numbers, so the files stay readable and survive toolkit changes;
// the tables below are what existing screen files were written against, quirks
// included (a few names compare on a prefix only, a few only in full).
#pragma once

#include <FL/Enumerations.H>

class Fl_Widget;

namespace widget {

// Which table a "box" word is looked up in: the tab and button elements share
// the first 44 entries; the box element has two more (down frames).
enum class BoxTable { kShared, kBoxElement };

// True with the box type when `text` matches an entry; false (out untouched)
// for null or no match.
bool LookupBoxType(const char* text, BoxTable table, Fl_Boxtype& out);
// Sets the widget's box type when the text matches; otherwise leaves it.
void ApplyBoxType(Fl_Widget* w, const char* text, BoxTable table);
// Number of entries of a table (44 or 46).
int BoxTableSize(BoxTable table);

// Window shades by "colortype": "GRAY..." 0xF3F3F300, "WHITE..." 7,
// "MIDDLE..." 0xF0F0F000; false (out untouched) for anything else.
bool ColorTypeShade(const char* colortype, Fl_Color& out);

constexpr Fl_Color kScreenGrey = 0xF3F3F300u;   // RGB 243, 243, 243
constexpr Fl_Color kPanelGrey = 0xF0F0F000u;    // RGB 240, 240, 240
constexpr Fl_Color kButtonLight = 0xFCFCFC00u;  // RGB 252, 252, 252
// Index 7 of the colour map: the white the screens are drawn with.
constexpr Fl_Color kWhite = 7;

// Box element: background from "color" (-1 screen grey, 0 panel grey, else the
// number) and label colour from "labelcolor" (-1 grey 49, above 0 the number,
// otherwise unchanged).
Fl_Color BoxBackground(int color);
bool BoxLabelColor(int labelcolor, Fl_Color& out);
// Label element: "color" 0 screen grey, 7 white, otherwise unchanged.
bool LabelBackground(int color, Fl_Color& out);

// "position" codes: false leaves the alignment unchanged.
bool BoxAlignment(int position, Fl_Align& out);
bool LabelAlignment(int position, Fl_Align& out);

}  // namespace widget
