#pragma once
// Sizes for the TWAIN records' 32-bit fields.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/twain/TwainTypes.h"

namespace fb::sourcekit {

// A size clamped to what a TW_UINT32 holds (0 for a negative one).
inline TW_UINT32 clampToUint32(std::int64_t v) {
  return static_cast<TW_UINT32>(
      std::clamp<std::int64_t>(v, 0, std::numeric_limits<TW_UINT32>::max()));
}

}  // namespace fb::sourcekit
