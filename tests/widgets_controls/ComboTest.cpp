// The combo list and its drop-down of at most three rows, chosen by touches
// and keys inside the drop-down's own loop.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <string>

#include "CtlGui.h"
#include "MwComboList.h"
#include "TempRoot.h"

namespace {

using ctl_test::Script;
using widget::MwComboBox;
using widget::MwComboList;

// The combo is created while the window is the current group, so deleting win_ deletes it too.
// calls_ counts the callbacks, which must come from a user's choice and not from set_index().
class ComboTest : public ::testing::Test {
 protected:
  ComboTest() : root_(true) {}
  void SetUp() override {
    win_ = new Fl_Double_Window(0, 0, 800, 480);
    combo_ = new MwComboList(100, 50, 300, 40, "Kind");
    win_->end();
    combo_->callback([](Fl_Widget*, void* d) { ++*static_cast<int*>(d); }, &calls_);
  }
  // Takes n from 0 to 5, the number of names. The data pointers are plain numbers, 100 for the
  // first item, and are only compared, never followed.
  void Fill(int n) {
    static const char* names[] = {"Arterial", "Venous", "Capillary", "Mixed venous", "Other"};
    for (int i = 0; i < n; ++i) combo_->add(names[i], reinterpret_cast<void*>(static_cast<long>(i + 100)));
  }
  void Show() {
    win_->show();
    ctl_test::Settle();
  }
  void TearDown() override { delete win_; }
  // Opens the drop-down by a touch on the arrow; the script runs inside it.
  void OpenWith(Script& script) {
    // Must come before the push, which does not return while the drop-down is open; steps started
    // afterwards could never close it.
    script.Start();
    const int ax = combo_->x() + combo_->w() - combo_->arrow_width() / 2 - 2;
    const int ay = combo_->y() + combo_->h() / 2;
    ctl_test::Push(win_, ax, ay);  // returns when the drop-down has closed
    ctl_test::Release(win_, ax, ay);
    EXPECT_TRUE(script.Done());
  }
  // Centre of a visible row inside the drop-down, below its 1 pixel border. With a row height of
  // 30, row 1 is touched at 1 + 30 + 15 = 46.
  int RowY(int row) const { return 1 + combo_->row_height() * row + combo_->row_height() / 2; }
  quvo_test::TempRoot root_;
  Fl_Double_Window* win_ = nullptr;
  MwComboList* combo_ = nullptr;
  int calls_ = 0;
};

TEST_F(ComboTest, DropDownHasAtMostThreeRows) {
  const int row = combo_->row_height() + 3;
  EXPECT_GT(combo_->row_height(), 0);
  EXPECT_EQ(40, Fl::scrollbar_size());  // set to the combo's height
  const char* names[] = {"a", "b", "c", "d", "e"};
  const int heights[] = {row, 2 * row, 3 * row, 3 * row, 3 * row};
  for (int i = 0; i < 5; ++i) {
    combo_->add(names[i], nullptr);
    EXPECT_EQ(heights[i], combo_->drop_height()) << i + 1 << " items";
    // From the fourth item on the list has to scroll, and the drop-down grows by the scrollbar's
    // 40 pixels.
    EXPECT_EQ(i < 3 ? 0 : 40, combo_->extra_width()) << i + 1 << " items";
  }
  combo_->clear();
  EXPECT_EQ(0, combo_->size());
  // Clearing the list does not shrink the drop-down; the height from the last add() stays.
  EXPECT_EQ(3 * row, combo_->drop_height());
}

TEST_F(ComboTest, IndexesAndData) {
  EXPECT_STREQ("Kind", combo_->label());
  combo_->set_index(1);  // empty list: entry unchanged
  EXPECT_EQ("", combo_->get_string());
  Fill(3);
  // The first item gives 0 as well, so this value alone does not tell whether anything is
  // selected.
  EXPECT_EQ(0, combo_->get_index());  // nothing selected
  combo_->set_index(2);
  EXPECT_EQ(2, combo_->get_index());
  EXPECT_EQ("Capillary", combo_->get_string());
  EXPECT_EQ(reinterpret_cast<void*>(102L), combo_->get_data());
  // A bad index, including 3, just past the end, selects the first item instead of leaving the old
  // choice.
  for (int bad : {-1, 3, 99}) {
    combo_->set_index(bad);
    EXPECT_EQ(0, combo_->get_index()) << bad;
    EXPECT_EQ("Arterial", combo_->get_string());
  }
  EXPECT_EQ(1, combo_->get_index("Venous"));
  // The search by text is case-sensitive and reports a miss as -1.
  EXPECT_EQ(-1, combo_->get_index("venous"));
  EXPECT_EQ("Venous", combo_->get_string(1));
  // Lookups by index do not fall back to the first item as set_index() does; they give an empty
  // string or null.
  EXPECT_EQ("", combo_->get_string(3));
  EXPECT_EQ("", combo_->get_string(-1));
  EXPECT_EQ(reinterpret_cast<void*>(101L), combo_->get_data(1));
  EXPECT_EQ(nullptr, combo_->get_data(7));
  EXPECT_EQ(0, calls_);
}

TEST_F(ComboTest, ARowTouchedIsTheChoice) {
  Fill(4);
  combo_->set_index(0);
  Show();
  Script script(0.05);
  int popupH = 0;
  int popupW = 0;
  int popupY = 0;
  // The sizes are copied out while the drop-down is open, as it is gone by the time OpenWith()
  // returns.
  script.Then([&] {
    Fl_Window* m = ctl_test::Modal();
    ASSERT_NE(nullptr, m);
    popupH = m->h();
    popupW = m->w();
    popupY = m->y();
    ctl_test::Settle(3);
    quvo_test::SaveScreenshot("widgets_ctl_combo_open");
  });
  script.Then([&] { ctl_test::Click(ctl_test::Modal(), 50, RowY(1)); });
  OpenWith(script);
  EXPECT_EQ(3 * (combo_->row_height() + 3), popupH);
  EXPECT_EQ(40, combo_->extra_width());
  EXPECT_EQ(300 + 40, popupW);  // widened for the scrollbar
  // In screen coordinates: the drop-down overlaps the bottom edge of the combo by 2 pixels.
  EXPECT_EQ(win_->y() + 50 + 40 - 2, popupY);
  EXPECT_EQ("Venous", combo_->get_string());
  EXPECT_EQ(1, combo_->get_index());
  EXPECT_EQ(1, calls_);
  EXPECT_FALSE(combo_->list_open());
  EXPECT_EQ(nullptr, combo_->open_popup());
  // A grab left behind would keep sending later events to the closed drop-down.
  EXPECT_EQ(nullptr, Fl::grab());
}

TEST_F(ComboTest, APressOutsideChangesNothing) {
  Fill(3);
  combo_->set_index(2);
  Show();
  Script script(0.05);
  // Relative to the drop-down, which is 300 wide for three items, so x = 500 is outside.
  script.Then([] { ctl_test::Click(ctl_test::Modal(), 500, 300); });
  OpenWith(script);
  EXPECT_EQ("Capillary", combo_->get_string());
  EXPECT_EQ(2, combo_->get_index());  // the selection follows the entry again
  EXPECT_EQ(0, calls_);
  // A press on the box itself while open closes the drop-down too.
  Script again(0.05);
  // The drop-down's top is at window y 50 + 40 - 2 = 88, so -10 means y = 78, still on the box,
  // which spans 50 to 90.
  again.Then([] { ctl_test::Click(ctl_test::Modal(), 20, -10); });
  OpenWith(again);
  EXPECT_EQ(0, calls_);
  EXPECT_FALSE(combo_->list_open());
}

// Four openings share one counter: it reaches 1 with Venous and 2 with Arterial, then stays there,
// since neither the item already shown nor Escape counts as a choice.
TEST_F(ComboTest, ArrowKeysAndEnter) {
  Fill(3);
  combo_->set_index(0);
  Show();
  // Right twice from no selection: Arterial, then Venous; Enter takes it.
  Script script(0.05);
  script.Then([] { ctl_test::Key(ctl_test::Modal(), FL_Right); });
  script.Then([] { ctl_test::Key(ctl_test::Modal(), FL_Right); });
  script.Then([] { ctl_test::Key(ctl_test::Modal(), FL_Enter); });
  OpenWith(script);
  EXPECT_EQ("Venous", combo_->get_string());
  EXPECT_EQ(1, calls_);
  // Left lands on the first item, which the entry does not show: chosen.
  Script left(0.05);
  left.Then([] { ctl_test::Key(ctl_test::Modal(), FL_Left); });
  left.Then([] { ctl_test::Key(ctl_test::Modal(), FL_Enter); });
  OpenWith(left);
  EXPECT_EQ("Arterial", combo_->get_string());
  EXPECT_EQ(2, calls_);
  // The item the entry already shows: closed without the callback.
  Script same(0.05);
  same.Then([] { ctl_test::Key(ctl_test::Modal(), FL_Right); });
  same.Then([] { ctl_test::Key(ctl_test::Modal(), FL_Enter); });
  OpenWith(same);
  EXPECT_EQ("Arterial", combo_->get_string());
  EXPECT_EQ(2, calls_);
  // Escape closes it.
  Script esc(0.05);
  esc.Then([] { ctl_test::Key(ctl_test::Modal(), FL_Escape); });
  OpenWith(esc);
  EXPECT_EQ(2, calls_);
}

TEST_F(ComboTest, AnEditableEntryEditsInsteadOfOpening) {
  Fill(2);
  // With an editable entry a touch on the text places the cursor, and only the arrow opens the
  // list.
  combo_->entry()->readonly(0);
  Show();
  ctl_test::Push(win_, 150, 70);  // inside the entry: no drop-down
  EXPECT_EQ(nullptr, ctl_test::Modal());
  ctl_test::Release(win_, 150, 70);
  Script script(0.05);
  bool opened = false;
  script.Then([&opened] {
    // The cast tells the drop-down from any other modal window. The Escape after it is needed, or
    // the push in OpenWith() would not return.
    opened = dynamic_cast<MwComboBox::Popup*>(ctl_test::Modal()) != nullptr;
    ctl_test::Key(ctl_test::Modal(), FL_Escape);
  });
  OpenWith(script);
  EXPECT_TRUE(opened);
}

TEST_F(ComboTest, DestroyedWhileOpenTheDropDownCloses) {
  Fill(2);
  Show();
  Script script(0.05);
  // The step deletes through this copy, because combo_ is cleared before the push. The arrow
  // position is also worked out beforehand, while the combo still exists.
  MwComboList* combo = combo_;
  script.Then([combo] { delete combo; });
  script.Start();
  const int ax = combo_->x() + combo_->w() - 10;
  const int ay = combo_->y() + 20;
  combo_ = nullptr;
  // The combo is destroyed while its own event is being handled, and the push must still return.
  // The deleted combo has left the window's children, so TearDown does not delete it twice.
  ctl_test::Push(win_, ax, ay);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(nullptr, ctl_test::Modal());
  EXPECT_EQ(nullptr, Fl::grab());
}

TEST_F(ComboTest, ASecondComboListSetsTheScrollbarWidth) {
  // The scrollbar size is one setting for the whole program: this constructor replaces the 40 set
  // by combo_ with its own height.
  MwComboList other(0, 0, 200, 25);
  EXPECT_EQ(25, Fl::scrollbar_size());
}

}  // namespace
