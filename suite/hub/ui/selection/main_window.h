#pragma once
// The signed-in user's window: sidebar, header, subscription card, section
// row, filter chips and the program list (pages 0 to 2); page 3 hands the
// content column to the custom-set page.
#include "main/app_state.h"
#include "ui/kit.h"

namespace vantorel::ui {

// Draws nothing when `app` holds no signed-in state.
void draw_main_window(AppState& app, const Area& root, Rect window, ActionSlot& slot);

}  // namespace vantorel::ui
