// The reducer fed row by row: rows must come in order, each once, or no record comes out. What
// it averages is pinned through the whole-page reductions (ThumbnailImageTest.cpp).
#include <gtest/gtest.h>

#include <vector>

#include "ui/RowReducer.h"

namespace {

constexpr PixelSize kPage{40, 30};
constexpr PixelSize kTarget{4, 3};

// Feeds rows `order` of a grey page whose rows are all `value`.
std::unique_ptr<fb::image::Bitmap> fed(const std::vector<std::int64_t>& order, int value = 90) {
  auto reducer = RowReducer::create(kPage, 8, kPage, kTarget);
  EXPECT_TRUE(reducer);
  if (!reducer) return nullptr;
  const std::vector<std::uint8_t> row(static_cast<std::size_t>(kPage.width),
                                      static_cast<std::uint8_t>(value));
  for (std::int64_t y : order) reducer->addRow(y, row.data());
  return reducer->finish();
}

std::vector<std::int64_t> rows(std::int64_t from, std::int64_t to) {
  std::vector<std::int64_t> out;
  for (std::int64_t y = from; y < to; ++y) out.push_back(y);
  return out;
}

TEST(RowReducer, EveryRowInOrderGivesTheRecord) {
  auto record = fed(rows(0, kPage.height));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->pixelsWide(), kTarget.width);
  EXPECT_EQ(record->pixelsHigh(), kTarget.height);
  for (std::int64_t y = 0; y < kTarget.height; ++y)
    for (std::int64_t x = 0; x < kTarget.width; ++x) EXPECT_EQ(record->row(y)[x], 90);
}

TEST(RowReducer, RowsMissingRepeatedOrOutOfOrderGiveNoRecord) {
  std::vector<std::int64_t> lastMissing = rows(0, kPage.height - 1);
  std::vector<std::int64_t> repeated = rows(0, kPage.height);
  repeated.insert(repeated.begin() + 5, 4);
  std::vector<std::int64_t> swapped = rows(0, kPage.height);
  std::swap(swapped[10], swapped[11]);
  std::vector<std::int64_t> oneTooMany = rows(0, kPage.height + 1);
  EXPECT_FALSE(fed(lastMissing));
  EXPECT_FALSE(fed(repeated));
  EXPECT_FALSE(fed(swapped));
  EXPECT_FALSE(fed(oneTooMany));
  EXPECT_FALSE(fed({}));
}

TEST(RowReducer, RefusesWhatTheWholePageReductionsRefuse) {
  EXPECT_FALSE(RowReducer::create(kPage, 32, kPage, kTarget));
  EXPECT_FALSE(RowReducer::create(kPage, 16, kPage, kTarget));
  EXPECT_FALSE(RowReducer::create(kPage, 8, kPage, {41, 3}));
  EXPECT_FALSE(RowReducer::create(kPage, 8, kPage, {4, 0}));
  EXPECT_FALSE(RowReducer::create(kPage, 24, {39, 30}, kTarget));  // a page larger than its image
  EXPECT_TRUE(RowReducer::create(kPage, 1, kPage, kPage));
}

}  // namespace
