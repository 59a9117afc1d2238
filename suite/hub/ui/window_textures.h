#pragma once
// The window's textures: the program icons (those the first frame does not
// draw are uploaded once it is on the screen), the font atlas's texture and
// its upload again when new glyphs are baked, and the one sampler state they
// all share. The window's OpenGL context must be current for the whole life
// of this object; it deletes every texture it made when it goes.
#include <vector>

#include "ui/icons.h"

struct ImDrawData;

namespace vantorel::ui {

class WindowTextures final : public TextureMaker {
 public:
  WindowTextures() = default;
  ~WindowTextures() override;
  WindowTextures(const WindowTextures&) = delete;
  WindowTextures& operator=(const WindowTextures&) = delete;

  Texture create_texture(std::string_view name, int width, int height,
                         std::span<const std::uint8_t> rgba) override;
  // Held back until upload_held_back while the first frame is not yet drawn.
  Texture create_texture_later(std::string_view name, Image image) override;

  // Once the renderer has made the font atlas's texture (its first new
  // frame): the atlas samples like the icons and its CPU copy is freed.
  void adopt_font_atlas();
  // Before the renderer's new frame of any later frame: characters the last
  // frame drew without their glyphs are baked and the atlas uploaded again.
  void bake_noted_glyphs_into_atlas();
  // A held-back texture that this frame draws after all (a stored login
  // whose refresh came back before the first frame) is uploaded now.
  void upload_drawn(const ImDrawData& frame);
  // Once the first frame is on the screen: every held-back texture goes up,
  // and from then on every texture is uploaded when it is made.
  void upload_held_back();

 private:
  using Name = unsigned int;  // an OpenGL texture name
  // An icon's texture named before the first frame, its pixels uploaded after it.
  struct LaterUpload {
    Name name;
    Image image;
  };

  Name new_texture(int width, int height, std::span<const std::uint8_t> rgba);

  std::vector<Name> textures_;
  std::vector<LaterUpload> later_;
  bool holding_back_ = true;
};

}  // namespace vantorel::ui
