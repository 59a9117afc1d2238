/*
 * Draws the order dialog's two cards, centred on the window, one for a single Product and one for
 * a Quote of several programs. Each first checks that app.order_dialog holds its variant and does
 * nothing otherwise. It then paints a bordered white card and fills the rectangles from
 * order_dialogs_layout. Both share the back button, which takes a pending keyboard-focus request
 * and closes on click or Escape, and the status box at the bottom.
 */
#include "ui/selection/order_dialogs.h"

#include <string>

#include "ui/brand_icons.h"
#include "ui/selection/custom_set_layout.h"
#include "ui/selection/custom_set_page.h"
#include "ui/selection/order_dialogs_layout.h"
#include "ui/selection/status_box.h"

namespace vantorel::ui {

namespace {

void paint_card(const Area& area, Rect card) {
  paint_rect(area, card, WHITE, dialog_card_radius);
  paint_rect_outline(area, card, SEPARATOR, 1, dialog_card_radius);
}

void paint_separator(const Area& area, Rect line) {
  // Only y0 is used, so the separator is drawn horizontal even if the rectangle has height.
  paint_line(area, {line.x0, line.y0}, {line.x1, line.y0}, SEPARATOR, 1);
}

// The card's back button: it takes the focus of a freshly opened dialog, and
// it or Escape closes the dialog.
void draw_back_button(AppState& app, const Area& area, Rect rect, std::string_view text, ActionSlot& slot) {
  const Response back = filled_button(area, rect, text, {SECONDARY_FILL, DARK_TEXT});
  // The request is cleared once served, so focus moves to the back button in one frame only, not
  // every frame.
  if (app.focus_request) {
    give_keyboard_focus(back.id);
    app.focus_request = false;
  }
  // Escape is checked whatever has focus, so it closes the dialog even while another control is
  // active.
  if (back.clicked || key_pressed(Key::escape)) slot.set(action::CloseOrderDialog{});
}

// Whether the single-program card may offer to add more programs to the set.
bool can_add_more(const AppState& app, const Product& product) {
  // The bundle already holds every program, and without account state there is no catalog to
  // check.
  if (product.id == bundle_id || !app.account_state) return false;
  const AccountState& s = *app.account_state;
  // Offered only with live prices, a discount table, and a selection still below the catalog's
  // max_discount_tier.
  return s.prices_live && s.catalog.discounts && app.selection.size() < max_discount_tier(s.catalog);
}

}  // namespace

void draw_product_order_dialog(const Area& root, AppState& app, ActionSlot& slot) {
  if (!app.order_dialog) return;
  const auto* target = std::get_if<Product>(&app.order_dialog->target);
  if (target == nullptr) return;
  const Product& product = *target;
  const ProductDialogLayout l = product_dialog_layout(root.rect);

  paint_card(root, l.card);
  // The bundle has no icon of its own and borrows the suite icon; every other program uses its id.
  const std::string_view icon = product.id == bundle_id ? suite_icon_program : std::string_view(product.id);
  paint_program_icon(root, l.icon, icon_texture(app, icon), icon, 0);
  text_in_rect(root, l.caption, "ЗАЯВКА НА ПОДПИСКУ", {text_size::caption, Face::bold, MUTED_TEXT});
  heading(root, l.name, product.name, {text_size::dialog_name, Face::bold, DARK_TEXT});
  paint_separator(root, l.separator);
  heading(root, l.price, format_price(product.price) + " в месяц", {text_size::dialog_price, Face::bold, DARK_TEXT});
  wrapped_text_in_rect(root, l.note,
                       "Администратор подтвердит оплату вручную. Статус заявки появится в личном кабинете.",
                       {text_size::body_large, Face::regular, MUTED_TEXT});
  // Because of the short-circuit, the link is not drawn at all unless adding is allowed.
  if (can_add_more(app, product) && link_button(root, l.add_more, "Добавить ещё программы").clicked) {
    slot.set(action::AddToSelection{product.id});
  }
  if (filled_button(root, l.send, "Отправить заявку", {ACCENT, WHITE}).clicked) slot.set(action::SendOrder{});
  draw_back_button(app, root, l.cancel, "Отмена", slot);
  draw_status_box(root, l.status, app);
}

void draw_selection_order_dialog(const Area& root, AppState& app, ActionSlot& slot) {
  if (!app.order_dialog) return;
  const auto* target = std::get_if<Quote>(&app.order_dialog->target);
  if (target == nullptr) return;
  const Quote& quote = *target;
  const std::size_t n = quote.programs.size();
  const SelectionDialogLayout l = selection_dialog_layout(root.rect, n);

  paint_card(root, l.card);
  // The title is chosen in this order: a whole-suite quote first, then an offer name, then the
  // generic title.
  const std::string_view title = quote.whole_suite  ? std::string_view("Весь Vantorel")
                                 : quote.offer_name ? std::string_view(*quote.offer_name)
                                                    : std::string_view("Заявка на подписку");
  heading(root, l.title, title, {text_size::dialog_title, Face::bold, DARK_TEXT});
  // A single program shows no count. Its layout also reserves no side space for one.
  if (n >= 2)
    text_in_rect(root, l.count, "Программ в наборе — " + std::to_string(n), {text_size::small, Face::bold, MUTED_TEXT});

  for (std::size_t i = 0; i < n; ++i) {
    const Product& p = quote.programs[i];
    const DialogCellLayout cell = selection_dialog_cell(l, i);
    paint_program_icon(root, cell.icon, icon_texture(app, p.id), p.id, 0);
    text_in_rect(root, cell.name, p.name, {text_size::body_large, Face::bold, DARK_TEXT});
    text_in_rect(root, cell.price, format_price(p.price), {text_size::body, Face::regular, MUTED_TEXT});
  }

  paint_separator(root, l.separator);
  // The subtotal and discount lines appear only for two or more programs whose price does not
  // exceed their subtotal. Otherwise just the total shows.
  if (n >= 2 && quote.price <= quote.subtotal) {
    draw_subtotal_and_discount(root, l.subtotal, l.discount, quote);
  }
  heading(root, l.price, format_price(quote.price) + " в месяц", {text_size::dialog_total, Face::bold, DARK_TEXT});
  wrapped_text_in_rect(root, l.note, "Доступ появится после подтверждения оплаты администратором.",
                       {text_size::body_large, Face::regular, MUTED_TEXT});
  if (filled_button(root, l.send, "Отправить заявку", {ACCENT, WHITE}).clicked) slot.set(action::SendOrder{});
  // Here the back button is labelled as a return to editing the set, but it sends the same
  // CloseOrderDialog action as "Отмена".
  draw_back_button(app, root, l.back, "Изменить набор", slot);
  draw_status_box(root, l.status, app);
}

}  // namespace vantorel::ui
