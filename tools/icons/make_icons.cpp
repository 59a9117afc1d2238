// Build-time tool: draws the program icons from the program table. For every
// row, in table order, it writes OUTPUT_DIR/icon-NN.png: a 512 x 512 RGBA image
// of a rounded square in the program's accent colour (transparent outside and
// in a margin along the border, with anti-aliased edges) carrying the
// program's monogram in white.
#include <stb_image_write.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "assets/gui_assets.h"
#include "common/whole_file.h"
#include "records/program_table.h"

namespace {

constexpr int kSize = vantorel::assets::program_icon_size;
constexpr int kMargin = vantorel::assets::program_icon_margin;
// The rounded square inside the margin. The measures below are those of a
// square of 512, scaled to it, so that the icon looks the same at any margin.
constexpr float kSquare = kSize - 2 * kMargin;
constexpr float kUnit = kSquare / 512.0f;
constexpr float kRadius = 116.0f * kUnit;     // corner radius of the square
constexpr float kCapHeight = 190.0f * kUnit;  // height of the monogram's capital letters
constexpr float kShade = 0.10f;               // the fill is lighter at the top, darker at the bottom
// Width of the square's edge, from transparent to opaque, in texels. The
// brand panels draw the icons at about a third of their size and turned: a
// ramp of two texels is then about one pixel, and an icon drawn upright at up
// to a third of its size still has whole pixels on either side of its edge.
constexpr float kEdge = 2.0f;

struct Rgb {
  float r, g, b;
};

Rgb rgb_of(std::uint32_t accent) {
  return {static_cast<float>((accent >> 16) & 0xff), static_cast<float>((accent >> 8) & 0xff),
          static_cast<float>(accent & 0xff)};
}

Rgb mix(Rgb a, Rgb b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Coverage of the pixel centred at (x, y) by the rounded square: the signed
// distance to its edge turned into a ramp kEdge wide, centred on the edge.
float square_coverage(float x, float y) {
  const float centre = kSize / 2.0f;
  const float qx = std::fabs(x - centre) - (kSquare / 2 - kRadius);
  const float qy = std::fabs(y - centre) - (kSquare / 2 - kRadius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  const float inside = std::min(std::max(qx, qy), 0.0f);
  const float distance = outside + inside - kRadius;
  return std::clamp(0.5f - distance / kEdge, 0.0f, 1.0f);
}

// Rasterises the monogram into a coverage mask of kSize x kSize, centred on
// its ink box horizontally and on the capital height vertically.
std::vector<float> monogram_mask(const stbtt_fontinfo& font, std::string_view text) {
  std::vector<float> mask(kSize * kSize, 0.0f);
  // The monograms are one or two Latin letters (ASCII).
  const std::vector<int> cps(text.begin(), text.end());
  if (cps.empty()) return mask;

  int x0, y0, x1, y1;
  const int h_glyph = stbtt_FindGlyphIndex(&font, 'H');
  stbtt_GetGlyphBox(&font, h_glyph, &x0, &y0, &x1, &y1);
  const float scale = kCapHeight / static_cast<float>(y1);

  // Pen positions in font units, then the ink extent in pixels.
  std::vector<float> pen(cps.size());
  float x = 0;
  float ink_left = 1e9f, ink_right = -1e9f;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    pen[i] = x;
    int advance, bearing;
    stbtt_GetCodepointHMetrics(&font, cps[i], &advance, &bearing);
    int bx0, by0, bx1, by1;
    if (stbtt_GetCodepointBox(&font, cps[i], &bx0, &by0, &bx1, &by1)) {
      ink_left = std::min(ink_left, (x + bx0) * scale);
      ink_right = std::max(ink_right, (x + bx1) * scale);
    }
    x += advance;
    if (i + 1 < cps.size()) x += stbtt_GetCodepointKernAdvance(&font, cps[i], cps[i + 1]);
  }
  const float origin_x = kSize / 2.0f - (ink_left + ink_right) / 2.0f;
  const float baseline = kSize / 2.0f + kCapHeight / 2.0f;

  for (std::size_t i = 0; i < cps.size(); ++i) {
    const float gx = origin_x + pen[i] * scale;
    const float shift_x = gx - std::floor(gx);
    const float shift_y = baseline - std::floor(baseline);
    int w, h, xoff, yoff;
    unsigned char* bitmap =
        stbtt_GetCodepointBitmapSubpixel(&font, scale, scale, shift_x, shift_y, cps[i], &w, &h, &xoff, &yoff);
    if (bitmap == nullptr) continue;
    for (int by = 0; by < h; ++by) {
      for (int bx = 0; bx < w; ++bx) {
        const int px = static_cast<int>(std::floor(gx)) + xoff + bx;
        const int py = static_cast<int>(std::floor(baseline)) + yoff + by;
        if (px < 0 || py < 0 || px >= kSize || py >= kSize) continue;
        float& m = mask[py * kSize + px];
        m = std::min(1.0f, m + bitmap[by * w + bx] / 255.0f);
      }
    }
    stbtt_FreeBitmap(bitmap, nullptr);
  }
  return mask;
}

std::vector<unsigned char> draw_icon(const stbtt_fontinfo& font, const vantorel::ProgramInfo& row) {
  const Rgb accent = rgb_of(row.accent);
  const Rgb top = mix(accent, {255, 255, 255}, kShade);
  const Rgb bottom = mix(accent, {0, 0, 0}, kShade);
  const Rgb white{255, 255, 255};
  const std::vector<float> mask = monogram_mask(font, row.monogram);

  std::vector<unsigned char> rgba(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    const Rgb fill = mix(top, bottom, std::clamp((y + 0.5f - kMargin) / kSquare, 0.0f, 1.0f));
    for (int x = 0; x < kSize; ++x) {
      const float alpha = square_coverage(x + 0.5f, y + 0.5f);
      // Transparent pixels carry the fill's colour too: the window blends
      // colours that are not premultiplied, so filtering mixes a transparent
      // neighbour's colour into the edge, and black would darken it.
      const Rgb c = mix(fill, white, mask[y * kSize + x]);
      unsigned char* p = &rgba[(y * kSize + x) * 4];
      p[0] = static_cast<unsigned char>(std::lround(c.r));
      p[1] = static_cast<unsigned char>(std::lround(c.g));
      p[2] = static_cast<unsigned char>(std::lround(c.b));
      p[3] = static_cast<unsigned char>(std::lround(alpha * 255.0f));
    }
  }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vantorel-make-icons FONT OUTPUT_DIR\n");
    return 2;
  }
  const std::vector<unsigned char> font_data =
      vantorel::tools::read_whole_file(argv[1]).value_or(std::vector<unsigned char>());
  stbtt_fontinfo font;
  if (font_data.empty() || !stbtt_InitFont(&font, font_data.data(), stbtt_GetFontOffsetForIndex(font_data.data(), 0))) {
    std::fprintf(stderr, "vantorel-make-icons: cannot read the font %s\n", argv[1]);
    return 1;
  }
  for (std::size_t i = 0; i < vantorel::program_table.size(); ++i) {
    const std::vector<unsigned char> rgba = draw_icon(font, vantorel::program_table[i]);
    char name[32];
    std::snprintf(name, sizeof name, "/icon-%02zu.png", i);
    const std::string path = std::string(argv[2]) + name;
    if (!vantorel::tools::make_output_folders(path) || !stbi_write_png(path.c_str(), kSize, kSize, 4, rgba.data(), kSize * 4)) {
      std::fprintf(stderr, "vantorel-make-icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
