#pragma once
// Hands ImGui the window's input one frame's worth at a time, through the
// input queue (input_queue.h). The window and the headless test frames feed
// ImGui through this one class, so a test's click or key is seen by ImGui
// exactly as a person's is in the window.
//
// Key codes are GLFW's, mapped into ImGui as the GLFW back end maps them.
#include <imgui.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/input_queue.h"

namespace vantorel::ui {

// Sets io.KeyMap to the GLFW key codes the feed delivers (what the GLFW back
// end sets in the window).
void map_window_keys(ImGuiIO& io);

// What the window and the headless frames both ask of ImGui's input: the
// keyboard reaches buttons and links, and a double-click is as long as the
// desktop's usual one (half a second), not ImGui's shorter 0.3 s.
void set_up_input(ImGuiIO& io);

class InputFeed {
 public:
  // Where the window system says the pointer is now, in window coordinates
  // (the window asks GLFW, which on X11 asks the display server).
  using PointerQuery = std::function<ImVec2()>;
  explicit InputFeed(PointerQuery where_is_pointer = {}) : where_is_pointer_(std::move(where_is_pointer)) {}

  void push(InputEvent event) { queue_.push(event); }
  // The window system's word that the pointer left the window, or came back
  // into it; neither comes with a position. Coming back to the pixel where it
  // left, the pointer reports no move of its own either (GLFW 3.3), so the
  // feed asks where it is.
  void pointer_left();
  void pointer_entered();
  // Whether queued input still waits for a frame.
  bool waiting() const { return !queue_.empty() || !carried_text_.empty(); }

  // Call between the back end's new frame and ImGui::NewFrame: gives ImGui
  // the next frame's share of the queued input, the buttons as queued (not
  // as they are now) and the pointer where the queue last saw it (the centre
  // of the pixel it stands on, kept exact through ImGui's frame start), with typed
  // characters above U+FFFF and the clipboard put through the slots of
  // imgui186/wide_chars.h. True when input was handed over or still waits.
  bool feed(ImGuiIO& io);

  // Call after the frame's drawing: text typed in a frame that asked a field
  // to take the keyboard found no field to take it, and goes to that field in
  // the next frame. True when a next frame is owed for it.
  bool carry_text(const ImGuiIO& io);

  // While a key is held: how long until ImGui repeats it (a text field's
  // Backspace held down), so the loop draws the frame that repeats it.
  std::optional<std::chrono::milliseconds> next_repeat(const ImGuiIO& io) const;

 private:
  PointerQuery where_is_pointer_;
  InputQueue queue_;
  std::vector<char32_t> carried_text_;
  std::optional<ImVec2> pointer_;
  bool mouse_down_[ImGuiMouseButton_COUNT] = {};
};

}  // namespace vantorel::ui
