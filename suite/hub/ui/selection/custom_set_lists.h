#pragma once
// The three lists of the custom-set page: the program tiles, the chosen
// lines and the ready-made offer menu. None changes state; each gives back
// what was clicked and the page applies it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/app_state.h"
#include "ui/kit.h"

namespace vantorel::ui {

// The grid of tiles of the signed-in catalog's programs inside the scroll
// area "set-choices"; a clicked tile's id goes to `clicked`.
void draw_product_tiles(Area& area, const AppState& state, std::optional<std::string>& clicked);

// One tile; true when clicked.
bool draw_product_tile(const Area& area, Rect tile, const AppState& state, const Product& product, bool selected,
                       bool pending, bool room);

// The chosen lines inside the scroll area "order-lines"; the id of a line whose
// remove button was clicked goes to `removed`.
void draw_selection_items(Area& area, const AppState& state, std::optional<std::string_view> just_added,
                          std::optional<std::string>& removed);

// The rows of the combo box "named-offers" (its width, preset_menu_width, is
// set as the menu opens); a clicked offer's set goes to `chosen`.
void draw_preset_menu(Area& menu, const AppState& state, const Preset* matching,
                      std::optional<ProgramSelection>& chosen);

// Names of the products the preset lists, in catalog order.
std::vector<std::string> preset_product_names(const std::vector<Product>& products, const Preset& preset);

}  // namespace vantorel::ui
