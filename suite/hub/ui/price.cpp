/*
 * Formats a whole-rouble amount for the screens, setting a blank only before the last three
 * digits.
 */
#include "ui/price.h"

#include <cstdio>

namespace vantorel::ui {

std::string format_price(std::uint64_t roubles) {
  char digits[32];
  if (roubles < 1000) {
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(roubles));
  } else {
    // %03llu keeps the zeros of the low group, so 1005 gives "1 005".
    std::snprintf(digits, sizeof digits, "%llu %03llu", static_cast<unsigned long long>(roubles / 1000),
                  static_cast<unsigned long long>(roubles % 1000));
  }
  return std::string(digits) + " \u20bd";
}

}  // namespace vantorel::ui
