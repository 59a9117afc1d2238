// The main window in the real hub under a display, against the local test
// service: a stored login resumes, the subscribed program's row installs it,
// and "Выйти" signs out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "api/client.h"
#include "api/operations.h"
#include "process.h"
#include "temp_folder.h"
#include "test_service.h"
#include "ui/kit.h"
#include "ui/selection/main_window.h"
#include "ui_harness.h"
#include "x11_window.h"

namespace vantorel::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The colour of one pixel of the window, as six upper-case hex digits.
std::string pixel(unsigned long window, const fs::path& shot, int x, int y) {
  if (!shoot_window(window, shot)) return {};
  return screenshot_pixel(shot, x, y);
}

void click(unsigned long window, ImVec2 at) { click_in_window(window, at.x, at.y); }

template <class F>
bool wait_until(F&& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return done();
}

ImVec2 centre(const ui::Rect& r) { return ImVec2((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2); }

TEST(MainWindowEndToEnd, ResumedLoginInstallsTheSubscribedProgramAndSignsOut) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  NoProxies no_proxies;
  TestService& service = TestService::shared();
  service.reset();
  service.add_account("demo", "vantorel-demo");
  service.subscribe("demo", "paint");
  ScopedEnv port = service.use_https();
  TempFolder home;
  ScopedEnv home_env{"HOME", home.path().string()};
  ScopedEnv data{"XDG_DATA_HOME", (home.path() / "data").string()};
  ScopedEnv config{"XDG_CONFIG_HOME", (home.path() / "config").string()};
  // Without LOCALAPPDATA the per-user data folder holds the login and the programs.
  ScopedEnv local{"LOCALAPPDATA", std::nullopt};
  const fs::path vantorel = home.path() / "data" / "Vantorel";

  // Sign in through the service operations: they store the login that the hub
  // resumes when it starts.
  auto client = create_client(false);
  ASSERT_TRUE(client);
  auto signed_in = sign_in(*client, "demo", "vantorel-demo", false);
  ASSERT_TRUE(signed_in) << signed_in.error();
  ASSERT_TRUE(fs::exists(vantorel / "account-v2" / "session.json"));

  // Where the window puts the row's button: the same frame drawn headless.
  ui::Rect install, logout;
  {
    UiHarness harness(ImVec2(1110, 750));
    AppState app;
    app.account_state = std::move(signed_in).value();
    const auto body = [&] {
      ui::Area root = ui::begin_root_area(harness.toolkit());
      ActionSlot slot;
      ui::draw_main_window(root, app, slot);
      ui::end_root_area();
    };
    harness.frame(body);
    harness.frame(body);  // the list knows its content height from the second frame on
    const auto* button = ui::frame_semantics().find(ui::Role::button, "Установить — Vantorel Paint");
    ASSERT_NE(button, nullptr);
    install = button->rect;
    // The link reacts on its text, which starts at the left of its rectangle.
    const auto* link = ui::frame_semantics().find(ui::Role::link, "Выйти");
    ASSERT_NE(link, nullptr);
    logout = link->rect;
  }

  ChildProcess hub({(build_dir() / "vantorel-hub").string()}, {});
  const auto window = wait_for_window("Vantorel", 15s);
  ASSERT_TRUE(window.has_value());
  const fs::path shot = home.path() / "shot.png";
  // Signed in: the sidebar's fill stands left of the content.
  ASSERT_TRUE(wait_until([&] { return pixel(*window, shot, 5, 400) == "EFEEF2"; }, 20s)) << "no main window";

  click(*window, centre(install));
  const fs::path program = vantorel / "Programs" / "paint";
  EXPECT_TRUE(wait_until([&] { return fs::exists(program / "active.json"); }, 60s)) << "not installed";
  EXPECT_TRUE(fs::is_directory(program));

  // The install result lands; then sign out.
  std::this_thread::sleep_for(500ms);
  click(*window, centre(logout));
  EXPECT_TRUE(wait_until([&] { return !fs::exists(vantorel / "account-v2" / "session.json"); }, 20s))
      << "still signed in";
  EXPECT_TRUE(wait_until([&] { return pixel(*window, shot, 5, 400) != "EFEEF2"; }, 10s)) << "no sign-in form";

  ASSERT_TRUE(request_close(*window));
  EXPECT_EQ(hub.wait_for_exit(10s), std::optional<int>(0));
}

}  // namespace
}  // namespace vantorel::testing
