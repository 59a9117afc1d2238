#pragma once
// Text the screens draw can hold any character the service or the person
// brings (a catalog name, a typed login). The drawing kit hands every text it
// draws to note_drawn_text, so characters the font atlas lacks can be baked
// between frames instead of showing the fall-back glyph.
#include <string_view>

namespace vantorel::ui {

// Called by the drawing routines, on the UI thread, for every text they draw.
void note_drawn_text(std::string_view utf8);

}  // namespace vantorel::ui
