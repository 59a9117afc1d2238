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

ProductDialogLayout product_dialog_layout(const Rect& window) {
  const float cx = (window.x0 + window.x1) / 2, cy = (window.y0 + window.y1) / 2;
  const float L = cx - 240, T = cy - 219;
  return {
      .card = {L, T, cx + 240, cy + 219},
      .icon = Rect::from_size(L + 36, T + 32, 62, 62),
      .caption = Rect::from_size(L + 110, T + 37, 330, 22),
      .name = Rect::from_size(L + 110, T + 61, 334, 35),
      .separator = Rect::from_size(L + 36, T + 116, 408, 1),
      .price = Rect::from_size(L + 36, T + 130, 408, 42),
      .note = Rect::from_size(L + 36, T + 174, 408, 48),
      .add_more = Rect::from_size(L + 36, T + 225, 408, 31),
      .send = Rect::from_size(L + 36, T + 265, 408, 42),
      .cancel = Rect::from_size(L + 36, T + 316, 408, 40),
      .status = Rect::from_size(L + 36, T + 366, 408, 62),
  };
}

SelectionDialogLayout selection_dialog_layout(const Rect& window, std::size_t n) {
  SelectionDialogLayout l;
  l.columns = n >= 6 ? 2 : 1;
  // A quote is never empty; one row keeps the row height finite if it were.
  l.rows = std::max(1, static_cast<int>(l.columns == 2 ? (n + 1) / 2 : n));
  const float width = l.columns == 2 ? 644.0f : 480.0f;
  const float wanted = std::max(46.0f * static_cast<float>(l.rows) + 360.0f, 458.0f);
  const float height = std::min(wanted, std::max(window.height() - 24.0f, 458.0f));
  const float cx = (window.x0 + window.x1) / 2, cy = (window.y0 + window.y1) / 2;
  l.card = {cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2};
  const float L = l.card.x0, T = l.card.y0;
  l.side = n == 1 ? 0.0f : (l.columns == 1 ? 149.0f : 176.0f);
  l.title = Rect::from_size(L + 32, T + 15, at_least_one(width - 68 - l.side), 38);
  l.count = Rect::from_size(L + width - 32 - l.side, T + 17, at_least_one(l.side), 32);
  l.list_height = height - 271;
  l.list_width = width - 64;
  l.row_height = (l.list_height - 65) / static_cast<float>(l.rows);
  l.column_width = l.list_width / static_cast<float>(l.columns);
  l.icon_size = std::min(l.row_height - 5, 32.0f);
  const float S = T + l.list_height, x = L + 32, w = at_least_one(l.list_width);
  l.separator = Rect::from_size(x, S, w, 1);
  l.subtotal = Rect::from_size(x, S + 8, w, 21);
  l.discount = Rect::from_size(x, S + 29, w, 21);
  l.price = Rect::from_size(x, S + 52, w, 34);
  l.note = Rect::from_size(x, S + 90, w, 40);
  l.send = Rect::from_size(x, S + 139, w, 40);
  l.back = Rect::from_size(x, S + 187, w, 36);
  l.status = Rect::from_size(x, S + 226, w, 41);
  return l;
}

DialogCellLayout selection_dialog_cell(const SelectionDialogLayout& l, std::size_t i) {
  const std::size_t column = l.columns == 2 ? i % 2 : 0;
  const std::size_t row = l.columns == 2 ? i / 2 : i;
  const float cw = l.column_width, rh = l.row_height, s = l.icon_size;
  const float x = l.card.x0 + 32 + static_cast<float>(column) * cw;
  const float y = l.card.y0 + 58 + static_cast<float>(row) * rh;
  return {
      .icon = Rect::from_size(x, y + (rh - s) / 2, at_least_one(s), s),
      .name = Rect::from_size(x + 10 + s, y, at_least_one(cw - 130), rh),
      .price = Rect::from_size(x + cw - 82, y, 80, rh),
  };
}

}  // namespace vantorel::ui
