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

// The program icons in program-table order; the window icon is the first one.
extern const std::array<std::span<const unsigned char>, program_count> program_icon_pngs;

}  // namespace vantorel::assets
