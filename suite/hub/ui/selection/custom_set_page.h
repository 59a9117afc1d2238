#pragma once
// Page 3 of the main window: compose a custom set, see the discount ladder and
// the set's monthly price, and open the order dialog for it.
#include <cstdint>
#include <string>
#include <vector>

#include "main/app_state.h"
#include "ui/kit.h"

namespace vantorel::ui {

// Draws everything below the main window's header, in the content column of
// the area's rectangle (the window).
void draw_custom_set_page(const Area& area, AppState& app, ActionSlot& slot);

// The quantity-discount ladder for counts up to `count`, or the default text.
std::string discount_ladder_text(const DiscountTable& discounts, std::uint64_t count);

// "Скидка …" / "Экономия …" / "Без скидки" for a quote, 13 pt bold.
void draw_discount_line(const Area& area, Rect rect, const Quote& quote);
// "По отдельности  {subtotal}" above the quote's discount line.
void draw_subtotal_and_discount(const Area& area, Rect subtotal, Rect discount, const Quote& quote);

// Copies of the ids of every program without a pending order, in catalog order.
std::vector<std::string> ids_without_pending_order(const std::vector<Product>& products, const Account& account);

}  // namespace vantorel::ui
