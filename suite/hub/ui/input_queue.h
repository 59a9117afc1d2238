#pragma once
// Keyboard and mouse-button input between two frames, handed to ImGui one
// frame's worth at a time. ImGui 1.86 reads key and button state once per
// frame (io.KeysDown, io.MouseDown), so a key pressed and released between two
// frames would never be seen, and within one frame it acts on its own order:
// characters before keys, and only one of the editing keys of a text field.
// The queue keeps the order in which things happened and spreads them over
// frames so that ImGui sees them in that order:
// - a frame takes events up to and including the first press, then only the
//   characters right behind it (the press's own text); the next press waits;
// - a release waits for the next frame when its press is in this one, so
//   every press is down for at least one frame, and a press waits when its
//   key was released in this frame, so the key is seen up in between;
// - pointer moves and wheel turns behind a press wait for the next frame, so
//   a press lands where the pointer was when it went down;
// - a mouse button's press behind a pointer move waits for the next frame,
//   so the frame before a press shows what is under the pointer where it
//   goes down (what the multi-click guard judges the press by).
#include <cstddef>
#include <deque>
#include <vector>

namespace vantorel::ui {

struct InputEvent {
  enum Kind { press, release, character, move, wheel } kind;
  // press and release: a key code or a mouse button (see mouse_code); character: the code point.
  int code = 0;
  // move: the pointer's position in window coordinates (-FLT_MAX when it left
  // the window); wheel: the turn, horizontal and vertical.
  float x = 0;
  float y = 0;

  bool operator==(const InputEvent&) const = default;
};

// Keys and mouse buttons share one code space: buttons are above every key code.
inline constexpr int kMouseCodeBase = 1 << 16;
constexpr int mouse_code(int button) { return kMouseCodeBase + button; }

class InputQueue {
 public:
  void push(InputEvent event) { events_.push_back(event); }
  bool empty() const { return events_.empty(); }
  // The events of the next frame, in the order they happened (none when empty).
  std::vector<InputEvent> take_frame();

 private:
  std::deque<InputEvent> events_;
};

}  // namespace vantorel::ui
