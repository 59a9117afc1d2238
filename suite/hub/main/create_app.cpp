#include "main/create_app.h"

#include "main/app.h"
#include "ui/fonts.h"
#include "ui/selection/frame.h"
#include "ui/icons.h"

namespace vantorel {
std::unique_ptr<App> create_app(ui::CreationContext& context) {
  ui::install_fonts(context.pixels_per_point);
  // The application state (signed out, sign-in form, focus on the login field)
  // is built from the icons, and a stored login, when one can be read, resumes
  // its session at once so the refresh runs before the first frame.
  return create_hub_app(context.toolkit, ui::load_program_icons(context.textures),
                        [](AppState& state, Toolkit& toolkit) { ui::draw_frame(state, toolkit); });
}

}  // namespace vantorel
