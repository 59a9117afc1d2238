#include "ui/double_click_guard.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/context_memory.h"

namespace vantorel::ui {
namespace {

struct GuardMemory {
  bool pressed_before = false;
  std::uint64_t scene_at_last_press = 0;
  bool catching = false;  // a caught press is still held
  void new_frame() {}
};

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

void guard_double_click(std::uint64_t scene) {
  ImGuiIO& io = ImGui::GetIO();
  GuardMemory& m = context_memory<GuardMemory>();
  if (m.catching) {
    // Down while held; up, with ImGui's release, in the frame it is let go.
    m.catching = io.MouseDown[0];
    hide_left_button(io);
    return;
  }
  if (!io.MouseClicked[0]) return;
  const bool second_press = io.MouseClickedCount[0] == 2;
  const bool scene_changed = m.pressed_before && m.scene_at_last_press != scene;
  m.pressed_before = true;
  m.scene_at_last_press = scene;
  if (second_press && scene_changed) {
    m.catching = true;
    hide_left_button(io);
  }
}

}  // namespace vantorel::ui
