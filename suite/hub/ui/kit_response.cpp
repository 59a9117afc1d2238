/*
 * Implements what a screen does with a widget's Response after drawing it: a tooltip, scrolling,
 * changes to the widget's semantic node, and key checks. The node setters look the node up by
 * response.id through node_of and do nothing when no node is found, so they only change a widget
 * recorded earlier in this frame.
 */
#include "ui/kit_response.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <utility>

#include "ui/glyphs.h"
#include "ui/imgui186/workarounds.h"
#include "ui/kit_parts.h"

namespace vantorel::ui {

using namespace parts;

void hover_text(const Response& response, std::string_view text) {
  if (!response.hovered || text.empty()) return;
  // No tooltip when the pointer is over a window of another root, such as a popup covering the
  // widget.
  if (ctx().HoveredWindow != nullptr && ctx().HoveredWindow->RootWindow != window()->RootWindow) return;
  note_drawn_text(text);
  // The areas the screens draw in have no padding; a tooltip keeps the
  // toolkit's own, or its text would touch its frame.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImGuiStyle().WindowPadding);
  ImGui::BeginTooltip();
  // The padding is read as the tooltip window begins, so it can be popped at once.
  ImGui::PopStyleVar();
  // Wraps at 35 font heights: 13-point text wraps at 455 points.
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 35.0f);
  ImGui::TextUnformatted(begin_of(text), end_of(text));
  ImGui::PopTextWrapPos();
  SemanticNode node;
  node.role = Role::tooltip;
  node.label = std::string(text);
  // Here window() is the tooltip itself, so the node takes the tooltip's rect; it is recorded
  // after EndTooltip.
  node.rect = rect_of(window()->Rect());
  ImGui::EndTooltip();
  record_node(std::move(node));
}

void scroll_into_view(const Response& response, Rect rect, Reveal reveal) {
  if (reveal == Reveal::while_focused && !response.focused) return;
  ImGui::ScrollToRect(window(), im(imgui186::reveal_rect(rect)), ImGuiScrollFlags_KeepVisibleEdgeY);
}

void set_accessible_label(const Response& response, std::string_view label) {
  if (SemanticNode* node = node_of(response.id)) node->label = std::string(label);
}

void set_role(const Response& response, Role role) {
  if (SemanticNode* node = node_of(response.id)) node->role = role;
}

void set_selected(const Response& response, bool selected) {
  if (SemanticNode* node = node_of(response.id)) node->selected = selected;
}

void set_checked(const Response& response, bool checked) {
  if (SemanticNode* node = node_of(response.id)) node->checked = checked;
}

void mark_live_region(const Response& response, Urgency urgency) {
  // The live-region role replaces whatever role the node had.
  set_role(response, urgency == Urgency::assertive ? Role::live_region_assertive : Role::live_region_polite);
}

bool key_pressed(Key key) {
  switch (key) {
    case Key::enter:
      // The false argument counts only the first press, not key repeats while held.
      return ImGui::IsKeyPressedMap(ImGuiKey_Enter, false) || ImGui::IsKeyPressedMap(ImGuiKey_KeyPadEnter, false);
    case Key::escape: return ImGui::IsKeyPressedMap(ImGuiKey_Escape, false);
    case Key::tab: return ImGui::IsKeyPressedMap(ImGuiKey_Tab, false);
    case Key::space: return ImGui::IsKeyPressedMap(ImGuiKey_Space, false);
  }
  return false;
}

}  // namespace vantorel::ui
