#pragma once
// Data the window embeds: the two Inter cuts, a fall-back font for characters
// Inter lacks, and the program icons (512 x 512 RGBA PNG, one per row of the
// program table, in table order).
#include <array>
#include <span>

#include "records/program_table.h"

namespace vantorel::assets {

// Inter, weight 400 ("Inter") and weight 600 ("Inter SemiBold"), OpenType files.
std::span<const unsigned char> inter_regular();
std::span<const unsigned char> inter_semibold();
// A wide-coverage font whose glyphs stand in where Inter has none.
std::span<const unsigned char> fallback_font();

// The program icons are square images this many texels a side. Their rounded
// square stops `program_icon_margin` texels short of every border, and the
// texels between are transparent: a filtered icon drawn at an angle then
// blends into what lies behind along its straight edges as along its corners,
// where an image opaque to its border is cut into steps by the rasteriser.
// Whoever paints an icon grows its quad by the margin, so that the square
// itself fills the rectangle it is given.
inline constexpr int program_icon_size = 512;
inline constexpr int program_icon_margin = 4;

// The program icons in program-table order; the window icon is the first one.
extern const std::array<std::span<const unsigned char>, program_count> program_icon_pngs;

}  // namespace vantorel::assets
