#pragma once
// The kit's labels: one line cut with an ellipsis, wrapped text, headings
// and notices, each recorded as a node screens and tests can find.
#include <string_view>

#include "ui/kit_area.h"
#include "ui/kit_response.h"
#include "ui/palette.h"
#include "ui/type_scale.h"

namespace vantorel::ui {

enum class Face { regular, bold };

// How a text is set: a step of the type scale, a face, a colour.
struct TextStyle {
  TextSize size;
  Face face = Face::regular;
  Colour colour = DARK_TEXT;
};

// What a notice tells: a failure (ACCENT, read out at once) or a success.
enum class Tone { success, error };

// One line of text, cut with an ellipsis when it does not fit.
Response text_in_rect(const Area& area, Rect rect, std::string_view text, TextStyle style);
// Text wrapped at the rect's width, centred in the rect when it fits;
// a text taller than the rect starts at its top and its last shown line ends
// in an ellipsis, the whole text kept in the node and shown on hover.
Response wrapped_text_in_rect(const Area& area, Rect rect, std::string_view text, TextStyle style);
// A one-line label (cut like text_in_rect) that assistive technology reads
// as a heading.
Response heading(const Area& area, Rect rect, std::string_view text, TextStyle style);
// A wrapped message at 13 pt: ACCENT for errors (assertive), SUCCESS
// otherwise (polite).
Response notice_text(const Area& area, Rect rect, std::string_view text, Tone tone);

}  // namespace vantorel::ui
