/*
 * Works out the custom-set page's rectangles, and the texts of its discount line and offer rows,
 * from plain numbers and without drawing. custom_set_page_layout fixes the two columns and the
 * summary card, then stacks the card's rows with RowStack, once from the card's top and once from
 * its separator. tile_rect, tile_layout and chosen_line_layout place the parts of each list row
 * inside the blocks the lists allocate.
 */
#include "ui/selection/custom_set_layout.h"

#include <algorithm>

#include "ui/price.h"

namespace vantorel::ui {

DiscountLine discount_line(const Quote& quote) {
  // No saving means the price is not below the subtotal, and the line reads as no discount in
  // muted text.
  if (quote.subtotal <= quote.price) return {"Без скидки", MUTED_TEXT};
  const std::uint64_t saving = quote.subtotal - quote.price;
  const std::uint64_t d = quote.discount;
  // A quote whose percent is not a discount (above 100) cannot be a tier price.
  if (d != 0 && d <= 100 && quote.price == discounted_price(quote.subtotal, d)) {
    // The percent is named only when it reproduces the price exactly; any other saving falls
    // through to the plain amount saved.
    return {"Скидка " + std::to_string(d) + "%   \u2212" + format_price(saving), SUCCESS};
  }
  return {"Экономия  " + format_price(saving), SUCCESS};
}

std::string preset_row_text(const Preset& preset, bool pending) {
  return preset.name + " · " + std::to_string(preset.products.size()) + " шт. · " +
         (pending ? std::string(pending_offer_text) : format_price(preset.price));
}

// True as soon as one listed program has a pending order; a preset with no programs gives false.
bool preset_pending(const Preset& preset, const Account& account) {
  return std::any_of(preset.products.begin(), preset.products.end(),
                     [&](const std::string& id) { return has_pending_order(account, id); });
}

CustomSetPageLayout custom_set_page_layout(const ContentColumn& c, bool status_shown, bool has_offers) {
  CustomSetPageLayout l;
  const float left = c.left, width = c.width, right = c.left + c.width, y0 = c.top, H = c.height;
  constexpr float column_gap = 20;
  constexpr float bottom_margin = 14;  // below the grid and the card
  constexpr float offer_row_height = 50;  // the offer combo and the gap below it
  constexpr float below_separator = 236;  // the card's rows under its separator, to its foot
  l.top = status_shown ? 174.0f : 143.0f;
  // The card column is 35% of the width, clamped to 258..324: width 600 gives 258, 800 gives 280
  // and 1000 gives 324.
  l.right_column_width = std::min(std::max(0.35f * width, 258.0f), 324.0f);
  l.left_column_width = width - l.right_column_width - column_gap;
  l.right_column_left = left + width - l.right_column_width;
  l.card_height = std::min(H - l.top - bottom_margin, 552.0f);
  // The separator sits a fixed 236 points above the card's foot, so the totals rows end at the
  // card's bottom whatever its height.
  l.separator_y = y0 + l.top + l.card_height - below_separator;

  l.guard = span(left, right, y0 + 105, 38);
  l.select_all = span(right - 279, right - 161, y0 + 48, 34);
  // The header rows start 97 points below the window's top: the ladder spans 97..121, then the
  // status spans 123..163 after a gap of 2.
  RowStack header = RowStack::across(left, right, y0, 97);
  l.ladder = header.row(24);
  l.status = header.gap(2).row(40);
  l.combo = span(left + 4, left + 4 + (l.left_column_width - 16), y0 + l.top, 40);
  // Interactive widgets in the 40-point area are 36 high, centred in it.
  constexpr float interactive_height = 36;
  const float combo_inset = (l.combo.height() - interactive_height) / 2;
  l.combo_box = {l.combo.x0, l.combo.y0 + combo_inset, l.combo.x1, l.combo.y1 - combo_inset};
  const float grid_top = y0 + l.top + (has_offers ? offer_row_height : 0.0f);
  l.grid = {left, grid_top, left + at_least_one(l.left_column_width), y0 + H - bottom_margin};
  const float card_left = l.right_column_left, card_width = l.right_column_width;
  l.card = span(card_left, card_left + card_width, y0 + l.top, l.card_height);

  // The card's text column and its rows: the count and the chosen lines from
  // the card's top, the totals from its separator down.
  const float text_left = card_left + 19, text_right = card_left + 19 + (card_width - 38);
  RowStack upper = RowStack::across(text_left, text_right, y0 + l.top, 15);
  l.heading = upper.row(30);
  // lines_top is an offset from the column's top (15 + 30 + 7 = 52), so the empty text and the
  // lines area begin at the same height.
  const float lines_top = upper.gap(7).offset();
  l.empty_text = upper.row(72);
  // The lines area is card_height − 296 high: 52 above it plus the 236 under the separator, which
  // leaves 8 points above the separator.
  l.lines = RowStack::across(card_left + 14, card_left + 14 + (card_width - 23), y0 + l.top, lines_top)
                .row(l.card_height - 296);
  RowStack lower = RowStack::across(text_left, text_right, l.separator_y);
  l.separator = lower.row(1);
  l.subtotal = lower.gap(9).row(22);
  l.discount = lower.gap(2).row(23);
  l.price = lower.gap(2).row(38);
  const Rect offer_row = lower.gap(1).row(46);
  // Both offer lines start at the offer row's top; the order button follows the 46-point row, not
  // the taller line.
  l.offer_line_short = RowStack::across(text_left, text_right, offer_row.y0).row(35);
  l.offer_line_tall = RowStack::across(text_left, text_right, offer_row.y0).row(43);
  l.order_button = lower.row(40);
  l.reset = lower.gap(6).row(28);
  return l;
}

int tile_columns(float available_width) { return available_width >= 448.0f ? 2 : 1; }

// The block is split into equal shares, with each tile 4 points in and 9 narrower than its share:
// a 460 block in 2 columns gives tiles at +4 and +234, each 221 wide.
Rect tile_rect(float left, float top, float block_width, int columns, int i) {
  const float h = block_width / static_cast<float>(columns);
  const float x = left + 4 + static_cast<float>(i) * h;
  return Rect::from_size(x, top, at_least_one(h - 9), tile_height);
}

TileLayout tile_layout(const Rect& t) {
  return {
      .icon = {t.x0 + 10, t.y0 + 11, t.x0 + 44, t.y0 + 45},
      .name_x = t.x0 + 54,
      .name_y = t.y0 + 10,
      .second_x = t.x0 + 54,
      .second_y = t.y0 + 30,
      .check = {t.x1 - 30, t.y0 + 19, t.x1 - 12, t.y0 + 37},
  };
}

// The name takes the width the icon on the left and the price and remove button on the right
// leave, never less than one point.
ChosenLineLayout chosen_line_layout(const Rect& b) {
  const float L = b.x0, T = b.y0, W = b.width();
  return {
      .icon = {L + 4, T + 7, L + 27, T + 30},
      .name = {L + 33, T + 3, L + 33 + at_least_one(W - 118), T + 34},
      .price = {L + W - 84, T + 3, L + W - 27, T + 34},
      .remove = {L + W - 28, T + 5, L + W - 2, T + 31},
  };
}

// 44 points narrower than the left column, but never below 180.
float preset_menu_width(float left_column) { return std::max(left_column - 44, 180.0f); }

}  // namespace vantorel::ui
