/*
 * Splits a time point into local calendar fields and prints the time of day from them. The
 * milliseconds are taken off first, because localtime_r works on whole seconds.
 */
#include "platform/foundation/Clock.h"

#include <time.h>

#include <cstdio>

namespace fb::clock {

LocalTime localTime(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  // Floor, not truncation, so that times before 1970 keep a millisecond part in 0-999.
  auto seconds = floor<std::chrono::seconds>(when);
  // One millisecond before 1970 floors to second -1 and leaves 999 here, where truncation would
  // leave -1.
  auto millis = duration_cast<milliseconds>(when - seconds).count();
  time_t raw = static_cast<time_t>(seconds.time_since_epoch().count());
  struct tm parts {};
  LocalTime t;
  // A failed conversion is not reported: the caller gets the defaults, 1970-01-01 00:00:00.000.
  if (!localtime_r(&raw, &parts)) return t;
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  t.millisecond = static_cast<int>(millis);
  return t;
}

std::string formatTimeOfDay(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second,
                t.millisecond);
  return text;
}

std::string currentTimeOfDay() {
  return formatTimeOfDay(localTime(std::chrono::system_clock::now()));
}

int currentYear() {
  return localTime(std::chrono::system_clock::now()).year;
}

}  // namespace fb::clock
