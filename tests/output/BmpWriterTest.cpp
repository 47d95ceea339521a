/*
 * Checks the bytes of written BMP files and the result codes of the writer. The header tests call
 * makeBmpHeader and pelsPerMeter directly and read the fields back at their byte offsets. The file
 * tests save bitmaps into a temporary folder, through saveAsBMPWithName or one level lower through
 * writebmp, and compare what lands on disk; a fake services object sets the free space and records
 * what was asked of it. The two levels report differently: success is 0 from saveAsBMPWithName but
 * 1 from writebmp, while at both -1 means a file that could not be opened and -2 a lack of room.
 */
#include "output/BmpWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "output/FakeOutputServices.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

namespace {

using fb::image::Bitmap;

// Lowest byte first: 36 05 00 00 (hex) reads as 0x536, the 1334 of the 200 dpi case. The cast to
// uint8_t comes first because a plain char of 0x80 or more may be negative, and its sign bits
// would spill into the higher bytes.
std::uint32_t le32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + i])) << (8 * i);
  return v;
}
std::uint32_t le32(const BmpHeaderArea& a, std::size_t at) {
  return le32(std::string(a.begin(), a.end()), at);
}

// lstat looks at the name itself, so a link whose target is gone still counts as existing.
bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

TEST(BmpHeader, FieldsTable) {
  // A row is rounded up to a multiple of 4 bytes: 2550 pixels at 1 bit are 319 bytes, so the
  // stride is 320, and 320 * 3300 gives the 1056000 of sizeImage. Pixels start after 54 bytes of
  // headers plus 4 bytes per colour: 62 with two colours, 1078 with 256. The file size is the sum
  // of both, here 1056062.
  const struct {
    const char* name;
    std::int64_t width, height;
    int bpp;
    std::uint32_t xRes, yRes;
    std::uint32_t offBits;
    std::int64_t stride, sizeImage;
    std::uint32_t fileSize, xPels, yPels, clrUsed, clrImportant;
  } cases[] = {
      {"1 bit letter at 300 dpi", 2550, 3300, 1, 300, 300, 62, 320, 1056000, 1056062, 11811, 11811,
       2, 2},
      {"8 bits letter at 300 dpi", 2550, 3300, 8, 300, 300, 1078, 2552, 8421600, 8422678, 11811,
       11811, 256, 0},
      {"24 bits 1001 wide", 1001, 3, 24, 300, 300, 54, 3004, 9012, 9066, 11811, 11811, 0, 0},
      {"200 dpi is just below 7874", 16, 16, 8, 200, 200, 1078, 16, 256, 1334, 7873, 7873, 256, 0},
      {"different x and y", 32, 1, 1, 72, 600, 62, 4, 4, 66, 2834, 23622, 2, 2},
      {"zero resolution", 8, 1, 24, 0, 0, 54, 24, 24, 78, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto h = makeBmpHeader(c.width, c.height, c.bpp, c.xRes, c.yRes);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->offBits, c.offBits);
    EXPECT_EQ(h->stride, c.stride);
    EXPECT_EQ(h->sizeImage, c.sizeImage);
    const BmpHeaderArea& a = h->area;
    EXPECT_EQ(a[0], 'B');
    EXPECT_EQ(a[1], 'M');
    EXPECT_EQ(le32(a, 2), c.fileSize);
    EXPECT_EQ(le32(a, 6), 0u);
    EXPECT_EQ(le32(a, 10), c.offBits);
    EXPECT_EQ(le32(a, 14), 40u);
    EXPECT_EQ(le32(a, 18), static_cast<std::uint32_t>(c.width));
    // A positive height tells readers that the bottom row comes first, which is the order the file
    // tests below expect.
    EXPECT_EQ(le32(a, 22), static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(a[26] | (a[27] << 8), 1);
    EXPECT_EQ(a[28] | (a[29] << 8), c.bpp);
    EXPECT_EQ(le32(a, 30), 0u);
    EXPECT_EQ(le32(a, 34), static_cast<std::uint32_t>(c.sizeImage));
    EXPECT_EQ(le32(a, 38), c.xPels);
    EXPECT_EQ(le32(a, 42), c.yPels);
    EXPECT_EQ(le32(a, 46), c.clrUsed);
    EXPECT_EQ(le32(a, 50), c.clrImportant);
  }
}

TEST(BmpHeader, ColourTables) {
  auto one = makeBmpHeader(8, 8, 1, 300, 300);
  ASSERT_TRUE(one);
  // Each entry is blue, green, red and a zero byte. With black at index 0, a set bit in a 1-bit
  // row shows as white.
  const std::uint8_t blackThenWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  EXPECT_EQ(std::memcmp(one->area.data() + 54, blackThenWhite, 8), 0);

  auto grey = makeBmpHeader(8, 8, 8, 300, 300);
  ASSERT_TRUE(grey);
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t entry[4] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    ASSERT_EQ(std::memcmp(grey->area.data() + 54 + 4 * i, entry, 4), 0) << i;
  }

  // No table at 24 bits, and nothing written past the headers in any area.
  auto rgb = makeBmpHeader(8, 8, 24, 300, 300);
  ASSERT_TRUE(rgb);
  // The scan starts at offBits, 62 for one bit and 54 for 24 bits, just where a table that is too
  // long would show.
  for (const auto* h : {&*one, &*rgb})
    for (std::size_t i = h->offBits; i < kBmpHeaderAreaSize; ++i) ASSERT_EQ(h->area[i], 0) << i;
}

TEST(BmpHeader, OtherDepthsAreRefused) {
  for (int bpp : {0, 2, 4, 16, 32, 48}) EXPECT_FALSE(makeBmpHeader(8, 8, bpp, 300, 300)) << bpp;
}

// Sizes that the 32-bit header fields cannot hold: no header, so the page fails with the
// no-save alert instead of a file whose header lies about its size.
TEST(BmpHeader, PagesBeyondTheHeaderFieldsAreRefused) {
  // 40000 x 40000 at 24 bits needs 4.8 billion bytes, above the 4294967295 a field can hold. The
  // third case is small in bytes, but its width is one more than a signed 32-bit field can hold.
  // In the last, a row takes 268435456 bytes, and 17 of them pass the limit.
  const struct {
    std::int64_t width, height;
    int bpp;
  } refused[] = {{40000, 40000, 24},
                 {70000, 70000, 8},
                 {2147483648LL, 1, 1},
                 {1, 2147483648LL, 1},
                 {2147483647LL, 17, 1}};
  for (const auto& c : refused)
    EXPECT_FALSE(makeBmpHeader(c.width, c.height, c.bpp, 300, 300)) << c.width << "x" << c.height;
  // The largest that fits still has its header.
  auto fits = makeBmpHeader(36000, 36000, 24, 300, 300);
  ASSERT_TRUE(fits);
  // 3888000000 bytes fit an unsigned 32-bit field but not a signed one, hence the 64-bit
  // arithmetic.
  EXPECT_EQ(fits->sizeImage, std::int64_t{36000} * 3 * 36000);
}

TEST(BmpHeader, PelsPerMeterTruncatesTheDoubleProduct) {
  // Rounding to nearest would give 7874 for 200 dpi, 3937 for 100 and 2835 for 72, and so change
  // the header bytes.
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {200, 7873}, {300, 11811}, {72, 2834}, {600, 23622}, {100, 3936} /* 3936.9999… */,
      {1, 39},     {0, 0}};
  for (auto [dpi, pels] : cases) EXPECT_EQ(pelsPerMeter(dpi), pels) << dpi;
}

// The order of the members matters: services is built from dir's path, so dir has to be declared
// first. Each test gets a fresh fixture and so starts in its own folder.
class BmpWriterFile : public ::testing::Test {
 protected:
  fbtest::TempDir dir;
  fbtest::FakeOutputServices services{dir.str()};
};

TEST_F(BmpWriterFile, TwentyFourBitRowsAreBottomUpBlueFirstAndPadded) {
  auto bmp = Bitmap::createPacked(3, 2, 24);
  ASSERT_TRUE(bmp);
  // Top row: red, green, blue; bottom row: (1,2,3), (4,5,6), (7,8,9).
  const std::uint8_t pixels[18] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::memcpy(bmp->bitmapData(), pixels, sizeof pixels);
  std::string path = dir.file("rgb.bmp");

  ASSERT_EQ(saveAsBMPWithName(services, bmp->bitmapData(), *bmp, 300, 300, path), 0);

  std::string file = fbtest::readFile(path);
  ASSERT_EQ(file.size(), 54u + 2 * 12);
  // Built from a list of characters because a string literal would end at its first zero byte.
  // Nine pixel bytes are followed by three zeros that fill the row to 12.
  const std::string bottom{3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0};
  const std::string top{0, 0, '\xff', 0, '\xff', 0, '\xff', 0, 0, 0, 0, 0};
  EXPECT_EQ(file.substr(54, 12), bottom);
  EXPECT_EQ(file.substr(66, 12), top);
  // The caller's buffer is left in blue-green-red order.
  const std::uint8_t swapped[18] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 3, 2, 1, 6, 5, 4, 9, 8, 7};
  // Only the colours change places, the rows stay top first. A caller that still needs red-first
  // pixels after saving must keep a copy.
  EXPECT_EQ(std::memcmp(bmp->bitmapData(), swapped, sizeof swapped), 0);
}

TEST_F(BmpWriterFile, OneAndEightBitRowsAreWrittenAsHeld) {
  const struct {
    int bpp;
    std::int64_t width;
    std::size_t stride;
  } cases[] = {{1, 10, 4}, {8, 5, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bpp);
    auto bmp = Bitmap::createPacked(c.width, 3, c.bpp);
    ASSERT_TRUE(bmp);
    // The 15 pixels of the 8-bit case get 0x11 to 0xFF, all different and none zero, so a
    // misplaced row or a padding byte that is not zero shows up.
    for (std::size_t i = 0; i < bmp->byteCount(); ++i)
      bmp->bitmapData()[i] = static_cast<std::uint8_t>(0x11 * (i + 1));
    std::string path = dir.file("page" + std::to_string(c.bpp) + ".bmp");
    ASSERT_EQ(saveAsBMPWithName(services, bmp->bitmapData(), *bmp, 300, 300, path), 0);

    std::string file = fbtest::readFile(path);
    auto header = makeBmpHeader(c.width, 3, c.bpp, 300, 300);
    ASSERT_EQ(file.size(), header->offBits + 3 * c.stride);
    EXPECT_EQ(file.substr(0, header->offBits),
              std::string(header->area.begin(), header->area.begin() + header->offBits));
    const std::size_t rowBytes = static_cast<std::size_t>(bmp->bytesPerRow());
    for (std::int64_t fileRow = 0; fileRow < 3; ++fileRow) {
      // The file's row 0 is the bitmap's row 2. At 1 bit, 10 pixels leave six spare bits in the
      // second byte; they too must arrive as the bitmap holds them.
      std::string expected(reinterpret_cast<const char*>(bmp->row(2 - fileRow)), rowBytes);
      expected.resize(c.stride, '\0');
      EXPECT_EQ(file.substr(header->offBits + fileRow * c.stride, c.stride), expected) << fileRow;
    }
  }
}

TEST_F(BmpWriterFile, FreeSpaceIsAskedForTheOutputFolderWithTheEstimate) {
  // The estimate is (height + 10) * width * bytes per pixel, and a 1-bit pixel counts as a whole
  // byte: 9 x 4 asks for 14 * 9 = 126.
  const struct {
    int bpp;
    std::int64_t width, height, estimate;
  } cases[] = {{24, 7, 5, (5 + 10) * 7 * 3}, {8, 7, 5, (5 + 10) * 7}, {1, 9, 4, (4 + 10) * 9}};
  services.outputFolder = dir.file("scans");  // not the folder of the file written
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bpp);
    auto bmp = Bitmap::createPacked(c.width, c.height, c.bpp);
    std::string path = dir.file("preview.bmp");

    // Emptied for each case so that the count of one below covers this save alone.
    services.spaceRequests.clear();
    services.freeBytes = c.estimate - 1;
    EXPECT_EQ(saveAsBMPWithName(services, bmp->bitmapData(), *bmp, 200, 200, path), -2);
    EXPECT_FALSE(exists(path));
    ASSERT_EQ(services.spaceRequests.size(), 1u);
    EXPECT_EQ(services.spaceRequests[0].bytes, c.estimate);
    EXPECT_EQ(services.spaceRequests[0].volumePath, services.outputFolder);

    services.freeBytes = c.estimate;  // equal is enough
    EXPECT_EQ(saveAsBMPWithName(services, bmp->bitmapData(), *bmp, 200, 200, path), 0);
    EXPECT_TRUE(exists(path));
    // All cases share one name, and the next one begins by expecting no file there.
    std::filesystem::remove(path);
  }
}

TEST_F(BmpWriterFile, FolderThatDoesNotExistGivesMinusOneAndTheConsoleText) {
  auto bmp = Bitmap::createPacked(4, 4, 8);
  std::string path = dir.file("missing/page.bmp");
  // The message goes to standard output, so the capture has to start before the call.
  testing::internal::CaptureStdout();
  int result = saveAsBMPWithName(services, bmp->bitmapData(), *bmp, 300, 300, path);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, -1);
  EXPECT_EQ(out, "writebmp: file open error\n");
  EXPECT_FALSE(exists(path));
  EXPECT_EQ(services.memoryAlerts, 0);
}

TEST_F(BmpWriterFile, OtherDepthsWriteNothing) {
  auto bmp = Bitmap::create(4, 4, 16, 1, 16, 8, fb::image::ColorSpace::CalibratedWhite);
  if (!bmp) GTEST_SKIP() << "no 16-bit bitmaps on this platform";
  std::string path = dir.file("deep.bmp");
  EXPECT_EQ(saveAsBMPWithName(services, bmp->bitmapData(), *bmp, 300, 300, path), -1);
  EXPECT_FALSE(exists(path));
}

TEST_F(BmpWriterFile, RowsLongerThanTheStrideNeverOverrunTheRowBuffer) {
  // 3 RGB pixels need a 12-byte stride; this bitmap keeps its rows 32 bytes apart.
  auto bmp = Bitmap::create(3, 4, 8, 3, 24, 32, fb::image::ColorSpace::CalibratedRGB);
  ASSERT_TRUE(bmp);
  // The comparison below takes 12 bytes of each row but only 9 are filled in; this gives the other
  // three a known zero.
  std::memset(bmp->bitmapData(), 0, bmp->byteCount());
  for (std::int64_t y = 0; y < 4; ++y)
    for (int i = 0; i < 9; ++i) bmp->row(y)[i] = static_cast<std::uint8_t>(10 * y + i);
  std::string path = dir.file("wide.bmp");
  ASSERT_EQ(saveAsBMPWithName(services, bmp->bitmapData(), *bmp, 300, 300, path), 0);
  std::string file = fbtest::readFile(path);
  ASSERT_EQ(file.size(), 54u + 4 * 12);
  for (std::int64_t fileRow = 0; fileRow < 4; ++fileRow) {
    // Read after the save, when the bitmap's rows are already blue first, so the expected bytes
    // need no swapping.
    std::string expected(reinterpret_cast<const char*>(bmp->row(3 - fileRow)), 12);
    EXPECT_EQ(file.substr(54 + fileRow * 12, 12), expected) << fileRow;
  }
}

bool canUseDevFull() {
  return ::access("/dev/full", W_OK) == 0;
}

TEST_F(BmpWriterFile, AFullDiskGivesMinusTwoAndLeavesNoFile) {
  fbtest::SmallDisk small(dir.file("small"), 64 * 1024);
  if (!small.ok()) GTEST_SKIP() << "mounting a small file system needs root";
  std::string path = dir.file("small/full.bmp");
  // The pixels alone take 256 * 768 = 196608 bytes, three times what the disk holds.
  auto bmp = Bitmap::createPacked(256, 256, 24);
  EXPECT_EQ(saveAsBMPWithName(services, bmp->bitmapData(), *bmp, 300, 300, path), -2);
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("small")));  // not even a temporary
}

// A link at the name is replaced as a name: the writer never writes through it.
TEST_F(BmpWriterFile, ALinkAtTheNameIsNotWrittenThrough) {
  if (!canUseDevFull()) GTEST_SKIP() << "/dev/full not writable";
  std::string path = dir.file("full.bmp");
  // Any write to /dev/full fails for lack of space, so a result of 1 proves that the data went to
  // a new file and not through the link.
  std::filesystem::create_symlink("/dev/full", path);
  auto h = makeBmpHeader(4, 2, 8, 300, 300);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(h->sizeImage), 7);
  EXPECT_EQ(writebmp(path.c_str(), h->area, h->offBits, rows.data(), h->stride), 1);
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_EQ(fbtest::readFile(path).size(), h->offBits + rows.size());
}

TEST_F(BmpWriterFile, WritebmpReportsEachOutcome) {
  auto h = makeBmpHeader(4, 2, 8, 300, 300);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(h->sizeImage), 7);

  std::string good = dir.file("good.bmp");
  EXPECT_EQ(writebmp(good.c_str(), h->area, h->offBits, rows.data(), h->stride), 1);
  EXPECT_EQ(fbtest::readFile(good).size(), h->offBits + rows.size());

  std::string missing = dir.file("no/such/folder.bmp");
  testing::internal::CaptureStdout();
  EXPECT_EQ(writebmp(missing.c_str(), h->area, h->offBits, rows.data(), h->stride), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "writebmp: file open error\n");

  fbtest::SmallDisk small(dir.file("small"), 4096);
  if (!small.ok()) GTEST_SKIP() << "mounting a small file system needs root";
  // No argument gives writebmp the number of rows. The header states a height of 2, and two rows
  // of 32 KiB are exactly this buffer; a shorter one would be read past its end.
  std::vector<std::uint8_t> many(64 * 1024, 7);
  std::string full = dir.file("small/full.bmp");
  EXPECT_EQ(writebmp(full.c_str(), h->area, h->offBits, many.data(), 32 * 1024), -2);
  EXPECT_FALSE(exists(full));
}

TEST_F(BmpWriterFile, AnExistingFileIsReplaced) {
  std::string path = dir.file("again.bmp");
  // Far longer than the 1086 bytes that replace it, so a leftover tail of the old file would show
  // in the size.
  fbtest::writeFile(path, std::string(100000, 'x'));
  auto bmp = Bitmap::createPacked(2, 2, 8);
  ASSERT_EQ(saveAsBMPWithName(services, bmp->bitmapData(), *bmp, 300, 300, path), 0);
  EXPECT_EQ(fbtest::readFile(path).size(), 1078u + 2 * 4);
}

}  // namespace
