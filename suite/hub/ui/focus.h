#pragma once
// Keyboard focus, the one way the screens and the window (behind the
// toolkit seam: Toolkit::focused_widget and focus_widget) move and read it.
// On ImGui 1.86's internals (ui/imgui186/focus.cpp): a text field being
// edited is ImGui's active item; any other focused widget is its navigation
// item.
#include <imgui.h>

#include <optional>

namespace vantorel::ui {

// The widget that holds keyboard focus in the current context, if any.
std::optional<ImGuiID> keyboard_focus();

// Moves keyboard focus to a widget (a Response's id) and shows the focus
// ring; a text field starts editing. Visible from the next frame on. Called
// by a screen right after drawing the widget, or by the window at the start
// of a frame (after ImGui::NewFrame) for a widget of the window that has
// navigation focus.
void give_keyboard_focus(ImGuiID id);

// Whether a widget was asked in this frame to take the keyboard in the next
// one: a focus request, or Tab. A text field that ImGui activates that way
// ignores the typed text of the frame in which it does.
bool keyboard_focus_moving();

}  // namespace vantorel::ui
