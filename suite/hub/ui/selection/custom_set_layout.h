#pragma once
// Geometry and texts of the custom-set page and its lists (the quote's
// discount line also serves the order dialog), worked out from the window's
// numbers alone (no drawing), so that every rectangle can be checked against
// window sizes without a frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/account.h"
#include "records/catalog.h"
#include "records/pricing.h"
#include "ui/palette.h"
#include "ui/rect.h"

namespace vantorel::ui {

// ---------------------------------------------------------------- texts

// What the discount line under a quote's subtotal says, and in which colour.
struct DiscountLine {
  std::string text;
  Colour colour;
  friend bool operator==(const DiscountLine&, const DiscountLine&) = default;
};
DiscountLine discount_line(const Quote& quote);

// "{name} · {count} шт. · {price or pending text}".
std::string preset_row_text(const Preset& preset, bool pending);

// Whether any program of the offer has a pending order.
bool preset_pending(const Preset& preset, const Account& account);

inline constexpr std::string_view pending_offer_text = "Уже есть заявка";
inline constexpr std::string_view pending_tile_text = "Заявка отправлена";
inline constexpr std::string_view no_offer_text = "Выбрать готовый набор";

// ---------------------------------------------------------------- page

// The content column the main window hands to the page.
struct ContentColumn {
  float left = 0, width = 1;  // the content column's left edge and width
  float top = 0, height = 0;  // the window's top edge and height
};

struct CustomSetPageLayout {
  float top = 143;                  // where both columns start, below the window's top
  float right_column_width = 258;   // the summary card's column
  float left_column_width = 0;      // the offer combo and the tile grid
  float right_column_left = 0;
  float card_height = 0;
  float separator_y = 0;            // the card's separator line
  float card_radius = 15;
  float offer_menu_height = 250;    // the offer combo's menu at most
  Rect guard;         // the notice shown instead of the page
  Rect select_all;    // "Выбрать все"
  Rect ladder;
  Rect status;
  Rect combo;         // the offer combo box's area
  Rect combo_box;     // the box itself: 36 high, centred in its area
  Rect grid;          // the tile grid's area
  Rect card;
  Rect heading;       // "Выбрано n из limit"
  Rect empty_text;
  Rect lines;         // the chosen lines' area
  Rect separator;     // one point high, across the text column
  Rect subtotal;
  Rect discount;
  Rect price;
  Rect offer_line_short;  // offer name or bundle name (35 high)
  Rect offer_line_tall;   // the bundle price line (43 high)
  Rect order_button;
  Rect reset;
};

CustomSetPageLayout custom_set_page_layout(const ContentColumn& column, bool status_shown, bool has_offers);

// ---------------------------------------------------------------- lists

inline constexpr float tile_block_height = 66;
inline constexpr float tile_height = 56;
inline constexpr float tile_grid_top_gap = 4;
inline constexpr float chosen_line_height = 37;
// Left free right of the tile grid's and the chosen lines' rows, where the
// scroll bar runs.
inline constexpr float tile_grid_gutter = 10;
inline constexpr float chosen_lines_gutter = 8;

// Two tile columns from 448 points of available width on.
int tile_columns(float available_width);

// Tile i of a grid row whose block starts at (left, top) and is `block_width` wide.
Rect tile_rect(float left, float top, float block_width, int columns, int i);

// The parts of one tile.
struct TileLayout {
  Rect icon;
  float name_x, name_y;
  float second_x, second_y;
  Rect check;
};
TileLayout tile_layout(const Rect& tile);

// The parts of one chosen line, from its block.
struct ChosenLineLayout {
  Rect icon, name, price, remove;
};
ChosenLineLayout chosen_line_layout(const Rect& block);

// The offer menu's width for a left column of width `left_column`.
float preset_menu_width(float left_column);

}  // namespace vantorel::ui
