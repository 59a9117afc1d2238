#pragma once
// The programs whose icons stand for the suite as a whole: the brand panel of
// the sign-in screen shows two of them, and the second also stands for the
// whole-suite bundle wherever the bundle needs a picture (the order dialog).
#include <string_view>

namespace vantorel::ui {

// Drawn first, turned slightly to the left.
inline constexpr std::string_view brand_icon_program = "photo";
// Drawn over it, larger and turned to the right; also the bundle's icon.
inline constexpr std::string_view suite_icon_program = "vector";

}  // namespace vantorel::ui
