#pragma once
// Program icons: embedded PNG files turned into RGBA images and textures.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "main/toolkit.h"

namespace vantorel::ui {

// Straight (not premultiplied) RGBA, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// The PNG's pixels at its own size; none when the data is not a PNG that decodes.
std::optional<Image> decode_png(std::span<const unsigned char> png);

// One texture per program table row whose icon decodes, named and keyed by the
// program id, in table order. A row whose icon does not decode (or whose
// texture cannot be made) has no entry; its rows are then drawn without image.
ProgramIcons load_program_icons(Toolkit& toolkit);

// The same, over given PNGs in table order (tests hand in broken ones).
ProgramIcons load_program_icons(Toolkit& toolkit, std::span<const std::span<const unsigned char>> pngs);

}  // namespace vantorel::ui
