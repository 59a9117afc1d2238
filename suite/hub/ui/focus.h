#pragma once
// Keyboard focus behind the toolkit seam (Toolkit::focused_widget and
// focus_widget), on ImGui's internals: a text field being edited is ImGui's
// active item; any other focused widget is its navigation item.
#include <imgui.h>

#include <optional>

namespace vantorel::ui {

// The widget that holds keyboard focus in the current context, if any.
std::optional<ImGuiID> keyboard_focus();

// Moves keyboard focus to a widget of the window that has navigation focus
// (the hub draws each screen in one window) and shows the focus highlight.
// Called at the start of a frame, after ImGui::NewFrame.
void give_keyboard_focus(ImGuiID id);

// Whether a widget was asked in this frame to take the keyboard in the next
// one: a focus request, or Tab. A text field that ImGui activates that way
// ignores the typed text of the frame in which it does.
bool keyboard_focus_moving();

}  // namespace vantorel::ui
