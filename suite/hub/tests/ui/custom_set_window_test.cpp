// The real hub under a display against the local test service: a stored login
// signs in, the custom-set page is opened from the sidebar, three programs are
// picked by clicking their tiles, the price shows, the order goes out, and the
// service and the tiles show it pending. Positions come from the screens'
// layout functions; results are read from the service and from screenshots.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "process.h"
#include "records/pricing.h"
#include "records/stored_login.h"
#include "temp_folder.h"
#include "test_service.h"
#include "ui/selection/custom_set_layout.h"
#include "ui/selection/main_window_layout.h"
#include "ui/selection/order_dialogs_layout.h"
#include "x11_window.h"

namespace vantorel::testing {
namespace {

using namespace std::chrono_literals;

class Screen {
 public:
  Screen(RecordedWindow window, std::filesystem::path file) : window_(std::move(window)), file_(std::move(file)) {}

  // Returns with the hub at rest: what the click started has ended and shows.
  void click(float x, float y) const {
    window_.click(x, y);
    // Move away so no hover look stays behind for the next screenshot.
    window_.move_pointer(1, 1);
  }
  // Until what the hub is doing has ended and shows.
  void rest() const { window_.rest(); }
  void shoot() const { shoot_window(window_.id(), file_); }
  // "RRGGBB" of one pixel of the last screenshot.
  std::string pixel(float x, float y) const {
    return screenshot_pixel(file_, static_cast<int>(x), static_cast<int>(y));
  }
  // How many pixels of a rectangle of the last screenshot are dark (text or outlines).
  int dark_pixels(ui::Rect r) const {
    const std::string crop = std::to_string(static_cast<int>(r.width())) + "x" +
                             std::to_string(static_cast<int>(r.height())) + "+" +
                             std::to_string(static_cast<int>(r.x0)) + "+" + std::to_string(static_cast<int>(r.y0));
    const auto out = run_process({"/usr/bin/convert", file_.string(), "-crop", crop, "+repage", "-colorspace",
                                  "Gray", "-threshold", "60%", "-negate", "-format", "%[fx:mean*w*h]", "info:"});
    return static_cast<int>(std::atof(out.out.c_str()) + 0.5);
  }

 private:
  RecordedWindow window_;
  std::filesystem::path file_;
};

TEST(CustomSetWindowTest, PickThreeProgramsAndOrderThem) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  TestService& service = TestService::shared();
  service.reset();
  service.add_account("mira", "correct horse battery");
  const ServiceToken token = service.issue_token("mira");

  TempFolder home;
  const auto local = (home / "local").string(), data = (home / "data").string();
  {
    ScopedEnv localappdata("LOCALAPPDATA", local);
    ScopedEnv xdg("XDG_DATA_HOME", data);
    ASSERT_TRUE(save_session({"mira", token.token, TestService::origin() + "/", token.expires_at}));
  }
  ProcessOptions options;
  options.set_env = {{"LOCALAPPDATA", local},
                     {"XDG_DATA_HOME", data},
                     {"HOME", home.path().string()},
                     {"XDG_CONFIG_HOME", (home / "config").string()},
                     {"VANTOREL_LOCAL_SERVICE_PORT", std::to_string(service.https_port())},
                     loop_record_env(home.path())};
  options.unset_env = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
  ChildProcess hub({(build_dir() / "vantorel-hub").string()}, options);
  const auto window = wait_for_hub_window(home.path(), 15s);
  ASSERT_TRUE(window.has_value()) << "no window titled Vantorel";
  const Screen screen(*window, home / "shot.png");

  // The stored login resumes: wait for the library load to reach the releases.
  bool loaded = false;
  for (int i = 0; i < 100 && !loaded; ++i) {
    for (const auto& r : service.requests()) loaded |= r.path == "/v2/releases";
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(loaded) << "the stored login was not resumed";
  screen.rest();

  // The main window's sidebar is filled SECONDARY_FILL.
  screen.shoot();
  if (screen.pixel(5, 400) != "EFEEF2") GTEST_SKIP() << "this build draws no main window";

  // Sidebar item 3, "Свой набор" (x 12..sw-12, y 124 + 46·3, 40 high).
  const float W = 1110, H = 750;
  const ui::MainColumns main = ui::main_columns(ui::Rect{0, 0, W, H});
  const ui::ContentColumn column{main.content_left, main.content_width, 0, H};
  screen.click(60, 124 + 46 * 3 + 20);
  // The page idle, and with the status box (after the order).
  const ui::CustomSetPageLayout page = ui::custom_set_page_layout(column, false, true);
  const ui::CustomSetPageLayout with_status = ui::custom_set_page_layout(column, true, true);
  const int columns = ui::tile_columns(page.left_column_width);
  auto tile_in = [&](const ui::CustomSetPageLayout& l, std::size_t index) {
    const float top = l.grid.y0 + ui::tile_grid_top_gap + ui::tile_block_height * static_cast<float>(index / 2);
    return ui::tile_rect(l.grid.x0, top, l.left_column_width - ui::tile_grid_gutter, columns, static_cast<int>(index % 2));
  };
  auto tile = [&](std::size_t index) { return tile_in(page, index); };
  screen.shoot();
  ASSERT_EQ(screen.pixel(tile(0).x0 + 30, tile(0).y0 + 50), "FFFFFF") << "the custom-set page with its first tile";
  EXPECT_EQ(screen.dark_pixels(page.price), 0) << "no price before a program is chosen";

  // Paint (0), Vector (1) and Sound (8), by catalog order.
  for (std::size_t i : {0u, 1u, 8u}) {
    const ui::Rect t = tile(i);
    screen.click(t.x0 + 30, t.y0 + 28);
  }
  screen.shoot();
  for (std::size_t i : {0u, 1u, 8u}) EXPECT_EQ(screen.pixel(tile(i).x0 + 30, tile(i).y0 + 50), "FFEBF3") << i;
  EXPECT_GT(screen.dark_pixels(page.price), 50) << "the price label shows";

  // The service's table gives 20 % for three: 2170 → 1736.
  screen.click(page.order_button.x0 + 40, page.order_button.y0 + 20);
  const ui::SelectionDialogLayout dialog = ui::selection_dialog_layout({0, 0, W, H}, 3);
  screen.shoot();
  EXPECT_EQ(screen.pixel(dialog.card.x0 + 8, dialog.card.y0 + 200), "FFFFFF") << "the set card is open";
  screen.click(dialog.send.x0 + 40, dialog.send.y0 + 20);

  std::string account;
  for (int i = 0; i < 100; ++i) {
    account = service.control("GET", "/accounts/mira");
    if (account.find("paint+sound+vector") != std::string::npos) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_NE(account.find("\"product\":\"paint+sound+vector\""), std::string::npos) << account;
  EXPECT_NE(account.find("\"price\":1736"), std::string::npos) << account;
  EXPECT_NE(account.find("\"status\":\"pending\""), std::string::npos) << account;

  // Back on the page, under the status box with the order's message, the three
  // tiles are pending: not chosen, no check box, while an unchosen program keeps its
  // check box outline.
  screen.rest();
  screen.shoot();
  for (std::size_t i : {0u, 1u, 8u}) {
    const ui::Rect t = tile_in(with_status, i);
    EXPECT_NE(screen.pixel(t.x0 + 30, t.y0 + 50), "FFEBF3") << i << " is no longer chosen";
    EXPECT_EQ(screen.dark_pixels({t.x1 - 31, t.y0 + 18, t.x1 - 11, t.y0 + 38}), 0) << i;
  }
  const ui::Rect free_tile = tile_in(with_status, 2);
  EXPECT_GT(screen.dark_pixels({free_tile.x1 - 31, free_tile.y0 + 18, free_tile.x1 - 11, free_tile.y0 + 38}), 0);

  ASSERT_TRUE(request_close(window->id()));
  EXPECT_TRUE(hub.wait_for_exit(10s).has_value());
}

}  // namespace
}  // namespace vantorel::testing
