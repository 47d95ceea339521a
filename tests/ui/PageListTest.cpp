// The page list through the application object: the loader's alerts and scratch file, the rows
// of the three tables, the cell values, the selection, and the rows as they are drawn.
#include <gtest/gtest.h>

#include "app/ScratchFolder.h"
#include "ui/WindowFixture.h"

namespace windowtest {
namespace {

using fb::graphics::RecordingContext;
using Kind = RecordingContext::Kind;

using PageList = WindowFixture;

TEST_F(PageList, TheNoDisplayAlertShowsOncePerScanAndTheConversionFileStaysPrivate) {
  const std::string thumbnail = app().paths().thumbnailFile;
  // The conversion file's place is checked as well as its name: it belongs directly in the
  // application's scratch folder.
  EXPECT_EQ(fs::path(thumbnail).parent_path(), fs::path(app().paths().scratchFolder));
  EXPECT_EQ(fs::path(thumbnail).filename(), kThumbnailFileName);

  writeJpeg(scans("a.jpg"));
  // Plain text under a .jpg name, which exists but cannot be decoded. A file that is missing would
  // leave the list without an alert.
  fbtest::writeFile(scans("b.jpg"), "broken");
  writeJpeg(scans("c.jpg"));
  // The paths are set directly so that a single loader call meets all three.
  app().pageList.imageFilePath = {scans("a.jpg"), scans("b.jpg"), scans("c.jpg")};
  app().GetImageFromImageFolder();
  // The broken second page ends the call, so c.jpg is dropped too although it is readable.
  EXPECT_EQ(app().pageList.cellInfos.size(), 1u);
  EXPECT_EQ(app().pageList.imageFilePath, (std::vector<std::string>{scans("a.jpg")}));
  EXPECT_EQ(iNextImage, 1);
  EXPECT_FALSE(fs::exists(thumbnail));
  EXPECT_EQ(alertKeys_, (std::vector<std::string>{"NoDisplayImage"}));

  // The same scan: a second unreadable page is dropped without a second alert.
  app().pageList.imageFilePath.push_back(scans("b.jpg"));
  // Nothing has started a new scan, so the alert counts as already shown.
  app().GetImageFromImageFolder();
  EXPECT_EQ(alertKeys_.size(), 1u);
  EXPECT_EQ(app().pageList.imageFilePath.size(), 1u);
}

TEST_F(PageList, RowsHideThePreviewPageAndNeverGoBelowZero) {
  struct Case {
    int records;
    int save;
    bool previewPage;
    int rows;
  };
  writeJpeg(scans("p.jpg"));
  // One row is hidden when saving is off or a preview page is present. Both together still hide
  // only one (3 records give 2 rows), and one record with saving off gives 0. An empty list must
  // stay at 0, not reach -1.
  const Case cases[] = {{0, 1, false, 0}, {0, 0, false, 0}, {0, 0, true, 0}, {1, 0, false, 0},
                        {3, 1, false, 3}, {3, 1, true, 2},  {3, 0, true, 2}, {3, 0, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.records << " records, save " << c.save << ", preview " << c.previewPage);
    app().pageList.cellInfos.clear();
    // Records are built by hand without images, because only their number matters here.
    for (int i = 0; i < c.records; ++i)
      app().pageList.cellInfos.push_back(
          std::make_shared<CellInfo>("", "p", nullptr, scans("p.jpg"), 0));
    app().output.mMenuFileSave = c.save;
    app().pageList.nonFileSaveImageInTempFolder = c.previewPage;
    EXPECT_EQ(app().outlets._tableViewMain->numberOfRows(), c.rows);
  }
}

TEST_F(PageList, TheChooserTablesKeepTheirOwnRowsAndValues) {
  // The application object answers for several tables and tells them apart by the table passed in,
  // so the empty page list must not affect these rows.
  EXPECT_EQ(app().numberOfRowsInTableView(*app().outlets._tableViewTWAIN), 1);
  EXPECT_EQ(
      std::any_cast<std::string>(app().objectValueForTableColumn(
          *app().outlets._tableViewTWAIN, app().outlets._tableViewTWAIN->tableColumnAt(0), 0)),
      "TWAIN");
  EXPECT_EQ(app().numberOfRowsInTableView(*app().outlets._tableViewSelectSource), 1);
  // The cast throws if the value is not a string, so the type is checked along with the text.
  EXPECT_EQ(std::any_cast<std::string>(app().objectValueForTableColumn(
                *app().outlets._tableViewSelectSource,
                app().outlets._tableViewSelectSource->tableColumnAt(2), 0)),
            "LeafKeeper Virtual Feeder");
}

TEST_F(PageList, ACellIsGivenTheRowsRecordBeforeItIsDrawn) {
  addJpeg("Scan_00001.jpg", {60, 80});
  writeTiff(scans("Batch.tif"), {PageSpec{90, 40}, PageSpec{40, 90}});
  // A file takes one list entry for each of its pages, hence two for this TIFF.
  addPages(scans("Batch.tif"), 2);
  ASSERT_EQ(app().outlets._tableViewMain->numberOfRows(), 3);

  auto value = app().outlets._tableViewMain->objectValue(0, 2);
  // The pointer form of the cast gives null on a wrong type, so the test stops here instead of
  // throwing on the next line.
  ASSERT_TRUE(std::any_cast<std::shared_ptr<CellInfo>>(&value));
  // Compares shared pointers: the table must hand out the list's own record, not an equal copy.
  EXPECT_EQ(std::any_cast<std::shared_ptr<CellInfo>>(value), app().pageList.cellInfos[2]);

  auto* cell = dynamic_cast<CustomCell*>(&app().outlets._tableViewMain->preparedCell(0, 2));
  ASSERT_NE(cell, nullptr);
  // Row 2 is the file's second page: the caption counts from one, the image index below from zero.
  EXPECT_EQ(cell->subtitle(), "Batch(2)");
  EXPECT_EQ(cell->imagePath(), scans("Batch.tif"));
  EXPECT_EQ(cell->imageIndex(), 1);
  EXPECT_EQ(cell->image(), app().pageList.cellInfos[2]->image());
  EXPECT_EQ(cell->title(), "");

  // The copy holds the same values as its own.
  std::shared_ptr<CustomCell> copy = cell->copy();
  // The original is changed after copying, so a caption shared between the two cells would show up
  // in the copy.
  cell->setSubtitle("changed");
  EXPECT_EQ(copy->subtitle(), "Batch(2)");
  EXPECT_EQ(copy->imageIndex(), 1);
  EXPECT_EQ(copy->image(), app().pageList.cellInfos[2]->image());
}

TEST_F(PageList, RowsAreDrawnWithTheFilesAspectAndTheSelectedCaptionLighter) {
  addJpeg("Tall.jpg", {100, 200});
  addJpeg("Wide.jpg", {200, 100});
  fb::ui::TableView& table = *app().outlets._tableViewMain;
  // Selected before drawing, because the caption colour is chosen as the row is drawn.
  table.selectRow(1);

  RecordingContext ctx;
  table.drawRow(0, ctx);
  table.drawRow(1, ctx);
  auto images = ctx.operationsOf(Kind::DrawImage);
  auto texts = ctx.operationsOf(Kind::DrawText);
  // These stop the test before the indexing below could run past the end.
  ASSERT_EQ(images.size(), 2u);
  ASSERT_EQ(texts.size(), 2u);
  const double rowHeight = table.rowHeight();
  const double width = table.tableColumnAt(0)->width();
  // Portrait: 61.5 × 123, centred across the row, 25 down, in the table's flipped space.
  EXPECT_TRUE(images[0].flipped);
  // The 100 × 200 page fills the height of 123, so its width is 123 × 100 / 200 = 61.5.
  EXPECT_NEAR(images[0].rect.width(), 61.5, 1e-4);
  EXPECT_DOUBLE_EQ(images[0].rect.minY(), 25);
  // The column width is cut to a whole number before centring, and the expected value has to do
  // the same.
  EXPECT_NEAR(images[0].rect.minX(), 5 + (static_cast<int>(width) - 61.5) / 2, 1e-4);
  // Landscape, second row: 128 × 61.5, 45 in, centred down the row.
  EXPECT_DOUBLE_EQ(images[1].rect.width(), 128);
  EXPECT_DOUBLE_EQ(images[1].rect.minX(), 45);
  // The first rowHeight steps over row 0, since both rows share one coordinate space. The 61.5 is
  // 123 × 100 / 200.
  EXPECT_NEAR(images[1].rect.minY(), rowHeight + 5 + (rowHeight - 61.5) / 2, 1e-4);
  // The record's own small image is what is drawn.
  EXPECT_EQ(images[0].bitmap, app().pageList.cellInfos[0]->image()->bitmap.get());
  EXPECT_EQ(texts[0].text, "Tall");
  EXPECT_EQ(texts[0].color, fb::graphics::Color::gray());
  EXPECT_EQ(texts[1].text, "Wide");
  EXPECT_EQ(texts[1].color, fb::graphics::Color::lightGray());
  // Works out as 46 + 48 = 94.
  EXPECT_DOUBLE_EQ(texts[0].rect.minX(), 138.0 / 3 + 3 * (20 - 4));
}

TEST_F(PageList, ARecordWithoutAnImageDrawsAGreyBox) {
  std::string path = addJpeg("Tall.jpg", {100, 200});
  // Only the record loses its image; the page's file is still on disk.
  app().pageList.cellInfos[0]->setImage(nullptr);
  RecordingContext ctx;
  app().outlets._tableViewMain->drawRow(0, ctx);
  EXPECT_TRUE(ctx.operationsOf(Kind::DrawImage).empty());
  auto fills = ctx.operationsOf(Kind::FillRect);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].color, fb::graphics::Color::gray());
  // With no image in the record, the 1 to 2 shape can only come from the page's file.
  EXPECT_NEAR(fills[0].rect.width(), 61.5, 1e-4);
  EXPECT_DOUBLE_EQ(fills[0].rect.height(), 123);

  // A page file that is gone: the box follows the record's image, or is square without one.
  fs::remove(path);
  // A fresh context, so that the first drawing's box is not counted again.
  RecordingContext gone;
  app().outlets._tableViewMain->drawRow(0, gone);
  auto box = gone.operationsOf(Kind::FillRect);
  ASSERT_EQ(box.size(), 1u);
  // With neither image nor file there is no aspect to follow, and the box takes the full 128 ×
  // 123.
  EXPECT_DOUBLE_EQ(box[0].rect.width(), 128);
  EXPECT_DOUBLE_EQ(box[0].rect.height(), 123);
}

TEST_F(PageList, SelectingARowShowsItAndRemembersIt) {
  addJpeg("a.jpg");
  addJpeg("b.jpg");
  // Given its own size so that the width of 120 below identifies this page.
  std::string third = addJpeg("c.jpg", {120, 90});
  app().outlets._tableViewMain->userSelectRow(2);
  EXPECT_EQ(app().pageList._selectedRaw, 2);
  EXPECT_TRUE(app().display.changeThumbnailSelect);
  // Displaying the page has used up the request, so the flag is down again.
  EXPECT_FALSE(app().display.mNeedSetImage);
  EXPECT_TRUE(preview().relaseCGImageRef());
  EXPECT_EQ(preview().loadedPath(), third);
  ASSERT_NE(preview().image(), nullptr);
  EXPECT_EQ(preview().image()->pixelsWide(), 120);
  EXPECT_EQ(app().outlets.previewView->frame(), app().display.orgRect);

  // Clearing the selection is ignored: the last row stays remembered and shown.
  app().outlets._tableViewMain->deselectAll();
  // The remembered row must survive an empty selection: overwriting it would lose the page that is
  // still on show.
  EXPECT_EQ(app().pageList._selectedRaw, 2);
  EXPECT_EQ(preview().loadedPath(), third);
}

}  // namespace
}  // namespace windowtest
