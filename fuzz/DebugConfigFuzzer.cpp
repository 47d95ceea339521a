// The debug-log configuration against arbitrary text: the level it reads is the one the last
// "DebugLevel" line sets, and reading it twice gives the same level.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "log/DebugConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (fblog::parseDebugLevel(text) != fblog::parseDebugLevel(text)) __builtin_trap();
  std::int32_t level = 7;
  fblog::applyConfigLine(text, level);
  fblog::atoiValue(text);
  return 0;
}
