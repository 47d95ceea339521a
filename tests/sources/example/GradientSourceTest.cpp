// The example data source, built against the source kit alone, in our Data Source Manager as the
// program meets any third-party source: listed under its own names, a batch of its pages through
// DSM_Entry with the notice on the run loop, and the kit's checks and refusals around its
// handlers.

#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"
#include "platform/runloop/HeadlessRunLoop.h"
#include "platform/twain/DataSourceManager.h"
#include "platform/twain/PascalString.h"
#include "support/BundleTree.h"
#include "support/ManagerDriver.h"
#include "support/TempDir.h"

using namespace fbtest;

namespace {

class GradientExample : public ::testing::Test {
 protected:
  void SetUp() override {
    ManagerDriver::delivered.clear();
    const std::string sources = dir_.file("TWAIN Data Sources");
    bundle_ = copyBundleInto(sources, FB_TEST_EXAMPLE_BUNDLE);
    fb::dsm::configure(sources, &loop_);
  }
  void TearDown() override { fb::dsm::reset(); }

  void pageCount(int n) { writeSourceDefaults(bundle_, {{"PageCount", n}}); }
  void openSource() { dsm_.openFirstSource(); }
  void closeAll() {
    ASSERT_EQ(dsm_.manager(DAT_IDENTITY, MSG_CLOSEDS, &dsm_.source), TWRC_SUCCESS);
    ASSERT_EQ(dsm_.manager(DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
  }

  TempDir dir_;
  std::string bundle_;
  fb::HeadlessRunLoop loop_;
  ManagerDriver dsm_;
};

}  // namespace

TEST_F(GradientExample, IsListedUnderItsOwnNames) {
  ASSERT_EQ(dsm_.manager(DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
  TW_IDENTITY id{};
  ASSERT_EQ(dsm_.manager(DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_SUCCESS);
  EXPECT_EQ(fb::twain::fromPascal(id.ProductName), "Gradient Example");
  EXPECT_EQ(fb::twain::fromPascal(id.Manufacturer), "Example Maker");
  EXPECT_EQ(fb::twain::fromPascal(id.ProductFamily), "Examples");
  EXPECT_EQ(id.SupportedGroups, DG_CONTROL | DG_IMAGE);
  EXPECT_EQ(dsm_.manager(DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_ENDOFLIST);
  EXPECT_EQ(dsm_.manager(DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
}

TEST_F(GradientExample, ABatchOfItsPagesThroughTheManager) {
  pageCount(2);
  openSource();
  ASSERT_EQ(dsm_.enable(), TWRC_SUCCESS);
  loop_.runUntilIdle();
  ASSERT_EQ(ManagerDriver::delivered, std::vector<TW_UINT16>{MSG_XFERREADY});
  EXPECT_EQ(fb::dsm::twainState(dsm_.source.Id), 6);
  EXPECT_EQ(dsm_.pendingCount(), 2);

  std::vector<Received> pages = dsm_.receiveBatch();
  ASSERT_EQ(pages.size(), 2u);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const Received& p = pages[i];
    EXPECT_EQ(p.lastCode(), TWRC_XFERDONE);
    EXPECT_EQ(p.info.ImageWidth, 64);
    EXPECT_EQ(p.info.ImageLength, 48);
    EXPECT_EQ(p.info.BitsPerPixel, 8);
    EXPECT_EQ(p.info.PixelType, TWPT_GRAY);
    EXPECT_EQ(p.info.XResolution.Whole, 100);
    EXPECT_FALSE(p.wroteOutsideTheStrip);
    ASSERT_EQ(p.bytes.size(), 64u * 48u);
    EXPECT_EQ(p.bytes[0], i + 1) << "the first row holds the page number";
    EXPECT_EQ(p.bytes[64 * 47 + 10], 40) << "then a ramp";
  }
  EXPECT_EQ(fb::dsm::twainState(dsm_.source.Id), 5) << "the batch ends with its last page";
  ASSERT_EQ(dsm_.disable(), TWRC_SUCCESS);
  closeAll();
}

TEST_F(GradientExample, TheKitChecksAndRefusesAroundItsHandlers) {
  pageCount(0);
  openSource();
  // Out of sequence: no page before an enable.
  TW_IMAGEINFO info{};
  EXPECT_EQ(dsm_.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
  EXPECT_EQ(dsm_.condition(), TWCC_SEQERROR);
  // An empty feeder refuses the enable with the source's own code; the state stays open.
  EXPECT_EQ(dsm_.enable(), TWRC_FAILURE);
  EXPECT_EQ(dsm_.condition(), TWCC_NOMEDIA);
  EXPECT_EQ(fb::dsm::twainState(dsm_.source.Id), 4);
  // No dialog: Setup is refused.
  EXPECT_EQ(dsm_.enableUiOnly(), TWRC_FAILURE);
  EXPECT_EQ(dsm_.condition(), TWCC_OPERATIONERROR);
  loop_.runUntilIdle();
  EXPECT_TRUE(ManagerDriver::delivered.empty());
  closeAll();
}
