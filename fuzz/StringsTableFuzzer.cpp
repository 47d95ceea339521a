// The strings-table reader against arbitrary bytes in any of its encodings: it never fails,
// only skips what does not parse.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/StringsTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fb::StringsTable table =
      fb::parseStringsTable(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& [key, value] : table)
    if (key.size() > size * 4 + 4 || value.size() > size * 4 + 4) __builtin_trap();
  return 0;
}
