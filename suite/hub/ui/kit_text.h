#pragma once
// The kit's labels: one line cut with an ellipsis, wrapped text, headings
// and notices, each recorded as a node screens and tests can find.
#include <string_view>

#include "ui/kit_area.h"
#include "ui/kit_response.h"
#include "ui/palette.h"
#include "ui/type_scale.h"

namespace vantorel::ui {

// One line of text, cut with an ellipsis when it does not fit.
Response text_in_rect(const Area& area, Rect rect, std::string_view text, TextSize size, bool bold, Colour colour);
// Regular text wrapped at the rect's width, centred in the rect when it fits;
// a text taller than the rect starts at its top and its last shown line ends
// in an ellipsis, the whole text kept in the node and shown on hover.
Response wrapped_text_in_rect(const Area& area, Rect rect, std::string_view text, TextSize size, Colour colour);
// A bold one-line label that assistive technology reads as a heading.
void heading(const Area& area, Rect rect, std::string_view text, TextSize size, Colour colour);
// A message at 13 pt: ACCENT for errors (assertive), SUCCESS otherwise (polite).
void notice_text(const Area& area, Rect rect, std::string_view text, bool error);

}  // namespace vantorel::ui
