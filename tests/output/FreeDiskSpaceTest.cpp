#include "output/FreeDiskSpace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sysinfo/SysInfo.h"
#include "support/TempDir.h"

namespace {

TEST(FreeDiskSpace, VerdictTable) {
  const struct {
    std::int64_t bytes, freeBytes;
    int verdict;
  } cases[] = {
      {100, 100, 1},  // equal is enough
      {100, 99, -1},
      {100, 101, 1},
      {0, 0, 1},
      {1, 0, -1},
      {std::int64_t(5) << 32, (std::int64_t(5) << 32) - 1, -1},  // beyond 32 bits
      {std::int64_t(5) << 32, std::int64_t(6) << 32, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(freeSpaceVerdict(c.bytes, c.freeBytes), c.verdict) << c.bytes << " " << c.freeBytes;
}

TEST(FreeDiskSpace, MeasuresTheVolumeOfTheGivenPath) {
  std::vector<std::string> asked;
  fb::sysinfo::ScopedFreeDisk disk([&](const std::string& path) {
    asked.push_back(path);
    return std::int64_t(1000);
  });
  EXPECT_EQ(checkFreeDiskSpace(1000, "/scans/here"), 1);
  EXPECT_EQ(checkFreeDiskSpace(1001, "/scans/there"), -1);
  EXPECT_EQ(asked, (std::vector<std::string>{"/scans/here", "/scans/there"}));
}

// A folder that cannot be measured (missing, unreadable) says nothing about space: the check
// lets the write go ahead, and the write's own failure tells a missing or read-only folder
// from a full disk.
TEST(FreeDiskSpace, AVolumeThatCannotBeMeasuredIsNoShortageOfSpace) {
  fb::sysinfo::ScopedFreeDisk disk([](const std::string&) { return std::int64_t(-1); });
  EXPECT_EQ(checkFreeDiskSpace(1, "/nowhere"), 1);
  EXPECT_EQ(checkFreeDiskSpace(0, "/nowhere"), 1);
}

TEST(FreeDiskSpace, RealVolumeOfATemporaryFolder) {
  fbtest::TempDir dir;
  EXPECT_EQ(checkFreeDiskSpace(1, dir.str()), 1);
  EXPECT_EQ(checkFreeDiskSpace(std::int64_t(1) << 62, dir.str()), -1);
}

}  // namespace
