#include "ui/focus.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace vantorel::ui {

std::optional<ImGuiID> keyboard_focus() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.ActiveId != 0) return g.ActiveId;
  if (g.NavId != 0 && g.NavWindow != nullptr) return g.NavId;
  return std::nullopt;
}

void give_keyboard_focus(ImGuiID id) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGuiWindow* window = g.NavWindow;
  // Without a focused window: the front-most one that was drawn.
  for (int i = g.Windows.Size - 1; window == nullptr && i >= 0; --i) {
    if (g.Windows[i]->WasActive) window = g.Windows[i];
  }
  if (id == 0 || window == nullptr) return;
  // A text field being edited lets go, or it would keep the keyboard.
  if (g.ActiveId != 0 && g.ActiveId != id) ImGui::ClearActiveID();
  ImGui::SetFocusID(id, window);
  // A text field goes on editing (ImGui activates it by input on the next
  // frame); the kit's buttons ignore that activation and just show their ring.
  g.NavNextActivateId = id;
  g.NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
  g.NavDisableHighlight = false;
}

bool keyboard_focus_moving() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  // A focus request activates its widget in the next frame; Tab moves to
  // (and activates) the next widget as the next frame begins.
  return g.NavNextActivateId != 0 || (g.NavMoveSubmitted && (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) != 0);
}

}  // namespace vantorel::ui
