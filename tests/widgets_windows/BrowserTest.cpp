/*
 * Tests a multi-column browser widget in a shown FLTK window, using pointer input and direct
 * calls. The fixture builds the window with five rows and three columns, and the pointer helpers
 * press, move and release while the event loop is pumped, so the widget has handled the input
 * before a check runs. Browser and fixture share one widths array, so a finished drag can be read
 * straight from it.
 */
#include <gtest/gtest.h>

#include "QuvoMwBrowser.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <memory>

#include "PointerDriver.h"
#include "Screenshot.h"

namespace {

using widget::QuvoMwBrowser;

struct ProbeBrowser : QuvoMwBrowser {
  using QuvoMwBrowser::QuvoMwBrowser;
  int RowHeightOf(int line) { return QuvoMwBrowser::item_height(find_line(line)); }
};

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window sits at screen origin 0,0, so widget coordinates can also serve as the screen
    // coordinates the pointer helpers take.
    win_ = std::make_unique<Fl_Double_Window>(0, 0, 800, 480);
    // Created while the window is the current group, so it becomes a child and the window deletes
    // it.
    browser_ = new ProbeBrowser(50, 50, 600, 300);
    browser_->type(FL_HOLD_BROWSER);
    browser_->textsize(20);
    browser_->item_height(20);
    browser_->column_widths(widths_);
    browser_->showcolsep(true);
    browser_->showrowsepornot(true);
    browser_->colsepcolor(FL_BLUE);
    browser_->rowsepcolor(FL_DARK3);
    for (int i = 1; i <= 5; ++i)
      browser_->add(("@cRow " + std::to_string(i) + "\tsecond\tthird").c_str());
    win_->end();
    win_->show();
    win_->wait_for_expose();
    wintest::Pump();
  }
  void TearDown() override {
    win_->hide();
    wintest::Pump(5);
  }
  // Screen x of the right edge of column `col` (no horizontal scroll here).
  int Edge(int col) const {
    // Sums the live widths, so the result follows earlier drags: at first Edge(0) is 50 + 150 =
    // 200 and Edge(1) is 400.
    int x = browser_->x();
    for (int i = 0; i <= col; ++i) x += widths_[i];
    return x;
  }
  void Drag(int fromX, int toX, int y) {
    // A failed ASSERT here leaves only Drag; the calling test carries on.
    ASSERT_TRUE(wintest::Press(fromX, y));
    wintest::Pump();
    ASSERT_TRUE(wintest::MoveTo(toX, y));
    wintest::Pump();
    ASSERT_TRUE(wintest::Release());
    wintest::Pump();
  }

  // The browser writes new widths into this array, and the final 0 ends the column list.
  int widths_[3] = {150, 200, 0};
  std::unique_ptr<Fl_Double_Window> win_;
  ProbeBrowser* browser_ = nullptr;
};

TEST_F(BrowserTest, DraggingAColumnEdgeWritesTheCallersWidth) {
  browser_->enable_drag();
  quvo_test::SaveScreenshot("widgets_win_browser_before_drag");
  // The pointer goes from 200 to 260, so the first width grows from 150 to 210.
  Drag(Edge(0), Edge(0) + 60, 120);
  EXPECT_EQ(widths_[0], 210);
  EXPECT_EQ(widths_[1], 200);
  EXPECT_FALSE(browser_->dragging());
  EXPECT_EQ(browser_->value(), 0) << "a press on an edge selects no row";
  // The second column's edge has moved with the first.
  Drag(Edge(1), Edge(1) - 50, 200);
  EXPECT_EQ(widths_[1], 150);
  quvo_test::SaveScreenshot("widgets_win_browser_after_drag");
}

TEST_F(BrowserTest, WidthsBelowOnePixelAreRefusedAndOneBecomesTwo) {
  browser_->enable_drag();
  // The target is 20 pixels left of the browser, which would mean a width of -20, so the old 150
  // stays.
  Drag(Edge(0), browser_->x() - 20, 120);
  EXPECT_EQ(widths_[0], 150);
  Drag(Edge(0), browser_->x() + 1, 120);
  EXPECT_EQ(widths_[0], 2);
}

TEST_F(BrowserTest, WithDragDisabledAnEdgePressSelectsNothingAndChangesNothing) {
  Drag(Edge(0), Edge(0) + 60, 120);
  EXPECT_EQ(widths_[0], 150);
  EXPECT_EQ(browser_->value(), 0);
}

TEST_F(BrowserTest, APressAwayFromEdgesSelectsTheRowAndReleaseKeepsTheLine) {
  browser_->enable_drag();
  // One row height skips row 1 and half a row more lands in the middle of row 2.
  int rowY = browser_->y() + 3 + browser_->row_height() * 1 + browser_->row_height() / 2;
  ASSERT_TRUE(wintest::Click(browser_->x() + 60, rowY));
  wintest::Pump();
  EXPECT_EQ(browser_->value(), 2);
  EXPECT_EQ(browser_->current_line(), 2);
  // The argument acts as the row to step from: 2 goes up to 1 and 1 goes down to 2. Row 1 has
  // nothing above and row 5 nothing below, so those calls leave the line alone.
  browser_->column_up(2);
  EXPECT_EQ(browser_->value(), 1);
  EXPECT_EQ(browser_->current_line(), 1);
  browser_->column_up(1);
  EXPECT_EQ(browser_->current_line(), 1);
  browser_->column_down(1);
  EXPECT_EQ(browser_->value(), 2);
  EXPECT_EQ(browser_->current_line(), 2);
  browser_->column_down(5);
  EXPECT_EQ(browser_->current_line(), 2);
}

TEST_F(BrowserTest, PointerNearAnEdgeShowsTheResizeCursor) {
  ASSERT_TRUE(wintest::MoveTo(Edge(0) + 3, 150));
  wintest::Pump();
  EXPECT_EQ(browser_->current_cursor(), FL_CURSOR_WE);
  ASSERT_TRUE(wintest::MoveTo(Edge(0) + 30, 150));
  wintest::Pump();
  EXPECT_EQ(browser_->current_cursor(), FL_CURSOR_DEFAULT);
}

TEST_F(BrowserTest, NoColumnsMeansNoDrag) {
  // After a null the getter still returns a readable array whose first width is 0. Edge(0) keeps
  // using the fixture's own widths, so the pointer goes to where the edge used to be.
  browser_->column_widths(nullptr);
  browser_->enable_drag();
  ASSERT_NE(browser_->column_widths(), nullptr);
  EXPECT_EQ(browser_->column_widths()[0], 0);
  ASSERT_TRUE(wintest::MoveTo(Edge(0), 120));
  wintest::Pump();
  EXPECT_EQ(browser_->which_col_near_mouse(), -1);
  ASSERT_TRUE(wintest::Press(Edge(0), 120));
  wintest::Pump();
  EXPECT_FALSE(browser_->dragging());
  ASSERT_TRUE(wintest::Release());
  wintest::Pump();
}

TEST_F(BrowserTest, EveryRowHasTheHeightOfTheRowTextSize) {
  // The format codes ask for other text sizes in this row, yet it must be as high as the five
  // plain ones.
  browser_->add("@s@C1big text\tx");
  int h = browser_->item_height(25);
  EXPECT_EQ(h, fl_height(browser_->textfont(), 25));
  EXPECT_EQ(browser_->row_height(), h);
  for (int line = 1; line <= browser_->size(); ++line) EXPECT_EQ(browser_->RowHeightOf(line), h);
}

TEST(BrowserDefaults, FreshBrowserHasNoColumnsAndDefaultSizes) {
  QuvoMwBrowser b(0, 0, 100, 100);
  EXPECT_EQ(b.column_widths()[0], 0);
  EXPECT_EQ(b.row_text_size(), 30);
  EXPECT_EQ(b.row_height(), 40);
  EXPECT_EQ(b.colsepcolor(), 49u);
  EXPECT_EQ(b.rowsepcolor(), 49u);
  EXPECT_TRUE(b.table_name().empty());
  EXPECT_EQ(b.current_line(), 0);
  EXPECT_FALSE(b.drag_enabled());
}

}  // namespace
