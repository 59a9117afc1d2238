#pragma once
// The signed-in user's window: sidebar, header, subscription card, section
// row, filter chips and the program list (pages 0 to 2); page 3 hands the
// content column to the custom-set page.
#include <string_view>

#include "main/app_state.h"
#include "ui/kit.h"

namespace vantorel::ui {

// Draws into the area's rectangle (the window); nothing when `app` holds no
// signed-in state.
void draw_main_window(const Area& root, AppState& app, ActionSlot& slot);

// The id of the program list's scroll area: one remembered offset for each
// page, filter and search needle.
ImGuiID library_scroll_id(Page page, LibraryFilter filter, std::string_view needle);

}  // namespace vantorel::ui
