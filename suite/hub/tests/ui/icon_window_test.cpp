// Program icons in the real window: a turned icon's straight edges blend into
// what lies behind them as its rounded corners do, and an icon drawn upright
// still covers exactly the pixels of its snapped rect. Every icon is drawn on
// black and again on white, a whole number of pixels to the right, so that
// each pixel's coverage reads from the two: white - black = (1 - coverage) * 255.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "assets/gui_assets.h"
#include "temp_folder.h"
#include "ui/brand_icons.h"
#include "ui/icons.h"
#include "ui/kit.h"
#include "ui/pixels.h"
#include "ui/selection/frame.h"
#include "ui/window_shell.h"
#include "x11_window.h"

namespace vantorel::testing {
namespace {

using namespace std::chrono_literals;
using ui::Rect;

constexpr float kPanel = 320;  // points: a whole number of pixels at every scale tested
constexpr float kHeight = 400;
constexpr std::string_view kProgram = ui::brand_icon_program;
// Turned as the sign-in panel's first icon, at its size in the default window.
constexpr Rect kTurned = Rect::from_size(60.3f, 40.7f, 176.49f, 176.49f);
constexpr float kAngle = -0.18f;
// Upright at the order dialog's size and a list's, between pixels.
constexpr Rect kUpright[] = {Rect::from_size(40.3f, 270.6f, 62, 62), Rect::from_size(150.6f, 290.2f, 32, 32)};
// The straight part of an edge: the rounded corners take less than a quarter
// of the side at either end.
constexpr float kCornerShare = 0.25f;

Rect moved(Rect r, float dx) { return {r.x0 + dx, r.y0, r.x1 + dx, r.y1}; }

class IconsApp final : public App {
 public:
  explicit IconsApp(ProgramIcons icons) : icons_(std::move(icons)) {}
  void process_events(Toolkit&) override {}
  void draw_frame(Toolkit& toolkit) override {
    ui::ToolkitRepaints repaints(toolkit);
    const ui::Area root = ui::begin_root_area(repaints);
    const auto texture = reinterpret_cast<ImTextureID>(icons_.at(std::string(kProgram)).id);
    const ui::Colour backgrounds[] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    for (int i = 0; i < 2; ++i) {
      const float dx = i * kPanel;
      ui::paint_rect(root, Rect{dx, 0, dx + kPanel, kHeight}, backgrounds[i]);
      ui::paint_program_icon(root, moved(kTurned, dx), texture, kProgram, kAngle);
      for (const Rect r : kUpright) ui::paint_program_icon(root, moved(r, dx), texture, kProgram, 0);
    }
    ui::end_root_area();
    scale = ui::pixels::current().scale.x;
  }

  std::atomic<float> scale{0};  // of the last frame; 0 before the first

 private:
  ProgramIcons icons_;
};

// The window as a frame shows it, from the test's own screenshots.
struct Shot {
  ui::Image image;
  float scale = 0;  // pixels per point
  int offset = 0;  // pixels from a pixel on black to the same one on white

  int channel(int x, int y, int c) const { return image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + c]; }
  // How much of pixel (x, y) of the black panel what is drawn covers, 0 to 1.
  float coverage(int x, int y) const {
    int bare = 0;
    for (int c = 0; c < 3; ++c) bare += channel(x + offset, y, c) - channel(x, y, c);
    return 1 - bare / (3 * 255.0f);
  }
  bool opaque(int x, int y) const {
    for (int c = 0; c < 3; ++c) {
      if (channel(x + offset, y, c) != channel(x, y, c)) return false;
    }
    return true;
  }
  bool bare(int x, int y) const {
    for (int c = 0; c < 3; ++c) {
      if (channel(x, y, c) != 0 || channel(x + offset, y, c) != 255) return false;
    }
    return true;
  }
};

// Screenshots of the window until one shows a drawn frame: both panels, with
// an icon on each (at most 20 s: a busy machine draws late).
std::optional<Shot> shot_of_drawn_frame(unsigned long window, const IconsApp& app, const TempFolder& folder) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  const auto file = folder / "window.png";
  while (std::chrono::steady_clock::now() < deadline) {
    const float scale = app.scale.load();
    if (scale > 0 && shoot_window(window, file)) {
      const std::string png = read_file(file);
      auto image = ui::decode_png(std::span(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
      const int width = static_cast<int>(std::lround(2 * kPanel * scale));
      if (image && image->width == width && image->height >= static_cast<int>(kHeight * scale)) {
        Shot shot{std::move(*image), scale, static_cast<int>(std::lround(kPanel * scale))};
        const Rect icon = ui::pixels::snapped(kUpright[0], ImVec2(scale, scale));
        const int x = static_cast<int>((icon.x0 + icon.x1) / 2 * scale);
        const int y = static_cast<int>((icon.y0 + icon.y1) / 2 * scale);
        if (shot.bare(1, 1) && !shot.bare(x, y)) return shot;
      }
    }
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

class IconsAtScale : public ::testing::TestWithParam<float> {};

TEST_P(IconsAtScale, ATurnedIconsStraightEdgesBlendAndAnUprightOneCoversItsSnappedRect) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  const float scale = GetParam();
  const DisplayScale display(scale);
  if (!display.ok()) GTEST_SKIP() << "the display has resources of its own";
  TempFolder folder;
  ScopedEnv config_home("XDG_CONFIG_HOME", folder.path().string());
  ui::WindowSettings settings;
  settings.title = "Vantorel icon test";
  settings.application_id = "test.vantorel.icons";
  settings.width = settings.min_width = static_cast<int>(2 * kPanel);
  settings.height = settings.min_height = static_cast<int>(kHeight);

  std::optional<Shot> shot;
  std::thread driver;
  const auto created = [&](ui::CreationContext& context) -> std::unique_ptr<App> {
    ui::IconBatch images(assets::program_icon_pngs);
    auto app = std::make_unique<IconsApp>(ui::load_program_icons(context.textures, images));
    driver = std::thread([&, app = app.get()] {
      // Without the window nothing can close it: the test then ends by its time-out.
      const auto window = wait_for_window(settings.title, 15s);
      if (!window) return;
      shot = shot_of_drawn_frame(*window, *app, folder);
      request_close(*window);
    });
    return app;
  };
  const auto result = ui::run_window(settings, created);
  if (driver.joinable()) driver.join();
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_TRUE(shot.has_value()) << "no frame with the icons on the screen";
  ASSERT_EQ(shot->scale, scale);
  const ImVec2 s(scale, scale);

  // The turned icon: every pixel near a straight edge is covered as much as
  // its centre lies inside (a ramp one pixel wide centred on the edge),
  // give or take a quarter; a blended pixel shows the icon's own colour.
  const Rect turned = ui::pixels::snapped(kTurned, s);
  const float cx = (turned.x0 + turned.x1) / 2 * scale, cy = (turned.y0 + turned.y1) / 2 * scale;
  const float hx = turned.width() * scale / 2, hy = turned.height() * scale / 2;
  const float c = std::cos(kAngle), sn = std::sin(kAngle);
  int near_edge = 0, blended = 0, off_colour = 0;
  float worst = 0;
  std::string worst_at, off_colour_at;
  for (int y = static_cast<int>(cy - 1.5f * hy); y < static_cast<int>(cy + 1.5f * hy); ++y) {
    for (int x = static_cast<int>(cx - 1.5f * hx); x < static_cast<int>(cx + 1.5f * hx); ++x) {
      // The pixel's centre in the icon's own frame (turned back), in pixels.
      const float px = x + 0.5f - cx, py = y + 0.5f - cy;
      const float u = px * c + py * sn, v = -px * sn + py * c;
      float out;  // how far the centre lies outside the edge
      ImVec2 normal;  // the edge's outward normal on the screen
      if (std::fabs(u) <= hx * (1 - 2 * kCornerShare) && std::fabs(std::fabs(v) - hy) <= 2) {
        out = std::fabs(v) - hy;
        normal = ImVec2(-std::copysign(sn, v), std::copysign(c, v));
      } else if (std::fabs(v) <= hy * (1 - 2 * kCornerShare) && std::fabs(std::fabs(u) - hx) <= 2) {
        out = std::fabs(u) - hx;
        normal = ImVec2(std::copysign(c, u), std::copysign(sn, u));
      } else {
        continue;
      }
      ++near_edge;
      const float a = shot->coverage(x, y);
      if (a > 0.1f && a < 0.9f) ++blended;
      const float error = std::fabs(a - std::clamp(0.5f - out, 0.0f, 1.0f));
      if (error > worst) {
        worst = error;
        worst_at = "(" + std::to_string(x) + ", " + std::to_string(y) + ") covered " + std::to_string(a) +
                   ", its centre " + std::to_string(out) + " px outside";
      }
      // Its colour unblended, against the covered pixel two pixels further in
      // (a pixel covered less is too dark to tell).
      if (a < 0.1f) continue;
      const int ix = static_cast<int>(std::floor(x + 0.5f - 2 * normal.x));
      const int iy = static_cast<int>(std::floor(y + 0.5f - 2 * normal.y));
      for (int k = 0; k < 3; ++k) {
        if (std::fabs(shot->channel(x, y, k) / a - shot->channel(ix, iy, k)) > 12) {
          if (off_colour++ == 0) off_colour_at = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
    }
  }
  ASSERT_GT(near_edge, 400);
  EXPECT_LE(worst, 0.25f) << worst_at;
  EXPECT_GT(blended, near_edge / 10) << "of " << near_edge << " pixels near the straight edges";
  EXPECT_EQ(off_colour, 0) << "first at " << off_colour_at;

  // Upright icons: the pixels just inside the snapped rect are wholly the
  // icon's, those just outside show the background untouched, along the
  // straight part of every side.
  for (const Rect rect : kUpright) {
    const ui::pixels::PixelRect p = ui::pixels::centres_inside(ui::pixels::snapped(rect, s), s);
    const int cut = static_cast<int>(std::ceil(kCornerShare * (p.x1 - p.x0)));
    int wrong = 0;
    std::string first_wrong;
    const auto check = [&](int x, int y, bool inside) {
      if (inside ? shot->opaque(x, y) : shot->bare(x, y)) return;
      if (wrong++ == 0) first_wrong = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    };
    for (int x = p.x0 + cut; x < p.x1 - cut; ++x) {
      check(x, p.y0, true);
      check(x, p.y1 - 1, true);
      check(x, p.y0 - 1, false);
      check(x, p.y1, false);
    }
    for (int y = p.y0 + cut; y < p.y1 - cut; ++y) {
      check(p.x0, y, true);
      check(p.x1 - 1, y, true);
      check(p.x0 - 1, y, false);
      check(p.x1, y, false);
    }
    EXPECT_EQ(wrong, 0) << rect.width() << "-point icon, first at " << first_wrong;
  }
}

INSTANTIATE_TEST_SUITE_P(IconWindowTest, IconsAtScale, ::testing::Values(1.0f, 1.5f));

}  // namespace
}  // namespace vantorel::testing
