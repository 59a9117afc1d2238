#pragma once
// What the kit's files share and the screens never see: conversions between
// the kit's rectangles and ImGui's, the scopes a routine opens around its
// drawing, automatic ids and the records every routine leaves in the frame's
// semantic tree.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/fonts.h"
#include "ui/kit.h"

namespace vantorel::ui::parts {

constexpr float kCaptionSize = 13;

inline ImGuiContext& ctx() { return *ImGui::GetCurrentContext(); }
inline ImGuiWindow* window() { return ImGui::GetCurrentWindow(); }

inline ImVec2 min_of(Rect r) { return {r.x0, r.y0}; }
inline ImVec2 max_of(Rect r) { return {r.x1, r.y1}; }
inline ImRect im(Rect r) { return ImRect(r.x0, r.y0, r.x1, r.y1); }
inline Rect rect_of(const ImRect& r) { return {r.Min.x, r.Min.y, r.Max.x, r.Max.y}; }

inline Rect intersect(Rect a, Rect b) {
  Rect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  r.x1 = std::max(r.x1, r.x0);
  r.y1 = std::max(r.y1, r.y0);
  return r;
}

inline Rect grow(Rect r, float by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

inline const char* begin_of(std::string_view s) { return s.data(); }
inline const char* end_of(std::string_view s) { return s.data() + s.size(); }

// Pushes a clip that shows exactly the pixels whose centres lie inside `clip`
// (none for an empty one), the pixels the rasteriser gives a shape filling it:
// a frame's border painted flush with the clip shows whole, and nothing shows
// past it.
void push_clip(Rect clip);

// Paints and clips inside the area (or a clip rect) for as long as it lives.
class Clip {
 public:
  explicit Clip(const Area& area) : Clip(area.clip) {}
  explicit Clip(Rect clip) { push_clip(clip); }
  ~Clip() { ImGui::PopClipRect(); }
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;
};

// For as long as it lives, the pointer anywhere on `drawn` (what the kit
// painted for one of ImGui's own widgets) stands, for ImGui, at the nearest
// point of `reach`: a part of what ImGui itself takes presses on, which may
// be smaller (a field's line of text, a box rounded down to whole points).
class PointerOnItem {
 public:
  PointerOnItem(const Area& area, Rect drawn, Rect reach);
  ~PointerOnItem() { ImGui::GetIO().MousePos = pointer_; }
  PointerOnItem(const PointerOnItem&) = delete;
  PointerOnItem& operator=(const PointerOnItem&) = delete;

 private:
  ImVec2 pointer_;
};

// Greys and blocks the widgets of a disabled area for as long as it lives.
class DisabledScope {
 public:
  explicit DisabledScope(bool disabled) : disabled_(disabled) {
    if (disabled_) ImGui::BeginDisabled(true);
  }
  ~DisabledScope() {
    if (disabled_) ImGui::EndDisabled();
  }
  DisabledScope(const DisabledScope&) = delete;
  DisabledScope& operator=(const DisabledScope&) = delete;

 private:
  bool disabled_;
};

class FontScope {
 public:
  FontScope(float size, bool bold) { ImGui::PushFont(font(size, bold)); }
  ~FontScope() { ImGui::PopFont(); }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;
};

// What the kit remembers per ImGui context: how often each caption came up in
// this frame, which widgets held keyboard focus in this frame and the last,
// and whether each open scroll area and combo box (innermost last) began a
// disabled scope that its end call closes.
struct ContextMemory {
  std::unordered_map<ImGuiID, int> captions;
  std::unordered_set<ImGuiID> focused_before, focused_now;
  std::vector<bool> scroll_disabled, combo_disabled;
  void new_frame() {
    captions.clear();
    focused_before.swap(focused_now);
    focused_now.clear();
  }
};

ContextMemory& memory();

// Automatic widget ids: the caption under the current id stack, made unique
// per frame by how often the same caption came before in the same scope, so
// a row's "Открыть" keeps its id (and its focus) from frame to frame.
ImGuiID automatic_id(std::string_view caption);

// Whether the pointer is over the rect (within the clip) and no other window
// covers that spot: decided from the rectangle alone, before any widget exists.
bool pointer_over(const Area& area, Rect rect);

// Fills in whether the widget gained or lost keyboard focus in this frame.
void fill_focus_changes(Response& r);

// A filled rect, recorded with the colour it was painted in.
void fill_rect(Rect rect, ImU32 colour, float radius, bool owned = true);

// Whether the face ImGui draws its own texts in now is the bold one.
bool bold_face_pushed();

// What a routine drew of a text: the string it handed to ImGui, and whether
// it decided to cut the text's end off (the string then ends in "…").
struct Shown {
  std::string text;
  bool cut = false;
  static Shown whole(std::string_view text) { return {std::string(text), false}; }
};

// How a text may meet its rect: one that fits or is cut (single-line and
// wrapped labels, captions), or one that scrolls inside it (a field's text).
enum class Overflow { fits_or_cut, scrolls };

// Records a text the routine painted: `shown` what it drew of it and whether
// it cut it, `in` the rect it was placed in, `box` where its glyphs went as
// measured (not cut at the rect, so a record shows a text that spills).
void record_text(std::string_view text, const Shown& shown, Rect in, Rect box, float size, bool bold, ImU32 colour,
                 Overflow overflow = Overflow::fits_or_cut);

// `text` as one line `width` points wide shows it: the text itself when it
// fits, else cut at its end with an ellipsis (the ellipsis within the width).
Shown fit_line(ImFont* face, float size, std::string_view text, float width);
// `line` cut at its end until it and an ellipsis fit `width`, with the ellipsis.
std::string with_ellipsis(ImFont* face, float size, std::string line, float width);

SemanticNode& record_widget(Role role, std::string_view label, const Response& r, bool disabled);

bool area_disabled(const Area& area);

// What a link or a check box sets up: its child area on the rect (clipped,
// greyed when disabled) and the 13-point caption face.
struct CaptionedWidget {
  CaptionedWidget(const Area& area, Rect rect, std::string_view caption, bool bold);
  bool disabled;
  DisabledScope scope;
  Area child;
  Clip clip;
  FontScope face;
};

// The response of something that takes no input (a spinner, a progress
// bar): its rect, and whether the pointer is over it.
Response passive_response(const Area& area, Rect rect);

// A label's response: hovered from its rect, keyed by a text id, recorded
// with `role`.
Response label_response(const Area& area, Rect rect, Role role, std::string_view text);

}  // namespace vantorel::ui::parts
