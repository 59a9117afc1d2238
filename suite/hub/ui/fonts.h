#pragma once
// The hub's two text faces on ImGui, which has no font families: every (size,
// face) pair the screens draw with is baked into the atlas once, at start.
//   regular: "Inter", then fall-back glyphs for characters Inter lacks;
//   bold ("Inter SemiBold"): Inter SemiBold, then Inter, then the fall-backs.
// Sizes are in points; the glyphs are rasterised at points x pixels-per-point
// so text stays sharp on scaled displays.
#include <imgui.h>

#include <cstddef>
#include <memory>
#include <span>

namespace vantorel::ui {

// The sizes, in points, baked for each face: the type scale's (type_scale.h).
// The regular 13 is also the toolkit's default font (tooltips, progress-bar text).
std::span<const float> regular_font_sizes();
std::span<const float> bold_font_sizes();

// Installs the fonts into the current ImGui context's atlas (replacing what it
// held), builds the atlas and applies the hub's style (see style.h).
// pixels_per_point: the window's content scale (1 in tests). An atlas that
// bake_fonts made for the same scale is taken as it is, not built again.
void install_fonts(float pixels_per_point);

// Bakes the fonts install_fonts would, RGBA pixels included, into an atlas of
// their own, so that the work can run on a worker thread while the window
// opens; the atlas is then handed to ImGui::CreateContext. ImGui counts every
// allocation on the current context: no context may exist while this runs.
std::unique_ptr<ImFontAtlas> bake_fonts(float pixels_per_point);

// Builds the current context's atlas again when note_drawn_text (glyphs.h)
// noted characters it lacks, so that the next frame draws them. Between frames
// only (a frame locks the atlas). True when it did: the renderer must then
// upload the atlas's texture again, and ImFont pointers taken before are gone
// (font() gives the new ones). An atlas of other fonts is left as it is.
bool bake_noted_glyphs();

// The font of a (size, face) pair. A pair that is not baked is a mistake: it
// is reported on standard error (once per pair), counted, stops a debug build,
// and otherwise gives the nearest baked size of that face. Before
// install_fonts: the atlas's default font (null for an empty atlas).
ImFont* font(float points, bool bold);

// How many times font() was asked for a pair that is not baked.
std::size_t unbaked_font_requests();

}  // namespace vantorel::ui
