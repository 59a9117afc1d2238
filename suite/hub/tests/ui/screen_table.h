#pragma once
// What a screen state should show, as one table: every text with its rect,
// size, face and colour, every fill, outline and line with its colour and
// width. compare_table holds the table against what the drawing kit recorded
// while painting the last frame (SemanticTree::drawn), so a wrong number,
// colour or face anywhere in a screen shows up as one named row.
#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/palette.h"
#include "ui/rect.h"
#include "ui/semantics.h"

namespace vantorel::testing {

struct Expect {
  ui::Paint kind = ui::Paint::text;
  std::string text;
  ui::Rect rect;                     // as DrawnItem::rect
  std::optional<ui::Colour> colour;  // none: the toolkit's own (a hint's colour)
  float size = 0;                    // text: points; outline and line: stroke width
  bool bold = false;
  // text: where its first line starts, and whether its end is cut.
  std::optional<float> top;
  std::optional<bool> cut;
  bool corner = false;  // only the rect's top-left corner counts (a text drawn in full from a point)
  std::optional<float> radius;  // fill and outline: the outer corners' radius, when the table states it
  bool absent = false;  // nothing of this kind may be drawn at the rect (colour and width, when given)
};

Expect text(std::string text, ui::Rect rect, float size, bool bold, std::optional<ui::Colour> colour);
// A text drawn in full from its top-left corner.
Expect text_at(std::string text, float x, float y, float size, bool bold, ui::Colour colour);
Expect fill(ui::Rect rect, ui::Colour colour);
Expect outline(ui::Rect rect, std::optional<ui::Colour> colour, float width);
Expect line(float x0, float y0, float x1, float y1, ui::Colour colour, float width = 1);
Expect spinner(ui::Rect rect, ui::Colour colour);
// The same shape with its corner radius stated.
Expect rounded(Expect shape, float radius);
// Nothing like `shape` is drawn at its rect (its width is not compared).
Expect absent(Expect shape);

using Table = std::vector<Expect>;

// A filled button: its fill, the 1-point border a white one has (both with
// corner radius 7), its caption (13 points, bold) when it has one.
void add_button(Table& table, ui::Rect rect, const std::string& caption, ui::Colour fill_colour,
                ui::Colour caption_colour);

// What any frame of any screen must keep, whatever its table says, one line
// per fault:
// - a text's drawn string keeps the cutting rule: an uncut text is drawn
//   whole, a cut one as a shorter prefix ending in "…";
// - a text fits the rect it was placed in (the glyphs measured as drawn),
//   unless it scrolls inside it (a field's text);
// - every colour is a palette colour or its 9 % hover tint, opaque or at the
//   toolkit's disabled fade: those of the kit's record, and those of every
//   vertex of `draw` (ImGui's own parts included), where anti-aliasing also
//   gives edges a fully transparent alpha.
std::vector<std::string> frame_faults(const ui::SemanticTree& frame, const ImDrawData* draw);

// One line per row of the table the frame does not show as stated, and one
// per fault of frame_faults (with the current context's last draw data).
std::vector<std::string> compare_table(const ui::SemanticTree& frame, const Table& table);

}  // namespace vantorel::testing

// Fails once per differing row, naming the state.
#define EXPECT_SHOWS(frame, table, state_name)                                            \
  for (const std::string& vantorel_difference : ::vantorel::testing::compare_table(frame, table)) \
  ADD_FAILURE() << (state_name) << ": " << vantorel_difference

// Fails once per fault of the current context's last frame, naming the state.
#define EXPECT_FRAME_KEEPS_THE_RULES(frame, state_name)                                                         \
  for (const std::string& vantorel_fault : ::vantorel::testing::frame_faults(frame, ImGui::GetDrawData())) \
  ADD_FAILURE() << (state_name) << ": " << vantorel_fault
