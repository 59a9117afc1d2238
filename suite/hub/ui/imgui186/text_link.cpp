// ImGui 1.86 has no text link (TextLink came in 1.91): the kit draws one.
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

#include "ui/imgui186/workarounds.h"
#include "ui/kit_parts.h"
#include "ui/kit_widgets.h"
#include "ui/outline.h"

namespace vantorel::ui {

using namespace parts;

namespace {

// The link with its full response.
Response link_button_response(const Area& area, Rect rect, std::string_view text) {
  const CaptionedWidget widget(area, rect, text, true);
  const bool disabled = widget.disabled;
  const Area& child = widget.child;
  const Shown shown = fit_line(ImGui::GetFont(), ImGui::GetFontSize(), text, rect.width());
  const ImVec2 extent = ImGui::CalcTextSize(begin_of(shown.text), end_of(shown.text), false);
  // The link is its text, placed at the left and centred vertically.
  const Rect text_rect = Rect::from_size(rect.x0, rect.y0 + (rect.height() - extent.y) / 2,
                                         std::min(extent.x, rect.width()), extent.y);
  // Only the text's own box takes clicks, hover and Tab, clipped by the caption's child area, so
  // the rest of the rect to the right of a short link stays inert.
  Response r = imgui186::interactive_item(child, text_rect, automatic_id(text));
  ImDrawList* draw = window()->DrawList;
  const ImU32 colour = ImGui::GetColorU32(ACCENT.packed());
  const ImVec2 at(std::round(text_rect.x0), std::round(text_rect.y0));
  draw->AddText(ImGui::GetFont(), ImGui::GetFontSize(), at, colour, begin_of(shown.text), end_of(shown.text));
  record_text(text, shown, rect, Rect::from_size(at.x, at.y, extent.x, extent.y), kCaptionSize, true, colour);
  // The underline appears only on hover or keyboard focus, and it is recorded along with its paint
  // so the drawn record matches what is on screen.
  if (r.hovered || r.focused) {
    // A one-wide line on a half coordinate fills one whole row. For example, a text bottom of 20.3
    // rounds to 20, so the line at 19.5 covers 19 to 20.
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
  // The ring sits one point outside the text's box and is clipped by the outer area rather than
  // the child area, so it is not cut off.
  if (r.focused) imgui186::paint_focus_ring(area, grow(text_rect, 1));
  record_widget(Role::link, text, r, disabled);
  return r;
}

}  // namespace

Response link_button(const Area& area, Rect rect, std::string_view text) {
  return link_button_response(area, rect, text);
}

}  // namespace vantorel::ui
