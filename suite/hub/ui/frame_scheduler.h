#pragma once
// When the window's event loop draws. A frame is drawn only after input, after
// a wake-up from any thread, or when a requested repaint time has come; each
// of these draws that frame and two further ones, because ImGui applies some
// changes (keyboard focus, the first typed character after a focus request)
// one frame late. With nothing owed and nothing requested the loop blocks
// until the next event, so an idle window uses no CPU.
#include <chrono>
#include <optional>

namespace vantorel::ui {

class FrameScheduler {
 public:
  using Clock = std::chrono::steady_clock;

  // Frames drawn for one wake-up: the frame itself and two further ones.
  static constexpr int kFramesPerWakeUp = 3;

  // How to wait for events before the next decision.
  struct Wait {
    enum Kind { poll, at_most, forever } kind;
    Clock::duration limit{};  // for `at_most`: how long at most
  };

  // Input arrived or a wake-up was posted.
  void notify() { owed_ = kFramesPerWakeUp; }

  // A frame is wanted by `when` (the earliest request wins).
  void request_at(Clock::time_point when) {
    if (!deadline_ || when < *deadline_) deadline_ = when;
  }

  Wait next_wait(Clock::time_point now) const;

  // Whether to draw now; when it does, the frame counts against what is owed
  // and satisfies any earlier request (requests made while it draws stand).
  bool take_frame(Clock::time_point now);

  bool idle() const { return owed_ == 0 && !deadline_; }

 private:
  int owed_ = 0;
  std::optional<Clock::time_point> deadline_;
};

}  // namespace vantorel::ui
