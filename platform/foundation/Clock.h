#pragma once
// The current calendar date and time of day in the local time zone, and their text forms
// (the platform's calendar and date formatter). Formatting is pure; only localTime() and the
// current* calls read the clock and the time zone.

#include <chrono>
#include <string>

namespace fb::clock {

struct LocalTime {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;
  int hour = 0;  // 0-23
  int minute = 0;
  int second = 0;
  int millisecond = 0;  // 0-999, truncated, never rounded up into the next second
};

// The time point in the local time zone (localtime_r).
LocalTime localTime(std::chrono::system_clock::time_point when);

// "HH:mm:ss.SSS": 24-hour hours, minutes, seconds and milliseconds, each zero-padded.
std::string formatTimeOfDay(const LocalTime& t);

// Now, as "HH:mm:ss.SSS" in local time.
std::string currentTimeOfDay();
// The current year of the local calendar.
int currentYear();

}  // namespace fb::clock
