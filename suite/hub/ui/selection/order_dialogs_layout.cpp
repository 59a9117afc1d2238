/*
 * Computes the rectangles of the two order cards, each centred on the window. The product card has
 * a fixed 480×438 size with rows stacked from a fixed offset. The selection card's width and
 * height follow the program count and window height. selection_dialog_cell then places one
 * program's icon, name and price inside the list area computed here.
 */
#include "ui/selection/order_dialogs_layout.h"

#include <algorithm>

namespace vantorel::ui {

ProductDialogLayout product_dialog_layout(const Rect& window) {
  const float cx = (window.x0 + window.x1) / 2, cy = (window.y0 + window.y1) / 2;
  constexpr float half_width = 240, half_height = 219;
  constexpr float padding = 36, column_width = 408;  // the text column inside the card
  const float L = cx - half_width, T = cy - half_height;
  ProductDialogLayout l;
  l.card = {L, T, cx + half_width, cy + half_height};
  l.icon = Rect::from_size(L + padding, T + 32, 62, 62);
  l.caption = Rect::from_size(L + 110, T + 37, 330, 22);
  l.name = Rect::from_size(L + 110, T + 61, 334, 35);
  // Rows from T+116: separator, price 130 to 172, note 174 to 222, add-more 225 to 256, send 265
  // to 307, cancel 316 to 356, status 366 to 428. That leaves 10 inside the 438-high card.
  RowStack rows(L + padding, L + padding + column_width, T, 116);
  l.separator = rows.row(1);
  l.price = rows.gap(13).row(42);
  l.note = rows.gap(2).row(48);
  l.add_more = rows.gap(3).row(31);
  l.send = rows.gap(9).row(42);
  l.cancel = rows.gap(9).row(40);
  l.status = rows.gap(10).row(62);
  return l;
}

SelectionDialogLayout selection_dialog_layout(const Rect& window, std::size_t n) {
  SelectionDialogLayout l;
  // Six or more programs switch to two columns. For example, seven programs give 4 rows.
  l.columns = n >= 6 ? 2 : 1;
  // A quote is never empty; one row keeps the row height finite if it were.
  l.rows = std::max(1, static_cast<int>(l.columns == 2 ? (n + 1) / 2 : n));
  const float width = l.columns == 2 ? 644.0f : 480.0f;
  const float wanted = std::max(46.0f * static_cast<float>(l.rows) + 360.0f, 458.0f);
  // The card grows 46 per row from a 458 minimum, but stays 12 inside each window edge when
  // possible. For 4 rows it wants 544; a 500-high window gives max(476, 458) = 476.
  const float height = std::min(wanted, std::max(window.height() - 24.0f, 458.0f));
  const float cx = (window.x0 + window.x1) / 2, cy = (window.y0 + window.y1) / 2;
  l.card = {cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2};
  const float L = l.card.x0, T = l.card.y0;
  // The side slot holds the count text; with one program it is zero and the title takes the full
  // width.
  l.side = n == 1 ? 0.0f : (l.columns == 1 ? 149.0f : 176.0f);
  l.title = Rect::from_size(L + 32, T + 15, at_least_one(width - 68 - l.side), 38);
  l.count = Rect::from_size(L + width - 32 - l.side, T + 17, at_least_one(l.side), 32);
  l.list_height = height - 271;
  l.list_width = width - 64;
  // For example, height 476 gives list_height 205 and row_height (205-65)/4 = 35, so the icon is
  // min(30, 32) = 30.
  l.row_height = (l.list_height - 65) / static_cast<float>(l.rows);
  l.column_width = l.list_width / static_cast<float>(l.columns);
  l.icon_size = std::min(l.row_height - 5, 32.0f);
  // Below the list: the totals, the note and the buttons, across the list's width.
  const float x = L + 32;
  RowStack rows(x, x + at_least_one(l.list_width), T + l.list_height);
  l.separator = rows.row(1);
  l.subtotal = rows.gap(7).row(21);
  l.discount = rows.row(21);
  l.price = rows.gap(2).row(34);
  l.note = rows.gap(4).row(40);
  l.send = rows.gap(9).row(40);
  l.back = rows.gap(8).row(36);
  l.status = rows.gap(3).row(41);
  return l;
}

DialogCellLayout selection_dialog_cell(const SelectionDialogLayout& l, std::size_t i) {
  // Two-column cells fill row by row. For example, i = 5 lands in column 1, row 2.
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
