// Maker and model written into JPEG and TIFF files without touching their pixel data, read back
// by us and by exiftool and tiffinfo.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ImageTestSupport.h"
#include "platform/image/Encoders.h"
#include "platform/image/ImageSource.h"
#include "platform/image/Metadata.h"
#include "support/TempDir.h"

using namespace fb::image;
using imgtest::Bytes;

namespace {

// Everything from the first start-of-scan marker on: the entropy-coded pixels and the end.
std::string scanData(const std::string& jpeg) {
  // The search takes the first FF DA pair found anywhere in the bytes. A file without one gives an
  // empty string, so a test that compares two results must also check that they are not empty.
  auto at = jpeg.find("\xFF\xDA");
  return at == std::string::npos ? std::string() : jpeg.substr(at);
}

// The encoded page is not handed back: JPEG loses detail, so a test that wants exact pixels has to
// decode this file before changing it and compare with that.
std::string writeJpegFile(const fbtest::TempDir& dir, const std::string& name, int bits) {
  auto page = imgtest::makePage(45, 31, bits);
  auto jpg = encodeJpeg(*page, 200, 200, 25);
  std::string path = dir.file(name);
  fbtest::writeFile(path, imgtest::toString(*jpg));
  return path;
}

// The resolution differs between the axes, 300 across and 150 down, so a reader or writer that
// swapped them would be noticed.
std::string writeTiffFile(const fbtest::TempDir& dir, const std::string& name, const Bitmap& page,
                          int pages = 1) {
  // The list holds `pages` copies of one entry, each pointing at the caller's bitmap, so a
  // three-page file has three equal pages. The bitmap has to stay alive until encodeTiff returns.
  std::vector<TiffPage> list(pages, TiffPage{&page, 300, 150, "", ""});
  auto tif = encodeTiff(list, TiffCompression::LZW);
  std::string path = dir.file(name);
  fbtest::writeFile(path, imgtest::toString(*tif));
  return path;
}

// Counts the entries directly inside the folder, without going into subfolders. The empty braces
// become a default-constructed directory_iterator, which is the end of the range.
std::size_t filesIn(const fbtest::TempDir& dir) {
  return static_cast<std::size_t>(
      std::distance(std::filesystem::directory_iterator(dir.path()), {}));
}

}  // namespace

TEST(Metadata, JpegKeepsItsScanAndResolution) {
  for (int bits : {8, 24}) {
    SCOPED_TRACE(bits);
    // Each depth gets a fresh folder, so the count of one file at the end of the loop holds for
    // both passes.
    fbtest::TempDir dir;
    std::string path = writeJpegFile(dir, "page.jpg", bits);
    std::string before = fbtest::readFile(path);
    // The pixels have to be decoded now, because writeMakeModel changes the file under this same
    // path.
    auto pixelsBefore = ImageSource::open(path)->bitmapAt(0);

    std::string error;
    // The trailing space in the make is deliberate data: a writer or reader that trimmed its
    // strings would fail the exact comparisons below.
    ASSERT_TRUE(writeMakeModel(path, "Alpha ", "Beta 300", &error)) << error;
    std::string after = fbtest::readFile(path);
    // Shows that something was written; an equal scan alone would also hold for a call that did
    // nothing.
    EXPECT_NE(after, before);
    EXPECT_EQ(scanData(after), scanData(before));
    // Two empty scans would compare as equal, so the comparison above counts only if a scan was
    // found.
    ASSERT_FALSE(scanData(after).empty());

    MakeModel mm = readMakeModel(path);
    EXPECT_EQ(mm.make, "Alpha ");
    EXPECT_EQ(mm.model, "Beta 300");
    auto source = ImageSource::open(path);
    ASSERT_TRUE(source);
    auto props = source->propertiesAt(0);
    EXPECT_DOUBLE_EQ(*props->dpiWidth, 200);
    EXPECT_DOUBLE_EQ(*props->dpiHeight, 200);
    auto pixelsAfter = source->bitmapAt(0);
    ASSERT_TRUE(pixelsBefore && pixelsAfter);
    // Zero is a fair demand although JPEG is lossy: both bitmaps are decoded from the same
    // entropy-coded data, so no second encoding comes between them.
    EXPECT_EQ(imgtest::maxDifference(*pixelsBefore, *pixelsAfter), 0);
    EXPECT_EQ(filesIn(dir), 1u);  // no temporary file left beside it
  }
}

TEST(Metadata, ExiftoolSeesTheTagsAndTheDensity) {
  fbtest::TempDir dir;
  std::string path = writeJpegFile(dir, "page.jpg", 24);
  ASSERT_TRUE(writeMakeModel(path, "Alpha ", "Beta 300"));
  // With -s, exiftool prints tag names instead of descriptions, padded to a column of 32
  // characters before the colon. The searches below depend on that exact spacing.
  auto r = imgtest::runTool("exiftool", "-s -Make -Model -XResolution -ResolutionUnit -JFIF:all " +
                                            imgtest::quoted(path));
  if (!r) GTEST_SKIP() << "exiftool is not installed";
  EXPECT_EQ(r->status, 0) << r->output;
  EXPECT_NE(r->output.find("Make                            : Alpha"), std::string::npos)
      << r->output;
  EXPECT_NE(r->output.find("Model                           : Beta 300"), std::string::npos)
      << r->output;
  EXPECT_NE(r->output.find("XResolution                     : 200"), std::string::npos)
      << r->output;
  EXPECT_NE(r->output.find("ResolutionUnit                  : inches"), std::string::npos)
      << r->output;
}

TEST(Metadata, RewritingReplacesAndEmptyErases) {
  fbtest::TempDir dir;
  std::string path = writeJpegFile(dir, "page.jpg", 8);
  ASSERT_TRUE(writeMakeModel(path, "Alpha ", "Beta 300"));
  // This write meets a file that already carries both tags, so it has to replace them rather than
  // add a second set.
  ASSERT_TRUE(writeMakeModel(path, "Gamma ", "Delta"));
  MakeModel mm = readMakeModel(path);
  EXPECT_EQ(mm.make, "Gamma ");
  EXPECT_EQ(mm.model, "Delta");
  std::string bytes = fbtest::readFile(path);
  // The raw bytes are searched because readMakeModel could return the new value while an old block
  // was still in the file.
  EXPECT_EQ(bytes.find("Alpha"), std::string::npos);
  ASSERT_TRUE(writeMakeModel(path, "", ""));
  mm = readMakeModel(path);
  EXPECT_TRUE(mm.make.empty());
  EXPECT_TRUE(mm.model.empty());
}

TEST(Metadata, TiffKeepsItsPixelsAndResolution) {
  for (int bits : {1, 8, 24}) {
    SCOPED_TRACE(bits);
    fbtest::TempDir dir;
    auto page = imgtest::makePage(45, 31, bits);
    std::string path = writeTiffFile(dir, "page.tif", *page);
    std::string error;
    ASSERT_TRUE(writeMakeModel(path, "Alpha ", "Beta 300", &error)) << error;
    auto source = ImageSource::open(path, &error);
    ASSERT_TRUE(source) << error;
    auto props = source->propertiesAt(0);
    EXPECT_EQ(props->make, "Alpha ");
    EXPECT_EQ(props->model, "Beta 300");
    // LZW loses nothing, so unlike the JPEG test this one compares with the page in memory and
    // needs no decoding beforehand.
    EXPECT_DOUBLE_EQ(*props->dpiWidth, 300);
    EXPECT_DOUBLE_EQ(*props->dpiHeight, 150);
    auto back = source->bitmapAt(0, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(imgtest::maxDifference(*page, *back), 0);

    auto r = imgtest::runTool("tiffinfo", imgtest::quoted(path));
    // A skip would leave the whole test at the first depth; continuing lets the remaining depths
    // still be checked without the tool.
    if (!r) continue;
    EXPECT_EQ(r->status, 0) << r->output;
    // ASCII tags end in their zero byte; tiffinfo warns about any that does not.
    EXPECT_EQ(r->output.find("does not end in null byte"), std::string::npos) << r->output;
    EXPECT_NE(r->output.find("Make: Alpha "), std::string::npos) << r->output;
    EXPECT_NE(r->output.find("Model: Beta 300"), std::string::npos) << r->output;
    EXPECT_NE(r->output.find("Resolution: 300, 150 pixels/inch"), std::string::npos) << r->output;
  }
}

TEST(Metadata, OtherFilesAreRefusedAndLeftAlone) {
  fbtest::TempDir dir;
  auto page = imgtest::makePage(10, 10, 8);
  struct Case {
    const char* name;
    // A std::string can hold the zero byte of the last case, whose explicit length of 10 keeps it
    // whole. Its APP0 segment announces 16 bytes, but only 6 of them follow the marker: the two
    // length bytes and JFIF.
    std::string bytes;
  } cases[] = {
      {"png", imgtest::toString(*encodePng(*page, 72, 72))},
      {"gif", imgtest::toString(*encodeGif(*page))},
      {"text", "plain words"},
      {"empty", ""},
      {"jpeg header only", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name doubles as the file name, so names must stay distinct for the count of files
    // at the end to match the number of cases.
    std::string path = dir.file(c.name);
    fbtest::writeFile(path, c.bytes);
    std::string error;
    EXPECT_FALSE(writeMakeModel(path, "Alpha ", "Beta", &error));
    EXPECT_FALSE(error.empty());
    // A refusal must leave the contents as they were, byte for byte.
    EXPECT_EQ(fbtest::readFile(path), c.bytes);
  }
  std::string error;
  EXPECT_FALSE(writeMakeModel(dir.file("missing.jpg"), "Alpha ", "Beta", &error));
  EXPECT_NE(error.find("missing.jpg"), std::string::npos) << error;
  EXPECT_TRUE(readMakeModel(dir.file("missing.jpg")).make.empty());
  // One file per case: the failed calls neither created missing.jpg nor left a temporary file
  // behind.
  EXPECT_EQ(filesIn(dir), std::size(cases));
}

TEST(Metadata, TheFileKeepsItsPermissions) {
  fbtest::TempDir dir;
  std::string path = writeJpegFile(dir, "page.jpg", 8);
  // 0640 is neither the 0644 a new file gets under the common umask of 022 nor the 0600 of
  // mkstemp, so a replacement file that did not take over the mode would show.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(writeMakeModel(path, "Alpha ", "Beta"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and keeps the permissions together with the
  // set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(Metadata, AMultiPageTiffKeepsEveryPage) {
  fbtest::TempDir dir;
  auto page = imgtest::makePage(20, 12, 24);
  std::string path = writeTiffFile(dir, "pages.tif", *page, 3);
  ASSERT_TRUE(writeMakeModel(path, "Alpha ", "Beta"));
  auto source = ImageSource::open(path);
  ASSERT_TRUE(source);
  ASSERT_EQ(source->count(), 3u);
  // The make is checked on the first page only; the loop then compares the pixels of all three,
  // which would reveal a page lost or damaged by the rewrite.
  EXPECT_EQ(source->propertiesAt(0)->make, "Alpha ");
  for (std::size_t i = 0; i < 3; ++i) {
    auto back = source->bitmapAt(i);
    ASSERT_TRUE(back) << i;
    EXPECT_EQ(imgtest::maxDifference(*page, *back), 0) << i;
  }
}
