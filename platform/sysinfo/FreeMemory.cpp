/*
 * Reads the available memory from the kernel's meminfo text, or from an override when one is set.
 * Opening, parsing and override failures all travel as nullopt up to freeMemoryBytes(), which
 * turns them into a console line and 0.
 */
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>

#include "platform/foundation/Console.h"
#include "platform/sysinfo/SysInfo.h"

namespace fb::sysinfo {

namespace {
std::mutex gMutex;
FreeMemoryReader gOverride;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
}  // namespace

// Scans line by line, and the first line with the key decides: if its value is bad the result is
// nullopt, with no further search. "MemAvailable:  2048 kB" gives 2048 × 1024 = 2097152.
std::optional<std::uint64_t> parseMemAvailable(std::string_view meminfo) {
  constexpr std::string_view key = "MemAvailable:";
  std::size_t at = 0;
  while (at < meminfo.size()) {
    std::size_t end = meminfo.find('\n', at);
    if (end == std::string_view::npos) end = meminfo.size();
    std::string_view line = meminfo.substr(at, end - at);
    // For a last line without a newline this passes the end of the text, which ends the loop.
    at = end + 1;
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    std::uint64_t value = 0;
    std::size_t digits = 0;
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    for (; digits < line.size() && line[digits] >= '0' && line[digits] <= '9'; ++digits) {
      unsigned d = static_cast<unsigned>(line[digits] - '0');
      // Tested before multiplying, since unsigned overflow would wrap silently:
      // 18446744073709551615 still fits, while a last digit of 6 is refused.
      if (value > (kMax - d) / 10) return std::nullopt;  // more than any machine holds
      value = value * 10 + d;
    }
    if (digits == 0) return std::nullopt;
    line.remove_prefix(digits);
    while (!line.empty() && (isBlank(line.front()) || line.front() == '\r')) line.remove_prefix(1);
    while (!line.empty() && (isBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
    if (line.empty()) return value;  // no unit: bytes
    if (line != "kB") return std::nullopt;
    if (value > kMax / 1024) return std::nullopt;
    return value * 1024;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> readMemAvailable(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // Copied as a stream because files under /proc report no useful size in advance.
  text << in.rdbuf();
  return parseMemAvailable(text.str());
}

std::uint64_t freeMemoryBytes() {
  FreeMemoryReader reader;
  {
    std::lock_guard lock(gMutex);
    // The copy lets the reader run without holding the lock.
    reader = gOverride;
  }
  std::optional<std::uint64_t> bytes = reader ? reader() : readMemAvailable("/proc/meminfo");
  if (!bytes) {
    fb::console("Failed to fetch vm statistics");
    return 0;
  }
  return *bytes;
}

FreeMemoryReader setFreeMemoryOverride(FreeMemoryReader reader) {
  std::lock_guard lock(gMutex);
  FreeMemoryReader previous = std::move(gOverride);
  gOverride = std::move(reader);
  return previous;
}

}  // namespace fb::sysinfo
