/*
 * Checks a recorded frame against a table of expected drawn items, and against rules that every
 * frame must keep. The builders (text, text_at, fill, outline, line, spinner, rounded, absent,
 * add_button) assemble rows. compare_table starts from frame_faults for the current ImGui draw
 * data. It then searches SemanticTree::drawn for an item each row matches, and reports the nearest
 * related item when none does. The describe overloads turn rows and items into the readable lines
 * returned.
 */
#include "screen_table.h"

#include "ui/kit_widgets.h"
#include "ui/outline.h"
#include "ui/pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <limits>

namespace vantorel::testing {
namespace {

using ui::Paint;

// Tolerance for every float comparison: 10.00 and 10.01 are near, 10.00 and 10.05 are not.
constexpr float kTolerance = 0.02f;

bool near(float a, float b) { return std::fabs(a - b) <= kTolerance; }
bool near(ui::Rect a, ui::Rect b) { return near(a.x0, b.x0) && near(a.y0, b.y0) && near(a.x1, b.x1) && near(a.y1, b.y1); }
// Sum of the four edge gaps, used only to rank near misses; (0,0)-(10,10) against (1,0)-(10,12)
// gives 1+0+0+2 = 3.
float distance(ui::Rect a, ui::Rect b) {
  return std::fabs(a.x0 - b.x0) + std::fabs(a.y0 - b.y0) + std::fabs(a.x1 - b.x1) + std::fabs(a.y1 - b.y1);
}

std::string describe(ui::Rect r) {
  char out[96];
  std::snprintf(out, sizeof out, "(%.2f, %.2f)-(%.2f, %.2f)", r.x0, r.y0, r.x1, r.y1);
  return out;
}
std::string describe(ui::Colour c) {
  char out[16];
  // A trailing "~" marks any alpha other than 255; the alpha value itself is not printed.
  std::snprintf(out, sizeof out, "#%02x%02x%02x%s", c.r, c.g, c.b, c.a == 255 ? "" : "~");
  return out;
}
const char* kind_name(Paint kind) {
  switch (kind) {
    case Paint::text: return "text";
    case Paint::fill: return "fill";
    case Paint::outline: return "outline";
    case Paint::line: return "line";
    case Paint::spinner: return "spinner";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}
std::string describe(const ui::DrawnItem& d) {
  std::string out = std::string(kind_name(d.kind)) + " " + describe(d.rect) + " " + describe(d.colour);
  if (d.kind == Paint::text) {
    // Text items lead with their quoted string and add size, face, the top of the first line, and
    // a cut mark.
    out = "\"" + d.text + "\" " + out + " " + std::to_string(d.size) + (d.bold ? " bold" : " regular") +
          " top " + std::to_string(d.box.y0) + (d.cut ? " cut" : "");
  } else {
    out += " width " + std::to_string(d.width) + " radius " + std::to_string(d.radius);
  }
  return out;
}
std::string describe(const Expect& e) {
  std::string out = std::string(kind_name(e.kind)) + " " + describe(e.rect) + " " +
                    (e.colour ? describe(*e.colour) : std::string("(toolkit colour)"));
  if (e.kind == Paint::text) {
    out = "\"" + e.text + "\" " + out + " " + std::to_string(e.size) + (e.bold ? " bold" : " regular");
  } else if (e.kind != Paint::fill) {
    out += " width " + std::to_string(e.size);
  }
  if (e.radius) out += " radius " + std::to_string(*e.radius);
  return out;
}

// Kind must agree, and radius only when the row states it. An absent row compares only its rect
// and optional colour. A corner row compares only x0 and y0. Text compares string, size, face, and
// top and cut when given. Other non-fill kinds compare size with the drawn width.
bool matches(const Expect& e, const ui::DrawnItem& d) {
  if (e.kind != d.kind) return false;
  if (e.radius && !near(*e.radius, d.radius)) return false;
  if (e.absent) return near(e.rect, d.rect) && (!e.colour || *e.colour == d.colour);
  if (e.corner ? !(near(e.rect.x0, d.rect.x0) && near(e.rect.y0, d.rect.y0)) : !near(e.rect, d.rect)) return false;
  if (e.colour && *e.colour != d.colour) return false;
  if (e.kind == Paint::text) {
    return d.text == e.text && near(d.size, e.size) && d.bold == e.bold && (!e.top || near(*e.top, d.box.y0)) &&
           (!e.cut || *e.cut == d.cut);
  }
  return e.kind == Paint::fill || near(e.size, d.width);
}

// Whether a text's drawn string keeps the cutting rule. Blanks and line
// breaks are left out: a wrapped text is drawn without the blanks it broke at.
bool drawn_as_recorded(const ui::DrawnItem& d) {
  // An uncut text must be shown exactly as recorded, blanks included.
  if (!d.cut) return d.shown == d.text;
  // The ellipsis is multi-byte UTF-8, so remove_suffix drops its full byte count.
  const std::string_view ellipsis = "…";
  std::string_view shown = d.shown;
  if (!shown.ends_with(ellipsis)) return false;
  shown.remove_suffix(ellipsis.size());
  auto squeeze = [](std::string_view s) {
    std::string out;
    for (const char c : s) {
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') out += c;
    }
    return out;
  };
  const std::string prefix = squeeze(shown), whole = squeeze(d.text);
  // Strictly shorter: "Vantorel…" for "Vantorel Paint" squeezes to "Vantorel", a prefix of
  // "VantorelPaint" (8 < 13). A cut that kept every character fails.
  return prefix.size() < whole.size() && whole.starts_with(prefix);
}

// Whether a text lies within its rect across: every pixel column its glyphs
// cover is one of the rect's, so a clip on the rect slices none of them.
bool fits(const ui::DrawnItem& d) {
  // Texts that scroll inside their rect, such as a field's, are exempt.
  if (d.scrolls) return true;
  const ImVec2 scale = ui::pixels::current().scale;
  // Only the horizontal spans are compared: y is pinned to 0..1, so both spans go through the same
  // pixel conversion at the current scale.
  const ui::pixels::PixelRect rect = ui::pixels::centres_inside(ui::Rect{d.rect.x0, 0, d.rect.x1, 1}, scale);
  return rect.holds(ui::pixels::centres_inside(ui::Rect{d.box.x0, 0, d.box.x1, 1}, scale));
}

// The colours a frame may draw: the palette and the hover tint of each.
const std::vector<ui::Colour>& allowed_colours() {
  // Built once, on the first call. It holds 32 entries: the 16 palette colours, each followed by
  // its hover fill.
  static const std::vector<ui::Colour> colours = [] {
    const ui::Colour palette[] = {ui::DARK_TEXT,      ui::MUTED_TEXT,      ui::ACCENT,          ui::LIGHT_TINT,
                                  ui::SUCCESS,        ui::SECONDARY_FILL,  ui::SELECTION_FILL,  ui::SEPARATOR,
                                  ui::FIELD_BORDER,   ui::BUTTON_BORDER,   ui::WINDOW_FILL,     ui::WHITE,
                                  ui::BRAND_TOP_LEFT, ui::BRAND_TOP_RIGHT, ui::BRAND_BOTTOM_LEFT, ui::BRAND_BOTTOM_RIGHT};
    std::vector<ui::Colour> out;
    for (const ui::Colour c : palette) {
      out.push_back(c);
      out.push_back(ui::hover_fill(c));
    }
    return out;
  }();
  return colours;
}

// The alpha of an opaque colour under the toolkit's disabled fade.
std::uint8_t faded_alpha() {
  // The alpha goes through ImGui's own float-to-packed conversion, so it rounds as the toolkit
  // does. This needs a current ImGui context.
  const ImVec4 faded(1, 1, 1, ImGui::GetStyle().DisabledAlpha);
  return static_cast<std::uint8_t>(ImGui::ColorConvertFloat4ToU32(faded) >> IM_COL32_A_SHIFT);
}

// Whether `c` is an allowed colour, opaque or faded (or, for a vertex, the
// transparent edge of an anti-aliased shape).
bool allowed(ui::Colour c, bool vertex) {
  // Alpha must be exactly 255, the faded value, or 0 for a vertex. The RGB is then looked up with
  // alpha forced to 255.
  const bool alpha_ok = c.a == 255 || c.a == faded_alpha() || (vertex && c.a == 0);
  const ui::Colour opaque{c.r, c.g, c.b, 255};
  return alpha_ok && std::find(allowed_colours().begin(), allowed_colours().end(), opaque) != allowed_colours().end();
}

}  // namespace

// Each drawn item can add up to three faults. A null draw skips the vertex pass.
std::vector<std::string> frame_faults(const ui::SemanticTree& frame, const ImDrawData* draw) {
  std::vector<std::string> faults;
  for (const ui::DrawnItem& d : frame.drawn()) {
    if (d.kind == Paint::text && !drawn_as_recorded(d)) {
      faults.push_back("\"" + d.text + "\" drawn as \"" + d.shown + "\"" + (d.cut ? " (cut)" : ""));
    }
    if (d.kind == Paint::text && !fits(d)) {
      faults.push_back("\"" + d.shown + "\" drawn " + describe(d.box) + ", past its rect " + describe(d.rect) +
                       (d.cut ? " though cut" : " and not cut"));
    }
    if (!allowed(d.colour, false)) faults.push_back("colour outside the palette: " + describe(d));
  }
  if (draw != nullptr) {
    std::vector<ImU32> seen;
    for (int l = 0; l < draw->CmdListsCount; ++l) {
      const ImDrawList& list = *draw->CmdLists[l];
      for (const ImDrawVert& v : list.VtxBuffer) {
        const ui::Colour colour = ui::colour_of(v.col);
        // seen holds packed colours already reported, so a stray colour shared by many vertices
        // gives one line, at its first position.
        if (allowed(colour, true) || std::find(seen.begin(), seen.end(), v.col) != seen.end()) continue;
        seen.push_back(v.col);
        char where[64];
        std::snprintf(where, sizeof where, " at (%.2f, %.2f)", v.pos.x, v.pos.y);
        faults.push_back("vertex colour outside the palette: " + describe(colour) + " alpha " +
                         std::to_string(colour.a) + where + " in " +
                         (list._OwnerName != nullptr ? list._OwnerName : "a draw list"));
      }
    }
  }
  return faults;
}

Expect text(std::string text, ui::Rect rect, float size, bool bold, std::optional<ui::Colour> colour) {
  Expect e;
  e.kind = Paint::text;
  e.text = std::move(text);
  e.rect = rect;
  e.size = size;
  e.bold = bold;
  e.colour = colour;
  return e;
}

Expect text_at(std::string text, float x, float y, float size, bool bold, ui::Colour colour) {
  // A zero-size rect at the point; with corner set, only its top-left is compared.
  Expect e = vantorel::testing::text(std::move(text), ui::Rect{x, y, x, y}, size, bold, colour);
  e.corner = true;
  return e;
}

Expect fill(ui::Rect rect, ui::Colour colour) {
  Expect e;
  e.kind = Paint::fill;
  e.rect = rect;
  e.colour = colour;
  return e;
}

Expect outline(ui::Rect rect, std::optional<ui::Colour> colour, float width) {
  // Starts from a fill, then replaces the colour, so an outline may leave it to the toolkit.
  Expect e = fill(rect, ui::Colour{});
  e.colour = colour;
  e.kind = Paint::outline;
  e.size = width;
  return e;
}

Expect line(float x0, float y0, float x1, float y1, ui::Colour colour, float width) {
  Expect e = fill(ui::Rect{x0, y0, x1, y1}, colour);
  e.kind = Paint::line;
  e.size = width;
  return e;
}

Expect rounded(Expect shape, float radius) {
  shape.radius = radius;
  return shape;
}

Expect absent(Expect shape) {
  shape.absent = true;
  return shape;
}

Expect spinner(ui::Rect rect, ui::Colour colour) {
  Expect e = fill(rect, colour);
  e.kind = Paint::spinner;
  // Fixed stroke width compared against the spinner's drawn width.
  e.size = 2.5f;
  return e;
}

void add_button(Table& table, ui::Rect rect, const std::string& caption, ui::Colour fill_colour,
                ui::Colour caption_colour) {
  constexpr float kButtonRadius = 7;
  table.push_back(rounded(fill(rect, fill_colour), kButtonRadius));
  // Only white buttons get the border row, and an empty caption adds no text row.
  if (fill_colour == ui::WHITE) table.push_back(rounded(outline(rect, ui::BUTTON_BORDER, 1), kButtonRadius));
  if (!caption.empty()) table.push_back(text(caption, rect, 13, true, caption_colour));
}

std::vector<std::string> compare_table(const ui::SemanticTree& frame, const Table& table) {
  // Frame faults come first in the result, taken from the current context's last draw data.
  std::vector<std::string> differences = frame_faults(frame, ImGui::GetDrawData());
  for (const Expect& e : table) {
    if (e.absent) {
      for (const ui::DrawnItem& d : frame.drawn()) {
        // An absent row reports every drawn item it matches, one line each.
        if (matches(e, d)) differences.push_back("expected nothing like " + describe(e) + "; drawn " + describe(d));
      }
      continue;
    }
    const ui::DrawnItem* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    bool found = false;
    for (const ui::DrawnItem& d : frame.drawn()) {
      if (matches(e, d)) {
        found = true;
        break;
      }
      // The closest candidate: the same text, or the same kind and colour.
      const bool related = d.kind == e.kind && (e.kind == Paint::text ? d.text == e.text : (!e.colour || d.colour == *e.colour));
      // Strict less-than keeps the first of equally distant candidates.
      if (related && distance(d.rect, e.rect) < best) {
        best = distance(d.rect, e.rect);
        nearest = &d;
      }
    }
    if (found) continue;
    differences.push_back("expected " + describe(e) +
                          (nearest ? "; nearest drawn " + describe(*nearest) : std::string("; nothing like it drawn")));
  }
  return differences;
}

}  // namespace vantorel::testing
