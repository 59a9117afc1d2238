#pragma once
// Program icons: embedded PNG files turned into RGBA images and textures.
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "main/textures.h"

namespace vantorel::ui {

// Straight (not premultiplied) RGBA, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// The PNG's pixels at its own size; none when the data is not a PNG that decodes.
std::optional<Image> decode_png(std::span<const unsigned char> png);

// Makes textures from RGBA images (the window's OpenGL context; a recorder in tests).
class TextureMaker {
 public:
  virtual ~TextureMaker() = default;
  // Straight RGBA, rows top to bottom; linear filtering, clamped edges, no
  // mipmaps. The name is for debugging tools. Id 0 when it cannot be made.
  // Textures live until the window closes.
  virtual Texture create_texture(std::string_view name, int width, int height,
                                 std::span<const std::uint8_t> rgba) = 0;
  // The same for a texture that the first frame does not draw: the window
  // keeps the image (moved, not copied) and uploads it once that frame is on
  // the screen. The handle is good at once.
  virtual Texture create_texture_later(std::string_view name, Image image) {
    return create_texture(name, image.width, image.height, image.rgba);
  }
};

// PNGs decoded on worker threads from construction on, so that decoding
// overlaps the window system's start-up.
class IconBatch {
 public:
  explicit IconBatch(std::span<const std::span<const unsigned char>> pngs);
  std::size_t size() const { return size_; }
  // PNG i's image, decoded on this thread when no decoder has finished it;
  // none when it does not decode.
  const std::optional<Image>& image(std::size_t i) const;
  // The same image moved out of the batch (image(i) is empty afterwards).
  std::optional<Image> take(std::size_t i);
  // Frees the images once they have become textures (size() is then 0).
  void release();

 private:
  struct Queue;
  std::shared_ptr<Queue> queue_;
  std::size_t size_ = 0;
  std::vector<std::future<void>> workers_;  // waited for when the batch goes
};

// The embedded program icons (program-table order), decoding from the first call on.
IconBatch& program_icon_images();

// One texture per program table row whose icon decodes, named and keyed by the
// program id, in table order. A row whose icon does not decode (or whose
// texture cannot be made) has no entry; its rows are then drawn without image.
// Only the brand icons (brand_icons.h) are uploaded at once: the first frame
// is always the sign-in screen, which draws no other. The batch's images are
// released afterwards.
ProgramIcons load_program_icons(TextureMaker& textures, IconBatch& images = program_icon_images());

}  // namespace vantorel::ui
