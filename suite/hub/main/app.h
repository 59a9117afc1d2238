#pragma once
// The application object the window loop drives, and the creation steps that
// belong to the logic: the initial state and the resumption of a stored login.
#include <functional>
#include <memory>

#include "main/app_state.h"
#include "main/toolkit.h"

namespace vantorel {

// Signed out, sign-in mode, library page, every text empty, the focus request
// set and the last refresh now (by the runtime's clock).
AppState initial_app_state(ProgramIcons icons, Runtime runtime = {});

// When a stored login can be read, applies ResumeSession at once, so a refresh
// is running before the first frame. True when it did.
bool resume_stored_login(AppState& state, Toolkit& toolkit);

// The drawing step the window supplies: draws one frame of the state and hands
// the action the frame chose to handle_action.
using FrameDrawer = std::function<void(AppState&, Toolkit&)>;

class HubApp : public App {
 public:
  HubApp(AppState state, FrameDrawer drawer) : state_(std::move(state)), drawer_(std::move(drawer)) {}

  void process_events(Toolkit& toolkit) override;
  void draw_frame(Toolkit& toolkit) override;

  AppState& state() { return state_; }

 private:
  AppState state_;
  FrameDrawer drawer_;
};

// create_app's steps after the fonts and icons: builds the state, resumes a
// stored login and gives the application to the window loop.
std::unique_ptr<HubApp> create_hub_app(Toolkit& toolkit, ProgramIcons icons,
                                       FrameDrawer drawer, Runtime runtime = {});

}  // namespace vantorel
