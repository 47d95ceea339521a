// The copy of one strip into the page bitmap: rows, strides, and the clipping that keeps a
// misbehaving source from writing past the page or reading past the receive buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "twain/MemoryTransfer.h"

namespace {

TW_IMAGEMEMXFER stripOf(TW_UINT32 yOffset, TW_UINT32 rows, TW_UINT32 bytesPerRow) {
  TW_IMAGEMEMXFER s{};
  s.YOffset = yOffset;
  s.Rows = rows;
  s.BytesPerRow = bytesPerRow;
  return s;
}

struct ClipCase {
  std::string name;
  TW_UINT32 yOffset;
  TW_UINT32 rows;
  TW_UINT32 bytesPerRow;  // as the source reports it
  std::uint64_t bufferBytes;
  std::int64_t writeRow;  // rows of the page already filled
  std::int64_t copied;
  std::int64_t clipped;
  // Test names and failure messages show the case by its name.
  friend void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }
};

// A page of 10 rows of 4 bytes; guard bytes after it show any write past its end.
constexpr std::int64_t kPageRows = 10;
constexpr std::int64_t kLine = 4;
constexpr std::size_t kGuard = 64;

class StripClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(StripClipTest, CopiesOnlyRowsInsideBothBuffers) {
  const ClipCase& c = GetParam();
  // The receive buffer is exactly bufferBytes long inside a larger block whose tail is marked,
  // so a read past its end would copy the mark into the page.
  std::vector<std::uint8_t> receive(c.bufferBytes + kGuard, 0xEE);
  for (std::uint64_t i = 0; i < c.bufferBytes; ++i) receive[i] = static_cast<std::uint8_t>(i % 200);
  std::vector<std::uint8_t> page(kPageRows * kLine + kGuard, 0x00);

  PageTarget target{page.data(), kLine, kPageRows, c.writeRow};
  StripCopy r = copyStrip(stripOf(c.yOffset, c.rows, c.bytesPerRow), receive.data(), c.bufferBytes,
                          kLine, target);
  EXPECT_EQ(r.rowsCopied, c.copied) << c.name;
  EXPECT_EQ(r.rowsClipped, c.clipped) << c.name;
  EXPECT_EQ(r.bytesCopied, c.copied * kLine) << c.name;
  EXPECT_EQ(target.writeRow, c.writeRow + c.copied) << c.name;

  for (std::int64_t i = 0; i < c.copied; ++i) {
    for (std::int64_t b = 0; b < kLine; ++b) {
      std::uint64_t from = static_cast<std::uint64_t>(i) * c.bytesPerRow + b;
      ASSERT_LT(from, c.bufferBytes) << c.name;
      EXPECT_EQ(page[(c.writeRow + i) * kLine + b], receive[from]) << c.name << " row " << i;
    }
  }
  // Nothing before the write position or after the copied rows was touched.
  for (std::size_t i = 0; i < page.size(); ++i) {
    auto row = static_cast<std::int64_t>(i) / kLine;
    if (row >= c.writeRow && row < c.writeRow + c.copied) continue;
    ASSERT_EQ(page[i], 0x00) << c.name << " byte " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StripClipTest,
    ::testing::Values(
        ClipCase{"whole page in one strip", 0, 10, 4, 40, 0, 10, 0},
        ClipCase{"second strip appended after the first", 4, 3, 4, 40, 4, 3, 0},
        ClipCase{"padded rows: only the line is copied", 0, 5, 7, 35, 0, 5, 0},
        ClipCase{"rows beyond the page are dropped", 8, 6, 4, 40, 8, 2, 4},
        ClipCase{"page already full", 10, 3, 4, 40, 10, 0, 3},
        ClipCase{"rows x stride larger than the buffer", 0, 10, 8, 40, 0, 5, 5},
        ClipCase{"stride larger than the whole buffer", 0, 3, 1000, 40, 0, 1, 2},
        ClipCase{"buffer shorter than one line", 0, 2, 4, 3, 0, 0, 2},
        ClipCase{"zero rows copy nothing", 5, 0, 4, 40, 5, 0, 0},
        ClipCase{"an unset stride (don't care) reads one row", 0, 4, 0xFFFFFFFFu, 40, 0, 1, 3},
        ClipCase{"offset + rows wrapping 32 bits copies nothing", 0xFFFFFFFEu, 4, 4, 40, 0, 0, 0},
        ClipCase{"unset offset and rows copy nothing", 0xFFFFFFFFu, 0xFFFFFFFFu, 4, 40, 0, 0, 0},
        ClipCase{"offset does not place the rows", 7, 2, 4, 40, 0, 2, 0}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(StripCopy, StripsAppendInArrivalOrderAcrossCalls) {
  std::vector<std::uint8_t> receive(12);
  std::vector<std::uint8_t> page(6 * 2, 0);
  PageTarget target{page.data(), 2, 6, 0};
  for (std::uint8_t strip = 1; strip <= 3; ++strip) {
    std::fill(receive.begin(), receive.end(), strip);
    copyStrip(stripOf(0, 2, 2), receive.data(), receive.size(), 2, target);
  }
  EXPECT_EQ(page, (std::vector<std::uint8_t>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
}

TEST(StripCopy, PageRowsWiderThanTheLineKeepTheirOwnStride) {
  // A bitmap whose rows are longer than the line: each row starts at its own offset.
  std::vector<std::uint8_t> receive = {1, 2, 3, 4, 5, 6};
  std::vector<std::uint8_t> page(3 * 5, 0);
  PageTarget target{page.data(), 5, 3, 0};
  copyStrip(stripOf(0, 3, 2), receive.data(), receive.size(), 2, target);
  EXPECT_EQ(page, (std::vector<std::uint8_t>{1, 2, 0, 0, 0, 3, 4, 0, 0, 0, 5, 6, 0, 0, 0}));
}

// A strip received in place: the source wrote it into the page's own memory at the write row
// (with its own stride, into room after the page); the rows come out as from a separate buffer.
TEST(StripCopy, AStripReceivedInPlaceGivesTheSameRows) {
  struct Case {
    const char* name;
    TW_UINT32 stride;
  };
  constexpr std::int64_t kRows = 6, kWidth = 5, kFilled = 2;
  for (const Case& c :
       {Case{"the page's stride", 5}, Case{"padded", 9}, Case{"narrower", 3}, Case{"zero", 0}}) {
    SCOPED_TRACE(c.name);
    const std::size_t room = kRows * kWidth;
    std::vector<std::uint8_t> sent(room);
    std::iota(sent.begin(), sent.end(), std::uint8_t{1});

    std::vector<std::uint8_t> apart(kRows * kWidth + room, 0);
    PageTarget a{apart.data(), kWidth, kRows, kFilled};
    const StripCopy ra = copyStrip(stripOf(0, 4, c.stride), sent.data(), room, kWidth, a);

    std::vector<std::uint8_t> inPlace(kRows * kWidth + room, 0);
    std::copy(sent.begin(), sent.end(), inPlace.begin() + kFilled * kWidth);
    PageTarget b{inPlace.data(), kWidth, kRows, kFilled};
    const StripCopy rb =
        copyStrip(stripOf(0, 4, c.stride), inPlace.data() + kFilled * kWidth, room, kWidth, b);

    EXPECT_EQ(ra.rowsCopied, rb.rowsCopied);
    EXPECT_EQ(a.writeRow, b.writeRow);
    EXPECT_TRUE(std::equal(apart.begin() + kFilled * kWidth, apart.begin() + a.writeRow * kWidth,
                           inPlace.begin() + kFilled * kWidth));
  }
}

TEST(StripCopy, NoPageOrNoBufferCopiesNothing) {
  std::vector<std::uint8_t> receive(8, 1);
  PageTarget none{nullptr, 4, 2, 0};
  EXPECT_EQ(copyStrip(stripOf(0, 2, 4), receive.data(), 8, 4, none).rowsClipped, 2);
  std::vector<std::uint8_t> page(8, 0);
  PageTarget target{page.data(), 4, 2, 0};
  EXPECT_EQ(copyStrip(stripOf(0, 2, 4), nullptr, 8, 4, target).rowsCopied, 0);
  EXPECT_EQ(page, std::vector<std::uint8_t>(8, 0));
}

}  // namespace
