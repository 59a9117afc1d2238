#pragma once
// What the application logic asks of the window toolkit. The window shell
// implements it for the real window; the headless test harness implements it
// too and records every request, so tests can see which repaints and focus
// changes the logic asked for.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace vantorel {

// Identifies a widget for keyboard focus (the toolkit's own widget id).
using WidgetId = std::uint32_t;

// Wakes the window loop from any thread. Safe to call after the window has
// closed (it then does nothing); workers keep one for as long as they run.
class RepaintHandle {
 public:
  virtual ~RepaintHandle() = default;
  virtual void wake() = 0;
};

// Used on the UI thread only.
class Toolkit {
 public:
  virtual ~Toolkit() = default;
  // Draw another frame as soon as possible.
  virtual void request_repaint() = 0;
  // Draw another frame after `delay` at the latest (earlier requests win).
  virtual void request_repaint_after(std::chrono::milliseconds delay) = 0;
  // A handle that workers use to wake the loop when they have a result.
  virtual std::shared_ptr<RepaintHandle> repaint_handle() = 0;
  // The widget that has keyboard focus now, if any.
  virtual std::optional<WidgetId> focused_widget() const = 0;
  // Gives keyboard focus to a widget on the next frame.
  virtual void focus_widget(WidgetId id) = 0;
};

// The application the window loop drives: every frame first the logic step,
// then the drawing step (which also applies the one action the frame chose).
class App {
 public:
  virtual ~App() = default;
  virtual void process_events(Toolkit& toolkit) = 0;
  virtual void draw_frame(Toolkit& toolkit) = 0;
};

}  // namespace vantorel
