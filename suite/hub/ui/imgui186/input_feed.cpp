#include "ui/input_feed.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "ui/context_memory.h"
#include "ui/focus.h"
#include "ui/imgui186/wide_chars.h"
#include "ui/kit_widgets.h"
#include "ui/pixels.h"

namespace vantorel::ui {
namespace {

// ImGui 1.86 rounds the pointer down to a whole point as a frame begins, so
// at 1.25 or 1.5 pixels a point a click lands up to a point off the pixel it
// was made on, and even at one pixel a point it lands on the pixel's corner,
// outside a control whose left edge lies between pixels though the fill
// takes that pixel. The position handed over (a pixel's centre) is put back
// once ImGui has begun the frame, and the window under it found again; the
// movement follows the exact position, so a move within one point still
// counts as one (a control hovers again after the keyboard had the focus).
struct ExactPointer {
  ImVec2 given{-FLT_MAX, -FLT_MAX};
  ImVec2 last{-FLT_MAX, -FLT_MAX};
  std::vector<bool> drawn_now;  // kept, so a frame allocates nothing

  void new_frame() { given = ImGui::GetIO().MousePos; }

  void frame_begun() {
    ImGuiIO& io = ImGui::GetIO();
    const ImVec2 previous = std::exchange(last, given);
    if (!ImGui::IsMousePosValid(&given)) return;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    io.MousePos = g.MouseLastValidPos = given;
    for (int button = 0; button < ImGuiMouseButton_COUNT; ++button) {
      if (io.MouseClicked[button]) io.MouseClickedPos[button] = given;
    }
    if (ImGui::IsMousePosValid(&previous)) {
      io.MouseDelta = ImVec2(given.x - previous.x, given.y - previous.y);
      if (io.MouseDelta.x != 0 || io.MouseDelta.y != 0) g.NavDisableMouseHover = false;
    }
    // The hovered window is found among the windows of the last frame, as
    // ImGui found it before this frame marked them all as not yet drawn.
    // Finding it also works out what ImGui wants to capture, without the
    // requests for this frame it has cleared since: those are kept.
    const bool capture_mouse = io.WantCaptureMouse, capture_keyboard = io.WantCaptureKeyboard;
    const bool text_input = io.WantTextInput;
    drawn_now.clear();
    for (ImGuiWindow* window : g.Windows) drawn_now.push_back(std::exchange(window->Active, window->WasActive));
    ImGui::UpdateHoveredWindowAndCaptureFlags();
    for (int i = 0; i < g.Windows.Size; ++i) g.Windows[i]->Active = drawn_now[static_cast<std::size_t>(i)];
    io.WantCaptureMouse = capture_mouse;
    io.WantCaptureKeyboard = capture_keyboard;
    io.WantTextInput = text_input;
  }
};

}  // namespace

void map_window_keys(ImGuiIO& io) {
  const std::pair<ImGuiKey, int> keys[] = {
      {ImGuiKey_Tab, GLFW_KEY_TAB},          {ImGuiKey_LeftArrow, GLFW_KEY_LEFT},
      {ImGuiKey_RightArrow, GLFW_KEY_RIGHT}, {ImGuiKey_UpArrow, GLFW_KEY_UP},
      {ImGuiKey_DownArrow, GLFW_KEY_DOWN},   {ImGuiKey_PageUp, GLFW_KEY_PAGE_UP},
      {ImGuiKey_PageDown, GLFW_KEY_PAGE_DOWN}, {ImGuiKey_Home, GLFW_KEY_HOME},
      {ImGuiKey_End, GLFW_KEY_END},          {ImGuiKey_Insert, GLFW_KEY_INSERT},
      {ImGuiKey_Delete, GLFW_KEY_DELETE},    {ImGuiKey_Backspace, GLFW_KEY_BACKSPACE},
      {ImGuiKey_Space, GLFW_KEY_SPACE},      {ImGuiKey_Enter, GLFW_KEY_ENTER},
      {ImGuiKey_Escape, GLFW_KEY_ESCAPE},    {ImGuiKey_KeyPadEnter, GLFW_KEY_KP_ENTER},
      {ImGuiKey_A, GLFW_KEY_A},              {ImGuiKey_C, GLFW_KEY_C},
      {ImGuiKey_V, GLFW_KEY_V},              {ImGuiKey_X, GLFW_KEY_X},
      {ImGuiKey_Y, GLFW_KEY_Y},              {ImGuiKey_Z, GLFW_KEY_Z},
  };
  for (const auto& [key, code] : keys) io.KeyMap[key] = code;
}

void set_up_input(ImGuiIO& io) {
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  io.MouseDoubleClickTime = 0.5f;
}

void InputFeed::pointer_left() { push({InputEvent::move, 0, -FLT_MAX, -FLT_MAX}); }

void InputFeed::pointer_entered() {
  if (!where_is_pointer_) return;
  const ImVec2 at = where_is_pointer_();
  push({InputEvent::move, 0, at.x, at.y});
}

bool InputFeed::feed(ImGuiIO& io) {
  context_memory<ExactPointer>();
  // A text field that takes the keyboard through a focus request or Tab
  // drops the text of the frame in which it does: input waits for the next.
  const bool field_taking_keyboard = keyboard_focus_moving();
  const bool carried = !carried_text_.empty() && !field_taking_keyboard;
  if (carried) {
    for (const char32_t c : std::exchange(carried_text_, {})) imgui186::add_typed_character(io, c);
  }
  imgui186::route_clipboard(io, kFieldMaxChars);
  const std::vector<InputEvent> events = field_taking_keyboard ? std::vector<InputEvent>{} : queue_.take_frame();
  for (const InputEvent& e : events) {
    switch (e.kind) {
      case InputEvent::character: imgui186::add_typed_character(io, static_cast<char32_t>(e.code)); break;
      case InputEvent::move: pointer_ = ImVec2(e.x, e.y); break;
      case InputEvent::wheel:
        io.MouseWheelH += e.x;
        io.MouseWheel += e.y;
        break;
      case InputEvent::press:
      case InputEvent::release:
        if (e.code >= kMouseCodeBase) {
          if (e.code - kMouseCodeBase < ImGuiMouseButton_COUNT) mouse_down_[e.code - kMouseCodeBase] = e.kind == InputEvent::press;
        } else if (e.code >= 0 && e.code < static_cast<int>(std::size(io.KeysDown))) {
          io.KeysDown[e.code] = e.kind == InputEvent::press;
        }
        break;
    }
  }
  // The back end read the buttons and the pointer as they are now, not as queued.
  std::copy(std::begin(mouse_down_), std::end(mouse_down_), std::begin(io.MouseDown));
  if (pointer_) {
    // A pointer that comes into the window moved, though ImGui 1.86 counts no
    // movement from outside: after a key moved the focus, the control under
    // it would look unhovered until the pointer moved again inside.
    if (!ImGui::IsMousePosValid(&io.MousePosPrev) && ImGui::IsMousePosValid(&*pointer_)) {
      ImGui::GetCurrentContext()->NavDisableMouseHover = false;
    }
    io.MousePos = *pointer_;
  }
  // The window system's pointer stands on a pixel's corner and names that
  // pixel; ImGui's hit tests take the pixel's centre, as the fill does.
  if (ImGui::IsMousePosValid(&io.MousePos)) io.MousePos = pixels::pixel_centre(io.MousePos, pixels::current().scale);
  const auto down = [&](int a, int b) { return io.KeysDown[a] || io.KeysDown[b]; };
  // Enter (the keypad's too) activates the focused control as Space does,
  // whoever draws it: ImGui 1.86 reads Enter only as "edit this text field",
  // so its combo box and menu rows would ignore it. ImGui clears the
  // navigation inputs as every frame ends; a field being edited keeps Enter
  // for itself, since ImGui activates nothing while an item is active.
  if (down(GLFW_KEY_ENTER, GLFW_KEY_KP_ENTER)) io.NavInputs[ImGuiNavInput_Activate] = 1;
  io.KeyCtrl = down(GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL);
  io.KeyShift = down(GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT);
  io.KeyAlt = down(GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT);
  io.KeySuper = down(GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER);
  return !events.empty() || carried || waiting();
}

bool InputFeed::carry_text(const ImGuiIO& io) {
  if (!keyboard_focus_moving() || io.InputQueueCharacters.empty()) return false;
  carried_text_ = imgui186::typed_characters(io);
  return true;
}

std::optional<std::chrono::milliseconds> InputFeed::next_repeat(const ImGuiIO& io) const {
  // Only the keys ImGui repeats for the screens (editing and moving keys).
  std::optional<float> soonest;
  for (int key = 0; key < ImGuiKey_COUNT; ++key) {
    const int code = io.KeyMap[key];
    if (code < 0 || code >= static_cast<int>(std::size(io.KeysDown)) || !io.KeysDown[code]) continue;
    const float held = std::max(io.KeysDownDuration[code], 0.0f);
    float until = io.KeyRepeatDelay - held;
    if (until <= 0) until = io.KeyRepeatRate - std::fmod(held - io.KeyRepeatDelay, io.KeyRepeatRate);
    soonest = std::min(soonest.value_or(until), until);
  }
  if (!soonest) return std::nullopt;
  return std::chrono::milliseconds(static_cast<long long>(std::ceil(*soonest * 1000.0f)));
}

}  // namespace vantorel::ui
