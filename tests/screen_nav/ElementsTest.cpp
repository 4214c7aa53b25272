// The progress, slider, number-field, date and image-button elements built from
// a screen file: what each widget shows, where it starts from the settings, and
// the callbacks bound with the screen window as data. Static windows and tree
// views make no widget.
#include <gtest/gtest.h>

#include <FL/Fl_Slider.H>

#include <string>

#include "DateTimeWidget.h"
#include "MwNumInput.h"
#include "NavFixture.h"
#include "QuvoChangImageButton.h"
#include "QuvoProgress.h"
#include "ScreenApplication.h"
#include "Screenshot.h"
#include "UIManager.h"
#include "ValueElements.h"
#include "WidgetCallBack.h"
#include "WindowElements.h"

namespace {

// Feeds small screen files through the real loader and inspects the FLTK widgets that come out. A
// test hands Load the body of one screen; Load writes the file, swaps the screen in through
// UIManager and lets the display settle, after which Nth picks elements out of the loaded list by
// type and order. Start values come from the settings text given here. Presses are seen through a
// shared counter and data pointer, so a test has to zero the counter before it counts.
const bool kSettingsSet = [] {
  // Runs during static initialisation, so the text is in place before the first test starts.
  // Bright feeds the slider, Dec and None the number fields; there is no Absent node, which makes
  // that path the missing-setting case.
  nav_test::Environment::settings =
      "<?xml version=\"1.0\"?>\n<SysSetup><Version>1</Version><Test><Bright>128</Bright><None>-1</None>"
      "<Dec>12.50</Dec></Test></SysSetup>\n";
  return true;
}();

// Load writes and reads this one path, so each screen overwrites the one before it.
const char kScreen[] = "/home/quvo/etc/GUIxml/Test/Values.xml";

// The body goes in verbatim between the window's tags, so it has to be well-formed XML with its
// attributes already quoted.
std::string Screen(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<application>\n"
         "<ValuesWin type=\"window\" x=\"0\" y=\"0\" width=\"800\" height=\"430\" colortype=\"GRAY\">\n" +
         body + "\n</ValuesWin>\n</application>\n";
}

// Kept at file scope because an FLTK callback is a plain function pointer and cannot carry test
// state of its own.
int g_pressed = 0;
void* g_pressData = nullptr;
void Pressed(Fl_Widget*, void* data) {
  ++g_pressed;
  g_pressData = data;
}

// Every element of the screen, in document order.
template <class T>
T* Nth(int n) {
  // Only elements of type T are counted, from zero: with a progress bar between two sliders, index
  // 1 still gives the second slider. Too few matches give null.
  int seen = 0;
  // Follows the sibling chain below the root and does not descend into an element's own children.
  for (GUIwidget* e = UIManager::app->root()->first_child; e != nullptr; e = e->next) {
    if (T* t = dynamic_cast<T*>(e)) {
      if (seen++ == n) return t;
    }
  }
  return nullptr;
}

class ElementsTest : public ::testing::Test {
 protected:
  // The old screen is set aside before the new one loads and is deleted only after the load has
  // succeeded. A failed assertion here leaves Load, not the test that called it.
  void Load(const std::string& body) {
    nav_test::Environment::root().Write(kScreen, Screen(body));
    UIManager::save_old_ui();
    ASSERT_TRUE(UIManager::load_new_ui(kScreen));
    UIManager::delete_old_ui();
    nav_test::Settle(3);
  }
  // The same pair of calls with no load between them, so the test's last screen is removed and not
  // replaced.
  void TearDown() override {
    UIManager::save_old_ui();
    UIManager::delete_old_ui();
  }
  // Callbacks are bound by name while a screen loads, so the name has to be registered before the
  // first Load.
  static void SetUpTestSuite() { widget::WidgetCallBack::add_xml_widget_cb("values_pressed", Pressed); }
};

TEST_F(ElementsTest, ProgressBarShowsItsValueOfTheRange) {
  Load("<Bar type=\"progress\" text=\"PleaseWait\" x=\"200\" y=\"50\" width=\"400\" height=\"30\" "
       "labelsize=\"18\" minimum=\"0\" maximum=\"100\" prog_value=\"30\"/>\n"
       "<Bare type=\"progress\" text=\"*Hidden\" x=\"200\" y=\"100\" width=\"400\" height=\"30\"/>\n"
       "<NoText type=\"progress\" x=\"200\" y=\"150\" width=\"400\" height=\"30\"/>");
  QuvoProgress* bar = Nth<widget::Progress>(0)->widget();
  ASSERT_NE(nullptr, bar);
  EXPECT_FLOAT_EQ(0.0f, bar->minimum());
  EXPECT_FLOAT_EQ(100.0f, bar->maximum());
  EXPECT_FLOAT_EQ(30.0f, bar->value());
  // The text attribute is a language id, and the label shows the text looked up for it.
  EXPECT_STREQ("Please wait...", bar->label());
  EXPECT_EQ(FL_ALIGN_LEFT, bar->align());
  EXPECT_EQ(FL_BORDER_BOX, bar->box());
  EXPECT_EQ(Fl_Color(216), bar->selection_color());
  EXPECT_EQ(18, bar->labelsize());
  // The timer is looked up with the bar as its argument, so another bar's timer would not satisfy
  // this.
  EXPECT_TRUE(Fl::has_timeout(QuvoProgress::Progress_Timer_Callback, bar));
  // A text that starts with an asterisk and a text left out both end as no label, which may be
  // null or empty.
  for (int i : {1, 2}) {
    const char* label = Nth<widget::Progress>(i)->widget()->label();
    EXPECT_TRUE(label == nullptr || label[0] == '\0') << i;
  }
}

TEST_F(ElementsTest, SliderStartsFromItsSettingAndStepsOneBetween20And255) {
  Load("<Bright type=\"slider\" x=\"100\" y=\"50\" width=\"600\" height=\"40\" xmlconfig=\"Test|Bright\" "
       "callback=\"values_pressed\"/>\n"
       "<Missing type=\"slider\" x=\"100\" y=\"120\" width=\"600\" height=\"40\" xmlconfig=\"Test|Absent\" "
       "callback=\"not_registered\"/>");
  Fl_Slider* bright = Nth<widget::Slider>(0)->widget();
  Fl_Slider* missing = Nth<widget::Slider>(1)->widget();
  EXPECT_DOUBLE_EQ(128.0, bright->value());
  // A missing setting gives 0, below the slider's minimum of 20: FLTK's value() stores what it is
  // given without clamping it to the range.
  EXPECT_DOUBLE_EQ(0.0, missing->value());
  for (Fl_Slider* s : {bright, missing}) {
    EXPECT_DOUBLE_EQ(20.0, s->minimum());
    EXPECT_DOUBLE_EQ(255.0, s->maximum());
    EXPECT_DOUBLE_EQ(1.0, s->step());
    EXPECT_EQ(FL_HOR_SLIDER, s->type());
    EXPECT_EQ(FL_NO_BOX, s->box());
    EXPECT_EQ(FL_ALIGN_IMAGE_BACKDROP, s->align());
  }
  g_pressed = 0;
  bright->do_callback();
  EXPECT_EQ(1, g_pressed);
  // The callback's data is the screen window, not the slider that was pressed.
  EXPECT_EQ(static_cast<void*>(window::win), g_pressData);
  // An unknown name leaves the toolkit's default callback.
  EXPECT_EQ(Fl_Widget::default_callback, missing->callback());
  nav_test::Settle(3);
  quvo_test::SaveScreenshot("screen_nav_sliders");
}

TEST_F(ElementsTest, NumberFieldShowsTheStoredTextOrNothingForMinusOne) {
  Load("<Dec type=\"numeditbox\" text=\"Volume\" x=\"300\" y=\"50\" width=\"200\" height=\"40\" "
       "xmlconfig=\"Test|Dec\" labelsize=\"22\"/>\n"
       "<None type=\"numeditbox\" text=\"*x\" x=\"300\" y=\"120\" width=\"200\" height=\"40\" xmlconfig=\"Test|None\"/>\n"
       "<Absent type=\"numeditbox\" x=\"300\" y=\"190\" width=\"200\" height=\"40\" xmlconfig=\"Test|Absent\"/>");
  widget::MwNumInput* dec = Nth<widget::NumEditbox>(0)->widget();
  // The stored text is shown as it stands; a trip through a number would lose the last zero of
  // 12.50.
  EXPECT_STREQ("12.50", dec->value());
  EXPECT_STREQ("Volume", dec->label());
  EXPECT_EQ(22, dec->labelsize());
  // The one labelsize attribute sets the size of the label and of the typed text.
  EXPECT_EQ(22, dec->textsize());
  // Index 1 has a stored -1 and index 2 has no node at all; both fields start empty.
  for (int i : {1, 2}) {
    widget::MwNumInput* f = Nth<widget::NumEditbox>(i)->widget();
    EXPECT_STREQ("", f->value()) << i;
    EXPECT_TRUE(f->label() == nullptr || f->label()[0] == '\0') << i;
  }
}

TEST_F(ElementsTest, DateFieldIsADateEditorWithOrWithoutItsCallback) {
  Load("<Known type=\"date\" x=\"100\" y=\"50\" width=\"600\" height=\"60\" callback=\"values_pressed\"/>\n"
       "<Unknown type=\"date\" x=\"100\" y=\"150\" width=\"600\" height=\"60\" callback=\"no_such_cb\"/>");
  widget::DateTimeWidget* known = Nth<widget::DateEdit>(0)->widget();
  widget::DateTimeWidget* unknown = Nth<widget::DateEdit>(1)->widget();
  for (widget::DateTimeWidget* d : {known, unknown}) {
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(widget::DateTimeWidget::kDateOnly, d->mode());
    EXPECT_NE(nullptr, d->year());
    // In date-only mode the editor has no hour spinner, so the accessor gives null and must be
    // checked before use.
    EXPECT_EQ(nullptr, d->hour());
    for (int i = 0; i < d->children(); ++i) EXPECT_EQ(18, d->child(i)->labelsize());
    // visible_r() also needs every parent to be visible, so this covers the window around the
    // editor as well.
    EXPECT_TRUE(d->visible_r());
  }
  // The named function reaches the spinners, with the editor as data.
  g_pressed = 0;
  known->day()->do_callback();
  EXPECT_EQ(1, g_pressed);
  EXPECT_EQ(static_cast<void*>(known), g_pressData);
  g_pressed = 0;
  // With an unregistered name the spinner still takes the call, but it does not reach Pressed.
  unknown->day()->do_callback();
  EXPECT_EQ(0, g_pressed);
}

TEST_F(ElementsTest, ImageButtonPlacesItsLabelByPositionAndText) {
  Load("<Plain type=\"changebutton\" text=\"Save\" x=\"20\" y=\"20\" width=\"160\" height=\"90\" position=\"0\" "
       "callback=\"values_pressed\" up_image=\"/home/quvo/pics/back.png\"/>\n"
       "<Band type=\"changebutton\" text=\"Save\" x=\"200\" y=\"20\" width=\"160\" height=\"90\" position=\"1\" "
       "color=\"4278190080\"/>\n"
       "<Back type=\"changebutton\" text=\"ReturnHome\" x=\"380\" y=\"20\" width=\"160\" height=\"90\" position=\"1\"/>\n"
       "<NoText type=\"changebutton\" x=\"560\" y=\"20\" width=\"160\" height=\"90\"/>");
  widget::QuvoChangImageButton* plain = Nth<widget::ChangeButton>(0)->widget();
  widget::QuvoChangImageButton* band = Nth<widget::ChangeButton>(1)->widget();
  widget::QuvoChangImageButton* back = Nth<widget::ChangeButton>(2)->widget();
  widget::QuvoChangImageButton* none = Nth<widget::ChangeButton>(3)->widget();
  EXPECT_EQ(FL_ALIGN_INSIDE, plain->align());
  EXPECT_EQ(FL_RFLAT_BOX, plain->box());
  // No color attribute was given, so this is the default; Band below shows that a given colour
  // replaces it.
  EXPECT_EQ(Fl_Color(0xF0F0F000), plain->color());
  EXPECT_NE(nullptr, plain->image());
  EXPECT_STREQ("Save", plain->label());
  // 0x212 is image backdrop (0x200) plus inside (0x10) plus bottom (0x2). Back has the same
  // position but lacks the bottom flag, because its text is ReturnHome.
  EXPECT_EQ(Fl_Align(0x212), band->align());
  EXPECT_EQ(FL_NO_BOX, band->box());
  // 4278190080 is 0xFF000000, which FLTK reads as pure red: the colour sits in the upper three
  // bytes.
  EXPECT_EQ(Fl_Color(4278190080u), band->color());
  EXPECT_EQ(Fl_Align(0x210), back->align());
  EXPECT_STREQ("Home", back->label());
  EXPECT_STREQ("", none->label());
  g_pressed = 0;
  plain->do_callback();
  EXPECT_EQ(1, g_pressed);
  EXPECT_EQ(static_cast<void*>(window::win), g_pressData);
  quvo_test::SaveScreenshot("screen_nav_image_buttons");
}

TEST_F(ElementsTest, StaticWindowAndTreeViewMakeNoWidget) {
  Load("<Panel type=\"static_window\" x=\"0\" y=\"0\" width=\"100\" height=\"100\"/>\n"
       "<Tree type=\"treeview\" x=\"0\" y=\"0\" width=\"100\" height=\"100\"/>");
  EXPECT_NE(nullptr, Nth<widget::Static_window>(0));
  EXPECT_NE(nullptr, Nth<::Treeview>(0));
  // The elements exist in the loaded list, yet the window gained no child widget from them.
  EXPECT_EQ(0, window::win->children());
}

// The element fields that name texts of the screen file still hold them once
// the loader has released the parsed document (a field left pointing into it
// is a use after free, which the sanitizer build reports).
TEST_F(ElementsTest, FieldTextsOutliveTheParsedDocument) {
  Load("<Bar type=\"progress\" x=\"200\" y=\"50\" width=\"400\" height=\"30\" box=\"FL_DOWN_BOX\"/>\n"
       "<Num type=\"numeditbox\" text=\"*\" x=\"200\" y=\"100\" width=\"200\" height=\"40\" "
       "callback=\"values_pressed\"/>\n"
       "<Day type=\"date\" x=\"200\" y=\"150\" width=\"400\" height=\"40\" callback=\"values_pressed\"/>\n"
       "<Img type=\"changebutton\" text=\"OK\" x=\"200\" y=\"200\" width=\"100\" height=\"60\" "
       "up_image=\"/home/quvo/pics/back.png\" callback=\"values_pressed\"/>");
  // Fatal checks, because the next lines read through these pointers.
  ASSERT_NE(nullptr, Nth<widget::Progress>(0));
  ASSERT_NE(nullptr, Nth<widget::Progress>(0)->box);
  EXPECT_STREQ("FL_DOWN_BOX", Nth<widget::Progress>(0)->box);
  ASSERT_NE(nullptr, Nth<widget::NumEditbox>(0)->callback);
  EXPECT_STREQ("values_pressed", Nth<widget::NumEditbox>(0)->callback);
  ASSERT_NE(nullptr, Nth<widget::DateEdit>(0)->callback);
  EXPECT_STREQ("values_pressed", Nth<widget::DateEdit>(0)->callback);
  ASSERT_NE(nullptr, Nth<widget::ChangeButton>(0)->up_image);
  EXPECT_STREQ("/home/quvo/pics/back.png", Nth<widget::ChangeButton>(0)->up_image);
}

}  // namespace
