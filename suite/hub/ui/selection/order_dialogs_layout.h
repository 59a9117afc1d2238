#pragma once
// Geometry of the order dialog's two cards, worked out from the window
// rectangle alone, so the drawing routine and the tests share one set of numbers.
#include <cstddef>

#include "ui/rect.h"

namespace vantorel::ui {

inline constexpr float dialog_card_radius = 16;

struct ProductDialogLayout {
  Rect card, icon, caption, name, separator, price, note, add_more, send, cancel, status;
};
ProductDialogLayout product_dialog_layout(const Rect& window);

struct SelectionDialogLayout {
  int columns = 1;
  int rows = 1;
  Rect card;
  float side = 0;
  float list_height = 0;  // LH
  float list_width = 0;   // LW
  float row_height = 0;   // rh
  float column_width = 0; // cw
  float icon_size = 0;    // s
  Rect title, count, separator, subtotal, discount, price, note, send, back, status;
};
SelectionDialogLayout selection_dialog_layout(const Rect& window, std::size_t n);

struct DialogCellLayout {
  Rect icon, name, price;
};
DialogCellLayout selection_dialog_cell(const SelectionDialogLayout& layout, std::size_t i);

}  // namespace vantorel::ui
