#pragma once
// What the kit does by hand because ImGui 1.86 does not: Tab stops and
// Space activation on hand-made widgets, Enter activating as Space on every
// control (input_feed.cpp), pointer capture kept alive for their ids, Tab
// going on from a kit widget, the focus ring. With an ImGui
// that has these (1.89 and later), this folder goes and the kit calls ImGui.
#include <imgui.h>

#include "ui/kit_area.h"
#include "ui/kit_response.h"

namespace vantorel::ui::imgui186 {

// An interactive kit widget that Tab reaches in drawing order and Space or
// Enter activates. Adds the item and runs ImGui's button behaviour on it.
Response interactive_item(const Area& area, Rect rect, ImGuiID id);

// Keyboard focus of a kit widget: ImGui's navigation id, made visible by the
// keyboard (a pointer click hides the highlight, as browsers hide the ring).
bool has_keyboard_focus(ImGuiID id);

// The focus ring: 2 points wide, from 2 to 4 points outside the rect. It is
// clipped only by what hides the widget (the area's window or scroll area),
// not by the child area the widget is drawn in.
constexpr float kRingGap = 2;
constexpr float kRingWidth = 2;
void paint_focus_ring(const Area& area, Rect rect);

// What to scroll into view to show `rect` with its focus ring whole.
Rect reveal_rect(Rect rect);

// Call right after the root window begins: Tab from a focused kit widget
// goes on to the next one instead of back to the first tab stop.
void continue_tab_order();

}  // namespace vantorel::ui::imgui186
