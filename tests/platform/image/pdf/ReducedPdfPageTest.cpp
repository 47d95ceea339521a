// PDF pages decoded at reduced scale: a page that is one JPEG over the whole page (the program's
// own, with or without a text layer) gives that JPEG at DCT scale; any other page is drawn at
// 72 dpi as bitmapAt() draws it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/image/Codec.h"
#include "platform/image/ImageSource.h"
#include "platform/pdf/PdfDocument.h"

namespace {

using fb::image::Bitmap;

fb::image::Bytes jpegPage(int bits) {
  std::unique_ptr<Bitmap> page = Bitmap::createPacked(1240, 1754, bits);
  for (std::int64_t y = 0; y < 1754; ++y)
    for (std::int64_t i = 0; i < page->bytesPerRow(); ++i)
      page->row(y)[i] = static_cast<std::uint8_t>((y / 100) * 20);
  return *fb::image::encode(fb::image::Format::JPEG, {.bitmap = page.get()}, {.quality = 50});
}

std::unique_ptr<fb::image::ImageSource> pdfOf(
    const std::function<void(fb::pdf::PdfDocument&)>& fill) {
  fb::pdf::PdfDocument doc;
  fill(doc);
  auto bytes = doc.write();
  if (!bytes) return nullptr;
  return fb::image::ImageSource::openData(std::move(*bytes));
}

TEST(ReducedPdfPage, AWholePageJpegIsDecodedAtItsOwnScale) {
  struct Case {
    const char* name;
    int bits;
    bool text;
  };
  for (const Case& c :
       {Case{"colour", 24, false}, Case{"grey", 8, false}, Case{"with_text_layer", 24, true}}) {
    SCOPED_TRACE(c.name);
    auto pdf = pdfOf([&](fb::pdf::PdfDocument& doc) {
      ASSERT_TRUE(doc.insertJpegPage(0, jpegPage(c.bits), 297.6, 420.96));
      if (c.text) {
        fb::pdf::TextLayer layer;
        layer.imageWidth = 1240;
        layer.imageHeight = 1754;
        layer.words.push_back({"Invoice", 100, 100, 400, 160});
        ASSERT_TRUE(doc.setTextLayer(0, layer));
      }
    });
    ASSERT_TRUE(pdf);
    fb::image::ReducedPage page = pdf->reducedPageAt(0, 300, 400);
    ASSERT_TRUE(page.bitmap);
    EXPECT_EQ(page.fullWidth, 1240);
    EXPECT_EQ(page.fullHeight, 1754);
    EXPECT_EQ(page.bitmap->pixelsWide(), 310);
    EXPECT_EQ(page.bitmap->pixelsHigh(), 439);
    // Drawn pages are RGB, and so is this one.
    EXPECT_EQ(page.bitmap->bitsPerPixel(), 24);
  }
}

TEST(ReducedPdfPage, AnyOtherPageIsDrawnAt72Dpi) {
  // A page of raw pixels (no JPEG) is drawn.
  std::unique_ptr<Bitmap> raw = Bitmap::createPacked(40, 40, 8);
  auto pdf = pdfOf([&](fb::pdf::PdfDocument& doc) {
    fb::pdf::RawPixels pixels{raw->bitmapData(), 40, 40, 8, raw->bytesPerRow()};
    ASSERT_TRUE(doc.insertRawPage(0, pixels, 300, 400));
  });
  ASSERT_TRUE(pdf);
  fb::image::ReducedPage page = pdf->reducedPageAt(0, 30, 40);
  ASSERT_TRUE(page.bitmap);
  EXPECT_EQ(page.fullWidth, 300);
  EXPECT_EQ(page.fullHeight, 400);
  EXPECT_EQ(page.bitmap->pixelsWide(), 300);
  EXPECT_EQ(page.bitmap->bitsPerPixel(), 24);
  EXPECT_FALSE(pdf->reducedPageAt(1, 30, 40).bitmap);
}

}  // namespace
