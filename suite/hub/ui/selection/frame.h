#pragma once
// The drawing step of every frame: the window fill, exactly one screen, and
// the one action the frame chose handed to handle_action.
#include <functional>

#include "main/app_state.h"
#include "main/toolkit.h"
#include "ui/kit.h"

namespace vantorel::ui {

// Draws one frame into the root area and applies the action it chose.
void draw_frame(AppState& state, Toolkit& toolkit, const Area& root);

// The same, handing the chosen action to `handle` instead (tests record it).
using ActionHandler = std::function<void(AppState&, Toolkit&, UiAction)>;
void draw_frame(AppState& state, Toolkit& toolkit, const Area& root, const ActionHandler& handle);

// The same inside a root area of its own (what the window calls); the kit's
// repaint requests go to `toolkit`.
void draw_frame(AppState& state, Toolkit& toolkit);

// Hands the kit's repaint requests to the application's toolkit.
class ToolkitRepaints final : public RepaintRequests {
 public:
  explicit ToolkitRepaints(Toolkit& toolkit) : toolkit_(toolkit) {}
  void request_repaint() override { toolkit_.request_repaint(); }

 private:
  Toolkit& toolkit_;
};

}  // namespace vantorel::ui
