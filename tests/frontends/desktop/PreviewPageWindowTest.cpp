// The preview-only page in the real window under Xvfb: after a scan made with saving off,
// turning saving on gives back an editable save-folder field at once, and a row chosen then
// with a change of display mode adds no row for the preview page. Screenshots of the window
// are written into the build folder.

#include <QComboBox>
#include <QLineEdit>

#include "DesktopFixture.h"
#include "ui/CellInfo.h"
#include "ui/ImageView.h"

namespace desktoptest {
namespace {

const bool kQtApplication = fbtest::useQtApplication(false);

class PreviewPageWindowTest : public DesktopFixture {
 protected:
  QLineEdit* field() { return main()->findChild<QLineEdit*>("currentSaveFolder"); }
  QComboBox* formats() {
    return main()->findChild<QComboBox*>("feederBenchToolbar_FileFormatsCombox");
  }

  void typeFolder(const std::string& folder) {
    ASSERT_NE(field(), nullptr);
    field()->clear();
    QTest::keyClicks(field(), QString::fromStdString(folder));
    ASSERT_EQ(app().outlets.currentSaveFolder->stringValue(), folder);
  }
  // Scan pressed; true once the batch has ended with `records` page records and the window
  // takes commands again.
  bool scan(std::size_t records) {
    click(toolbar_id::kScan);
    return fbtest::waitUntil([&] {
      return app().pageList.cellInfos.size() == records && app().output.mScanSetup == 0 &&
             toolbarButton(toolbar_id::kScan)->isEnabled();
    });
  }
  bool toggleSaving(int mode) {
    click(toolbar_id::kSaveToggle);
    return fbtest::waitUntil([&] {
      return app().output.mMenuFileSave == mode &&
             main()->pageListArea()->isVisible() == (mode == 1);
    });
  }
  std::vector<std::string> captions() {
    std::vector<std::string> result;
    for (const auto& record : app().pageList.cellInfos) result.push_back(record->subtitle());
    return result;
  }
  std::string page(int n) const {
    return tree_->root + "/Scans/Page_0000" + std::to_string(n) + ".bmp";
  }
};

TEST_F(PreviewPageWindowTest, SavingOnAfterAPreviewScanMakesTheSaveFieldEditable) {
  tree_->addFeeder();
  launchShown();
  typeFolder(tree_->root + "/Scans/Page");
  ASSERT_TRUE(toggleSaving(0));
  ASSERT_TRUE(scan(1));
  EXPECT_TRUE(app().pageList.nonFileSaveImageInTempFolder);
  EXPECT_FALSE(field()->isEnabled());
  EXPECT_FALSE(formats()->isEnabled());

  ASSERT_TRUE(toggleSaving(1));
  ASSERT_TRUE(fbtest::waitUntil([&] { return field()->isEnabled() && formats()->isEnabled(); }));
  EXPECT_TRUE(app().outlets.feederBenchToolbar_CurrentForder->isEnabled());
  // Typed into at once, without another scan.
  typeFolder(tree_->root + "/Scans/Invoice");
  // Drawn as an editable field, not in the greyed colours.
  EXPECT_NE(field()->palette().currentColorGroup(), QPalette::Disabled);
  save(main(), "desktop-screenshot-save-field-after-preview.png");
}

TEST_F(PreviewPageWindowTest, ARowChosenAfterAPreviewScanAddsNoPreviewRow) {
  tree_->addFeeder();
  launchShown();
  typeFolder(tree_->root + "/Scans/Page");
  ASSERT_TRUE(scan(3));
  ASSERT_TRUE(toggleSaving(0));
  ASSERT_TRUE(scan(4)) << "the preview page's record after the three saved ones";
  ASSERT_TRUE(toggleSaving(1));
  ASSERT_TRUE(fbtest::waitUntil([&] { return main()->pageListArea()->width() == 215; }));

  clickRow(1);
  ASSERT_TRUE(fbtest::waitUntil([&] { return app().outlets.mImageView->loadedPath() == page(2); }));
  click(toolbar_id::kActualPage);
  ASSERT_TRUE(fbtest::waitUntil([&] { return app().pageList._fitOrAcutalImage == 2; }));

  const std::vector<std::string> saved = {"Page_00001", "Page_00002", "Page_00003"};
  EXPECT_EQ(captions(), saved);
  EXPECT_EQ(app().pageList.imageFilePath, (std::vector<std::string>{page(1), page(2), page(3)}));
  EXPECT_EQ(app().outlets._tableViewMain->numberOfRows(), 3);
  EXPECT_EQ(main()->pageList()->minimumHeight(), 3 * 170);
  EXPECT_EQ(app().outlets.mImageView->loadedPath(), page(2));
  save(main(), "desktop-screenshot-no-preview-row.png");

  // The next saving scan follows the three pages directly.
  ASSERT_TRUE(scan(6));
  EXPECT_EQ(captions(), (std::vector<std::string>{"Page_00001", "Page_00002", "Page_00003",
                                                  "Page_00004", "Page_00005", "Page_00006"}));
  EXPECT_EQ(app().outlets._tableViewMain->numberOfRows(), 6);
  EXPECT_EQ(main()->pageList()->minimumHeight(), 6 * 170);
  // Every row draws its page: mostly paper inside its box.
  QImage list = main()->pageList()->grab().toImage();
  for (int row = 0; row < 6; ++row) {
    SCOPED_TRACE(row);
    QRect box(main()->pageList()->width() / 2 - 20, row * 170 + 60, 40, 60);
    EXPECT_GT(whiteShare(list, box), 0.3);
  }
  save(main(), "desktop-screenshot-no-preview-row-after-scan.png");
}

}  // namespace
}  // namespace desktoptest
