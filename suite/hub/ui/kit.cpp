#include "ui/kit.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/context_memory.h"
#include "ui/fonts.h"
#include "ui/glyphs.h"
#include "ui/outline.h"
#include "ui/style.h"

namespace vantorel::ui {
namespace {

constexpr float kButtonRadius = 7;
constexpr float kFieldRadius = 8;
constexpr float kRingRadius = 8;
constexpr float kCaptionSize = 13;
constexpr float kFieldTextSize = 14;
constexpr int kFieldMaxChars = 256;
constexpr const char* kRootWindow = "##vantorel-root";

ImGuiContext& ctx() { return *ImGui::GetCurrentContext(); }
ImGuiWindow* window() { return ImGui::GetCurrentWindow(); }

ImVec2 min_of(Rect r) { return {r.x0, r.y0}; }
ImVec2 max_of(Rect r) { return {r.x1, r.y1}; }
ImRect im(Rect r) { return ImRect(r.x0, r.y0, r.x1, r.y1); }
Rect rect_of(const ImRect& r) { return {r.Min.x, r.Min.y, r.Max.x, r.Max.y}; }

Rect intersect(Rect a, Rect b) {
  Rect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  r.x1 = std::max(r.x1, r.x0);
  r.y1 = std::max(r.y1, r.y0);
  return r;
}

Rect grow(Rect r, float by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }

// Paints and clips inside the area for as long as it lives.
class Clip {
 public:
  explicit Clip(const Area& area) { ImGui::PushClipRect(min_of(area.clip), max_of(area.clip), false); }
  ~Clip() { ImGui::PopClipRect(); }
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;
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

const char* begin_of(std::string_view s) { return s.data(); }
const char* end_of(std::string_view s) { return s.data() + s.size(); }

// What the kit remembers per ImGui context: how often each caption came up in
// this frame, which widgets held keyboard focus in this frame and the last,
// and whether each open scroll area and combo box (innermost last) began a
// disabled scope that its end call closes.
struct ContextMemory {
  std::unordered_map<ImGuiID, int> captions;
  std::unordered_set<ImGuiID> focused_before, focused_now;
  std::vector<bool> scroll_disabled, combo_disabled;
  // Whether the widget holding navigation focus was drawn in the last frame
  // (a screen that changed takes it away: a sign-in form's field, say).
  bool focus_drawn_last_frame = false;
  void new_frame() {
    focus_drawn_last_frame = ImGui::GetCurrentContext()->NavIdIsAlive;
    captions.clear();
    focused_before.swap(focused_now);
    focused_now.clear();
  }
};

ContextMemory& memory() { return context_memory<ContextMemory>(); }

// Automatic widget ids: the caption under the current id stack, made unique
// per frame by how often the same caption came before in the same scope, so
// a row's "Открыть" keeps its id (and its focus) from frame to frame.
ImGuiID automatic_id(std::string_view caption) {
  // Hashed by length (ImHashStr reads an empty text up to a terminator), and
  // salted so an empty caption does not give the window's own id.
  constexpr ImGuiID kKitSalt = 0x6b697431u;
  const ImGuiID base = ImHashData(caption.data(), caption.size(), window()->IDStack.back() ^ kKitSalt);
  const int occurrence = memory().captions[base]++;
  return occurrence == 0 ? base : ImHashData(&occurrence, sizeof occurrence, base);
}

// Whether the pointer is over the rect (within the clip) and no other window
// covers that spot: decided from the rectangle alone, before any widget exists.
bool pointer_over(const Area& area, Rect rect) {
  const Rect visible = intersect(rect, area.clip);
  if (visible.width() <= 0 || visible.height() <= 0) return false;
  if (!ImGui::IsMouseHoveringRect(min_of(visible), max_of(visible), false)) return false;
  return ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
}

// Keyboard focus of a kit widget: ImGui's navigation id, made visible by the
// keyboard (a pointer click hides the highlight, as browsers hide the ring).
bool has_keyboard_focus(ImGuiID id) {
  const ImGuiContext& g = ctx();
  if (id == 0 || g.NavId != id || g.NavWindow == nullptr) return false;
  return g.NavWindow->RootWindowForNav == window()->RootWindowForNav && !g.NavDisableHighlight;
}

void fill_focus_changes(Response& r) {
  ContextMemory& m = memory();
  if (r.focused) m.focused_now.insert(r.id);
  const bool before = m.focused_before.count(r.id) != 0;
  r.gained_focus = r.focused && !before;
  r.lost_focus = !r.focused && before;
}

// An interactive kit widget that Tab reaches in drawing order and Space or
// Enter activates. Adds the item and runs ImGui's button behaviour on it.
Response interactive_item(const Area& area, Rect rect, ImGuiID id) {
  ImGuiContext& g = ctx();
  Response r;
  r.id = id;
  r.rect = rect;
  const ImRect bb = im(intersect(rect, area.clip));
  // ImGui drops an active id that nothing kept alive in the last frame, and
  // only its own GetID keeps one alive: without this a pointer press held
  // for more than a frame or two would be forgotten before its release.
  ImGui::KeepAliveID(id);
  // Tab stops are the "inputable" items in ImGui 1.86; a tab that lands here
  // activates nothing (buttons do not read the input-activation id).
  // Tab scrolls its target into view by the navigation rect: the whole
  // widget, not the part the clip leaves (nothing, below a list's bottom).
  const ImRect whole = im(rect);
  if (!ImGui::ItemAdd(bb, id, &whole, ImGuiItemFlags_Inputable)) {
    r.focused = has_keyboard_focus(id);
    fill_focus_changes(r);
    return r;
  }
  // Landing here by Tab shows the focus ring even after pointer use.
  if (g.NavJustMovedToId == id) {
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = true;
  }
  bool hovered = false, held = false;
  bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held, ImGuiButtonFlags_PressedOnClickRelease);
  const bool disabled = (g.CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
  r.focused = has_keyboard_focus(id);
  // Space arrives through ImGui's activation; Enter is handled here.
  if (!disabled && r.focused && g.ActiveId == 0 &&
      (ImGui::IsKeyPressedMap(ImGuiKey_Enter, false) || ImGui::IsKeyPressedMap(ImGuiKey_KeyPadEnter, false))) {
    pressed = true;
  }
  r.clicked = pressed && !disabled;
  r.hovered = pointer_over(area, rect) && !disabled;
  fill_focus_changes(r);
  return r;
}

// The focus ring: 2 points wide, from 2 to 4 points outside the rect.
void paint_focus_ring(Rect rect) { stroke_ring(window()->DrawList, rect, ACCENT.packed(), 2, 2, kRingRadius); }

// A filled rect, recorded with the colour it was painted in.
void fill_rect(Rect rect, ImU32 colour, float radius, bool owned = true) {
  window()->DrawList->AddRectFilled(min_of(rect), max_of(rect), colour, radius);
  DrawnItem item;
  item.kind = Paint::fill;
  item.rect = rect;
  item.colour = colour_of(colour);
  record_drawn(std::move(item), owned);
}

// Whether the face ImGui draws its own texts in now is the bold one.
bool bold_face_pushed() { return ImGui::GetFont() == font(ImGui::GetFontSize(), true); }

// Records a text the routine painted: `in` the rect it was placed in, `box`
// where its glyphs went.
void record_text(std::string_view text, Rect in, Rect box, float size, bool bold, ImU32 colour, bool cut) {
  DrawnItem item;
  item.kind = Paint::text;
  item.rect = in;
  item.box = box;
  item.colour = colour_of(colour);
  item.size = size;
  item.bold = bold;
  item.cut = cut;
  item.text = std::string(text);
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
  return area.disabled || (ctx().CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
}

// What a link or a check box sets up: its child area on the rect (clipped,
// greyed when disabled) and the 13-point caption face.
struct CaptionedWidget {
  CaptionedWidget(const Area& area, Rect rect, std::string_view caption, bool bold)
      : disabled(area_disabled(area)), scope(area.disabled), child(child_ui_at(area, rect)), clip(child),
        face(kCaptionSize, bold) {
    note_drawn_text(caption);
  }
  bool disabled;
  DisabledScope scope;
  Area child;
  Clip clip;
  FontScope face;
};

// One line of text in `rect`, vertically centred, cut with an ellipsis. A
// text that holds a line break shows its first line, cut after it.
void draw_label_text(const Area& area, Rect rect, std::string_view text, float size, bool bold, Colour colour) {
  note_drawn_text(text);
  std::string first_line;
  if (const auto newline = text.find_first_of("\r\n"); newline != std::string_view::npos) {
    first_line = std::string(text.substr(0, newline)) + "…";
    text = first_line;
  }
  const Area child = child_ui_at(area, rect);
  const Clip clip(child);
  const FontScope face(size, bold);
  const ImVec2 extent = ImGui::CalcTextSize(begin_of(text), end_of(text), false);
  const float y = std::round(rect.y0 + (rect.height() - extent.y) / 2);
  ImGui::PushStyleColor(ImGuiCol_Text, colour.packed());
  ImGui::RenderTextEllipsis(window()->DrawList, ImVec2(rect.x0, y), ImVec2(rect.x1, y + extent.y), rect.x1, rect.x1,
                            begin_of(text), end_of(text), &extent);
  ImGui::PopStyleColor();
  const bool cut = !first_line.empty() || extent.x > rect.width();
  record_text(text, rect, Rect{rect.x0, y, std::min(rect.x0 + extent.x, rect.x1), y + extent.y}, size, bold,
              colour.packed(), cut);
}

Response label_response(const Area& area, Rect rect, Role role, std::string_view text) {
  Response r;
  r.rect = rect;
  r.hovered = pointer_over(area, rect);
  // Labels take no input; their semantic node is keyed by a text id so that
  // set_role and mark_live_region can find it.
  r.id = ImHashData(text.data(), text.size(), ImHashData(&rect, sizeof rect, 0x6c61626cu));
  record_widget(role, text, r, area_disabled(area));
  return r;
}

// The lines of `text` wrapped at `wrap` points as ImGui wraps them (at blanks,
// a word wider than the line broken where it must), line breaks kept.
std::vector<std::string> wrap_lines(ImFont* face, float size, std::string_view text, float wrap) {
  std::vector<std::string> lines;
  const float scale = size / face->FontSize;
  std::size_t start = 0;
  while (true) {
    const std::size_t newline = text.find('\n', start);
    const std::string_view paragraph = text.substr(start, newline == std::string_view::npos ? newline : newline - start);
    const char* s = begin_of(paragraph);
    const char* end = end_of(paragraph);
    do {
      const char* eol = s < end ? face->CalcWordWrapPositionA(scale, s, end, wrap) : end;
      if (eol <= s && s < end) {
        unsigned int c = 0;
        eol = s + ImTextCharFromUtf8(&c, s, end);
      }
      std::string_view line(s, static_cast<std::size_t>(eol - s));
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
      lines.emplace_back(line);
      s = eol;
      while (s < end && (*s == ' ' || *s == '\t')) ++s;
    } while (s < end);
    if (newline == std::string_view::npos) return lines;
    start = newline + 1;
  }
}

// `line` with an ellipsis after it, shortened at its end until both fit `width`.
std::string with_ellipsis(ImFont* face, float size, std::string line, float width) {
  auto fits = [&](const std::string& t) { return face->CalcTextSizeA(size, FLT_MAX, 0, t.c_str()).x <= width; };
  while (!line.empty() && !fits(line + "…")) {
    std::size_t last = line.size() - 1;  // the last character's first byte
    while (last > 0 && (static_cast<unsigned char>(line[last]) & 0xC0) == 0x80) --last;
    line.resize(last);
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "…";
}

std::uint8_t tint_channel(std::uint8_t target, std::uint8_t channel) {
  const float v = std::floor(static_cast<float>(target) * 0.09f + static_cast<float>(channel) * 0.91f + 0.5f);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

// Cuts a field's text at 256 code points, for typing and pasting alike.
int limit_field_text(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
  const char* text = data->Buf;
  const char* end = data->Buf + data->BufTextLen;
  int chars = 0;
  const char* p = text;
  while (p < end && chars < kFieldMaxChars) {
    unsigned int c = 0;
    p += ImTextCharFromUtf8(&c, p, end);
    ++chars;
  }
  if (p < end) data->DeleteChars(static_cast<int>(p - text), static_cast<int>(end - p));
  return 0;
}

// The frame of a widget ImGui's style draws (check box, combo box, progress
// track): the style's border colour, 1 point inside, since the light scheme
// puts white frames on a near-white window without one.
void paint_style_border(Rect rect, float rounding) {
  stroke_inside(window()->DrawList, rect, ImGui::GetColorU32(ImGuiCol_Border), 1, rounding);
}

// The hub's outline of a hovered or held toolkit widget (see style.h).
void paint_state_outline(Rect rect, float rounding) {
  stroke_inside(window()->DrawList, rect, ImGui::GetColorU32(ACCENT.packed()), kStateOutlineWidth, rounding);
}

std::vector<bool>& scroll_disabled() { return memory().scroll_disabled; }
std::vector<bool>& combo_disabled() { return memory().combo_disabled; }

}  // namespace

// ---------------------------------------------------------------- areas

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
  // ImGui 1.86 sends Tab from a focused item that is not being edited back to
  // the first tab stop; from a focused kit widget it goes on to the next one.
  // From a widget no longer drawn it starts at the first: counting from one
  // that never comes would leave Tab dead.
  if (g.NavMoveScoringItems && (g.NavMoveFlags & ImGuiNavMoveFlags_Tabbing) && g.NavTabbingDir == 0 && g.NavId != 0 &&
      memory().focus_drawn_last_frame) {
    g.NavTabbingDir = +1;
    g.NavTabbingCounter = -1;
  }
  Area area;
  area.rect = rect_of(ImRect(viewport->Pos, ImVec2(viewport->Pos.x + viewport->Size.x,
                                                   viewport->Pos.y + viewport->Size.y)));
  area.clip = intersect(area.rect, rect_of(root->ClipRect));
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
  scroll_disabled().push_back(area.disabled);
  if (area.disabled) ImGui::BeginDisabled(true);
  ImGuiWindow* child = window();
  Area out = area;
  out.rect = rect;
  out.clip = intersect(area.clip, rect_of(child->ClipRect));
  out.id = child->ID;
  SemanticNode node;
  node.role = Role::scroll_area;
  node.rect = rect;
  node.id = child->ID;
  record_node(std::move(node));
  return out;
}

void end_scroll_area() {
  if (!scroll_disabled().empty()) {
    if (scroll_disabled().back()) ImGui::EndDisabled();
    scroll_disabled().pop_back();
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

// ---------------------------------------------------------------- responses

void Response::request_focus() const {
  ImGuiContext& g = ctx();
  if (id == 0) return;
  ImGuiWindow* w = g.CurrentWindow;
  if (w == nullptr) return;
  // A text field being edited lets go, or it would keep the keyboard.
  if (g.ActiveId != 0 && g.ActiveId != id) ImGui::ClearActiveID();
  ImGui::SetFocusID(id, w);
  // Text fields start editing (ImGui's activation by input); buttons just show the ring.
  g.NavNextActivateId = id;
  g.NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
  g.NavDisableHighlight = false;
  g.NavDisableMouseHover = true;
}

void hover_text(const Response& response, std::string_view text) {
  if (!response.hovered || text.empty()) return;
  if (ctx().HoveredWindow != nullptr && ctx().HoveredWindow->RootWindow != window()->RootWindow) return;
  note_drawn_text(text);
  // The areas the screens draw in have no padding; a tooltip keeps the
  // toolkit's own, or its text would touch its frame.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImGuiStyle().WindowPadding);
  ImGui::BeginTooltip();
  ImGui::PopStyleVar();
  ImGui::PushTextWrapPos(ImGui::GetFontSize() * 35.0f);
  ImGui::TextUnformatted(begin_of(text), end_of(text));
  ImGui::PopTextWrapPos();
  SemanticNode node;
  node.role = Role::tooltip;
  node.label = std::string(text);
  node.rect = rect_of(window()->Rect());
  ImGui::EndTooltip();
  record_node(std::move(node));
}

void scroll_into_view(const Response& response, Rect rect, bool force) {
  if (!force && !response.focused) return;
  ImGui::ScrollToRect(window(), im(rect), ImGuiScrollFlags_KeepVisibleEdgeY);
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

void mark_live_region(const Response& response, bool assertive) {
  set_role(response, assertive ? Role::live_region_assertive : Role::live_region_polite);
}

bool key_pressed(Key key) {
  switch (key) {
    case Key::enter:
      return ImGui::IsKeyPressedMap(ImGuiKey_Enter, false) || ImGui::IsKeyPressedMap(ImGuiKey_KeyPadEnter, false);
    case Key::escape: return ImGui::IsKeyPressedMap(ImGuiKey_Escape, false);
    case Key::tab: return ImGui::IsKeyPressedMap(ImGuiKey_Tab, false);
    case Key::space: return ImGui::IsKeyPressedMap(ImGuiKey_Space, false);
  }
  return false;
}

// ---------------------------------------------------------------- the routines

Colour hover_fill(Colour fill) {
  const Colour target = fill == ACCENT ? DARK_TEXT : ACCENT;
  return {tint_channel(target.r, fill.r), tint_channel(target.g, fill.g), tint_channel(target.b, fill.b),
          tint_channel(target.a, fill.a)};
}

Response filled_button(const Area& area, Rect rect, std::string_view text, Colour fill, Colour text_colour) {
  const bool disabled = area_disabled(area);
  const DisabledScope scope(area.disabled);
  // The hover look comes from the rectangle alone, before the button exists.
  const bool hover_look = pointer_over(area, rect) && !disabled;
  const Area child = child_ui_at(area, rect);
  const Clip clip(child);
  Response r = interactive_item(child, rect, automatic_id(text));
  ImDrawList* draw = window()->DrawList;
  const Colour shown = hover_look ? hover_fill(fill) : fill;
  // GetColorU32 applies the disabled fade of the style.
  auto faded = [](Colour c) { return ImGui::GetColorU32(c.packed()); };
  fill_rect(rect, faded(shown), kButtonRadius);
  if (hover_look) {
    stroke_inside(draw, rect, faded(ACCENT), 1.4f, kButtonRadius);
  } else if (fill == WHITE) {
    stroke_inside(draw, rect, faded(BUTTON_BORDER), 1, kButtonRadius);
  }
  if (!text.empty()) {
    note_drawn_text(text);
    const FontScope face(kCaptionSize, true);
    const ImVec2 extent = ImGui::CalcTextSize(begin_of(text), end_of(text), false);
    const ImVec2 at(std::round(rect.x0 + (rect.width() - extent.x) / 2),
                    std::round(rect.y0 + (rect.height() - extent.y) / 2));
    draw->AddText(ImGui::GetFont(), ImGui::GetFontSize(), at, faded(text_colour), begin_of(text), end_of(text));
    record_text(text, rect, Rect::from_size(at.x, at.y, extent.x, extent.y), kCaptionSize, true, faded(text_colour),
                false);
  }
  if (r.focused) {
    ImGui::PushClipRect(min_of(area.clip), max_of(area.clip), false);
    paint_focus_ring(rect);
    ImGui::PopClipRect();
  }
  r.hovered = hover_look;
  record_widget(Role::button, text, r, disabled);
  return r;
}

// The link with its full response.
static Response link_button_response(const Area& area, Rect rect, std::string_view text) {
  const CaptionedWidget widget(area, rect, text, true);
  const bool disabled = widget.disabled;
  const Area& child = widget.child;
  const ImVec2 extent = ImGui::CalcTextSize(begin_of(text), end_of(text), false);
  // The link is its text, placed at the left and centred vertically.
  const Rect text_rect = Rect::from_size(rect.x0, rect.y0 + (rect.height() - extent.y) / 2,
                                         std::min(extent.x, rect.width()), extent.y);
  Response r = interactive_item(child, text_rect, automatic_id(text));
  ImDrawList* draw = window()->DrawList;
  const ImU32 colour = ImGui::GetColorU32(ACCENT.packed());
  const ImVec2 at(std::round(text_rect.x0), std::round(text_rect.y0));
  draw->AddText(ImGui::GetFont(), ImGui::GetFontSize(), at, colour, begin_of(text), end_of(text));
  record_text(text, rect, Rect::from_size(at.x, at.y, extent.x, extent.y), kCaptionSize, true, colour,
              extent.x > rect.width());
  if (r.hovered || r.focused) {
    const float y = std::round(at.y + extent.y) - 0.5f;
    draw->AddLine(ImVec2(at.x, y), ImVec2(at.x + text_rect.width(), y), colour, 1);
    DrawnItem underline;
    underline.kind = Paint::line;
    underline.rect = Rect{at.x, y, at.x + text_rect.width(), y};
    underline.colour = colour_of(colour);
    underline.width = 1;
    record_drawn(std::move(underline));
  }
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (r.focused) {
    ImGui::PushClipRect(min_of(area.clip), max_of(area.clip), false);
    paint_focus_ring(grow(text_rect, 1));
    ImGui::PopClipRect();
  }
  record_widget(Role::link, text, r, disabled);
  return r;
}

bool link_button(const Area& area, Rect rect, std::string_view text) {
  return link_button_response(area, rect, text).clicked;
}

Response text_field(const Area& area, Rect rect, std::string_view key, std::string& text, bool password,
                    std::string_view hint) {
  ImGuiContext& g = ctx();
  const bool disabled = area_disabled(area);
  const DisabledScope scope(area.disabled);
  // The area's id with ("vantorel-field", key): a changed key is another widget.
  const ImGuiID id = IdHash().add(area.id).add("vantorel-field").add(key).value();
  ImGui::PushOverrideID(id);
  const ImGuiID widget = ImGui::GetID("##field");
  ImGui::PopID();
  // Focused: the field held the keyboard as this frame began.
  const bool focused_at_start = g.ActiveId == widget;
  const Area child = child_ui_at(area, rect);
  {
    const Clip clip(child);
    fill_rect(rect, ImGui::GetColorU32(WHITE.packed()), kFieldRadius);
    stroke_inside(window()->DrawList, rect, ImGui::GetColorU32((focused_at_start ? ACCENT : FIELD_BORDER).packed()),
                  focused_at_start ? 1.8f : 1.0f, kFieldRadius);
  }
  const Rect inner{rect.x0 + 12, rect.y0 + 3, rect.x1 - 12, rect.y1 - 3};
  const Area inner_area = child_ui_at(area, inner);
  const Clip clip(inner_area);
  const FontScope face(kFieldTextSize, false);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text, DARK_TEXT.packed());
  ImGui::PushStyleColor(ImGuiCol_NavHighlight, IM_COL32(0, 0, 0, 0));
  const float line = ImGui::GetFontSize();
  const ImVec2 text_at(inner.x0, inner.y0 + (inner.height() - line) / 2);
  ImGui::SetCursorScreenPos(text_at);
  ImGui::SetNextItemWidth(at_least_one(inner.width()));
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackEdit;
  if (password) flags |= ImGuiInputTextFlags_Password;
  note_drawn_text(password ? std::string_view("*") : std::string_view(text));
  if (text.empty()) note_drawn_text(hint);
  const std::string hint_text(hint);
  // Escape only gives the keyboard up: ImGui would also put back the text the
  // field held when it took focus, losing what was typed.
  if (g.ActiveId == widget && g.InputTextState.ID == widget && key_pressed(Key::escape)) {
    g.InputTextState.InitialTextA.resize(static_cast<int>(text.size()) + 1);
    std::copy(text.begin(), text.end(), g.InputTextState.InitialTextA.Data);
    g.InputTextState.InitialTextA[static_cast<int>(text.size())] = '\0';
  }
  Response r;
  r.rect = rect;
  ImGui::PushOverrideID(id);
  r.changed = ImGui::InputTextWithHint("##field", hint_text.c_str(), &text, flags, limit_field_text);
  ImGui::PopID();
  r.id = ImGui::GetItemID();
  {
    // What the edit shows: the hint while empty (in the style's disabled
    // text colour), else the text, every character a bullet when masked.
    const bool hinting = text.empty();
    std::string shown = hinting ? hint_text : text;
    if (password && !hinting) {
      std::string bullets;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) bullets += "*";
      }
      shown = std::move(bullets);
    }
    const float shown_width = ImGui::CalcTextSize(shown.c_str(), shown.c_str() + shown.size(), false).x;
    record_text(shown, inner, Rect::from_size(text_at.x, text_at.y, std::min(shown_width, inner.width()), line),
                kFieldTextSize, false, ImGui::GetColorU32(hinting ? ImGuiCol_TextDisabled : ImGuiCol_Text),
                shown_width > inner.width());
  }
  ImGui::PopStyleColor(5);
  ImGui::PopStyleVar(2);
  r.focused = g.ActiveId == r.id;
  r.hovered = pointer_over(area, rect) && !disabled;
  r.lost_focus = ImGui::IsItemDeactivated();
  r.gained_focus = ImGui::IsItemActivated();
  // The outline follows the keyboard one frame late (it is painted before the
  // field runs): draw that frame now rather than at the next input event.
  if (r.gained_focus || r.lost_focus) request_repaint(area);
  SemanticNode& node = record_widget(Role::text_field, key, r, disabled);
  node.masked = password;
  if (!password) node.value = text;
  return r;
}

Response text_in_rect(const Area& area, Rect rect, std::string_view text, TextSize size, bool bold, Colour colour) {
  draw_label_text(area, rect, text, size, bold, colour);
  return label_response(area, rect, Role::label, text);
}

Response wrapped_text_in_rect(const Area& area, Rect rect, std::string_view text, TextSize size, Colour colour) {
  note_drawn_text(text);
  bool cut = false;
  {
    const Area child = child_ui_at(area, rect);
    const Clip clip(child);
    ImFont* face = font(size, false);
    const float wrap = at_least_one(rect.width());
    std::vector<std::string> lines = wrap_lines(face, size, text, wrap);
    // A text taller than its rect starts at the top, so it reads from its
    // first word, and shows as many whole lines as fit, the last one ending
    // in an ellipsis; one that fits is centred.
    const auto fitting = static_cast<std::size_t>(std::max(1.0f, std::floor(rect.height() / size)));
    cut = lines.size() > fitting;
    if (cut) {
      lines.resize(fitting);
      lines.back() = with_ellipsis(face, size, lines.back(), wrap);
    }
    const float height = size * static_cast<float>(lines.size());
    const float top = cut ? rect.y0 : std::round(rect.y0 + (rect.height() - height) / 2);
    float widest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      window()->DrawList->AddText(face, size, ImVec2(rect.x0, top + size * static_cast<float>(i)), colour.packed(),
                                  line.data(), line.data() + line.size());
      widest = std::max(widest, face->CalcTextSizeA(size, FLT_MAX, 0, line.data(), line.data() + line.size()).x);
    }
    record_text(text, rect, Rect{rect.x0, top, rect.x0 + std::min(widest, wrap), top + height}, size, false,
                colour.packed(), cut);
  }
  const Response r = label_response(area, rect, Role::label, text);
  if (cut) hover_text(r, text);
  return r;
}

void heading(const Area& area, Rect rect, std::string_view text, TextSize size, Colour colour) {
  draw_label_text(area, rect, text, size, true, colour);
  label_response(area, rect, Role::heading, text);
}

void notice_text(const Area& area, Rect rect, std::string_view text, bool error) {
  const Response r = wrapped_text_in_rect(area, rect, text, 13, error ? ACCENT : SUCCESS);
  mark_live_region(r, error);
}

void paint_program_icon(const Area& area, Rect rect, ImTextureID texture, std::string_view program_id,
                        float angle) {
  if (texture == nullptr) return;
  const float ppp = ImGui::GetIO().DisplayFramebufferScale.x > 0 ? ImGui::GetIO().DisplayFramebufferScale.x : 1;
  auto snap = [ppp](float v) { return std::round(v * ppp) / ppp; };
  const Rect r{snap(rect.x0), snap(rect.y0), snap(rect.x1), snap(rect.y1)};
  const ImVec2 centre((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
  // y grows downwards, so a positive angle turns clockwise on screen.
  const float c = std::cos(angle), s = std::sin(angle);
  auto turn = [&](float x, float y) {
    const float dx = x - centre.x, dy = y - centre.y;
    return ImVec2(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c);
  };
  const Clip clip(area);
  window()->DrawList->AddImageQuad(texture, turn(r.x0, r.y0),
                                   turn(r.x1, r.y0), turn(r.x1, r.y1), turn(r.x0, r.y1));
  SemanticNode node;
  node.role = Role::image;
  node.label = std::string(program_id);
  node.rect = r;
  record_node(std::move(node));
}

void paint_brand_gradient(const Area& area, Rect rect) {
  const Clip clip(area);
  ImDrawList* draw = window()->DrawList;
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  draw->PrimReserve(6, 4);
  const auto base = static_cast<ImDrawIdx>(draw->_VtxCurrentIdx);
  draw->PrimWriteVtx(ImVec2(rect.x0, rect.y0), uv, BRAND_TOP_LEFT.packed());
  draw->PrimWriteVtx(ImVec2(rect.x1, rect.y0), uv, BRAND_TOP_RIGHT.packed());
  draw->PrimWriteVtx(ImVec2(rect.x0, rect.y1), uv, BRAND_BOTTOM_LEFT.packed());
  draw->PrimWriteVtx(ImVec2(rect.x1, rect.y1), uv, BRAND_BOTTOM_RIGHT.packed());
  for (const int i : {0, 1, 2, 1, 3, 2}) draw->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
  SemanticNode node;
  node.role = Role::image;
  node.rect = rect;
  record_node(std::move(node));
}

// ---------------------------------------------------------------- more widgets

Response check_box(const Area& area, Rect rect, std::string_view caption, bool& value) {
  const CaptionedWidget widget(area, rect, caption, false);
  const bool disabled = widget.disabled;
  const Area& child = widget.child;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float box = ImGui::GetFontSize() + style.FramePadding.y * 2;
  const ImVec2 extent = ImGui::CalcTextSize(begin_of(caption), end_of(caption), false);
  const float top = rect.y0 + (rect.height() - box) / 2;
  const float width = box + (extent.x > 0 ? style.ItemInnerSpacing.x + extent.x : 0);
  const Rect whole = Rect::from_size(rect.x0, top, std::min(width, rect.width()), box);
  Response r = interactive_item(child, whole, automatic_id(caption));
  if (r.clicked) {
    value = !value;
    r.changed = true;
    ImGui::MarkItemEdited(r.id);
  }
  const ImGuiContext& g = ctx();
  const bool held = g.ActiveId == r.id;
  const ImU32 frame = ImGui::GetColorU32(held && r.hovered ? ImGuiCol_FrameBgActive
                                         : r.hovered       ? ImGuiCol_FrameBgHovered
                                                           : ImGuiCol_FrameBg);
  const Rect square = Rect::from_size(rect.x0, top, box, box);
  fill_rect(square, frame, style.FrameRounding);
  if (r.hovered || held) {
    paint_state_outline(square, style.FrameRounding);
  } else {
    paint_style_border(square, style.FrameRounding);
  }
  if (value) {
    const float pad = std::max(1.0f, std::floor(box / 6));
    ImGui::RenderCheckMark(window()->DrawList, ImVec2(square.x0 + pad, square.y0 + pad),
                           ImGui::GetColorU32(ImGuiCol_CheckMark), box - pad * 2);
  }
  const ImVec2 caption_at(square.x1 + style.ItemInnerSpacing.x, rect.y0 + (rect.height() - extent.y) / 2);
  ImGui::RenderText(caption_at, begin_of(caption), end_of(caption), false);
  record_text(caption, rect, Rect::from_size(caption_at.x, caption_at.y, extent.x, extent.y), kCaptionSize,
              bold_face_pushed(), ImGui::GetColorU32(ImGuiCol_Text), false);
  if (r.focused) {
    ImGui::PushClipRect(min_of(area.clip), max_of(area.clip), false);
    paint_focus_ring(square);
    ImGui::PopClipRect();
  }
  SemanticNode& node = record_widget(Role::check_box, caption, r, disabled);
  node.checked = value;
  return r;
}

std::optional<Area> begin_combo_box(const Area& area, Rect rect, std::string_view id_salt, std::string_view shown,
                                    TextSize size, bool bold, Colour colour, float max_menu_height) {
  const bool disabled = area_disabled(area);
  if (area.disabled) ImGui::BeginDisabled(true);
  const Area child = child_ui_at(area, rect);
  note_drawn_text(shown);
  ImGui::PushClipRect(min_of(child.clip), max_of(child.clip), false);
  ImGui::SetCursorScreenPos(min_of(rect));
  ImGui::SetNextItemWidth(at_least_one(rect.width()));
  // No font is pushed around BeginCombo: popping it after the menu window
  // began would take the texture off the menu's draw list. The box takes its
  // height from the padding and its text is painted by hand, which also keeps
  // a "##" in the text from hiding the rest (ImGui's own preview would).
  const float pad_y = std::max(0.0f, (rect.height() - ImGui::GetFontSize()) / 2);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, pad_y));
  ImGui::PushStyleColor(ImGuiCol_Text, colour.packed());  // the arrow
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, max_menu_height));
  const std::string label = "###" + std::string(id_salt);
  const ImGuiID id = ImGui::GetID(label.c_str());
  ImDrawList* box_draw = window()->DrawList;
  const float pad_x = ImGui::GetStyle().FramePadding.x;
  const float frame_height = ImGui::GetFrameHeight();
  // A tab stop like the kit's other controls (Space opens it), and so are
  // the menu's rows while it is open: the flag stays until end_combo_box.
  ImGui::PushItemFlag(ImGuiItemFlags_Inputable, true);
  const bool open = ImGui::BeginCombo(label.c_str(), nullptr, ImGuiComboFlags_None);
  if (!open) ImGui::PopItemFlag();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  bool box_hovered = false;
  {
    ImGuiWindow* box_window = open ? window()->ParentWindow : window();
    ImGuiWindow* current = ctx().CurrentWindow;
    ctx().CurrentWindow = box_window;  // the outline belongs to the box, under the open menu
    const Rect frame = Rect::from_size(rect.x0, rect.y0, at_least_one(rect.width()), frame_height);
    box_hovered = pointer_over(area, rect) && !disabled;
    if (box_hovered || open) {
      paint_state_outline(frame, ImGui::GetStyle().FrameRounding);
    } else {
      paint_style_border(frame, ImGui::GetStyle().FrameRounding);
    }
    ctx().CurrentWindow = current;
    ImFont* face = font(size, bold);
    const float text_height = face->CalcTextSizeA(size, FLT_MAX, 0, "A").y;
    const ImVec4 clip(rect.x0 + pad_x, rect.y0, std::max(rect.x0 + pad_x, rect.x1 - frame_height), rect.y1);
    const ImVec2 at(rect.x0 + pad_x, std::round(rect.y0 + (rect.height() - text_height) / 2));
    box_draw->AddText(face, size, at, ImGui::GetColorU32(colour.packed()), begin_of(shown), end_of(shown), 0, &clip);
    const float shown_width = face->CalcTextSizeA(size, FLT_MAX, 0, begin_of(shown), end_of(shown)).x;
    record_text(shown, rect, Rect{at.x, at.y, std::min(at.x + shown_width, clip.z), at.y + text_height}, size, bold,
                ImGui::GetColorU32(colour.packed()), at.x + shown_width > clip.z);
  }
  Response r;
  r.id = id;
  r.rect = rect;
  r.hovered = box_hovered;
  r.focused = has_keyboard_focus(r.id);
  record_widget(Role::combo_box, shown, r, disabled).selected = open;
  if (!open) {
    ImGui::PopClipRect();
    if (area.disabled) ImGui::EndDisabled();
    return std::nullopt;
  }
  combo_disabled().push_back(area.disabled);
  // The menu window is current now; the combo's clip and disabled scopes
  // stay pushed on the parent until end_combo_box.
  ImGuiWindow* menu = window();
  Area out = area;
  out.disabled = false;
  out.rect = rect_of(menu->Rect());
  out.clip = rect_of(menu->ClipRect);
  out.id = menu->ID;
  return out;
}

void end_combo_box() {
  ImGui::EndCombo();
  ImGui::PopItemFlag();
  ImGui::PopClipRect();
  if (!combo_disabled().empty()) {
    if (combo_disabled().back()) ImGui::EndDisabled();
    combo_disabled().pop_back();
  }
}

void set_menu_width(Area& menu, float width) {
  ImGui::Dummy(ImVec2(width, 0));
  menu.rect.x1 = menu.rect.x0 + width;
}

void close_menu() { ImGui::CloseCurrentPopup(); }

Response selectable(Area& area, std::string_view text, bool selected, bool enabled) {
  const bool disabled = area_disabled(area) || !enabled;
  note_drawn_text(text);
  const DisabledScope scope(disabled && !area_disabled(area));
  const std::string label(text);
  ImGui::PushOverrideID(automatic_id(text));
  Response r;
  // The text is drawn by hand: ImGui would hide what follows a "##" in it.
  // Rows as tall as the kit's other controls, their text inset like a field's.
  r.clicked = ImGui::Selectable("##row", selected, 0, ImVec2(0, std::round(ImGui::GetFontSize() + 14)));
  ImGui::PopID();
  r.id = ctx().LastItemData.ID;
  r.rect = rect_of(ctx().LastItemData.Rect);
  const Rect text_rect{r.rect.x0 + 8, r.rect.y0, r.rect.x1 - 8, r.rect.y1};
  ImGui::RenderTextClippedEx(window()->DrawList, min_of(text_rect), max_of(text_rect), label.c_str(),
                             label.c_str() + label.size(), nullptr, ImVec2(0, 0.5f));
  {
    const ImVec2 extent = ImGui::CalcTextSize(label.c_str(), label.c_str() + label.size(), false);
    const float y = text_rect.y0 + (text_rect.height() - extent.y) / 2;
    record_text(text, text_rect, Rect{text_rect.x0, y, std::min(text_rect.x0 + extent.x, text_rect.x1), y + extent.y},
                ImGui::GetFontSize(), bold_face_pushed(),
                ImGui::GetColorU32(disabled ? ImGuiCol_TextDisabled : ImGuiCol_Text), extent.x > text_rect.width());
  }
  r.hovered = ImGui::IsItemHovered() && !disabled;
  if (r.hovered || ImGui::IsItemActive()) paint_state_outline(r.rect, 0);
  r.focused = has_keyboard_focus(r.id);
  fill_focus_changes(r);
  record_widget(Role::menu_item, text, r, disabled).selected = selected;
  return r;
}

void spinner(const Area& area, Rect rect, Colour colour) {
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
}

void progress_bar(const Area& area, Rect rect, float fraction, std::string_view text, Colour fill) {
  note_drawn_text(text);
  const Clip clip(area);
  ImDrawList* draw = window()->DrawList;
  // As wide as the rect, at most 24 high, centred in it.
  const float height = std::min(rect.height(), 24.0f);
  const float top = std::round(rect.y0 + (rect.height() - height) / 2);
  const Rect bar{rect.x0, top, rect.x1, top + height};
  const float rounding = std::min(ImGui::GetStyle().FrameRounding, height / 2);
  const float f = std::clamp(fraction, 0.0f, 1.0f);
  fill_rect(bar, ImGui::GetColorU32(ImGuiCol_FrameBg), rounding);
  if (f > 0) {
    ImGui::RenderRectFilledRangeH(draw, im(bar), ImGui::GetColorU32(fill.packed()), 0.0f, f, rounding);
    DrawnItem done;
    done.kind = Paint::fill;
    done.rect = Rect{bar.x0, bar.y0, bar.x0 + bar.width() * f, bar.y1};
    done.colour = colour_of(ImGui::GetColorU32(fill.packed()));
    record_drawn(std::move(done));
  }
  paint_style_border(bar, rounding);
  // The text is white where it lies on the fill and dark beside it.
  ImFont* face = font(13, false);
  const ImVec2 extent = face->CalcTextSizeA(13, FLT_MAX, 0, begin_of(text), end_of(text));
  const ImVec2 at(std::round(bar.x0 + (bar.width() - extent.x) / 2), std::round(bar.y0 + (bar.height() - extent.y) / 2));
  const float split = bar.x0 + bar.width() * f;
  const ImVec4 on_fill(bar.x0, bar.y0, std::max(bar.x0, split), bar.y1);
  const ImVec4 beside(std::min(split, bar.x1), bar.y0, bar.x1, bar.y1);
  draw->AddText(face, 13, at, ImGui::GetColorU32(WHITE.packed()), begin_of(text), end_of(text), 0, &on_fill);
  draw->AddText(face, 13, at, ImGui::GetColorU32(DARK_TEXT.packed()), begin_of(text), end_of(text), 0, &beside);
  record_text(text, bar, Rect::from_size(at.x, at.y, extent.x, extent.y), 13, false,
              ImGui::GetColorU32((f >= 1 ? WHITE : DARK_TEXT).packed()), false);
  SemanticNode node;
  node.role = Role::progress_bar;
  node.label = std::string(text);
  node.value = std::string(text);
  node.rect = bar;
  record_node(std::move(node));
}

// ---------------------------------------------------------------- painter

void paint_rect(const Area& area, Rect rect, Colour fill, float radius) {
  const Clip clip(area);
  fill_rect(rect, fill.packed(), radius, false);
}

void paint_rect_outline(const Area& area, Rect rect, Colour colour, float width, float radius) {
  const Clip clip(area);
  stroke_inside(window()->DrawList, rect, colour.packed(), width, radius, false);
}

void paint_line(const Area& area, ImVec2 from, ImVec2 to, Colour colour, float width) {
  const Clip clip(area);
  window()->DrawList->AddLine(from, to, colour.packed(), width);
  DrawnItem item;
  item.kind = Paint::line;
  item.rect = Rect{from.x, from.y, to.x, to.y};
  item.colour = colour;
  item.width = width;
  record_drawn(std::move(item), false);
}

void paint_polyline(const Area& area, std::initializer_list<ImVec2> points, Colour colour, float width) {
  const Clip clip(area);
  window()->DrawList->AddPolyline(points.begin(), static_cast<int>(points.size()), colour.packed(), 0, width);
}

void paint_circle(const Area& area, ImVec2 centre, float radius, Colour colour) {
  const Clip clip(area);
  window()->DrawList->AddCircleFilled(centre, radius, colour.packed(), 0);
  DrawnItem item;
  item.kind = Paint::fill;
  item.rect = Rect{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius};
  item.colour = colour;
  record_drawn(std::move(item), false);
}

void paint_circle_outline(const Area& area, ImVec2 centre, float radius, Colour colour, float width) {
  const Clip clip(area);
  window()->DrawList->AddCircle(centre, radius, colour.packed(), 0, width);
}

void paint_text(const Area& area, ImVec2 top_left, std::string_view text, TextSize size, bool bold, Colour colour) {
  note_drawn_text(text);
  const Clip clip(area);
  window()->DrawList->AddText(font(size, bold), size, top_left, colour.packed(), begin_of(text), end_of(text));
  const ImVec2 extent = font(size, bold)->CalcTextSizeA(size, FLT_MAX, 0, begin_of(text), end_of(text));
  const Rect box = Rect::from_size(top_left.x, top_left.y, extent.x, extent.y);
  record_text(text, box, box, size, bold, colour.packed(), false);
  label_response(area, Rect::from_size(top_left.x, top_left.y, extent.x, extent.y), Role::label, text);
}

void paint_text_centred(const Area& area, ImVec2 centre, std::string_view text, TextSize size, bool bold,
                        Colour colour) {
  const ImVec2 extent = font(size, bold)->CalcTextSizeA(size, FLT_MAX, 0, begin_of(text), end_of(text));
  paint_text(area, ImVec2(centre.x - extent.x / 2, centre.y - extent.y / 2), text, size, bold, colour);
}

}  // namespace vantorel::ui
