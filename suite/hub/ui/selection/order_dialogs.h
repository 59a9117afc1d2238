#pragma once
// The order dialog's two cards: one program or the bundle, and a custom set.
#include "main/app_state.h"
#include "ui/kit.h"

namespace vantorel::ui {

// Each draws its card centred on `window` and puts at most one action into `slot`.
void draw_product_order_dialog(AppState& app, const Area& root, Rect window, ActionSlot& slot);
void draw_selection_order_dialog(AppState& app, const Area& root, Rect window, ActionSlot& slot);

}  // namespace vantorel::ui
