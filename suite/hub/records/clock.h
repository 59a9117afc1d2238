#pragma once
// The current time as Unix seconds, against which every expiry is compared, and
// the text form of a date.
#include <chrono>
#include <cstdint>
#include <string>

namespace vantorel {

// Whole seconds since 1970-01-01 00:00:00 UTC, the fraction dropped. A clock
// that stands before 1970 gives the largest signed 64-bit value, so that every
// "still before the expiry" test fails: stored logins count as expired and no
// subscription as active.
std::int64_t unix_now();

// unix_now for a given reading of the system clock.
std::int64_t unix_seconds_at(std::chrono::system_clock::time_point t);

// "%d.%m.%Y" of the UTC day that holds the time, in the proleptic Gregorian
// calendar: "14.11.2023". Empty outside the years 1 to 9999.
std::string format_date(std::int64_t unix_seconds);

}  // namespace vantorel
