#include "main/create_app.h"

#include <imgui.h>

#include <algorithm>
#include <string_view>

#include "main/app.h"
#include "main/textures.h"
#include "records/program_table.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/palette.h"

namespace vantorel {
namespace {

// Until the screens exist, every frame draws this start picture: the window
// background, the product name and the suite's icons.
void draw_start_picture(const AppState& state) {
  ImDrawList* draw = ImGui::GetBackgroundDrawList();
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  draw->AddRectFilled(ImVec2(0, 0), size, ui::WINDOW_FILL.packed());

  constexpr std::string_view title = "Vantorel";
  ImFont* heading = ui::font(37, true);
  const float heading_size = 37;
  const ImVec2 extent = heading->CalcTextSizeA(heading_size, size.x, 0, title.data(), title.data() + title.size());
  const float top = size.y / 2 - 60;
  draw->AddText(heading, heading_size, ImVec2((size.x - extent.x) / 2, top), ui::DARK_TEXT.packed(), title.data(),
                title.data() + title.size());

  const float icon = std::min(40.0f, (size.x - 48) / program_count - 8);
  const float row = program_count * (icon + 8) - 8;
  float x = (size.x - row) / 2;
  for (const ProgramInfo& program : program_table) {
    if (auto it = state.icons.find(program.id); it != state.icons.end()) {
      const ImTextureID texture = reinterpret_cast<ImTextureID>(it->second.id);
      draw->AddImage(texture, ImVec2(x, top + 80), ImVec2(x + icon, top + 80 + icon));
    }
    x += icon + 8;
  }
}

}  // namespace

std::unique_ptr<App> create_app(ui::CreationContext& context) {
  ui::install_fonts(context.pixels_per_point);
  // The application state (signed out, sign-in form, focus on the login field)
  // is built from the icons, and a stored login, when one can be read, resumes
  // its session at once so the refresh runs before the first frame.
  return create_hub_app(context.toolkit, ui::load_program_icons(context.textures),
                        [](AppState& state, Toolkit&) { draw_start_picture(state); });
}

}  // namespace vantorel
