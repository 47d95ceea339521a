// The built plugin against SANE's test device: device faults, an empty feeder, a batch
// cancelled halfway, the choice of device, and no thread left behind once the source is closed.

#include <gtest/gtest.h>

#include "LoadedBridge.h"

using namespace fbtest;
using fb::plist::Dictionary;

namespace {

const Dictionary kSmallFeeder{{"Source", "Automatic Document Feeder"},
                              {"Mode", "Gray"},
                              {"Resolution", 50},
                              {"PaperSize", "A4"}};

Dictionary with(Dictionary base, const Dictionary& more) {
  for (const auto& [k, v] : more) base[k] = v;
  return base;
}

}  // namespace

TEST(PluginDevice, AStatusAtTheFirstReadFailsTheScan) {
  // The test device answers its first read with the status: the sheet never started.
  struct Case {
    const char* status;
    TW_UINT16 cc;
  } cases[] = {
      {"SANE_STATUS_JAMMED", TWCC_PAPERJAM},
      {"SANE_STATUS_COVER_OPEN", TWCC_INTERLOCK},
      {"SANE_STATUS_IO_ERROR", TWCC_CHECKDEVICEONLINE},
      {"SANE_STATUS_EOF", TWCC_CHECKDEVICEONLINE},  // no data at all: gone
      {"SANE_STATUS_NO_MEM", TWCC_LOWMEMORY},
      {"SANE_STATUS_CANCELLED", TWCC_OPERATIONERROR},  // an enable has no "cancelled"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    LoadedBridge b(
        with(kSmallFeeder, {{"DeviceOptions", Dictionary{{"read-return-value", c.status}}}}));
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    // The start fails on the bridge's thread: the close request, and why at the next call.
    EXPECT_EQ(b.enable(), TWRC_SUCCESS);
    EXPECT_EQ(TwainDriver::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
    EXPECT_EQ(b.condition(), c.cc);
    EXPECT_EQ(b.disable(), TWRC_SUCCESS);
    EXPECT_EQ(b.close(), TWRC_SUCCESS) << "the program closes at once";
  }
}

TEST(PluginDevice, TheFeederEmptiesAfterTenSheetsAndAnEmptyFeederFailsTheScan) {
  LoadedBridge b(with(kSmallFeeder, {{"PageLimit", 10}}));
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  EXPECT_EQ(b.receiveBatch().size(), 10u);
  ASSERT_EQ(b.disable(), TWRC_SUCCESS);
  // The device's ten sheets are gone; the next Scan finds the feeder empty.
  EXPECT_EQ(b.enable(), TWRC_SUCCESS);
  EXPECT_EQ(TwainDriver::notified(), (std::vector<TW_UINT16>{MSG_XFERREADY, MSG_CLOSEDSREQ}));
  EXPECT_EQ(b.condition(), TWCC_NOMEDIA);
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(b.close(), TWRC_SUCCESS);
}

TEST(PluginDevice, WithoutALimitTheBatchEndsWhenTheFeederIsEmpty) {
  LoadedBridge b(kSmallFeeder);
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  std::vector<Received> pages = b.receiveBatch();
  EXPECT_EQ(pages.size(), 10u);
  for (const Received& p : pages) EXPECT_EQ(p.lastCode(), TWRC_XFERDONE);
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(b.close(), TWRC_SUCCESS);
}

TEST(PluginDevice, ABatchCancelledHalfwayLeavesTheRestOfTheFeeder) {
  LoadedBridge b(kSmallFeeder);
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(b.receivePage().lastCode(), TWRC_XFERDONE);
    TW_UINT16 count = 0;
    ASSERT_EQ(b.endXfer(&count), TWRC_SUCCESS);
    ASSERT_EQ(count, 1);
  }
  // The third sheet is in the device when the program cancels.
  ASSERT_EQ(b.reset(), TWRC_SUCCESS);
  EXPECT_EQ(b.pendingCount(), 0);
  ASSERT_EQ(b.disable(), TWRC_SUCCESS);
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  EXPECT_EQ(b.receiveBatch().size(), 7u) << "ten sheets: two scanned, one cancelled";
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(b.close(), TWRC_SUCCESS);
}

TEST(PluginDevice, NoThreadOutlivesTheClosedSource) {
  const int before = threadCount();
  {
    LoadedBridge b(kSmallFeeder);
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    ASSERT_EQ(b.enable(), TWRC_SUCCESS);
    b.receivePage();
    ASSERT_EQ(b.endXfer(), TWRC_SUCCESS);
    EXPECT_GT(threadCount(), before) << "the test device reads in a thread of its own";
    ASSERT_EQ(b.reset(), TWRC_SUCCESS);  // a sheet started and never read
    ASSERT_EQ(b.disable(), TWRC_SUCCESS);
    ASSERT_EQ(b.close(), TWRC_SUCCESS);
    EXPECT_EQ(threadCount(), before);
  }
  EXPECT_EQ(threadCount(), before);
}

TEST(PluginDevice, TheDeviceOfTheSettingsOrTheFirstListed) {
  struct Case {
    const char* device;
    TW_UINT16 rc, cc;
  } cases[] = {{"", TWRC_SUCCESS, TWCC_SUCCESS},
               {"test:1", TWRC_SUCCESS, TWCC_SUCCESS},
               {"test:7", TWRC_FAILURE, TWCC_NODS},
               {"nosuchbackend:0", TWRC_FAILURE, TWCC_NODS}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    LoadedBridge b(with(kSmallFeeder, {{"Device", c.device}}));
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    ASSERT_EQ(b.enable(), TWRC_SUCCESS);
    if (c.rc != TWRC_SUCCESS) {
      // The start finds no such device and asks to be closed.
      EXPECT_EQ(LoadedBridge::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
      EXPECT_EQ(b.condition(), c.cc);
      ASSERT_EQ(b.disable(), TWRC_SUCCESS);
      ASSERT_EQ(b.close(), TWRC_SUCCESS);
      continue;
    }
    EXPECT_EQ(b.receivePage().lastCode(), TWRC_XFERDONE);
    ASSERT_EQ(b.endXfer(), TWRC_SUCCESS);
    ASSERT_EQ(b.reset(), TWRC_SUCCESS);
    ASSERT_EQ(b.disable(), TWRC_SUCCESS);
    ASSERT_EQ(b.close(), TWRC_SUCCESS);
  }
}

TEST(PluginDevice, NoDeviceAtAll) {
  // SANE with no backend configured lists nothing. (The test backend itself cannot be asked
  // for no devices: it crashes with "number_of_devices 0".)
  LoadedBridge b(kSmallFeeder, "", "");
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  EXPECT_EQ(LoadedBridge::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  EXPECT_EQ(b.condition(), TWCC_NODS);
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(b.close(), TWRC_SUCCESS);
}
