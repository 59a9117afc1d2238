#include "ui/style.h"

#include "ui/kit_widgets.h"
#include "ui/outline.h"
#include "ui/palette.h"

namespace vantorel::ui {

void apply_style(ImGuiStyle& style) {
  ImGui::StyleColorsLight(&style);
  style.Colors[ImGuiCol_Text] = DARK_TEXT.vec4();
  style.Colors[ImGuiCol_TextSelectedBg] = SELECTION_FILL.vec4();
  // ImGui's light scheme marks its own parts in blue and draws translucent
  // greys; every state of every control the hub shows (hovered, pressed,
  // focused by keyboard, open, disabled) is drawn in the palette instead,
  // hovered and pressed fills with the buttons' 9 % tint toward the accent.
  // Frames (the combo box, the check box, the progress track) are white,
  // outlined like a white button.
  style.Colors[ImGuiCol_TextDisabled] = MUTED_TEXT.vec4();
  style.Colors[ImGuiCol_WindowBg] = WINDOW_FILL.vec4();
  style.Colors[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  style.Colors[ImGuiCol_PopupBg] = WHITE.vec4();
  style.Colors[ImGuiCol_Border] = BUTTON_BORDER.vec4();
  style.Colors[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  style.Colors[ImGuiCol_FrameBg] = WHITE.vec4();
  style.Colors[ImGuiCol_FrameBgHovered] = hover_fill(WHITE).vec4();
  style.Colors[ImGuiCol_FrameBgActive] = hover_fill(WHITE).vec4();
  style.Colors[ImGuiCol_TitleBg] = SECONDARY_FILL.vec4();
  style.Colors[ImGuiCol_TitleBgActive] = SECONDARY_FILL.vec4();
  style.Colors[ImGuiCol_TitleBgCollapsed] = SECONDARY_FILL.vec4();
  style.Colors[ImGuiCol_MenuBarBg] = SECONDARY_FILL.vec4();
  // The track shows what lies behind the scroll area; the grab darkens as
  // the pointer takes it.
  style.Colors[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
  style.Colors[ImGuiCol_ScrollbarGrab] = BUTTON_BORDER.vec4();
  style.Colors[ImGuiCol_ScrollbarGrabHovered] = FIELD_BORDER.vec4();
  style.Colors[ImGuiCol_ScrollbarGrabActive] = MUTED_TEXT.vec4();
  style.Colors[ImGuiCol_CheckMark] = ACCENT.vec4();
  style.Colors[ImGuiCol_SliderGrab] = ACCENT.vec4();
  style.Colors[ImGuiCol_SliderGrabActive] = hover_fill(ACCENT).vec4();
  // The combo box's arrow button: a secondary button.
  style.Colors[ImGuiCol_Button] = SECONDARY_FILL.vec4();
  style.Colors[ImGuiCol_ButtonHovered] = hover_fill(SECONDARY_FILL).vec4();
  style.Colors[ImGuiCol_ButtonActive] = hover_fill(SECONDARY_FILL).vec4();
  // Selected rows of lists and menus use the same fill as selected text; a
  // row under the pointer or held is tinted like a hovered white button.
  style.Colors[ImGuiCol_Header] = SELECTION_FILL.vec4();
  style.Colors[ImGuiCol_HeaderHovered] = hover_fill(WHITE).vec4();
  style.Colors[ImGuiCol_HeaderActive] = hover_fill(WHITE).vec4();
  style.Colors[ImGuiCol_Separator] = SEPARATOR.vec4();
  style.Colors[ImGuiCol_SeparatorHovered] = SEPARATOR.vec4();
  style.Colors[ImGuiCol_SeparatorActive] = SEPARATOR.vec4();
  style.Colors[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
  style.Colors[ImGuiCol_ResizeGripHovered] = ImVec4(0, 0, 0, 0);
  style.Colors[ImGuiCol_ResizeGripActive] = ImVec4(0, 0, 0, 0);
  style.Colors[ImGuiCol_Tab] = SECONDARY_FILL.vec4();
  style.Colors[ImGuiCol_TabHovered] = hover_fill(SECONDARY_FILL).vec4();
  style.Colors[ImGuiCol_TabActive] = SELECTION_FILL.vec4();
  style.Colors[ImGuiCol_TabUnfocused] = SECONDARY_FILL.vec4();
  style.Colors[ImGuiCol_TabUnfocusedActive] = SELECTION_FILL.vec4();
  style.Colors[ImGuiCol_PlotLines] = ACCENT.vec4();
  style.Colors[ImGuiCol_PlotLinesHovered] = hover_fill(ACCENT).vec4();
  style.Colors[ImGuiCol_PlotHistogram] = ACCENT.vec4();
  style.Colors[ImGuiCol_PlotHistogramHovered] = hover_fill(ACCENT).vec4();
  style.Colors[ImGuiCol_TableHeaderBg] = SECONDARY_FILL.vec4();
  style.Colors[ImGuiCol_TableBorderStrong] = SEPARATOR.vec4();
  style.Colors[ImGuiCol_TableBorderLight] = SEPARATOR.vec4();
  style.Colors[ImGuiCol_TableRowBg] = ImVec4(0, 0, 0, 0);
  style.Colors[ImGuiCol_TableRowBgAlt] = SECONDARY_FILL.vec4();
  style.Colors[ImGuiCol_DragDropTarget] = ACCENT.vec4();
  style.Colors[ImGuiCol_NavHighlight] = ACCENT.vec4();
  style.Colors[ImGuiCol_NavWindowingHighlight] = ACCENT.vec4();
  // Nothing dims what lies behind a window.
  style.Colors[ImGuiCol_NavWindowingDimBg] = ImVec4(0, 0, 0, 0);
  style.Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 0);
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
