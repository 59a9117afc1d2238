#pragma once
// The named colours of the screens. Every colour a screen paints is one of
// these; the toolkit's own parts (check box, progress track) use its style.
#include <imgui.h>

#include <cstdint>

namespace vantorel::ui {

// 8-bit sRGB with straight alpha.
struct Colour {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;

  friend constexpr bool operator==(Colour, Colour) = default;
  constexpr ImU32 packed() const { return IM_COL32(r, g, b, a); }
  ImVec4 vec4() const { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
};

constexpr Colour rgb(std::uint32_t hex) {
  return {static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8), static_cast<std::uint8_t>(hex),
          255};
}

inline constexpr Colour DARK_TEXT = rgb(0x231922);
inline constexpr Colour MUTED_TEXT = rgb(0x635a66);
inline constexpr Colour ACCENT = rgb(0x7e2845);
inline constexpr Colour LIGHT_TINT = rgb(0xffebf3);
inline constexpr Colour SUCCESS = rgb(0x1e684b);
inline constexpr Colour SECONDARY_FILL = rgb(0xefeef2);
inline constexpr Colour SELECTION_FILL = rgb(0xe4dee6);
inline constexpr Colour SEPARATOR = rgb(0xded9e1);
inline constexpr Colour FIELD_BORDER = rgb(0xa599a7);
inline constexpr Colour BUTTON_BORDER = rgb(0xb2a8b5);
inline constexpr Colour WINDOW_FILL = rgb(0xfaf9fb);
inline constexpr Colour WHITE = rgb(0xffffff);
inline constexpr Colour BRAND_TOP_LEFT = rgb(0x2b1d2b);
inline constexpr Colour BRAND_TOP_RIGHT = rgb(0x5b253b);
inline constexpr Colour BRAND_BOTTOM_LEFT = rgb(0x371f2e);
inline constexpr Colour BRAND_BOTTOM_RIGHT = rgb(0x752a46);

}  // namespace vantorel::ui
