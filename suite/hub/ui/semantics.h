#pragma once
// The per-frame semantic tree: every drawing routine of the kit records one
// node for what it drew (role, label, rectangle, state), in drawing order. It
// is rebuilt every frame and kept for the frame's lifetime: tests find
// controls through it instead of guessing pixels, and a bridge to the
// desktop's assistive technology would read it the same way.
//
// One tree per ImGui context; a new ImGui frame starts an empty tree.
#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/palette.h"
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
  menu,  // an open combo box's menu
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

// Whether a node of this role is a control a person works with: one that
// takes the pointer's presses and the keyboard.
bool is_control(Role role);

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

// What a routine painted, as a person would describe it: a text with its
// face, size and colour, a filled shape, an outline or a line. Recorded in
// painting order beside the nodes, so a test can hold a screen against the
// look it should have without reading pixels.
enum class Paint { text, fill, outline, line, spinner };

struct DrawnItem {
  Paint kind = Paint::fill;
  // text: the rect the text was placed in (a label's rect, a field's inner
  // rect, a button's rect); fill: the filled rect; outline: the band's outer
  // edge (the band runs `width` points inwards from it); line: from (x0, y0)
  // to (x1, y1); spinner: the square it turns in.
  Rect rect;
  // text: where its glyphs went (top-left and the measured extent of what
  // was drawn, even where that runs past the rect).
  Rect box;
  Colour colour;
  float width = 0;   // outline and line: stroke width
  float radius = 0;  // fill and outline: how far its outer corners are rounded
  float size = 0;    // text: font size in points
  bool bold = false;
  bool cut = false;  // text: the routine cut its end off (with an ellipsis)
  bool scrolls = false;  // text: it scrolls inside its rect (a field's text), never cut
  std::string text;  // text: the whole text (a masked field: its bullets)
  std::string shown;  // text: the string drawn, ending in "…" when cut
  // Where the renderer lets it show: the pixels of the scissor in force when
  // it was painted (ui/pixels.h), in points. Empty: nothing of it shows.
  Rect clip;
  int node = -1;     // index of the node it belongs to; -1 for bare painter shapes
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

  // Everything painted in this frame, in painting order.
  const std::vector<DrawnItem>& drawn() const { return drawn_; }
  // The items painted for one node (the routine's own shapes and texts).
  std::vector<const DrawnItem*> drawn_for(const SemanticNode& node) const;

  void clear() {
    nodes_.clear();
    drawn_.clear();
    unowned_from_ = 0;
  }
  // Adds a node; the items painted since the last node was added become its own.
  SemanticNode& add(SemanticNode node);
  SemanticNode* find_id(ImGuiID id);
  // `owned`: the item belongs to the node its routine records next; otherwise
  // it is a bare painter shape.
  void add_drawn(DrawnItem item, bool owned);

 private:
  std::vector<SemanticNode> nodes_;
  std::vector<DrawnItem> drawn_;
  std::size_t unowned_from_ = 0;  // first item still waiting for its node
};

// The tree of the current ImGui context's frame: after ImGui::Render it is the
// finished tree of that frame, until the next ImGui::NewFrame.
const SemanticTree& frame_semantics();

// For the kit's routines: records a node into the current frame's tree and
// gives it back for adjustments made in the same call.
SemanticNode& record_node(SemanticNode node);
// The node a routine recorded for a widget in this frame, if any.
SemanticNode* node_of(ImGuiID id);
// For the kit's painting: records what was painted (see DrawnItem), with the
// clip of the current window's painter.
void record_drawn(DrawnItem item, bool owned = true);

}  // namespace vantorel::ui
