/*
 * Checks how a debug level is taken from configuration text and what the log object makes of it.
 * One table of cases runs twice, through parseDebugLevel() in memory and through ZvOutputLog
 * reading the same bytes from a file, so both routes must agree. The other tests cover the number
 * conversion by itself, configurations that cannot be read, and the paths, which are set for level
 * 1 but stay empty for 0 and -2. Tests that use the disk work in a temporary directory of their
 * own.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "log/DebugConfig.h"
#include "log/ZvOutputLog.h"
#include "support/TempDir.h"

namespace {

// The contents are a std::string because one case holds a NUL byte, which would end a plain C
// string early. The name also becomes part of the test's name.
struct ConfigCase {
  const char* name;
  std::string contents;
  std::int32_t level;
};

std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}

// The split cases count characters. After 1016 blanks the first read of 1023 ends with "DebugLe",
// so neither part holds the key and the level stays 0. With 1010 blanks, the 12 characters of
// "DebugLevel 7" and the line feed make exactly 1023, so the line stays whole. After 255 x's the
// key is only the second token of its line and does not count.
const ConfigCase kConfigCases[] = {
    {"empty file", "", 0},
    {"smallest useful file", "DebugLevel 3", 3},
    {"with line feed", "DebugLevel 3\n", 3},
    {"zero is off", "DebugLevel 0\n", 0},
    {"negative is kept", "DebugLevel -2\n", -2},
    {"key is case-sensitive", "debuglevel 3\n", 0},
    {"digits then letters", "DebugLevel 2x\n", 2},
    {"no digits", "DebugLevel x2\n", 0},
    {"last line wins", "DebugLevel 1\nDebugLevel 3\n", 3},
    {"later lower line wins", "DebugLevel 3\nDebugLevel 1\n", 1},
    {"key without value is ignored", "DebugLevel 2\nDebugLevel\n", 2},
    {"value on next line is its own line", "DebugLevel\n3\n", 0},
    {"other keys ignored", "Other 9\nDebugLevel 1\nLevel 5\n", 1},
    {"tabs and blanks around tokens", "  \tDebugLevel\t \t+5 trailing words\n", 5},
    {"carriage return line ends", "DebugLevel 4\r\n", 4},
    {"key glued to a colon", "DebugLevel: 3\n", 0},
    {"value beyond 32 bits held at the top", "DebugLevel 99999999999999999999\n", INT_MAX},
    {"value beyond 32 bits held at the bottom", "DebugLevel -99999999999\n", INT_MIN},
    {"reading stops at a NUL byte", std::string("DebugLevel\0 3\n", 14), 0},
    // A 1023-character read splits a long line: what follows is read as a line of its own.
    {"long line continues as a new line", std::string(1023, 'a') + "DebugLevel 3\n", 3},
    {"split inside the key", blanks(1016) + "DebugLevel 7\n", 0},
    {"line just short of the split", blanks(1010) + "DebugLevel 7\n", 7},
    // A token longer than 255 characters goes on as the next token.
    {"overlong first token", std::string(255, 'x') + "DebugLevel 3\n", 0},
    {"overlong value is cut to 255 digits", "DebugLevel " + std::string(300, '1') + "\n", INT_MAX},
};

class DebugConfigCases : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(DebugConfigCases, ParsedLevel) {
  EXPECT_EQ(fblog::parseDebugLevel(GetParam().contents), GetParam().level);
}

// The same table through the real file reader of the log object.
TEST_P(DebugConfigCases, LevelReadFromFile) {
  fbtest::TempDir dir;
  std::string config = dir.file("DrvLog/Debug.conf");
  fbtest::writeFile(config, GetParam().contents);
  ZvOutputLog log(config);
  log.setDebugLevelAndCreateLogFile();
  EXPECT_EQ(log.debugLevel, GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Table, DebugConfigCases, ::testing::ValuesIn(kConfigCases),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "no
                           // digits" becomes "no_digits". Case names must still differ after this
                           // replacement.
                           std::string n = info.param.name;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// Leading blanks and one sign are accepted, then digits up to the first other character; "+-1"
// gives 0 because its second sign is no digit. Values past either end of the range are held there,
// so 2147483648 gives 2147483647.
TEST(DebugConfig, AtoiValue) {
  struct {
    const char* text;
    std::int32_t value;
  } cases[] = {{"42", 42},
               {"  42", 42},
               {"+7", 7},
               {"-3", -3},
               {"2x", 2},
               {"x2", 0},
               {"", 0},
               {"-", 0},
               {"+-1", 0},
               {"2147483647", INT_MAX},
               {"2147483648", INT_MAX},
               {"-2147483648", INT_MIN},
               {"-2147483649", INT_MIN},
               {"007", 7}};
  for (const auto& c : cases) EXPECT_EQ(fblog::atoiValue(c.text), c.value) << c.text;
}

TEST(DebugConfig, MissingOrUnusableConfigurationLeavesTheLogOff) {
  fbtest::TempDir dir;
  std::string folder = dir.file("DrvLog");
  std::filesystem::create_directories(folder + "/Debug.conf.d");
  // Opening a FIFO for reading normally waits for a writer. There is none here, so a plain
  // blocking open would hang this test.
  ASSERT_EQ(mkfifo((folder + "/fifo.conf").c_str(), 0600), 0);
  // A missing file, a folder and a FIFO (which must not stall the start-up).
  for (const std::string name : {"missing.conf", "Debug.conf.d", "fifo.conf"}) {
    ZvOutputLog log(folder + "/" + name);
    log.setDebugLevelAndCreateLogFile();
    EXPECT_EQ(log.debugLevel, 0) << name;
    EXPECT_EQ(log.logPath, "") << name;
  }
}

TEST(DebugConfig, LevelSetsThePathsButCreatesNoFile) {
  fbtest::TempDir dir;
  std::string config = dir.file("DrvLog/Debug.conf");
  fbtest::writeFile(config, "DebugLevel 1\n");
  ZvOutputLog log(config);
  log.setDebugLevelAndCreateLogFile();
  EXPECT_EQ(log.debugLevel, 1);
  EXPECT_EQ(log.debugFile, config);
  EXPECT_EQ(log.logPath, dir.file("DrvLog") + "/ZelvoraFeederBenchLog.txt");
  EXPECT_EQ(log.logDir, dir.file("DrvLog"));
  // Reading the level only prepares the paths; the file appears with the first record written.
  EXPECT_FALSE(std::filesystem::exists(log.logPath));
}

TEST(DebugConfig, OffLevelLeavesThePathsUnset) {
  fbtest::TempDir dir;
  std::string config = dir.file("DrvLog/Debug.conf");
  fbtest::writeFile(config, "DebugLevel -2\n");
  ZvOutputLog log(config);
  log.setDebugLevelAndCreateLogFile();
  // The negative level is kept as read, yet it counts as off, so the paths stay empty.
  EXPECT_EQ(log.debugLevel, -2);
  EXPECT_EQ(log.debugFile, "");
  EXPECT_EQ(log.logPath, "");
  EXPECT_EQ(log.logDir, "");
}

}  // namespace
