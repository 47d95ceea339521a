// The strict reader must catch the slips that the program's lenient reader would let through;
// otherwise the table checks built on it could not fail.

#include <gtest/gtest.h>

#include "resources/StrictStrings.h"

namespace fbtest {
namespace {

// The entry count and the first problem are checked separately, because a line can be reported and
// still give an entry.
struct StrictCase {
  const char* name;
  const char* text;
  size_t entries;
  const char* problem;  // expected start of the first problem, or "" for none
};

class StrictStringsCases : public ::testing::TestWithParam<StrictCase> {};

TEST_P(StrictStringsCases, ReportsWhatIsWrong) {
  const StrictCase& c = GetParam();
  StrictTable table = readStrictStrings(c.text);
  EXPECT_EQ(table.entries.size(), c.entries);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  if (*c.problem == '\0') {
    EXPECT_TRUE(table.problems.empty()) << table.problems.front();
  } else {
    // ASSERT leaves the test here if there are no problems, before front() is used below.
    ASSERT_FALSE(table.problems.empty());
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(table.problems.front().rfind(c.problem, 0), 0u) << table.problems.front();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StrictStringsCases,
    ::testing::Values(
        StrictCase{"Clean", "/* group */\n\"a\" = \"A\";\n\n\"b\" = \"B\";\n", 2, ""},
        StrictCase{"NoFinalNewline", "\"a\" = \"A\";", 1, ""},
        StrictCase{"Duplicate", "\"a\" = \"A\";\n\"a\" = \"B\";\n", 2,
                   "line 2: key \"a\" already on line 1"},
        StrictCase{"MissingSemicolon", "\"a\" = \"A\"\n", 0, "line 1: expected ;"},
        StrictCase{"TwoEntriesOnALine", "\"a\" = \"A\"; \"b\" = \"B\";\n", 0, "line 1: expected ;"},
        StrictCase{"MissingEquals", "\"a\" \"A\";\n", 0, "line 1: expected ="},
        StrictCase{"Unquoted", "a = \"A\";\n", 0, "line 1: expected a quoted"},
        StrictCase{"Unterminated", "\"a\" = \"A;\n", 0, "line 1: unterminated"},
        StrictCase{"UnknownEscape", "\"a\" = \"\\q\";\n", 0, "line 1: unknown escape"},
        StrictCase{"OpenComment", "/* group\n\"a\" = \"A\";\n", 1, "line 1: a comment"},
        StrictCase{"CarriageReturn", "\"a\" = \"A\";\r\n", 1, "line 1: carriage return"},
        StrictCase{"EmptyKey", "\"\" = \"A\";\n", 1, "line 1: empty key"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrictStrings, ResolvesEscapesInValues) {
  StrictTable table = readStrictStrings("\"k\" = \"say \\\"hi\\\" \\\\ now\\n\";\n");
  ASSERT_EQ(table.entries.size(), 1u);
  EXPECT_EQ(table.entries[0].value, "say \"hi\" \\ now\n");
}

struct PlaceholderCase {
  const char* text;
  std::vector<std::string> expected;
};

class PlaceholderCases : public ::testing::TestWithParam<PlaceholderCase> {};

// The expected lists must be in sorted order, not in order of appearance, and a conversion that
// occurs twice would be listed twice.
TEST_P(PlaceholderCases, FindsEveryConversion) {
  EXPECT_EQ(placeholders(GetParam().text), GetParam().expected);
}

// In "%2$ld" the scan passes 2, $ and l and stops at d, so all five characters form one
// conversion.
INSTANTIATE_TEST_SUITE_P(Texts, PlaceholderCases,
                         ::testing::Values(PlaceholderCase{"no conversions", {}},
                                           PlaceholderCase{"Receiving page %d…", {"%d"}},
                                           PlaceholderCase{"%@ and %d", {"%@", "%d"}},
                                           PlaceholderCase{"%1$@ %2$ld", {"%1$@", "%2$ld"}},
                                           PlaceholderCase{"100%% sure", {"%%"}},
                                           PlaceholderCase{"ends with %", {"%"}}));

}  // namespace
}  // namespace fbtest
