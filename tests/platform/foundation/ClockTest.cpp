/*
 * Checks the conversion of time points to local time, their text form and the current year. Tests
 * that depend on the zone hold a TimeZone object while they convert, because TZ is state of the
 * whole process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "support/ScopedEnv.h"

namespace {

using namespace fb::clock;
using std::chrono::milliseconds;
using std::chrono::system_clock;

// Runs the test in a chosen time zone and puts the old one back.
class TimeZone {
 public:
  // Setting TZ alone is not enough: tzset() makes the C library take it up.
  explicit TimeZone(const char* zone) : zone_(std::in_place, "TZ", zone) { tzset(); }
  ~TimeZone() {
    // The old value must be back before tzset() reads it; the member's own destructor would run
    // only after this body.
    zone_.reset();
    tzset();
  }

 private:
  std::optional<fbtest::ScopedEnv> zone_;
};

TEST(Clock, FormatTimeOfDay) {
  struct {
    LocalTime t;
    const char* text;
  } cases[] = {
      {{2024, 1, 1, 9, 5, 3, 7}, "09:05:03.007"},
      {{2024, 1, 1, 23, 59, 59, 999}, "23:59:59.999"},
      {{2024, 1, 1, 0, 0, 0, 0}, "00:00:00.000"},
      {{2024, 1, 1, 13, 30, 0, 45}, "13:30:00.045"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatTimeOfDay(c.t), c.text);
}

TEST(Clock, LocalTimeFollowsTheTimeZoneAndTruncatesMilliseconds) {
  // 2024-02-29 21:05:03.0079 UTC.
  auto when = system_clock::from_time_t(1709240703) + std::chrono::microseconds(7900);
  {
    TimeZone utc("UTC");
    LocalTime t = localTime(when);
    // The 7900 microseconds give 007, not a rounded 008.
    EXPECT_EQ(formatTimeOfDay(t), "21:05:03.007");
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 29);
  }
  {
    // POSIX zones count westward, so -9 is nine hours ahead of UTC: 21:05 on 29 February becomes
    // 06:05 on 1 March.
    TimeZone tokyo("JST-9");
    LocalTime t = localTime(when);
    EXPECT_EQ(formatTimeOfDay(t), "06:05:03.007");
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.month, 3);
  }
}

TEST(Clock, TimeBeforeTheEpochKeepsAPositiveMillisecondPart) {
  TimeZone utc("UTC");
  auto when = system_clock::from_time_t(0) - milliseconds(1);
  // The millisecond part counts up from the second before: -1 ms is second -1 plus 999 ms.
  EXPECT_EQ(formatTimeOfDay(localTime(when)), "23:59:59.999");
  EXPECT_EQ(localTime(when).year, 1969);
}

TEST(Clock, CurrentYearMatchesTheCalendar) {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  int year = currentYear();
  // Around midnight of New Year's Eve the two reads may straddle the change of year.
  EXPECT_TRUE(year == parts.tm_year + 1900 || year == parts.tm_year + 1901) << year;
}

}  // namespace
