#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/fonts.h"
#include "ui/glyphs.h"
#include "ui/type_scale.h"
#include "ui_harness.h"

namespace vantorel::testing {
namespace {

// Every character the screens print that is not plain ASCII.
std::vector<ImWchar> needed_characters() {
  std::vector<ImWchar> out;
  for (ImWchar c = 0x20; c < 0x7f; ++c) out.push_back(c);
  for (ImWchar c = 0x410; c <= 0x44f; ++c) out.push_back(c);  // А..я
  for (ImWchar c : {0x401, 0x451,                                // Ё ё
                    0x20bd, 0x2014, 0x2013, 0x2026, 0x2197, 0x2192, 0xab, 0xbb, 0xd7, 0xb7, 0x2116, 0xa0}) {
    out.push_back(c);
  }
  return out;
}

TEST(FontsTest, EveryPairHoldsEveryGlyphTheScreensNeed) {
  UiHarness ui;
  for (bool bold : {false, true}) {
    for (float size : bold ? ui::bold_font_sizes() : ui::regular_font_sizes()) {
      ImFont* f = ui::font(size, bold);
      ASSERT_NE(f, nullptr);
      EXPECT_FLOAT_EQ(f->FontSize, size) << "bold " << bold;
      for (ImWchar c : needed_characters()) {
        EXPECT_NE(f->FindGlyphNoFallback(c), nullptr) << "U+" << std::hex << c << " at " << size << (bold ? " bold" : "");
      }
    }
  }
}

TEST(FontsTest, TheAtlasBakesTheTypeScaleAndReportsAPairOffIt) {
  UiHarness ui;
  const std::size_t before = ui::unbaked_font_requests();
  for (const ui::TypeStep& step : ui::type_scale) {
    for (bool bold : {false, true}) {
      if (!(bold ? step.bold : step.regular)) continue;
      EXPECT_FLOAT_EQ(ui::font(step.points, bold)->FontSize, step.points) << step.points << (bold ? " bold" : "");
    }
  }
  EXPECT_EQ(ui::unbaked_font_requests(), before);
#ifdef NDEBUG
  // 37 points exist only in the bold face: the regular face is a mistake,
  // drawn at the nearest size but counted (a debug build stops instead).
  EXPECT_EQ(ui::font(37, false)->FontSize, 15);
  EXPECT_EQ(ui::unbaked_font_requests(), before + 1);
#endif
}

// The code points of UTF-8 text.
std::vector<ImWchar> code_points(std::string_view utf8) {
  std::vector<ImWchar> out;
  const std::string text(utf8);
  std::vector<ImWchar> buffer(text.size() + 1);
  const int n = ImTextStrFromUtf8(buffer.data(), static_cast<int>(buffer.size()), text.c_str(), nullptr);
  out.assign(buffer.begin(), buffer.begin() + n);
  return out;
}

TEST(FontsTest, CharactersDrawnOutsideTheStartingSetAreBakedForTheNextFrame) {
  UiHarness ui;
  // Catalog names and typed text from outside the starting set: Polish,
  // Hungarian, Turkish, Greek, Kazakh, Serbian.
  const std::vector<std::string> drawn = {"Łukasz Wróbel", "Gergő Szőke", "Işıl Yılmaz", "Ωmega Studio",
                                          "Әлем Қазақ", "Ђорђе Њ"};
  ASSERT_EQ(ui::font(13, false)->FindGlyphNoFallback(0x141), nullptr) << "Ł is baked from the start";
  ui.frame([&] {
    for (const std::string& text : drawn) {
      ui::note_drawn_text(text);
      ImGui::TextUnformatted(text.c_str());
    }
  });
  EXPECT_TRUE(ui::glyphs_pending());
  ui.frame([] {});
  EXPECT_FALSE(ui::glyphs_pending());
  for (bool bold : {false, true}) {
    for (float size : bold ? ui::bold_font_sizes() : ui::regular_font_sizes()) {
      ImFont* f = ui::font(size, bold);
      ASSERT_NE(f, nullptr);
      EXPECT_FLOAT_EQ(f->FontSize, size);
      for (const std::string& text : drawn) {
        for (ImWchar c : code_points(text)) {
          EXPECT_NE(f->FindGlyphNoFallback(c), nullptr) << "U+" << std::hex << c << " at " << size << (bold ? " bold" : "");
        }
      }
      // The starting set stays baked.
      for (ImWchar c : needed_characters()) EXPECT_NE(f->FindGlyphNoFallback(c), nullptr);
    }
  }
  EXPECT_EQ(ImGui::GetIO().FontDefault, ui::font(13, false));
  EXPECT_NE(ImGui::GetIO().Fonts->TexID, nullptr);

  // Text already baked, and characters none of the fonts has (Han, Thai),
  // leave the atlas as it is: no rebuild in every frame.
  ImFont* before = ui::font(13, false);
  ui.frame([] {
    ui::note_drawn_text("Łukasz, Вход, Sign in");
    ui::note_drawn_text("中文 ไทย");
  });
  EXPECT_FALSE(ui::glyphs_pending());
  ui.frame([] {});
  EXPECT_EQ(ui::font(13, false), before);
}

TEST(FontsTest, FacesDifferAndSizesResolveToTheNearestBakedOne) {
  UiHarness ui;
  ImFont* regular = ui::font(13, false);
  ImFont* bold = ui::font(13, true);
  ASSERT_NE(regular, bold);
  EXPECT_EQ(ImGui::GetIO().FontDefault, regular);
  // The semi-bold cut is wider than the regular one.
  EXPECT_GT(bold->CalcTextSizeA(13, 1e9f, 0, "Весь Vantorel").x, regular->CalcTextSizeA(13, 1e9f, 0, "Весь Vantorel").x);
  EXPECT_EQ(ui::font(16, false), ui::font(15, false));
  EXPECT_EQ(ui::font(36, true), ui::font(37, true));
  EXPECT_EQ(ui::font(100, true), ui::font(37, true));
}

TEST(FontsTest, ScaledDisplayBakesSharperGlyphsAtTheSameSizeInPoints) {
  // A context of its own (not the harness's shared atlas), as on a display
  // with a content scale of 2.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* context = ImGui::CreateContext();
  ImGui::SetCurrentContext(context);
  ui::install_fonts(2.0f);
  ImFont* f = ui::font(13, true);
  EXPECT_FLOAT_EQ(f->FontSize, 26);
  EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 0.5f);
  EXPECT_NE(f->FindGlyphNoFallback(0x20bd), nullptr);
  ImGui::DestroyContext(context);
  ImGui::SetCurrentContext(previous);
}

TEST(FontsTest, AnAtlasBakedAheadIsTakenAtItsScaleAndBakedAgainAtAnother) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  std::unique_ptr<ImFontAtlas> baked = ui::bake_fonts(2.0f);
  ASSERT_NE(baked->TexPixelsRGBA32, nullptr);  // ready for the renderer
  ImGuiContext* context = ImGui::CreateContext(baked.get());
  ImGui::SetCurrentContext(context);

  ui::install_fonts(2.0f);
  // Taken as it is: a rebuild would have dropped the converted pixels.
  EXPECT_NE(baked->TexPixelsRGBA32, nullptr);
  EXPECT_FLOAT_EQ(ui::font(13, true)->FontSize, 26);
  EXPECT_EQ(ImGui::GetIO().FontDefault, ui::font(13, false));
  EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 0.5f);

  ui::install_fonts(1.0f);
  EXPECT_EQ(baked->TexPixelsRGBA32, nullptr);
  EXPECT_FLOAT_EQ(ui::font(13, true)->FontSize, 13);
  EXPECT_FLOAT_EQ(ui::font(37, true)->FontSize, 37);
  EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 1.0f);

  ImGui::DestroyContext(context);
  ImGui::SetCurrentContext(previous);
}

}  // namespace
}  // namespace vantorel::testing
