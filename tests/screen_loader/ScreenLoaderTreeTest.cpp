// The loader's file rules, case by case: each fixture file is built and the
// element tree (type, id, geometry, parent) and the window's widgets are
// compared with what the rules give.
#include <gtest/gtest.h>

#include <FL/Fl_Group.H>

#include <string>

#include "GUIwidget.h"
#include "LoaderFixture.h"
#include "ScreenDump.h"

namespace {

using loader_test::Build;
using loader_test::Screen;
using loader_test::Wrap;

// One fixture file and its expected result. When loads is false the tree text is not looked at.
struct TreeCase {
  // Used both as the file name and as the last part of the test name. It must be unique and made
  // of letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::string xml;
  bool loads;
  // One row per element, indented by two blanks for each level below the window. The window has id
  // 10000 and new names count up from there.
  const char* tree;  // DumpElementTree of the root
};

class ScreenLoaderTree : public ::testing::TestWithParam<TreeCase> {};

// The path is made from the case name, so each case gets its own file. A case that must not load
// ends after the first check, because there is then no tree to compare.
TEST_P(ScreenLoaderTree, BuildsTheTreeTheRulesGive) {
  const TreeCase& c = GetParam();
  Screen s;
  Build(s, std::string("/home/quvo/etc/test/") + c.name + ".xml", c.xml);
  EXPECT_EQ(c.loads, s.loaded);
  if (c.loads) {
    // The dump needs a root, so a null one ends the case here.
    ASSERT_NE(nullptr, s.root());
    EXPECT_EQ(c.tree, widget::DumpElementTree(s.root()));
  }
}

// Well formed and with a valid window; the capital A in Application is the sole reason for the
// refusal, as names are matched with their letter case.
const std::string kRefusedRoot =
    "<Application><main type=\"window\" x=\"0\" y=\"0\" width=\"800\" height=\"430\"/>"
    "</Application>";

// Numbers are read up to the first other character: "12abc" gives 12, "abc" gives 0 and " +7"
// gives 7. A negative x drops the element, which then uses up no id, and a repeated attribute
// takes its last value. Ids belong to names, so a second btn gets 10001 again. Some elements use
// an id without appearing in the tree: list item li takes 10002, so its inner box is 10003 and
// hangs under the group. Children of a listbox or a button are left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenLoaderTree,
    ::testing::Values(
        TreeCase{"capital_root", kRefusedRoot, false, ""},
        TreeCase{"no_children", "<application></application>", false, ""},
        TreeCase{"only_comment", "<application><!-- nothing --></application>", false, ""},
        TreeCase{"not_xml", "<application><main type=\"window\"", false, ""},
        TreeCase{"comments_skipped",
                 "<?xml version=\"1.0\"?><!-- a --><application><!-- b -->"
                 "<main type=\"window\" x=\"0\" y=\"0\" width=\"800\" height=\"430\"/>"
                 "</application><!-- c -->",
                 true, "window id=10000 0,0,800,430 parent=-\n"},
        TreeCase{"height",
                 Wrap("<b1 type=\"button\" x=\"10\" y=\"10\" width=\"100\"/>"
                      "<b2 type=\"button\" x=\"10\" y=\"10\" width=\"100\" height=\"0\"/>"),
                 true, "window id=10000 0,0,800,430 parent=-\n"
                       "  button id=10001 10,10,100,0 parent=10000\n"},
        TreeCase{"letter_case",
                 Wrap("<a type=\"box\" x=\"1\" y=\"2\" Width=\"30\" height=\"4\"/>"
                      "<b type=\"box\" X=\"5\" Y=\"6\" width=\"7\" height=\"8\"/>"
                      "<c type=\"Box\" x=\"5\" y=\"6\" width=\"7\" height=\"8\"/>"),
                 true, "window id=10000 0,0,800,430 parent=-\n"
                       "  box id=10001 5,6,7,8 parent=10000\n"},
        TreeCase{"integers",
                 Wrap("<a type=\"box\" x=\"12abc\" y=\"abc\" width=\" +7\" height=\"8\"/>"
                      "<b type=\"box\" x=\"-3\" y=\"0\" width=\"1\" height=\"1\"/>"
                      "<c type=\"box\" x=\"1\" y=\"1\" width=\"1\" height=\"1\" x=\"9\"/>"),
                 true, "window id=10000 0,0,800,430 parent=-\n"
                       "  box id=10001 12,0,7,8 parent=10000\n"
                       "  box id=10002 9,1,1,1 parent=10000\n"},
        TreeCase{"list_items",
                 Wrap("<g type=\"group\" x=\"0\" y=\"0\" width=\"400\" height=\"200\">"
                      " <li type=\"list_item\" x=\"0\" y=\"0\" width=\"1\" height=\"1\">"
                      "  <inner type=\"box\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"
                      " </li>"
                      " <bare><inner2 type=\"box\" x=\"5\" y=\"6\" width=\"7\" height=\"8\"/></bare>"
                      "</g>"
                      "<lb type=\"listbox\" text=\"*\" x=\"10\" y=\"300\" width=\"200\" height=\"40\">"
                      " <it type=\"box\" x=\"1\" y=\"1\" width=\"1\" height=\"1\"/>"
                      "</lb>"
                      "<bt type=\"button\" x=\"500\" y=\"300\" width=\"100\" height=\"40\">"
                      " <li2 type=\"list_item\" x=\"0\" y=\"0\" width=\"1\" height=\"1\">"
                      "  <x2 type=\"box\" x=\"1\" y=\"1\" width=\"1\" height=\"1\"/>"
                      " </li2>"
                      "</bt>"),
                 true, "window id=10000 0,0,800,430 parent=-\n"
                       "  group id=10001 0,0,400,200 parent=10000\n"
                       "    box id=10003 1,2,3,4 parent=10001\n"
                       "    box id=10004 5,6,7,8 parent=10001\n"
                       "  listbox id=10005 10,300,200,40 parent=10000\n"
                       "  button id=10006 500,300,100,40 parent=10000\n"},
        TreeCase{"top_level_button",
                 "<application>"
                 "<b type=\"button\" x=\"1\" y=\"1\" width=\"1\" height=\"1\">"
                 " <c type=\"window\" x=\"0\" y=\"0\" width=\"9\" height=\"9\"/></b>"
                 "<main type=\"window\" x=\"0\" y=\"0\" width=\"800\" height=\"430\"/>"
                 "</application>",
                 true, "window id=10000 0,0,800,430 parent=-\n"},
        TreeCase{"no_window",
                 "<application><b type=\"button\" x=\"1\" y=\"1\" width=\"1\" height=\"1\"/>"
                 "</application>",
                 false, ""},
        TreeCase{"after_window",
                 "<application>"
                 "<main type=\"window\" x=\"0\" y=\"0\" width=\"800\" height=\"430\">"
                 " <a type=\"box\" x=\"1\" y=\"1\" width=\"1\" height=\"1\"/></main>"
                 "<late type=\"box\" x=\"2\" y=\"2\" width=\"2\" height=\"2\"/>"
                 "<w2 type=\"window\" x=\"0\" y=\"0\" width=\"10\" height=\"10\" colortype=\"WHITE\"/>"
                 "<later type=\"box\" x=\"3\" y=\"3\" width=\"3\" height=\"3\"/>"
                 "</application>",
                 true, "window id=10000 0,0,800,430 parent=-\n"
                       "  box id=10001 1,1,1,1 parent=10000\n"
                       "  box id=10002 2,2,2,2 parent=10000\n"
                       "  window id=10003 0,0,10,10 parent=10000\n"
                       "    box id=10004 3,3,3,3 parent=10003\n"},
        TreeCase{"duplicates",
                 Wrap("<btn type=\"button\" x=\"1\" y=\"1\" width=\"1\" height=\"1\"/>"
                      "<other type=\"box\" x=\"2\" y=\"2\" width=\"2\" height=\"2\"/>"
                      "<btn type=\"button\" x=\"3\" y=\"3\" width=\"3\" height=\"3\"/>"
                      "<main type=\"box\" x=\"4\" y=\"4\" width=\"4\" height=\"4\"/>"),
                 true, "window id=10000 0,0,800,430 parent=-\n"
                       "  button id=10001 1,1,1,1 parent=10000\n"
                       "  box id=10002 2,2,2,2 parent=10000\n"
                       "  button id=10001 3,3,3,3 parent=10000\n"
                       "  box id=10000 4,4,4,4 parent=10000\n"},
        TreeCase{"placeholders",
                 Wrap("<lv type=\"listview\" x=\"1\" y=\"1\" width=\"1\" height=\"1\">"
                      " <in type=\"box\" x=\"1\" y=\"1\" width=\"1\" height=\"1\"/></lv>"
                      "<sb type=\"scrollbar\" x=\"2\" y=\"2\" width=\"2\" height=\"2\"/>"
                      "<menu1 type=\"menu\" x=\"2\" y=\"2\" width=\"2\" height=\"2\"/>"
                      "<noattr/>"
                      "<tv type=\"treeview\" x=\"2\" y=\"2\" width=\"2\" height=\"2\"/>"
                      "<end type=\"box\" x=\"3\" y=\"3\" width=\"3\" height=\"3\"/>"),
                 true, "window id=10000 0,0,800,430 parent=-\n"
                       "  listview id=10001 1,1,1,1 parent=10000\n"
                       "  scrollbar id=10002 2,2,2,2 parent=10000\n"
                       "  box id=10005 3,3,3,3 parent=10000\n"}),
    [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.name); });

// Containers: a group straight under the window is closed after its children;
// a group inside it is not, and the closing call closes the last group made,
// so the outer group stays open and takes the widgets that follow.
TEST(ScreenLoaderGroups, NestedGroupClosing) {
  Screen s;
  // When g1 ends, the closing call goes to g2, the last group made. FLTK then makes the parent of
  // the closed group current, which is g1, and the box named after is added there.
  Build(s, "/home/quvo/etc/test/nested.xml",
        Wrap("<g1 type=\"group\" x=\"0\" y=\"0\" width=\"400\" height=\"400\">"
             " <g2 type=\"group\" x=\"10\" y=\"10\" width=\"100\" height=\"100\">"
             "  <a type=\"box\" x=\"20\" y=\"20\" width=\"10\" height=\"10\"/>"
             " </g2>"
             "</g1>"
             "<after type=\"box\" x=\"500\" y=\"20\" width=\"10\" height=\"10\"/>"));
  ASSERT_TRUE(s.loaded);
  ASSERT_NE(nullptr, s.win);
  // The dump covers direct children of the window and does not descend, so a single row proves
  // that the later box is not under the window. Color 7 and align 1 are what a group gets without
  // attributes.
  EXPECT_EQ("Fl_Group 0,0,400,400 label=\"\" box=0 color=00000007 labelcolor=0 align=1 "
            "value=- active=1\n",
            widget::DumpChildren(s.win));
  Fl_Group* g1 = s.win->child(0)->as_group();
  ASSERT_NE(nullptr, g1);
  // The inner group and the box that follows in the file. If the closing rule were changed, this
  // count would fall to 1 and the window would gain a child.
  ASSERT_EQ(2, g1->children());
  Fl_Group* g2 = g1->child(0)->as_group();
  ASSERT_NE(nullptr, g2);
  EXPECT_EQ(1, g2->children());
  // The position stays 500, as FLTK counts from the window and not from the group that holds the
  // widget.
  EXPECT_EQ(500, g1->child(1)->x());
  // In the element tree "after" still stands under the window.
  EXPECT_EQ(
      "window id=10000 0,0,800,430 parent=-\n"
      "  group id=10001 0,0,400,400 parent=10000\n"
      "    group id=10002 10,10,100,100 parent=10001\n"
      "      box id=10003 20,20,10,10 parent=10002\n"
      "  box id=10004 500,20,10,10 parent=10000\n",
      widget::DumpElementTree(s.root()));
  // The toolkit's current group is put back after the load.
  EXPECT_EQ(nullptr, Fl_Group::current());
}

// Counterpart to the nested groups above: directly under a tab each group is closed after its own
// children. If it were not, the second page would land inside the first one.
TEST(ScreenLoaderGroups, GroupInsideTabIsClosed) {
  Screen s;
  Build(s, "/home/quvo/etc/test/tabs.xml",
        Wrap("<t type=\"tab\" x=\"0\" y=\"0\" width=\"600\" height=\"400\">"
             " <p1 type=\"group\" x=\"0\" y=\"40\" width=\"600\" height=\"360\" text=\"Page1\">"
             "  <a type=\"box\" x=\"20\" y=\"60\" width=\"10\" height=\"10\"/></p1>"
             " <p2 type=\"group\" x=\"0\" y=\"40\" width=\"600\" height=\"360\" text=\"Page2\">"
             "  <b type=\"box\" x=\"30\" y=\"60\" width=\"10\" height=\"10\"/></p2>"
             "</t>"
             "<after type=\"box\" x=\"700\" y=\"20\" width=\"10\" height=\"10\"/>"));
  ASSERT_TRUE(s.loaded);
  // The tab and the box after it. The tab is closed as well, otherwise the box would become a
  // third page.
  ASSERT_EQ(2, s.win->children());
  Fl_Group* tab = s.win->child(0)->as_group();
  ASSERT_NE(nullptr, tab);
  EXPECT_EQ("QuvoTab", widget::WidgetClassName(tab));
  ASSERT_EQ(2, tab->children());
  // The text attribute of a group becomes its label, which FLTK's tabs show as the caption of the
  // page.
  EXPECT_STREQ("Page1", tab->child(0)->label());
  EXPECT_EQ(1, tab->child(0)->as_group()->children());
  EXPECT_EQ(1, tab->child(1)->as_group()->children());
  EXPECT_EQ(700, s.win->child(1)->x());
}

// In the element tree a later window becomes a child, as the after_window case shows. On the
// widget side nothing new is created, which this test checks.
TEST(ScreenLoaderWindows, SecondWindowOnlyRecolours) {
  Screen s;
  Build(s, "/home/quvo/etc/test/two_windows.xml",
        "<application>"
        "<main type=\"window\" x=\"0\" y=\"0\" width=\"800\" height=\"430\" colortype=\"GRAY\"/>"
        "<w2 type=\"window\" x=\"5\" y=\"5\" width=\"100\" height=\"100\" colortype=\"WHITEST\"/>"
        "<d type=\"demo_window\" x=\"5\" y=\"5\" width=\"100\" height=\"100\" colortype=\"MIDDLE\"/>"
        "</application>");
  ASSERT_TRUE(s.loaded);
  ASSERT_NE(nullptr, s.win);
  // The class and the width of 800 still come from the first element, so neither the second window
  // nor the demo window after it took its place.
  EXPECT_EQ("QuvoWindow", widget::WidgetClassName(s.win));
  EXPECT_EQ(800, s.win->w());
  // Read after all three colortype values have passed, so this is the final colour and not the one
  // the first window started with.
  EXPECT_EQ(7u, s.win->color());
  EXPECT_EQ(0, s.win->children());
}

// A demo window has its own class and a fixed look. The file sets labelfont 9, yet the font stays
// 0.
TEST(ScreenLoaderWindows, DemoWindowDefaults) {
  Screen s;
  Build(s, "/home/quvo/etc/test/demo.xml",
        "<application><main type=\"demo_window\" x=\"0\" y=\"0\" width=\"800\" height=\"430\""
        " colortype=\"GRAY\" labelfont=\"9\"/></application>");
  ASSERT_TRUE(s.loaded);
  EXPECT_EQ("QuvoDemoWindow", widget::WidgetClassName(s.win));
  // No labelsize is given here; 50 and the label colour 49 are the values the demo window brings
  // along.
  EXPECT_EQ(50, s.win->labelsize());
  EXPECT_EQ(49u, s.win->labelcolor());
  EXPECT_EQ(0, s.win->labelfont());
  EXPECT_EQ(0xF3F3F300u, s.win->color());
}

TEST(ScreenLoaderPaths, PathsLeavingTheTreeAreRefused) {
  // The file has to exist, otherwise the first load could fail just because nothing was found.
  // Both paths below lead to this same file, and only the spelling with ".." is refused.
  loader_test::Environment::root().Write("/home/quvo/ok.xml", Wrap(""));
  Screen s;
  Build(s, "/home/quvo/etc/../ok.xml", "");
  EXPECT_FALSE(s.loaded);
  Screen t;
  Build(t, "/home/quvo/ok.xml", "");
  // The control case: the file itself is fine, so the refusal above can only come from the path.
  EXPECT_TRUE(t.loaded);
  Screen u;
  Build(u, "/home/quvo/etc/missing.xml", "");
  // A file that does not exist gives a screen that is not loaded, not a crash.
  EXPECT_FALSE(u.loaded);
}

// The loader passes each type exactly its fields: a box gets its label
// colour, a button does not (it is outside the button's row).
TEST(ScreenLoaderFields, EachTypeReceivesItsRow) {
  Screen s;
  Build(s, "/home/quvo/etc/test/fields.xml",
        Wrap("<bx type=\"box\" x=\"1\" y=\"1\" width=\"10\" height=\"10\" labelcolor=\"5\""
             " labelsize=\"22\"/>"
             "<bt type=\"button\" x=\"1\" y=\"1\" width=\"10\" height=\"10\" labelcolor=\"5\""
             " labelsize=\"22\" position=\"1\"/>"
             "<sb type=\"statebutton\" x=\"1\" y=\"1\" width=\"10\" height=\"10\" color=\"88\""
             " labelsize=\"23\"/>"));
  ASSERT_TRUE(s.loaded);
  // Siblings are linked through next in file order, so the walk goes from the box to the button to
  // the state button.
  GUIwidget* bx = s.root()->first_child;
  ASSERT_NE(nullptr, bx);
  EXPECT_EQ(5u, bx->labelcolor);
  EXPECT_EQ(22, bx->labelsize);
  GUIwidget* bt = bx->next;
  // The file gives 5, but the field keeps 0 because a button does not take a label colour. Its
  // size and position are passed on.
  EXPECT_EQ(0u, bt->labelcolor);
  EXPECT_EQ(22, bt->labelsize);
  EXPECT_EQ(1, bt->position);
  GUIwidget* sb = bt->next;
  // The state button does not receive its color of 88, so the field stays 0; the widget's own
  // colour comes from elsewhere.
  EXPECT_EQ(0u, sb->color);
  EXPECT_EQ(23, sb->labelsize);
  // Checks the last step for the box: the value 5 goes from the attribute to the element's field
  // and on to the FLTK widget.
  EXPECT_EQ(5u, s.win->child(0)->labelcolor());
}

}  // namespace
