// Every control of every screen in every state a person can put it in
// (hovered, pressed, focused by keyboard, open, disabled) draws only the
// palette's colours and the hover tints the kit names, and keeps the
// table-wide rules of frame_faults: ImGui's own parts (the combo box's frame
// and arrow, menu rows, the check mark, scroll bars, frames of windows)
// included, read from the frame's vertices.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "main/app_state.h"
#include "screen_fixture.h"
#include "screen_table.h"
#include "ui/kit.h"

namespace vantorel::testing {
namespace {

using ui::Rect;
using ui::Role;

struct Target {
  Role role;
  std::string label;
  ImVec2 at;
};

// The controls of the last frame, where a person would aim at them.
std::vector<Target> controls(const ScreenFixture& f) {
  std::vector<Target> out;
  for (const ui::SemanticNode& n : f.semantics().nodes()) {
    if (is_control(n.role)) out.push_back({n.role, n.label, centre(n.rect)});
  }
  return out;
}

std::string name_of(const std::string& screen, const Target& t, const char* state) {
  return screen + ", " + std::string(ui::role_name(t.role)) + " \"" + t.label + "\" " + state;
}

// Rests the pointer on the control, then holds the button down on it and
// slides off to `away` before letting go (so nothing is clicked); checks the
// frame hovered and pressed.
void hover_and_press(ScreenFixture& f, const std::string& screen, const Target& t, ImVec2 away) {
  f.ui().move_pointer(t.at);
  f.frames(2);
  EXPECT_FRAME_KEEPS_THE_RULES(f.semantics(), name_of(screen, t, "hovered"));
  f.ui().pointer_down();
  f.frames(2);
  EXPECT_FRAME_KEEPS_THE_RULES(f.semantics(), name_of(screen, t, "pressed"));
  f.ui().move_pointer(away);
  f.frame();
  f.ui().pointer_up();
  f.frames(2);
}

void hover_and_press_each(ScreenFixture& f, const std::string& screen, ImVec2 away) {
  for (const Target& t : controls(f)) {
    hover_and_press(f, screen, t, away);
    // A press may have opened a menu: Escape closes it for the next control.
    f.press_key(ImGuiKey_Escape);
  }
}

// Tab through the screen, checking each control as the keyboard reaches it.
void tab_through(ScreenFixture& f, int presses, const std::string& screen) {
  for (int i = 0; i < presses; ++i) {
    f.press_key(ImGuiKey_Tab);
    f.frame();
    EXPECT_FRAME_KEEPS_THE_RULES(f.semantics(), screen + ", after " + std::to_string(i + 1) + " Tab");
  }
}

void walk(ScreenFixture& f, int tabs, const std::string& screen) {
  f.ui().move_pointer(ImVec2(2, 2));
  f.frames(3);
  EXPECT_FRAME_KEEPS_THE_RULES(f.semantics(), screen + " at rest");
  tab_through(f, tabs, screen);
  hover_and_press_each(f, screen, ImVec2(2, 2));
}

TEST(ControlStates, EveryStateOfEveryControlDrawsOnlyThePalette) {
  {
    ScreenFixture f(signed_out_state());
    f.apply_actions = false;
    walk(f, 8, "sign-in");
  }
  {
    ScreenFixture f(with_every_build());
    f.apply_actions = false;
    walk(f, 12, "library");
  }
  for (const ImVec2 size : {ImVec2(1110, 750), ImVec2(840, 584)}) {
    // A pending order closes one tile and greys its offer in the menu.
    AppState state = signed_in_state();
    state.page = Page::custom_set;
    const auto& catalog = state.account_state->catalog;
    state.account_state->account.orders.push_back({"o-1", catalog.offers[0].products.at(0), {}, 100, "pending"});
    state.selection = {catalog.products[1].id, catalog.products[5].id};
    ScreenFixture f(std::move(state), size);
    f.apply_actions = false;
    const std::string screen = "custom set at " + std::to_string(int(size.x));
    walk(f, 12, screen);
    // The offer box reached by the keyboard, then opened by it: its rows
    // (one greyed) hovered, pressed and walked by the arrows.
    f.ui().move_pointer(ImVec2(2, 2));
    ASSERT_TRUE(f.open_offer_menu_by_keyboard([&](std::string_view step) {
      EXPECT_FRAME_KEEPS_THE_RULES(f.semantics(), screen + ", " + std::string(step));
    })) << screen << ": the offer box takes no focus, or its menu does not open";
    for (const Target& t : controls(f)) {
      if (t.role != Role::menu_item) continue;
      hover_and_press(f, screen, t, ImVec2(size.x - 2, 2));
      if (!f.has(Role::menu, "Выбрать готовый набор")) break;
    }
  }
  {
    ScreenFixture f(signed_in_state());
    f.open_first_program_dialog_recording_actions();
    walk(f, 6, "order dialog");
  }
}

ui::DrawnItem drawn_text(std::string text, std::string shown, bool cut, ui::Rect rect, float width,
                         ui::Colour colour = ui::DARK_TEXT) {
  ui::DrawnItem d;
  d.kind = ui::Paint::text;
  d.rect = rect;
  d.box = ui::Rect::from_size(rect.x0, rect.y0, width, 17);
  d.colour = colour;
  d.size = 14;
  d.text = std::move(text);
  d.shown = std::move(shown);
  d.cut = cut;
  return d;
}

// The rules every frame keeps, each broken once in a frame made by hand.
TEST(FrameRules, ATextPastItsRectOrUnlikeItsRecordAndAColourOffThePaletteAreNamed) {
  UiHarness ui;  // a context for the display scale
  const ui::Rect rect{100.4f, 10, 300.6f, 30};
  struct Case {
    const char* name;
    ui::DrawnItem item;
    bool fault;
  };
  const ui::Colour faded_accent{ui::ACCENT.r, ui::ACCENT.g, ui::ACCENT.b, 153};
  const Case cases[] = {
      {"fits", drawn_text("Открыть", "Открыть", false, rect, 200), false},
      {"the last pixel column still the rect's", drawn_text("Открыть", "Открыть", false, rect, 200.5f), false},
      {"drawn whole past its rect", drawn_text("Открыть", "Открыть", false, rect, 201.2f), true},
      {"cut but still too wide", drawn_text("Открыть всё", "Открыть…", true, rect, 230), true},
      {"cut and fitting", drawn_text("Открыть всё", "Открыть…", true, rect, 150), false},
      {"uncut but drawn shorter", drawn_text("Открыть всё", "Открыть…", false, rect, 150), true},
      {"the toolkit's blue", drawn_text("Открыть", "Открыть", false, rect, 100, ui::rgb(0x4296fa)), true},
      {"a hover tint", drawn_text("Открыть", "Открыть", false, rect, 100, ui::hover_fill(ui::WHITE)), false},
      {"a faded accent", drawn_text("Открыть", "Открыть", false, rect, 100, faded_accent), false},
  };
  for (const Case& c : cases) {
    ui::SemanticTree tree;
    tree.add_drawn(c.item, false);
    const auto faults = frame_faults(tree, nullptr);
    EXPECT_EQ(faults.size(), c.fault ? 1u : 0u) << c.name << (faults.empty() ? "" : ": " + faults.front());
  }
}

// The same rules read from the vertices of a real frame: a shape in a colour
// off the palette is named once, whatever its number of vertices; a palette
// colour faded to alpha 0 on an anti-aliased edge is not named.
TEST(FrameRules, AVertexColourOffThePaletteIsNamedOnce) {
  UiHarness ui;
  struct Case {
    const char* name;
    ImU32 colour;
    float rounding;  // rounded corners get an anti-aliased fringe at alpha 0
    std::size_t faults;
  };
  const Case cases[] = {
      {"the toolkit's blue", IM_COL32(66, 150, 250, 255), 0, 1},
      {"the accent, rounded", ui::ACCENT.packed(), 8, 0},
  };
  for (const Case& c : cases) {
    const ImDrawData& draw = ui.frame([&] {
      ui::begin_root_area(ui.toolkit());
      ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(100, 100), ImVec2(200, 140), c.colour, c.rounding);
      ui::end_root_area();
    });
    std::size_t vertex_faults = 0;
    for (const std::string& fault : frame_faults(ui.semantics(), &draw)) {
      if (fault.starts_with("vertex colour outside the palette")) ++vertex_faults;
    }
    EXPECT_EQ(vertex_faults, c.faults) << c.name;
  }
}

}  // namespace
}  // namespace vantorel::testing
