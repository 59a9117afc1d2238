#include "ui/double_click_guard.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

std::optional<Control> control_of(const SemanticNode* node) {
  if (node == nullptr || !is_control(node->role)) return std::nullopt;
  return Control{node->id, node->role, node->label, node->rect, node->selected, node->disabled};
}

// What a frame showed: its controls, and its open menus, which stand above
// the controls of the page beneath them.
struct Seen {
  std::vector<Control> controls;
  std::vector<Rect> menus;

  // Whether the control stood there, showing what it shows now, at `at`.
  bool showed(const Control& control, ImVec2 at) const {
    if (!control.rect.contains(at.x, at.y)) return false;
    const bool covered = std::any_of(menus.begin(), menus.end(), [&](const Rect& menu) {
      return menu.contains(at.x, at.y) && control.role != Role::menu_item;
    });
    return !covered && std::find(controls.begin(), controls.end(), control) != controls.end();
  }
};

struct GuardMemory {
  // This frame holds the first press of a multi-click; where it went is
  // known once the frame is drawn.
  bool first_press = false;
  std::optional<Control> target;  // where the first press went; none: to no control
  Seen at_first_press;           // what the person saw when making it
  Seen last_frame;
  // The control the pointer was over in the last frame, the one the person
  // saw when pressing (the kit's hover, which covers clips and windows on
  // top). The input queue lets a press follow a move only in a later frame,
  // so this is the control under the pointer where it is pressed.
  std::optional<Control> under_pointer;
  bool key_since_press = false;
  bool catching = false;  // a caught press is still held

  // Before ImGui's own end of frame: a press on nothing is then still no
  // active item, not a window being moved.
  void end_frame() {
    const SemanticTree& tree = frame_semantics();
    if (std::exchange(first_press, false)) target = control_of(tree.find_id(ImGui::GetCurrentContext()->ActiveId));
    under_pointer.reset();
    last_frame.controls.clear();
    last_frame.menus.clear();
    for (const SemanticNode& node : tree.nodes()) {
      if (node.role == Role::menu) last_frame.menus.push_back(node.rect);
      const std::optional<Control> control = control_of(&node);
      if (!control) continue;
      last_frame.controls.push_back(*control);
      if (node.hovered) under_pointer = control;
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

// The press counts as the first of its own multi-click.
void count_as_first(ImGuiIO& io) {
  io.MouseClickedCount[0] = io.MouseClickedLastCount[0] = 1;
  io.MouseDoubleClicked[0] = false;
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
  // Click, key, click is two clicks to the person, and so to ImGui's text
  // fields too (no word selected), and the next click counts from here.
  if (std::exchange(m.key_since_press, false) && io.MouseClickedCount[0] > 1) count_as_first(io);
  if (io.MouseClickedCount[0] > 1 && m.target) {
    const std::optional<Control>& pressed = m.under_pointer;
    if (!pressed || !m.at_first_press.showed(*pressed, io.MousePos)) {
      m.catching = true;
      hide_left_button(io);
      return;
    }
    if (*pressed == *m.target) return;
    // Another control, which stood there as it stands now when the first
    // press was made (the neighbouring chip): the person aimed at it.
    count_as_first(io);
  }
  if (io.MouseClickedCount[0] == 1) {
    m.first_press = true;
    m.target.reset();
    m.at_first_press = m.last_frame;
  }
}

}  // namespace vantorel::ui
