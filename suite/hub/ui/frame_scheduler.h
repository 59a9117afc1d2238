#pragma once
// When the window's event loop draws. A frame is drawn only after input, after
// a wake-up from any thread, or when a requested repaint time has come, and
// only as many as the change needs. Input draws its frame and two further
// ones, because ImGui applies some of its effects (keyboard focus, the first
// typed character after a focus request) one frame late. A wake-up or a
// requested time draws one frame: the state it brings is drawn at once, and
// the logic asks for more (a repaint time, a focus request) when it needs
// more. With nothing owed and nothing requested the loop blocks until the next
// event, so an idle window uses no CPU.
#include <algorithm>
#include <chrono>
#include <optional>

namespace vantorel::ui {

class FrameScheduler {
 public:
  using Clock = std::chrono::steady_clock;

  // Frames drawn for input: the frame itself and two further ones.
  static constexpr int kFramesAfterInput = 3;
  // Frames drawn for a focus request: the frame that gives the focus and the
  // one in which ImGui shows it.
  static constexpr int kFramesForFocus = 2;

  // How to wait for events before the next decision.
  struct Wait {
    enum Kind { poll, at_most, forever } kind;
    Clock::duration limit{};  // for `at_most`: how long at most
  };

  // Input arrived (keys, pointer, the window's size or exposure).
  void note_input() { owe(kFramesAfterInput); }
  // A wake-up was posted (a worker's result, a timer of another thread).
  void note_wake_up() { owe(1); }
  // At least this many frames from now on (what is owed already may be more).
  void owe(int frames) { owed_ = std::max(owed_, frames); }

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
