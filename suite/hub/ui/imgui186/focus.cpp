#include "ui/focus.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/imgui186/workarounds.h"
#include "ui/kit_parts.h"
#include "ui/outline.h"
#include "ui/palette.h"

namespace vantorel::ui {

std::optional<ImGuiID> keyboard_focus() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.ActiveId != 0) return g.ActiveId;
  if (g.NavId != 0 && g.NavWindow != nullptr) return g.NavId;
  return std::nullopt;
}

void give_keyboard_focus(ImGuiID id) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  // Asked while a screen draws, the widget stands in the window being drawn.
  // Asked as a frame begins, only ImGui's fallback window is current: then
  // the window with navigation focus, else the front-most one drawn.
  ImGuiWindow* window = g.CurrentWindow != nullptr && !g.CurrentWindow->IsFallbackWindow ? g.CurrentWindow : g.NavWindow;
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
  // The keyboard is in use: the ring shows, and the control under a resting
  // pointer does not look hovered until the pointer moves.
  g.NavDisableHighlight = false;
  g.NavDisableMouseHover = true;
}

bool keyboard_focus_moving() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  // A focus request activates its widget in the next frame; Tab moves to
  // (and activates) the next widget as the next frame begins.
  return g.NavNextActivateId != 0 || (g.NavMoveSubmitted && (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) != 0);
}

namespace imgui186 {

bool has_keyboard_focus(ImGuiID id) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (id == 0 || g.NavId != id || g.NavWindow == nullptr) return false;
  return g.NavWindow->RootWindowForNav == ImGui::GetCurrentWindow()->RootWindowForNav && !g.NavDisableHighlight;
}

void paint_focus_ring(const Area& area, Rect rect) {
  constexpr float kRingRadius = 8;
  const parts::Clip clip(area.window_clip);
  stroke_ring(ImGui::GetCurrentWindow()->DrawList, rect, ACCENT.packed(), kRingGap, kRingWidth, kRingRadius);
}

Rect reveal_rect(Rect rect) {
  // ImGui 1.86 counts a rect as shown while it pokes out of the window by up
  // to a point, and that point would cut the ring.
  return parts::grow(rect, kRingGap + kRingWidth + 1);
}

}  // namespace imgui186

}  // namespace vantorel::ui
