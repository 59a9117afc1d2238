// The pointer as people move it: out of the window and back in, at the same
// pixel or in one jump, and double- and triple-clicks on controls that close a
// dialog, bring up another screen or move another control into their place.
// Input goes through the window's own queue, with frames passing between
// press and release at a person's pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "main/frame.h"
#include "api/messages.h"
#include "records/pricing.h"
#include "screen_fixture.h"
#include "ui/price.h"
#include "ui/pixels.h"
#include "ui/semantics.h"

namespace vantorel::testing {
namespace {

using ui::Role;

// At 60 frames a second: a press held 50 ms, 100 ms between two clicks of a
// double-click, and a pause of 0.8 s, longer than any double-click.
constexpr int kHoldFrames = 3;
constexpr int kDoubleClickGapFrames = 6;
constexpr int kPauseFrames = 48;

void press_and_release(ScreenFixture& f) {
  f.ui().pointer_down();
  f.frames(kHoldFrames);
  f.ui().pointer_up();
  f.frame();
}

// The running operation ends with `result`, as the logic step finds it.
void finish_operation(ScreenFixture& f, WorkerResult result) {
  auto [sender, receiver] = make_channel<WorkerResult>();
  f.state.operation = Operation{std::move(receiver), "…", std::nullopt};
  sender.send(std::move(result));
  process_events(f.state, f.toolkit());
}

AppState on_page(Page page) {
  AppState s = signed_in_state();
  s.page = page;
  return s;
}

// The custom-set page with the catalog's first three programs chosen, and
// with that set's order dialog open when `dialog`.
AppState three_chosen(bool dialog) {
  AppState s = on_page(Page::custom_set);
  const auto& products = s.account_state->catalog.products;
  for (std::size_t i = 0; i < 3; ++i) s.selection.insert(products[i].id);
  if (dialog) s.order_dialog = OrderDraft{*quote_selection(s.account_state->catalog, s.selection), "r-1"};
  return s;
}

// The custom-set page with these programs chosen.
AppState chosen(std::initializer_list<const char*> ids) {
  AppState s = on_page(Page::custom_set);
  for (const char* id : ids) s.selection.insert(id);
  return s;
}

AppState bundle_dialog() {
  AppState s = on_page(Page::library);
  s.order_dialog = OrderDraft{s.account_state->catalog.bundle, "r-2"};
  return s;
}

AppState single_program_dialog() {
  AppState s = on_page(Page::library);
  s.order_dialog = OrderDraft{s.account_state->catalog.products[0], "r-3"};
  return s;
}

TEST(PointerReturn, APointerBackAtThePixelItLeftClicksWhatIsUnderIt) {
  // "Показать пароль" ticks, the pointer goes out of the window and comes
  // back to the same pixel (as when a window opened over it and closed again).
  ScreenFixture f(signed_out_state());
  f.frames(3);
  const ImVec2 at = centre(f.node(Role::check_box, "Показать пароль").rect);
  f.click(at);
  ASSERT_TRUE(f.state.show_password);
  f.ui().pointer_leaves();
  f.frames(3);
  f.ui().pointer_returns(at);
  f.frames(2);
  press_and_release(f);
  EXPECT_FALSE(f.state.show_password) << "the click after the return was lost";

  // The order dialog's "Отправить заявку" is tried again after a failure,
  // with the pointer out of the window and back while the message showed.
  ScreenFixture d(three_chosen(true));
  d.frames(3);
  const ImVec2 send = centre(d.node(Role::button, "Отправить заявку").rect);
  d.click(send);
  ASSERT_EQ(d.actions.size(), 1u);
  finish_operation(d, WorkerResult(fail(std::string(messages::connection))));
  d.ui().pointer_leaves();
  d.frames(3);
  d.ui().pointer_returns(send);
  d.frames(2);
  press_and_release(d);
  ASSERT_EQ(d.actions.size(), 2u) << "the retry after the return was lost";
  EXPECT_TRUE(std::holds_alternative<action::SendOrder>(d.actions[1]));
}

TEST(PointerReturn, APointerArrivingInOneJumpAfterAKeyMovedFocusHoversAtOnce) {
  // The offer menu is open; a key moves the focus inside it while the
  // pointer is out of the window; the pointer then lands on a row in one
  // jump, as a pen, a touch screen or a remote desktop puts it there.
  ScreenFixture f(on_page(Page::custom_set));
  f.frames(3);
  f.click(Role::combo_box, "Выбрать готовый набор");
  f.frames(2);
  ASSERT_GE(f.semantics().all(Role::menu_item).size(), 2u);
  f.ui().pointer_leaves();
  f.frames(2);
  f.press_key(ImGuiKey_DownArrow);
  f.frames(2);
  // The row the key did not move to (a focused row counts as hovered anyway).
  std::string row;
  ImVec2 at;
  for (const ui::SemanticNode* n : f.semantics().all(Role::menu_item)) {
    if (!n->focused) {
      row = n->label;
      at = centre(n->rect);
    }
  }
  ASSERT_FALSE(row.empty()) << "the key moved the focus onto no row";
  f.ui().pointer_returns(at);
  f.frames(2);
  EXPECT_TRUE(f.node(Role::menu_item, row).hovered) << "the row under the pointer does not look hovered";
  bool hover_text_shown = false;
  for (const ui::SemanticNode* n : f.semantics().all(Role::tooltip)) hover_text_shown |= n->label.starts_with(row + "\n");
  EXPECT_TRUE(hover_text_shown) << "its hover text does not show";
  press_and_release(f);
  EXPECT_FALSE(f.state.selection.empty()) << "the row did not take the click";
}

// A double-click (or a triple one) at a person's pace on a control: the first
// click's release acts, `between` runs, then the later clicks.
void multi_click(ScreenFixture& f, ImVec2 at, int presses, const std::function<void(ScreenFixture&)>& between = {}) {
  f.ui().move_pointer(at);
  f.frames(2);
  press_and_release(f);
  if (between) between(f);
  for (int i = 1; i < presses; ++i) {
    f.frames(kDoubleClickGapFrames - 1);
    press_and_release(f);
  }
  f.frames(3);
}

void double_click(ScreenFixture& f, ImVec2 at, const std::function<void(ScreenFixture&)>& between = {}) {
  multi_click(f, at, 2, between);
}

TEST(DoubleClick, TheSecondPressDoesNothingOnWhatTheFirstClickBroughtUp) {
  struct Case {
    const char* name;
    std::function<AppState()> make;
    Role role;
    std::string label;
    std::function<void(ScreenFixture&)> between;  // what happens after the first click
    std::function<void(const ScreenFixture&)> check;
    int presses = 2;
    std::size_t actions = 1;  // the first click's; the chosen lines' "×" yields none
  };
  const auto mode_is = [](AuthMode mode) {
    return [mode](const ScreenFixture& f) { EXPECT_EQ(f.state.auth_mode, mode); };
  };
  const auto page_is = [](Page page) {
    return [page](const ScreenFixture& f) {
      EXPECT_FALSE(f.state.order_dialog);
      EXPECT_EQ(f.state.page, page);
    };
  };
  const auto dialog_open = [](const ScreenFixture& f) { EXPECT_TRUE(f.state.order_dialog); };
  const auto set_of_three = [](const ScreenFixture& f) {
    EXPECT_FALSE(f.state.order_dialog);
    EXPECT_EQ(f.state.selection.size(), 3u) << "a tile beneath took the second press";
  };
  const std::vector<Case> cases = {
      {"create an account", [] { return signed_out_state(); }, Role::link, "Создать аккаунт", {},
       mode_is(AuthMode::register_account)},
      // The third press lands on "Вернуться ко входу", where the link was.
      {"create an account, three presses", [] { return signed_out_state(); }, Role::link, "Создать аккаунт", {},
       mode_is(AuthMode::register_account), 3},
      {"forgot the password", [] { return signed_out_state(); }, Role::link, "Забыли пароль?", {},
       mode_is(AuthMode::reset_password)},
      {"back from registering", [] { return signed_out_in(AuthMode::register_account); }, Role::link,
       "Вернуться ко входу", {}, mode_is(AuthMode::sign_in)},
      {"back from the reset", [] { return signed_out_in(AuthMode::reset_password); }, Role::link,
       "Вернуться ко входу", {}, mode_is(AuthMode::sign_in)},
      {"sidebar: updates", [] { return on_page(Page::library); }, Role::button, "Обновления", {},
       page_is(Page::updates)},
      {"sidebar: custom set", [] { return on_page(Page::library); }, Role::button, "Свой набор", {},
       page_is(Page::custom_set)},
      {"sidebar: library", [] { return on_page(Page::custom_set); }, Role::button, "Библиотека", {},
       page_is(Page::library)},
      {"choose a plan", [] { return on_page(Page::library); }, Role::button, "Выбрать тариф", {}, dialog_open},
      {"to the set's order", [] { return three_chosen(false); }, Role::button, "Перейти к заявке", {}, dialog_open},
      {"change the set", [] { return three_chosen(true); }, Role::button, "Изменить набор", {}, set_of_three},
      {"cancel the bundle's order", bundle_dialog, Role::button, "Отмена", {}, page_is(Page::library)},
      {"add more programs", single_program_dialog, Role::link, "Добавить ещё программы", {},
       [](const ScreenFixture& f) {
         EXPECT_FALSE(f.state.order_dialog);
         EXPECT_EQ(f.state.page, Page::custom_set);
         EXPECT_EQ(f.state.selection.size(), 1u);
       }},
      {"send the set's order", [] { return three_chosen(true); }, Role::button, "Отправить заявку",
       [](ScreenFixture& f) {
         // The service answers at once: the dialog closes before the second press.
         const Quote quote = std::get<Quote>(f.state.order_dialog->target);
         Order order{"o-1", "", {}, quote.price, "pending"};
         for (const Product& p : quote.programs) {
           order.product += (order.product.empty() ? "" : "+") + p.id;
           order.products.push_back(p.id);
         }
         finish_operation(f, WorkerResult(WorkerEvent{event::OrderSent{order}}));
         f.frame();
       },
       [](const ScreenFixture& f) {
         EXPECT_FALSE(f.state.order_dialog);
         EXPECT_TRUE(f.state.selection.empty()) << "a tile beneath took the second press";
         EXPECT_TRUE(f.state.status_text.starts_with("Заявка на ")) << f.state.status_text;
       }},
      {"sign out", [] { return on_page(Page::library); }, Role::link, "Выйти",
       [](ScreenFixture& f) {
         finish_operation(f, WorkerResult(WorkerEvent{event::LoggedOut{}}));
         f.frame();
       },
       [](const ScreenFixture& f) {
         EXPECT_FALSE(f.state.account_state);
         EXPECT_TRUE(f.node(Role::text_field, "Логин").focused) << "the login field lost the keyboard";
       }},
      // The screen stays; the next chosen line moves up under the pointer.
      {"remove the first chosen line", [] { return chosen({"paint", "vector", "develop"}); }, Role::button,
       "Убрать «Paint» из набора", {},
       [](const ScreenFixture& f) { EXPECT_EQ(f.state.selection, (ProgramSelection{"develop", "vector"})); }, 2, 0},
      {"remove the first chosen line, three presses", [] { return chosen({"paint", "vector", "develop"}); },
       Role::button, "Убрать «Paint» из набора", {},
       [](const ScreenFixture& f) { EXPECT_EQ(f.state.selection, (ProgramSelection{"develop", "vector"})); }, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFixture f(c.make());
    f.frames(3);
    multi_click(f, centre(f.node(c.role, c.label).rect), c.presses, c.between);
    EXPECT_EQ(f.actions.size(), c.actions) << "a later press acted";
    c.check(f);
  }
}

TEST(DoubleClick, AClickAfterAKeyOrAfterAPressOnNothingReachesWhatStandsThereNow) {
  // Two clicks on one pixel within a double-click's time; what stands there
  // changed in between, through a key or with a first press on nothing.
  struct Case {
    const char* name;
    std::function<AppState()> make;
    std::function<AppState()> showing;  // where the second click lands: this screen's control
    Role role;
    std::string label;
    std::function<void(ScreenFixture&)> between;
    std::function<void(const ScreenFixture&)> check;
  };
  // The sign-in form's operation, ended by the case with a failure.
  auto sender = std::make_shared<Sender<WorkerResult>>();
  const auto retry_offered = [] {
    AppState s = signed_out_state();
    s.retry_available = true;
    return s;
  };
  const std::vector<Case> cases = {
      // An empty spot beside the order dialog's card; Escape closes the
      // dialog and shows the sidebar there.
      {"Escape between", [] { return three_chosen(true); }, [] { return three_chosen(false); }, Role::button,
       "Библиотека", [](ScreenFixture& f) { f.press_key(ImGuiKey_Escape); },
       [](const ScreenFixture& f) {
         EXPECT_FALSE(f.state.order_dialog);
         EXPECT_EQ(f.state.page, Page::library) << "the click after the key was swallowed";
       }},
      // "Создать аккаунт", Tab, and a click on "Вернуться ко входу" that now stands there.
      {"Tab between", [] { return signed_out_state(); }, [] { return signed_out_in(AuthMode::register_account); },
       Role::link, "Вернуться ко входу", [](ScreenFixture& f) { f.press_key(ImGuiKey_Tab); },
       [](const ScreenFixture& f) {
         EXPECT_EQ(f.state.auth_mode, AuthMode::sign_in) << "the click after the key was swallowed";
       }},
      // A press where "Повторить вход" shows once the running operation fails.
      {"nothing under the first press",
       [sender, retry_offered] {
         AppState s = retry_offered();
         auto [send, receive] = make_channel<WorkerResult>();
         *sender = std::move(send);
         s.operation = Operation{std::move(receive), "…", std::nullopt};
         return s;
       },
       retry_offered, Role::link, "Повторить вход",
       [sender](ScreenFixture& f) {
         sender->send(WorkerResult(fail(std::string(messages::connection))));
         process_events(f.state, f.toolkit());
         f.frame();
       },
       [](const ScreenFixture& f) {
         ASSERT_FALSE(f.actions.empty());
         EXPECT_TRUE(std::holds_alternative<action::ResumeSession>(f.actions.back())) << "the retry was swallowed";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImVec2 at;
    {
      ScreenFixture shown(c.showing());
      shown.frames(3);
      at = centre(shown.node(c.role, c.label).rect);
    }
    ScreenFixture f(c.make());
    f.apply_actions = !f.state.operation;  // a retry would read the stored login
    f.frames(3);
    double_click(f, at, c.between);
    c.check(f);
  }
}

// The centre of a pixel, in points, at the display's scale.
ImVec2 centre_of_pixel(int x, int y) {
  const ImVec2 scale = ui::pixels::current().scale;
  return ImVec2((static_cast<float>(x) + 0.5f) / scale.x, (static_cast<float>(y) + 0.5f) / scale.y);
}

// A click, then a second one within a double-click, moved to and pressed in
// one frame (a slow frame, a fast hand), held, then let go. `between` sees
// the screen after the first.
void quick_second_click(ScreenFixture& f, ImVec2 first, ImVec2 second,
                        const std::function<void(ScreenFixture&)>& between = {}) {
  f.ui().move_pointer(first);
  f.frames(2);
  press_and_release(f);
  f.frames(2);
  if (between) between(f);
  f.ui().move_pointer(second);
  press_and_release(f);
  f.frames(2);
}

// Where two neighbouring controls face each other across the gap between
// them: the first one's last pixel and the second one's first, halfway along
// what they share of the other axis.
std::pair<ImVec2, ImVec2> facing_pixels(const ui::SemanticNode& first, const ui::SemanticNode& second) {
  const ImVec2 scale = ui::pixels::current().scale;
  const ui::pixels::PixelRect a = ui::pixels::centres_inside(first.rect, scale);
  const ui::pixels::PixelRect b = ui::pixels::centres_inside(second.rect, scale);
  if (b.x0 >= a.x1 || a.x0 >= b.x1) {
    const int row = (std::max(a.y0, b.y0) + std::min(a.y1, b.y1)) / 2;
    return b.x0 >= a.x1 ? std::pair{centre_of_pixel(a.x1 - 1, row), centre_of_pixel(b.x0, row)}
                        : std::pair{centre_of_pixel(a.x0, row), centre_of_pixel(b.x1 - 1, row)};
  }
  const int column = (std::max(a.x0, b.x0) + std::min(a.x1, b.x1)) / 2;
  return b.y0 >= a.y1 ? std::pair{centre_of_pixel(column, a.y1 - 1), centre_of_pixel(column, b.y0)}
                      : std::pair{centre_of_pixel(column, a.y0), centre_of_pixel(column, b.y1 - 1)};
}

TEST(DoubleClick, APressIsJudgedByTheControlUnderThePointerWhereItIsPressed) {
  // A click, then a quick one on its neighbour just across the gap: the
  // neighbour stood there all along and takes the second press as a click of
  // its own, whether the first click chose it or unchose it.
  {
    struct Case {
      const char* name;
      std::string first, second;
      bool within_reach;  // of a double-click, from the first press
      std::function<void(const ScreenFixture&)> check;
    };
    const auto filter_is = [](LibraryFilter filter) {
      return [filter](const ScreenFixture& f) {
        EXPECT_EQ(f.state.library_filter, filter) << "the second chip lost its click";
      };
    };
    const auto page_is = [](Page page) {
      return [page](const ScreenFixture& f) {
        EXPECT_EQ(f.state.page, page) << "the second item lost its click";
        EXPECT_EQ(f.actions.size(), 2u);
      };
    };
    // The chips stand 4 points apart; the sidebar's items 6, just beyond
    // the reach of a double-click, whose second press is a click anyway.
    const std::vector<Case> cases = {
        {"chips: to the right", "Все", "По подписке", true, filter_is(LibraryFilter::subscribed)},
        {"chips: back to the chosen one", "По подписке", "Все", true, filter_is(LibraryFilter::all)},
        {"sidebar: down", "Библиотека", "Обновления", false, page_is(Page::updates)},
        {"sidebar: back to the current page", "Обновления", "Библиотека", false, page_is(Page::library)},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ScreenFixture f(on_page(Page::library));
      f.frames(3);
      const auto [first, second] = facing_pixels(f.node(Role::button, c.first), f.node(Role::button, c.second));
      const float reach = ImGui::GetIO().MouseDoubleClickMaxDist;
      const float dx = second.x - first.x, dy = second.y - first.y;
      ASSERT_EQ(dx * dx + dy * dy < reach * reach, c.within_reach);
      quick_second_click(f, first, second);
      c.check(f);
    }
  }
  // An offer chosen from its menu, then a press 5 pixels on, where the
  // closed menu had covered a control of the page: nothing takes it.
  {
    ScreenFixture f(on_page(Page::custom_set));
    f.frames(3);
    f.click(Role::combo_box, "Выбрать готовый набор");
    f.frames(2);
    const ui::SemanticNode& row = *f.semantics().all(Role::menu_item).front();
    const ui::Rect menu = f.node(Role::menu, "Выбрать готовый набор").rect;
    const ui::pixels::PixelRect pixels = ui::pixels::centres_inside(row.rect, ui::pixels::current().scale);
    const ImVec2 first = centre_of_pixel((pixels.x0 + pixels.x1) / 2, pixels.y1 - 1);
    const ImVec2 second = centre_of_pixel((pixels.x0 + pixels.x1) / 2, pixels.y1 + 4);
    const bool over_the_page = std::any_of(f.semantics().nodes().begin(), f.semantics().nodes().end(), [&](const auto& n) {
      return ui::is_control(n.role) && n.role != Role::menu_item && n.role != Role::combo_box && n.rect.contains(second.x, second.y);
    });
    ASSERT_TRUE(menu.contains(second.x, second.y) && over_the_page) << "no control of the page under the menu there";
    ProgramSelection offer;
    std::size_t actions = 0;
    quick_second_click(f, first, second, [&](ScreenFixture& s) {
      offer = s.state.selection;
      actions = s.actions.size();
    });
    EXPECT_FALSE(offer.empty()) << "the row took no click";
    EXPECT_EQ(f.state.selection, offer) << "the control beneath the menu took the second press";
    EXPECT_EQ(f.actions.size(), actions) << "the control beneath the menu took the second press";
  }
}

TEST(DoubleClick, OtherDoubleClicksAndClicksFurtherApartActAsBefore) {
  // A tile double-clicked is chosen, then let go again.
  {
    ScreenFixture f(on_page(Page::custom_set));
    f.frames(3);
    const ui::SemanticNode* tile = f.semantics().all(Role::check_box).front();
    const std::string label = tile->label;
    bool chosen_between = false;
    double_click(f, centre(tile->rect), [&](ScreenFixture& s) { chosen_between = s.state.selection.size() == 1; });
    EXPECT_TRUE(chosen_between);
    EXPECT_TRUE(f.state.selection.empty()) << "the second click of the tile was lost";
  }
  // A double-click in a text field selects the word; typing replaces it.
  {
    AppState s = signed_out_state();
    s.login = "anna";
    ScreenFixture f(std::move(s));
    f.frames(3);
    double_click(f, centre(f.node(Role::text_field, "Логин").rect));
    f.type_text("x");
    EXPECT_EQ(f.state.login, "x") << "the second press did not select the word";
  }
  // "Создать аккаунт", then a second click well after the first, lands on
  // "Вернуться ко входу", which now stands there.
  {
    ScreenFixture f(signed_out_state());
    f.frames(3);
    const ImVec2 at = centre(f.node(Role::link, "Создать аккаунт").rect);
    f.ui().move_pointer(at);
    f.frames(2);
    press_and_release(f);
    f.frames(kPauseFrames);
    ASSERT_EQ(f.state.auth_mode, AuthMode::register_account);
    ASSERT_TRUE(f.has(Role::link, "Вернуться ко входу"));
    press_and_release(f);
    f.frames(2);
    EXPECT_EQ(f.actions.size(), 2u);
    EXPECT_EQ(f.state.auth_mode, AuthMode::sign_in);
  }
}

}  // namespace
}  // namespace vantorel::testing
