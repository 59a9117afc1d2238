// ImGui 1.86 has no spinner: the kit paints one.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "ui/kit_parts.h"
#include "ui/kit_widgets.h"

namespace vantorel::ui {

using namespace parts;

Response spinner(const Area& area, Rect rect, Colour colour) {
  const Clip clip(area);
  ImDrawList* draw = window()->DrawList;
  const ImVec2 centre((rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2);
  const float radius = std::min(rect.width(), rect.height()) / 2 - 2;
  // Three quarters of a circle that turns once a second.
  const float start = static_cast<float>(ImGui::GetTime()) * IM_PI * 2;
  draw->PathArcTo(centre, std::max(radius, 1.0f), start, start + IM_PI * 1.5f, 24);
  draw->PathStroke(colour.packed(), 0, 2.5f);
  DrawnItem item;
  item.kind = Paint::spinner;
  item.rect = rect;
  item.colour = colour;
  item.width = 2.5f;
  record_drawn(std::move(item));
  SemanticNode node;
  node.role = Role::busy_indicator;
  node.rect = rect;
  record_node(std::move(node));
  return passive_response(area, rect);
}

}  // namespace vantorel::ui
