// The bridge's TWAIN sessions on the scripted device: states, batches and the pending count.

#include <gtest/gtest.h>

#include "BridgeHarness.h"
#include "platform/foundation/Console.h"
#include "platform/twain/PascalString.h"

using namespace fbtest;
using fb::plist::Dictionary;

// Runs the SANE bridge through whole TWAIN sessions on a scripted device and checks states,
// notices, pending counts and page bytes, along with what the device was asked to do. A test
// passes its settings to Bridge, loads sheets with addPages, then opens, enables, receives a page
// and ends its transfer until the count is 0 or a reset stops the batch; disable and close follow
// in that order. The device's counters, such as inits, starts and cancels, show when SANE is
// really touched. Default page bytes come from pattern() with the seed 31 * sheet + 5, counted
// from 0, so the bytes tell which sheet arrived.
TEST(BridgeSession, IdentityNeverStartsSane) {
  Bridge b;
  TW_IDENTITY id{};
  id.Id = 42;
  ASSERT_EQ(b.call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
  EXPECT_EQ(fb::twain::fromPascal(id.ProductName), "Zelvora SANE Bridge");
  EXPECT_EQ(fb::twain::fromPascal(id.Manufacturer), "Zelvora");
  EXPECT_EQ(fb::twain::fromPascal(id.ProductFamily), "LeafKeeper");
  EXPECT_EQ(id.Id, 42u);
  EXPECT_EQ(id.SupportedGroups, DG_CONTROL | DG_IMAGE);
  EXPECT_EQ(b.sane().inits, 0) << "the manager lists every source at its start";
}

// An empty device setting takes the first device listed, fake:0, while a named one is opened even
// though it comes second. The counters are read between steps to show which TWAIN call starts,
// opens, closes or exits SANE.
TEST(BridgeSession, TheFirstScanStartsSaneAndOpensTheDeviceCloseUndoesBoth) {
  struct Case {
    const char* device;
    const char* opened;
  } cases[] = {{"", "fake:0"}, {"fake:1", "fake:1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened);
    Bridge b(Dictionary{{"Device", c.device}});
    b.sane().deviceList.push_back({"fake:1", "Noname", "Second", "virtual"});
    addPages(b.sane(), 2);
    // An ASSERT that fails in here leaves only the lambda, so the test itself carries on with its
    // next line.
    auto scan = [&b] {
      ASSERT_EQ(b.enable(), TWRC_SUCCESS);
      EXPECT_EQ(b.receivePage().lastCode(), TWRC_XFERDONE);
      ASSERT_EQ(b.endXfer(), TWRC_SUCCESS);
      ASSERT_EQ(b.disable(), TWRC_SUCCESS);
    };
    // The open waits for no device: discovery and open come with the first sheet's start.
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    EXPECT_EQ(b.bridge().state(), 4);
    EXPECT_EQ(b.sane().inits, 0);
    EXPECT_TRUE(b.sane().opened.empty());
    scan();
    EXPECT_EQ(b.sane().opened, std::vector<std::string>{c.opened});
    EXPECT_EQ(b.sane().inits, 1);
    ASSERT_EQ(b.close(), TWRC_SUCCESS);
    EXPECT_EQ(b.bridge().state(), 3);
    EXPECT_EQ(b.sane().closes, 1);
    EXPECT_EQ(b.sane().exits, 1);
    EXPECT_FALSE(b.sane().handleOpen());
    // And again: SANE is started afresh in every session.
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    scan();
    ASSERT_EQ(b.close(), TWRC_SUCCESS);
    EXPECT_EQ(b.sane().inits, 2);
    EXPECT_EQ(b.sane().exits, 2);
    // A session without a Scan leaves SANE alone.
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    ASSERT_EQ(b.close(), TWRC_SUCCESS);
    EXPECT_EQ(b.sane().inits, 2);
    EXPECT_EQ(b.sane().exits, 2);
  }
}

// The first table runs before the source is open. Most rows fail on the order of calls; the
// unsupported capability triplet gets a protocol error, and the open with no identity gets a bad
// value because an open is in sequence there.
TEST(BridgeSession, TripletsOutOfSequenceAreRefused) {
  Bridge b;
  TW_IMAGEINFO info{};
  TW_PENDINGXFERS pending{};
  struct Case {
    TW_UINT32 dg;
    TW_UINT16 dat, msg;
    void* data;
    TW_UINT16 cc;
  } before[] = {
      {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info, TWCC_SEQERROR},
      {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending, TWCC_SEQERROR},
      {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr, TWCC_SEQERROR},
      {DG_CONTROL, DAT_CAPABILITY, MSG_GET, &info, TWCC_BADPROTOCOL},
      {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, nullptr, TWCC_BADVALUE},
  };
  for (const Case& c : before) {
    EXPECT_EQ(b.call(c.dg, c.dat, c.msg, c.data), TWRC_FAILURE);
    EXPECT_EQ(b.condition(), c.cc) << c.dat << "/" << c.msg;
  }
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  EXPECT_EQ(b.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
  EXPECT_EQ(b.condition(), TWCC_SEQERROR);
  EXPECT_EQ(b.disable(), TWRC_FAILURE) << "not enabled";
  // The identity is valid this time, so the refusal can only come from the source being open
  // already.
  EXPECT_EQ(b.call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &b.self), TWRC_FAILURE);
  EXPECT_EQ(b.condition(), TWCC_SEQERROR);
  EXPECT_EQ(b.sane().inits, 0) << "none of these needs the device";
  // The close succeeds, which shows that the refused calls left the source open and in order.
  EXPECT_EQ(b.close(), TWRC_SUCCESS);
}

TEST(BridgeBatch, AFeederBatchEndsWhenTheFeederIsEmpty) {
  Bridge b(Dictionary{{"Source", "Automatic Document Feeder"}, {"Resolution", 200}});
  addPages(b.sane(), 3);
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  // Capturing starts before the enable so that it covers the whole batch; the line about the empty
  // feeder is looked for at the end.
  fb::ConsoleCapture console;
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_XFERREADY});
  EXPECT_EQ(b.bridge().state(), 6);
  // Three sheets are loaded, yet the count is 1: it says that another page follows, not how many.
  EXPECT_EQ(b.pendingCount(), 1);
  std::vector<TW_UINT16> counts;
  for (int page = 0; page < 3; ++page) {
    Received r = b.receivePage();
    EXPECT_EQ(r.infoCode, TWRC_SUCCESS);
    EXPECT_EQ(r.info.ImageWidth, 16);
    EXPECT_EQ(r.info.ImageLength, 12);
    EXPECT_EQ(r.info.BitsPerPixel, 8);
    EXPECT_EQ(r.info.PixelType, TWPT_GRAY);
    EXPECT_EQ(r.info.XResolution.Whole, 200);
    EXPECT_EQ(r.info.YResolution.Whole, 200);
    EXPECT_EQ(r.lastCode(), TWRC_XFERDONE);
    EXPECT_FALSE(r.wroteOutsideTheStrip);
    // The seeds are 5, 36 and 67 for the three sheets, so a repeated or skipped sheet would not
    // match.
    EXPECT_EQ(r.bytes, pattern(16 * 12, static_cast<std::uint8_t>(31 * page + 5)));
    EXPECT_EQ(b.bridge().state(), 7);
    TW_UINT16 count = 0xEEEE;
    ASSERT_EQ(b.endXfer(&count), TWRC_SUCCESS);
    counts.push_back(count);
  }
  // The first two ends find another sheet; the third finds the feeder empty and gives 0, which
  // takes the source to state 5.
  EXPECT_EQ(counts, (std::vector<TW_UINT16>{1, 1, 0}));
  EXPECT_EQ(b.bridge().state(), 5);
  EXPECT_TRUE(console.contains("the feeder is empty after 3 pages"));
  EXPECT_TRUE(RecordingUi::told.empty()) << "an empty feeder at the end is no fault";
  // One cancel for the whole batch: ending a single page does not cancel the device.
  EXPECT_EQ(b.sane().cancels, 1);
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(b.close(), TWRC_SUCCESS);
}

TEST(BridgeBatch, HowManySheetsOneScanTakes) {
  struct Case {
    const char* source;
    int limit;
    int sheets;
    int pages;
  } cases[] = {
      {"Flatbed", 0, 3, 1},                    // a flatbed scans one page per Scan
      {"", 0, 3, 1},                           // the device's own source: a flatbed here
      {"Automatic Document Feeder", 2, 5, 2},  // the page limit
      {"ADF Duplex", 0, 4, 4},                 // both sides until the feeder is empty
      {"Automatic Document Feeder", 0, 0, 0},  // an empty feeder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " limit " + std::to_string(c.limit));
    Bridge b(Dictionary{{"Source", c.source}, {"PageLimit", c.limit}});
    addPages(b.sane(), c.sheets);
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    if (c.sheets == 0) {
      // The start fails on the bridge's thread: the close request, then why.
      EXPECT_EQ(b.enable(), TWRC_SUCCESS);
      EXPECT_EQ(Bridge::notified(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
      EXPECT_EQ(b.condition(), TWCC_NOMEDIA);
      EXPECT_EQ(b.bridge().state(), 5);
      ASSERT_EQ(RecordingUi::told.size(), 1u);
      EXPECT_EQ(RecordingUi::told[0], "Zelvora SANE Bridge: The document feeder is empty.");
      EXPECT_EQ(b.disable(), TWRC_SUCCESS);
      continue;
    }
    ASSERT_EQ(b.enable(), TWRC_SUCCESS);
    int pages = 0;
    TW_UINT16 count = 1;
    // The bound of 10 stops the loop if the count never reaches 0.
    while (count != 0 && pages < 10) {
      EXPECT_EQ(b.receivePage().lastCode(), TWRC_XFERDONE);
      ++pages;
      ASSERT_EQ(b.endXfer(&count), TWRC_SUCCESS);
    }
    EXPECT_EQ(pages, c.pages);
    // When sheets remain, starts equal pages: the flatbed starts once for 3 sheets, and the limit
    // of 2 starts twice for 5. When the feeder runs dry, one more start finds it empty, so 4
    // duplex pages take 5.
    EXPECT_EQ(b.sane().starts, c.pages + (c.pages < c.sheets ? 0 : 1))
        << "no sheet is fed beyond what the Scan takes";
    EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  }
}

TEST(BridgeBatch, ImageInformationFollowsTheFrames) {
  struct Case {
    SANE_Frame format;
    int depth;
    TW_INT16 pixelType, samples, bitsPerSample, bitsPerPixel;
    // Bytes per row for 20 pixels: 1 bit each needs 20 / 8 rounded up to 3, gray 20, and RGB 60.
    // Frames of 16 bits have the same sizes as those of 8 because samples are delivered as 8 bits.
    std::size_t line;
  } cases[] = {
      {SANE_FRAME_GRAY, 1, TWPT_BW, 1, 1, 1, 3},     {SANE_FRAME_GRAY, 8, TWPT_GRAY, 1, 8, 8, 20},
      {SANE_FRAME_GRAY, 16, TWPT_GRAY, 1, 8, 8, 20}, {SANE_FRAME_RGB, 8, TWPT_RGB, 3, 8, 24, 60},
      {SANE_FRAME_RGB, 16, TWPT_RGB, 3, 8, 24, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + "/" + std::to_string(c.depth));
    Bridge b(Dictionary{{"Resolution", 300.5}});
    // The resolution option is made fixed-point with a range that has no step, so the device can
    // take 300.5 as it is. That gives 300 whole and 0.5 * 65536 = 32768 in the checks below.
    b.sane().option("resolution")->d.type = SANE_TYPE_FIXED;
    b.sane().option("resolution")->range = SANE_Range{SANE_FIX(50), SANE_FIX(1200), 0};
    addPages(b.sane(), 1, 20, 9, c.format, c.depth);
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    ASSERT_EQ(b.enable(), TWRC_SUCCESS);
    Received r = b.receivePage();
    EXPECT_EQ(r.info.PixelType, c.pixelType);
    EXPECT_EQ(r.info.SamplesPerPixel, c.samples);
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(r.info.BitsPerSample[i], i < c.samples ? c.bitsPerSample : 0);
    EXPECT_EQ(r.info.BitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(r.info.Planar, 0);
    EXPECT_EQ(r.info.Compression, TWCP_NONE);
    EXPECT_EQ(r.info.XResolution.Whole, 300);
    EXPECT_EQ(r.info.XResolution.Frac, 32768);
    EXPECT_EQ(r.bytes.size(), c.line * 9);
    ASSERT_FALSE(r.strips.empty());
    EXPECT_EQ(r.strips[0].BytesPerRow, c.line);
    EXPECT_EQ(r.strips[0].Columns, 20u);
  }
}

// The page is 16 bytes by 12 rows. A buffer of 80 bytes holds 5 rows, giving 5, 5 and 2; 95 bytes
// hold no more, as a strip carries whole rows only. 192 bytes take the page in one strip, and 16
// bytes take it row by row.
TEST(BridgeBatch, StripsNeverPassTheProgramsBuffer) {
  struct Case {
    std::uint32_t length;
    std::vector<TW_UINT32> rows;
  } cases[] = {{16 * 5, {5, 5, 2}},
               {16 * 5 + 15, {5, 5, 2}},
               {16 * 12, {12}},
               {16, std::vector<TW_UINT32>(12, 1)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Bridge b;
    addPages(b.sane(), 1);
    ASSERT_EQ(b.open(), TWRC_SUCCESS);
    ASSERT_EQ(b.enable(), TWRC_SUCCESS);
    Received r = b.receivePage(c.length);
    EXPECT_FALSE(r.wroteOutsideTheStrip);
    std::vector<TW_UINT32> rows, offsets;
    TW_UINT32 y = 0;
    for (const auto& s : r.strips) {
      rows.push_back(s.Rows);
      // Offsets must join up: each strip starts at the row where the one before it ended.
      EXPECT_EQ(s.YOffset, y);
      EXPECT_EQ(s.BytesWritten, s.Rows * 16);
      y += s.Rows;
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(r.bytes, pattern(16 * 12, 5));
  }
  Bridge b;
  addPages(b.sane(), 1);
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  // One byte less than a row, so no strip can be filled and the transfer fails instead of writing
  // part of a row.
  Received tiny = b.receivePage(15);
  EXPECT_EQ(tiny.lastCode(), TWRC_FAILURE) << "not even one row fits";
  EXPECT_EQ(b.condition(), TWCC_BADVALUE);
}

TEST(BridgeBatch, ResetAndDisableCancelTheDevice) {
  Bridge b(Dictionary{{"Source", "Automatic Document Feeder"}});
  addPages(b.sane(), 5);
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  b.receivePage();
  TW_UINT16 count = 0;
  ASSERT_EQ(b.endXfer(&count), TWRC_SUCCESS);
  ASSERT_EQ(count, 1);
  // Taken just before the reset, so the check counts only the cancel that the reset itself causes.
  const int cancels = b.sane().cancels;
  ASSERT_EQ(b.reset(), TWRC_SUCCESS);
  EXPECT_EQ(b.sane().cancels, cancels + 1);
  EXPECT_EQ(b.bridge().state(), 5);
  EXPECT_EQ(b.pendingCount(), 0);
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  // The next Scan goes on with the sheets left in the feeder.
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  // The seed is 67, the third sheet's. Ending the first page had already fed the second, and the
  // reset gave that one up.
  EXPECT_EQ(b.receivePage().bytes, pattern(16 * 12, 31 * 2 + 5));
  EXPECT_EQ(b.close(), TWRC_FAILURE) << "still enabled";
  EXPECT_EQ(b.reset(), TWRC_FAILURE) << "a page in transfer is ended first";
  EXPECT_EQ(b.condition(), TWCC_SEQERROR);
  // The page in transfer must be ended before the reset is accepted, then the disable, then the
  // close.
  ASSERT_EQ(b.endXfer(), TWRC_SUCCESS);
  ASSERT_EQ(b.reset(), TWRC_SUCCESS);
  EXPECT_EQ(b.disable(), TWRC_SUCCESS);
  EXPECT_EQ(b.close(), TWRC_SUCCESS);
  EXPECT_FALSE(b.sane().handleOpen());
}

TEST(BridgeBatch, APageSkippedWithEndXferIsReadAndTheFeederGoesOn) {
  Bridge b(Dictionary{{"Source", "Automatic Document Feeder"}});
  addPages(b.sane(), 3);
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  TW_UINT16 count = 0;
  ASSERT_EQ(b.endXfer(&count), TWRC_SUCCESS);  // page 1 never transferred
  EXPECT_EQ(count, 1);
  // The seed 36 is the second sheet's, so no bytes of the skipped page are left over in the next
  // transfer.
  EXPECT_EQ(b.receivePage().bytes, pattern(16 * 12, 31 + 5)) << "page 2 is next";
}

TEST(BridgeBatch, SettingsAreAppliedAtEveryEnable) {
  Bridge b(Dictionary{{"Mode", "Color"}, {"Resolution", 300}, {"PaperSize", "A4"}});
  addPages(b.sane(), 2);
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  EXPECT_EQ(b.sane().textValue("mode"), "Color");
  EXPECT_EQ(b.sane().numberValue("resolution"), 300);
  // A4 is 297 mm high, and the bottom edge of the scan area is set in millimetres.
  EXPECT_NEAR(*b.sane().numberValue("br-y"), 297, 1e-3);
  b.receivePage();
  b.endXfer();
  ASSERT_EQ(b.disable(), TWRC_SUCCESS);
  // The settings change while the source is open but disabled; the next enable picks them up
  // without a close and a new open.
  b.setDefaults(Dictionary{{"Mode", "Lineart"}, {"Resolution", 150}});
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  EXPECT_EQ(b.sane().textValue("mode"), "Lineart");
  EXPECT_EQ(b.sane().numberValue("resolution"), 150);
}

TEST(BridgeBatch, ADeviceChosenInTheSettingsTakesOverAtTheNextEnable) {
  Bridge b;
  b.sane().deviceList.push_back({"fake:1", "Noname", "Second", "virtual"});
  addPages(b.sane(), 2);
  ASSERT_EQ(b.open(), TWRC_SUCCESS);
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  EXPECT_EQ(b.receivePage().lastCode(), TWRC_XFERDONE);
  ASSERT_EQ(b.endXfer(), TWRC_SUCCESS);
  ASSERT_EQ(b.disable(), TWRC_SUCCESS);
  b.setDefaults(Dictionary{{"Device", "fake:1"}});
  ASSERT_EQ(b.enable(), TWRC_SUCCESS);
  // The list keeps the order of opening: fake:0 for the first enable, fake:1 for the second. The
  // single close is the first device's, given up for the new one.
  EXPECT_EQ(b.sane().opened, (std::vector<std::string>{"fake:0", "fake:1"}));
  EXPECT_EQ(b.sane().closes, 1);
}
