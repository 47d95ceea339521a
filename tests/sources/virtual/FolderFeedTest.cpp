#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/foundation/Console.h"
#include "platform/image/Bitmap.h"
#include "platform/image/Codec.h"
#include "sources/virtual/FolderFeed.h"
#include "support/TempDir.h"

using namespace fb::virtualfeeder;
namespace fs = std::filesystem;

namespace {

// Rows carry no padding: one-bit rows round up to whole bytes, so 9 pixels take 2 bytes, while 3
// pixels at 24 bits take 9. The fill is a byte value, so at one bit per pixel it is a pattern of
// eight pixels.
DecodedPage decoded(std::int64_t w, std::int64_t h, int bpp, std::uint8_t fill,
                    std::optional<double> dpi = std::nullopt) {
  DecodedPage p;
  p.width = w;
  p.height = h;
  p.bitsPerPixel = bpp;
  p.bytesPerRow = bpp == 1 ? (w + 7) / 8 : w * bpp / 8;
  p.pixels.assign(static_cast<std::size_t>(p.bytesPerRow * h), fill);
  p.dpiX = p.dpiY = dpi;
  return p;
}

// Knows the pages of each file by its name; an unknown name is no image.
class FakeDecoder final : public ImageDecoder {
 public:
  // The key is the bare file name without its folder. An empty optional is a page that pageCount()
  // still counts but decode() refuses.
  std::map<std::string, std::vector<std::optional<DecodedPage>>> files;
  mutable int decodes = 0;

  std::size_t pageCount(const std::string& path, std::string* error) const override {
    auto it = files.find(fs::path(path).filename().string());
    if (it == files.end()) {
      *error = "unknown format";
      return 0;
    }
    return it->second.size();
  }
  std::optional<DecodedPage> decode(const std::string& path, std::size_t index,
                                    std::string* error) const override {
    ++decodes;
    auto it = files.find(fs::path(path).filename().string());
    if (it == files.end() || index >= it->second.size() || !it->second[index]) {
      *error = "corrupt";
      return std::nullopt;
    }
    return it->second[index];
  }
};

struct Folder {
  fbtest::TempDir dir;
  std::shared_ptr<FakeDecoder> decoder = std::make_shared<FakeDecoder>();
  // Sets up both halves of a file: the entry on disk, which the feed finds when it lists the
  // folder, and the pages the fake decoder answers with. The text "image" is never parsed.
  void add(const std::string& name, std::vector<std::optional<DecodedPage>> pages) {
    fbtest::writeFile(dir.file(name), "image");
    decoder->files[name] = std::move(pages);
  }
};

}  // namespace

TEST(FolderFeed, PagesComeInNameOrderAndBadFilesAreSkipped) {
  Folder f;
  f.add("b.png", {decoded(4, 2, 8, 20)});
  // The corrupt page has index 1; the message counts from one and calls it page 2.
  f.add("a.tif", {decoded(4, 2, 8, 10), std::nullopt, decoded(4, 2, 8, 12)});  // page 2 corrupt
  f.add("c.jpg", {decoded(4, 2, 8, 30)});
  f.add(".hidden.png", {decoded(4, 2, 8, 99)});
  fbtest::writeFile(f.dir.file("notes.txt"), "text");
  // A directory with an image's name. The decoder would serve a page for it, so its absence from
  // the list shows that the feed passes over directories.
  fs::create_directories(f.dir.path() / "sub.png");
  f.decoder->files["sub.png"] = {decoded(4, 2, 8, 98)};
  // A page that claims more pixels than it carries is refused, not read.
  auto lying = decoded(4, 2, 8, 1);
  // At 4 bytes a row this now claims 4000 bytes, while the pixels still hold the 8 bytes of two
  // rows.
  lying.height = 1000;
  f.add("d.bmp", {lying});

  // The capture has to exist before the feed, which reports skipped files while it is being built.
  fb::ConsoleCapture console;
  FolderFeed feed(f.dir.str(), PixelType::Gray, 300, 300, f.decoder);
  ASSERT_EQ(feed.count(), 4u);
  std::vector<std::pair<std::string, std::size_t>> order;
  for (const auto& e : feed.entries())
    order.emplace_back(fs::path(e.path).filename().string(), e.index);
  // The index is the page's place in its own file, so the third page of a.tif keeps index 2
  // although the page before it was dropped.
  EXPECT_EQ(order, (std::vector<std::pair<std::string, std::size_t>>{
                       {"a.tif", 0}, {"a.tif", 2}, {"b.png", 0}, {"c.jpg", 0}}));
  EXPECT_TRUE(console.contains("notes.txt"));
  EXPECT_TRUE(console.contains("page 2 of"));
  EXPECT_TRUE(console.contains("d.bmp"));
  EXPECT_FALSE(console.contains("hidden"));
  // One line each for notes.txt, the corrupt page and d.bmp; the hidden file and the directory are
  // passed over silently.
  EXPECT_EQ(console.lines().size(), 3u);

  std::string error;
  std::vector<std::uint8_t> row(4);
  std::uint8_t firstBytes[4];
  for (std::size_t i = 0; i < 4; ++i) {
    auto page = feed.open(i, &error);
    ASSERT_TRUE(page) << error;
    page->renderRow(0, row.data());
    firstBytes[i] = row[0];
  }
  // The fill values tell the pages apart, so this proves that open() follows the order of
  // entries().
  EXPECT_EQ(std::vector<std::uint8_t>(firstBytes, firstBytes + 4),
            (std::vector<std::uint8_t>{10, 12, 20, 30}));
  EXPECT_FALSE(feed.open(4, &error));
}

TEST(FolderFeed, PagesTakeTheConfiguredLayoutAndTheFilesResolution) {
  Folder f;
  auto colour = decoded(3, 1, 24, 0);
  // One red, one green and one white pixel.
  colour.pixels = {255, 0, 0, 0, 255, 0, 255, 255, 255};
  f.add("1.png", {colour});
  f.add("2.png", {decoded(9, 1, 1, 0xAA, 200.0)});
  FolderFeed feed(f.dir.str(), PixelType::Gray, 150, 75, f.decoder);
  ASSERT_EQ(feed.count(), 2u);
  std::string error;

  auto first = feed.open(0, &error);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->geometry().pixelType, PixelType::Gray);
  EXPECT_EQ(first->geometry().xResolution, 150);  // the file states none
  EXPECT_EQ(first->geometry().yResolution, 75);
  std::vector<std::uint8_t> grey(3);
  first->renderRow(0, grey.data());
  // Weighted grey: 0.299 * 255 gives 76 for red and 0.587 * 255 gives 150 for green.
  EXPECT_EQ(grey, (std::vector<std::uint8_t>{76, 150, 255}));

  auto second = feed.open(1, &error);
  ASSERT_TRUE(second);
  // The 200 dpi stated by the file wins over the configured 150.
  EXPECT_EQ(second->geometry().xResolution, 200);
  EXPECT_EQ(second->geometry().width, 9);
  std::vector<std::uint8_t> row(9);
  second->renderRow(0, row.data());
  // 0xAA is 10101010 with the leftmost pixel in the top bit, and a set bit is white. The ninth
  // pixel comes from the top bit of the second byte.
  EXPECT_EQ(row, (std::vector<std::uint8_t>{255, 0, 255, 0, 255, 0, 255, 0, 255}));
}

TEST(FolderFeed, NoFolderNoDecoderOrAChangedFileGiveNoPage) {
  fb::ConsoleCapture console;
  Folder f;
  FolderFeed missing(f.dir.file("absent"), PixelType::Rgb, 300, 300, f.decoder);
  EXPECT_EQ(missing.count(), 0u);
  EXPECT_TRUE(console.contains("absent"));

  f.add("a.png", {decoded(2, 2, 8, 1)});
  FolderFeed withoutDecoder(f.dir.str(), PixelType::Rgb, 300, 300, nullptr);
  EXPECT_EQ(withoutDecoder.count(), 0u);

  FolderFeed feed(f.dir.str(), PixelType::Rgb, 300, 300, f.decoder);
  ASSERT_EQ(feed.count(), 1u);
  // The feed shares this decoder and has already listed the page, so the damage shows up in open()
  // and not in count().
  f.decoder->files["a.png"] = {std::nullopt};  // the file broke after the enable
  std::string error;
  EXPECT_FALSE(feed.open(0, &error));
  EXPECT_FALSE(error.empty());
}

// The pages of a multi-page file are read through one opening of the file, not one per page:
// reading every page of a long TIFF or PDF stays linear in its pages.
TEST(FolderFeedDecoder, APageAfterAnotherOfTheSameFileDoesNotOpenItAgain) {
  fbtest::TempDir dir;
  const int pages = 40;
  std::vector<std::unique_ptr<fb::image::Bitmap>> bitmaps;
  std::vector<fb::image::EncodePage> tiffPages;
  for (int i = 0; i < pages; ++i) {
    // Widths run from 8 to 47, so a page's width tells which page was really decoded.
    bitmaps.push_back(fb::image::Bitmap::createPacked(8 + i, 4, 8));
    ASSERT_TRUE(bitmaps.back());
    tiffPages.push_back({bitmaps.back().get(), 100, 100, {}, {}});
  }
  auto bytes = fb::image::encode(fb::image::Format::TIFF, tiffPages,
                                 {.compression = fb::image::TiffCompression::LZW});
  ASSERT_TRUE(bytes);
  const std::string path = dir.file("many.tif");
  fbtest::writeFile(path, std::string(bytes->begin(), bytes->end()));

  std::shared_ptr<const ImageDecoder> decoder = makeImageDecoder();
  ASSERT_TRUE(decoder);
  FolderFeed feed(dir.str(), PixelType::Gray, 300, 300, decoder);
  ASSERT_EQ(feed.count(), static_cast<std::size_t>(pages));
  for (int i = 0; i < pages; ++i) {
    std::string error;
    auto page = feed.open(static_cast<std::size_t>(i), &error);
    ASSERT_TRUE(page) << error;
    EXPECT_EQ(page->geometry().width, 8 + i) << "page " << i;
  }
  // The one opening covers both the listing in the constructor and the forty calls of open().
  EXPECT_EQ(decoder->fileOpens(), 1u);
}
