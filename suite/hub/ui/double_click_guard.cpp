#include "ui/double_click_guard.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "ui/context_memory.h"
#include "ui/semantics.h"

namespace vantorel::ui {
namespace {

// A control as the person sees it. Whether a check box is ticked stays out:
// each click of a double-click on a tile or a check box flips it, as one
// expects. Whether a control is the chosen one (the current page's item)
// counts: after the first click it stands for something else.
struct Control {
  ImGuiID id = 0;
  Role role = Role::label;
  std::string label;
  Rect rect;
  bool selected = false;
  bool disabled = false;
  bool operator==(const Control&) const = default;
};

bool takes_presses(Role role) {
  switch (role) {
    case Role::button:
    case Role::link:
    case Role::text_field:
    case Role::check_box:
    case Role::combo_box:
    case Role::menu_item: return true;
    default: return false;
  }
}

std::optional<Control> control_of(const SemanticNode* node) {
  if (node == nullptr || !takes_presses(node->role)) return std::nullopt;
  return Control{node->id, node->role, node->label, node->rect, node->selected, node->disabled};
}

struct GuardMemory {
  // This frame holds the first press of a multi-click; where it went is
  // known once the frame is drawn.
  bool first_press = false;
  std::optional<Control> target;  // where the first press went; none: to no control
  // The control the pointer was over in the last frame, the one the person
  // saw when pressing (the kit's hover, which covers clips and windows on top).
  std::optional<Control> under_pointer;
  bool key_since_press = false;
  bool catching = false;  // a caught press is still held

  // Before ImGui's own end of frame: a press on nothing is then still no
  // active item, not a window being moved.
  void end_frame() {
    const SemanticTree& tree = frame_semantics();
    if (std::exchange(first_press, false)) target = control_of(tree.find_id(ImGui::GetCurrentContext()->ActiveId));
    under_pointer.reset();
    for (const SemanticNode& node : tree.nodes()) {
      if (node.hovered && takes_presses(node.role)) under_pointer = control_of(&node);
    }
  }
};

bool key_went_down(const ImGuiIO& io) {
  for (int key = 0; key < static_cast<int>(std::size(io.KeysDownDuration)); ++key) {
    if (io.KeysDownDuration[key] == 0.0f) return true;
  }
  return !io.InputQueueCharacters.empty();
}

// ImGui has no way to take a press back once its frame began: the press, the
// button held and its release are hidden from the widgets drawn after this.
void hide_left_button(ImGuiIO& io) {
  io.MouseClicked[0] = false;
  io.MouseDoubleClicked[0] = false;
  io.MouseClickedCount[0] = 0;
  io.MouseReleased[0] = false;
  io.MouseDown[0] = false;
}

}  // namespace

void guard_double_click() {
  ImGuiIO& io = ImGui::GetIO();
  GuardMemory& m = context_memory<GuardMemory>();
  if (key_went_down(io)) m.key_since_press = true;
  if (m.catching) {
    // Down while held; up, with ImGui's release, in the frame it is let go.
    m.catching = io.MouseDown[0];
    hide_left_button(io);
    return;
  }
  if (!io.MouseClicked[0]) return;
  if (std::exchange(m.key_since_press, false) && io.MouseClickedCount[0] > 1) {
    // Click, key, click is two clicks to the person, and so to ImGui's text
    // fields too (no word selected), and the next click counts from here.
    io.MouseClickedCount[0] = io.MouseClickedLastCount[0] = 1;
    io.MouseDoubleClicked[0] = false;
  }
  if (io.MouseClickedCount[0] == 1) {
    m.first_press = true;
    m.target.reset();
    return;
  }
  if (!m.target) return;
  const bool on_target = m.under_pointer == m.target && m.target->rect.contains(io.MousePos.x, io.MousePos.y);
  if (!on_target) {
    m.catching = true;
    hide_left_button(io);
  }
}

}  // namespace vantorel::ui
