#include "ui/icons.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>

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

IconBatch::IconBatch(std::span<const std::span<const unsigned char>> pngs) {
  for (const auto& png : pngs) {
    auto decode = [png] { return decode_png(png); };
    try {
      pending_.push_back(std::async(std::launch::async, decode).share());
    } catch (const std::system_error&) {
      // No thread to spare: decode when the image is asked for.
      pending_.push_back(std::async(std::launch::deferred, decode).share());
    }
  }
}

const std::optional<Image>& IconBatch::image(std::size_t i) const { return pending_.at(i).get(); }

IconBatch& program_icon_images() {
  static IconBatch batch(assets::program_icon_pngs);
  return batch;
}

ProgramIcons load_program_icons(TextureMaker& textures, IconBatch& images) {
  ProgramIcons icons;
  const std::size_t rows = std::min(images.size(), program_table.size());
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string_view id = program_table[i].id;
    const std::optional<Image>& image = images.image(i);
    if (!image) continue;
    const Texture texture = textures.create_texture(id, image->width, image->height, image->rgba);
    if (texture.id == 0) continue;
    icons.insert_or_assign(std::string(id), texture);
  }
  images.release();
  return icons;
}

}  // namespace vantorel::ui
