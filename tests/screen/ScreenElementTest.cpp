/*
 * Checks screen elements, the callback registry and the progress box name table against literal
 * expected values. Probe objects push their labels through g_destroyed as they die, so teardown
 * order is compared as a list of strings. Adopt links parents, children and siblings by hand,
 * after which a single delete drives the destruction under test. Registry calls are static and the
 * first registration of a name wins, so each registry test registers names that no other test here
 * uses.
 */
#include <gtest/gtest.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include <cstring>
#include <string>
#include <vector>

#include "GUIwidget.h"
#include "HostFault.h"
#include "ProgressBoxType.h"
#include "WidgetCallBack.h"

namespace {

// Null turns recording off. A test points this at a local vector and must set it back to null
// before that vector goes out of scope, or the next Probe destroyed would push into dead memory.
std::vector<std::string>* g_destroyed = nullptr;

class Probe : public GUIwidget {
 public:
  Probe(const char* label, GUIwidget* parent = nullptr)
      : GUIwidget(GUIwidget::TYPE_BOX, 0, 0, 0, 10, 10, parent), label_(label) {}
  // This body runs before the GUIwidget destructor, so an element's label is recorded ahead of
  // those of the children and siblings that the base class goes on to delete.
  ~Probe() override {
    if (g_destroyed != nullptr) g_destroyed->push_back(label_);
  }
  bool create(const char*) override { return true; }

 private:
  std::string label_;
};

// Links children under a parent the way the loader does.
void Adopt(GUIwidget* parent, std::vector<GUIwidget*> children) {
  GUIwidget* before = nullptr;
  for (GUIwidget* c : children) {
    c->parent = parent;
    // Only a parent without children gets a new head, so the first item of the vector becomes
    // first_child. A second call for the same parent would not join its children to the existing
    // chain, because before starts at null on each call.
    if (parent != nullptr && parent->first_child == nullptr) parent->first_child = c;
    if (before != nullptr) {
      before->next = c;
      c->prev = before;
    }
    before = c;
  }
}

// The two result columns differ where a name is known only to the form that takes a length:
// "roundbutton" gives 10 with a length and 0 without, "slider" 32 and 0.
struct TypeCase {
  const char* name;
  unsigned length;
  int two_argument;
  int one_argument;
};

TEST(ScreenElement, TypeNames) {
  const TypeCase cases[] = {
      {"window", 6, 1, 1},          {"demo_window", 11, 2, 2},  {"static_window", 13, 3, 3},
      {"caption", 7, 4, 4},         {"button", 6, 5, 5},        {"statebutton", 11, 6, 6},
      {"changebutton", 12, 7, 7},   {"changecolorbutton", 17, 8, 8},
      {"checkbutton", 11, 9, 9},    {"roundbutton", 11, 10, 0}, {"radiobutton", 11, 11, 11},
      {"imagetextbutton", 15, 12, 12}, {"listbox", 7, 13, 13},  {"listview", 8, 14, 14},
      {"treeview", 8, 15, 15},      {"list_item", 9, 16, 16},   {"column", 6, 17, 17},
      {"combobox", 8, 18, 18},      {"editbox", 7, 19, 19},     {"richedit", 8, 20, 20},
      {"scrollbar", 9, 21, 21},     {"menu", 4, 22, 22},        {"secretinput", 11, 23, 23},
      {"progress", 8, 24, 24},      {"box", 3, 25, 25},         {"tab", 3, 26, 26},
      {"group", 5, 27, 27},         {"browser", 7, 28, 28},     {"date", 4, 29, 29},
      {"time", 4, 30, 30},          {"datetime", 8, 31, 31},    {"slider", 6, 32, 0},
      {"label", 5, 33, 33},         {"bloodtype", 9, 34, 34},   {"numeditbox", 10, 35, 35},
      {"numbutton", 9, 36, 36},     {"other", 5, 37, 37},
      {"Window", 6, 0, 0},          {"", 0, 0, 0},              {"buttons", 7, 0, 0},
      {"unknown", 7, 0, 0},
  };
  for (const TypeCase& c : cases) {
    EXPECT_EQ(GUIwidget::get_widget_from_string(c.name, c.length), c.two_argument) << c.name;
    EXPECT_EQ(GUIwidget::get_widget_from_string(c.name), c.one_argument) << c.name;
  }
  // A seven-byte value that begins with "button" is not "button".
  EXPECT_EQ(GUIwidget::get_widget_from_string("buttonX", 7), 0);
  // The length decides, not a NUL: the first six bytes of "button1" are "button".
  EXPECT_EQ(GUIwidget::get_widget_from_string("button1", 6), 5);
  // Null gives 0 in both forms, the same answer as for an unknown name.
  EXPECT_EQ(GUIwidget::get_widget_from_string(nullptr, 0), 0);
  EXPECT_EQ(GUIwidget::get_widget_from_string(nullptr), 0);
  EXPECT_STREQ(GUIwidget::type_name(37), "other");
  // Number 0 has no name and yields a null pointer, not an empty string, so a caller has to test
  // the result before using it as text.
  EXPECT_EQ(GUIwidget::type_name(0), nullptr);
}

TEST(ScreenElement, ConstructorFillsSevenValuesAndClearsTheRest) {
  Probe parent("p");
  // Declared after parent and therefore destroyed first, while the element it points to still
  // exists.
  Probe e("e", &parent);
  EXPECT_EQ(e.get_type(), GUIwidget::TYPE_BOX);
  EXPECT_EQ(e.w, 10);
  EXPECT_EQ(e.parent, &parent);
  EXPECT_EQ(e.text, nullptr);
  EXPECT_TRUE(e.xmlconfig.empty());
  EXPECT_TRUE(e.activecfg.empty());
  EXPECT_EQ(e.labelsize + e.labelfont + e.minimum + e.maximum + e.prog_value + e.gflag + e.position, 0);
  EXPECT_EQ(e.color + e.labelcolor, 0u);
  EXPECT_EQ(e.box, nullptr);
  EXPECT_EQ(e.callback, nullptr);
  EXPECT_EQ(e.colortype, nullptr);
  EXPECT_EQ(e.first_child, nullptr);
  EXPECT_EQ(e.next, nullptr);
  EXPECT_EQ(e.prev, nullptr);
}

TEST(ScreenElement, SetText) {
  Probe e("e");
  // The length cuts the source: two bytes of "OKbutton" are copied and terminated, giving "OK".
  ASSERT_TRUE(e.set_text("OKbutton", 2));
  EXPECT_STREQ(e.text, "OK");
  ASSERT_TRUE(e.set_text("Cancel"));
  EXPECT_STREQ(e.text, "Cancel") << "the one-argument form copies too";
  // The source here is the buffer being replaced, so set_text has to copy the three bytes before
  // it releases the old text.
  ASSERT_TRUE(e.set_text(e.text, 3));
  EXPECT_STREQ(e.text, "Can") << "its own text may be the source";
  ASSERT_TRUE(e.set_text("", 0));
  EXPECT_EQ(e.text, nullptr) << "an empty text clears";
  ASSERT_TRUE(e.set_text("x"));
  ASSERT_TRUE(e.set_text(nullptr));
  EXPECT_EQ(e.text, nullptr);
  ASSERT_TRUE(e.set_text("keep", 4));
  // Arm makes the first following "screen-alloc" allocation fail. The check before Clear is an
  // EXPECT because a failing ASSERT would return from the test with the fault still armed.
  host::fault::Arm("screen-alloc", 1);
  EXPECT_FALSE(e.set_text("new", 3));
  host::fault::Clear();
  EXPECT_STREQ(e.text, "keep") << "without memory the old text stays";
}

TEST(ScreenElement, DestroyingAnElementDestroysItsSubtreeNotItsParent) {
  std::vector<std::string> destroyed;
  g_destroyed = &destroyed;
  {
    // The root lives on the stack in an inner scope, so it dies at the closing brace while the
    // recording vector is still there.
    Probe root("root");
    auto* a = new Probe("a");
    auto* b = new Probe("b");
    // The elements made with new belong to the tree from here on; deleting one directly also takes
    // everything below it and after it.
    Adopt(&root, {a, b});
    Adopt(a, {new Probe("a1"), new Probe("a2")});
    Adopt(b, {new Probe("b1")});
    a->set_text("label");
    delete a;  // a, its subtree and its later sibling b
    EXPECT_EQ(destroyed, (std::vector<std::string>{"a", "a1", "a2", "b", "b1"}));
    EXPECT_EQ(root.first_child, nullptr) << "the parent keeps no link into freed memory";
    // Emptied so that the check after the scope sees only what the root's own destruction adds.
    // Another "a" or "b" there would mean a second delete.
    destroyed.clear();
  }
  EXPECT_EQ(destroyed, std::vector<std::string>{"root"});
  g_destroyed = nullptr;
}

TEST(ScreenElement, DestroyingTheRootDestroysTheWholeScreenInOrder) {
  std::vector<std::string> destroyed;
  g_destroyed = &destroyed;
  auto* win = new Probe("win");
  auto* g = new Probe("g");
  auto* c = new Probe("c");
  Adopt(win, {g, c});
  auto* g1 = new Probe("g1");
  auto* g2 = new Probe("g2");
  Adopt(g, {g1, g2});
  Adopt(g1, {new Probe("g1a")});
  delete win;
  // The order of the plain recursive destruction: each element before its
  // subtree, each subtree before the later siblings.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"win", "g", "g1", "g1a", "g2", "c"}));
  g_destroyed = nullptr;
}

TEST(ScreenElement, MiddleSiblingDeletedFirstLeavesNoDanglingLink) {
  std::vector<std::string> destroyed;
  g_destroyed = &destroyed;
  auto* win = new Probe("win");
  auto* a = new Probe("a");
  auto* b = new Probe("b");
  auto* c = new Probe("c");
  Adopt(win, {a, b, c});
  delete b;  // b and c
  // Had a kept its link to b, deleting win would walk from a into freed memory.
  EXPECT_EQ(a->next, nullptr);
  delete win;
  // Here b and c come from the first delete, win and a from the second, and no label appears
  // twice.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"b", "c", "win", "a"}));
  g_destroyed = nullptr;
}

TEST(ScreenElement, LongSiblingListIsDestroyedWithoutDeepRecursion) {
  // A generated list far longer than any stack would take one frame per sibling.
  auto* win = new Probe("win");
  std::vector<GUIwidget*> rows;
  // Recording is off in this test, so the labels are not collected. The pointers in rows dangle
  // once win is deleted and must not be used after that.
  for (int i = 0; i < 300000; ++i) rows.push_back(new Probe("r"));
  Adopt(win, rows);
  delete win;
  // Reaching this line is the result: running out of stack would end the whole test program
  // instead of failing one check.
  SUCCEED();
}

// First adds 1 and Second adds 100, so the total tells which of them ran as well as how often.
int g_calls = 0;
// Both pointers start as non-null markers that are compared but not dereferenced, so finding null
// later proves that First stored it.
Fl_Widget* g_last_widget = reinterpret_cast<Fl_Widget*>(1);
void* g_last_data = reinterpret_cast<void*>(1);
void First(Fl_Widget* w, void* d) {
  ++g_calls;
  g_last_widget = w;
  g_last_data = d;
}
void Second(Fl_Widget*, void*) { g_calls += 100; }
// Does nothing; only its address matters, as the callback a button already has before binding is
// tried.
void Original(Fl_Widget*, void*) {}

TEST(ScreenCallbackRegistry, FirstRegistrationWins) {
  widget::WidgetCallBack::add_xml_widget_cb("reg_a", First);
  // The repeated name is ignored and First stays registered.
  widget::WidgetCallBack::add_xml_widget_cb("reg_a", Second);
  EXPECT_EQ(widget::WidgetCallBack::get_xml_widget_cb("reg_a"), &First);
  EXPECT_EQ(widget::WidgetCallBack::get_xml_widget_cb("reg_unknown"), nullptr);
  widget::WidgetCallBack::add_xml_widget_cb("reg_null", nullptr);
  // A name registered with null looks the same as an unknown one, since both lookups return null.
  EXPECT_EQ(widget::WidgetCallBack::get_xml_widget_cb("reg_null"), nullptr);
  widget::WidgetCallBack registry;  // carries nothing
  (void)registry;
}

TEST(ScreenCallbackRegistry, NamesAreCaseSensitive) {
  widget::WidgetCallBack::add_xml_widget_cb("Save", First);
  widget::WidgetCallBack::add_xml_widget_cb("save", Second);
  EXPECT_EQ(widget::WidgetCallBack::get_xml_widget_cb("Save"), &First);
  EXPECT_EQ(widget::WidgetCallBack::get_xml_widget_cb("save"), &Second);
}

TEST(ScreenCallbackRegistry, BackBindsOrLeavesTheWidget) {
  widget::WidgetCallBack::add_xml_widget_cb("bind_me", First);
  Fl_Button button(0, 0, 10, 10);
  int data = 0;
  int other = 0;
  // The button starts with its own callback and data, so a failed lookup that cleared or half
  // replaced the pair would show. Changing the data alone would hand Original a pointer meant for
  // another function.
  button.callback(Original, &other);
  widget::WidgetCallBack::back(&button, &data, "no_such_name");
  EXPECT_EQ(button.callback(), &Original);
  EXPECT_EQ(button.user_data(), &other);
  widget::WidgetCallBack::back(&button, &data, nullptr);
  EXPECT_EQ(button.callback(), &Original);
  widget::WidgetCallBack::back(&button, &data, "bind_me");
  EXPECT_EQ(button.callback(), &First);
  EXPECT_EQ(button.user_data(), &data);
  widget::WidgetCallBack::back(nullptr, &data, "bind_me");  // nothing to bind
}

TEST(ScreenCallbackRegistry, XmlUiInsertCallsOnceWithNulls) {
  widget::WidgetCallBack::add_xml_widget_cb("ip_ui_hook", First);
  // The counter is shared by the whole file, so it is zeroed before calls are counted.
  g_calls = 0;
  widget::WidgetCallBack::xml_ui_insert("ip_ui_hook");
  // The count is already 1 when xml_ui_insert returns, so the callback runs inside the call and is
  // not queued for later.
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_last_widget, nullptr);
  EXPECT_EQ(g_last_data, nullptr);
  widget::WidgetCallBack::xml_ui_insert("ip_ui_hook");
  EXPECT_EQ(g_calls, 2);
  widget::WidgetCallBack::xml_ui_insert("not_registered");
  widget::WidgetCallBack::xml_ui_insert(nullptr);
  // Still 2: an unregistered name and a null name call nothing.
  EXPECT_EQ(g_calls, 2);
}

struct BoxCase {
  const char* name;
  int expected;  // -1: matches nothing
};

// Spelling decides the match, including the leading underscore: "FL_GTK_DOWN_BOX" gives 39 and
// "_FL_GTK_DOWN_BOX" nothing. Text after the name is accepted for "FL_BORDER_BOX and more" but not
// for "_FL_GTK_UP_BOXX", and lower case does not match.
TEST(ScreenProgressBoxNames, Table) {
  const BoxCase cases[] = {
      {"FL_NO_BOX", 3},
      {"FL_FLAT_BOX", 1},
      {"FL_UP_BOX", 2},
      {"FL_DOWN_BOX", 3},
      {"FL_UP_FRAME", -1},
      {"FL_DOWN_FRAME", -1},
      {"FL_THIN_UP_BOX", 6},
      {"FL_THIN_DOWN_BOX", -1},
      {"FL_THIN_UP_FRAME", 8},
      {"FL_THIN_DOWN_FRAME", -1},
      {"FL_BORDER_BOX", 14},
      {"FL_BORDER_BOX and more", 14},
      {"_FL_SHADOW_BOX", 15},
      {"_FL_RFLAT_BOX", 21},
      {"_FL_ROUND_DOWN_BOX", 23},
      {"_FL_PLASTIC_ROUND_DOWN_BOX", 37},
      {"_FL_GTK_UP_BOX", 38},
      {"_FL_GTK_UP_BOXX", -1},
      {"FL_GTK_DOWN_BOX", 39},
      {"_FL_GTK_DOWN_BOX", -1},
      {"_FL_GTK_UP_FRAME", 40},
      {"_FL_GTK_DOWN_FRAME", 41},
      {"_FL_GTK_DOWN_FRAME ", -1},
      {"_FL_GTK_THIN_DOWN_FRAME", 45},
      {"_FL_GTK_ROUND_UP_BOX", 46},
      {"FL_GTK_ROUND_DOWN_BOX)", 47},
      {"_FL_GTK_ROUND_DOWN_BOX", -1},
      {"fl_flat_box", -1},
      {"", -1},
  };
  for (const BoxCase& c : cases) {
    Fl_Boxtype got = FL_NO_BOX;
    const bool found = widget::ProgressBoxTypeFromName(c.name, got);
    // A negative expectation means the lookup must return false, and got is then not examined.
    EXPECT_EQ(found, c.expected >= 0) << c.name;
    if (found) {
      EXPECT_EQ(static_cast<int>(got), c.expected) << c.name;
    }
  }
  Fl_Box box(0, 0, 10, 10);
  // FL_BORDER_FRAME differs from the FL_NO_BOX that a new Fl_Box starts with, so a lookup that
  // reset the box on failure would be noticed.
  box.box(FL_BORDER_FRAME);
  widget::ApplyProgressBoxType(&box, "nothing");
  EXPECT_EQ(box.box(), FL_BORDER_FRAME) << "a name matching nothing leaves the box";
  widget::ApplyProgressBoxType(&box, nullptr);
  EXPECT_EQ(box.box(), FL_BORDER_FRAME);
  widget::ApplyProgressBoxType(&box, "_FL_PLASTIC_UP_BOX");
  EXPECT_EQ(static_cast<int>(box.box()), 30);
}

}  // namespace
