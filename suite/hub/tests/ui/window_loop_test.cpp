// The window shell's event loop in the real window (label "window"): frames
// only after a wake-up or a requested time, three per wake-up, none while
// idle; and a window icon that does not decode leaves the default icon.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "process.h"
#include "temp_folder.h"
#include "ui/icons.h"
#include "ui/window_shell.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>

namespace vantorel::testing {
namespace {

using namespace std::chrono_literals;

class LoopApp final : public App {
 public:
  void process_events(Toolkit& toolkit) override {
    if (!waker_sent_) {
      waker_sent_ = true;
      waker.set_value(toolkit.waker());
    }
    // Like an operation in progress: a repaint is asked for in every frame.
    if (busy.load()) toolkit.request_repaint_after(150ms);
  }
  void draw_frame(Toolkit&) override { frames.fetch_add(1); }

  std::atomic<int> frames{0};
  std::atomic<bool> busy{false};
  std::promise<std::shared_ptr<Waker>> waker;

 private:
  bool waker_sent_ = false;
};

std::optional<unsigned long> find_window(const std::string& title, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string out = run_process({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).out;
    if (!out.empty()) return std::stoul(out);
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

void request_close(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
}

// Frames counted over a quiet spell.
int frames_during(LoopApp& app, std::chrono::milliseconds spell) {
  const int before = app.frames.load();
  std::this_thread::sleep_for(spell);
  return app.frames.load() - before;
}

TEST(WindowLoopTest, DrawsOnlyWhenWokenOrDueAndKeepsTheDefaultIconForABrokenPng) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  TempFolder config;
  ScopedEnv config_home("XDG_CONFIG_HOME", config.path().string());

  ui::WindowSettings settings;
  settings.title = "Vantorel loop test";
  settings.application_id = "test.vantorel.loop";
  const std::vector<unsigned char> broken = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0};
  settings.icon = [&broken] { return ui::decode_png(broken); };

  LoopApp* app = nullptr;
  std::future<std::shared_ptr<Waker>> waker_ready;
  std::thread driver;
  const auto created = [&](ui::CreationContext&) -> std::unique_ptr<App> {
    auto made = std::make_unique<LoopApp>();
    app = made.get();
    waker_ready = made->waker.get_future();
    driver = std::thread([&] {
      // Without the first frame or the window nothing can close it: the
      // test then ends by its time-out.
      ASSERT_EQ(waker_ready.wait_for(20s), std::future_status::ready) << "no first frame";
      const std::shared_ptr<Waker> waker = waker_ready.get();
      const auto window = find_window(settings.title, 10s);
      ASSERT_TRUE(window.has_value()) << "no window";
      // Let start-up settle (the first frame, its two followers, exposure).
      std::this_thread::sleep_for(700ms);
      EXPECT_EQ(frames_during(*app, 400ms), 0) << "frames while idle";

      // A wake-up from another thread: its frame and two more, then quiet.
      const int before_wake = app->frames.load();
      waker->wake();
      std::this_thread::sleep_for(400ms);
      EXPECT_EQ(app->frames.load() - before_wake, 3);

      app->busy = true;
      waker->wake();
      const int busy_frames = frames_during(*app, 1000ms);
      app->busy = false;
      // A repaint every 150 ms, three frames each: about 20 in a second (a
      // loaded machine draws fewer; two rounds of repaints are the least).
      EXPECT_GE(busy_frames, 6);
      std::this_thread::sleep_for(400ms);
      EXPECT_EQ(frames_during(*app, 400ms), 0) << "frames after the work ended";

      const std::string icon =
          run_process({"/usr/bin/xprop", "-len", "8", "-id", std::to_string(*window), "_NET_WM_ICON"}).out;
      EXPECT_NE(icon.find("not found"), std::string::npos) << icon;
      request_close(*window);
    });
    return made;
  };

  const auto result = ui::run_window(settings, created);
  if (driver.joinable()) driver.join();
  ASSERT_TRUE(result.ok()) << result.error();
}

}  // namespace
}  // namespace vantorel::testing
