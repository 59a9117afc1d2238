#include "ui/icons.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "assets/gui_assets.h"
#include "records/program_table.h"

namespace vantorel::ui {

std::optional<Image> decode_png(std::span<const unsigned char> png) {
  // stb_image also reads JPEG, BMP and more; the hub's icons are PNG only.
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < sizeof kSignature || std::memcmp(png.data(), kSignature, sizeof kSignature) != 0) {
    return std::nullopt;
  }
  if (png.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return image;
}

ProgramIcons load_program_icons(Toolkit& toolkit, std::span<const std::span<const unsigned char>> pngs) {
  ProgramIcons icons;
  const std::size_t rows = std::min(pngs.size(), program_table.size());
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string_view id = program_table[i].id;
    std::optional<Image> image = decode_png(pngs[i]);
    if (!image) continue;
    const Texture texture = toolkit.create_texture(id, image->width, image->height, image->rgba);
    if (texture.id == 0) continue;
    icons.insert_or_assign(std::string(id), texture);
  }
  return icons;
}

ProgramIcons load_program_icons(Toolkit& toolkit) { return load_program_icons(toolkit, assets::program_icon_pngs); }

}  // namespace vantorel::ui
