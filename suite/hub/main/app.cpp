/*
 * Builds the initial state, wraps it in HubApp, and resumes a stored login so a refresh starts
 * before the first frame. HubApp forwards event processing to process_events and each frame to the
 * supplied drawer.
 */
#include "main/app.h"

#include "main/actions.h"
#include "main/frame.h"
#include "records/stored_login.h"

namespace vantorel {

AppState initial_app_state(ProgramIcons icons, Runtime runtime) {
  AppState state;
  state.runtime = std::move(runtime);
  // The automatic refresh timer counts from startup rather than from the clock's epoch.
  state.last_refresh = state.runtime.now();
  state.icons = std::move(icons);
  state.focus_request = true;
  return state;
}

bool resume_stored_login(AppState& state, Toolkit& toolkit) {
  // Only whether a login is stored matters here; the action reads it again.
  if (!load_session()) return false;
  handle_action(state, toolkit, action::ResumeSession{});
  return true;
}

void HubApp::process_events(Toolkit& toolkit) { vantorel::process_events(state_, toolkit); }

void HubApp::draw_frame(Toolkit& toolkit) {
  // Without a drawer, a frame draws nothing and chooses no action.
  if (drawer_) drawer_(state_, toolkit);
}

std::unique_ptr<HubApp> create_hub_app(Toolkit& toolkit, ProgramIcons icons,
                                       FrameDrawer drawer, Runtime runtime) {
  auto app = std::make_unique<HubApp>(initial_app_state(std::move(icons), std::move(runtime)), std::move(drawer));
  resume_stored_login(app->state(), toolkit);
  return app;
}

}  // namespace vantorel
