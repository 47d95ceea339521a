#pragma once
// How many rows the page list shows: every record, except that with saving off, or with the
// preview-only page last, that last record stays hidden; never fewer than 0.

#include <cstddef>
#include <cstdint>

inline int pageListRowCount(std::size_t records, std::int32_t mMenuFileSave,
                            bool nonFileSaveImageInTempFolder) {
  const auto count = static_cast<int>(records);
  if (mMenuFileSave == 1 && !nonFileSaveImageInTempFolder) return count;
  return count > 0 ? count - 1 : 0;
}
