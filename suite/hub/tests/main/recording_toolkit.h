#pragma once
// A Toolkit without a window: records what the logic asks of it, and runs
// frames the way the window loop does (the logic step, then the frame's action).
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "main/actions.h"
#include "main/app_state.h"
#include "main/frame.h"
#include "main/toolkit.h"

namespace vantorel::testing {

class CountingRepaintHandle : public RepaintHandle {
 public:
  void wake() override { wakes.fetch_add(1); }
  std::atomic<int> wakes{0};
};

class RecordingToolkit : public Toolkit {
 public:
  void request_repaint() override { ++repaints; }
  void request_repaint_after(std::chrono::milliseconds delay) override { delays.push_back(delay); }
  std::shared_ptr<RepaintHandle> repaint_handle() override { return handle; }
  std::optional<WidgetId> focused_widget() const override { return focused; }
  void focus_widget(WidgetId id) override { focus_requests.push_back(id); }

  // Forgets what was recorded so far.
  void clear() {
    repaints = 0;
    delays.clear();
    focus_requests.clear();
  }

  int repaints = 0;
  std::vector<std::chrono::milliseconds> delays;
  std::vector<WidgetId> focus_requests;
  std::optional<WidgetId> focused;
  std::shared_ptr<CountingRepaintHandle> handle = std::make_shared<CountingRepaintHandle>();
};

// One frame: the logic step, then the action the drawing step chose, if any.
inline void frame(AppState& state, Toolkit& toolkit, std::optional<UiAction> action = std::nullopt) {
  process_events(state, toolkit);
  if (action) handle_action(state, toolkit, std::move(*action));
}

// Runs frames with a short pause until no operation is left. False when the
// generous bound passed first.
inline bool run_until_idle(AppState& state, Toolkit& toolkit,
                           std::chrono::seconds bound = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (state.operation) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    process_events(state, toolkit);
  }
  return true;
}

// A clock the test moves by hand.
struct ManualClock {
  Instant now = Instant{} + std::chrono::hours(1);
  std::function<Instant()> function() {
    return [this] { return now; };
  }
};

}  // namespace vantorel::testing
