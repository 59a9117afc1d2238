#pragma once
// Text the screens draw can hold any character the service or the person
// brings (a catalog name, a typed login). The drawing kit hands every text it
// draws to note_drawn_text, so characters the font atlas lacks can be baked
// between frames instead of showing the fall-back glyph.
//
// The atlas starts with Latin-1, Cyrillic and the signs the hub's own texts
// use; a character outside them that Inter, Inter SemiBold or the fall-back
// font has is noted, and the next bake_noted_glyphs (fonts.h) builds the atlas
// again with it. Baking every character the fonts have instead would take some
// 115 MiB and 1.5 s for the hub's 25 (size, face) pairs.
#include <imgui.h>

#include <string_view>
#include <vector>

namespace vantorel::ui {

// Called by the drawing routines, on the UI thread, for every text they draw.
// Cheap for text already baked (one table look-up a character, none for ASCII).
void note_drawn_text(std::string_view utf8);

// Whether characters were noted that the atlas was built without.
bool glyphs_pending();

// The code points to bake (zero-terminated pairs of first and last, as ImGui
// takes them): the starting set and every character noted so far. Taking them
// clears glyphs_pending().
std::vector<ImWchar> take_glyph_ranges();

}  // namespace vantorel::ui
