/*
 * Splits queued input into frame batches: take_frame pops events from the front until one must
 * wait, which stays first for the next call.
 */
#include "ui/input_queue.h"

#include <algorithm>

namespace vantorel::ui {

std::vector<InputEvent> InputQueue::take_frame() {
  std::vector<InputEvent> frame;
  bool pressed = false;
  while (!events_.empty()) {
    const InputEvent& next = events_.front();
    // After a press, only its characters may join this frame.
    if (pressed && next.kind != InputEvent::character) break;
    const bool moved = std::any_of(frame.begin(), frame.end(), [](const InputEvent& e) { return e.kind == InputEvent::move; });
    if (next.kind == InputEvent::press && next.code >= kMouseCodeBase && moved) break;
    if (next.kind != InputEvent::character) {
      const auto is_key = [](const InputEvent& e) { return e.kind == InputEvent::press || e.kind == InputEvent::release; };
      // A second press or release of the same code waits, so press A then release A spans two
      // frames.
      const bool changed_already = is_key(next) && std::any_of(frame.begin(), frame.end(), [&](const InputEvent& e) {
        return is_key(e) && e.code == next.code;
      });
      if (changed_already) break;
    }
    pressed |= next.kind == InputEvent::press;
    frame.push_back(next);
    events_.pop_front();
  }
  return frame;
}

}  // namespace vantorel::ui
