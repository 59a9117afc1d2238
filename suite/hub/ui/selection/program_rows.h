#pragma once
// The rows of the main window's program list, and the update test of a row.
#include <string_view>
#include <vector>

#include "main/app_state.h"
#include "ui/kit.h"

namespace vantorel::ui {

// Draws one row per program that passes the page, the filter and the search
// needle (trimmed and lower-cased by the caller), or the message saying why
// none does. A clicked row button puts its action into `slot`.
void draw_program_rows(Area& area, const std::vector<Product>& products, const std::vector<Package>& packages,
                       std::string_view notice, const AppState& state, std::string_view needle, ActionSlot& slot);

// Whether `candidate` is a greater semantic version than `installed`; false
// when either does not parse.
bool is_newer_version(std::string_view installed, std::string_view candidate);

}  // namespace vantorel::ui
