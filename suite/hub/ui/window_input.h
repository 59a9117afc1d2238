#pragma once
// What the window system reports about the window. Every callback marks that
// something happened (the frame scheduler draws for it); keys, buttons,
// pointer moves, wheel turns and typed text wait in the input feed
// (input_feed.h) for the frames that show them, instead of going straight to
// ImGui, which would miss a tap between two frames.
#include <utility>

#include "ui/input_feed.h"

struct GLFWwindow;

namespace vantorel::ui {

class WindowInput {
 public:
  // Installs the window's callbacks; ImGui's GLFW back end is initialised
  // without its own (the focus and pointer-enter ones are passed on to it).
  explicit WindowInput(GLFWwindow* window);
  // Removes them again: a window that outlives this reports to nobody.
  ~WindowInput();
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;

  // Whether something happened in the window since the last call.
  bool take_event() { return std::exchange(event_, false); }
  // The input queued so far, handed to ImGui one frame's share at a time.
  InputFeed& feed() { return feed_; }

  // What the window system has reported so far: whole counts of the input
  // taken and where the pointer last was. A test of a started hub reads them
  // from the loop record (window_loop.h) to know that its keys and clicks have
  // arrived.
  struct Taken {
    long long keys = 0;     // presses and releases, the window system's repeats aside
    long long chars = 0;    // typed characters
    long long buttons = 0;  // presses and releases
    bool pointer_in = false;
    float x = 0, y = 0;  // the pointer's last position in the window
  };
  const Taken& taken() const { return taken_; }
  Taken& taken() { return taken_; }

  // For the callbacks: something happened (resize, exposure, focus).
  void note_event() { event_ = true; }
  // For the callbacks: input that waits for its frame.
  void queue(InputEvent event) {
    note_event();
    feed_.push(event);
  }

 private:
  GLFWwindow* window_;
  InputFeed feed_;
  bool event_ = false;
  Taken taken_;
};

}  // namespace vantorel::ui
