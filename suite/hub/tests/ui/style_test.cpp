/*
 * Checks the hub's toolkit style through a UiHarness: the light colour scheme with the hub's own
 * colours and spacing, the accent outline that ui::outline_hovered_item draws only while the
 * pointer is over the item, and how ui::format_price groups digits. Colours are compared as packed
 * 32-bit values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ui/palette.h"
#include "ui/price.h"
#include "ui/style.h"
#include "ui_harness.h"

namespace vantorel::testing {
namespace {

// Both sides are packed to 32 bits, so float channel differences smaller than one 8-bit step do
// not fail the test.
void expect_colour(const ImVec4& actual, ui::Colour expected) {
  EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(actual), expected.packed());
}

TEST(StyleTest, LightSchemeWithTheHubsChanges) {
  UiHarness ui;
  const ImGuiStyle& style = ImGui::GetStyle();
  expect_colour(style.Colors[ImGuiCol_Text], ui::DARK_TEXT);
  expect_colour(style.Colors[ImGuiCol_TextSelectedBg], ui::SELECTION_FILL);
  // No part of the toolkit's own drawing keeps the light scheme's blue.
  for (ImGuiCol c : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive, ImGuiCol_HeaderHovered,
                     ImGuiCol_HeaderActive, ImGuiCol_CheckMark, ImGuiCol_NavHighlight}) {
    const ImVec4 v = style.Colors[c];
    // A colour counts as blue when its blue channel exceeds both red and green by more than 0.1,
    // e.g. (0.2, 0.5, 0.9).
    EXPECT_FALSE(v.z > v.x + 0.1f && v.z > v.y + 0.1f) << ImGui::GetStyleColorName(c);
  }
  EXPECT_EQ(style.ItemSpacing.x, 0);
  EXPECT_EQ(style.ItemSpacing.y, 0);
  EXPECT_EQ(style.FramePadding.x, 6);
  EXPECT_EQ(style.FramePadding.y, 4);
  // Light, not the dark default: the window background stays light.
  EXPECT_GT(style.Colors[ImGuiCol_WindowBg].x, 0.8f);
}

// Counts vertices of the accent colour in the last frame.
int accent_vertices(const ImDrawData& data) {
  int n = 0;
  for (int l = 0; l < data.CmdListsCount; ++l) {
    // Only exact matches of the packed accent count, so smoothed edge vertices blended toward
    // other colours are not counted.
    for (const ImDrawVert& v : data.CmdLists[l]->VtxBuffer) n += v.col == ui::ACCENT.packed();
  }
  return n;
}

TEST(StyleTest, HoveredItemGetsTheAccentOutlineOnlyWhileHovered) {
  UiHarness ui;
  auto body = [] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("outline", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::SetCursorPos(ImVec2(50, 50));
    ImGui::Button("Кнопка", ImVec2(100, 30));
    ui::outline_hovered_item();
    ImGui::End();
  };
  // Only the second frame's draw data is checked, so the first can take up the new pointer
  // position.
  ui.move_pointer(ImVec2(250, 150));
  ui.frame(body);
  EXPECT_EQ(accent_vertices(ui.frame(body)), 0);
  // (90, 60) lies inside the button, which spans 50..150 by 50..80; (250, 150) lies in the window
  // but outside the button.
  ui.move_pointer(ImVec2(90, 60));
  ui.frame(body);
  EXPECT_GT(accent_vertices(ui.frame(body)), 0);
}

// Only the last three digits are set apart: 12345 gives "12 345 ₽", and 1234567 gives "1234 567
// ₽".
TEST(PriceTest, ThousandsGetOneGroupBlank) {
  const std::pair<std::uint64_t, std::string> cases[] = {
      {0, "0 ₽"},
      {999, "999 ₽"},
      {1000, "1 000 ₽"},
      {1005, "1 005 ₽"},
      {12345, "12 345 ₽"},
      {1234567, "1234 567 ₽"},
      {18446744073709551615ull, "18446744073709551 615 ₽"},
  };
  for (const auto& [amount, text] : cases) EXPECT_EQ(ui::format_price(amount), text) << amount;
}

}  // namespace
}  // namespace vantorel::testing
