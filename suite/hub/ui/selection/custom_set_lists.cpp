/*
 * Draws the custom-set page's three lists through the kit: the program tiles, the chosen lines and
 * the offer menu. Each walks the signed-in catalog in its order and places its rows with the
 * geometry from custom_set_layout. A click is reported through an out-parameter, and AppState is
 * left unchanged. Each list draws nothing when no account is signed in.
 */
#include "ui/selection/custom_set_lists.h"

#include <algorithm>

#include "ui/selection/custom_set_layout.h"
#include "ui/selection/status_box.h"

namespace vantorel::ui {

namespace {

constexpr Colour chosen_tile_fill = LIGHT_TINT;

// The separator goes only between parts; an empty vector gives an empty string.
std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i != 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

// Follows the catalog's order, not the preset's, so ids the catalog lacks are dropped.
std::vector<std::string> preset_product_names(const std::vector<Product>& products, const Preset& preset) {
  std::vector<std::string> names;
  for (const Product& p : products) {
    if (std::find(preset.products.begin(), preset.products.end(), p.id) != preset.products.end()) {
      names.push_back(p.name);
    }
  }
  return names;
}

void draw_product_tiles(Area& area, const AppState& state, std::optional<std::string>& clicked) {
  if (!state.account_state) return;
  const std::vector<Product>& products = state.account_state->catalog.products;
  const Account& account = state.account_state->account;
  const std::uint64_t limit = max_discount_tier(state.account_state->catalog);
  add_space(area, tile_grid_top_gap);
  const float available = available_width(area);
  const int columns = tile_columns(available);
  // New tiles are enabled only while fewer than limit programs are chosen.
  const bool room = state.selection.size() < limit;
  // One block for each grid row of `columns` tiles; the last row may hold fewer, so 5 products in
  // 2 columns give rows of 2, 2 and 1.
  for (std::size_t first = 0; first < products.size(); first += static_cast<std::size_t>(columns)) {
    const Rect block = allocate_block(area, available - tile_grid_gutter, tile_block_height);
    for (int i = 0; i < columns && first + static_cast<std::size_t>(i) < products.size(); ++i) {
      const Product& product = products[first + static_cast<std::size_t>(i)];
      const bool selected = state.selection.contains(product.id);
      const bool pending = has_pending_order(account, product.id);
      const Rect tile = tile_rect(block.x0, block.y0, block.width(), columns, i);
      if (draw_product_tile(area, tile, state, product, selected, pending, room)) clicked = product.id;
    }
  }
}

bool draw_product_tile(const Area& area, Rect tile, const AppState& state, const Product& product, bool selected,
                       bool pending, bool room) {
  // A pending order disables the tile; otherwise a chosen tile stays clickable so it can be
  // unchosen, and an unchosen one only while there is room.
  const bool enabled = !pending && (selected || room);
  const TileLayout l = tile_layout(tile);
  const std::string second = pending ? std::string(pending_tile_text) : format_price(product.price);

  // Tiles share an empty caption; the program id keeps their widget ids apart.
  IdScope scope(product.id);
  const Area tile_area = disabled_if(child_ui_at(area, tile), !enabled);
  // The background button carries the tile's click, its check-box role and its label; the icon and
  // texts are painted over it afterwards.
  const Response background = filled_button(tile_area, tile, "", {selected ? chosen_tile_fill : WHITE, DARK_TEXT});
  set_role(background, Role::check_box);
  set_checked(background, selected);
  set_accessible_label(background, product.name + ", " + second);
  scroll_into_view(background, tile);

  paint_program_icon(area, l.icon, icon_texture(state, product.id), product.id, 0);
  paint_text(area, {l.name_x, l.name_y}, product.name, {text_size::body, Face::bold, enabled ? DARK_TEXT : MUTED_TEXT});
  paint_text(area, {l.second_x, l.second_y}, second, {text_size::small, Face::regular, MUTED_TEXT});

  // A chosen tile gets an accent outline and a filled box with a white tick; an enabled unchosen
  // tile gets an empty box; a disabled one gets no box.
  if (selected) {
    paint_rect_outline(area, tile, ACCENT, 1.6f, 7);
    paint_rect(area, l.check, ACCENT, 5);
    const float x = l.check.x0, y = l.check.y0;
    paint_polyline(area, {{x + 4, y + 9}, {x + 8, y + 13}, {x + 14, y + 5}}, WHITE, 1.8f);
  } else if (enabled) {
    paint_rect_outline(area, l.check, MUTED_TEXT, 1.2f, 5);
  }
  // A click is reported only when the tile is enabled.
  return enabled && background.clicked;
}

void draw_selection_items(Area& area, const AppState& state, std::optional<std::string_view> just_added,
                          std::optional<std::string>& removed) {
  if (!state.account_state) return;
  // The lines follow catalog order, not the order the programs were chosen; selected ids the
  // catalog lacks get no line.
  for (const Product& product : state.account_state->catalog.products) {
    if (!state.selection.contains(product.id)) continue;
    const Rect block = allocate_block(area, available_width(area) - chosen_lines_gutter, chosen_line_height);
    const ChosenLineLayout l = chosen_line_layout(block);
    IdScope scope(product.id);
    paint_program_icon(area, l.icon, icon_texture(state, product.id), product.id, 0);
    hover_text(text_in_rect(area, l.name, product.name, {text_size::detail, Face::bold, DARK_TEXT}), product.name);
    text_in_rect(area, l.price, format_price(product.price), {text_size::small, Face::regular, MUTED_TEXT});
    const std::string remove_label = "Убрать «" + product.name + "» из набора";
    const Response remove = filled_button(area, l.remove, "×", {SECONDARY_FILL, DARK_TEXT});
    set_accessible_label(remove, remove_label);
    hover_text(remove, remove_label);
    // Only the line added this frame is always scrolled into view; the other lines only while
    // their button has focus.
    scroll_into_view(remove, block, just_added && *just_added == product.id ? Reveal::always : Reveal::while_focused);
    if (remove.clicked) removed = product.id;
  }
}

void draw_preset_menu(Area& menu, const AppState& state, const Preset* matching,
                      std::optional<ProgramSelection>& chosen) {
  if (!state.account_state) return;
  const Account& account = state.account_state->account;
  const std::vector<Product>& products = state.account_state->catalog.products;
  const std::vector<Preset>& offers = state.account_state->catalog.offers;
  for (std::size_t i = 0; i < offers.size(); ++i) {
    const Preset& offer = offers[i];
    const bool pending = preset_pending(offer, account);
    const std::string text = preset_row_text(offer, pending);
    // A row is marked when its program list compares equal to the matching offer's.
    const bool selected = matching != nullptr && matching->products == offer.products;
    // Two offers may share a name; their place in the list keeps the rows apart.
    IdScope scope(std::to_string(i));
    const Response row = selectable(menu, text, {.selected = selected, .enabled = !pending});
    // A pending offer gets no tooltip; the tooltip lists the offer's programs in catalog order.
    if (!pending) hover_text(row, text + "\n" + join(preset_product_names(products, offer), ", "));
    scroll_into_view(row, row.rect);
    // A choice copies the offer's programs into a new selection and closes the menu.
    if (row.clicked && !pending) {
      chosen = ProgramSelection(offer.products.begin(), offer.products.end());
      close_menu();
    }
  }
}

}  // namespace vantorel::ui
