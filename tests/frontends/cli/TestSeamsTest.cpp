// The command-line program's test settings as its help text documents them: each variable read
// from the lookup it is given (the program hands it its own environment, and nothing else
// reads these names), a malformed value refused with its name, and the free-disk folder
// matched as a folder, not as a prefix of a name.

#include "frontends/cli/TestSeams.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Runs parseTestSeams and pathIsInFolder on made-up values, leaving the process environment alone.
// Each parsing test wraps a map in a lookup through table, hands it to the parser, then checks
// either the parsed seams or the error text. The lookup holds its own copy of the map, so it stays
// usable after table returns. A name missing from the map gives nullopt, while a name mapped to ""
// gives a present but empty value, and the tests expect different results for the two.
EnvironmentLookup table(std::map<std::string, std::string> values) {
  return [values](const char* name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(TestSeams, NoVariableMeansNoSeam) {
  std::string error;
  std::optional<TestSeams> seams = parseTestSeams(table({}), &error);
  // An environment with no variables still parses to a value; nullopt is kept for refusals. The
  // assertion must stop the test here, since the lines below dereference the result.
  ASSERT_TRUE(seams) << error;
  EXPECT_FALSE(seams->freeMemory);
  EXPECT_FALSE(seams->freeDisk);
  EXPECT_TRUE(seams->pageFaults.empty());
}

TEST(TestSeams, EachDocumentedVariableIsRead) {
  std::string error;
  std::optional<TestSeams> seams =
      parseTestSeams(table({{"FEEDERBENCH_TEST_FREE_MEMORY", "1048576"},
                            {"FEEDERBENCH_TEST_FREE_DISK", "/out/a=b=100,-1,0"},
                            {"FEEDERBENCH_TEST_PAGE_FAULTS", "2:-2,5:-1"}}),
                     &error);
  ASSERT_TRUE(seams) << error;
  EXPECT_EQ(seams->freeMemory, 1048576u);
  ASSERT_TRUE(seams->freeDisk);
  // Splitting at the first "=" would give the folder "/out/a" and leave "b=100" as a reading.
  EXPECT_EQ(seams->freeDisk->folder, "/out/a=b");  // the last "=" separates the readings
  EXPECT_EQ(seams->freeDisk->readings, (std::vector<std::int64_t>{100, -1, 0}));
  EXPECT_EQ(seams->pageFaults, (std::map<std::int64_t, std::int32_t>{{2, -2}, {5, -1}}));
}

struct Malformed {
  const char* name;
  const char* value;
};

class MalformedSeam : public testing::TestWithParam<Malformed> {};

// Each case sets a single variable, so the refusal can only come from that value.
TEST_P(MalformedSeam, IsRefusedWithItsName) {
  std::string error;
  EXPECT_FALSE(parseTestSeams(table({{GetParam().name, GetParam().value}}), &error));
  EXPECT_NE(error.find(GetParam().name), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().value), std::string::npos) << error;
}

// A reading of -1 is accepted for free disk but refused for free memory. In the page faults,
// "0:-1" fails on its zero key, "2:0" on its zero value, and "2:-1," on the empty entry after the
// comma.
INSTANTIATE_TEST_SUITE_P(Values, MalformedSeam,
                         testing::Values(Malformed{"FEEDERBENCH_TEST_FREE_MEMORY", ""},
                                         Malformed{"FEEDERBENCH_TEST_FREE_MEMORY", "12k"},
                                         Malformed{"FEEDERBENCH_TEST_FREE_MEMORY", "-1"},
                                         Malformed{"FEEDERBENCH_TEST_FREE_DISK", "100"},
                                         Malformed{"FEEDERBENCH_TEST_FREE_DISK", "=100"},
                                         Malformed{"FEEDERBENCH_TEST_FREE_DISK", "/out="},
                                         Malformed{"FEEDERBENCH_TEST_FREE_DISK", "/out=1,,2"},
                                         Malformed{"FEEDERBENCH_TEST_PAGE_FAULTS", "2"},
                                         Malformed{"FEEDERBENCH_TEST_PAGE_FAULTS", "0:-1"},
                                         Malformed{"FEEDERBENCH_TEST_PAGE_FAULTS", "2:0"},
                                         Malformed{"FEEDERBENCH_TEST_PAGE_FAULTS", "2:-1,"}));

TEST(TestSeams, TheFreeDiskFolderIsMatchedAsAFolder) {
  EXPECT_TRUE(pathIsInFolder("/out", "/out"));
  EXPECT_TRUE(pathIsInFolder("/out/", "/out"));
  EXPECT_TRUE(pathIsInFolder("/out/Scan_00001.pdf", "/out/"));
  EXPECT_TRUE(pathIsInFolder("/out/a/b", "/out"));
  EXPECT_TRUE(pathIsInFolder("/anything", "/"));
  // "/output" starts with "/out", but the next character is "u" and not a separator, so a bare
  // prefix test would wrongly match.
  EXPECT_FALSE(pathIsInFolder("/output/Scan.pdf", "/out"));
  EXPECT_FALSE(pathIsInFolder("/ou", "/out"));
  EXPECT_FALSE(pathIsInFolder("/out", ""));
}

}  // namespace
