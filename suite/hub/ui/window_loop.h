#pragma once
// The window's frame loop: it waits for events as the frame scheduler says
// and draws the frames that are owed. A frame hands ImGui its share of the
// queued input, runs the application's logic step and drawing step, renders
// and swaps; the first one is followed by the textures and the window icon it
// did not need.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "main/toolkit.h"
#include "ui/frame_scheduler.h"
#include "ui/icons.h"

struct GLFWwindow;

namespace vantorel::ui {

class LoopWaker;
class WindowInput;
class WindowTextures;

class WindowLoop final : public Toolkit {
 public:
  WindowLoop(GLFWwindow* window, WindowInput& input, WindowTextures& textures);
  // Switches the repaint handle off: a worker that outlives the window wakes nothing.
  ~WindowLoop() override;
  WindowLoop(const WindowLoop&) = delete;
  WindowLoop& operator=(const WindowLoop&) = delete;

  void request_repaint() override;
  void request_repaint_after(std::chrono::milliseconds delay) override;
  std::shared_ptr<RepaintHandle> repaint_handle() override;
  std::optional<WidgetId> focused_widget() const override;
  void focus_widget(WidgetId id) override;

  // The window icon, given to the window once the first frame is on the
  // screen (it is no part of that frame). None, or an empty image, keeps the
  // system's default icon.
  void set_icon(std::optional<Image> icon) { icon_ = std::move(icon); }

  // Until the window is asked to close. points_scale: window coordinates per point.
  void run(App& app, float points_scale);

 private:
  void draw(App& app, float points_scale);
  void after_first_frame();

  GLFWwindow* window_;
  WindowInput& input_;
  WindowTextures& textures_;
  FrameScheduler scheduler_;
  std::shared_ptr<LoopWaker> waker_;
  std::optional<Image> icon_;
  std::optional<WidgetId> pending_focus_;
  std::uint64_t layout_ = 0;  // the last frame's window layout fingerprint
  bool first_frame_drawn_ = false;
};

}  // namespace vantorel::ui
