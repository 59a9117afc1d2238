/*
 * Exposes the embedded font data as byte spans over arrays that are linked in from generated build
 * data, and checks at compile time that the build produced exactly one icon per row of the program
 * table.
 */
#include "assets/gui_assets.h"

#include <cstddef>

namespace vantorel::assets {

extern const unsigned char font_inter_regular[];
extern const std::size_t font_inter_regular_size;
extern const unsigned char font_inter_semibold[];
extern const std::size_t font_inter_semibold_size;
extern const unsigned char font_fallback[];
extern const std::size_t font_fallback_size;

static_assert(VANTOREL_ICON_COUNT == program_count, "the build draws one icon per program table row");

std::span<const unsigned char> inter_regular() { return {font_inter_regular, font_inter_regular_size}; }
std::span<const unsigned char> inter_semibold() { return {font_inter_semibold, font_inter_semibold_size}; }
std::span<const unsigned char> fallback_font() { return {font_fallback, font_fallback_size}; }

}  // namespace vantorel::assets
