// Every control of every screen answers a click as a person makes it: the
// button held down for several frames, then let go over the control (one
// action), or dragged off it first (nothing).
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "screen_fixture.h"
#include "ui/semantics.h"

namespace vantorel::testing {
namespace {

using ui::Rect;
using ui::Role;
using ui::pixels::PixelRect;

const ImVec2 kSize(1110, 750);
// A key held down as a finger holds it: longer than a frame, shorter than
// the delay before it repeats.
constexpr int kKeyHoldFrames = 4;

struct ScreenState {
  const char* name;
  std::function<AppState()> make;
  // Run on a fresh screen before the control is clicked (opens a menu).
  std::function<void(ScreenFixture&)> prepare;
  // Only controls of this role are tried (an open menu takes the first click
  // anywhere else to close itself).
  std::optional<Role> only = std::nullopt;
};

// Signed in on the page, with a build of every program (so every row has its
// button), one of them installed and another with an update waiting.
AppState signed_in_on(Page page) {
  AppState s = with_every_build();
  s.account_state->packages.push_back(package_of("vector", "2.0.0"));
  s.installed = {{"paint", "1.0.0"}, {"vector", "1.0.0"}};
  s.page = page;
  return s;
}

AppState with_order_dialog(bool ready_made) {
  AppState s = signed_in_state();
  if (ready_made) {
    s.order_dialog = OrderDraft{s.account_state->catalog.bundle, "r-1"};
  } else {
    s.order_dialog = OrderDraft{Quote{}, "r-2"};
  }
  return s;
}

bool interactive(const ui::SemanticNode& n) { return !n.disabled && n.id != 0 && is_control(n.role); }

// The part of a node the pointer can reach: inside the window and inside
// every scroll area it overlaps.
Rect cut(Rect a, Rect b) {
  return Rect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Rect visible_part(const ui::SemanticTree& tree, Rect r) {
  r = cut(r, Rect{0, 0, kSize.x, kSize.y});
  for (const ui::SemanticNode& n : tree.nodes()) {
    if (n.role != Role::scroll_area) continue;
    const Rect both = cut(r, n.rect);
    if (both.x1 > both.x0 && both.y1 > both.y0) r = both;
  }
  return r;
}

// What a click can change: the actions chosen, and what the screen shows as
// ticked, chosen or open (a check box, a filter chip, a tile, a menu).
struct Effect {
  std::size_t actions = 0;
  std::string marks;
  bool focused = false;  // the clicked node's own keyboard focus
};

Effect effect_of(const ScreenFixture& f, std::size_t index) {
  const auto& nodes = f.semantics().nodes();
  Effect e;
  e.actions = f.actions.size();
  for (const ui::SemanticNode& n : nodes) {
    if (n.id == 0) continue;
    e.marks += n.label;
    e.marks += n.checked ? "+" : "-";
    e.marks += n.selected ? "+" : "-";
  }
  if (index < nodes.size()) e.focused = nodes[index].focused;
  return e;
}

// Whether exactly one click's worth happened between two effects: one
// action, or (for controls that act in place) a change of what is shown.
bool fired_once(Role role, const Effect& before, const Effect& after) {
  if (role == Role::text_field) return after.focused && after.actions == before.actions;
  if (after.actions == before.actions + 1) return true;
  return after.actions == before.actions && after.marks != before.marks;
}

bool nothing_fired(const Effect& before, const Effect& after) {
  return after.actions == before.actions && after.marks == before.marks;
}

// A spot of the window over no control (the pointer is let go there).
ImVec2 empty_spot(const ui::SemanticTree& tree) {
  for (float y = kSize.y - 3; y > 0; y -= 17) {
    for (float x = kSize.x - 3; x > 0; x -= 29) {
      const bool over = std::any_of(tree.nodes().begin(), tree.nodes().end(), [&](const ui::SemanticNode& n) {
        return n.role != Role::scroll_area && n.id != 0 && x >= n.rect.x0 - 4 && x <= n.rect.x1 + 4 &&
               y >= n.rect.y0 - 4 && y <= n.rect.y1 + 4;
      });
      if (!over) return ImVec2(x, y);
    }
  }
  return ImVec2(-100, -100);
}

std::vector<ScreenState> screen_states() {
  auto open_offers = [](ScreenFixture& f) { f.ui().click(f.body(), Role::combo_box, f.semantics().all(Role::combo_box).front()->label, 3); };
  return {
      {"sign-in", [] { return signed_out_in(AuthMode::sign_in); }, nullptr},
      {"registration", [] { return signed_out_in(AuthMode::register_account); }, nullptr},
      {"password reset", [] { return signed_out_in(AuthMode::reset_password); }, nullptr},
      {"library", [] { return signed_in_on(Page::library); }, nullptr},
      {"updates", [] { return signed_in_on(Page::updates); }, nullptr},
      {"subscriptions", [] { return signed_in_on(Page::subscriptions); }, nullptr},
      {"custom set", [] { return signed_in_on(Page::custom_set); }, nullptr},
      {"custom set, offers menu open", [] { return signed_in_on(Page::custom_set); }, open_offers, Role::menu_item},
      {"ready-made order dialog", [] { return with_order_dialog(true); }, nullptr},
      {"custom set order dialog", [] { return with_order_dialog(false); }, nullptr},
  };
}

// A fresh screen in the state, settled, with the pointer away from it all.
struct Screen {
  explicit Screen(const ScreenState& s) : f(s.make(), kSize) {
    f.apply_actions = false;
    f.frames(3);
    if (s.prepare) {
      s.prepare(f);
      f.frames(2);
    }
    f.actions.clear();
  }
  ScreenFixture f;
};

TEST(HeldClick, EveryControlOfEveryScreenFiresOnceWhenLetGoOverItAndNeverWhenDraggedOff) {
  for (const ScreenState& state : screen_states()) {
    SCOPED_TRACE(state.name);
    const Screen probe(state);
    const std::vector<ui::SemanticNode> nodes = probe.f.semantics().nodes();
    int tried = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const ui::SemanticNode& node = nodes[i];
      if (!interactive(node) || (state.only && node.role != *state.only)) continue;
      // The chosen filter chosen again changes nothing to see.
      if (node.role == Role::button && node.selected) continue;
      const Rect visible = visible_part(probe.f.semantics(), node.rect);
      if (visible.x1 - visible.x0 < 2 || visible.y1 - visible.y0 < 2) continue;  // scrolled out of sight
      ++tried;
      for (const int hold : {2, 3, 6}) {
        SCOPED_TRACE(std::string(ui::role_name(node.role)) + " \"" + node.label + "\", held " +
                     std::to_string(hold) + " frames");
        {
          Screen s(state);
          ASSERT_EQ(s.f.semantics().nodes().size(), nodes.size());
          const Effect before = effect_of(s.f, i);
          // A person's hand moves a little while the button is down.
          const ImVec2 at = centre(visible);
          s.f.ui().move_pointer(at);
          s.f.frames(2);
          s.f.ui().pointer_down();
          for (int frame = 0; frame < hold; ++frame) {
            s.f.ui().move_pointer(ImVec2(at.x + (frame % 2 == 0 ? 0.5f : -0.5f), at.y + 0.5f));
            s.f.frame();
          }
          s.f.ui().pointer_up();
          s.f.frames(3);
          const Effect after = effect_of(s.f, i);
          EXPECT_TRUE(fired_once(node.role, before, after))
              << "actions " << before.actions << " -> " << after.actions << ", marks changed "
              << (before.marks != after.marks);
        }
        if (node.role == Role::text_field) continue;  // a field takes the keyboard on the press
        {
          Screen s(state);
          const Effect before = effect_of(s.f, i);
          s.f.ui().move_pointer(centre(visible));
          s.f.frames(2);
          s.f.ui().pointer_down();
          s.f.frames(hold);
          s.f.ui().move_pointer(empty_spot(s.f.semantics()));
          s.f.frame();
          s.f.ui().pointer_up();
          s.f.frames(3);
          EXPECT_TRUE(nothing_fired(before, effect_of(s.f, i)));
        }
      }
    }
    EXPECT_GT(tried, 0);
  }
}

// The control a press at `at` went to (0: none), dragged off to let go.
ImGuiID pressed_at(ScreenFixture& f, ImVec2 at) {
  f.ui().move_pointer(at);
  f.frame();
  f.ui().pointer_down();
  f.frame();
  const ImGuiID pressed = ImGui::GetCurrentContext()->ActiveId;
  f.ui().move_pointer(empty_spot(f.semantics()));
  f.frame();
  f.ui().pointer_up();
  f.frames(2);
  return pressed;
}

// Every control takes a press on exactly the pixels that show it (those
// whose centres lie inside its visible part, as the renderer fills it): its
// first and last pixel columns and rows do, the pixels just beyond them do
// not, at each display scale. The probes go round the control so that no two
// presses in a row are close enough to make a double-click.
TEST(HeldClick, EveryControlTakesPressesOnExactlyThePixelsThatShowIt) {
  for (const ScreenState& state : screen_states()) {
    const Screen probe(state);
    const std::vector<ui::SemanticNode> nodes = probe.f.semantics().nodes();
    for (const float scale : kDisplayScales) {
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        const ui::SemanticNode& node = nodes[i];
        if (!interactive(node) || (state.only && node.role != *state.only)) continue;
        const ImVec2 pixels_per_point(scale, scale);
        // A menu row stands in its menu, above the page and its lists.
        const Rect visible = node.role == Role::menu_item
                                 ? cut(node.rect, probe.f.semantics().all(Role::menu).front()->rect)
                                 : visible_part(probe.f.semantics(), node.rect);
        const PixelRect shown = ui::pixels::centres_inside(visible, pixels_per_point);
        if (shown.x1 - shown.x0 < 3 || shown.y1 - shown.y0 < 3) continue;  // scrolled out of sight
        const int mid_x = (shown.x0 + shown.x1) / 2, mid_y = (shown.y0 + shown.y1) / 2;
        struct Probe {
          const char* where;
          int x, y;
          bool takes;
        };
        const Probe probes[] = {
            {"first column", shown.x0, mid_y, true},      {"last column", shown.x1 - 1, mid_y, true},
            {"column before", shown.x0 - 1, mid_y, false}, {"column after", shown.x1, mid_y, false},
            {"first row", mid_x, shown.y0, true},         {"last row", mid_x, shown.y1 - 1, true},
            {"row above", mid_x, shown.y0 - 1, false},    {"row below", mid_x, shown.y1, false},
        };
        // A press beside a menu closes it: such screens start afresh for each probe.
        std::optional<Screen> s;
        for (const Probe& p : probes) {
          SCOPED_TRACE(std::string(state.name) + ", scale " + std::to_string(scale) + ", " +
                       std::string(ui::role_name(node.role)) + " \"" + node.label + "\", " + p.where + " (pixel " +
                       std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
          if (!s || state.prepare) {
            s.emplace(state);
            ImGui::GetIO().DisplayFramebufferScale = pixels_per_point;
            s->f.frames(2);
            ASSERT_EQ(s->f.semantics().nodes().size(), nodes.size());
          }
          const ImVec2 centre_of_pixel((static_cast<float>(p.x) + 0.5f) / scale, (static_cast<float>(p.y) + 0.5f) / scale);
          EXPECT_EQ(pressed_at(s->f, centre_of_pixel) == node.id, p.takes);
        }
      }
    }
  }
}

TEST(HeldClick, TwoQuickClicksFireTwiceAndACheckBoxTicksBack) {
  const ScreenState sign_in{"sign-in", [] { return signed_out_in(AuthMode::sign_in); }, nullptr};
  Screen s(sign_in);
  s.f.ui().click(s.f.body(), Role::check_box, "Показать пароль", 3);
  EXPECT_TRUE(s.f.node(Role::check_box, "Показать пароль").checked);
  s.f.ui().click(s.f.body(), Role::check_box, "Показать пароль", 2);
  s.f.frame();
  EXPECT_FALSE(s.f.node(Role::check_box, "Показать пароль").checked);
  s.f.ui().click(s.f.body(), Role::link, "Создать аккаунт", 4);
  s.f.ui().click(s.f.body(), Role::link, "Создать аккаунт", 2);
  EXPECT_EQ(s.f.actions.size(), 2u);
}

// Where the first node of the role drawn inside the list (after its scroll
// area began, within its columns) is now.
float top_of_first(const ScreenFixture& f, Rect list, Role role) {
  bool inside = false;
  for (const ui::SemanticNode& n : f.semantics().nodes()) {
    if (n.role == Role::scroll_area) inside = n.rect.x0 == list.x0 && n.rect.y0 == list.y0;
    if (inside && n.role == role && n.rect.x0 >= list.x0 && n.rect.x1 <= list.x1) return n.rect.y0;
  }
  ADD_FAILURE() << "nothing in the list";
  return 0;
}

TEST(HeldClick, ListsScrollByTheWheelAndByDraggingTheirScrollBar) {
  struct Case {
    const char* name;
    Page page;
    Role role;  // what the list is made of
    ImVec2 size;  // the window, small enough for the list to overflow
  };
  for (const Case c : {Case{"library", Page::library, Role::button, kSize},
                       Case{"custom-set tiles", Page::custom_set, Role::check_box, ImVec2(840, 584)}}) {
    SCOPED_TRACE(c.name);
    {
      ScreenFixture f(signed_in_on(c.page), c.size);
      f.frames(3);
      const Rect list = f.semantics().all(Role::scroll_area).front()->rect;
      const float top = top_of_first(f, list, c.role);
      f.ui().move_pointer(ImVec2(list.x0 + 40, list.y0 + 40));
      f.frames(2);
      f.ui().wheel(-2);  // towards the person: down the list
      f.frames(2);
      EXPECT_LT(top_of_first(f, list, c.role), top - 20);
      f.ui().wheel(+5);
      f.frames(2);
      EXPECT_EQ(top_of_first(f, list, c.role), top);
    }
    {
      ScreenFixture f(signed_in_on(c.page), c.size);
      f.frames(3);
      const Rect list = f.semantics().all(Role::scroll_area).front()->rect;
      const float top = top_of_first(f, list, c.role);
      // The bar's thumb sits at the top of the area's right edge; a hand drags it down.
      const ImVec2 thumb(list.x1 - ImGui::GetStyle().ScrollbarSize / 2, list.y0 + 8);
      f.ui().move_pointer(thumb);
      f.frames(2);
      f.ui().pointer_down();
      f.frames(2);
      for (int step = 1; step <= 5; ++step) {
        f.ui().move_pointer(ImVec2(thumb.x, thumb.y + 12.0f * step));
        f.frame();
      }
      f.ui().pointer_up();
      f.frames(2);
      EXPECT_LT(top_of_first(f, list, c.role), top - 40);
      EXPECT_TRUE(f.actions.empty());
    }
  }
}

// The focused control of a list (a row's button, a tile, a chosen line's
// remove button), and the scroll area it stands in.
struct FocusInList {
  Rect control;
  Rect list;
};
std::optional<FocusInList> focus_in_list(const ScreenFixture& f) {
  auto in_a_list = [](const ui::SemanticNode& n) {
    return n.role == Role::check_box || n.label.find(" — Vantorel ") != std::string::npos ||
           n.label.starts_with("Убрать «");
  };
  std::optional<Rect> list;
  for (const ui::SemanticNode& n : f.semantics().nodes()) {
    if (n.role == Role::scroll_area) list = n.rect;
    if (n.focused && list && in_a_list(n)) return FocusInList{n.rect, *list};
  }
  return std::nullopt;
}

TEST(KeyboardReach, TabBringsEveryFocusedRowTileAndChosenLineIntoView) {
  struct Case {
    const char* name;
    Page page;
    bool choose_all;  // a set of every program, so the chosen lines overflow
    ImVec2 size;
  };
  for (const Case c : {Case{"program rows", Page::library, false, kSize},
                       Case{"tiles and chosen lines", Page::custom_set, true, ImVec2(840, 584)}}) {
    SCOPED_TRACE(c.name);
    AppState state = signed_in_on(c.page);
    if (c.choose_all) {
      for (const Product& p : state.account_state->catalog.products) state.selection.insert(p.id);
    }
    ScreenFixture f(std::move(state), c.size);
    f.apply_actions = false;
    f.frames(3);
    int in_lists = 0;
    for (int tab = 0; tab < 60; ++tab) {
      f.press_key(ImGuiKey_Tab);
      f.frames(2);
      const auto focus = focus_in_list(f);
      if (!focus) continue;
      ++in_lists;
      SCOPED_TRACE("Tab " + std::to_string(tab + 1));
      EXPECT_GE(focus->control.y0, focus->list.y0 - 0.5f);
      EXPECT_LE(focus->control.y1, focus->list.y1 + 0.5f);
    }
    EXPECT_GE(in_lists, 16);
    EXPECT_TRUE(f.actions.empty());
  }
}

const ui::SemanticNode* focused(const ScreenFixture& f) {
  for (const ui::SemanticNode& n : f.semantics().nodes()) {
    if (n.focused) return &n;
  }
  return nullptr;
}

// Tabs until the control is focused (at most once round the screen).
void tab_to(ScreenFixture& f, std::string_view label) {
  for (int tab = 0; tab < 80; ++tab) {
    if (const ui::SemanticNode* n = focused(f); n != nullptr && n->label == label) return;
    f.press_key(ImGuiKey_Tab);
    f.frames(2);
  }
  FAIL() << "Tab never reached \"" << label << "\"";
}

// Enter and the keypad's Enter act as Space on every control, whoever draws
// it (the kit by hand, or ImGui: the combo box and its menu rows), each key
// held over frames as a finger holds it; and a key that acts on a control
// does not also act for the screen (the sign-in form's Enter).
TEST(KeyboardReach, EnterAndTheKeypadsEnterActAsSpaceOnEveryControl) {
  constexpr std::string_view offers = "Выбрать готовый набор";
  struct Case {
    const char* control;
    std::function<AppState()> make;
    std::function<bool(ScreenFixture&)> reach;  // puts the keyboard on the control
    std::function<bool(const ScreenFixture&)> acted;
  };
  const auto tab_to_label = [](std::string label) {
    return [label](ScreenFixture& f) {
      tab_to(f, label);
      return focused(f) != nullptr && focused(f)->label == label;
    };
  };
  const auto first_tile = [](ScreenFixture& f) {
    const ui::SemanticNode* tile = f.semantics().all(Role::check_box).front();
    tab_to(f, tile->label);
    return focused(f) != nullptr && focused(f)->role == Role::check_box;
  };
  const auto submitted = [](const ScreenFixture& f) {
    return std::any_of(f.actions.begin(), f.actions.end(),
                       [](const UiAction& a) { return std::holds_alternative<action::SubmitAuth>(a); });
  };
  const std::vector<Case> cases = {
      {"the offer box opens, choosing nothing yet", [] { return signed_in_on(Page::custom_set); },
       tab_to_label(std::string(offers)),
       [&](const ScreenFixture& f) { return f.has(Role::menu, offers) && f.state.selection.empty(); }},
      {"a row of its menu is chosen and the menu closes", [] { return signed_in_on(Page::custom_set); },
       [](ScreenFixture& f) { return f.open_offer_menu_by_keyboard(); },
       [&](const ScreenFixture& f) { return !f.has(Role::menu, offers) && !f.state.selection.empty(); }},
      {"a tile is ticked", [] { return signed_in_on(Page::custom_set); }, first_tile,
       [](const ScreenFixture& f) { return f.state.selection.size() == 1; }},
      {"a filter chip is chosen", [] { return signed_in_on(Page::library); }, tab_to_label("По подписке"),
       [](const ScreenFixture& f) { return f.state.library_filter == LibraryFilter::subscribed; }},
      {"a link", [] { return signed_out_state(); }, tab_to_label("Создать аккаунт"),
       [](const ScreenFixture& f) { return f.state.auth_mode == AuthMode::register_account; }},
      {"a check box of the sign-in form, which is not sent", [] { return signed_out_state(); },
       tab_to_label("Показать пароль"),
       [&](const ScreenFixture& f) { return f.state.show_password && !submitted(f); }},
  };
  for (const Case& c : cases) {
    for (const auto& [key, name] : {std::pair{ImGuiKey_Space, "Space"}, std::pair{ImGuiKey_Enter, "Enter"},
                                    std::pair{ImGuiKey_KeyPadEnter, "the keypad's Enter"}}) {
      SCOPED_TRACE(std::string(c.control) + ", " + name);
      ScreenFixture f(c.make(), kSize);
      f.frames(3);
      ASSERT_TRUE(c.reach(f)) << "the keyboard never reached the control";
      f.actions.clear();
      f.ui().key_down(key);
      f.frames(kKeyHoldFrames);
      f.ui().key_up(key);
      f.frames(2);
      EXPECT_TRUE(c.acted(f));
    }
  }
}

TEST(KeyboardReach, AnOrderDialogClosedByKeyboardGivesFocusBackToTheControlThatOpenedIt) {
  struct Case {
    const char* opener;
    Page page;
    ImGuiKey close;
    const char* focused_in_dialog;
  };
  for (const Case c : {Case{"Выбрать тариф", Page::library, ImGuiKey_Escape, "Отмена"},
                       Case{"Перейти к заявке", Page::custom_set, ImGuiKey_Enter, "Изменить набор"}}) {
    SCOPED_TRACE(c.opener);
    AppState state = signed_in_on(c.page);
    state.selection = {"paint", "vector", "photo"};
    ScreenFixture f(std::move(state), kSize);
    f.frames(3);
    tab_to(f, c.opener);
    f.press_key(ImGuiKey_Enter);
    f.frames(3);
    ASSERT_TRUE(f.state.order_dialog.has_value());
    ASSERT_NE(focused(f), nullptr);
    EXPECT_EQ(focused(f)->label, c.focused_in_dialog);
    f.press_key(c.close);  // Escape anywhere, or Enter on the focused back button
    f.frames(3);
    EXPECT_FALSE(f.state.order_dialog.has_value());
    ASSERT_NE(focused(f), nullptr);
    EXPECT_EQ(focused(f)->label, c.opener);
  }
}

TEST(KeyboardReach, AHeldBackspaceRepeatsInATextField) {
  ScreenFixture f(signed_in_on(Page::library), kSize);
  f.frames(3);
  f.type_into("Поиск программ", "abcdefghijkl");
  ASSERT_EQ(f.state.search, "abcdefghijkl");
  f.ui().key_down(ImGuiKey_Backspace);
  f.frames(30);  // half a second
  f.ui().key_up(ImGuiKey_Backspace);
  f.frames(2);
  // One at once, one more after the repeat delay, then one every repeat interval.
  EXPECT_LE(f.state.search.size(), 12u - 4u);
  EXPECT_FALSE(f.state.search.empty());
}

// Registering by keyboard ends in the main window with the keyboard's focus
// on a field that is gone: Tab then starts at the first control, Shift+Tab
// at the last.
TEST(KeyboardReach, TabFromAControlNoLongerDrawnStartsAtTheFirstOrTheLast) {
  for (const bool back : {false, true}) {
    SCOPED_TRACE(back ? "Shift+Tab" : "Tab");
    ScreenFixture f(signed_out_in(AuthMode::register_account), kSize);
    f.frames(3);
    f.type_text("anna");
    f.press_key(ImGuiKey_Tab);
    f.frames(2);
    ASSERT_EQ(focused(f)->label, "Пароль");
    f.type_text("correct horse 42");
    f.press_key(ImGuiKey_Enter);
    f.frames(2);
    f.state = signed_in_on(Page::library);  // the account loaded
    f.frames(3);
    EXPECT_EQ(focused(f), nullptr);
    f.press_key(ImGuiKey_Tab, KeyModifiers{.shift = back});
    f.frames(2);
    ASSERT_NE(focused(f), nullptr);
    EXPECT_EQ(focused(f)->label, back ? "Установить — Vantorel Tessaly" : "Библиотека");
  }
}

}  // namespace
}  // namespace vantorel::testing
