// The manager with the real virtual feeder bundle, copied into a private sources folder: the
// whole road of a Scan and of a Setup, as the application drives it.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "DsmFixture.h"

namespace dsmtest {
namespace {

namespace fs = std::filesystem;
using fb::twain::fromPascal;

// At 16 rows to a strip, a page of 70 rows needs at least five transfers, the last of them
// shorter, so the scan test also covers an incomplete strip.
constexpr const char* kBundle = "Zelvora Virtual Feeder.ds";
constexpr int kWidth = 50;
constexpr int kLength = 70;
constexpr int kRowsPerStrip = 16;

// Settings are changed only in the copy inside the test's own folder, so no test alters the built
// bundle or another test's settings.
class ManagerVirtualFeeder : public DsmTest {
 protected:
  void SetUp() override {
    // The base fixture goes first because the bundle is copied into its sources folder, and the
    // settings can be merged only once the copy is there.
    DsmTest::SetUp();
    fbtest::copyFeederInto(sources_, kBundle);
    // PixelType 1 is gray, which gives the 8 bits per pixel that the scan test asserts.
    settings({{"PageCount", 2},
              {"PixelType", 1},
              {"ImageWidth", kWidth},
              {"ImageLength", kLength},
              {"RowsPerStrip", kRowsPerStrip}});
  }

  // Sets keys of the copy's "Default" settings, keeping the others.
  void settings(const fb::plist::Dictionary& values) {
    fbtest::mergeSourceDefaults(sources_ + "/" + kBundle, values);
  }

  // Opens the manager, registers the callback and opens the only source, using the id that
  // MSG_GETFIRST filled in. It checks with EXPECT because the ASSERT macros cannot be used in a
  // function that returns a value.
  TW_IDENTITY openFeeder() {
    EXPECT_EQ(openManager(), TWRC_SUCCESS);
    EXPECT_EQ(registerCallback(), TWRC_SUCCESS);
    TW_IDENTITY id{};
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_SUCCESS);
    EXPECT_EQ(openSource(id), TWRC_SUCCESS);
    return id;
  }

  std::vector<TW_UINT16> deliveredMessages() {
    std::vector<TW_UINT16> out;
    for (const Delivery& d : deliveries()) out.push_back(d.msg);
    return out;
  }
};

TEST_F(ManagerVirtualFeeder, IsListedUnderItsOwnNames) {
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  TW_IDENTITY id{};
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_SUCCESS);
  EXPECT_EQ(fromPascal(id.ProductName), "Zelvora Virtual Feeder");
  EXPECT_EQ(fromPascal(id.Manufacturer), "Zelvora");
  EXPECT_EQ(fromPascal(id.ProductFamily), "LeafKeeper");
  EXPECT_EQ(id.Id, 2u);
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_ENDOFLIST);
}

TEST_F(ManagerVirtualFeeder, ScansTwoPagesByMemoryTransfer) {
  TW_IDENTITY source = openFeeder();
  TW_USERINTERFACE ui{};
  ASSERT_EQ(call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_TRUE(deliveries().empty()) << "delivered inside the enable";
  // Notifications arrive through the run loop, never from inside the call that caused them. Once
  // MSG_XFERREADY is delivered the source is in state 6.
  loop_.runUntilIdle();
  ASSERT_EQ(deliveredMessages(), (std::vector<TW_UINT16>{MSG_XFERREADY}));
  EXPECT_EQ(deliveries()[0].originId, source.Id);
  EXPECT_EQ(fb::dsm::twainState(source.Id), 6);

  std::vector<std::vector<std::uint8_t>> pages;
  // Starts at 1 only to enter the loop; after that the count returned by MSG_ENDXFER decides
  // whether another page follows.
  TW_UINT16 pending = 1;
  while (pending != 0) {
    TW_IMAGEINFO info{};
    ASSERT_EQ(call(&source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    ASSERT_EQ(info.ImageWidth, kWidth);
    ASSERT_EQ(info.ImageLength, kLength);
    ASSERT_EQ(info.BitsPerPixel, 8);
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(call(&source, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);

    // Room for a whole page of 3500 bytes, far more than one strip needs, so the strip size is set
    // by the source's rows and not by this buffer.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kWidth) * kLength);
    std::vector<std::uint8_t> page;
    TW_UINT32 nextRow = 0;
    TW_UINT16 rc;
    // TWRC_SUCCESS means that more strips follow. TWRC_XFERDONE comes together with the last
    // strip, so its rows are still checked and added before the loop ends.
    do {
      TW_IMAGEMEMXFER xfer{};
      // The flags say that the application owns the memory and that TheMem is a plain pointer, not
      // a handle to be locked.
      xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      xfer.Memory.Length = static_cast<TW_UINT32>(buffer.size());
      xfer.Memory.TheMem = buffer.data();
      rc = call(&source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
      ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << rc;
      EXPECT_EQ(fb::dsm::twainState(source.Id), 7);
      EXPECT_EQ(xfer.YOffset, nextRow);
      EXPECT_LE(xfer.Rows, static_cast<TW_UINT32>(kRowsPerStrip));
      EXPECT_EQ(xfer.BytesWritten, xfer.Rows * xfer.BytesPerRow);
      // Rows lie BytesPerRow apart, but only the first kWidth bytes of each are pixels. Leaving
      // out any padding makes the comparison of the two pages depend on the image alone.
      for (TW_UINT32 r = 0; r < xfer.Rows; ++r)
        page.insert(page.end(), buffer.begin() + r * xfer.BytesPerRow,
                    buffer.begin() + r * xfer.BytesPerRow + kWidth);
      nextRow += xfer.Rows;
    } while (rc == TWRC_SUCCESS);
    EXPECT_EQ(nextRow, static_cast<TW_UINT32>(kLength));
    pages.push_back(std::move(page));

    TW_PENDINGXFERS done{};
    ASSERT_EQ(call(&source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &done), TWRC_SUCCESS);
    // The page has already been stored, so the expected count is 1 after the first page and 0
    // after the second. The state goes back to 6 while a page is waiting and to 5 when none is
    // left.
    EXPECT_EQ(done.Count, 2 - pages.size());
    pending = done.Count;
    EXPECT_EQ(fb::dsm::twainState(source.Id), pending ? 6 : 5);
  }
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0], pages[1]) << "each page shows its own number";

  ASSERT_EQ(call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_EQ(fb::dsm::twainState(source.Id), 4);
  ASSERT_EQ(closeSource(source), TWRC_SUCCESS);
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
  EXPECT_EQ(fb::dsm::twainState(), 2);
  // The second page is announced by the pending count alone, so one MSG_XFERREADY serves the whole
  // batch.
  EXPECT_EQ(deliveredMessages(), (std::vector<TW_UINT16>{MSG_XFERREADY}));
}

TEST_F(ManagerVirtualFeeder, SetupEndsWithACloseNotification) {
  TW_IDENTITY source = openFeeder();
  // Asks for the source's own window, not modal and without a parent.
  TW_USERINTERFACE ui{1, 0, nullptr};
  ASSERT_EQ(call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui), TWRC_SUCCESS);
  loop_.runUntilIdle();
  ASSERT_EQ(deliveredMessages(), (std::vector<TW_UINT16>{MSG_CLOSEDSOK}));
  TW_USERINTERFACE none{};
  // The close notification does not disable the source by itself. The application still has to
  // send MSG_DISABLEDS before it closes the source.
  EXPECT_EQ(call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &none), TWRC_SUCCESS);
  EXPECT_EQ(closeSource(source), TWRC_SUCCESS);
}

TEST_F(ManagerVirtualFeeder, TheSourcesOwnRefusalsComeThroughWithItsStatus) {
  TW_IDENTITY source = openFeeder();
  // Transfer triplets before any scan: the feeder judges the sequence itself.
  TW_IMAGEINFO info{};
  EXPECT_EQ(call(&source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
  // The refusal came from the source, so the manager records no condition of its own. The reason
  // has to be asked of the source, through DAT_STATUS.
  EXPECT_EQ(managerCondition(), TWCC_SUCCESS);
  TW_STATUS status{};
  ASSERT_EQ(call(&source, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
  EXPECT_EQ(status.ConditionCode, TWCC_SEQERROR);
  EXPECT_EQ(closeSource(source), TWRC_SUCCESS);
}

TEST_F(ManagerVirtualFeeder, ARefusedOpenLeavesItClosed) {
  settings({{"RefuseOpen", true}});
  ASSERT_EQ(openManager(), TWRC_SUCCESS);
  // A blank record asks for the default, here the only source. Its id stays unknown after the
  // refusal, hence the literal 2 below.
  TW_IDENTITY source{};
  EXPECT_EQ(openSource(source), TWRC_FAILURE);
  EXPECT_EQ(fb::dsm::twainState(2), 3);
  // The manager stays open across this change, so the second open succeeds only if the feeder
  // reads the setting again.
  settings({{"RefuseOpen", false}});
  EXPECT_EQ(openSource(source), TWRC_SUCCESS);
  EXPECT_EQ(closeSource(source), TWRC_SUCCESS);
}

}  // namespace
}  // namespace dsmtest
