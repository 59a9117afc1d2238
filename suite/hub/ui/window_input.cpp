/*
 * Installs GLFW callbacks on one window and routes them, through the window's user pointer, to the
 * WindowInput that installed them. Each callback updates the Taken counts, queues input into the
 * feed (which also marks an event) or just marks an event. Focus and pointer-enter reports are
 * passed on to ImGui's GLFW back end too. The destructor removes every callback and the user
 * pointer.
 */
#include "ui/window_input.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>

#include <cfloat>
#include <iterator>

namespace vantorel::ui {
namespace {

// Valid only while the WindowInput lives: the constructor sets the user pointer and the destructor
// clears it.
WindowInput* input_of(GLFWwindow* window) { return static_cast<WindowInput*>(glfwGetWindowUserPointer(window)); }

}  // namespace

// The feed gets a way to read the pointer's current position in window coordinates; it captures
// the window, not this object.
WindowInput::WindowInput(GLFWwindow* window)
    : window_(window), feed_([window] {
        double x = 0, y = 0;
        glfwGetCursorPos(window, &x, &y);
        return ImVec2(static_cast<float>(x), static_cast<float>(y));
      }) {
  // Must precede the callbacks, since each one finds this object through input_of.
  glfwSetWindowUserPointer(window, this);
  glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int focused) {
    input_of(w)->note_event();
    ImGui_ImplGlfw_WindowFocusCallback(w, focused);
  });
  glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int entered) {
    ImGui_ImplGlfw_CursorEnterCallback(w, entered);
    input_of(w)->taken().pointer_in = entered != 0;
    if (entered) {
      input_of(w)->feed().pointer_entered();
    } else {
      input_of(w)->feed().pointer_left();
    }
    input_of(w)->note_event();
  });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
    // Every button report is counted, even one outside ImGui's range, which is neither queued nor
    // marked as an event.
    ++input_of(w)->taken().buttons;
    if (button < 0 || button >= ImGuiMouseButton_COUNT) return;
    input_of(w)->queue({action == GLFW_PRESS ? InputEvent::press : InputEvent::release, mouse_code(button)});
  });
  glfwSetScrollCallback(window, [](GLFWwindow* w, double x, double y) {
    input_of(w)->queue({InputEvent::wheel, 0, static_cast<float>(x), static_cast<float>(y)});
  });
  glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int) {
    // ImGui repeats a held key by itself; the window system's repeats only wake the loop.
    if (action != GLFW_REPEAT) ++input_of(w)->taken().keys;
    // A key outside ImGui's key array (GLFW_KEY_UNKNOWN is -1) or a repeat only wakes the loop.
    if (key < 0 || key >= static_cast<int>(std::size(ImGui::GetIO().KeysDown)) || action == GLFW_REPEAT) {
      input_of(w)->note_event();
      return;
    }
    input_of(w)->queue({action == GLFW_PRESS ? InputEvent::press : InputEvent::release, key});
  });
  glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int c) {
    ++input_of(w)->taken().chars;
    input_of(w)->queue({InputEvent::character, static_cast<int>(c)});
  });
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
    WindowInput::Taken& taken = input_of(w)->taken();
    // Any move marks the pointer as inside, even if no enter report came before it.
    taken.pointer_in = true;
    taken.x = static_cast<float>(x);
    taken.y = static_cast<float>(y);
    input_of(w)->queue({InputEvent::move, 0, static_cast<float>(x), static_cast<float>(y)});
  });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int, int) { input_of(w)->note_event(); });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) { input_of(w)->note_event(); });
  glfwSetWindowIconifyCallback(window, [](GLFWwindow* w, int) { input_of(w)->note_event(); });
  glfwSetWindowContentScaleCallback(window, [](GLFWwindow* w, float, float) { input_of(w)->note_event(); });
}

WindowInput::~WindowInput() {
  glfwSetWindowFocusCallback(window_, nullptr);
  glfwSetCursorEnterCallback(window_, nullptr);
  glfwSetMouseButtonCallback(window_, nullptr);
  glfwSetScrollCallback(window_, nullptr);
  glfwSetKeyCallback(window_, nullptr);
  glfwSetCharCallback(window_, nullptr);
  glfwSetCursorPosCallback(window_, nullptr);
  glfwSetFramebufferSizeCallback(window_, nullptr);
  glfwSetWindowRefreshCallback(window_, nullptr);
  glfwSetWindowIconifyCallback(window_, nullptr);
  glfwSetWindowContentScaleCallback(window_, nullptr);
  // Cleared after the callbacks, so none can run with a null user pointer.
  glfwSetWindowUserPointer(window_, nullptr);
}

}  // namespace vantorel::ui
