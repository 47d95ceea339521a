/*
 * Hands out a page's rows strip by strip, with rowsSent_ as the position carried between calls.
 * Each call settles the pending empty strip, the stall and the fault, in that order, before it
 * sends rows.
 */
#include "sources/virtual/StripSequencer.h"

#include <algorithm>

namespace fb::virtualfeeder {

std::optional<std::int64_t> StripSequencer::faultRow() const {
  std::optional<std::int64_t> row;
  // The earlier of the two limits wins, and clamping then keeps it within the rows that are sent.
  for (auto limit : {plan_.cancelAfterRows, plan_.failAfterRows})
    if (limit) row = std::min(row.value_or(*limit), *limit);
  const std::int64_t total = plan_.height + plan_.extraRows;
  if (row) row = std::clamp<std::int64_t>(*row, 0, total);
  return row;
}

Strip StripSequencer::next(std::uint32_t bufferLength) {
  if (finished_) return {Strip::Kind::Finished};
  const std::int64_t bytesPerRow = std::max<std::int64_t>(plan_.bytesPerRow, 1);
  // Tested before any state changes, so the caller can retry with a larger buffer.
  if (bufferLength < bytesPerRow) return {Strip::Kind::BufferTooSmall};

  if (zeroStripDue_) {
    zeroStripDue_ = false;
    return {Strip::Kind::Rows, rowsSent_, 0, false};
  }

  const std::int64_t total = plan_.height + plan_.extraRows;
  if (plan_.stallAfterRows && rowsSent_ >= std::min(*plan_.stallAfterRows, total))
    return {Strip::Kind::Rows, rowsSent_, 0, false};
  const auto fault = faultRow();
  const std::int64_t end = fault.value_or(total);
  if (rowsSent_ >= end) {
    finished_ = true;
    // A cancel that falls on the same row as a failure wins: the page is dropped either way.
    bool cancel = plan_.cancelAfterRows &&
                  std::clamp<std::int64_t>(*plan_.cancelAfterRows, 0, total) == *fault;
    return {cancel ? Strip::Kind::Cancel : Strip::Kind::Fail, rowsSent_, 0, false};
  }

  // With 100 rows of 304 bytes and a 10000-byte buffer, 32 rows fit, giving strips of 32, 32, 32
  // and 4.
  std::int64_t rows = std::min<std::int64_t>(end - rowsSent_, bufferLength / bytesPerRow);
  if (plan_.stallAfterRows) rows = std::min(rows, *plan_.stallAfterRows - rowsSent_);
  if (plan_.rowsPerStrip > 0) rows = std::min(rows, plan_.rowsPerStrip);
  Strip strip{Strip::Kind::Rows, rowsSent_, rows, false};
  rowsSent_ += rows;
  // With a fault set, even one at the very end, the page is not marked done here; the next call
  // reports the fault.
  if (!fault && rowsSent_ == total) {
    strip.last = true;
    finished_ = true;
  } else if (plan_.zeroRowStrips && rowsSent_ < end) {
    zeroStripDue_ = true;
  }
  return strip;
}

}  // namespace fb::virtualfeeder
