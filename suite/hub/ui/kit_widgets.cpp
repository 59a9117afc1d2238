#include "ui/kit_widgets.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>

#include "ui/context_memory.h"
#include "ui/glyphs.h"
#include "ui/imgui186/wide_chars.h"
#include "ui/imgui186/workarounds.h"
#include "ui/kit_parts.h"
#include "ui/outline.h"
#include "ui/style.h"

namespace vantorel::ui {

using namespace parts;

namespace {

constexpr float kButtonRadius = 7;
constexpr float kFieldRadius = 8;
constexpr float kFieldTextSize = 14;

std::uint8_t tint_channel(std::uint8_t target, std::uint8_t channel) {
  const float v = std::floor(static_cast<float>(target) * 0.09f + static_cast<float>(channel) * 0.91f + 0.5f);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

// What the field being edited can still take. ImGui's edit must only ever
// hold what the field keeps: a text cut back after ImGui inserted it leaves
// its undo record pointing past the end (undo, redo then aborts) and its
// length wrong (what is typed next lands after NUL bytes). So every character
// is weighed before it goes in. Typed characters go in one by one, each
// weighed against the text as it then stands; a paste hands all of its
// characters to the filter before the first goes in, so the ones let through
// are counted for as long as the edit has not changed.
struct FieldRoom {
  int length = -1, select_start = -1, select_end = -1, cursor = -1;
  int taken = 0;  // let through since the edit stood like this

  void new_frame() { *this = FieldRoom(); }

  bool takes_one_more(const ImGuiInputTextState& edit) {
    const ImStb::STB_TexteditState& stb = edit.Stb;
    if (length != edit.CurLenW || select_start != stb.select_start || select_end != stb.select_end ||
        cursor != stb.cursor) {
      *this = FieldRoom{edit.CurLenW, stb.select_start, stb.select_end, stb.cursor, 0};
    }
    // What the character (or the paste) replaces makes room for it.
    const int replaced = std::abs(stb.select_end - stb.select_start);
    if (edit.CurLenW - replaced + taken >= kFieldMaxChars) return false;
    ++taken;
    return true;
  }
};

// Lets in what fits (the rest of a paste is cut off, and the person's own
// text is never pushed out) and puts typed wide characters in place
// (imgui186/wide_chars.h); a refused character takes no slot.
int field_filter(ImGuiInputTextCallbackData* data) {
  // The filter runs for the field being edited, before the character goes in.
  const bool fits = context_memory<FieldRoom>().takes_one_more(ctx().InputTextState);
  data->EventChar = imgui186::typed_character(data->EventChar, fits);
  return 0;
}

// What Ctrl+Z and Ctrl+Y would bring back, gone, and the characters with it.
void forget_undo(ImGuiInputTextState& edit) {
  ImStb::StbUndoState& undo = edit.Stb.undostate;
  std::fill(std::begin(undo.undo_char), std::end(undo.undo_char), ImWchar{0});
  undo.undo_point = 0;
  undo.undo_char_point = 0;
  undo.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
  undo.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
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

struct MenuSize {
  float width;  // 0: as ImGui sizes it
  float max_height;
};

void size_menu(ImGuiSizeCallbackData* data) {
  const auto* size = static_cast<const MenuSize*>(data->UserData);
  if (size->width > 0) data->DesiredSize.x = size->width;
  data->DesiredSize.y = std::min(data->DesiredSize.y, size->max_height);
}

}  // namespace

Colour hover_fill(Colour fill) {
  const Colour target = fill == ACCENT ? DARK_TEXT : ACCENT;
  return {tint_channel(target.r, fill.r), tint_channel(target.g, fill.g), tint_channel(target.b, fill.b),
          tint_channel(target.a, fill.a)};
}

Response filled_button(const Area& area, Rect rect, std::string_view text, ButtonStyle style) {
  const Colour fill = style.fill;
  const Colour text_colour = style.text;
  const bool disabled = area_disabled(area);
  const DisabledScope scope(area.disabled);
  // The hover look comes from the rectangle alone, before the button exists.
  const bool hover_look = pointer_over(area, rect) && !disabled;
  const Area child = child_ui_at(area, rect);
  const Clip clip(child);
  Response r = imgui186::interactive_item(child, rect, automatic_id(text));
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
    record_text(text, Shown::whole(text), rect, Rect::from_size(at.x, at.y, extent.x, extent.y), kCaptionSize, true,
                faded(text_colour));
  }
  if (r.focused) imgui186::paint_focus_ring(area, rect);
  r.hovered = hover_look;
  record_widget(Role::button, text, r, disabled);
  return r;
}

Response text_field(const Area& area, Rect rect, std::string_view key, std::string& text, std::string_view hint,
                    Echo echo) {
  const bool password = echo == Echo::masked;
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
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackCharFilter;
  if (password) flags |= ImGuiInputTextFlags_Password;
  note_drawn_text(password ? std::string_view("*") : std::string_view(text));
  if (text.empty()) note_drawn_text(hint);
  const std::string hint_text(hint);
  // ImGui edits the text with its wide characters in slots.
  std::string edited = imgui186::to_imgui(text);
  // Escape only gives the keyboard up: ImGui would also put back the text the
  // field held when it took focus, losing what was typed.
  if (g.ActiveId == widget && g.InputTextState.ID == widget && key_pressed(Key::escape)) {
    g.InputTextState.InitialTextA.resize(static_cast<int>(edited.size()) + 1);
    std::copy(edited.begin(), edited.end(), g.InputTextState.InitialTextA.Data);
    g.InputTextState.InitialTextA[static_cast<int>(edited.size())] = '\0';
  }
  Response r;
  r.rect = rect;
  {
    // ImGui's field is the line of text inside the frame: a press on the
    // frame's margin takes the field too, the caret going to the nearer end
    // of the text (a point inside the line and its clip, whatever the scale).
    const float right = std::min(inner.x1, text_at.x + std::floor(at_least_one(inner.width())));
    const PointerOnItem on_line(area, rect, Rect{inner.x0 + 1, text_at.y + 1, right - 1, text_at.y + line - 1});
    ImGui::PushOverrideID(id);
    r.changed = ImGui::InputTextWithHint("##field", hint_text.c_str(), &edited, flags, field_filter);
    ImGui::PopID();
  }
  if (r.changed) text = imgui186::from_imgui(edited);
  if (password && g.InputTextState.ID == widget) forget_undo(g.InputTextState);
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
    const std::string& drawn = password || hinting ? shown : edited;
    const float shown_width = ImGui::CalcTextSize(drawn.c_str(), drawn.c_str() + drawn.size(), false).x;
    // A text longer than the field scrolls inside it; nothing is cut off.
    record_text(shown, Shown::whole(shown), inner, Rect::from_size(text_at.x, text_at.y, shown_width, line), kFieldTextSize,
                false, ImGui::GetColorU32(hinting ? ImGuiCol_TextDisabled : ImGuiCol_Text), Overflow::scrolls);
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
  Response r = imgui186::interactive_item(child, whole, automatic_id(caption));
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
  record_text(caption, Shown::whole(caption), rect,
              Rect::from_size(caption_at.x, caption_at.y, extent.x, extent.y), kCaptionSize,
              bold_face_pushed(), ImGui::GetColorU32(ImGuiCol_Text));
  if (r.focused) imgui186::paint_focus_ring(area, square);
  SemanticNode& node = record_widget(Role::check_box, caption, r, disabled);
  node.checked = value;
  return r;
}

std::optional<Area> begin_combo_box(const Area& area, Rect rect, std::string_view id_salt, std::string_view shown,
                                    ComboStyle style) {
  const TextSize size = style.text.size;
  const bool bold = style.text.face == Face::bold;
  const Colour colour = style.text.colour;
  const float max_menu_height = style.max_menu_height;
  const bool disabled = area_disabled(area);
  if (area.disabled) ImGui::BeginDisabled(true);
  const Area child = child_ui_at(area, rect);
  note_drawn_text(shown);
  push_clip(child.clip);
  ImGui::SetCursorScreenPos(min_of(rect));
  ImGui::SetNextItemWidth(at_least_one(rect.width()));
  // No font is pushed around BeginCombo: popping it after the menu window
  // began would take the texture off the menu's draw list. The box takes its
  // height from the padding and its text is painted by hand, which also keeps
  // a "##" in the text from hiding the rest (ImGui's own preview would).
  const float pad_y = std::max(0.0f, (rect.height() - ImGui::GetFontSize()) / 2);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, pad_y));
  ImGui::PushStyleColor(ImGuiCol_Text, colour.packed());  // the arrow
  // The kit paints its own focus ring; ImGui's highlight would add another.
  ImGui::PushStyleColor(ImGuiCol_NavHighlight, IM_COL32(0, 0, 0, 0));
  // ImGui's combo widens its menu to the box whatever the constraints say;
  // a size callback runs after that and has the last word.
  MenuSize menu_size{style.menu_width.value_or(0), max_menu_height};
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, max_menu_height), size_menu, &menu_size);
  const std::string label = "###" + std::string(id_salt);
  const ImGuiID id = ImGui::GetID(label.c_str());
  // ImGui counts a box the keyboard reached as hovered. Like a white button,
  // the box takes its hover tint from the pointer alone (the keyboard's mark
  // is the ring), and its arrow button stays lit while the menu is open.
  const bool box_hovered = pointer_over(area, rect) && !disabled;
  const bool menu_open = ImGui::IsPopupOpen(id, ImGuiPopupFlags_None);
  const ImVec4 frame_fill = ImGui::GetStyleColorVec4(box_hovered ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg);
  const ImVec4 arrow_fill =
      ImGui::GetStyleColorVec4(box_hovered || menu_open ? ImGuiCol_ButtonHovered : ImGuiCol_Button);
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, frame_fill);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, arrow_fill);
  ImDrawList* box_draw = window()->DrawList;
  const float pad_x = ImGui::GetStyle().FramePadding.x;
  const float frame_height = ImGui::GetFrameHeight();
  // A tab stop like the kit's other controls (Space opens it), and so are
  // the menu's rows while it is open: the flag stays until end_combo_box.
  ImGui::PushItemFlag(ImGuiItemFlags_Inputable, true);
  // ImGui rounds the box's width down to whole points, where it takes presses.
  const float box_right = rect.x0 + std::floor(at_least_one(rect.width()));
  const bool open = [&] {
    const PointerOnItem on_box(area, rect, Rect{rect.x0, rect.y0, box_right - 1.0f / 64, rect.y0 + frame_height - 1.0f / 64});
    return ImGui::BeginCombo(label.c_str(), nullptr, ImGuiComboFlags_None);
  }();
  if (!open) ImGui::PopItemFlag();
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar();
  const bool focused = imgui186::has_keyboard_focus(id);
  {
    ImGuiWindow* box_window = open ? window()->ParentWindow : window();
    ImGuiWindow* current = ctx().CurrentWindow;
    ctx().CurrentWindow = box_window;  // the outline belongs to the box, under the open menu
    const Rect frame = Rect::from_size(rect.x0, rect.y0, at_least_one(rect.width()), frame_height);
    if (box_hovered || open) {
      paint_state_outline(frame, ImGui::GetStyle().FrameRounding);
    } else {
      paint_style_border(frame, ImGui::GetStyle().FrameRounding);
    }
    if (focused) imgui186::paint_focus_ring(area, frame);
    ImFont* face = font(size, bold);
    const float text_height = face->CalcTextSizeA(size, FLT_MAX, 0, "A").y;
    const ImVec4 clip(rect.x0 + pad_x, rect.y0, std::max(rect.x0 + pad_x, rect.x1 - frame_height), rect.y1);
    const ImVec2 at(rect.x0 + pad_x, std::round(rect.y0 + (rect.height() - text_height) / 2));
    // Cut before the arrow, with an ellipsis.
    const Shown drawn = fit_line(face, size, shown, clip.z - at.x);
    const std::string& line = drawn.text;
    box_draw->AddText(face, size, at, ImGui::GetColorU32(colour.packed()), begin_of(line), end_of(line), 0, &clip);
    const float shown_width = face->CalcTextSizeA(size, FLT_MAX, 0, begin_of(line), end_of(line)).x;
    record_text(shown, drawn, rect, Rect::from_size(at.x, at.y, shown_width, text_height), size, bold,
                ImGui::GetColorU32(colour.packed()));
    ctx().CurrentWindow = current;
  }
  Response r;
  r.id = id;
  r.rect = rect;
  r.hovered = box_hovered;
  r.focused = focused;
  record_widget(Role::combo_box, shown, r, disabled).selected = open;
  if (!open) {
    ImGui::PopClipRect();
    if (area.disabled) ImGui::EndDisabled();
    return std::nullopt;
  }
  memory().combo_disabled.push_back(area.disabled);
  // The menu window is current now; the combo's clip and disabled scopes
  // stay pushed on the parent until end_combo_box.
  ImGuiWindow* menu = window();
  Area out = area;
  out.disabled = false;
  out.rect = rect_of(menu->Rect());
  out.clip = rect_of(menu->ClipRect);
  out.window_clip = out.clip;
  out.id = menu->ID;
  SemanticNode node;
  node.role = Role::menu;
  node.label = std::string(shown);
  node.rect = out.rect;
  node.id = menu->ID;
  record_node(std::move(node));
  return out;
}

void end_combo_box() {
  ImGui::EndCombo();
  ImGui::PopItemFlag();
  ImGui::PopClipRect();
  if (!memory().combo_disabled.empty()) {
    if (memory().combo_disabled.back()) ImGui::EndDisabled();
    memory().combo_disabled.pop_back();
  }
}

void close_menu() { ImGui::CloseCurrentPopup(); }

Response selectable(Area& area, std::string_view text, RowState state) {
  const bool selected = state.selected;
  const bool enabled = state.enabled;
  const bool disabled = area_disabled(area) || !enabled;
  note_drawn_text(text);
  const DisabledScope scope(disabled && !area_disabled(area));
  ImGui::PushOverrideID(automatic_id(text));
  Response r;
  // The text is drawn by hand: ImGui would hide what follows a "##" in it.
  // Rows as tall as the kit's other controls, their text inset like a field's.
  // The kit paints its own focus ring; ImGui's highlight would add another.
  ImGui::PushStyleColor(ImGuiCol_NavHighlight, IM_COL32(0, 0, 0, 0));
  r.clicked = ImGui::Selectable("##row", selected, 0, ImVec2(0, std::round(ImGui::GetFontSize() + 14)));
  ImGui::PopStyleColor();
  ImGui::PopID();
  r.id = ctx().LastItemData.ID;
  r.rect = rect_of(ctx().LastItemData.Rect);
  const Rect text_rect{r.rect.x0 + 8, r.rect.y0, r.rect.x1 - 8, r.rect.y1};
  {
    const Shown drawn = fit_line(ImGui::GetFont(), ImGui::GetFontSize(), text, text_rect.width());
    const std::string& line = drawn.text;
    const ImVec2 extent = ImGui::CalcTextSize(begin_of(line), end_of(line), false);
    const float y = text_rect.y0 + (text_rect.height() - extent.y) / 2;
    window()->DrawList->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(text_rect.x0, y),
                                ImGui::GetColorU32(ImGuiCol_Text), begin_of(line), end_of(line));
    record_text(text, drawn, text_rect, Rect::from_size(text_rect.x0, y, extent.x, extent.y),
                ImGui::GetFontSize(), bold_face_pushed(),
                ImGui::GetColorU32(disabled ? ImGuiCol_TextDisabled : ImGuiCol_Text));
  }
  r.hovered = ImGui::IsItemHovered() && !disabled;
  if (r.hovered || ImGui::IsItemActive()) paint_state_outline(r.rect, 0);
  r.focused = imgui186::has_keyboard_focus(r.id);
  // Rows fill the menu's width and touch each other, so a ring around one
  // would be cut by the menu or covered by its neighbours: it runs inside
  // the row's edge instead.
  if (r.focused) stroke_inside(window()->DrawList, r.rect, ACCENT.packed(), imgui186::kRingWidth, 0);
  fill_focus_changes(r);
  record_widget(Role::menu_item, text, r, disabled).selected = selected;
  return r;
}

Response progress_bar(const Area& area, Rect rect, float fraction, std::string_view text, Colour fill) {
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
    done.radius = rounding;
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
  record_text(text, Shown::whole(text), bar, Rect::from_size(at.x, at.y, extent.x, extent.y), 13, false,
              ImGui::GetColorU32((f >= 1 ? WHITE : DARK_TEXT).packed()));
  SemanticNode node;
  node.role = Role::progress_bar;
  node.label = std::string(text);
  node.value = std::string(text);
  node.rect = bar;
  record_node(std::move(node));
  return passive_response(area, bar);
}

}  // namespace vantorel::ui
