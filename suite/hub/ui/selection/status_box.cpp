/*
 * Draws the status box from the application state. With no operation it shows the status text, in
 * an error or success tone. With an operation that reports download progress it shows a progress
 * bar. With any other operation it shows a spinner and the busy label. The progress text and
 * fraction share download_fraction, so the bar and its text switch to the install stage together.
 * icon_texture maps a program id to the texture stored in the state.
 */
#include "ui/selection/status_box.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace vantorel::ui {

namespace {

// How much of an install's download has come in, 0..1.
float download_fraction(std::uint64_t received, std::uint64_t total) {
  // A zero total counts as one to avoid dividing by zero: 0 of 0 gives 0, and 5 of 0 clamps to 1.
  // Receiving more than the total also clamps to 1.
  return std::min(static_cast<float>(received) / static_cast<float>(total == 0 ? 1 : total), 1.0f);
}

}  // namespace

std::string download_progress_text(std::uint64_t received, std::uint64_t total) {
  // Once the fraction reaches 1, the text changes to the verify-and-install stage. Below that,
  // 524288 of 1048576 bytes gives "Загрузка  0.5 из 1.0 МБ".
  if (download_fraction(received, total) >= 1.0f) return "Проверяем файлы и устанавливаем…";
  char text[96];
  std::snprintf(text, sizeof text, "Загрузка  %.1f из %.1f МБ", static_cast<double>(received) / 1048576.0,
                static_cast<double>(total) / 1048576.0);
  return text;
}

// Worked with the rect (0,0)-(300,62): progress 0,6..300,56, spinner 0,5..22,27 and label
// 32,0..300,32.
StatusBoxLayout status_box_layout(Rect rect) {
  constexpr float bar_inset = 6;     // above and below the progress bar
  constexpr float spinner_size = 22;
  constexpr float spinner_top = 5;
  constexpr float label_left = 32;   // the spinner and a gap
  constexpr float label_height = 32;
  StatusBoxLayout l;
  l.progress = Rect{rect.x0, rect.y0 + bar_inset, rect.x1, rect.y1 - bar_inset};
  l.spinner = Rect::from_size(rect.x0, rect.y0 + spinner_top, spinner_size, spinner_size);
  l.label = Rect{rect.x0 + label_left, rect.y0, rect.x0 + label_left + at_least_one(rect.width() - label_left),
                 rect.y0 + label_height};
  return l;
}

bool status_box_shown(const AppState& state) { return state.operation.has_value() || !state.status_text.empty(); }

void draw_status_box(const Area& area, Rect rect, const AppState& state) {
  if (!status_box_shown(state)) return;
  const StatusBoxLayout l = status_box_layout(rect);
  // Reached only with a non-empty status text, because status_box_shown returned true without an
  // operation.
  if (!state.operation) {
    notice_text(area, rect, state.status_text, state.status_is_error ? Tone::error : Tone::success);
    return;
  }
  const Operation& op = *state.operation;
  // Both the progress record and its counter must exist; otherwise the spinner branch below runs.
  if (op.progress && op.progress->progress) {
    // Read once per frame: the worker keeps storing while we draw.
    const std::uint64_t received = op.progress->progress->bytes.load(std::memory_order_relaxed);
    const std::uint64_t total = op.progress->size;
    const float fraction = download_fraction(received, total);
    const Area bar = child_ui_at(area, l.progress);
    progress_bar(bar, bar.rect, fraction, download_progress_text(received, total), ACCENT);
    return;
  }
  spinner(area, l.spinner, ACCENT);
  text_in_rect(area, l.label, op.busy_label, {text_size::body, Face::bold, MUTED_TEXT});
}

// A program with no icon entry gets a null texture. The stored id is reinterpreted as the texture
// handle.
ImTextureID icon_texture(const AppState& state, std::string_view program_id) {
  const auto it = state.icons.find(program_id);
  if (it == state.icons.end()) return nullptr;
  return reinterpret_cast<ImTextureID>(it->second.id);
}

}  // namespace vantorel::ui
