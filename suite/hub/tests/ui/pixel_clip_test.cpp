// Clips at the display scales of laptops and desktops: a clip shows exactly
// the pixels whose centres lie inside its box, as the rasteriser fills
// shapes. An empty clip shows nothing, and no pixel whose centre lies outside
// the box is drawn. What a frame shows is read from its draw commands through
// the back end's scissor rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "main/app_state.h"
#include "screen_fixture.h"
#include "ui/kit.h"
#include "ui/pixels.h"

namespace vantorel::testing {
namespace {

using ui::Rect;
using ui::Role;
using ui::pixels::PixelRect;

std::string describe(const PixelRect& p) {
  return "[" + std::to_string(p.x0) + ", " + std::to_string(p.x1) + ") x [" + std::to_string(p.y0) + ", " +
         std::to_string(p.y1) + ")";
}

// The pixels each command with something to draw shows, of the draw list
// of the window named `owner` (not of its child windows).
std::vector<PixelRect> shown_by(const ImDrawData& data, const std::string& owner, ImTextureID texture = nullptr) {
  std::vector<PixelRect> out;
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    if (list._OwnerName == nullptr || list._OwnerName != owner) continue;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.ElemCount == 0 || (texture != nullptr && cmd.GetTexID() != texture)) continue;
      const Rect clip{cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w};
      out.push_back(ui::pixels::scissor(clip, ui::pixels::current()));
    }
  }
  return out;
}

// A button larger than its area, in areas clipped to boxes between pixels,
// one narrower than a pixel, and empty ones.
TEST(PixelClip, AClipShowsThePixelsWhoseCentresLieInsideItsBoxAndAnEmptyOneNothing) {
  const Rect boxes[] = {
      {100.3f, 50.6f, 300.45f, 90.2f}, {207.59f, 33.1f, 411.7f, 80.9f}, {10.6f, 10.6f, 10.9f, 40},
      {120, 60, 120, 100},             {50, 70.4f, 250, 70.4f},        {-3.3f, -2.7f, 40.2f, 20.1f},
  };
  for (const float scale : kDisplayScales) {
    for (const Rect box : boxes) {
      SCOPED_TRACE("scale " + std::to_string(scale) + ", box (" + std::to_string(box.x0) + ", " +
                   std::to_string(box.y0) + ")-(" + std::to_string(box.x1) + ", " + std::to_string(box.y1) + ")");
      UiHarness ui(ImVec2(600, 400));
      ImGui::GetIO().DisplayFramebufferScale = ImVec2(scale, scale);
      const ImDrawData& data = ui.frame([&] {
        const ui::Area root = ui::begin_root_area(ui.toolkit());
        const ui::Area boxed = ui::child_ui_at(root, box);
        ui::filled_button(boxed, Rect{box.x0 - 20, box.y0 - 20, box.x1 + 20, box.y1 + 20}, "Открыть",
                          {ui::WHITE, ui::DARK_TEXT});
        ui::end_root_area();
      });
      PixelRect allowed = ui::pixels::centres_inside(box, ImVec2(scale, scale));
      allowed.x0 = std::max(allowed.x0, 0);
      allowed.y0 = std::max(allowed.y0, 0);
      const std::vector<PixelRect> shown = shown_by(data, "##vantorel-root");
      ASSERT_FALSE(shown.empty());
      for (const PixelRect& p : shown) {
        EXPECT_TRUE(allowed.holds(p)) << describe(p) << " shows beyond " << describe(allowed);
      }
      // The box's pixels show whole: the clip cuts off nothing inside it.
      if (!allowed.empty()) {
        EXPECT_TRUE(std::find(shown.begin(), shown.end(), allowed) != shown.end());
      }
    }
  }
}

// More chosen lines than the list shows: the lines below it (and those
// scrolled partly out of it) show nothing outside the list.
TEST(PixelClip, ChosenLinesShowNothingOutsideTheirList) {
  for (const float scale : kDisplayScales) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    AppState state = signed_in_state();
    state.page = Page::custom_set;
    state.status_text = "Заявка отправлена.";  // the status box leaves the list 100 points
    const auto& products = state.account_state->catalog.products;
    for (std::size_t i = 0; i < 8; ++i) state.selection.insert(products[i].id);
    ScreenFixture f(std::move(state), ImVec2(840, 584));
    f.apply_actions = false;
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(scale, scale);
    f.ui().move_pointer(ImVec2(2, 2));
    f.frames(3);
    auto check = [&](const std::string& when) {
      std::vector<const ui::SemanticNode*> removes;
      for (const ui::SemanticNode& n : f.semantics().nodes()) {
        if (n.role == Role::button && n.label.starts_with("Убрать «")) removes.push_back(&n);
      }
      ASSERT_EQ(removes.size(), 8u);
      const ui::SemanticNode* list = nullptr;
      for (const ui::SemanticNode* area : f.semantics().all(Role::scroll_area)) {
        const Rect r = removes.back()->rect;
        if (area->rect.x0 <= r.x0 && r.x1 <= area->rect.x1) list = area;
      }
      ASSERT_NE(list, nullptr);
      const PixelRect allowed = ui::pixels::centres_inside(list->rect, ImVec2(scale, scale));
      int hidden = 0;
      for (const ui::SemanticNode* n : removes) {
        if (n->rect.y0 >= list->rect.y1) ++hidden;
        for (const ui::DrawnItem* d : f.semantics().drawn_for(*n)) {
          const PixelRect shown = ui::pixels::centres_inside(d->clip, ImVec2(scale, scale));
          EXPECT_TRUE(allowed.holds(shown))
              << when << ": " << n->label << " shows " << describe(shown) << " outside the list " << describe(allowed);
        }
      }
      EXPECT_GT(hidden, 0) << when << ": every line fits; the list needs more";
    };
    check("at the top");
    // Half a line down: the first line partly scrolled out above.
    f.ui().move_pointer(centre(f.semantics().all(Role::scroll_area).back()->rect));
    f.ui().wheel(-0.35f);
    f.frames(3);
    check("scrolled");
  }
}

// The subscription card starts between pixels at 840 x 584 (207.59): its
// decorative icons show nothing left of it, at any scale.
TEST(PixelClip, TheCardsIconsShowNothingOutsideTheCard) {
  for (const float scale : kDisplayScales) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    ScreenFixture f(signed_in_state(), ImVec2(840, 584));
    f.apply_actions = false;
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(scale, scale);
    f.frames(2);
    const ImDrawData& data = *ImGui::GetDrawData();
    const ui::SemanticNode* card = nullptr;
    for (const ui::SemanticNode* n : f.semantics().all(Role::image)) {
      if (n->label.empty()) card = n;  // the brand gradient
    }
    ASSERT_NE(card, nullptr);
    const PixelRect allowed = ui::pixels::centres_inside(card->rect, ImVec2(scale, scale));
    int icons = 0;
    for (const ui::SemanticNode* n : f.semantics().all(Role::image)) {
      if (n->label.empty() || n->rect.x0 < card->rect.x0 || n->rect.y0 < card->rect.y0) continue;
      const auto texture = reinterpret_cast<ImTextureID>(f.state.icons.at(n->label).id);
      for (const PixelRect& p : shown_by(data, "##vantorel-root", texture)) {
        ++icons;
        EXPECT_TRUE(allowed.holds(p)) << n->label << " shows " << describe(p) << " outside the card " << describe(allowed);
      }
    }
    EXPECT_EQ(icons, 2);
  }
}

}  // namespace
}  // namespace vantorel::testing
