#include "main/create_app.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "records/program_table.h"
#include "temp_folder.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui_harness.h"

namespace vantorel::testing {
namespace {

TEST(CreateAppTest, InstallsFontsAndIconsAndDrawsWithoutAskingForRepaints) {
  // The app resumes a stored login when it finds one: the developer's own must
  // be neither read nor used, so every folder it could come from is empty.
  TempFolder home;
  ScopedEnv localappdata{"LOCALAPPDATA", home.path().string()};
  ScopedEnv xdg{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv home_env{"HOME", home.path().string()};
  UiHarness ui(ImVec2(1110, 750), UiHarness::Fonts::none);
  ui::CreationContext context{ui.toolkit(), ui.toolkit(), 1.0f};
  const auto app = create_app(context);
  ASSERT_NE(app, nullptr);

  // Fonts and style are in place before the first frame.
  EXPECT_EQ(ui::font(37, true)->FontSize, 37);
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_Text]), ui::DARK_TEXT.packed());

  // One texture per program, named by its id, in table order.
  const auto& textures = ui.toolkit().textures;
  ASSERT_EQ(textures.size(), program_count);
  for (std::size_t i = 0; i < program_count; ++i) EXPECT_EQ(textures[i].name, program_table[i].id);

  // Signed out and idle: frames draw the window fill and, once the login
  // field's first focus has settled, set no timer.
  ImDrawData& data = ui.frame(*app);
  ASSERT_GT(data.CmdListsCount, 0);
  EXPECT_EQ(data.CmdLists[0]->VtxBuffer[0].col, ui::WINDOW_FILL.packed());
  ui.frames(*app, 2);
  ui.toolkit().clear();
  ui.frames(*app, 3);
  EXPECT_TRUE(ui.toolkit().repaints.empty());
  EXPECT_EQ(ui.toolkit().wakes->load(), 0);
}

}  // namespace
}  // namespace vantorel::testing
