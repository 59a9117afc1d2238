/*
 * Draws the program list into the area each frame, from the signed-in account's catalog. The rows
 * and their contents come from program_row_layout. Each row takes a fixed-height block, its parts
 * are placed by layout_program_row, and a click on a row button stores that row's action in the
 * slot. When no row passes, one muted message line is drawn instead.
 */
#include "ui/selection/program_rows.h"

#include "ui/selection/main_window_layout.h"
#include "ui/selection/program_row_layout.h"
#include "ui/selection/status_box.h"

namespace vantorel::ui {

void draw_program_rows(Area& area, const AppState& state, ActionSlot& slot) {
  // Signed out: nothing is drawn, not even the empty-list message.
  if (!state.account_state) return;
  const AccountState& signed_in = *state.account_state;
  // The needle string is local and the rows point into state, so both stay valid only for this
  // call.
  const std::string needle = search_needle(state.search);
  const std::string_view notice = signed_in.notice;
  const auto rows = select_program_rows(
      {signed_in.catalog.products, signed_in.packages, &state.installed, state.page, state.library_filter, needle});
  if (rows.empty()) {
    // The gap below the list's top comes before the single message line.
    add_space(area, empty_list_gap);
    const Rect line = allocate_block(area, available_width(area), empty_list_line_height);
    text_in_rect(area, line, empty_list_message(needle, state.page, notice),
                 {text_size::body_large, Face::regular, MUTED_TEXT});
    return;
  }
  for (const ProgramRowFacts& facts : rows) {
    const ProgramRowContent content = describe_program_row(facts, state.page);
    // The gutter keeps the rows clear of the scroll bar, and every row is 72 points tall.
    const Rect block = allocate_block(area, at_least_one(available_width(area) - program_list_gutter), program_row_height);
    const ProgramRowLayout r = layout_program_row(block.x0, block.y0, block.width());
    // Two rows may show the same caption: the program id keeps their ids apart.
    const IdScope scope(facts.product->id);

    paint_program_icon(area, r.icon, icon_texture(state, facts.product->id), facts.product->id, 0);
    text_in_rect(area, r.title, content.title, {text_size::lead, Face::bold, DARK_TEXT});
    hover_text(text_in_rect(area, r.subtitle, content.subtitle, {text_size::detail, Face::regular, MUTED_TEXT}),
               content.subtitle);
    if (!content.status.empty()) {
      hover_text(text_in_rect(area, r.status, content.status, {text_size::detail, Face::regular, SUCCESS}),
                 content.status);
    }
    // Without an action, the "Нет сборки" text is drawn as a muted label in the button's place, so
    // there is nothing to click.
    if (content.action) {
      const Response button = filled_button(area, r.button, content.button, {WHITE, DARK_TEXT});
      set_accessible_label(button, content.accessible_label);
      if (button.clicked) slot.set(*content.action);
    } else {
      text_in_rect(area, r.button, content.button, {text_size::detail, Face::bold, MUTED_TEXT});
    }
    // The separator is horizontal, so the end point reuses y0.
    paint_line(area, ImVec2(r.separator.x0, r.separator.y0), ImVec2(r.separator.x1, r.separator.y0), SEPARATOR);
  }
}

}  // namespace vantorel::ui
