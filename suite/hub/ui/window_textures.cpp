#include "ui/window_textures.h"

#include <GL/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "ui/fonts.h"

namespace vantorel::ui {
namespace {

// One sampler state for every texture the hub draws, the font atlas (which
// the back end leaves repeating at its edges) included: llvmpipe compiles a
// fragment program per sampler state, so a second one costs a second compile,
// some 45 ms, on a start with a cold shader cache. Applies to the bound texture.
void set_sampling() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void upload(GLuint name, int width, int height, std::span<const std::uint8_t> rgba) {
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, name);
  set_sampling();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

void upload(GLuint name, const Image& image) { upload(name, image.width, image.height, image.rgba); }

void sample_font_atlas_like_icons() {
  const auto name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(ImGui::GetIO().Fonts->TexID));
  if (name == 0) return;
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, name);
  set_sampling();
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

}  // namespace

WindowTextures::~WindowTextures() {
  if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
}

// A texture name for an image of this size (0 when the pixels do not fit it or GL has none).
WindowTextures::Name WindowTextures::new_texture(int width, int height, std::span<const std::uint8_t> rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return 0;
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name != 0) textures_.push_back(name);
  return name;
}

Texture WindowTextures::create_texture(std::string_view, int width, int height, std::span<const std::uint8_t> rgba) {
  const GLuint name = new_texture(width, height, rgba);
  if (name != 0) upload(name, width, height, rgba);
  return {name, name != 0 ? width : 0, name != 0 ? height : 0};
}

// Each 512 x 512 icon costs llvmpipe a few milliseconds to upload (page
// faults in the new texture): the first frame waits only for what it draws.
Texture WindowTextures::create_texture_later(std::string_view name, Image image) {
  if (!holding_back_) return create_texture(name, image.width, image.height, image.rgba);
  const GLuint id = new_texture(image.width, image.height, image.rgba);
  if (id == 0) return {};
  const Texture texture{id, image.width, image.height};
  later_.push_back({id, std::move(image)});
  return texture;
}

void WindowTextures::adopt_font_atlas() {
  sample_font_atlas_like_icons();
  // Uploaded: the atlas's pixels (some 8 MiB at scale 1) are of no further use here.
  ImGui::GetIO().Fonts->ClearTexData();
}

void WindowTextures::bake_noted_glyphs_into_atlas() {
  if (!bake_noted_glyphs()) return;
  ImGui_ImplOpenGL3_DestroyFontsTexture();
  ImGui_ImplOpenGL3_CreateFontsTexture();
  adopt_font_atlas();
}

void WindowTextures::upload_drawn(const ImDrawData& frame) {
  for (int l = 0; l < frame.CmdListsCount && !later_.empty(); ++l) {
    for (const ImDrawCmd& command : frame.CmdLists[l]->CmdBuffer) {
      const auto drawn = std::find_if(later_.begin(), later_.end(), [&](const LaterUpload& later) {
        return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(later.name)) == command.GetTexID();
      });
      if (drawn == later_.end()) continue;
      upload(drawn->name, drawn->image);
      later_.erase(drawn);
    }
  }
}

void WindowTextures::upload_held_back() {
  for (const LaterUpload& later : later_) upload(later.name, later.image);
  later_.clear();
  holding_back_ = false;
}

}  // namespace vantorel::ui
