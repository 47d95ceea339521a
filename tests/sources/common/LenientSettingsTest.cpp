/*
 * Checks the readers for loosely typed property-list values. The lenient functions turn one value
 * into an integer, real or boolean, or into nothing. The read functions look up a key, convert
 * what they find, apply bounds where they have them, and report a refusal through a callback. A
 * missing key and a refused value both return nothing, so the caller keeps its default, but only
 * the refusal is reported.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>
#include <vector>

#include "sources/common/LenientSettings.h"

using namespace fb::sourcekit;
using fb::plist::Data;
using fb::plist::Dictionary;
using fb::plist::Value;

namespace {

// The defaulted comparison lets the whole list of refusals be checked at once, order included.
struct Refused {
  std::string key, value, why;
  bool operator==(const Refused&) const = default;
};

// Collects what a reader refuses, as a source's console line would.
struct Refusals {
  std::vector<Refused> seen;
  // The callback keeps a pointer to this object, so the object must outlive it and stay where it
  // is.
  Refusal sink() {
    return [this](const std::string& key, const Value& v, const std::string& why) {
      seen.push_back({key, describeValue(v), why});
    };
  }
};

}  // namespace

// Reals are cut and not rounded, so -7.9 gives -7. Text is read as far as it forms a number: "
// 12abc" gives 12. A value outside the 64-bit range, such as 1.0e19 against a limit of about
// 9.22e18, is refused and not clamped to the limit.
TEST(LenientSettings, Integers) {
  struct Case {
    const char* name;
    Value value;
    std::optional<std::int64_t> read;
  } cases[] = {
      {"integer", Value(std::int64_t{-12}), -12},
      {"real is cut toward zero", Value(7.9), 7},
      {"negative real", Value(-7.9), -7},
      {"true", Value(true), 1},
      {"false", Value(false), 0},
      {"text", Value("42"), 42},
      {"blanks and trailing text", Value("  12abc"), 12},
      {"no number", Value("abc"), std::nullopt},
      {"empty text", Value(""), std::nullopt},
      {"too large a text", Value("99999999999999999999"), std::nullopt},
      {"infinite real", Value(std::numeric_limits<double>::infinity()), std::nullopt},
      {"not a number", Value(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
      {"huge real", Value(1.0e19), std::nullopt},
      {"data", Value(Data{1, 2}), std::nullopt},
      {"dictionary", Value(Dictionary{{"a", 1}}), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(lenientInteger(c.value), c.read) << c.name;
}

TEST(LenientSettings, RealsAndBooleans) {
  struct RealCase {
    const char* name;
    Value value;
    std::optional<double> read;
  } reals[] = {
      {"real", Value(150.5), 150.5},
      {"integer", Value(std::int64_t{300}), 300.0},
      {"true", Value(true), 1.0},
      {"text with a point", Value("72.5"), 72.5},
      {"text with a comma stops there", Value("72,5"), 72.0},
      {"no number", Value("dpi"), std::nullopt},
      {"data", Value(Data{}), std::nullopt},
  };
  // A user's locale with a decimal comma must not change how files are read.
  const std::string oldLocale = std::setlocale(LC_NUMERIC, nullptr);
  // In this locale a parser bound to the locale would stop at the point and read "72.5" as 72,
  // while "72,5" would become 72.5; the rows expect the opposite.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  for (const auto& c : reals) EXPECT_EQ(lenientReal(c.value), c.read) << c.name;
  // The locale is shared by the whole process, so it is put back for the tests that follow. The
  // name was copied into a string because a later setlocale call may overwrite the text it
  // returned.
  std::setlocale(LC_NUMERIC, oldLocale.c_str());

  // The words yes, no, true and false count in any letter case. Other values go by their integer
  // reading, where non-zero is true: "2" is true, but 0.4 is cut to 0 and so is false.
  struct BoolCase {
    const char* name;
    Value value;
    std::optional<bool> read;
  } bools[] = {
      {"true", Value(true), true},
      {"false", Value(false), false},
      {"YES", Value("YES"), true},
      {"No", Value("No"), false},
      {"True", Value("True"), true},
      {"fAlSe", Value("fAlSe"), false},
      {"1", Value(std::int64_t{1}), true},
      {"0", Value(std::int64_t{0}), false},
      {"\"2\"", Value("2"), true},
      {"0.4 is cut to 0", Value(0.4), false},
      {"maybe", Value("maybe"), std::nullopt},
      {"data", Value(Data{1}), std::nullopt},
  };
  for (const auto& c : bools) EXPECT_EQ(lenientBool(c.value), c.read) << c.name;
}

TEST(LenientSettings, DescribedForConsoleLines) {
  EXPECT_EQ(describeValue(Value(std::int64_t{5})), "5");
  EXPECT_EQ(describeValue(Value(2.5)), "2.5");
  EXPECT_EQ(describeValue(Value(true)), "true");
  // The quotes let a console line tell the text "5" from the number 5.
  EXPECT_EQ(describeValue(Value("A4")), "\"A4\"");
  // Of the 100 characters 64 are kept, and the closing quote is still added after the cut.
  EXPECT_EQ(describeValue(Value(std::string(100, 'x'))), "\"" + std::string(64, 'x') + "\"");
  EXPECT_EQ(describeValue(Value(Data{1})), "a value of another type");
}

TEST(LenientSettings, ReadersRefuseThroughTheSourceAndKeepItsDefault) {
  const Dictionary d{{"Count", "7"},         {"Big", 70},         {"Word", "many"}, {"Flag", "yes"},
                     {"BadFlag", "perhaps"}, {"Name", "Scanner"}, {"NotName", 3}};
  Refusals r;
  EXPECT_EQ(readInteger(d, "Count", 0, 10, r.sink()), 7);
  EXPECT_EQ(readInteger(d, "Missing", 0, 10, r.sink()), std::nullopt);
  EXPECT_EQ(readInteger(d, "Big", 0, 10, r.sink()), std::nullopt);
  // The same 70 that was refused for 0 to 10 passes when both bounds are 70, so each bound is
  // inclusive.
  EXPECT_EQ(readInteger(d, "Big", 70, 70, r.sink()), 70) << "the bounds are allowed";
  EXPECT_EQ(readInteger(d, "Word", 0, 10, r.sink()), std::nullopt);
  EXPECT_EQ(readBool(d, "Flag", r.sink()), true);
  EXPECT_EQ(readBool(d, "BadFlag", r.sink()), std::nullopt);
  EXPECT_EQ(readBool(d, "Missing", r.sink()), std::nullopt);
  EXPECT_EQ(readAnyInteger(d, "Big", r.sink()), 70);
  // No bounds apply here, so a value near the lower end of the 64-bit range must come through
  // exactly.
  EXPECT_EQ(readAnyInteger({{"Huge", "-9000000000000000000"}}, "Huge", r.sink()),
            -9000000000000000000LL);
  EXPECT_EQ(readAnyInteger(d, "Word", r.sink()), std::nullopt);
  EXPECT_EQ(readText(d, "Name", r.sink()), "Scanner");
  EXPECT_EQ(readText(d, "NotName", r.sink()), std::nullopt);
  EXPECT_EQ(readText(d, "Missing", r.sink()), std::nullopt);
  const std::vector<Refused> expected{
      {"Big", "70", "allowed 0 to 10"},
      {"Word", "\"many\"", "not a number"},
      {"BadFlag", "\"perhaps\"", "not a boolean"},
      {"Word", "\"many\"", "not a number"},
      {"NotName", "3", "not a text"},
  };
  // The refusals appear in call order. "Word" is listed twice because two readers refused it, each
  // with its own report.
  EXPECT_EQ(r.seen, expected) << "missing keys say nothing";
}
