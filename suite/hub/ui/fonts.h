#pragma once
// The hub's two text faces on ImGui, which has no font families: every (size,
// face) pair the screens draw with is baked into the atlas once, at start.
//   regular: "Inter", then fall-back glyphs for characters Inter lacks;
//   bold ("Inter SemiBold"): Inter SemiBold, then Inter, then the fall-backs.
// Sizes are in points; the glyphs are rasterised at points x pixels-per-point
// so text stays sharp on scaled displays.
#include <imgui.h>

#include <memory>
#include <span>

namespace vantorel::ui {

// The sizes, in points, that the screens use with each face. The regular 13 is
// also the toolkit's default font (tooltips, progress-bar text).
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

// The font of a (size, face) pair. A size that was not baked gives the nearest
// baked size of that face. Before install_fonts: the atlas's default font
// (null for an empty atlas).
ImFont* font(float points, bool bold);

}  // namespace vantorel::ui
