#pragma once
// Screens against the local test service: the real draw_frame in headless
// frames, with real workers and the real client, and the hub's data in a
// folder of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "main/app.h"
#include "main/frame.h"
#include "temp_folder.h"
#include "test_service.h"
#include "ui/selection/frame.h"
#include "ui_harness.h"

namespace vantorel::testing {

class ServiceScreen : public ::testing::Test {
 protected:
  // One frame as the window draws it: results first, then the screen.
  std::function<void()> frame() {
    return [this] {
      process_events(app, ui_.toolkit());
      ui::draw_frame(app, ui_.toolkit());
    };
  }
  // Draws frames until the running operation has ended and its result shows.
  bool run_until_idle() {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (app.operation) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(2ms);
      ui_.frame(frame());
    }
    ui_.frame(frame());
    return true;
  }

  TempFolder local;
  ScopedEnv localappdata{"LOCALAPPDATA", (local / "local").string()};
  ScopedEnv xdg{"XDG_DATA_HOME", (local / "data").string()};
  ScopedEnv home{"HOME", local.path().string()};
  NoProxies no_proxies;
  TestService& service = TestService::shared();
  ScopedEnv port = service.use_https();
  UiHarness ui_;
  AppState app;
};

}  // namespace vantorel::testing
