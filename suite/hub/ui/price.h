#pragma once
#include <cstdint>
#include <string>

namespace vantorel::ui {

// Whole roubles as shown on the screens: "999 ₽", "1 005 ₽", "1234 567 ₽" (one
// group blank only, however large the amount; ordinary blanks, the sign U+20BD).
std::string format_price(std::uint64_t roubles);

}  // namespace vantorel::ui
