/*
 * Loads the feeder with settings that make it misbehave on purpose and checks what a scanning
 * program would then see. A typical run opens the source, enables it, receives a page strip by
 * strip and ends the transfer, which reports how many pages are still pending. The received rows
 * are compared with expectedRows() for the same page number, so lost, repeated or shifted rows
 * show up. Refused operations are followed by further calls to prove which state the source was
 * left in.
 */
#include <gtest/gtest.h>

#include "PluginHarness.h"

using namespace fbtest;
using fb::plist::Dictionary;

namespace {

// Grey pages of 64 by 50 in strips of 16 rows, so an undisturbed page arrives as 16, 16, 16 and 2.
// PageCount is left out and the source then supplies three pages.
Dictionary pages(Dictionary extra) {
  Dictionary d{{"PixelType", 1}, {"ImageWidth", 64}, {"ImageLength", 50}, {"RowsPerStrip", 16}};
  // Entries in extra are applied last and so override the basic ones, PixelType for example.
  for (auto& [k, v] : extra) d[k] = v;
  return d;
}

struct Scan {
  std::vector<ReceivedPage> pages;
  std::vector<TW_UINT16> counts;  // after each MSG_ENDXFER
};

// Every page the way the program takes them: strips until the source stops, then MSG_ENDXFER.
Scan scanAll(LoadedFeeder& f) {
  Scan scan;
  EXPECT_EQ(f.open(), TWRC_SUCCESS);
  EXPECT_EQ(f.enable(), TWRC_SUCCESS);
  // The limit ends the loop if a faulty count never reaches zero.
  for (int guard = 0; guard < 20; ++guard) {
    scan.pages.push_back(f.receivePage());
    TW_UINT16 count = 0;
    EXPECT_EQ(f.endXfer(&count), TWRC_SUCCESS);
    scan.counts.push_back(count);
    // A count of zero means that no page is waiting, and the source can be disabled.
    if (count == 0) break;
  }
  EXPECT_EQ(f.disable(), TWRC_SUCCESS);
  EXPECT_EQ(f.close(), TWRC_SUCCESS);
  return scan;
}

// Includes calls that delivered nothing, so a page that was broken off ends in 0.
std::vector<TW_UINT32> stripRows(const ReceivedPage& p) {
  std::vector<TW_UINT32> rows;
  for (const auto& s : p.strips) rows.push_back(s.Rows);
  return rows;
}

}  // namespace

TEST(PluginFault, ACancelledPageStopsHalfwayAndTheBatchGoesOn) {
  LoadedFeeder f(pages({{"CancelPage", 2}}));
  Scan scan = scanAll(f);
  ASSERT_EQ(scan.pages.size(), 3u);
  EXPECT_EQ(scan.counts, (std::vector<TW_UINT16>{2, 1, 0}));
  EXPECT_EQ(scan.pages[0].lastCode(), TWRC_XFERDONE);
  const ReceivedPage& cancelled = scan.pages[1];
  EXPECT_EQ(cancelled.codes, (std::vector<TW_UINT16>{TWRC_SUCCESS, TWRC_SUCCESS, TWRC_CANCEL}));
  // Half of 50 rows is 25: a full strip, the 9 rows left, then the call that reports the cancel
  // and carries no rows.
  EXPECT_EQ(stripRows(cancelled), (std::vector<TW_UINT32>{16, 9, 0}));
  EXPECT_EQ(cancelled.strips.back().BytesWritten, 0u);
  EXPECT_EQ(cancelled.rows, expectedRows(geometryOf(cancelled.info), 2, 0, 25));
  // Page 3 arrives complete, so the cancelled page did not disturb the numbering.
  EXPECT_EQ(scan.pages[2].rows, expectedRows(geometryOf(scan.pages[2].info), 3));
}

TEST(PluginFault, AFailingPageStopsAfterItsRows) {
  struct Case {
    const char* name;
    // May exceed the 50 rows of the page. With 80 all rows are delivered, yet the page still ends
    // in a failure where the transfer would otherwise be done.
    int failAfterRows;
    std::vector<TW_UINT32> strips;
  } cases[] = {
      {"before any row", 0, {0}},
      {"within a strip", 20, {16, 4, 0}},
      {"on a strip boundary", 32, {16, 16, 0}},
      {"after the last row", 80, {16, 16, 16, 2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedFeeder f(pages({{"FailPage", 2}, {"FailAfterRows", c.failAfterRows}}));
    ASSERT_EQ(f.open(), TWRC_SUCCESS);
    ASSERT_EQ(f.enable(), TWRC_SUCCESS);
    EXPECT_EQ(f.receivePage().lastCode(), TWRC_XFERDONE);
    ASSERT_EQ(f.endXfer(), TWRC_SUCCESS);
    ReceivedPage failing = f.receivePage();
    EXPECT_EQ(stripRows(failing), c.strips);
    EXPECT_EQ(failing.lastCode(), TWRC_FAILURE);
    EXPECT_EQ(f.condition(), TWCC_PAPERJAM);
    // Rows handed over before the failure must be the right ones, up to the length of the page.
    std::int64_t delivered = std::min(c.failAfterRows, 50);
    EXPECT_EQ(failing.rows, expectedRows(geometryOf(failing.info), 2, 0, delivered));
    TW_UINT16 count = 0;
    ASSERT_EQ(f.endXfer(&count), TWRC_SUCCESS);
    // Ending the transfer uses up the failed page; the third is still waiting.
    EXPECT_EQ(count, 1);
    ReceivedPage next = f.receivePage();
    EXPECT_EQ(next.lastCode(), TWRC_XFERDONE);
    EXPECT_EQ(next.rows, expectedRows(geometryOf(next.info), 3));
  }
}

TEST(PluginFault, ZeroRowStripsComeBetweenRealStrips) {
  LoadedFeeder f(pages({{"ZeroRowStrips", true}, {"PageCount", 1}}));
  Scan scan = scanAll(f);
  const ReceivedPage& p = scan.pages.at(0);
  // An empty strip follows each real one except the last, which itself carries the end of the
  // transfer.
  EXPECT_EQ(stripRows(p), (std::vector<TW_UINT32>{16, 0, 16, 0, 16, 0, 2}));
  EXPECT_EQ(p.codes.back(), TWRC_XFERDONE);
  for (std::size_t i = 1; i < p.strips.size(); i += 2) {
    EXPECT_EQ(p.codes[i], TWRC_SUCCESS);
    EXPECT_EQ(p.strips[i].BytesWritten, 0u);
    // An empty strip stands where the next real one will begin: after rows 0 to 15 its offset is
    // 16.
    EXPECT_EQ(p.strips[i].YOffset, p.strips[i - 1].YOffset + p.strips[i - 1].Rows);
  }
  EXPECT_EQ(p.rows, expectedRows(geometryOf(p.info), 1));
  EXPECT_FALSE(p.wroteOutsideTheStrip);
}

TEST(PluginFault, ExtraRowsGoBeyondTheStatedLength) {
  LoadedFeeder f(pages({{"ExtraRows", 7}, {"PageCount", 1}}));
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  ASSERT_EQ(f.enable(), TWRC_SUCCESS);
  // The program's buffer holds ImageLength rows; the extra rows still come in strips that fit.
  ReceivedPage p = f.receivePage();
  // The stated length stays at 50 although 57 rows will come.
  EXPECT_EQ(p.info.ImageLength, 50);
  // The surplus joins the last strip: 2 + 7 = 9 rows.
  EXPECT_EQ(stripRows(p), (std::vector<TW_UINT32>{16, 16, 16, 9}));
  EXPECT_EQ(p.lastCode(), TWRC_XFERDONE);
  ASSERT_EQ(p.rows.size(), 57u);
  auto g = geometryOf(p.info);
  EXPECT_EQ(std::vector(p.rows.begin(), p.rows.begin() + 50), expectedRows(g, 1));
  // Rows 50 to 56 are the overrun, compared with the rows expected past the end of the page.
  EXPECT_EQ(std::vector(p.rows.begin() + 50, p.rows.end()), expectedRows(g, 1, 50, 57));
  EXPECT_NE(p.rows[50], p.rows[49]);
  EXPECT_FALSE(p.wroteOutsideTheStrip);
}

TEST(PluginFault, RowPaddingIsReportedAndFilledWithGarbage) {
  for (int pixelType : {0, 1, 2}) {
    SCOPED_TRACE("pixel type " + std::to_string(pixelType));
    LoadedFeeder f(pages({{"RowPadding", 5}, {"PageCount", 1}, {"PixelType", pixelType}}));
    ASSERT_EQ(f.open(), TWRC_SUCCESS);
    ASSERT_EQ(f.enable(), TWRC_SUCCESS);
    ReceivedPage p = f.receivePage();
    const auto line = static_cast<TW_UINT32>(p.bytesPerLine());
    for (const auto& s : p.strips) {
      // Padding counts towards the row size: 64 pixels take 8, 64 or 192 bytes, reported here as
      // 13, 69 or 197.
      EXPECT_EQ(s.BytesPerRow, line + 5);
      EXPECT_EQ(s.BytesWritten, s.Rows * (line + 5));
    }
    for (const auto& pad : p.padding) ASSERT_EQ(pad, std::vector<std::uint8_t>(5, 0xA5));
    // The harness splits each row into pixels and padding, so the pixels must match those of an
    // unpadded page.
    EXPECT_EQ(p.rows, expectedRows(geometryOf(p.info), 1));
    EXPECT_EQ(p.lastCode(), TWRC_XFERDONE);
    EXPECT_FALSE(p.wroteOutsideTheStrip);
  }
}

TEST(PluginFault, RefusalsLeaveTheSourceWhereItWas) {
  {
    LoadedFeeder f(pages({{"RefuseOpen", true}}));
    EXPECT_EQ(f.open(), TWRC_FAILURE);
    EXPECT_EQ(f.condition(), TWCC_CHECKDEVICEONLINE);
    EXPECT_EQ(f.close(), TWRC_FAILURE) << "still closed";
    // Replaces the settings file while the feeder stays loaded; the next open succeeds because the
    // refusal is gone from the file.
    ASSERT_TRUE(fb::plist::writeDictionaryFile(f.settingsPath(), {{"Default", pages({})}}));
    EXPECT_EQ(f.open(), TWRC_SUCCESS) << "read again at the next open";
  }
  struct Case {
    const char* key;
    // Says which of the two ways to enable is refused; the other one is then tried.
    bool uiOnly;
  } cases[] = {{"RefuseEnable", false}, {"RefuseEnableUIOnly", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    LoadedFeeder f(pages({{c.key, true}}));
    ASSERT_EQ(f.open(), TWRC_SUCCESS);
    EXPECT_EQ(c.uiOnly ? f.enableUiOnly() : f.enable(), TWRC_FAILURE);
    EXPECT_EQ(f.condition(), TWCC_OPERATIONERROR);
    // A refused enable must not send the program any message.
    EXPECT_TRUE(notifications().empty());
    // The other enable still works, and the source closes.
    EXPECT_EQ(c.uiOnly ? f.enable() : f.enableUiOnly(), TWRC_SUCCESS);
    // In this case the second enable was the scanning one, so pages are pending and have to be
    // discarded before the source can be disabled.
    if (c.uiOnly) {
      EXPECT_EQ(f.reset(), TWRC_SUCCESS);
    }
    EXPECT_EQ(f.disable(), TWRC_SUCCESS);
    EXPECT_EQ(f.close(), TWRC_SUCCESS);
  }
}

TEST(PluginFault, AnEmptyFeederRefusesToScan) {
  LoadedFeeder f(pages({{"PageCount", 0}}));
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  // Zero is accepted as a page count, so opening works and the lack of paper shows up when the
  // scan is started.
  EXPECT_EQ(f.enable(), TWRC_FAILURE);
  EXPECT_EQ(f.condition(), TWCC_NOMEDIA);
  EXPECT_TRUE(notifications().empty());
  EXPECT_EQ(f.close(), TWRC_SUCCESS);
}

TEST(PluginFault, AbsurdSettingsAreRefusedWithAMessage) {
  // Has to be in place before the settings are read, since the refusals are written to standard
  // error.
  StderrCapture err;
  LoadedFeeder f(Dictionary{{"ImageWidth", -5},
                            {"ImageLength", 999999999},
                            {"PageCount", "lots"},
                            {"RowsPerStrip", -2},
                            {"XResolution", 300}});
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  ASSERT_EQ(f.enable(), TWRC_SUCCESS);
  // "lots" is no number, so the default of three pages applies. Refused values fall back one by
  // one, and the width and length below return to their defaults in the same way.
  EXPECT_EQ(f.pendingCount(), 3);
  TW_IMAGEINFO info{};
  ASSERT_EQ(f.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(info.ImageWidth, 2480);
  EXPECT_EQ(info.ImageLength, 3508);
  std::string text = err.text();
  // The message must name each refused key, so that the user can find it in the settings.
  for (const char* key : {"ImageWidth", "ImageLength", "PageCount", "RowsPerStrip"})
    EXPECT_NE(text.find(key), std::string::npos) << key << " in: " << text;
}
