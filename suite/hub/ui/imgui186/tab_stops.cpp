#include <imgui.h>
#include <imgui_internal.h>

#include "ui/context_memory.h"
#include "ui/imgui186/workarounds.h"
#include "ui/kit_parts.h"

namespace vantorel::ui::imgui186 {
namespace {

struct TabMemory {
  // Whether the widget holding navigation focus was drawn in the last frame
  // (a screen that changed takes it away: a sign-in form's field, say).
  bool focus_drawn_last_frame = false;
  void new_frame() { focus_drawn_last_frame = ImGui::GetCurrentContext()->NavIdIsAlive; }
};

}  // namespace

using namespace parts;

void continue_tab_order() {
  ImGuiContext& g = ctx();
  // Read every frame, so the memory (and its hook that turns it over as a
  // frame starts) exists before the first Tab.
  const bool focus_drawn_last_frame = context_memory<TabMemory>().focus_drawn_last_frame;
  // ImGui 1.86 sends Tab from a focused item that is not being edited back to
  // the first tab stop; from a focused kit widget it goes on to the next one.
  // From a widget no longer drawn it starts at the first: counting from one
  // that never comes would leave Tab dead.
  if (g.NavMoveScoringItems && (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) && g.NavTabbingDir == 0 && g.NavId != 0 &&
      focus_drawn_last_frame) {
    g.NavTabbingDir = +1;
    g.NavTabbingCounter = -1;
  }
}

Response interactive_item(const Area& area, Rect rect, ImGuiID id) {
  ImGuiContext& g = ctx();
  Response r;
  r.id = id;
  r.rect = rect;
  const ImRect bb = im(intersect(rect, area.clip));
  // ImGui drops an active id that nothing kept alive in the last frame, and
  // only its own GetID keeps one alive: without this a pointer press held
  // for more than a frame or two would be forgotten before its release.
  ImGui::KeepAliveID(id);
  // Tab stops are the "inputable" items in ImGui 1.86; a tab that lands here
  // activates nothing (buttons do not read the input-activation id).
  // Tab scrolls its target into view by the navigation rect: the whole
  // widget with its focus ring, not the part the clip leaves (nothing, below
  // a list's bottom).
  const ImRect whole = im(reveal_rect(rect));
  if (!ImGui::ItemAdd(bb, id, &whole, ImGuiItemFlags_Inputable)) {
    r.focused = has_keyboard_focus(id);
    fill_focus_changes(r);
    return r;
  }
  // Landing here by Tab shows the focus ring even after pointer use.
  if (g.NavJustMovedToId == id) {
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = true;
  }
  bool hovered = false, held = false;
  // Space and Enter arrive through ImGui's activation (see input_feed.cpp).
  const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held, ImGuiButtonFlags_PressedOnClickRelease);
  const bool disabled = (g.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
  r.focused = has_keyboard_focus(id);
  r.clicked = pressed && !disabled;
  r.hovered = pointer_over(area, rect) && !disabled;
  fill_focus_changes(r);
  return r;
}

}  // namespace vantorel::ui::imgui186
