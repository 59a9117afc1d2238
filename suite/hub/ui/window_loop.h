#pragma once
// The window's frame loop: it waits for events as the frame scheduler says
// and draws the frames that are owed. A frame hands ImGui its share of the
// queued input, runs the application's logic step and drawing step, renders
// and swaps; the first one is followed by the textures and the window icon it
// did not need.
//
// In a local build, with VANTOREL_LOOP_RECORD naming a file, the loop keeps in it, for the tests
// of a hub they start, one line of what it has done so far:
//   frames F wait W due D keys K chars C buttons B pointer I X Y
// F frames drawn; W how it waits now: p (draws on at once), t (until a
// requested frame, due in D ms, or the next event), f (for the next event
// alone; D is -1); K, C, B and the pointer (I 1 inside the window at X, Y) as
// in WindowInput::Taken. The line keeps its length, and is rewritten before
// every wait in which any of it changed.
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

class LoopRecord;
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
  void record(const FrameScheduler::Wait& wait);

  GLFWwindow* window_;
  WindowInput& input_;
  WindowTextures& textures_;
  FrameScheduler scheduler_;
  std::shared_ptr<LoopWaker> waker_;
  std::unique_ptr<LoopRecord> record_;  // none unless asked for
  long long frames_ = 0;
  std::optional<Image> icon_;
  std::optional<WidgetId> pending_focus_;
  std::uint64_t layout_ = 0;  // the last frame's window layout fingerprint
  bool first_frame_drawn_ = false;
};

}  // namespace vantorel::ui
