// The styling words of screen files: box-type names with their compare
// lengths, window shades, colour codes and alignment codes.
#include <gtest/gtest.h>

#include <FL/Fl_Box.H>

#include "ScreenVocabulary.h"

using widget::BoxTable;

namespace {

// Checks the lookups that turn the styling words of screen files into FLTK values. Where a lookup
// can miss, it reports the match by its return value and writes the result to an out parameter, so
// the cases load that parameter with a marker value first and read it back afterwards. One test
// goes a step further and applies a box type to a real widget. The tests share no state and can
// run in any order.
struct BoxCase {
  const char* text;
  int shared;  // -1: no match
  int box;     // box element's table
};

// The compare length belongs to the table entry, so trailing text is ignored for one name and
// spoils another: _FL_DIAMOND_UPxyz still gives 24, while FL_GTK_ROUND_DOWN_BOX matches only with
// its closing parenthesis and then gives 47.
TEST(ScreenLoaderVocab, BoxTypeNamesWithTheirCompareLengths) {
  const BoxCase cases[] = {
      {"FL_NO_BOX", 0, 0},
      {"FL_FLAT_BOX", 1, 1},
      {"FL_DOWN_BOX", 3, 3},
      {"FL_UP_BOXES", 2, 2},  // prefix match
      {"_FL_RFLAT_BOX", 21, 21},
      {"_FL_ROUND_DOWN_BOX", 23, 23},
      {"_FL_ROUND_DOWN_BOX)", 23, 23},
      {"_FL_DIAMOND_UP_BOX", 24, 24},
      {"_FL_DIAMOND_UPxyz", 24, 24},
      {"_FL_DIAMOND_DOWN_BOX", 25, 25},
      {"_FL_GTK_UP_BOX", 38, 38},
      {"_FL_GTK_UP_BOXX", -1, -1},  // compared in full
      {"FL_GTK_DOWN_BOX", 39, 39},
      {"_FL_GTK_DOWN_BOX", -1, -1},  // FLTK's own spelling matches nothing
      {"_FL_GTK_UP_FRAME", 40, 40},
      {"_FL_GTK_DOWN_FRAME", 41, 41},
      {"_FL_GTK_ROUND_DOWN_BOX", -1, -1},
      {"FL_GTK_ROUND_DOWN_BOX", -1, -1},
      {"FL_GTK_ROUND_DOWN_BOX)", 47, 47},
      {"FL_DOWN_FRAME", -1, 5},
      {"FL_DOWN_FRAME)", -1, 5},
      {"FL_THIN_DOWN_FRAME", -1, 9},
      {"FL_UP_FRAME", -1, -1},
      {"FL_THIN_DOWN_BOX", -1, -1},
      {"", -1, -1},
      {"fl_no_box", -1, -1},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.text);
    Fl_Boxtype t = FL_FREE_BOXTYPE;
    EXPECT_EQ(c.shared >= 0, widget::LookupBoxType(c.text, BoxTable::kShared, t));
    if (c.shared >= 0) {
      EXPECT_EQ(c.shared, static_cast<int>(t));
    } else {
      // A miss must not write to the out parameter, because callers keep their default in it.
      EXPECT_EQ(FL_FREE_BOXTYPE, t);
    }
    // The first lookup may have written t, so it is reset before the second table is tried.
    t = FL_FREE_BOXTYPE;
    EXPECT_EQ(c.box >= 0, widget::LookupBoxType(c.text, BoxTable::kBoxElement, t));
    if (c.box >= 0) {
      EXPECT_EQ(c.box, static_cast<int>(t));
    }
  }
  Fl_Boxtype t = FL_UP_BOX;
  EXPECT_FALSE(widget::LookupBoxType(nullptr, BoxTable::kShared, t));
  // The box element's table is two entries longer, in line with the two frame names (types 5 and
  // 9) that it alone finds above.
  EXPECT_EQ(44, widget::BoxTableSize(BoxTable::kShared));
  EXPECT_EQ(46, widget::BoxTableSize(BoxTable::kBoxElement));
}

TEST(ScreenLoaderVocab, ApplyLeavesTheDefaultWithoutAMatch) {
  Fl_Box box(0, 0, 10, 10);
  // A type other than Fl_Box's own default, so that its survival through the misses can be seen.
  box.box(FL_RFLAT_BOX);
  widget::ApplyBoxType(&box, "_FL_GTK_DOWN_BOX", BoxTable::kShared);
  EXPECT_EQ(FL_RFLAT_BOX, box.box());
  widget::ApplyBoxType(&box, nullptr, BoxTable::kShared);
  EXPECT_EQ(FL_RFLAT_BOX, box.box());
  widget::ApplyBoxType(&box, "FL_DOWN_FRAME", BoxTable::kShared);
  EXPECT_EQ(FL_RFLAT_BOX, box.box());
  widget::ApplyBoxType(&box, "FL_DOWN_FRAME", BoxTable::kBoxElement);
  EXPECT_EQ(FL_DOWN_FRAME, box.box());
}

// These words match by prefix too: WHITEST gives 7 like WHITE, but MIDDL is too short for MIDDLE
// and leaves the marker 12345.
TEST(ScreenLoaderVocab, WindowShades) {
  struct {
    const char* text;
    bool set;
    Fl_Color shade;
  } cases[] = {
      {"GRAY", true, 0xF3F3F300u},   {"GRAYISH", true, 0xF3F3F300u}, {"WHITE", true, 7},
      {"WHITEST", true, 7},          {"MIDDLE", true, 0xF0F0F000u},  {"MIDDL", false, 0},
      {"gray", false, 0},            {"", false, 0},                 {nullptr, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
    Fl_Color out = 12345;
    EXPECT_EQ(c.set, widget::ColorTypeShade(c.text, out));
    EXPECT_EQ(c.set ? c.shade : 12345u, out);
  }
}

TEST(ScreenLoaderVocab, ColourCodes) {
  EXPECT_EQ(0xF3F3F300u, widget::BoxBackground(-1));
  EXPECT_EQ(0xF0F0F000u, widget::BoxBackground(0));
  EXPECT_EQ(88u, widget::BoxBackground(88));
  Fl_Color c = 1000;
  EXPECT_TRUE(widget::BoxLabelColor(-1, c));
  EXPECT_EQ(49u, c);
  EXPECT_TRUE(widget::BoxLabelColor(5, c));
  EXPECT_EQ(5u, c);
  // Back to a marker, since the accepted codes above have overwritten c.
  c = 1000;
  EXPECT_FALSE(widget::BoxLabelColor(0, c));
  EXPECT_FALSE(widget::BoxLabelColor(-2, c));
  EXPECT_EQ(1000u, c);
  EXPECT_TRUE(widget::LabelBackground(0, c));
  EXPECT_EQ(0xF3F3F300u, c);
  EXPECT_TRUE(widget::LabelBackground(7, c));
  EXPECT_EQ(7u, c);
  c = 1000;
  EXPECT_FALSE(widget::LabelBackground(3, c));
  EXPECT_EQ(1000u, c);
}

// The results are sums of FLTK flags: position 1 gives the box 20, which is left (4) plus inside
// (16), and position 2 gives 24, right (8) plus inside.
TEST(ScreenLoaderVocab, AlignmentCodes) {
  struct {
    int position;
    int box;    // -1 unchanged
    int label;  // -1 unchanged
  } cases[] = {{-1, -1, 0}, {0, 0, 8}, {1, 20, 4}, {2, 24, 20}, {3, -1, -1}, {-5, -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    Fl_Align a = 999;
    EXPECT_EQ(c.box >= 0, widget::BoxAlignment(c.position, a));
    EXPECT_EQ(c.box >= 0 ? static_cast<Fl_Align>(c.box) : 999u, a);
    a = 999;
    EXPECT_EQ(c.label >= 0, widget::LabelAlignment(c.position, a));
    EXPECT_EQ(c.label >= 0 ? static_cast<Fl_Align>(c.label) : 999u, a);
  }
}

}  // namespace
