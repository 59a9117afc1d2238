#pragma once
// A screen under test: an AppState (signed out, or signed in with a catalog)
// drawn by the real draw_frame in headless frames. Actions the frames choose
// are recorded and, unless turned off, applied by handle_action as in the
// window; workers never start (their tasks are kept, not run).
#include <cstdint>
#include <functional>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "main/app_state.h"
#include "ui/pixels.h"
#include "ui/semantics.h"
#include "ui_harness.h"

namespace vantorel::testing {

// One texture id per program of the program table (2000 and up).
ProgramIcons fake_program_icons();

// Signed out, sign-in mode, the focus request set (as the window starts).
AppState signed_out_state();

// Signed out, in the form's mode.
AppState signed_out_in(AuthMode mode);

// Signed in as "demo" with the built-in catalog made live: a discount table
// (2: 5 %, 3: 10 %, 4 to 16: 15 %), two ready-made offers and no packages.
AppState signed_in_state();

// A build of the program for this computer (Windows x64), 10 MiB unless told.
Package package_of(std::string product, std::string version, std::uint64_t size = 10'485'760);

// Signed in, with a build of every program offered for this computer.
AppState with_every_build();

// The middle of a control's rect: where a person aims a click.
inline ImVec2 centre(ui::Rect r) { return ImVec2((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2); }

// The display scales of laptops and desktops: pixels per point.
inline constexpr float kDisplayScales[] = {1, 1.25f, 1.5f, 1.75f, 2};

// Every pixel of the shape (those whose centres lie inside it, as the
// rasteriser fills it) is one the clip lets show, at the current display scale.
inline bool shows_whole(ui::Rect shape, ui::Rect clip) {
  const ImVec2 scale = ui::pixels::current().scale;
  return ui::pixels::centres_inside(clip, scale).holds(ui::pixels::centres_inside(shape, scale));
}

class ScreenFixture {
 public:
  explicit ScreenFixture(AppState state = signed_out_state(), ImVec2 size = ImVec2(1110, 750));

  UiHarness& ui() { return ui_; }
  HarnessToolkit& toolkit() { return ui_.toolkit(); }
  AppState state;

  // Whether recorded actions are also applied (default: yes).
  bool apply_actions = true;
  // Every action a frame chose, in order.
  std::vector<UiAction> actions;
  // Tasks that handle_action wanted to start on a worker thread.
  std::vector<WorkerTask> started;

  // The drawing step of one frame (draw_frame in a root area).
  std::function<void()> body();

  void frame() { ui_.frame(body()); }
  void frames(int count);
  // Signed in: applying actions turned off (from here on they are recorded,
  // not applied), the main window drawn once, then the first program's order
  // dialog opened over it, as a row's button opens it.
  void open_first_program_dialog_recording_actions();
  // On the custom set page, by keyboard: Tab until the offer box holds focus,
  // Space to open its menu, DownArrow onto a row. `after` is called after each
  // of the three steps, with its name ("the offer box focused by keyboard",
  // "the offer menu open", "a row focused by keyboard"). False, and no further
  // steps, when the box never takes focus or its menu does not open.
  bool open_offer_menu_by_keyboard(const std::function<void(std::string_view step)>& after = {});
  const ui::SemanticTree& semantics() const { return ui_.semantics(); }
  const ui::SemanticNode& node(ui::Role role, std::string_view label) const { return ui_.node(role, label); }
  bool has(ui::Role role, std::string_view label) const { return ui_.has(role, label); }
  std::string focused_label() const { return ui_.focused_label(); }
  void click(ui::Role role, std::string_view label) { ui_.click(body(), role, label); }
  void click(ImVec2 position) { ui_.click(body(), position); }
  void hover(ui::Role role, std::string_view label) { ui_.hover(body(), role, label); }
  void type_text(std::string_view text) {
    ui_.type_text(text);
    frame();
  }
  void press_key(ImGuiKey key, KeyModifiers modifiers = {}) { ui_.press_key(body(), key, modifiers); }
  void focus_field(std::string_view key) { ui_.focus_field(body(), key); }
  void type_into(std::string_view key, std::string_view text) { ui_.type_into(body(), key, text); }
  void paste(std::string_view text) { ui_.paste(body(), text); }

  // The last recorded action, if any; forgets every recorded action.
  std::optional<UiAction> take_last_action();

 private:
  UiHarness ui_;
};

}  // namespace vantorel::testing
