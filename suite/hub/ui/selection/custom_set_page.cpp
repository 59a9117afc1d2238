#include "ui/selection/custom_set_page.h"

namespace vantorel::ui {

void draw_custom_set_page(AppState&, const Area&, float, float, float, float, ActionSlot&) {}

std::string discount_ladder_text(const DiscountTable&, std::uint64_t) { return {}; }

void draw_discount_line(const Area&, Rect, const Quote&) {}

std::vector<std::string> ids_without_pending_order(const std::vector<Product>&, const Account&) { return {}; }

}  // namespace vantorel::ui
