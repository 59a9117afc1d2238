#include "ui/kit_area.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "ui/imgui186/workarounds.h"
#include "ui/kit_parts.h"

namespace vantorel::ui {

using namespace parts;

namespace {
constexpr const char* kRootWindow = "##vantorel-root";
}  // namespace

Area begin_root_area(RepaintRequests& repaints) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::Begin(kRootWindow, nullptr, flags);
  ImGui::PopStyleVar(3);
  ImGuiContext& g = ctx();
  ImGuiWindow* root = window();
  // The screens are keyboard-driven from the start: with nothing focused yet
  // the root window takes navigation focus, so Tab works before any click.
  if (g.NavWindow == nullptr) ImGui::FocusWindow(root);
  imgui186::continue_tab_order();
  Area area;
  area.rect = rect_of(ImRect(viewport->Pos, ImVec2(viewport->Pos.x + viewport->Size.x,
                                                   viewport->Pos.y + viewport->Size.y)));
  area.clip = intersect(area.rect, rect_of(root->ClipRect));
  area.window_clip = area.clip;
  area.id = root->ID;
  area.repaints = &repaints;
  return area;
}

void end_root_area() { ImGui::End(); }

void request_repaint(const Area& area) {
  if (area.repaints != nullptr) area.repaints->request_repaint();
}

Area child_ui_at(const Area& area, Rect rect) {
  Area child = area;
  child.rect = rect;
  child.clip = intersect(rect, area.clip);
  return child;
}

Area disabled_if(const Area& area, bool disabled) {
  Area out = area;
  out.disabled = area.disabled || disabled;
  return out;
}

Area begin_scroll_area(const Area& area, Rect rect, ImGuiID id_salt) {
  ImGuiWindow* parent = window();
  ImGui::SetCursorScreenPos(min_of(rect));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_NoBackground;
  ImGui::BeginChildEx(nullptr, ImHashData(&id_salt, sizeof id_salt, parent->ID),
                      ImVec2(at_least_one(rect.width()), at_least_one(rect.height())), false, flags);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();  // window padding; item spacing stays 0 inside
  memory().scroll_disabled.push_back(area.disabled);
  if (area.disabled) ImGui::BeginDisabled(true);
  ImGuiWindow* child = window();
  Area out = area;
  out.rect = rect;
  // ImGui keeps a child window on whole points, up to a point above and left
  // of the rect: what scrolls is clipped to the window as placed, so a row's
  // ring at its left edge shows whole and nothing shows past the window.
  out.clip = intersect(area.window_clip, rect_of(child->ClipRect));
  out.window_clip = out.clip;
  out.id = child->ID;
  SemanticNode node;
  node.role = Role::scroll_area;
  node.rect = rect;
  node.id = child->ID;
  record_node(std::move(node));
  return out;
}

void end_scroll_area() {
  if (!memory().scroll_disabled.empty()) {
    if (memory().scroll_disabled.back()) ImGui::EndDisabled();
    memory().scroll_disabled.pop_back();
  }
  ImGui::EndChild();
  ImGui::PopStyleVar();  // item spacing
}

IdHash& IdHash::add(std::string_view text) {
  const auto length = static_cast<std::uint64_t>(text.size());
  value_ = ImHashData(&length, sizeof length, value_);
  value_ = ImHashData(text.data(), text.size(), value_);
  return *this;
}

IdHash& IdHash::add(std::uint64_t number) {
  value_ = ImHashData(&number, sizeof number, value_);
  return *this;
}

ImGuiID id_of(std::string_view text) { return IdHash().add(text).value(); }

// ImGui's PushID(begin, end) reads an empty text up to a terminator; this hashes by length.
IdScope::IdScope(std::string_view salt) {
  ImGui::PushOverrideID(ImHashData(salt.data(), salt.size(), window()->IDStack.back()));
}
IdScope::~IdScope() { ImGui::PopID(); }

float available_width(const Area&) { return ImGui::GetContentRegionAvail().x; }

Rect allocate_block(Area&, float width, float height) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const Rect r = Rect::from_size(at.x, at.y, std::max(width, 0.0f), std::max(height, 0.0f));
  ImGui::ItemSize(im(r));
  ImGui::ItemAdd(im(r), 0);
  return r;
}

void add_space(Area& area, float height) { allocate_block(area, 0, height); }

}  // namespace vantorel::ui
