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

// What a control is and where it stands: what a person aims a click at. How
// it looks stays out, for the first click may have changed it: a chip or a
// page's item chosen, another one no longer chosen, a tile ticked, a tile
// greyed or no longer greyed as the set filled up or made room. Such a control
// still stands where the person saw it.
struct Control {
  ImGuiID id = 0;
  Role role = Role::label;
  std::string label;
  Rect rect;
  bool operator==(const Control&) const = default;
};

// A control with the one part of its look the multi-click rule reads.
struct Shown {
  Control control;
  bool chosen = false;  // the current page's item, the library's filter, an open box
};

std::optional<Shown> shown_of(const SemanticNode* node) {
  if (node == nullptr || !is_control(node->role)) return std::nullopt;
  return Shown{Control{node->id, node->role, node->label, node->rect}, node->selected};
}

// What a frame showed: its controls, and its open menus, which stand above
// the controls of the page beneath them.
struct Seen {
  std::vector<Control> controls;
  std::vector<Rect> menus;

  // Whether the control stood at `at`, not covered by a menu.
  bool stood_at(const Control& control, ImVec2 at) const {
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
  std::optional<Shown> target;  // where the first press went, as it was; none: to no control
  Seen at_first_press;           // what the person saw when making it
  Seen last_frame;
  // The control the pointer was over in the last frame, the one the person
  // saw when pressing (the kit's hover, which covers clips and windows on
  // top). The input queue lets a press follow a move only in a later frame,
  // so this is the control under the pointer where it is pressed.
  std::optional<Shown> under_pointer;
  bool key_since_press = false;
  bool catching = false;  // a caught press is still held

  // Before ImGui's own end of frame: a press on nothing is then still no
  // active item, not a window being moved.
  void end_frame() {
    const SemanticTree& tree = frame_semantics();
    if (std::exchange(first_press, false)) target = shown_of(tree.find_id(ImGui::GetCurrentContext()->ActiveId));
    under_pointer.reset();
    last_frame.controls.clear();
    last_frame.menus.clear();
    for (const SemanticNode& node : tree.nodes()) {
      if (node.role == Role::menu) last_frame.menus.push_back(node.rect);
      const std::optional<Shown> shown = shown_of(&node);
      if (!shown) continue;
      last_frame.controls.push_back(shown->control);
      if (node.hovered) under_pointer = shown;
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
    // A greyed control never counts as under the pointer: it takes nothing.
    const std::optional<Shown>& pressed = m.under_pointer;
    const bool stood_there = pressed && m.at_first_press.stood_at(pressed->control, io.MousePos);
    const bool on_target = stood_there && pressed->control == m.target->control;
    // A chip or a page's item that the first click chose acts once, as a
    // radio button does: a second choice of what is chosen is not what a
    // double-click asks for. A tile or a check box flips with each click.
    const bool chosen_by_first = on_target && pressed->chosen != m.target->chosen;
    if (!stood_there || chosen_by_first) {
      m.catching = true;
      hide_left_button(io);
      return;
    }
    // Another control that stood there when the first press was made (the
    // neighbouring chip or page's item, however the first click changed its
    // look): the person aimed at it.
    if (!on_target) count_as_first(io);
  }
  if (io.MouseClickedCount[0] == 1) {
    m.first_press = true;
    m.target.reset();
    m.at_first_press = m.last_frame;
  }
}

}  // namespace vantorel::ui
