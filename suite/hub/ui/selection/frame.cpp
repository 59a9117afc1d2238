/*
 * Draws one frame: the window fill, then exactly one screen chosen from the state, then the action
 * that screen left in a slot. The screen is the sign-in screen without account state, the main
 * window without an order dialog, and otherwise the product or selection dialog, picked by the
 * dialog target's variant. The two shorter overloads narrow down to this one: the default handler
 * is handle_action, and the outermost overload wraps the call in a root area of its own.
 */
#include "ui/selection/frame.h"

#include <variant>

#include "main/actions.h"
#include "ui/double_click_guard.h"
#include "ui/selection/main_window.h"
#include "ui/selection/order_dialogs.h"
#include "ui/selection/sign_in.h"

namespace vantorel::ui {

void draw_frame(AppState& state, Toolkit& toolkit, const Area& root, const ActionHandler& handle) {
  guard_double_click();
  const Rect window = root.rect;
  paint_rect(root, window, WINDOW_FILL);
  ActionSlot slot;
  if (!state.account_state) {
    draw_sign_in_screen(root, state, slot);
  } else if (!state.order_dialog) {
    draw_main_window(root, state, slot);
  } else if (std::holds_alternative<Product>(state.order_dialog->target)) {
    draw_product_order_dialog(root, state, slot);
  } else {
    draw_selection_order_dialog(root, state, slot);
  }
  // The action is applied only after the whole screen is drawn, so nothing drawn in this frame
  // sees a state change made by its own click.
  if (auto action = slot.take()) handle(state, toolkit, std::move(*action));
}

void draw_frame(AppState& state, Toolkit& toolkit, const Area& root) {
  draw_frame(state, toolkit, root, handle_action);
}

void draw_frame(AppState& state, Toolkit& toolkit) {
  ToolkitRepaints repaints(toolkit);
  const Area root = begin_root_area(repaints);
  draw_frame(state, toolkit, root);
  end_root_area();
}

}  // namespace vantorel::ui
