#pragma once
// The hub's type scale: every text size the screens and the kit draw with,
// and the faces each is baked in. The font code bakes exactly this list, so a
// size is either on the scale and sharp, or it does not compile: a TextSize
// can only be made, at compile time, from a size on the scale. The screens use
// the named steps below.
#include <array>
#include <cstddef>

namespace vantorel::ui {

struct TypeStep {
  float points;
  bool regular;  // baked in Inter
  bool bold;     // baked in Inter SemiBold
};

inline constexpr std::array<TypeStep, 19> type_scale = {{
    {9.5f, false, true}, {10, false, true}, {11, true, true}, {12, true, true},  {12.5f, true, true},
    {13, true, true},    {14, true, true},  {15, true, true}, {19, false, true}, {21, false, true},
    {22, false, true},   {23, false, true}, {24, false, true}, {26, false, true}, {27, false, true},
    {29, false, true},   {31, false, true}, {32, false, true}, {37, false, true},
}};

// Whether `points` is baked in the face (bold or regular).
constexpr bool baked_in(float points, bool bold) {
  for (const TypeStep& step : type_scale) {
    if (step.points == points) return bold ? step.bold : step.regular;
  }
  return false;
}

class TextSize {
 public:
  // Compile-time only: a size that is not on the scale stops the build here.
  consteval TextSize(float points) : points_(points) {
    if (!baked_in(points, false) && !baked_in(points, true)) throw "text size not on the type scale (ui/type_scale.h)";
  }
  constexpr float points() const { return points_; }
  constexpr operator float() const { return points_; }

 private:
  float points_;
};

// The steps by what they set.
namespace text_size {
inline constexpr TextSize sidebar_caption = 9.5f;  // small capitals under the sidebar's brand
inline constexpr TextSize small_caption = 10;      // small capitals over a page title or a card title
inline constexpr TextSize caption = 11;            // small capitals, the account caption
inline constexpr TextSize small = 12;              // second lines of tiles and chosen lines, counts
inline constexpr TextSize detail = 12.5f;          // list rows' secondary texts
inline constexpr TextSize body = 13;               // labels, buttons, links, notices (the kit's default)
inline constexpr TextSize body_large = 14;         // fields, subtitles, notes, list messages
inline constexpr TextSize lead = 15;               // row titles, the brand panel's text, the avatar letter
inline constexpr TextSize card_heading = 19;       // "Выбрано n из limit"
inline constexpr TextSize section_heading = 21;    // a page's section, the custom set's price
inline constexpr TextSize dialog_title = 22;
inline constexpr TextSize dialog_total = 23;       // the set order's price
inline constexpr TextSize dialog_name = 24;        // the program's name in the order card
inline constexpr TextSize sidebar_brand = 26;
inline constexpr TextSize dialog_price = 27;       // the program order's price
inline constexpr TextSize card_title = 29;
inline constexpr TextSize screen_title = 31;       // the sign-in form's title and the brand heading
inline constexpr TextSize display = 32;            // the brand panel's suite heading
inline constexpr TextSize page_title = 37;
}  // namespace text_size

}  // namespace vantorel::ui
