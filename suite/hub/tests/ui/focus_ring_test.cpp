// Every focusable control of the screens, reached by Tab, shows the kit's
// focus ring whole: an ACCENT band 2 points wide from 2 to 4 points outside
// the control, lying inside the clip in force when it was painted.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "main/app_state.h"
#include "screen_fixture.h"
#include "ui/kit.h"
#include "ui/palette.h"
#include "ui/pixels.h"

namespace vantorel::testing {
namespace {

using ui::Rect;
using ui::Role;

Rect grow(Rect r, float by) { return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by}; }
bool near(Rect a, Rect b) {
  return std::fabs(a.x0 - b.x0) < 0.02f && std::fabs(a.y0 - b.y0) < 0.02f && std::fabs(a.x1 - b.x1) < 0.02f &&
         std::fabs(a.y1 - b.y1) < 0.02f;
}
std::string describe(Rect r) {
  return "(" + std::to_string(r.x0) + ", " + std::to_string(r.y0) + ")-(" + std::to_string(r.x1) + ", " +
         std::to_string(r.y1) + ")";
}

// The controls that show the kit's ring when focused: all but text fields.
bool focusable(Role role) {
  return is_control(role) && role != Role::text_field;
}

// Where a control's ring goes: 4 points around it; a link's around its text
// grown by a point; a check box's around its square (a tile, a check box by
// role, around the tile); a menu row's inside its edge, as the rows touch.
std::vector<Rect> ring_places(const ui::SemanticNode& n) {
  switch (n.role) {
    case Role::menu_item: return {n.rect};
    case Role::link: return {grow(n.rect, 5)};
    case Role::check_box: return {grow(n.rect, 4), grow(Rect{n.rect.x0, n.rect.y0, n.rect.x0 + n.rect.height(), n.rect.y1}, 4)};
    default: return {grow(n.rect, 4)};
  }
}

// What is wrong with the ring of a focused control, or nothing.
std::string ring_fault(const ui::SemanticTree& tree, const ui::SemanticNode& n) {
  for (const Rect want : ring_places(n)) {
    for (const ui::DrawnItem& d : tree.drawn()) {
      if (d.kind != ui::Paint::outline || d.colour != ui::ACCENT || std::fabs(d.width - 2) > 0.01f) continue;
      if (!near(d.rect, want)) continue;
      if (shows_whole(d.rect, d.clip)) return "";
      return "ring " + describe(d.rect) + " cut by its clip " + describe(d.clip);
    }
  }
  return "no ring around " + describe(n.rect);
}

// The focused control of the last frame must show its ring; notes it in
// `seen` as "role: label".
void check_focused(const ScreenFixture& f, const std::string& state, std::set<std::string>& seen) {
  for (const ui::SemanticNode& n : f.semantics().nodes()) {
    if (!n.focused || !focusable(n.role)) continue;
    seen.insert(std::string(ui::role_name(n.role)) + ": " + n.label);
    const std::string fault = ring_fault(f.semantics(), n);
    if (!fault.empty()) ADD_FAILURE() << state << ", " << ui::role_name(n.role) << " \"" << n.label << "\": " << fault;
  }
}

// Presses Tab `presses` times, checking the focused control after each.
std::set<std::string> tab_through(ScreenFixture& f, int presses, const std::string& state) {
  std::set<std::string> seen;
  for (int i = 0; i < presses; ++i) {
    f.press_key(ImGuiKey_Tab);
    f.frame();
    check_focused(f, state, seen);
  }
  return seen;
}

bool any_starting(const std::set<std::string>& seen, const std::string& prefix) {
  for (const std::string& s : seen) {
    if (s.starts_with(prefix)) return true;
  }
  return false;
}

TEST(FocusRing, EveryFocusableControlShowsItsWholeRing) {
  std::set<std::string> seen;
  auto add = [&](const std::set<std::string>& more) { seen.insert(more.begin(), more.end()); };
  {
    ScreenFixture f(signed_out_state());
    f.apply_actions = false;
    f.frames(2);
    add(tab_through(f, 10, "sign-in"));
  }
  {
    ScreenFixture f(with_every_build());
    f.apply_actions = false;
    f.frames(2);
    add(tab_through(f, 30, "library"));
  }
  {
    AppState state = signed_in_state();
    state.page = Page::custom_set;
    const auto& products = state.account_state->catalog.products;
    state.selection = {products[0].id, products[5].id};  // matching no offer
    ScreenFixture f(std::move(state));
    f.apply_actions = false;
    f.frames(2);
    add(tab_through(f, 40, "custom set"));
    // The offer menu, opened by Space from the box: its rows take the keyboard.
    EXPECT_TRUE(f.open_offer_menu_by_keyboard([&](std::string_view step) {
      if (step != "the offer box focused by keyboard") check_focused(f, "offer menu", seen);
    })) << "the offer box takes no focus, or its menu does not open";
  }
  {
    ScreenFixture f(signed_in_state());
    f.open_first_program_dialog_recording_actions();
    f.frames(2);
    add(tab_through(f, 6, "order dialog"));
  }
  std::string all;
  for (const std::string& s : seen) all += s + "\n";
  SCOPED_TRACE(all);
  for (const char* kind : {"check box: Показать пароль", "link: ", "button: Все", "button: Установить", "check box: ",
                           "button: Убрать «", "combo box: ", "menu item: ", "button: Отправить заявку"}) {
    EXPECT_TRUE(any_starting(seen, kind)) << "nothing like \"" << kind << "\" held focus";
  }
}

}  // namespace
}  // namespace vantorel::testing
