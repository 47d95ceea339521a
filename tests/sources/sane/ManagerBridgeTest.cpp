// The bridge's bundle in our Data Source Manager, as the program meets it: listed beside other
// sources without SANE being started, a Scan and a Setup through DSM_Entry with the
// notifications on the run loop, and the plugin unloaded at MSG_CLOSEDSM with nothing of it
// still running.

#include <gtest/gtest.h>

#include <chrono>

#include "SaneTestDevice.h"
#include "platform/foundation/PropertyList.h"
#include "platform/runloop/HeadlessRunLoop.h"
#include "platform/twain/DataSourceManager.h"
#include "platform/twain/PascalString.h"
#include "support/BundleTree.h"
#include "support/ManagerDriver.h"

using namespace fbtest;
using fb::plist::Dictionary;

namespace {

class ManagerBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is static, so messages from an earlier test in this process would still be in it.
    ManagerDriver::delivered.clear();
    sources_ = config_.dir().file("TWAIN Data Sources");
    bundle_ = copyBundleInto(sources_, FB_TEST_SANE_BUNDLE);
    // PageLimit 2 ends the feeder's batch after two pages; the tests below count on that number.
    settings({{"Source", "Automatic Document Feeder"},
              {"Mode", "Gray"},
              {"Resolution", 50},
              {"PaperSize", "A4"},
              {"PageLimit", 2}});
    // The manager is given the loop's address, which is why TearDown resets it while loop_ still
    // exists.
    fb::dsm::configure(sources_, &loop_);
    fb::twain::toPascal(dsm_.app.ProductName, "Bench App");
  }
  void TearDown() override { fb::dsm::reset(); }

  void settings(const Dictionary& defaults) { writeSourceDefaults(bundle_, defaults); }

  void openManagerAndSource() { dsm_.openFirstSource(); }

  SaneTestConfig config_;
  std::string sources_, bundle_;
  fb::HeadlessRunLoop loop_;
  ManagerDriver dsm_;
};

}  // namespace

TEST_F(ManagerBridge, IsListedUnderItsOwnNamesWithoutStartingSane) {
  // Taken before the manager opens, so that a thread started by merely listing the source would
  // show as a difference.
  const int threads = threadCount();
  ASSERT_EQ(dsm_.manager(DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
  TW_IDENTITY id{};
  ASSERT_EQ(dsm_.manager(DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_SUCCESS);
  EXPECT_EQ(fb::twain::fromPascal(id.ProductName), "Zelvora SANE Bridge");
  EXPECT_EQ(fb::twain::fromPascal(id.Manufacturer), "Zelvora");
  EXPECT_EQ(fb::twain::fromPascal(id.ProductFamily), "LeafKeeper");
  // The private folder holds a single bundle, so the list ends after the first entry.
  EXPECT_EQ(dsm_.manager(DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_ENDOFLIST);
  EXPECT_EQ(threadCount(), threads);
  EXPECT_EQ(dsm_.manager(DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
}

TEST_F(ManagerBridge, AScanThroughTheManagerThenTheUnload) {
  const int threads = threadCount();
  openManagerAndSource();
  ASSERT_EQ(dsm_.enable(), TWRC_SUCCESS);
  EXPECT_TRUE(ManagerDriver::delivered.empty()) << "delivered on the loop, not inside the enable";
  // The start ends on the bridge's thread, whose notice the manager posts onto the loop.
  ASSERT_TRUE(loop_.waitForWork(std::chrono::seconds(60)));
  loop_.runUntilIdle();
  ASSERT_EQ(ManagerDriver::delivered, std::vector<TW_UINT16>{MSG_XFERREADY});
  EXPECT_EQ(fb::dsm::twainState(dsm_.source.Id), 6);

  std::vector<Received> pages = dsm_.receiveBatch();
  ASSERT_EQ(pages.size(), 2u);
  for (const Received& p : pages) {
    EXPECT_EQ(p.lastCode(), TWRC_XFERDONE);
    EXPECT_EQ(p.info.BitsPerPixel, 8);
    EXPECT_EQ(p.bytes.size(), static_cast<std::size_t>(p.info.ImageWidth) * p.info.ImageLength);
  }
  EXPECT_EQ(fb::dsm::twainState(dsm_.source.Id), 5);
  ASSERT_EQ(dsm_.disable(), TWRC_SUCCESS);
  ASSERT_EQ(dsm_.manager(DAT_IDENTITY, MSG_CLOSEDS, &dsm_.source), TWRC_SUCCESS);
  EXPECT_EQ(threadCount(), threads) << "nothing runs once the source is closed";
  ASSERT_EQ(dsm_.manager(DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
  EXPECT_EQ(fb::dsm::twainState(), 2);
  EXPECT_EQ(threadCount(), threads);
}

TEST_F(ManagerBridge, ASetupWithoutADisplayEndsWithItsCloseMessage) {
  // Replaces the whole "Default" dictionary, so the scan settings from SetUp are gone. "Vendor"
  // stands for a key that must survive when the file is rewritten.
  settings({{"SetupCloseMessage", "req"}, {"SetupLanguage", 5}, {"Vendor", "kept"}});
  openManagerAndSource();
  TW_USERINTERFACE ui{1, 0, nullptr};
  ASSERT_EQ(dsm_.call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui), TWRC_SUCCESS);
  loop_.runUntilIdle();
  EXPECT_EQ(ManagerDriver::delivered, std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  ASSERT_EQ(dsm_.disable(), TWRC_SUCCESS);
  ASSERT_EQ(dsm_.manager(DAT_IDENTITY, MSG_CLOSEDS, &dsm_.source), TWRC_SUCCESS);
  // Read from disk after the source is closed: SetupLanguage 5 must have arrived there as Language
  // 5.
  auto file = fb::plist::readDictionaryFile(bundle_ + "/Versions/A/zvscan.plist");
  ASSERT_TRUE(file);
  const Dictionary* defaults = fb::plist::dictionaryFor(*file, "Default");
  ASSERT_TRUE(defaults);
  EXPECT_EQ(fb::plist::integerFor(*defaults, "Language"), 5) << "the dialog's language is kept";
  EXPECT_EQ(fb::plist::stringFor(*defaults, "Vendor"), "kept");
}

TEST_F(ManagerBridge, AManagerShutDownMidBatchLeavesNothingRunning) {
  const int threads = threadCount();
  openManagerAndSource();
  ASSERT_EQ(dsm_.enable(), TWRC_SUCCESS);
  ASSERT_TRUE(loop_.waitForWork(std::chrono::seconds(60)));
  loop_.runUntilIdle();
  ASSERT_EQ(ManagerDriver::delivered, std::vector<TW_UINT16>{MSG_XFERREADY});
  dsm_.receivePage();
  TW_UINT16 count = 0;
  ASSERT_EQ(dsm_.endXfer(&count), TWRC_SUCCESS);
  ASSERT_EQ(count, 1);
  // The second sheet is being read (it is larger than what the device's pipe holds).
  EXPECT_GT(threadCount(), threads);
  // The program quits with the source in the middle of a batch.
  fb::dsm::reset();
  EXPECT_EQ(threadCount(), threads);
}
