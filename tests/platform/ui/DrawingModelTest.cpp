// The parts of the ui model that drawing and layout use: a table row drawn through its cells,
// the scroll request, the split view's divider, and the default view and cell drawing.
#include <gtest/gtest.h>

#include "platform/graphics/RecordingContext.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace {

using fb::graphics::RecordingContext;
using fb::ui::Rect;
using Kind = RecordingContext::Kind;

// Each value is the column's identifier followed by the row number, such as A0, so a drawn text
// tells which cell it came from.
class Rows final : public fb::ui::TableViewDataSource {
 public:
  int numberOfRowsInTableView(fb::ui::TableView&) override { return 3; }
  std::any objectValueForTableColumn(fb::ui::TableView&, fb::ui::TableColumn* column,
                                     int row) override {
    return column->identifier() + std::to_string(row);
  }
};

// Records the highlight each draw saw.
class WatchingCell final : public fb::ui::Cell {
 public:
  // The highlight must be noted during the draw, because the table clears it again afterwards.
  void drawInteriorWithFrame(const Rect& frame, fb::ui::View&,
                             fb::graphics::GraphicsContext&) override {
    frames.push_back(frame);
    highlights.push_back(isHighlighted());
  }
  std::vector<Rect> frames;
  std::vector<bool> highlights;
};

TEST(DrawingModel, ARowIsDrawnCellByCellInItsFramesWithTheSelectionHighlighted) {
  Rows rows;
  fb::ui::TableView table;
  table.setDataSource(&rows);
  table.setRowHeight(170);
  table.addTableColumn("A").setWidth(8);
  fb::ui::TableColumn& b = table.addTableColumn("B");
  b.setWidth(215);
  auto cell = std::make_shared<WatchingCell>();
  b.setDataCell(cell);

  // Column A is 8 wide, so B starts at x 8, and row 2 starts at 2 * 170 = 340. No gap is added
  // between cells. A column that does not exist gives an empty rectangle.
  EXPECT_EQ(table.frameOfCellAtColumn(1, 2), Rect(8, 340, 215, 170));
  EXPECT_EQ(table.frameOfCellAtColumn(2, 0), Rect());

  table.selectRow(1);
  RecordingContext ctx;
  table.drawRow(0, ctx);
  table.drawRow(1, ctx);
  table.drawRow(3, ctx);  // beyond the rows: nothing
  // Only column B uses this cell, so two frames stand for rows 0 and 1, and the draw of row 3 has
  // left nothing.
  EXPECT_EQ(cell->frames, (std::vector<Rect>{Rect(8, 0, 215, 170), Rect(8, 170, 215, 170)}));
  EXPECT_EQ(cell->highlights, (std::vector<bool>{false, true}));
  EXPECT_FALSE(cell->isHighlighted());
  // The plain cell of column A draws its text value.
  auto texts = ctx.operationsOf(Kind::DrawText);
  // The watching cell draws no text, so both texts come from column A, one for each drawn row.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "A0");
  EXPECT_EQ(texts[1].rect, Rect(0, 170, 8, 170));
}

TEST(DrawingModel, TheLastScrollRequestIsKeptAndAnnounced) {
  fb::ui::View view;
  int notices = 0;
  view.addListener([&](fb::ui::Object&, fb::ui::Property p) {
    if (p == fb::ui::Property::scrollRectToVisible) ++notices;
  });
  // Before the first request there is no value at all, which is different from an empty rectangle.
  EXPECT_FALSE(view.lastScrollRectToVisible());
  view.scrollRectToVisible(Rect(216, 3518, 1, 1));
  view.scrollRectToVisible(Rect(0, 678, 1, 1));
  EXPECT_EQ(view.lastScrollRectToVisible(), Rect(0, 678, 1, 1));
  EXPECT_EQ(notices, 2);
  // The plain view paints nothing and is not opaque.
  RecordingContext ctx;
  view.drawRect(ctx, view.bounds());
  EXPECT_TRUE(ctx.operations().empty());
  EXPECT_FALSE(view.isOpaque());
}

// Records every question, which shows that the answer is asked for anew each time and not
// remembered.
class HidingDelegate final : public fb::ui::SplitViewDelegate {
 public:
  bool splitView_shouldHideDividerAtIndex(fb::ui::SplitView&, int index) override {
    asked.push_back(index);
    return hide;
  }
  bool hide = false;
  std::vector<int> asked;
};

TEST(DrawingModel, TheDividerKeepsItsPositionAndAsksTheDelegateWhetherItHides) {
  fb::ui::SplitView split;
  int notices = 0;
  split.addListener([&](fb::ui::Object&, fb::ui::Property p) {
    if (p == fb::ui::Property::dividerPosition) ++notices;
  });
  EXPECT_FALSE(split.positionOfDividerAtIndex(0));
  EXPECT_FALSE(split.isDividerHidden(0));  // no delegate
  split.setPositionOfDividerAtIndex(215, 0);
  split.setPositionOfDividerAtIndex(215, 0);  // unchanged: no second notice
  // A negative position is stored like any other, since only an unset divider reads as empty. The
  // two notices are for 215 and -1; the repeated 215 and the negative index add none.
  split.setPositionOfDividerAtIndex(-1, 0);
  split.setPositionOfDividerAtIndex(10, -1);  // no such divider
  EXPECT_EQ(split.positionOfDividerAtIndex(0), -1);
  EXPECT_FALSE(split.positionOfDividerAtIndex(1));
  EXPECT_EQ(notices, 2);

  HidingDelegate delegate;
  split.setDelegate(&delegate);
  EXPECT_FALSE(split.isDividerHidden(0));
  delegate.hide = true;
  EXPECT_TRUE(split.isDividerHidden(0));
  // One entry for each question put after the delegate was set; the earlier question, without a
  // delegate, got a plain no.
  EXPECT_EQ(delegate.asked, (std::vector<int>{0, 0}));
}

}  // namespace
