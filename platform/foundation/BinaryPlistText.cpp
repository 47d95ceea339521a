#include "platform/foundation/BinaryPlistText.h"

#include <cstdint>

namespace fb::plist {
namespace {

// A big-endian unsigned number of `size` bytes at `at`; false when it lies outside the bytes.
bool readNumber(std::string_view b, std::uint64_t at, unsigned size, std::uint64_t& out) {
  if (size == 0 || size > 8 || at > b.size() || b.size() - at < size) return false;
  out = 0;
  for (unsigned i = 0; i < size; ++i) out = out << 8 | static_cast<std::uint8_t>(b[at + i]);
  return true;
}

}  // namespace

bool binaryPlistHasNulText(std::string_view b) {
  constexpr std::size_t kTrailer = 32;
  if (b.size() < 8 + kTrailer || b.substr(0, 8) != "bplist00") return false;
  const std::uint64_t trailer = b.size() - kTrailer;
  const unsigned offsetSize = static_cast<std::uint8_t>(b[trailer + 6]);
  std::uint64_t count = 0, table = 0;
  if (!readNumber(b, trailer + 8, 8, count) || !readNumber(b, trailer + 24, 8, table)) return false;
  if (offsetSize == 0 || offsetSize > 8 || count > b.size()) return false;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t at = 0;
    if (!readNumber(b, table + i * offsetSize, offsetSize, at)) return false;  // no table
    // An object that cannot be read is left to libplist, which may still read the others.
    if (at >= b.size()) continue;
    const auto marker = static_cast<std::uint8_t>(b[at]);
    if (marker >> 4 != 0x6) continue;  // not a UTF-16 string
    std::uint64_t units = marker & 0x0F, start = at + 1;
    if (units == 0x0F) {  // the length follows as an integer object of 2^n bytes
      if (start >= b.size() || static_cast<std::uint8_t>(b[start]) >> 4 != 0x1) continue;
      const unsigned size = 1u << (static_cast<std::uint8_t>(b[start]) & 0x03);
      if (!readNumber(b, start + 1, size, units)) continue;
      start += 1 + size;
    }
    if (start > b.size() || (b.size() - start) / 2 < units) continue;  // libplist refuses it
    for (std::uint64_t u = 0; u < units; ++u)
      if (b[start + 2 * u] == 0 && b[start + 2 * u + 1] == 0) return true;
  }
  return false;
}

}  // namespace fb::plist
