#pragma once
// What the screens draw from the application state with the kit's plain
// routines: the status box and the program icons' textures.
#include <cstdint>
#include <string>
#include <string_view>

#include "main/app_state.h"
#include "ui/kit.h"

namespace vantorel::ui {

// Where the status box puts its parts within its rectangle.
struct StatusBoxLayout {
  Rect progress;  // an install's progress bar
  Rect spinner;   // the busy spinner
  Rect label;     // the busy label beside it
};
StatusBoxLayout status_box_layout(Rect rect);

// Whether the status box has anything to show: an operation runs, or there is
// a status text. The screens leave room for the box only then.
bool status_box_shown(const AppState& state);

// Idle: the status text (when not empty); busy: the spinner and busy label;
// installing: the progress bar.
void draw_status_box(const Area& area, Rect rect, const AppState& state);

// The status box's text for an install that has received `received` of `total` bytes.
std::string download_progress_text(std::uint64_t received, std::uint64_t total);

// The texture of a program's icon, null when the window made none.
ImTextureID icon_texture(const AppState& state, std::string_view program_id);

}  // namespace vantorel::ui
