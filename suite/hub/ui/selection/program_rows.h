#pragma once
// The rows of the main window's program list; what they show is worked out in
// program_row_layout.h (with the update test of a row, is_newer_version).
#include <string_view>
#include <vector>

#include "main/app_state.h"
#include "ui/kit.h"
#include "ui/selection/program_row_layout.h"

namespace vantorel::ui {

// Draws one row per program of the signed-in catalog that passes the page, the
// filter and the search text, or the message saying why none does. A clicked
// row button puts its action into `slot`.
void draw_program_rows(Area& area, const AppState& state, ActionSlot& slot);

}  // namespace vantorel::ui
