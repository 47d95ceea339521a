/*
 * Reads test settings through a lookup function and turns them into overrides of free memory, free
 * disk space, page writing and the page size limit. parseTestSeams only fills a TestSeams and
 * changes nothing in the program; installTestSeams then sets an override for each value that is
 * present. A malformed setting makes the whole parse fail, so no partial set is returned.
 */
#include "frontends/cli/TestSeams.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>

#include "output/SaveDispatcher.h"
#include "platform/image/ImageSource.h"
#include "platform/sysinfo/SysInfo.h"

namespace {

// The type T sets the accepted range: an unsigned T refuses "-1", and std::int32_t refuses
// 3000000000. Empty text and trailing characters are refused as well.
template <typename T>
std::optional<T> parseInteger(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Returns at least one part, and empty parts are kept: "5,,6" gives "5", "" and "6". The parts are
// views into text, which must outlive them.
std::vector<std::string_view> splitOn(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? text.npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// What the file system says, as the real reading does (statvfs f_bavail × f_frsize).
std::int64_t measuredFreeBytes(const std::string& path) {
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return -1;
  const std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // Dividing before multiplying detects a product too large for the signed result, which is then
  // capped at the maximum.
  if (unit != 0 && st.f_bavail > kMax / unit) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(st.f_bavail * unit);
}

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

// Compares text only; links and ".." are not resolved. The slash test after the prefix keeps
// "/tmp/ab" out of "/tmp/a", while "/tmp/a/b" and "/tmp/a/" are in it. The root folder already
// ends in its slash and needs no such test.
bool pathIsInFolder(const std::string& path, const std::string& folder) {
  const std::string p = withoutTrailingSlashes(path);
  const std::string f = withoutTrailingSlashes(folder);
  if (f.empty()) return false;
  if (p == f) return true;
  return p.size() > f.size() && p.compare(0, f.size(), f) == 0 && (f == "/" || p[f.size()] == '/');
}

std::optional<TestSeams> parseTestSeams(const EnvironmentLookup& lookup, std::string* error) {
  TestSeams seams;
  auto fail = [error](const char* name, const std::string& value) -> std::optional<TestSeams> {
    if (error) *error = std::string(name) + " is malformed: \"" + value + "\"";
    return std::nullopt;
  };

  if (auto value = lookup("FEEDERBENCH_TEST_FREE_MEMORY")) {
    auto bytes = parseInteger<std::uint64_t>(*value);
    if (!bytes) return fail("FEEDERBENCH_TEST_FREE_MEMORY", *value);
    seams.freeMemory = *bytes;
  }

  if (auto value = lookup("FEEDERBENCH_TEST_FREE_DISK")) {
    // The last "=" separates folder from readings, so the folder may contain one: "/a=b=5,6" means
    // folder "/a=b" with readings 5 and 6.
    const std::size_t eq = value->rfind('=');
    if (eq == std::string::npos || eq == 0) return fail("FEEDERBENCH_TEST_FREE_DISK", *value);
    TestSeams::FreeDisk disk{value->substr(0, eq), {}};
    for (std::string_view part : splitOn(std::string_view(*value).substr(eq + 1), ',')) {
      auto bytes = parseInteger<std::int64_t>(part);
      if (!bytes) return fail("FEEDERBENCH_TEST_FREE_DISK", *value);
      disk.readings.push_back(*bytes);
    }
    seams.freeDisk = std::move(disk);
  }

  if (auto value = lookup("FEEDERBENCH_TEST_PAGE_FAULTS")) {
    for (std::string_view part : splitOn(*value, ',')) {
      const std::size_t colon = part.find(':');
      if (colon == std::string_view::npos) return fail("FEEDERBENCH_TEST_PAGE_FAULTS", *value);
      auto page = parseInteger<std::int64_t>(part.substr(0, colon));
      auto code = parseInteger<std::int32_t>(part.substr(colon + 1));
      // Pages count from 1 and a fault code must be negative. "3:-2" stores -2 for page 3; if a
      // page is named twice, the later code wins.
      if (!page || *page < 1 || !code || *code >= 0) {
        return fail("FEEDERBENCH_TEST_PAGE_FAULTS", *value);
      }
      seams.pageFaults[*page] = *code;
    }
  }
  if (auto value = lookup("FEEDERBENCH_TEST_PAGE_BYTES")) {
    auto bytes = parseInteger<std::uint64_t>(*value);
    if (!bytes || *bytes == 0) return fail("FEEDERBENCH_TEST_PAGE_BYTES", *value);
    seams.pageBytes = *bytes;
  }
  return seams;
}

void installTestSeams(const TestSeams& seams) {
  if (seams.freeMemory) {
    const std::uint64_t bytes = *seams.freeMemory;
    fb::sysinfo::setFreeMemoryOverride([bytes] { return std::optional<std::uint64_t>(bytes); });
  }
  if (seams.freeDisk) {
    struct Readings {
      TestSeams::FreeDisk disk;
      std::size_t next = 0;
    };
    // Shared ownership keeps the readings alive after this function returns and lets copies of the
    // callback advance one common position.
    auto state = std::make_shared<Readings>(Readings{*seams.freeDisk});
    fb::sysinfo::setFreeDiskOverride([state](const std::string& path) -> std::int64_t {
      if (!pathIsInFolder(path, state->disk.folder)) return measuredFreeBytes(path);
      const auto& r = state->disk.readings;
      // With readings 5 and 6, successive calls return 5, 6, 6. The list must not be empty, or
      // size() - 1 would wrap; splitOn ensures this for parsed settings.
      std::int64_t value = r[std::min(state->next, r.size() - 1)];
      if (state->next < r.size()) ++state->next;
      return value;
    });
  }
  if (!seams.pageFaults.empty()) {
    auto faults = seams.pageFaults;
    setPageWriteFaultOverride([faults](std::int64_t page) -> std::optional<std::int32_t> {
      auto it = faults.find(page);
      if (it == faults.end()) return std::nullopt;
      return it->second;
    });
  }
  if (seams.pageBytes) fb::image::setPageByteLimitOverride(*seams.pageBytes);
}
