// The batch's page memory: kept while the page's layout stays and nobody else holds it, the
// free-memory guard applied as if it had been released, rows that did not arrive cleared.
#include <gtest/gtest.h>

#include <cstring>

#include "twain/BatchPageBuffer.h"

namespace {

TW_IMAGEINFO infoOf(TW_INT32 width, TW_INT32 length, TW_INT16 samples, TW_INT16 bits) {
  TW_IMAGEINFO info{};
  info.ImageWidth = width;
  info.ImageLength = length;
  info.SamplesPerPixel = samples;
  info.BitsPerSample[0] = bits == 1 ? 1 : 8;
  info.BitsPerPixel = bits;
  return info;
}

struct Page {
  TW_IMAGEINFO info;
  PageLayout layout;
};
Page pageOf(TW_INT32 width, TW_INT32 length, TW_INT16 samples, TW_INT16 bits) {
  TW_IMAGEINFO info = infoOf(width, length, samples, bits);
  return {info, pageLayoutFor(info)};
}

constexpr std::uint64_t kPlenty = 8ull << 30;

TEST(BatchPageBuffer, KeepsThePageWhileItsLayoutStays) {
  BatchPageBuffer buffer;
  const Page colour = pageOf(40, 30, 3, 24);
  ASSERT_EQ(buffer.prepare(colour.info, colour.layout, kPlenty), BatchPageBuffer::Outcome::Ready);
  const fb::image::Bitmap* first = buffer.page().get();
  EXPECT_EQ(buffer.offered(), 40u * 30u * 3u);
  ASSERT_EQ(buffer.prepare(colour.info, colour.layout, kPlenty), BatchPageBuffer::Outcome::Ready);
  EXPECT_EQ(buffer.page().get(), first);

  struct Case {
    const char* name;
    Page page;
  };
  for (const Case& c : {Case{"longer", pageOf(40, 31, 3, 24)}, Case{"grey", pageOf(120, 30, 1, 8)},
                        Case{"line art", pageOf(40, 30, 1, 1)}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(buffer.prepare(c.page.info, c.page.layout, kPlenty), BatchPageBuffer::Outcome::Ready);
    EXPECT_EQ(buffer.page()->pixelsWide(), c.page.info.ImageWidth);
    EXPECT_EQ(buffer.page()->pixelsHigh(), c.page.info.ImageLength);
    EXPECT_EQ(buffer.page()->bitsPerPixel(), c.page.info.BitsPerPixel);
    EXPECT_EQ(buffer.page()->bytesPerRow(), c.page.layout.bytesPerLine);
  }
}

TEST(BatchPageBuffer, APageHeldElsewhereIsNotWrittenAgain) {
  BatchPageBuffer buffer;
  const Page p = pageOf(16, 8, 1, 8);
  ASSERT_EQ(buffer.prepare(p.info, p.layout, kPlenty), BatchPageBuffer::Outcome::Ready);
  std::shared_ptr<fb::image::Bitmap> kept = buffer.page();
  std::memset(kept->bitmapData(), 0x5A, kept->byteCount());
  ASSERT_EQ(buffer.prepare(p.info, p.layout, kPlenty), BatchPageBuffer::Outcome::Ready);
  EXPECT_NE(buffer.page().get(), kept.get());
  EXPECT_EQ(kept->bitmapData()[0], 0x5A);
}

TEST(BatchPageBuffer, TheGuardCountsTheHeldMemoryAsFree) {
  BatchPageBuffer buffer;
  const Page p = pageOf(100, 100, 1, 8);  // 10,000 bytes
  EXPECT_EQ(buffer.prepare(p.info, p.layout, 9999), BatchPageBuffer::Outcome::NoReceiveBuffer);
  EXPECT_EQ(buffer.page(), nullptr);
  ASSERT_EQ(buffer.prepare(p.info, p.layout, 10000), BatchPageBuffer::Outcome::Ready);
  // Holding the page (and its receive room) leaves less free; it counts as free again.
  EXPECT_EQ(buffer.prepare(p.info, p.layout, 1), BatchPageBuffer::Outcome::Ready);
  // An unknown reading (0) guards nothing; a size that cannot be stated never fits.
  EXPECT_EQ(buffer.prepare(p.info, p.layout, 0), BatchPageBuffer::Outcome::Ready);
  PageLayout broken = p.layout;
  broken.receiveBufferBytes = -1;
  EXPECT_EQ(buffer.prepare(p.info, broken, kPlenty), BatchPageBuffer::Outcome::NoReceiveBuffer);
  // A description the bitmap refuses (a row too short for its pixels).
  Page odd = pageOf(10, 10, 1, 8);
  odd.info.BitsPerPixel = 24;
  EXPECT_EQ(buffer.prepare(odd.info, odd.layout, kPlenty), BatchPageBuffer::Outcome::NoBitmap);
}

TEST(BatchPageBuffer, StripsLandInThePageAndMissingRowsReadAsZero) {
  BatchPageBuffer buffer;
  const Page p = pageOf(8, 6, 1, 8);
  ASSERT_EQ(buffer.prepare(p.info, p.layout, kPlenty), BatchPageBuffer::Outcome::Ready);
  fb::image::Bitmap& page = *buffer.page();
  std::memset(page.bitmapData(), 0x77, page.byteCount());  // the previous page's pixels
  EXPECT_EQ(buffer.stripMemory(2), page.row(2));
  // Past the last row there is still a whole receive buffer of room.
  std::uint8_t* end = buffer.stripMemory(6);
  std::memset(end, 0x11, buffer.offered());
  buffer.clearRowsFrom(4);
  for (std::int64_t y = 0; y < 6; ++y)
    EXPECT_EQ(page.row(y)[7], y < 4 ? 0x77 : 0x00) << "row " << y;
}

}  // namespace
