#pragma once
// The per-frame semantic tree: every drawing routine of the kit records one
// node for what it drew (role, label, rectangle, state), in drawing order. It
// is rebuilt every frame and kept for the frame's lifetime: tests find
// controls through it instead of guessing pixels, and a bridge to the
// desktop's assistive technology would read it the same way.
//
// One tree per ImGui context; a new ImGui frame starts an empty tree.
#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

#include "ui/rect.h"

namespace vantorel::ui {

enum class Role {
  button,
  link,
  text_field,
  label,
  heading,
  check_box,
  combo_box,
  menu_item,
  live_region_polite,     // a label announced when it changes
  live_region_assertive,  // a label announced at once (errors)
  image,
  scroll_area,
  progress_bar,
  busy_indicator,  // the spinner
  tooltip,         // a hover text being shown
};

std::string_view role_name(Role role);

struct SemanticNode {
  Role role = Role::label;
  std::string label;  // what assistive technology reads; a field's key
  std::string value;  // a field's text (never for a masked field), a bar's text
  Rect rect;
  ImGuiID id = 0;  // the widget id; 0 for what takes no input
  bool focused = false;
  bool selected = false;
  bool checked = false;
  bool disabled = false;
  bool masked = false;
  bool hovered = false;
};

class SemanticTree {
 public:
  const std::vector<SemanticNode>& nodes() const { return nodes_; }
  // The first node of the role whose label is exactly `label`, if any.
  const SemanticNode* find(Role role, std::string_view label) const;
  // The newest node with this widget id, if any.
  const SemanticNode* find_id(ImGuiID id) const;
  // Every node of the role, in drawing order.
  std::vector<const SemanticNode*> all(Role role) const;
  // Every node whose label is exactly `label`, any role.
  std::vector<const SemanticNode*> labelled(std::string_view label) const;

  void clear() { nodes_.clear(); }
  SemanticNode& add(SemanticNode node);
  SemanticNode* find_id(ImGuiID id);

 private:
  std::vector<SemanticNode> nodes_;
};

// The tree of the current ImGui context's frame: after ImGui::Render it is the
// finished tree of that frame, until the next ImGui::NewFrame.
const SemanticTree& frame_semantics();

// For the kit's routines: records a node into the current frame's tree and
// gives it back for adjustments made in the same call.
SemanticNode& record_node(SemanticNode node);
// The node a routine recorded for a widget in this frame, if any.
SemanticNode* node_of(ImGuiID id);

}  // namespace vantorel::ui
