/*
 * Keeps a per-frame tree of semantic nodes, such as buttons, fields and headings, together with
 * the drawn items that belong to them. The tree lives in context memory, and new_frame empties it.
 * record_drawn adds painted items, and an owned item stays marked as awaiting until the next
 * record_node claims it. A routine must therefore draw its items before recording its node. The
 * queries are linear scans in recording order, except find_id, which scans from the newest node.
 */
#include "ui/semantics.h"

#include <utility>

#include "ui/context_memory.h"
#include "ui/pixels.h"

namespace vantorel::ui {
namespace {

// Marks an item painted by a routine whose node is not recorded yet.
constexpr int kAwaitingNode = -2;

// Holds the tree in context memory; new_frame drops everything recorded for the previous frame.
struct FrameTree {
  SemanticTree tree;
  void new_frame() { tree.clear(); }
};

SemanticTree& tree_of_current_frame() { return context_memory<FrameTree>().tree; }

}  // namespace

// "unknown" covers values outside the listed roles.
std::string_view role_name(Role role) {
  switch (role) {
    case Role::button: return "button";
    case Role::link: return "link";
    case Role::text_field: return "text field";
    case Role::label: return "label";
    case Role::heading: return "heading";
    case Role::check_box: return "check box";
    case Role::combo_box: return "combo box";
    case Role::menu: return "menu";
    case Role::menu_item: return "menu item";
    case Role::live_region_polite: return "polite live region";
    case Role::live_region_assertive: return "assertive live region";
    case Role::image: return "image";
    case Role::scroll_area: return "scroll area";
    case Role::progress_bar: return "progress bar";
    case Role::busy_indicator: return "busy indicator";
    case Role::tooltip: return "tooltip";
  }
  return "unknown";
}

// Only interactive roles count as controls; labels, headings, live regions, images and indicators
// do not.
bool is_control(Role role) {
  switch (role) {
    case Role::button:
    case Role::link:
    case Role::text_field:
    case Role::check_box:
    case Role::combo_box:
    case Role::menu_item: return true;
    default: return false;
  }
}

// The first match in recording order wins, and the label must be equal in full.
const SemanticNode* SemanticTree::find(Role role, std::string_view label) const {
  for (const SemanticNode& node : nodes_) {
    if (node.role == role && node.label == label) return &node;
  }
  return nullptr;
}

// From the newest node back: the node a setter adjusts was just recorded, so a
// long list's setters do not each walk the whole frame's tree.
const SemanticNode* SemanticTree::find_id(ImGuiID id) const {
  // An id of 0 never matches any node.
  if (id == 0) return nullptr;
  for (auto node = nodes_.rbegin(); node != nodes_.rend(); ++node) {
    if (node->id == id) return &*node;
  }
  return nullptr;
}

SemanticNode* SemanticTree::find_id(ImGuiID id) {
  // The const_cast is sound here because this overload is called on a non-const tree.
  return const_cast<SemanticNode*>(std::as_const(*this).find_id(id));
}

std::vector<const SemanticNode*> SemanticTree::all(Role role) const {
  std::vector<const SemanticNode*> out;
  for (const SemanticNode& node : nodes_) {
    if (node.role == role) out.push_back(&node);
  }
  return out;
}

std::vector<const SemanticNode*> SemanticTree::labelled(std::string_view label) const {
  std::vector<const SemanticNode*> out;
  for (const SemanticNode& node : nodes_) {
    if (node.label == label) out.push_back(&node);
  }
  return out;
}

// Every owned item drawn since the previous add takes this node's index, and unowned_from_ then
// moves past them so that no item is claimed twice. For example, with 5 nodes and awaiting items
// at 3 and 4, both get node 5.
SemanticNode& SemanticTree::add(SemanticNode node) {
  const int index = static_cast<int>(nodes_.size());
  for (std::size_t i = unowned_from_; i < drawn_.size(); ++i) {
    if (drawn_[i].node == kAwaitingNode) drawn_[i].node = index;
  }
  unowned_from_ = drawn_.size();
  return nodes_.emplace_back(std::move(node));
}

void SemanticTree::add_drawn(DrawnItem item, bool owned) {
  // Unowned items get -1, so drawn_for never returns them.
  item.node = owned ? kAwaitingNode : -1;
  drawn_.push_back(std::move(item));
}

std::vector<const DrawnItem*> SemanticTree::drawn_for(const SemanticNode& node) const {
  std::vector<const DrawnItem*> out;
  // The index comes from the node's address, so the node must be one from this tree's nodes_.
  // Items still awaiting a node are not returned.
  const int index = static_cast<int>(&node - nodes_.data());
  for (const DrawnItem& item : drawn_) {
    if (item.node == index) out.push_back(&item);
  }
  return out;
}

const SemanticTree& frame_semantics() { return tree_of_current_frame(); }

SemanticNode& record_node(SemanticNode node) { return tree_of_current_frame().add(std::move(node)); }

SemanticNode* node_of(ImGuiID id) { return tree_of_current_frame().find_id(id); }

void record_drawn(DrawnItem item, bool owned) {
  // The clip is the current pixel clip converted to points at the current scale.
  item.clip = pixels::in_points(pixels::shown_now(), pixels::current().scale);
  tree_of_current_frame().add_drawn(std::move(item), owned);
}

}  // namespace vantorel::ui
