// PDF pages rendered at 72 dpi: a hand-written document (checked by qpdf) with pages of
// different sizes, a rotated page and a fractional one.

#include <gtest/gtest.h>

#include <cstdio>

#include "../ImageTestSupport.h"
#include "platform/image/ImageSource.h"
#include "support/TempDir.h"

using namespace fb::image;
using imgtest::Bytes;
using Px = std::array<int, 3>;

namespace {

using imgtest::buildPdf;

// Page 1: 120 x 80 points, its lower-left quarter red. Page 2: 50 x 70 turned a quarter.
// Pages 3 and 4: fractional sizes, the first blue, the second empty.
std::string document() {
  return buildPdf({{"0 0 120 80", "", "1 0 0 rg 0 0 60 40 re f"},
                   {"0 0 50 70", "/Rotate 90", "0 1 0 rg 0 0 50 70 re f"},
                   {"0 0 100.5 50.25", "", "0 0 1 rg 0 0 200 200 re f"},
                   {"0 0 80.49 60.5", "", ""}});
}

void expectNear(Px got, Px want, const char* where) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 2) << where;
}

}  // namespace

TEST(PdfPages, TheFixtureIsAValidPdf) {
  fbtest::TempDir dir;
  std::string path = dir.file("doc.pdf");
  fbtest::writeFile(path, document());
  auto r = imgtest::runTool("qpdf", "--check " + imgtest::quoted(path));
  if (!r) GTEST_SKIP() << "qpdf is not installed";
  EXPECT_EQ(r->status, 0) << r->output;
  EXPECT_NE(r->output.find("No syntax or stream encoding errors"), std::string::npos) << r->output;
}

TEST(PdfPages, PagesRenderAtTheirSizeInPoints) {
  std::string error;
  auto source = ImageSource::openData(imgtest::toBytes(document()), &error);
  ASSERT_TRUE(source) << error;
  EXPECT_EQ(source->format(), Format::PDF);
  ASSERT_EQ(source->count(), 4u);

  struct Expect {
    std::int64_t w, h;
  } sizes[] = {{120, 80}, {70, 50}, {101, 50}, {80, 61}};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto props = source->propertiesAt(i);
    ASSERT_TRUE(props);
    EXPECT_EQ(props->bitsPerPixel, 24);
    EXPECT_FALSE(props->dpiWidth);  // no resolution of its own: the viewer's 72 applies
    EXPECT_FALSE(props->orientation);
    auto bmp = source->bitmapAt(i, &error);
    ASSERT_TRUE(bmp) << error;
    EXPECT_EQ(bmp->bitsPerPixel(), 24);
    // The properties promise the size the renderer then delivers.
    EXPECT_EQ(bmp->pixelsWide(), props->pixelWidth);
    EXPECT_EQ(bmp->pixelsHigh(), props->pixelHeight);
    EXPECT_EQ(bmp->pixelsWide(), sizes[i].w);
    EXPECT_EQ(bmp->pixelsHigh(), sizes[i].h);
  }

  auto first = source->bitmapAt(0, &error);
  ASSERT_TRUE(first) << error;
  // Rows are top-down: the red quarter is at the bottom left; the page is white elsewhere.
  expectNear(imgtest::pixelAt(*first, 10, 70), {255, 0, 0}, "bottom left");
  expectNear(imgtest::pixelAt(*first, 10, 10), {255, 255, 255}, "top left");
  expectNear(imgtest::pixelAt(*first, 100, 70), {255, 255, 255}, "bottom right");
  auto third = source->bitmapAt(2, &error);
  ASSERT_TRUE(third) << error;
  expectNear(imgtest::pixelAt(*third, 50, 25), {0, 0, 255}, "blue page");

  EXPECT_FALSE(source->bitmapAt(4, &error));
  EXPECT_NE(error.find("4 pages"), std::string::npos) << error;
}

TEST(PdfPages, APasswordLockedDocumentIsRefused) {
  fbtest::TempDir dir;
  std::string plain = dir.file("plain.pdf"), locked = dir.file("locked.pdf");
  fbtest::writeFile(plain, document());
  auto r = imgtest::runTool("qpdf", "--encrypt secret owner 256 -- " + imgtest::quoted(plain) +
                                        " " + imgtest::quoted(locked));
  if (!r) GTEST_SKIP() << "qpdf is not installed";
  ASSERT_EQ(r->status, 0) << r->output;
  std::string error;
  EXPECT_FALSE(ImageSource::open(locked, &error));
  EXPECT_NE(error.find("password"), std::string::npos) << error;
}

TEST(PdfPages, ADocumentWithoutPagesOpensEmpty) {
  std::string error;
  auto source = ImageSource::openData(imgtest::toBytes(buildPdf({})), &error);
  ASSERT_TRUE(source) << error;
  EXPECT_EQ(source->count(), 0u);
  EXPECT_FALSE(source->propertiesAt(0));
  EXPECT_FALSE(source->bitmapAt(0, &error));
  EXPECT_FALSE(error.empty());
}
