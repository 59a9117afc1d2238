#include "screen_table.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <limits>

namespace vantorel::testing {
namespace {

using ui::Paint;

constexpr float kTolerance = 0.02f;

bool near(float a, float b) { return std::fabs(a - b) <= kTolerance; }
bool near(ui::Rect a, ui::Rect b) { return near(a.x0, b.x0) && near(a.y0, b.y0) && near(a.x1, b.x1) && near(a.y1, b.y1); }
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
  return "?";
}
std::string describe(const ui::DrawnItem& d) {
  std::string out = std::string(kind_name(d.kind)) + " " + describe(d.rect) + " " + describe(d.colour);
  if (d.kind == Paint::text) {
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
  if (!d.cut) return d.shown == d.text;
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
  return prefix.size() < whole.size() && whole.starts_with(prefix);
}

}  // namespace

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
  e.size = 2.5f;
  return e;
}

void add_button(Table& table, ui::Rect rect, const std::string& caption, ui::Colour fill_colour,
                ui::Colour caption_colour) {
  constexpr float kButtonRadius = 7;
  table.push_back(rounded(fill(rect, fill_colour), kButtonRadius));
  if (fill_colour == ui::WHITE) table.push_back(rounded(outline(rect, ui::BUTTON_BORDER, 1), kButtonRadius));
  if (!caption.empty()) table.push_back(text(caption, rect, 13, true, caption_colour));
}

std::vector<std::string> compare_table(const ui::SemanticTree& frame, const Table& table) {
  std::vector<std::string> differences;
  for (const ui::DrawnItem& d : frame.drawn()) {
    if (d.kind == Paint::text && !drawn_as_recorded(d)) {
      differences.push_back("\"" + d.text + "\" drawn as \"" + d.shown + "\"" + (d.cut ? " (cut)" : ""));
    }
  }
  for (const Expect& e : table) {
    if (e.absent) {
      for (const ui::DrawnItem& d : frame.drawn()) {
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
