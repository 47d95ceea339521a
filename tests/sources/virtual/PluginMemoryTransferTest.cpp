/*
 * Checks buffered memory transfer, from the transfer-ready message through strips of rows to the
 * pending count. Most tests set a small page, let receivePage collect its strips and compare the
 * rows with expectedRows for the geometry the source reported. Strip heights follow from two
 * limits, the rows per strip in the settings and the whole rows that fit the buffer. The list
 * behind notifications() is shared by the process and emptied when a LoadedFeeder is built, so
 * counts start at 0 for each feeder.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PluginHarness.h"

using namespace fbtest;
using fb::plist::Dictionary;
using fb::virtualfeeder::bytesPerLine;
using fb::virtualfeeder::PixelType;

TEST(PluginMemoryTransfer, ThreePagesArriveInStripsAsTheProgramReadsThem) {
  // A width of 203 is no multiple of 8, so one-bit rows end in a partly used byte: 26 bytes a row,
  // against 203 for grey and 609 for colour.
  struct Case {
    int pixelType;
    int samples, bitsPerSample, bitsPerPixel;
  } cases[] = {{0, 1, 1, 1}, {1, 1, 8, 8}, {2, 3, 8, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE("pixel type " + std::to_string(c.pixelType));
    LoadedFeeder f(Dictionary{{"PixelType", c.pixelType},
                              {"ImageWidth", 203},
                              {"ImageLength", 157},
                              {"RowsPerStrip", 40},
                              {"XResolution", 300.5},
                              {"YResolution", 150}});
    ASSERT_EQ(f.open(), TWRC_SUCCESS);
    ASSERT_EQ(f.enable(), TWRC_SUCCESS);
    ASSERT_EQ(notifications().size(), 1u);
    // A reference into the shared list, so it must not be used after the list changes.
    const Notification& n = notifications()[0];
    EXPECT_EQ(n.msg, MSG_XFERREADY);
    EXPECT_EQ(n.dg, DG_CONTROL);
    EXPECT_EQ(n.dat, DAT_NULL);
    EXPECT_TRUE(n.nullData);
    EXPECT_EQ(n.origin.Id, f.self.Id) << "from the source's own identity";
    EXPECT_EQ(n.dest.Id, f.app.Id) << "to the application that opened it";

    std::vector<std::vector<std::vector<std::uint8_t>>> pages;
    for (int number = 1; number <= 3; ++number) {
      ReceivedPage page = f.receivePage();
      const TW_IMAGEINFO& info = page.info;
      EXPECT_EQ(page.infoCode, TWRC_SUCCESS);
      EXPECT_EQ(info.ImageWidth, 203);
      EXPECT_EQ(info.ImageLength, 157);
      EXPECT_EQ(info.SamplesPerPixel, c.samples);
      EXPECT_EQ(info.BitsPerSample[0], c.bitsPerSample);
      EXPECT_EQ(info.BitsPerSample[c.samples - 1], c.bitsPerSample);
      // The entry after the last sample must be 0: index 1 for one sample, index 3 for colour.
      EXPECT_EQ(info.BitsPerSample[c.samples], 0);
      EXPECT_EQ(info.BitsPerPixel, c.bitsPerPixel);
      EXPECT_EQ(info.PixelType, c.pixelType);
      EXPECT_EQ(info.Planar, 0);
      EXPECT_EQ(info.Compression, TWCP_NONE);
      EXPECT_EQ(info.XResolution.Whole, 300);
      // 300.5 is stored as Whole 300 plus 32768 / 65536.
      EXPECT_EQ(info.XResolution.Frac, 32768);
      EXPECT_EQ(info.YResolution.Whole, 150);
      EXPECT_EQ(info.YResolution.Frac, 0);

      const auto line = static_cast<TW_UINT32>(bytesPerLine(PixelType(c.pixelType), 203));
      // 157 rows at 40 per strip make 40, 40, 40 and 37.
      ASSERT_EQ(page.strips.size(), 4u);
      TW_UINT32 y = 0;
      for (std::size_t i = 0; i < page.strips.size(); ++i) {
        const TW_IMAGEMEMXFER& s = page.strips[i];
        EXPECT_EQ(s.YOffset, y) << "strip " << i;
        EXPECT_EQ(s.Rows, i < 3 ? 40u : 37u);
        EXPECT_EQ(s.BytesPerRow, line);
        EXPECT_EQ(s.Columns, 203u);
        EXPECT_EQ(s.XOffset, 0u);
        EXPECT_EQ(s.Compression, TWCP_NONE);
        EXPECT_EQ(s.BytesWritten, s.Rows * line);
        // The last strip itself carries TWRC_XFERDONE; no empty call follows it.
        EXPECT_EQ(page.codes[i], i < 3 ? TWRC_SUCCESS : TWRC_XFERDONE);
        y += s.Rows;
      }
      EXPECT_FALSE(page.wroteOutsideTheStrip);
      EXPECT_EQ(page.rows, expectedRows(geometryOf(info), number));
      pages.push_back(page.rows);
      TW_UINT16 count = 0;
      ASSERT_EQ(f.endXfer(&count), TWRC_SUCCESS);
      // Three pages is the default count, so 2, 1 and 0 remain.
      EXPECT_EQ(count, 3 - number);
    }
    EXPECT_NE(pages[0], pages[1]);
    EXPECT_NE(pages[1], pages[2]);
    EXPECT_EQ(f.disable(), TWRC_SUCCESS);
    EXPECT_EQ(f.close(), TWRC_SUCCESS);
    // One message serves the whole batch: later pages, disabling and closing add none.
    EXPECT_EQ(notifications().size(), 1u);
  }
}

TEST(PluginMemoryTransfer, TheSameSettingsGiveTheSamePixelsInEveryLoad) {
  const Dictionary settings{{"ImageWidth", 120}, {"ImageLength", 80}, {"PageCount", 1}};
  std::vector<std::vector<std::uint8_t>> first, second;
  // The feeder is destroyed at the end of each round, so the second one starts from a new bundle
  // copy and a new temporary folder.
  for (auto* rows : {&first, &second}) {
    LoadedFeeder f(settings);
    ASSERT_EQ(f.open(), TWRC_SUCCESS);
    ASSERT_EQ(f.enable(), TWRC_SUCCESS);
    *rows = f.receivePage().rows;
  }
  // Checked first, because two empty results would also be equal.
  ASSERT_EQ(first.size(), 80u);
  EXPECT_EQ(first, second);
}

TEST(PluginMemoryTransfer, StripsNeverOutgrowTheProgramsBuffer) {
  // Grey rows of 50 bytes; the buffer decides where rows per strip does not.
  struct Case {
    const char* name;
    int rowsPerStrip;
    std::uint32_t buffer;
    std::vector<TW_UINT32> rows;
  } cases[] = {
      {"whole page in one strip", 0, 50 * 23, {23}},
      {"buffer of two and a half rows", 0, 125, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
      {"rows per strip below the buffer", 5, 50 * 23, {5, 5, 5, 5, 3}},
      {"buffer below rows per strip", 10, 150, {3, 3, 3, 3, 3, 3, 3, 2}},
      {"exactly one row", 10, 50, std::vector<TW_UINT32>(23, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedFeeder f(Dictionary{{"PixelType", 1},
                              {"ImageWidth", 50},
                              {"ImageLength", 23},
                              {"RowsPerStrip", c.rowsPerStrip}});
    ASSERT_EQ(f.open(), TWRC_SUCCESS);
    ASSERT_EQ(f.enable(), TWRC_SUCCESS);
    // The buffer length is passed as it stands, so the source has to round down to whole rows
    // itself.
    ReceivedPage page = f.receivePage(c.buffer);
    std::vector<TW_UINT32> rows;
    for (const auto& s : page.strips) rows.push_back(s.Rows);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(page.lastCode(), TWRC_XFERDONE);
    EXPECT_FALSE(page.wroteOutsideTheStrip);
    EXPECT_EQ(page.rows, expectedRows(geometryOf(page.info), 1));
  }
}

TEST(PluginMemoryTransfer, ABufferTooSmallOrMissingIsRefused) {
  LoadedFeeder f(Dictionary{{"PixelType", 1}, {"ImageWidth", 50}, {"ImageLength", 23}});
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  ASSERT_EQ(f.enable(), TWRC_SUCCESS);
  // One byte less than a grey row of 50 pixels, filled with a marker so that any write shows.
  std::vector<std::uint8_t> buffer(49, 0x5A);
  // The case without memory claims 5000 bytes, enough for many rows, so its length gives no reason
  // to refuse it.
  struct Case {
    const char* name;
    TW_MEMORY memory;
  } cases[] = {
      {"less than a row", {TWMF_APPOWNS | TWMF_POINTER, 49, buffer.data()}},
      {"no memory", {TWMF_APPOWNS | TWMF_POINTER, 5000, nullptr}},
      {"a handle", {TWMF_APPOWNS | TWMF_HANDLE, 49, buffer.data()}},
  };
  for (const auto& c : cases) {
    TW_IMAGEMEMXFER x{};
    x.Memory = c.memory;
    EXPECT_EQ(f.call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_FAILURE) << c.name;
    EXPECT_EQ(f.condition(), TWCC_BADVALUE) << c.name;
    // A refusal must leave the buffer untouched, not hold part of a row.
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(49, 0x5A)) << c.name;
  }
  // Nothing was lost: the page still arrives whole.
  ReceivedPage page = f.receivePage();
  // The refused calls did not advance the page, so the rows still begin at row 0.
  EXPECT_EQ(page.rows, expectedRows(geometryOf(page.info), 1));
}

TEST(PluginMemoryTransfer, TheShippedSettingsScanA4ColourPages) {
  // nullopt leaves the bundle's own settings file in place, so this test depends on the values
  // shipped in it.
  LoadedFeeder f(std::nullopt);
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  ASSERT_EQ(f.enable(), TWRC_SUCCESS);
  EXPECT_EQ(f.pendingCount(), 3);
  TW_IMAGEINFO info{};
  ASSERT_EQ(f.call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  // A4 is 210 by 297 mm, which at 300 dpi gives 2480 by 3508 pixels.
  EXPECT_EQ(info.ImageWidth, 2480);
  EXPECT_EQ(info.ImageLength, 3508);
  EXPECT_EQ(info.BitsPerPixel, 24);
  EXPECT_EQ(fix32(info.XResolution), 300.0);
  TW_SETUPMEMXFER setup{};
  ASSERT_EQ(f.call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
  // The smallest buffer holds one row of 7440 bytes, the preferred one 256 rows (1904640) and the
  // largest the whole page (26099520).
  EXPECT_EQ(setup.MinBufSize, 2480u * 3);
  EXPECT_EQ(setup.Preferred, 2480u * 3 * 256);
  EXPECT_EQ(setup.MaxBufSize, 2480u * 3 * 3508);
}

TEST(PluginMemoryTransfer, SettingsAreReadAgainAtEveryEnable) {
  LoadedFeeder f(Dictionary{{"ImageWidth", 30}, {"ImageLength", 20}, {"PageCount", 2}});
  ASSERT_EQ(f.open(), TWRC_SUCCESS);
  ASSERT_EQ(f.enable(), TWRC_SUCCESS);
  EXPECT_EQ(f.receivePage().info.ImageWidth, 30);
  ASSERT_EQ(f.endXfer(), TWRC_SUCCESS);
  // One of the two pages is still pending, so it is dropped before the source is disabled.
  ASSERT_EQ(f.reset(), TWRC_SUCCESS);
  ASSERT_EQ(f.disable(), TWRC_SUCCESS);
  ASSERT_TRUE(fb::plist::writeDictionaryFile(
      f.settingsPath(),
      {{"Default", Dictionary{{"ImageWidth", 44}, {"ImageLength", 20}, {"PageCount", 5}}}}));
  // The source was never closed, so the new width and count can only come from reading the file
  // again here.
  ASSERT_EQ(f.enable(), TWRC_SUCCESS);
  EXPECT_EQ(f.pendingCount(), 5);
  EXPECT_EQ(f.receivePage().info.ImageWidth, 44);
}
