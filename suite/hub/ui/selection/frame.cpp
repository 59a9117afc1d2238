#include "ui/selection/frame.h"

#include <variant>

#include "main/actions.h"
#include "ui/double_click_guard.h"
#include "ui/selection/main_window.h"
#include "ui/selection/order_dialogs.h"
#include "ui/selection/sign_in.h"

namespace vantorel::ui {

namespace {

// What a press lands on: the sign-in form in one of its modes, a page of the
// main window, or one of the two order dialogs.
std::uint64_t scene_of(const AppState& state) {
  enum Screen : std::uint64_t { sign_in = 0, main_window = 1, product_dialog = 2, selection_dialog = 3 };
  if (!state.account_state) return IdHash().add(sign_in).add(static_cast<std::uint64_t>(state.auth_mode)).value();
  if (!state.order_dialog) return IdHash().add(main_window).add(static_cast<std::uint64_t>(state.page)).value();
  return IdHash().add(std::holds_alternative<Product>(state.order_dialog->target) ? product_dialog : selection_dialog).value();
}

}  // namespace

void draw_frame(AppState& state, Toolkit& toolkit, const Area& root, const ActionHandler& handle) {
  guard_double_click(scene_of(state));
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
