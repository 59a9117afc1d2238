/*
 * Turns system clock readings into whole Unix seconds, and a second count into the day.month.year
 * text of its UTC day. The date comes from integer arithmetic on a day count, with no time-zone or
 * calendar library calls.
 */
#include "records/clock.h"

#include <cstdio>
#include <limits>

namespace vantorel {

std::int64_t unix_seconds_at(std::chrono::system_clock::time_point t) {
  const auto since = t.time_since_epoch();
  if (since < std::chrono::system_clock::duration::zero()) return std::numeric_limits<std::int64_t>::max();
  // duration_cast truncates, which for the non-negative durations left here drops the fraction:
  // 1.9 s reads as 1.
  return std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

std::int64_t unix_now() { return unix_seconds_at(std::chrono::system_clock::now()); }

std::string format_date(std::int64_t unix_seconds) {
  constexpr std::int64_t seconds_per_day = 86'400;
  // Floor division: a negative time belongs to a day before 1970.
  std::int64_t days = unix_seconds / seconds_per_day;
  // Example: -1 gives 0 from the division with remainder -1, so days becomes -1, the day
  // 31.12.1969.
  if (unix_seconds % seconds_per_day < 0) --days;

  // 0001-01-01 and 9999-12-31 as days since 1970-01-01.
  constexpr std::int64_t first_day = -719'162;
  constexpr std::int64_t last_day = 2'932'896;
  // These bounds keep the year within 1 to 9999, so "%04d" always gives four digits and the int
  // casts below are exact.
  if (days < first_day || days > last_day) return {};

  // Civil date from a day count (eras of 400 years, March-based years).
  const std::int64_t z = days + 719'468;
  const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  const std::int64_t doe = z - era * 146'097;
  const std::int64_t yoe = (doe - doe / 1'460 + doe / 36'524 - doe / 146'096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // Example: 0 seconds gives z 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, so day 1, month
  // 1 and year 369 + 1600 + 1 = 1970.
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);

  char text[48];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", int(day), int(month), int(year));
  return text;
}

}  // namespace vantorel
