/*
 * Implements the kit's shared helpers: per-context memory, automatic ids, clipping, pointer tests
 * and the records each routine adds to the frame's drawn items and semantic tree. automatic_id
 * counts captions in ContextMemory, whose new_frame clears them, so ids repeat from frame to frame
 * only when the same captions come up in the same order. fill_focus_changes compares this frame's
 * focus with the set new_frame kept from the last one. Widgets build a Response from pointer_over
 * or passive_response, and record_widget turns it into a semantic node.
 */
#include "ui/kit_parts.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "ui/context_memory.h"
#include "ui/outline.h"
#include "ui/pixels.h"
#include "ui/glyphs.h"

namespace vantorel::ui::parts {

ContextMemory& memory() { return context_memory<ContextMemory>(); }

ImGuiID automatic_id(std::string_view caption) {
  // Hashed by length (ImHashStr reads an empty text up to a terminator), and
  // salted so an empty caption does not give the window's own id.
  constexpr ImGuiID kKitSalt = 0x6b697431u;
  const ImGuiID base = ImHashData(caption.data(), caption.size(), window()->IDStack.back() ^ kKitSalt);
  // The counter starts at 0 for a caption not yet seen in this frame and scope, and rises by one
  // each time that caption is drawn again.
  const int occurrence = memory().captions[base]++;
  // The first use keeps the base id; the second (occurrence 1) hashes 1 into the base, and so on,
  // so two rows both captioned the same still get distinct ids.
  return occurrence == 0 ? base : ImHashData(&occurrence, sizeof occurrence, base);
}

void push_clip(Rect clip) {
  const Rect shown = pixels::clip_for(clip, pixels::current());
  ImGui::PushClipRect(min_of(shown), max_of(shown), false);
}

bool pointer_over(const Area& area, Rect rect) {
  const Rect visible = intersect(rect, area.clip);
  // A rect wholly outside the clip is never hovered, even when the pointer lies on the rect
  // itself.
  if (visible.width() <= 0 || visible.height() <= 0) return false;
  if (!ImGui::IsMouseHoveringRect(min_of(visible), max_of(visible), false)) return false;
  return ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
}

PointerOnItem::PointerOnItem(const Area& area, Rect drawn, Rect reach) : pointer_(ImGui::GetIO().MousePos) {
  if (!pointer_over(area, drawn)) return;
  // std::max keeps clamp's lo <= hi rule when reach is empty or inverted; e.g. a pointer at x 5
  // with reach 10..40 moves to 10.
  const auto nearest = [](float v, float lo, float hi) { return std::clamp(v, lo, std::max(lo, hi)); };
  ImGui::GetIO().MousePos = ImVec2(nearest(pointer_.x, reach.x0, reach.x1), nearest(pointer_.y, reach.y0, reach.y1));
}

void fill_focus_changes(Response& r) {
  ContextMemory& m = memory();
  if (r.focused) m.focused_now.insert(r.id);
  // focused_before is last frame's set: focused now but absent there means gained, the reverse
  // means lost.
  const bool before = m.focused_before.count(r.id) != 0;
  r.gained_focus = r.focused && !before;
  r.lost_focus = !r.focused && before;
}

void fill_rect(Rect rect, ImU32 colour, float radius, bool owned) {
  window()->DrawList->AddRectFilled(min_of(rect), max_of(rect), colour, radius);
  DrawnItem item;
  item.kind = Paint::fill;
  item.rect = rect;
  item.colour = colour_of(colour);
  item.radius = radius;
  record_drawn(std::move(item), owned);
}

bool bold_face_pushed() { return ImGui::GetFont() == font(ImGui::GetFontSize(), true); }

void record_text(std::string_view text, const Shown& shown, Rect in, Rect box, float size, bool bold, ImU32 colour,
                 Overflow overflow) {
  DrawnItem item;
  item.kind = Paint::text;
  item.rect = in;
  item.box = box;
  item.colour = colour_of(colour);
  item.size = size;
  item.bold = bold;
  item.cut = shown.cut;
  item.scrolls = overflow == Overflow::scrolls;
  item.text = std::string(text);
  item.shown = shown.text;
  record_drawn(std::move(item), true);
}

SemanticNode& record_widget(Role role, std::string_view label, const Response& r, bool disabled) {
  SemanticNode node;
  node.role = role;
  node.label = std::string(label);
  node.rect = r.rect;
  node.id = r.id;
  node.focused = r.focused;
  node.hovered = r.hovered;
  node.disabled = disabled;
  return record_node(std::move(node));
}

bool area_disabled(const Area& area) {
  // Disabled either by the area itself or by a BeginDisabled some enclosing code still holds open.
  return area.disabled || (ctx().CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
}

// Members build in declaration order, so the disabled scope opens before the child area, its clip
// and the caption face, and they unwind in reverse.
CaptionedWidget::CaptionedWidget(const Area& area, Rect rect, std::string_view caption, bool bold)
    : disabled(area_disabled(area)), scope(area.disabled), child(child_ui_at(area, rect)), clip(child),
      face(kCaptionSize, bold) {
  note_drawn_text(caption);
}

Response passive_response(const Area& area, Rect rect) {
  Response r;
  r.rect = rect;
  r.hovered = pointer_over(area, rect);
  return r;
}

Response label_response(const Area& area, Rect rect, Role role, std::string_view text) {
  Response r = passive_response(area, rect);
  // Labels take no input; their semantic node is keyed by a text id so that
  // set_role and mark_live_region can find it.
  r.id = ImHashData(text.data(), text.size(), ImHashData(&rect, sizeof rect, 0x6c61626cu));
  // The rect's bytes seed the text hash, so the same text placed at another rect gets another id.
  record_widget(role, text, r, area_disabled(area));
  return r;
}

}  // namespace vantorel::ui::parts
