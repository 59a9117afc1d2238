#pragma once
// The kit's areas and ids: where a routine draws, what it clips to, and the
// ids that keep a widget's state from frame to frame.
#include <imgui.h>

#include <cstdint>
#include <string_view>

#include "ui/rect.h"

namespace vantorel::ui {

// What the kit asks of the window around it: another frame, for a change that
// shows only then. The screens' frame adapts the application's toolkit to it.
class RepaintRequests {
 public:
  virtual ~RepaintRequests() = default;
  virtual void request_repaint() = 0;
};

// Where a routine draws: a region of the current ImGui window with its clip
// rectangle. A child area shares its parent's window and id; a scroll area
// (begin_scroll_area) is an ImGui child window of its own.
struct Area {
  Rect rect;   // the maximum rectangle
  Rect clip;   // what may be painted: rect ∩ the parent's clip
  // What the window or scroll area holding the area lets show. A child
  // area's own clip does not hide what a widget paints around itself (its
  // focus ring); this does.
  Rect window_clip;
  ImGuiID id = 0;  // seeds the ids of text fields drawn in it
  bool disabled = false;  // widgets drawn in it are greyed and take no input
  RepaintRequests* repaints = nullptr;  // where repaints go, inherited by children
};

// Asks the window for another frame (a change that shows only then).
void request_repaint(const Area& area);

// The root area of a frame: one borderless ImGui window covering the whole
// display, behind everything else. Pair with end_root_area.
Area begin_root_area(RepaintRequests& repaints);
void end_root_area();

// A child of `area` whose maximum rectangle is `rect` (clipped to the
// parent's clip); it handles no input of its own.
Area child_ui_at(const Area& area, Rect rect);

// The same area, disabled when `disabled` (a disabled parent stays disabled).
Area disabled_if(const Area& area, bool disabled);

// A vertical scroll area filling `rect` (it does not shrink to its content),
// no horizontal scrolling. The id salt names the remembered scroll offset.
// Content inside is laid out top to bottom with allocate_block/add_space.
// Always pair with end_scroll_area.
Area begin_scroll_area(const Area& area, Rect rect, ImGuiID id_salt);
void end_scroll_area();

// Hashes the parts of an id in order (for a scroll area keyed by a tuple).
class IdHash {
 public:
  IdHash& add(std::string_view text);
  IdHash& add(std::uint64_t number);
  ImGuiID value() const { return value_; }

 private:
  ImGuiID value_ = 0x9e3779b9u;
};
ImGuiID id_of(std::string_view text);

// Pushes an id salt for the automatic ids of the widgets drawn while it
// lives (two rows with the same button caption get different ids this way).
class IdScope {
 public:
  explicit IdScope(std::string_view salt);
  ~IdScope();
  IdScope(const IdScope&) = delete;
  IdScope& operator=(const IdScope&) = delete;
};

// Inside a scroll area or menu: the width left for content on the current line.
float available_width(const Area& area);
// Allocates the next block of the vertical layout (the block itself takes no
// input) and gives its rectangle.
Rect allocate_block(Area& area, float width, float height);
// Leaves an empty gap in the vertical layout.
void add_space(Area& area, float height);

}  // namespace vantorel::ui
