#include "ui/selection/order_dialogs.h"

namespace vantorel::ui {

void draw_product_order_dialog(AppState&, const Area&, Rect, ActionSlot&) {}

void draw_selection_order_dialog(AppState&, const Area&, Rect, ActionSlot&) {}

}  // namespace vantorel::ui
