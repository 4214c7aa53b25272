// The element classes as the loader builds them from small screen files: what
// each widget shows (class, label, box, colours, alignment, value, activity)
// and how the settings bindings, pictures and named callbacks reach it.
#include <gtest/gtest.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>

#include <cstring>
#include <ctime>
#include <string>

#include "BoxHook.h"
#include "CSqlite3DB.h"
#include "Browser.h"
#include "ButtonElements.h"
#include "DataAbstract.h"
#include "DatabaseHooks.h"
#include "DateTimeWidget.h"
#include "ElementFactory.h"
#include "HookElements.h"
#include "LoaderFixture.h"
#include "MwComboList.h"
#include "MwInput.h"
#include "MwLabel.h"
#include "MwNumberButton.h"
#include "MwSecretInput.h"
#include "QuvoMwBrowser.h"
#include "QuvoTab.h"
#include "ScreenDump.h"
#include "WidgetCallBack.h"

namespace {

using loader_test::Build;
using loader_test::Screen;
using loader_test::Wrap;

// Two tests put this path into their XML, and the box test requires that the picture really opens
// with a width above zero, so the file must exist there. It is a plain C string, so the fixtures
// wrap their first literal in std::string before adding it.
const char* kImage = "/home/quvo/pics/Common/MessageButton.png";

// Returns null both when no window was built and when the index is past the last child. A negative
// index is not caught.
Fl_Widget* Child(const Screen& s, int i) {
  if (s.win == nullptr || i >= s.win->children()) return nullptr;
  return s.win->child(i);
}

// A missing child and a child of another class both come back as null, since dynamic_cast passes a
// null pointer through. Tests that go on to use the pointer should first assert that it is not
// null if either case is possible.
template <class T>
T* ChildAs(const Screen& s, int i) {
  return dynamic_cast<T*>(Child(s, i));
}

// The four rows come out in file order, and each varies one group of attributes. A box without
// attributes gives the defaults that the other rows are read against.
TEST(ScreenLoaderBoxes, CaptionsColoursAlignmentAndBox) {
  Screen s;
  Build(s, "/home/quvo/etc/test/boxes.xml",
        Wrap(std::string("<a type=\"box\" x=\"0\" y=\"0\" width=\"100\" height=\"30\"/>") +
             "<b type=\"caption\" text=\"NULL\" x=\"0\" y=\"40\" width=\"100\" height=\"30\""
             " color=\"-1\" labelcolor=\"-1\" position=\"1\" box=\"FL_DOWN_FRAME\"/>"
             "<c type=\"box\" text=\"NoSuchId\" x=\"0\" y=\"80\" width=\"100\" height=\"30\""
             " color=\"88\" labelcolor=\"-4\" position=\"2\" image=\"" + kImage + "\"/>"
             "<d type=\"box\" text=\"OK\" x=\"0\" y=\"80\" width=\"100\" height=\"30\""
             " position=\"-1\" box=\"_FL_GTK_DOWN_BOX\" image=\"/home/quvo/../etc/x.png\"/>"));
  ASSERT_TRUE(s.loaded);
  // In the dump, color is hexadecimal while labelcolor and align are decimal, so color 88 appears
  // as 00000058. Position 1 gives align 20, which is FLTK's left (4) plus inside (16), and
  // position 2 gives 24, right (8) plus inside. Position -1 and a missing position both give 0.
  // The text NULL shows as an empty label, and a box name that is not recognised leaves box 0.
  EXPECT_EQ(
      "Fl_Box 0,0,100,30 label=\"\" box=0 color=f0f0f000 labelcolor=0 align=0 value=- active=1\n"
      "Fl_Box 0,40,100,30 label=\"\" box=5 color=f3f3f300 labelcolor=49 align=20 value=- active=1\n"
      "Fl_Box 0,80,100,30 label=\"NoSuchId\" box=0 color=00000058 labelcolor=0 align=24 value=- "
      "active=1\n"
      "Fl_Box 0,80,100,30 label=\"OK\" box=0 color=f0f0f000 labelcolor=0 align=0 value=- active=1\n",
      widget::DumpChildren(s.win));
  Fl_Box* c = ChildAs<Fl_Box>(s, 2);
  // Asserted before the width is read, because the next line goes through the image pointer.
  ASSERT_NE(nullptr, c->image());
  EXPECT_GT(c->image()->w(), 0);
  // A picture path that leaves the tree is not opened.
  EXPECT_EQ(nullptr, ChildAs<Fl_Box>(s, 3)->image());
}

// Position means something else here than for boxes: 1 gives align 4, 2 gives 20, -1 gives 0, and
// no position at all gives 8. Keep the two mappings apart when changing either.
TEST(ScreenLoaderBoxes, Labels) {
  Screen s;
  Build(s, "/home/quvo/etc/test/labels.xml",
        Wrap("<a type=\"label\" text=\"Caption\" x=\"0\" y=\"0\" width=\"100\" height=\"30\"/>"
             "<b type=\"label\" text=\"Caption\" x=\"0\" y=\"0\" width=\"100\" height=\"30\""
             " xmlconfig=\"Test|Shown\" position=\"2\" color=\"7\" labelsize=\"25\"/>"
             "<c type=\"label\" text=\"Caption\" x=\"0\" y=\"0\" width=\"100\" height=\"30\""
             " xmlconfig=\"Test|Missing\" position=\"-1\" color=\"3\"/>"
             "<d type=\"label\" x=\"0\" y=\"0\" width=\"100\" height=\"30\" position=\"1\"/>"));
  ASSERT_TRUE(s.loaded);
  // The setting named in xmlconfig replaces the text of b, while c names a missing setting and
  // falls back to its own text. Color 3 comes out as hexadecimal 31, which is 49 and not 3,
  // whereas color 7 passes through unchanged.
  EXPECT_EQ(
      "MwLabel 0,0,100,30 label=\"Caption\" box=0 color=f3f3f300 labelcolor=0 align=8 value=- "
      "active=1\n"
      "MwLabel 0,0,100,30 label=\"Shown text\" box=0 color=00000007 labelcolor=0 align=20 "
      "value=- active=1\n"
      "MwLabel 0,0,100,30 label=\"Caption\" box=0 color=00000031 labelcolor=0 align=0 value=- "
      "active=1\n"
      "MwLabel 0,0,100,30 label=\"\" box=0 color=f3f3f300 labelcolor=0 align=4 value=- active=1\n",
      widget::DumpChildren(s.win));
  // 18 is the size a label gets without a labelsize attribute; the 25 of b is passed on as given.
  EXPECT_EQ(18, Child(s, 0)->labelsize());
  EXPECT_EQ(25, Child(s, 1)->labelsize());
}

TEST(ScreenLoaderButtons, FaceLabelAndCallbacks) {
  // Static, so that the lambda below can count and store without capturing anything.
  static int presses = 0;
  static void* seen = nullptr;
  // The name has to match the callback attribute of button a letter for letter, since that string
  // is the sole link between the file and this function.
  widget::WidgetCallBack::add_xml_widget_cb("screen_loader_press", [](Fl_Widget*, void* d) {
    ++presses;
    seen = d;
  });
  Screen s;
  Build(s, "/home/quvo/etc/test/buttons.xml",
        Wrap(std::string("<a type=\"button\" text=\"Start\" x=\"0\" y=\"0\" width=\"100\" height=\"40\""
                         " callback=\"screen_loader_press\" image=\"") + kImage + "\"/>"
             "<b type=\"button\" text=\"saveData\" x=\"0\" y=\"0\" width=\"100\" height=\"40\""
             " box=\"FL_UP_BOX\" color=\"88\"/>"
             "<c type=\"button\" text=\"Start\" x=\"0\" y=\"0\" width=\"100\" height=\"40\""
             " color=\"-1\" position=\"1\" box=\"FL_UP_BOX\" callback=\"not_registered\"/>"
             "<d type=\"button\" x=\"0\" y=\"0\" width=\"100\" height=\"40\" color=\"88\""
             " position=\"5\"/>"
             "<e type=\"statebutton\" text=\"State\" x=\"0\" y=\"0\" width=\"100\" height=\"40\"/>"
             "<f type=\"changecolorbutton\" text=\"Hover\" x=\"0\" y=\"0\" width=\"100\""
             " height=\"40\"/>"));
  ASSERT_TRUE(s.loaded);
  // Box 21 is FLTK's FL_RFLAT_BOX and align 512 its image backdrop flag. Button b asks for
  // FL_UP_BOX and color 88 but gets 21 and f3f3f300, so the text saveData overrides both
  // attributes. Button c, with an ordinary text, keeps its FL_UP_BOX (2). The state button starts
  // inactive. Button c also names a callback that nobody registered, and the screen still loads.
  EXPECT_EQ(
      "Fl_Button 0,0,100,40 label=\"Start\" box=21 color=f0f0f000 labelcolor=7 align=512 "
      "value=0 active=1\n"
      "Fl_Button 0,0,100,40 label=\"\" box=21 color=f3f3f300 labelcolor=7 align=512 value=0 "
      "active=1\n"
      "Fl_Button 0,0,100,40 label=\"Start\" box=2 color=fcfcfc00 labelcolor=0 align=16 value=0 "
      "active=1\n"
      "Fl_Button 0,0,100,40 label=\"\" box=21 color=00000058 labelcolor=0 align=512 value=0 "
      "active=1\n"
      "Fl_Button 0,0,100,40 label=\"State\" box=2 color=00000031 labelcolor=7 align=512 value=0 "
      "active=0\n"
      "QuvoChangColorButton 0,0,100,40 label=\"Hover\" box=21 color=f0f0f000 labelcolor=0 "
      "align=16 value=0 active=1\n",
      widget::DumpChildren(s.win));
  Fl_Button* a = ChildAs<Fl_Button>(s, 0);
  // Runs the callback directly, so no event loop or shown window is needed. The test then sees one
  // call, with the screen's window as user data and not the button.
  a->do_callback();
  EXPECT_EQ(1, presses);
  EXPECT_EQ(static_cast<void*>(s.win), seen);
  EXPECT_EQ(7u, a->selection_color());
}

// The texts ButtonOK and ButtonReturn... get a fixed look: the box and color attributes of a are
// overruled, as the checks on box() and color() show.
TEST(ScreenLoaderButtons, NavigationLabelsArePadded) {
  Screen s;
  Build(s, "/home/quvo/etc/test/nav.xml",
        Wrap("<a type=\"button\" text=\"ButtonOK\" x=\"0\" y=\"0\" width=\"160\" height=\"50\""
             " labelsize=\"20\" box=\"FL_UP_BOX\" color=\"5\"/>"
             "<b type=\"button\" text=\"ButtonReturnWithAVeryLongLabelText\" x=\"0\" y=\"0\""
             " width=\"160\" height=\"50\" labelsize=\"20\"/>"));
  ASSERT_TRUE(s.loaded);
  Fl_Widget* a = Child(s, 0);
  // 568 is 512 + 32 + 16 + 8, in FLTK's flags image backdrop, text over image, inside and right.
  EXPECT_EQ(568u, static_cast<unsigned>(a->align()));
  EXPECT_EQ(FL_RFLAT_BOX, a->box());
  EXPECT_EQ(0xF3F3F300u, a->color());
  EXPECT_EQ(0u, a->labelcolor());
  // fl_measure uses whatever font is current, so the button's own font and size must be set first
  // or both widths below would be measured in the wrong one.
  fl_font(a->labelfont(), a->labelsize());
  // The width is an input as well: a value other than zero would make fl_measure wrap the text
  // there. Both pairs therefore start at zero, and the last argument 0 keeps @ signs from being
  // read as symbols.
  int w0 = 0, h0 = 0;
  fl_measure("ButtonOK", w0, h0, 0);
  int wp = 0, hp = 0;
  fl_measure(a->label(), wp, hp, 0);
  const std::string padded = a->label();
  // The blanks come after the text, so the original has to be found at position 0.
  EXPECT_EQ(0u, padded.find("ButtonOK"));
  // How wide the text is depends on the installed font, so the padding is checked only when the
  // bare text is under 85 pixels. The padded label must then close at least half of the gap: a
  // text 61 pixels wide has to measure 73 or more, as (61 + 85) / 2 is 73.
  if (w0 < 85) {
    EXPECT_GT(padded.size(), std::strlen("ButtonOK"));
    EXPECT_GE(wp, (w0 + 85) / 2);
  }
  // A label wider than 85 pixels gets no blanks.
  EXPECT_STREQ("ButtonReturnWithAVeryLongLabelText", Child(s, 1)->label());
}

// The state comes from the setting in xmlconfig and the enabled flag from the one in activecfg.
// Each check below pairs one element type with one kind of setting value.
TEST(ScreenLoaderButtons, CheckRoundAndRadioButtonsFollowTheSettings) {
  Screen s;
  Build(s, "/home/quvo/etc/test/checks.xml",
        Wrap("<a type=\"checkbutton\" checktype=\"box\" text=\"Beep\" labelsize=\"30\""
             " x=\"0\" y=\"0\" width=\"100\" height=\"30\" xmlconfig=\"Test|One\""
             " activecfg=\"Test|Zero\"/>"
             "<b type=\"checkbutton\" checktype=\"other\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
             "<c type=\"checkbutton\" checktype=\"button\" text=\"Pic\" x=\"0\" y=\"0\""
             " width=\"100\" height=\"30\" xmlconfig=\"Test|One\" labelcolor=\"4\"/>"
             "<d type=\"roundbutton\" text=\"*\" x=\"0\" y=\"0\" width=\"100\" height=\"30\""
             " xmlconfig=\"Test|One\"/>"
             "<e type=\"roundbutton\" text=\"Round\" x=\"0\" y=\"0\" width=\"100\" height=\"30\""
             " xmlconfig=\"Test|Two\" labelsize=\"17\"/>"
             "<f type=\"radiobutton\" text=\"Radio\" x=\"0\" y=\"0\" width=\"100\" height=\"30\""
             " xmlconfig=\"1\"/>"
             "<g type=\"radiobutton\" text=\"Radio\" x=\"0\" y=\"0\" width=\"100\" height=\"30\""
             " xmlconfig=\"Test|Two\"/>"
             "<h type=\"checkbutton\" checktype=\"box\" text=\"*Star\" x=\"0\" y=\"0\""
             " width=\"100\" height=\"30\" activecfg=\"Test|Two\"/>"));
  ASSERT_TRUE(s.loaded);
  // The unknown check type adds no widget: the children after it shift by one.
  ASSERT_EQ(7, s.win->children());
  EXPECT_EQ("Fl_Check_Button", widget::WidgetClassName(Child(s, 0)));
  // The file asks for labelsize 30, but this kind of check button stays at 18. The round button
  // further down does take its 17.
  EXPECT_EQ(18, Child(s, 0)->labelsize());
  EXPECT_EQ(1, ChildAs<Fl_Button>(s, 0)->value());
  EXPECT_FALSE(Child(s, 0)->active());
  // The checktype selects the class: "box" gives the plain FLTK button and "button" the
  // QuvoCheckButton. With b dropped, child 1 is element c and child 6 is element h.
  EXPECT_EQ("QuvoCheckButton", widget::WidgetClassName(Child(s, 1)));
  EXPECT_EQ(18, Child(s, 1)->labelsize());
  EXPECT_EQ(4u, Child(s, 1)->labelcolor());
  EXPECT_EQ(1, ChildAs<Fl_Button>(s, 1)->value());
  EXPECT_EQ("Fl_Round_Button", widget::WidgetClassName(Child(s, 2)));
  // A text that starts with an asterisk shows no label, whether it is a lone "*" as here or
  // "*Star" as in the last element. The label may be null or empty, and both pass.
  EXPECT_TRUE(Child(s, 2)->label() == nullptr || Child(s, 2)->label()[0] == '\0');
  EXPECT_EQ(1, ChildAs<Fl_Button>(s, 2)->value());
  // A round button bound to a setting is made as an FLTK radio button, so turning one on turns off
  // the others in its group.
  EXPECT_EQ(FL_RADIO_BUTTON, ChildAs<Fl_Button>(s, 2)->type());
  EXPECT_EQ(0, ChildAs<Fl_Button>(s, 3)->value());  // "2" keeps the made state
  EXPECT_EQ(17, Child(s, 3)->labelsize());
  EXPECT_EQ("QuvoRadioButton", widget::WidgetClassName(Child(s, 4)));
  // The xmlconfig of f is the bare "1", with no section and key, and it switches the button on
  // directly. The next radio button reads the setting Two and stays off.
  EXPECT_EQ(1, ChildAs<Fl_Button>(s, 4)->value());
  // 528 is 512 + 16, image backdrop plus inside.
  EXPECT_EQ(528u, static_cast<unsigned>(Child(s, 4)->align()));
  EXPECT_EQ(0, ChildAs<Fl_Button>(s, 5)->value());
  EXPECT_TRUE(Child(s, 6)->label() == nullptr || Child(s, 6)->label()[0] == '\0');
  // An activecfg setting of Two leaves the button usable, while Zero disabled the first one.
  EXPECT_TRUE(Child(s, 6)->active());
}

// Each state button owns its button: building the next screen and then
// destroying the old one leaves the new screen's state button in place.
TEST(ScreenLoaderButtons, StateButtonsSurviveTheOldScreen) {
  const std::string file =
      Wrap("<s type=\"statebutton\" text=\"Busy\" x=\"0\" y=\"0\" width=\"100\" height=\"40\"/>");
  // Made with new so that it can be destroyed in the middle of the test, while the screen built
  // after it is still alive.
  auto* old_screen = new Screen;
  Build(*old_screen, "/home/quvo/etc/test/state_a.xml", file);
  ASSERT_TRUE(old_screen->loaded);
  Screen fresh;
  Build(fresh, "/home/quvo/etc/test/state_b.xml", file);
  ASSERT_TRUE(fresh.loaded);
  Fl_Button* mine = ChildAs<Fl_Button>(fresh, 0);
  ASSERT_NE(nullptr, mine);
  // The static pointer follows the state button built last. From here on it belongs to the fresh
  // screen, although the old screen still has a button of its own.
  EXPECT_EQ(mine, widget::StateButton::active_button);
  // A destructor that deleted whatever active_button points to would remove the button of the
  // fresh screen here, and the child count below would drop to 0.
  delete old_screen;
  ASSERT_EQ(1, fresh.win->children());
  EXPECT_EQ(mine, fresh.win->child(0));
  EXPECT_STREQ("Busy", mine->label());
  EXPECT_FALSE(mine->active());
}

// Covers where the start value comes from, which settings count as no value, and what a spinner
// shows when its setting does not fit the range.
TEST(ScreenLoaderEntries, TextPasswordAndSpinnerStartValues) {
  Screen s;
  Build(s, "/home/quvo/etc/test/entries.xml",
        Wrap("<a type=\"editbox\" text=\"PatientID\" x=\"100\" y=\"0\" width=\"200\" height=\"40\""
             " xmlconfig=\"PatientInforDB|PatientID\" labelsize=\"22\"/>"
             "<b type=\"editbox\" text=\"*x\" x=\"100\" y=\"50\" width=\"200\" height=\"40\""
             " xmlconfig=\"PatientInforDBX|PatientID\"/>"
             "<c type=\"editbox\" x=\"100\" y=\"100\" width=\"200\" height=\"40\""
             " xmlconfig=\"Test|Minus\" activecfg=\"Test|Zero\"/>"
             "<d type=\"editbox\" x=\"100\" y=\"150\" width=\"200\" height=\"40\""
             " xmlconfig=\"Test|MinusTen\" activecfg=\"Test|Two\"/>"
             "<e type=\"secretinput\" text=\"Password\" x=\"100\" y=\"200\" width=\"200\""
             " height=\"40\" xmlconfig=\"Test|Nul\"/>"
             "<f type=\"secretinput\" x=\"100\" y=\"250\" width=\"200\" height=\"40\""
             " xmlconfig=\"Test|Minus\"/>"
             "<g type=\"secretinput\" x=\"100\" y=\"300\" width=\"200\" height=\"40\""
             " xmlconfig=\"Test|Secret\"/>"
             "<h type=\"numbutton\" x=\"400\" y=\"0\" width=\"200\" height=\"40\""
             " minimum=\"0\" maximum=\"3\"/>"
             "<i type=\"numbutton\" x=\"400\" y=\"50\" width=\"200\" height=\"40\""
             " minimum=\"0\" maximum=\"3\" xmlconfig=\"Test|Half\" labelsize=\"19\"/>"
             "<j type=\"numbutton\" x=\"400\" y=\"100\" width=\"200\" height=\"40\""
             " minimum=\"0\" maximum=\"3\" xmlconfig=\"Test|Seven\" activecfg=\"Test|Zero\"/>"));
  ASSERT_TRUE(s.loaded);
  const std::string dump = widget::DumpChildren(s.win);
  // Only the start of the row is compared, so the other columns of the dump can change without
  // breaking this test.
  EXPECT_NE(std::string::npos, dump.find("MwInput 100,0,200,40 label=\"PatientID\""));
  auto* a = ChildAs<widget::MwInput>(s, 0);
  ASSERT_NE(nullptr, a);
  // The section names of a and b differ by one final X, yet one shows P-77 and the other
  // FromSettings. The name must therefore be compared whole; a match on its beginning would give
  // both fields P-77.
  EXPECT_STREQ("P-77", a->value());
  // For an edit box, labelsize sets the size of the typed text.
  EXPECT_EQ(22, a->textsize());
  auto* b = ChildAs<widget::MwInput>(s, 1);
  EXPECT_STREQ("FromSettings", b->value());
  EXPECT_TRUE(b->label() == nullptr || b->label()[0] == '\0');
  auto* c = ChildAs<widget::MwInput>(s, 2);
  // The setting Minus starts the field empty, but MinusTen is shown as -10. A rule that dropped
  // every value with a leading minus sign would fail on d.
  EXPECT_STREQ("", c->value());
  EXPECT_FALSE(c->active());
  auto* d = ChildAs<widget::MwInput>(s, 3);
  EXPECT_STREQ("-10", d->value());
  EXPECT_TRUE(d->active());
  auto* e = ChildAs<widget::MwSecretInput>(s, 4);
  ASSERT_NE(nullptr, e);
  EXPECT_STREQ("", e->value());
  // The file gives the text Password, yet the secret input carries no label of its own.
  EXPECT_TRUE(e->label() == nullptr || e->label()[0] == '\0');
  EXPECT_STREQ("", ChildAs<widget::MwSecretInput>(s, 5)->value());
  EXPECT_STREQ("abc", ChildAs<widget::MwSecretInput>(s, 6)->value());
  auto* h = ChildAs<widget::MwNumberButton>(s, 7);
  ASSERT_NE(nullptr, h);
  // Without a setting the spinner starts at 5, and the maximum of 3 does not pull it down.
  EXPECT_FLOAT_EQ(5.0f, h->value());
  // 20 is left (4) plus inside (16).
  EXPECT_EQ(20u, static_cast<unsigned>(h->align()));
  EXPECT_FLOAT_EQ(2.5f, ChildAs<widget::MwNumberButton>(s, 8)->value());
  EXPECT_EQ(19, Child(s, 8)->labelsize());
  // The setting Seven lies outside the range 0 to 3 and is not shown; the spinner ends at 5, the
  // same as h without any setting. Half, inside the range, is taken over as 2.5.
  EXPECT_FLOAT_EQ(5.0f, ChildAs<widget::MwNumberButton>(s, 9)->value());
  EXPECT_FALSE(Child(s, 9)->active());
}

TEST(ScreenLoaderLists, ListboxItemsAndSelection) {
  Screen s;
  Build(s, "/home/quvo/etc/test/listbox.xml",
        Wrap("<a type=\"listbox\" text=\"*\" listmember=\",One,,Two,Three,\" x=\"0\" y=\"0\""
             " width=\"200\" height=\"40\" xmlconfig=\"Test|Six\"/>"
             "<b type=\"listbox\" text=\"*\" listmember=\"One,Two,Three\" x=\"0\" y=\"50\""
             " width=\"200\" height=\"40\" xmlconfig=\"Test|Three\" activecfg=\"Test|Zero\"/>"
             "<c type=\"listbox\" text=\"Units\" listmember=\"One,Two\" x=\"0\" y=\"100\""
             " width=\"200\" height=\"40\"/>"));
  ASSERT_TRUE(s.loaded);
  auto* a = ChildAs<widget::MwComboList>(s, 0);
  ASSERT_NE(nullptr, a);
  // The commas at both ends and the doubled one in the middle add no blank items, so
  // ",One,,Two,Three," gives three.
  ASSERT_EQ(3, a->size());
  EXPECT_EQ("One", a->get_string(0));
  EXPECT_EQ("Three", a->get_string(2));
  EXPECT_EQ(0, a->get_index());  // clamped to 5, beyond the three items
  EXPECT_EQ(16, a->labelsize());
  auto* b = ChildAs<widget::MwComboList>(s, 1);
  EXPECT_EQ(2, b->get_index());  // clamped to the setting's own three options
  EXPECT_FALSE(b->active());
  auto* c = ChildAs<widget::MwComboList>(s, 2);
  // With a caption and no xmlconfig, the two names in listmember are not loaded into the list, but
  // the caption still shows.
  EXPECT_EQ(0, c->size());
  EXPECT_STREQ("Units", c->label());
}

TEST(ScreenLoaderTimes, TimeEditorsReadTheSetting) {
  Screen s;
  Build(s, "/home/quvo/etc/test/times.xml",
        Wrap("<a type=\"time\" x=\"0\" y=\"0\" width=\"400\" height=\"60\" xmlconfig=\"Test|Time1\"/>"
             "<b type=\"time\" x=\"0\" y=\"70\" width=\"400\" height=\"60\" xmlconfig=\"Test|Time2\""
             " activecfg=\"Test|Zero\" callback=\"missing_cb\"/>"
             "<c type=\"time\" x=\"0\" y=\"140\" width=\"400\" height=\"60\""
             " xmlconfig=\"Test|Nowhere\"/>"
             "<d type=\"datetime\" x=\"0\" y=\"210\" width=\"700\" height=\"60\""
             " xmlconfig=\"Test|Time1\"/>"));
  ASSERT_TRUE(s.loaded);
  // Starting at -1, which no time can contain, makes an output that GetTime left untouched
  // visible.
  int h = -1, m = -1, sec = -1;
  auto* a = ChildAs<widget::DateTimeWidget>(s, 0);
  ASSERT_NE(nullptr, a);
  // The type "time" gives mode 2 and "datetime" gives mode 0, as the last check shows.
  EXPECT_EQ(2, a->mode());
  a->GetTime(h, m, sec);
  EXPECT_EQ(7, h);
  EXPECT_EQ(30, m);
  EXPECT_EQ(15, sec);
  auto* b = ChildAs<widget::DateTimeWidget>(s, 1);
  // The callback name of b is not registered, and the editor is still built and filled from its
  // setting.
  b->GetTime(h, m, sec);
  EXPECT_EQ(7, h);
  EXPECT_EQ(5, m);
  EXPECT_EQ(0, sec);
  EXPECT_FALSE(b->active());
  ChildAs<widget::DateTimeWidget>(s, 2)->GetTime(h, m, sec);
  // The three variables still hold 7, 5 and 0 from b, a sum of 12, so this passes only if GetTime
  // overwrites them. A setting that does not exist reads as 0:00:00.
  EXPECT_EQ(0, h + m + sec);
  EXPECT_EQ(0, ChildAs<widget::DateTimeWidget>(s, 3)->mode());
}

TEST(ScreenLoaderBrowser, RecordListTitlesAndWidths) {
  database::RegisterDatabaseHooks();  // the record stores fill record lists
  // Created before Build so that message boxes raised while loading are recorded; the check below
  // then shows that there were none.
  quvo_test::BoxHook hook;
  Screen s;
  // The two boxes stand before the list on purpose, which makes the list child 2. The record list
  // writes its page text into child 1, as the test with two notes shows.
  Build(s, "/home/quvo/etc/test/browser.xml",
        Wrap("<pg type=\"box\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
             "<counter type=\"box\" x=\"0\" y=\"0\" width=\"200\" height=\"20\"/>"
             "<list type=\"browser\" x=\"20\" y=\"100\" width=\"600\" height=\"300\""
             " xmlconfig=\"NoteDB|Browser\" callback=\"ignored\"/>"));
  ASSERT_TRUE(s.loaded);
  EXPECT_TRUE(hook.boxes().empty());
  // Two title boxes (the 1-pixel column has none), then the list.
  ASSERT_EQ(5, s.win->children());
  // The list keeps place 2 and its titles follow as children 3 and 4, so three elements of the
  // file and two titles make five.
  EXPECT_EQ("QuvoMwBrowser", widget::WidgetClassName(Child(s, 2)));
  Fl_Widget* date = Child(s, 3);
  EXPECT_EQ(20, date->x());
  // Titles sit directly on top of the list: its y of 100 less the title height of 25 is 75.
  EXPECT_EQ(75, date->y());
  EXPECT_EQ(120, date->w());
  EXPECT_EQ(25, date->h());
  EXPECT_STREQ("Date", date->label());
  EXPECT_EQ(FL_THIN_UP_FRAME, date->box());
  EXPECT_EQ(141, Child(s, 4)->x());  // 20 + 120 + 1
  EXPECT_EQ(75, Child(s, 4)->y());
  auto* list = ChildAs<widget::QuvoMwBrowser>(s, 2);
  // Both static pointers move to the list built last, so code that fills records through them
  // reaches this screen.
  EXPECT_EQ(list, widget::Browser::browser);
  EXPECT_EQ(list, database::DataAbstract::browser);
  EXPECT_EQ("NoteDB", list->table_name());
  EXPECT_EQ(120, widget::Browser::column_wid[0]);
  EXPECT_EQ(1, widget::Browser::column_wid[1]);
  EXPECT_EQ(200, widget::Browser::column_wid[2]);
  // The setting has three columns, and the slot after the last one holds 0, which marks the end of
  // the widths.
  EXPECT_EQ(0, widget::Browser::column_wid[3]);
  EXPECT_EQ(1, database::DataAbstract::total_page);
}

TEST(ScreenLoaderBrowser, MissingColumnAndTooManyColumns) {
  quvo_test::BoxHook hook;
  {
    // Each screen lives in its own block and is gone before the next one is built, because the
    // column widths and browser pointers are static and shared.
    Screen s;
    Build(s, "/home/quvo/etc/test/gap.xml",
          Wrap("<list type=\"browser\" x=\"20\" y=\"100\" width=\"600\" height=\"300\""
               " xmlconfig=\"Gap|Browser\"/>"));
    ASSERT_TRUE(s.loaded);
    ASSERT_EQ(1u, hook.boxes().size());
    EXPECT_EQ("XMLReadErr", hook.boxes()[0].text);
    // A missing column is reported once, the box offers no exit, and the screen still loads.
    EXPECT_FALSE(hook.boxes()[0].hasExit);
    EXPECT_EQ(2, hook.boxes()[0].kind);
    EXPECT_EQ(0, widget::Browser::column_wid[1]);
    // The title after the missing column counts it as 0 wide.
    ASSERT_EQ(3, s.win->children());
    EXPECT_EQ(20, Child(s, 1)->x());
    // The second title is at 20 + 100 + 0: the first column takes 100 pixels and the missing one
    // adds nothing.
    EXPECT_EQ(120, Child(s, 2)->x());
  }
  // Forgets the box from the first block, so that the empty check in the next one covers its own
  // load alone.
  hook.Clear();
  {
    Screen s;
    Build(s, "/home/quvo/etc/test/wide.xml",
          Wrap("<list type=\"browser\" x=\"0\" y=\"100\" width=\"600\" height=\"300\""
               " xmlconfig=\"Wide|Browser\"/>"));
    ASSERT_TRUE(s.loaded);
    EXPECT_TRUE(hook.boxes().empty());
    for (int i = 0; i < widget::Browser::kMaxColumns; ++i) EXPECT_EQ(10, widget::Browser::column_wid[i]);
    // Even with more columns than fit, the last slot must stay 0, or code that walks the widths up
    // to a zero would run past the array.
    EXPECT_EQ(0, widget::Browser::column_wid[widget::Browser::kColumnSlots - 1]);
    EXPECT_EQ(10, s.win->children());  // nine titles and the list
  }
  {
    Screen s;
    Build(s, "/home/quvo/etc/test/plain.xml",
          Wrap("<list type=\"browser\" x=\"0\" y=\"100\" width=\"600\" height=\"300\"/>"));
    ASSERT_TRUE(s.loaded);
    auto* list = ChildAs<widget::QuvoMwBrowser>(s, 0);
    ASSERT_NE(nullptr, list);
    // 2 is FL_HOLD_BROWSER in FLTK, where one line stays selected after a click. Without an
    // xmlconfig the list has no titles, so it is child 0.
    EXPECT_EQ(2, list->type());
    EXPECT_FALSE(list->drag_enabled());
    EXPECT_EQ(static_cast<void*>(s.win), list->user_data());
  }
}

TEST(ScreenLoaderHooks, HookElementsRunTheirCallbacks) {
  static int runs = 0;
  static Fl_Group* where = nullptr;
  // These elements are looked up by their element name, not by a callback attribute, and the
  // function gets null for both widget and data. It must find its parent through the current
  // group.
  widget::WidgetCallBack::add_xml_widget_cb("RangeHook", [](Fl_Widget* w, void* d) {
    ++runs;
    EXPECT_EQ(nullptr, w);
    EXPECT_EQ(nullptr, d);
    where = Fl_Group::current();
    // FLTK adds a new widget to the current group by itself, so the box lands in whichever
    // container the loader has open at that moment.
    new Fl_Box(1, 2, 3, 4, "from code");
  });
  Screen s;
  Build(s, "/home/quvo/etc/test/hooks.xml",
        Wrap("<g type=\"group\" x=\"0\" y=\"0\" width=\"400\" height=\"400\">"
             " <RangeHook type=\"other\" x=\"0\" y=\"0\" width=\"0\" height=\"0\"/>"
             "</g>"
             "<RangeHook type=\"combobox\" x=\"0\" y=\"0\" width=\"0\" height=\"0\"/>"
             "<NotRegistered type=\"other\" x=\"0\" y=\"0\" width=\"0\" height=\"0\"/>"
             "<t type=\"tab\" x=\"0\" y=\"0\" width=\"400\" height=\"300\"/>"
             "<t2 type=\"tab\" x=\"0\" y=\"0\" width=\"400\" height=\"300\" box=\"FL_NO_BOX\"/>"));
  ASSERT_TRUE(s.loaded);
  // RangeHook runs once inside the group and once under the window, for type "other" as well as
  // "combobox". NotRegistered is passed over without an error.
  EXPECT_EQ(2, runs);
  // Holds the group of the last run. It is the window, which also shows that the group was closed
  // before the second RangeHook.
  EXPECT_EQ(s.win, where);
  EXPECT_EQ(widget::DefaultLabelFont(), widget::AppWidget::get_label_font());
  Fl_Group* g = s.win->child(0)->as_group();
  ASSERT_EQ(1, g->children());
  EXPECT_STREQ("from code", g->child(0)->label());
  // The group, the box made by the second hook run, and two tabs. The first tab does not swallow
  // the second.
  ASSERT_EQ(4, s.win->children());
  // A tab without a box attribute gets FL_DOWN_BOX, while an explicit FL_NO_BOX is respected.
  EXPECT_EQ(FL_DOWN_BOX, s.win->child(2)->box());
  EXPECT_EQ(FL_NO_BOX, s.win->child(3)->box());
  EXPECT_EQ(120, static_cast<widget::QuvoTab*>(s.win->child(2))->GetMinTabWidth());
}

// The record list shows the newest rows of its table; a table name that is
// not one of the record database's own never reaches a statement.
TEST(ScreenLoaderBrowser, RecordListShowsTheTableAndRefusesUnknownTables) {
  database::RegisterDatabaseHooks();  // the record stores fill record lists
  ASSERT_EQ(0, objDB.Open("/home/quvo/data/information.db"));
  ASSERT_EQ(0, objDB.ExecSQL("CREATE TABLE IF NOT EXISTS NoteDB (Date TEXT, OperatorID TEXT,"
                             " Event TEXT, Accession TEXT)"));
  // The table may already exist with rows from earlier, and the row count below expects exactly
  // two.
  ASSERT_EQ(0, objDB.ExecSQL("DELETE FROM NoteDB"));
  // The list shows the last month: two rows of the last hours.
  auto hoursAgo = [](int h) {
    const time_t t = time(nullptr) - h * 3600;
    struct tm local {};
    localtime_r(&t, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text);
  };
  const std::string older = hoursAgo(3), newer = hoursAgo(2);
  // The older row goes in first, so a list in insertion order would fail the newest-first check.
  // The times are bound as parameters, not pasted into the statement.
  ASSERT_EQ(0, objDB.ExecSQL("INSERT INTO NoteDB VALUES (?1,'op','1','1'), (?2,'op','NULL','2')", {older, newer}));
  {
    Screen s;
    Build(s, "/home/quvo/etc/test/notes.xml",
          Wrap("<pg type=\"box\" x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>"
               "<counter type=\"box\" x=\"0\" y=\"0\" width=\"200\" height=\"20\"/>"
               "<list type=\"browser\" x=\"20\" y=\"100\" width=\"600\" height=\"300\""
               " xmlconfig=\"NoteDB|Browser\"/>"));
    ASSERT_TRUE(s.loaded);
    auto* list = ChildAs<widget::QuvoMwBrowser>(s, 2);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2, list->size());
    // Newest first; the second column is the running number; "NULL" is empty.
    EXPECT_EQ("@c" + newer + "\t@c1\t\t", std::string(list->text(1)));
    // The event column shows the text of "Note" + the code.
    EXPECT_EQ("@c" + older + "\t@c2\t@cNote1\t", std::string(list->text(2)));
    EXPECT_NE(nullptr, std::strstr(Child(s, 1)->label(), "1/1"));
  }
  {
    Screen s;
    Build(s, "/home/quvo/etc/test/bogus.xml",
          Wrap("<list type=\"browser\" x=\"20\" y=\"100\" width=\"600\" height=\"300\""
               " xmlconfig=\"Bogus_x27|Browser\"/>"));
    ASSERT_TRUE(s.loaded);
    auto* list = ChildAs<widget::QuvoMwBrowser>(s, 0);
    ASSERT_NE(nullptr, list);
    // The list remembers the name it was given, yet stays empty and raises no failure during
    // loading.
    EXPECT_EQ("Bogus_x27", list->table_name());
    EXPECT_EQ(0, list->size());
  }
  // The whole name must match, so a string that merely begins with a valid table name is refused.
  EXPECT_FALSE(database::DataAbstract::KnownTable("NoteDB; DROP TABLE NoteDB"));
  EXPECT_TRUE(database::DataAbstract::KnownTable("SecurityDB"));
  // The database object is shared beyond this test, so it is closed again for whatever runs next.
  objDB.Close();
}

// Types whose classes live elsewhere come in through the factory hook.
class Probe : public GUIwidget {
 public:
  Probe(GUIwidget::type t, unsigned int id, int x, int y, int w, int h, GUIwidget* p)
      : GUIwidget(t, id, x, y, w, h, p) {}
  // Creates no widget and only records the fields, which the loader must have filled in before it
  // calls create. The box may be null, and building a std::string from a null pointer is
  // undefined, hence the test for it.
  bool create(const char*) override {
    seen_min = minimum;
    seen_prog = prog_value;
    seen_box = box != nullptr ? box : "";
    return true;
  }
  // Static, so the test can read the values without holding a pointer to the element that the
  // loader made.
  static inline int seen_min = 0;
  static inline int seen_prog = 0;
  static inline std::string seen_box;
};

TEST(ScreenLoaderFactory, OtherTypesComeThroughTheHook) {
  // The maker table is global, so the current entry is kept to be put back after the build.
  const widget::ElementMaker before = widget::GetElementMaker(GUIwidget::TYPE_PROGRESS);
  // List items cannot be given a maker: the call returns false, in contrast to the progress type
  // on the next line.
  EXPECT_FALSE(widget::SetElementMaker(GUIwidget::TYPE_LIST_ITEM, widget::MakeElement<Probe>));
  ASSERT_TRUE(widget::SetElementMaker(GUIwidget::TYPE_PROGRESS, widget::MakeElement<Probe>));
  Screen s;
  Build(s, "/home/quvo/etc/test/factory.xml",
        Wrap("<p type=\"progress\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" minimum=\"3\""
             " prog_value=\"40\" box=\"FL_UP_BOX\" callback=\"x\"/>"));
  // Restored straight after the build and before any assertion that can end the test early.
  // Otherwise later tests would still get a Probe for each progress element.
  widget::SetElementMaker(GUIwidget::TYPE_PROGRESS, before);
  ASSERT_TRUE(s.loaded);
  EXPECT_EQ(3, Probe::seen_min);
  EXPECT_EQ(40, Probe::seen_prog);
  EXPECT_EQ("FL_UP_BOX", Probe::seen_box);
  ASSERT_NE(nullptr, s.root()->first_child);
  EXPECT_EQ(nullptr, s.root()->first_child->callback);  // outside the progress row
}

}  // namespace
