// The main window in the real hub under a display, against the local test
// service: a stored login resumes, the subscribed program's row installs it,
// and "Выйти" signs out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>

#include "api/client.h"
#include "api/operations.h"
#include "process.h"
#include "screen_fixture.h"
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

template <class F>
bool wait_until(F&& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return done();
}

// A hub started on a login stored by the service operations (user "demo",
// subscribed to "paint"), in per-user folders of its own, its main window shown.
class ResumedHub {
 public:
  ResumedHub()
      : service_(TestService::shared()), port_(prepared(service_)), home_env_{"HOME", home_.path().string()}, data_{"XDG_DATA_HOME", (home_.path() / "data").string()},
        config_{"XDG_CONFIG_HOME", (home_.path() / "config").string()}, local_{"LOCALAPPDATA", std::nullopt} {}

  static ScopedEnv prepared(TestService& service) {
    service.reset();
    service.add_account("demo", "vantorel-demo");
    service.subscribe("demo", "paint");
    return service.use_https();
  }

  // Signs in and starts the hub; false (with a failure) when it went wrong.
  bool start() {
    auto client = create_client(false);
    if (!client) return false;
    auto signed_in = sign_in(*client, "demo", "vantorel-demo", false);
    EXPECT_TRUE(signed_in) << signed_in.error();
    if (!signed_in) return false;
    account_ = std::move(signed_in).value();
    ProcessOptions options;
    options.set_env = {loop_record_env(home_.path())};
    hub_.emplace(std::vector<std::string>{(build_dir() / "vantorel-hub").string()}, options);
    window_ = wait_for_hub_window(home_.path(), 15s);
    EXPECT_TRUE(window_.has_value());
    // Signed in: the sidebar's fill stands left of the content.
    return window_ && wait_until([&] { return pixel(5, 400) == "EFEEF2"; }, 20s);
  }

  // Where the window puts a control: the same frame drawn headless.
  ui::Rect rect_of(ui::Role role, std::string_view label) const {
    UiHarness harness(ImVec2(1110, 750));
    AppState app;
    app.account_state = *account_;
    const auto body = [&] {
      ui::Area root = ui::begin_root_area(harness.toolkit());
      ActionSlot slot;
      ui::draw_main_window(root, app, slot);
      ui::end_root_area();
    };
    harness.frame(body);
    harness.frame(body);  // the list knows its content height from the second frame on
    return harness.node(role, label).rect;
  }

  std::string pixel(int x, int y) const { return testing::pixel(window_->id(), home_.path() / "shot.png", x, y); }
  // Returns with the hub at rest: what the click started has ended and shows.
  void click(ImVec2 at, std::optional<std::chrono::milliseconds> hold = std::nullopt, bool move = false) const {
    window_->click(at.x, at.y, hold, move);
  }
  fs::path vantorel() const { return home_.path() / "data" / "Vantorel"; }

  void close() {
    ASSERT_TRUE(request_close(window_->id()));
    EXPECT_EQ(hub_->wait_for_exit(10s), std::optional<int>(0));
  }

 private:
  NoProxies no_proxies_;
  TestService& service_;
  ScopedEnv port_;
  TempFolder home_;
  ScopedEnv home_env_, data_, config_, local_;
  std::optional<AccountState> account_;
  std::optional<ChildProcess> hub_;
  std::optional<RecordedWindow> window_;
};

TEST(MainWindowEndToEnd, ResumedLoginInstallsTheSubscribedProgramAndSignsOut) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  ResumedHub hub;
  ASSERT_TRUE(hub.start()) << "no main window";
  ASSERT_TRUE(fs::exists(hub.vantorel() / "account-v2" / "session.json"));
  const ui::Rect install = hub.rect_of(ui::Role::button, "Установить — Vantorel Paint");
  const ui::Rect logout = hub.rect_of(ui::Role::link, "Выйти");

  // The hand moves a little while the button is down.
  hub.click(centre(install), 120ms, true);
  const fs::path program = hub.vantorel() / "Programs" / "paint";
  EXPECT_TRUE(wait_until([&] { return fs::exists(program / "active.json"); }, 60s)) << "not installed";
  EXPECT_TRUE(fs::is_directory(program));

  // Then sign out.
  hub.click(centre(logout));
  EXPECT_TRUE(wait_until([&] { return !fs::exists(hub.vantorel() / "account-v2" / "session.json"); }, 20s))
      << "still signed in";
  EXPECT_TRUE(wait_until([&] { return hub.pixel(5, 400) != "EFEEF2"; }, 10s)) << "no sign-in form";
  hub.close();
}

// Every click on a sidebar item changes the page, however long the button is
// held (and one pressed and released back to back).
TEST(MainWindowEndToEnd, HeldClicksOnTheSidebarChangeThePageEveryTime) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  ResumedHub hub;
  ASSERT_TRUE(hub.start()) << "no main window";
  const ui::Rect items[] = {hub.rect_of(ui::Role::button, "Библиотека"), hub.rect_of(ui::Role::button, "Обновления")};
  // An item's fill at its left edge, clear of its icon and text: the chosen
  // page's, or (the pointer resting elsewhere) the others'.
  auto fill = [&](const ui::Rect& item) {
    return hub.pixel(static_cast<int>(item.x0) + 3, static_cast<int>((item.y0 + item.y1) / 2));
  };
  ASSERT_TRUE(wait_until([&] { return fill(items[0]) == "E4DEE6" && fill(items[1]) == "EFEEF2"; }, 5s));
  int step = 0;
  for (const auto hold : {10ms, 30ms, 80ms, 150ms, 300ms, 0ms, 50ms}) {
    const ui::Rect& left = items[step % 2];
    const ui::Rect& next = items[++step % 2];
    SCOPED_TRACE("held " + std::to_string(hold.count()) + " ms");
    hub.click(centre(next), hold);
    // The page left is no longer chosen (the one clicked is under the pointer, in its hover fill).
    EXPECT_TRUE(wait_until([&] { return fill(left) == "EFEEF2"; }, 5s)) << "the page did not change";
  }
  hub.close();
}

}  // namespace
}  // namespace vantorel::testing
