#pragma once
// The order dialog's two cards: one program or the bundle, and a custom set.
#include "main/app_state.h"
#include "ui/kit.h"

namespace vantorel::ui {

// Each draws its card centred on the area's rectangle (the window) and puts at
// most one action into `slot`.
void draw_product_order_dialog(const Area& root, AppState& app, ActionSlot& slot);
void draw_selection_order_dialog(const Area& root, AppState& app, ActionSlot& slot);

}  // namespace vantorel::ui
