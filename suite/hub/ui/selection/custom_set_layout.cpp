#include "ui/selection/custom_set_layout.h"

#include <algorithm>

#include "ui/price.h"

namespace vantorel::ui {

DiscountLine discount_line(const Quote& quote) {
  if (quote.subtotal <= quote.price) return {"Без скидки", MUTED_TEXT};
  const std::uint64_t saving = quote.subtotal - quote.price;
  const std::uint64_t d = quote.discount;
  // A quote whose percent is not a discount (above 100) cannot be a tier price.
  if (d != 0 && d <= 100 && quote.price == discounted_price(quote.subtotal, d)) {
    return {"Скидка " + std::to_string(d) + "%   \u2212" + format_price(saving), SUCCESS};
  }
  return {"Экономия  " + format_price(saving), SUCCESS};
}

std::string preset_row_text(const Preset& preset, bool pending) {
  return preset.name + " · " + std::to_string(preset.products.size()) + " шт. · " +
         (pending ? std::string(pending_offer_text) : format_price(preset.price));
}

bool preset_pending(const Preset& preset, const Account& account) {
  return std::any_of(preset.products.begin(), preset.products.end(),
                     [&](const std::string& id) { return has_pending_order(account, id); });
}

CustomSetPageLayout custom_set_page_layout(const ContentColumn& c, bool status_shown, bool has_offers) {
  CustomSetPageLayout l;
  const float S = c.S, V = c.V, E = c.S + c.V, y0 = c.y0, H = c.H;
  l.top = status_shown ? 174.0f : 143.0f;
  l.R = std::min(std::max(0.35f * V, 258.0f), 324.0f);
  l.L = V - l.R - 20;
  l.Rx = S + V - l.R;
  l.C = std::min(H - l.top - 14, 552.0f);
  l.sep = y0 + l.top + l.C - 236;

  l.guard = span(S, E, y0 + 105, 38);
  l.select_all = span(E - 279, E - 161, y0 + 48, 34);
  l.ladder = span(S, E, y0 + 97, 24);
  l.status = span(S, E, y0 + 123, 40);
  l.combo = span(S + 4, S + 4 + (l.L - 16), y0 + l.top, 40);
  const float grid_top = y0 + l.top + (has_offers ? 50.0f : 0.0f);
  l.grid = {S, grid_top, S + at_least_one(l.L), y0 + H - 14};
  l.card = span(l.Rx, l.Rx + l.R, y0 + l.top, l.C);

  const float tx = l.Rx + 19, tr = l.Rx + 19 + (l.R - 38);
  l.heading = span(tx, tr, y0 + l.top + 15, 30);
  l.empty_text = span(tx, tr, y0 + l.top + 52, 72);
  l.lines = span(l.Rx + 14, l.Rx + 14 + (l.R - 23), y0 + l.top + 52, l.C - 296);
  l.separator = span(tx, tr, l.sep, 1);
  l.subtotal = span(tx, tr, l.sep + 10, 22);
  l.discount = span(tx, tr, l.sep + 34, 23);
  l.price = span(tx, tr, l.sep + 59, 38);
  l.offer_line_short = span(tx, tr, l.sep + 98, 35);
  l.offer_line_tall = span(tx, tr, l.sep + 98, 43);
  l.order_button = span(tx, tr, l.sep + 144, 40);
  l.reset = span(tx, tr, l.sep + 190, 28);
  return l;
}

int tile_columns(float available_width) { return available_width >= 448.0f ? 2 : 1; }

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

ChosenLineLayout chosen_line_layout(const Rect& b) {
  const float L = b.x0, T = b.y0, W = b.width();
  return {
      .icon = {L + 4, T + 7, L + 27, T + 30},
      .name = {L + 33, T + 3, L + 33 + at_least_one(W - 118), T + 34},
      .price = {L + W - 84, T + 3, L + W - 27, T + 34},
      .remove = {L + W - 28, T + 5, L + W - 2, T + 31},
  };
}

float preset_menu_width(float left_column) { return std::max(left_column - 44, 180.0f); }

}  // namespace vantorel::ui
