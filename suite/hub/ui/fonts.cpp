#include "ui/fonts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "assets/gui_assets.h"
#include "ui/glyphs.h"
#include "ui/style.h"
#include "ui/type_scale.h"

namespace vantorel::ui {
namespace {

// The type scale's sizes of one face, smallest first: what the atlas bakes.
constexpr std::size_t face_size_count(bool bold) {
  std::size_t n = 0;
  for (const TypeStep& step : type_scale) n += (bold ? step.bold : step.regular) ? 1 : 0;
  return n;
}
template <bool Bold>
constexpr std::array<float, face_size_count(Bold)> face_sizes() {
  std::array<float, face_size_count(Bold)> sizes{};
  std::size_t i = 0;
  for (const TypeStep& step : type_scale) {
    if (Bold ? step.bold : step.regular) sizes[i++] = step.points;
  }
  return sizes;
}
constexpr auto kRegular = face_sizes<false>();
constexpr auto kBold = face_sizes<true>();
constexpr float kDefaultSize = text_size::body;

std::atomic<std::size_t> unbaked_requests{0};

// A (size, face) pair off the scale is a mistake in the calling code: say so
// once per pair, count it for the tests, and stop a debug build.
void report_unbaked(float points, bool bold) {
  unbaked_requests.fetch_add(1, std::memory_order_relaxed);
  static std::mutex reported_lock;
  static std::vector<std::pair<float, bool>> reported;
  {
    const std::lock_guard<std::mutex> lock(reported_lock);
    if (std::find(reported.begin(), reported.end(), std::pair(points, bold)) != reported.end()) return;
    reported.emplace_back(points, bold);
  }
  std::fprintf(stderr, "vantorel: %g pt %s is not baked; the nearest baked size is drawn\n", points,
               bold ? "bold" : "regular");
  assert(!"text size not baked in this face");
}

ImFontConfig config(std::span<const unsigned char> data, float pixels, bool merge, const char* name,
                    const ImWchar* ranges) {
  ImFontConfig c;
  c.FontData = const_cast<unsigned char*>(data.data());
  c.FontDataSize = static_cast<int>(data.size());
  // The atlas copies data it does not own, once per size and face (some
  // 30 MiB here). Marked as owned it takes the static data as it is;
  // release_font_data() takes it back before the atlas could free it.
  c.FontDataOwnedByAtlas = true;
  c.SizePixels = pixels;
  c.GlyphRanges = ranges;
  c.MergeMode = merge;
  // Glyphs sit on whole pixels, so oversampling (for sub-pixel positions)
  // would only make the atlas bigger and slower to build.
  c.OversampleH = 1;
  c.OversampleV = 1;
  c.PixelSnapH = true;
  std::snprintf(c.Name, sizeof c.Name, "%s", name);
  return c;
}

// Hands the static font files back: after this the atlas neither reads nor frees them.
void release_font_data(ImFontAtlas& atlas) {
  for (ImFontConfig& c : atlas.ConfigData) {
    c.FontData = nullptr;
    c.FontDataSize = 0;
    c.FontDataOwnedByAtlas = false;
  }
}

ImFont* add_pair(ImFontAtlas& atlas, float points, float pixels_per_point, bool bold, const ImWchar* ranges) {
  const float pixels = points * pixels_per_point;
  char name[40];
  std::snprintf(name, sizeof name, "%s, %gpt", bold ? "Inter SemiBold" : "Inter", points);
  ImFontConfig first = config(bold ? assets::inter_semibold() : assets::inter_regular(), pixels, false, name, ranges);
  ImFont* f = atlas.AddFont(&first);
  if (bold) {
    ImFontConfig regular = config(assets::inter_regular(), pixels, true, name, ranges);
    atlas.AddFont(&regular);
  }
  ImFontConfig fallback = config(assets::fallback_font(), pixels, true, name, ranges);
  atlas.AddFont(&fallback);
  return f;
}

}  // namespace

std::span<const float> regular_font_sizes() { return kRegular; }
std::span<const float> bold_font_sizes() { return kBold; }

namespace {

float valid_scale(float pixels_per_point) { return pixels_per_point > 0 ? pixels_per_point : 1; }

void build_atlas(ImFontAtlas& atlas, float pixels_per_point) {
  atlas.Clear();
  // The atlas keeps ImGui's power-of-two height, as the icons (512 x 512) have:
  // llvmpipe compiles a fragment program per kind of texture, and a second kind
  // costs a second compile, some 45 ms, on a start with a cold shader cache.
  // The price is the texture's unused rows.
  // Every character noted so far (glyphs.h), so that no atlas built later lacks one.
  const std::vector<ImWchar> ranges = take_glyph_ranges();
  for (float size : kRegular) add_pair(atlas, size, pixels_per_point, false, ranges.data());
  for (float size : kBold) add_pair(atlas, size, pixels_per_point, true, ranges.data());
  atlas.Build();
  // The baked glyphs are all the atlas needs from now on. The fonts are then
  // known by their place: the regular sizes first, then the bold ones (font()).
  release_font_data(atlas);
  atlas.ClearInputData();
}

// Whether the atlas already holds every (size, face) pair baked at this scale,
// in install order (the names went with the input data; the sizes stay).
bool holds_fonts_for(const ImFontAtlas& atlas, float pixels_per_point) {
  if (!atlas.IsBuilt() || static_cast<std::size_t>(atlas.Fonts.Size) != kRegular.size() + kBold.size()) return false;
  int i = 0;
  for (std::span<const float> sizes : {std::span<const float>(kRegular), std::span<const float>(kBold)}) {
    for (float size : sizes) {
      if (atlas.Fonts[i++]->FontSize != size * pixels_per_point) return false;
    }
  }
  return true;
}

void use_fonts(ImGuiIO& io, float pixels_per_point) {
  const auto default_index = std::find(kRegular.begin(), kRegular.end(), kDefaultSize) - kRegular.begin();
  io.FontDefault = io.Fonts->Fonts[static_cast<int>(default_index)];
  // Glyphs are baked in pixels; the UI works in points.
  io.FontGlobalScale = 1.0f / pixels_per_point;
}

}  // namespace

void install_fonts(float pixels_per_point) {
  pixels_per_point = valid_scale(pixels_per_point);
  ImGuiIO& io = ImGui::GetIO();
  if (!holds_fonts_for(*io.Fonts, pixels_per_point) || glyphs_pending()) build_atlas(*io.Fonts, pixels_per_point);
  use_fonts(io, pixels_per_point);
  apply_style(ImGui::GetStyle());
}

bool bake_noted_glyphs() {
  if (!glyphs_pending()) return false;
  ImGuiIO& io = ImGui::GetIO();
  const float pixels_per_point = valid_scale(1.0f / io.FontGlobalScale);
  // Not an atlas of the hub's fonts (before install_fonts): nothing to add
  // to, and nothing owed (install_fonts bakes every character noted so far).
  if (!holds_fonts_for(*io.Fonts, pixels_per_point)) {
    take_glyph_ranges();
    return false;
  }
  build_atlas(*io.Fonts, pixels_per_point);
  use_fonts(io, pixels_per_point);
  return true;
}

std::unique_ptr<ImFontAtlas> bake_fonts(float pixels_per_point) {
  auto atlas = std::make_unique<ImFontAtlas>();
  build_atlas(*atlas, valid_scale(pixels_per_point));
  // The OpenGL back end uploads RGBA; converting here keeps that off the
  // first frame (the atlas caches the converted pixels).
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
  return atlas;
}

ImFont* font(float points, bool bold) {
  const ImGuiIO& io = ImGui::GetIO();
  const ImVector<ImFont*>& fonts = io.Fonts->Fonts;
  const std::size_t installed = kRegular.size() + kBold.size();
  if (static_cast<std::size_t>(fonts.Size) != installed) {
    return io.FontDefault != nullptr ? io.FontDefault : (fonts.empty() ? nullptr : fonts[0]);
  }
  const float pixels = points / io.FontGlobalScale;
  const std::size_t first = bold ? kRegular.size() : 0;
  const std::size_t last = bold ? installed : kRegular.size();
  ImFont* best = nullptr;
  float best_distance = 0;
  for (std::size_t i = first; i < last; ++i) {
    const float distance = std::fabs(fonts[static_cast<int>(i)]->FontSize - pixels);
    if (best == nullptr || distance < best_distance) {
      best = fonts[static_cast<int>(i)];
      best_distance = distance;
    }
  }
  if (!baked_in(points, bold)) report_unbaked(points, bold);
  return best;
}

std::size_t unbaked_font_requests() { return unbaked_requests.load(std::memory_order_relaxed); }

}  // namespace vantorel::ui
