#include "ui/kit_text.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ui/glyphs.h"
#include "ui/kit_parts.h"

namespace vantorel::ui {

using namespace parts;

namespace {

// One line of text in `rect`, vertically centred, cut with an ellipsis. A
// text that holds a line break shows its first line, cut after it. The kit
// cuts the text itself rather than leaving it to ImGui, so the record holds
// what was drawn.
void draw_label_text(const Area& area, Rect rect, std::string_view text, float size, bool bold, Colour colour) {
  note_drawn_text(text);
  ImFont* face = font(size, bold);
  const std::string_view first_line = text.substr(0, text.find_first_of("\r\n"));
  const Shown shown = first_line.size() < text.size()
                          ? Shown{with_ellipsis(face, size, std::string(first_line), rect.width()), true}
                          : fit_line(face, size, text, rect.width());
  const Area child = child_ui_at(area, rect);
  const Clip clip(child);
  const std::string& drawn = shown.text;
  const ImVec2 extent = face->CalcTextSizeA(size, FLT_MAX, 0, begin_of(drawn), end_of(drawn));
  const float y = std::round(rect.y0 + (rect.height() - extent.y) / 2);
  window()->DrawList->AddText(face, size, ImVec2(rect.x0, y), colour.packed(), begin_of(drawn), end_of(drawn));
  record_text(text, shown, rect, Rect::from_size(rect.x0, y, extent.x, extent.y), size, bold, colour.packed());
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

}  // namespace

namespace parts {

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

Shown fit_line(ImFont* face, float size, std::string_view text, float width) {
  if (face->CalcTextSizeA(size, FLT_MAX, 0, begin_of(text), end_of(text)).x <= width) return Shown::whole(text);
  return {with_ellipsis(face, size, std::string(text), width), true};
}

}  // namespace parts

Response text_in_rect(const Area& area, Rect rect, std::string_view text, TextStyle style) {
  draw_label_text(area, rect, text, style.size, style.face == Face::bold, style.colour);
  return label_response(area, rect, Role::label, text);
}

Response wrapped_text_in_rect(const Area& area, Rect rect, std::string_view text, TextStyle style) {
  note_drawn_text(text);
  const TextSize size = style.size;
  const bool bold = style.face == Face::bold;
  const Colour colour = style.colour;
  bool cut = false;
  {
    const Area child = child_ui_at(area, rect);
    const Clip clip(child);
    ImFont* face = font(size, bold);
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
    std::string shown;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      window()->DrawList->AddText(face, size, ImVec2(rect.x0, top + size * static_cast<float>(i)), colour.packed(),
                                  line.data(), line.data() + line.size());
      widest = std::max(widest, face->CalcTextSizeA(size, FLT_MAX, 0, line.data(), line.data() + line.size()).x);
      shown += (i == 0 ? "" : "\n") + line;
    }
    // Wrapped lines lose the blanks they broke at: the record keeps the text
    // itself unless its end was cut.
    record_text(text, {cut ? shown : std::string(text), cut}, rect, Rect{rect.x0, top, rect.x0 + widest, top + height},
                size, bold, colour.packed());
  }
  const Response r = label_response(area, rect, Role::label, text);
  if (cut) hover_text(r, text);
  return r;
}

Response heading(const Area& area, Rect rect, std::string_view text, TextStyle style) {
  draw_label_text(area, rect, text, style.size, style.face == Face::bold, style.colour);
  return label_response(area, rect, Role::heading, text);
}

Response notice_text(const Area& area, Rect rect, std::string_view text, Tone tone) {
  const bool error = tone == Tone::error;
  const Response r = wrapped_text_in_rect(area, rect, text, {text_size::body, Face::regular, error ? ACCENT : SUCCESS});
  mark_live_region(r, error ? Urgency::assertive : Urgency::polite);
  return r;
}

}  // namespace vantorel::ui
