#pragma once
// The application as the window shell drives it. Every frame, on the UI thread:
// first process_events (time-driven logic: results of background operations,
// timers), then draw_frame, which draws exactly one screen and then applies the
// one action the frame chose, if any.
#include "main/toolkit.h"

namespace vantorel {

class App {
 public:
  virtual ~App() = default;
  virtual void process_events(Toolkit& toolkit) = 0;
  virtual void draw_frame(Toolkit& toolkit) = 0;
};

}  // namespace vantorel
