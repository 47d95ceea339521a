/*
 * Checks the free-memory and free-disk readings, from parsing meminfo text up to the calls that
 * return a plain number. Failure looks different at each level: the parser and the file reader
 * give nullopt, freeMemoryBytes gives 0 with a console line, and freeDiskBytes gives -1. The
 * scoped overrides replace the real reading until their block ends, which the tests confirm by
 * reading once more afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "platform/foundation/Console.h"
#include "platform/sysinfo/SysInfo.h"
#include "support/TempDir.h"

namespace {

using namespace fb::sysinfo;

// MemFree comes first and holds another figure, so a parser that took the wrong line would fail.
const char* kSample =
    "MemTotal:       16314180 kB\n"
    "MemFree:         1203840 kB\n"
    "MemAvailable:    6291456 kB\n"
    "Buffers:          311872 kB\n";

// A reading of 0 kB is a value and differs from nullopt. The largest count that fits is 2^54 - 1
// kB, which times 1024 gives 2^64 - 1024; one more kB would need 2^64.
TEST(SysInfo, ParseMemAvailable) {
  struct {
    std::string text;
    std::optional<std::uint64_t> bytes;
  } cases[] = {
      {kSample, 6291456ull * 1024},  // 6 GiB
      {"MemAvailable: 0 kB\n", 0},
      {"MemAvailable:\t12 kB", 12 * 1024},
      {"MemAvailable: 12 kB\r\n", 12 * 1024},
      {"MemAvailable: 512\n", 512},  // no unit: bytes
      {"MemFree: 5 kB\n", std::nullopt},
      {"XMemAvailable: 5 kB\n", std::nullopt},
      {"MemAvailable: kB\n", std::nullopt},
      {"MemAvailable: 5 MB\n", std::nullopt},
      {"MemAvailable: 18014398509481984 kB\n", std::nullopt},  // 2^54 kB: beyond 64 bits
      {"MemAvailable: 18014398509481983 kB\n", 18014398509481983ull * 1024},
      {"MemAvailable: 99999999999999999999999 kB\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseMemAvailable(c.text), c.bytes) << c.text;
}

TEST(SysInfo, ReadMemAvailableFromAFile) {
  fbtest::TempDir dir;
  std::string file = dir.file("meminfo");
  fbtest::writeFile(file, kSample);
  EXPECT_EQ(readMemAvailable(file), 6291456ull * 1024);
  EXPECT_EQ(readMemAvailable(dir.file("missing")), std::nullopt);
  // The real file of this host is readable and names some memory.
  auto real = readMemAvailable("/proc/meminfo");
  ASSERT_TRUE(real);
  EXPECT_GT(*real, 0u);
}

TEST(SysInfo, FreeMemoryOverrideAndFailedRead) {
  {
    ScopedFreeMemory low([] { return std::optional<std::uint64_t>(100u << 20); });
    fb::ConsoleCapture console;
    EXPECT_EQ(freeMemoryBytes(), 100u << 20);
    EXPECT_TRUE(console.lines().empty());
  }
  {
    // An empty optional stands for a failed reading.
    ScopedFreeMemory failing([] { return std::optional<std::uint64_t>(); });
    fb::ConsoleCapture console;
    EXPECT_EQ(freeMemoryBytes(), 0u);
    EXPECT_EQ(console.lines(), std::vector<std::string>{"Failed to fetch vm statistics"});
  }
  fb::ConsoleCapture console;
  EXPECT_GT(freeMemoryBytes(), 0u) << "the override is gone again";
  EXPECT_TRUE(console.lines().empty());
}

TEST(SysInfo, FreeDiskBytes) {
  fbtest::TempDir dir;
  EXPECT_EQ(freeDiskBytes(dir.file("missing/folder")), -1);
  std::int64_t free = freeDiskBytes(dir.str());
  ASSERT_GE(free, 0);
  // The same figure as the library's own "available" space, give or take other writers.
  auto available = static_cast<std::int64_t>(std::filesystem::space(dir.path()).available);
  // The two readings are taken at different moments, so they may differ by up to 2^30 bytes, 1
  // GiB.
  EXPECT_LT(std::abs(free - available), std::int64_t{1} << 30);
}

TEST(SysInfo, FreeDiskOverrideSeesThePath) {
  std::string asked;
  {
    ScopedFreeDisk full([&](const std::string& path) {
      asked = path;
      return std::int64_t{4096};
    });
    EXPECT_EQ(freeDiskBytes("/some/where"), 4096);
    EXPECT_EQ(asked, "/some/where");
  }
  fbtest::TempDir dir;
  // The override would have answered 4096 for this path too, so -1 can only come from the real
  // reading.
  EXPECT_EQ(freeDiskBytes(dir.file("missing/x")), -1) << "the real reading is back";
}

}  // namespace
