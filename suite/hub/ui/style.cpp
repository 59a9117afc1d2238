#include "ui/style.h"

#include "ui/outline.h"
#include "ui/palette.h"

namespace vantorel::ui {

void apply_style(ImGuiStyle& style) {
  ImGui::StyleColorsLight(&style);
  style.Colors[ImGuiCol_Text] = DARK_TEXT.vec4();
  style.Colors[ImGuiCol_TextSelectedBg] = SELECTION_FILL.vec4();
  // Selected rows of lists and menus use the same fill as selected text.
  style.Colors[ImGuiCol_Header] = SELECTION_FILL.vec4();
  // ImGui's light scheme marks its own parts (the combo box's arrow button,
  // hovered menu rows, the check mark, the keyboard highlight) in blue; the
  // hub's light scheme is the palette's neutral fills with the accent.
  style.Colors[ImGuiCol_Button] = SECONDARY_FILL.vec4();
  style.Colors[ImGuiCol_ButtonHovered] = SELECTION_FILL.vec4();
  style.Colors[ImGuiCol_ButtonActive] = SELECTION_FILL.vec4();
  style.Colors[ImGuiCol_HeaderHovered] = SECONDARY_FILL.vec4();
  style.Colors[ImGuiCol_HeaderActive] = SELECTION_FILL.vec4();
  style.Colors[ImGuiCol_CheckMark] = ACCENT.vec4();
  style.Colors[ImGuiCol_NavHighlight] = ACCENT.vec4();
  style.Colors[ImGuiCol_PlotHistogram] = ACCENT.vec4();
  style.ItemSpacing = ImVec2(0, 0);
  style.FramePadding = ImVec2(6, 4);
}

void outline_hovered_item() {
  if (!ImGui::IsItemHovered() && !ImGui::IsItemActive()) return;
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  stroke_inside(ImGui::GetWindowDrawList(), Rect{min.x, min.y, max.x, max.y}, ACCENT.packed(), kStateOutlineWidth,
                ImGui::GetStyle().FrameRounding, false);
}

}  // namespace vantorel::ui
