#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "assets/gui_assets.h"
#include "records/program_table.h"
#include "ui/brand_icons.h"
#include "ui/icons.h"
#include "ui_harness.h"

namespace vantorel::testing {
namespace {

std::array<std::uint8_t, 4> pixel(const ui::Image& image, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

TEST(IconsTest, EveryProgramIconIsA512SquareInItsAccentColour) {
  for (std::size_t i = 0; i < program_count; ++i) {
    const ProgramInfo& row = program_table[i];
    SCOPED_TRACE(std::string(row.id));
    const auto image = ui::decode_png(assets::program_icon_pngs[i]);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 512);
    EXPECT_EQ(image->height, 512);
    ASSERT_EQ(image->rgba.size(), 512u * 512u * 4u);
    // The square stops short of the border: the outermost texels are
    // transparent all round (a turned icon's edge blends into what is behind
    // it), the square's edge is anti-aliased and opaque just inside.
    const int margin = assets::program_icon_margin;
    for (int t = 0; t < 512; ++t) {
      for (const int inset : {0, margin - 2}) {
        ASSERT_EQ(pixel(*image, inset, t)[3], 0) << inset << ", " << t;
        ASSERT_EQ(pixel(*image, 511 - inset, t)[3], 0) << 511 - inset << ", " << t;
        ASSERT_EQ(pixel(*image, t, inset)[3], 0) << t << ", " << inset;
        ASSERT_EQ(pixel(*image, t, 511 - inset)[3], 0) << t << ", " << 511 - inset;
      }
    }
    const int ramp = pixel(*image, margin, 256)[3];
    EXPECT_GT(ramp, 0);
    EXPECT_LT(ramp, 255);
    const auto edge = pixel(*image, margin + 1, 256);
    EXPECT_EQ(edge[3], 255);
    // A transparent texel carries the colour beside it, not black: filtering
    // mixes it into the edge.
    const auto border = pixel(*image, 0, 256);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(border[c], edge[c], 2) << c;
    // The middle of the left edge carries the accent (the shading from lighter
    // at the top to darker at the bottom moves it by at most 5 % there).
    const int accent[3] = {static_cast<int>(row.accent >> 16) & 0xff, static_cast<int>(row.accent >> 8) & 0xff,
                           static_cast<int>(row.accent) & 0xff};
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(edge[c], accent[c], 13);
    // Anti-aliased: the corner arc has partly covered pixels.
    bool partial = false;
    for (int x = 0; x < 60 && !partial; ++x) {
      const int a = pixel(*image, x, 20)[3];
      partial = a > 0 && a < 255;
    }
    EXPECT_TRUE(partial);
  }
}

TEST(IconsTest, BrokenDataDecodesToNothing) {
  const auto& good = assets::program_icon_pngs[0];
  const std::vector<std::vector<unsigned char>> broken = {
      {},
      {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'},
      std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2),
      {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'},
      std::vector<unsigned char>(64, 0xff),
  };
  for (std::size_t i = 0; i < broken.size(); ++i) {
    EXPECT_FALSE(ui::decode_png(broken[i]).has_value()) << i;
  }
}

TEST(IconsTest, TexturesAreMadeInTableOrderAndABrokenIconIsLeftOut) {
  UiHarness ui;
  std::vector<std::span<const unsigned char>> pngs(assets::program_icon_pngs.begin(), assets::program_icon_pngs.end());
  const std::vector<unsigned char> garbage = {0x89, 'P', 'N', 'G', 0, 0, 0, 0};
  pngs[3] = garbage;

  ui::IconBatch batch(pngs);
  const ProgramIcons icons = ui::load_program_icons(ui.toolkit(), batch);
  EXPECT_EQ(batch.size(), 0u) << "the decoded images are freed once uploaded";
  EXPECT_EQ(icons.size(), program_count - 1);
  EXPECT_FALSE(icons.contains(program_table[3].id));
  const auto& made = ui.toolkit().textures;
  ASSERT_EQ(made.size(), program_count - 1);
  for (std::size_t i = 0, t = 0; i < program_count; ++i) {
    if (i == 3) continue;
    EXPECT_EQ(made[t].name, program_table[i].id);
    EXPECT_EQ(made[t].width, 512);
    EXPECT_EQ(icons.at(std::string(program_table[i].id)).id, made[t].id);
    ++t;
  }
}

// The first frame (the sign-in screen) draws only the brand icons: the rest
// are handed over, pixels and all, for an upload after it.
TEST(IconsTest, OnlyTheBrandIconsAreUploadedBeforeTheFirstFrame) {
  struct Recorder final : ui::TextureMaker {
    std::vector<std::string> now, later;
    const std::uint8_t* later_pixels = nullptr;
    Texture create_texture(std::string_view name, int w, int h, std::span<const std::uint8_t>) override {
      now.emplace_back(name);
      return {now.size() + later.size(), w, h};
    }
    Texture create_texture_later(std::string_view name, ui::Image image) override {
      later.emplace_back(name);
      later_pixels = image.rgba.data();
      return {now.size() + later.size(), image.width, image.height};
    }
  } recorder;
  ui::IconBatch batch(assets::program_icon_pngs);
  const std::uint8_t* last_pixels = batch.image(program_count - 1)->rgba.data();
  const ProgramIcons icons = ui::load_program_icons(recorder, batch);
  EXPECT_EQ(icons.size(), program_count);
  std::vector<std::string> first = recorder.now;
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<std::string>{std::string(ui::brand_icon_program), std::string(ui::suite_icon_program)}));
  EXPECT_EQ(recorder.later.size(), program_count - 2);
  EXPECT_EQ(recorder.later_pixels, last_pixels) << "the decoded pixels are moved, not copied";
}

}  // namespace
}  // namespace vantorel::testing
