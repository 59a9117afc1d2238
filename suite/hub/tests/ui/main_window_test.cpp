// The main window and its program rows drawn by the real draw_frame in
// headless frames, read back through the semantic tree.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "records/clock.h"
#include "screen_fixture.h"
#include "ui/selection/frame.h"
#include "ui/kit.h"
#include "ui/layout_watch.h"
#include "ui/selection/main_window.h"
#include "ui/selection/main_window_layout.h"

namespace vantorel::testing {
namespace {

using ui::Role;

// The cast to int64 happens before multiplying, so large day counts do not overflow int.
std::int64_t in_days(int days) {
  return unix_seconds_at(std::chrono::system_clock::now()) + std::int64_t(days) * 86400;
}

// Labels are returned in the tree's order, which the tests compare against.
std::vector<std::string> labels_of(const ui::SemanticTree& tree, Role role) {
  std::vector<std::string> out;
  for (const auto* n : tree.all(role)) out.push_back(n->label);
  return out;
}

const std::vector<std::string> three_pages = {"Библиотека", "Обновления", "Подписки"};
const std::vector<std::string> four_pages = {"Библиотека", "Обновления", "Подписки", "Свой набор"};

// Keeps only button labels that equal one of the four page names, in tree order. The names are
// distinct, so each label is added at most once.
std::vector<std::string> page_buttons(const ui::SemanticTree& tree) {
  std::vector<std::string> out;
  for (const std::string& label : labels_of(tree, Role::button)) {
    for (const std::string& page : four_pages) {
      if (label == page) out.push_back(label);
    }
  }
  return out;
}

TEST(MainWindow, SidebarOffersTheCustomSetOnlyWithDiscountsOrWhileItIsShown) {
  struct Case {
    bool discounts;
    Page page;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {true, Page::library, four_pages},
      {false, Page::library, three_pages},
      {false, Page::subscriptions, three_pages},
      {false, Page::custom_set, four_pages},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.discounts << " page " << int(c.page));
    AppState state = signed_in_state();
    // Clearing discounts is what hides the custom-set item, unless that page is the one shown.
    if (!c.discounts) state.account_state->catalog.discounts.reset();
    state.page = c.page;
    ScreenFixture f(std::move(state));
    f.frame();
    EXPECT_EQ(page_buttons(f.semantics()), c.items);
    for (const std::string& item : c.items) {
      // four_pages is indexed by the Page value, so this relies on the enum order library,
      // updates, subscriptions, custom_set.
      EXPECT_EQ(f.node(Role::button, item).selected, item == four_pages[std::size_t(c.page)]) << item;
    }
    // The card's second button needs discounts and is absent on the custom-set page, which draws
    // no card.
    EXPECT_EQ(f.has(Role::button, "Собрать свой набор"), c.discounts && c.page != Page::custom_set);
  }
}

TEST(MainWindow, SidebarItemsAndAccountLinksChooseTheirActions) {
  ScreenFixture f(signed_in_state());
  f.apply_actions = false;
  f.frame();
  f.click(Role::button, "Подписки");
  auto action = f.take_last_action();
  // The assert stops the test before std::get can throw on a wrong alternative.
  ASSERT_TRUE(action && std::holds_alternative<action::SelectPage>(*action));
  EXPECT_EQ(std::get<action::SelectPage>(*action).page, Page::subscriptions);
  f.click(Role::link, "Личный кабинет ↗");
  EXPECT_TRUE(std::holds_alternative<action::OpenAccountPage>(*f.take_last_action()));
  f.click(Role::link, "Выйти");
  EXPECT_TRUE(std::holds_alternative<action::Logout>(*f.take_last_action()));
  f.click(Role::button, "Обновить список");
  EXPECT_TRUE(std::holds_alternative<action::Refresh>(*f.take_last_action()));
}

TEST(MainWindow, AvatarLetter) {
  // The first letter is upper-cased, a two-byte Cyrillic letter is kept whole, and an empty login
  // falls back to "V".
  const std::pair<const char*, const char*> cases[] = {{"anna", "A"}, {"Юля", "Ю"}, {"", "V"}};
  for (const auto& [login, letter] : cases) {
    AppState state = signed_in_state();
    state.account_state->account.login = login;
    ScreenFixture f(std::move(state));
    f.frame();
    const auto& node = f.node(Role::label, letter);
    // 36 is the avatar square's centre: (19 + 53) / 2.
    EXPECT_NEAR((node.rect.x0 + node.rect.x1) / 2, 36, 1) << login;  // centred on the avatar
  }
}

TEST(MainWindow, SubscriptionCardStates) {
  struct Case {
    const char* name;
    bool active, pending, live;
    const char* caption;
    const char* first;
    float width;
    bool second;
    // A position in the UiAction variant, so adding or reordering alternatives changes the
    // expected values 5, 7 and 3.
    int action;  // UiAction index of the first button
  };
  const Case cases[] = {
      {"active", true, false, true, "МОЯ ПОДПИСКА", "Моя подписка ↗", 144, false, 5},
      {"active and pending", true, true, true, "МОЯ ПОДПИСКА", "Моя подписка ↗", 172, false, 5},
      {"pending only", false, true, true, "ЕДИНАЯ ПОДПИСКА", "Заявка отправлена ↗", 172, false, 5},
      {"live", false, false, true, "ЕДИНАЯ ПОДПИСКА", "Выбрать тариф", 144, true, 7},
      {"not live", false, false, false, "ЕДИНАЯ ПОДПИСКА", "Обновить цены", 144, false, 3},
  };
  const std::int64_t expiry = in_days(20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState state = signed_in_state();
    AccountState& signed_in = *state.account_state;
    if (c.active) signed_in.account.subscriptions.push_back({"all", expiry});
    if (c.pending) signed_in.account.orders.push_back({"o-1", "all", {}, 4990, "pending"});
    // Without live prices, the first button becomes a price refresh and the second button is
    // hidden.
    signed_in.prices_live = c.live;
    // The bundle is copied out before state is moved into the fixture.
    const Product bundle = signed_in.catalog.bundle;
    ScreenFixture f(std::move(state));
    f.apply_actions = false;
    f.frame();
    EXPECT_TRUE(f.has(Role::label, c.caption));
    EXPECT_TRUE(f.has(Role::heading, bundle.name));
    const std::string line = c.active ? "Все 16 программ до " + format_date(expiry) + "."
                                      : "Все 16 программ за " + ui::format_price(bundle.price) + " в месяц.";
    EXPECT_TRUE(f.has(Role::label, line)) << line;
    // 172 whenever an order is pending, even when the subscription is also active.
    EXPECT_FLOAT_EQ(f.node(Role::button, c.first).rect.width(), c.width);
    EXPECT_EQ(f.has(Role::button, "Собрать свой набор"), c.second);

    f.click(Role::button, c.first);
    const auto action = f.take_last_action();
    ASSERT_TRUE(action);
    EXPECT_EQ(int(action->index()), c.action);
    // Only an order action carries a product, and it must be the bundle itself.
    if (auto* order = std::get_if<action::OrderProduct>(&*action)) {
      EXPECT_EQ(order->product, bundle);
    }
  }
}

TEST(MainWindow, CardOnlyOnLibraryAndSubscriptionsAndCustomSetBelowTheHeader) {
  for (const Page page : {Page::library, Page::updates, Page::subscriptions, Page::custom_set}) {
    AppState state = signed_in_state();
    state.page = page;
    ScreenFixture f(std::move(state));
    f.frame();
    // The card appears only on library and subscriptions; search on every page but the custom set;
    // chips only on the library.
    const bool card = page == Page::library || page == Page::subscriptions;
    EXPECT_EQ(f.has(Role::button, "Выбрать тариф"), card) << int(page);
    EXPECT_EQ(f.has(Role::text_field, "Поиск программ"), page != Page::custom_set) << int(page);
    EXPECT_EQ(f.has(Role::button, "Установленные"), page == Page::library) << int(page);
    EXPECT_TRUE(f.has(Role::button, "Обновить список"));
  }
}

TEST(MainWindow, ChipsSetTheFilterDirectly) {
  AppState state = signed_in_state();
  state.installed = {{"paint", "1.0.0"}};
  ScreenFixture f(std::move(state));
  f.frame();
  EXPECT_TRUE(f.node(Role::button, "Все").selected);
  f.click(Role::button, "Установленные");
  // A chip writes library_filter itself; it queues no action.
  EXPECT_TRUE(f.actions.empty());
  EXPECT_EQ(f.state.library_filter, LibraryFilter::installed);
  // The new filter shows only from the next frame.
  f.frame();
  EXPECT_TRUE(f.node(Role::button, "Установленные").selected);
  EXPECT_FALSE(f.node(Role::button, "Все").selected);
  // With the installed filter, the last button is the installed program's open button.
  EXPECT_EQ(labels_of(f.semantics(), Role::button).back(), "Открыть — Vantorel Paint");
}

struct Listed {
  // Only row buttons contain " — ", joining the action and the program name.
  std::vector<std::string> buttons;  // the row buttons' accessible labels
  // 0 when the screen shows no scroll area.
  ImGuiID scroll = 0;
};

Listed list_with_search(std::string search) {
  AppState state = with_every_build();
  state.search = std::move(search);
  ScreenFixture f(std::move(state));
  f.frame();
  Listed out;
  for (const auto* n : f.semantics().all(Role::button)) {
    if (n->label.find(" — ") != std::string::npos) out.buttons.push_back(n->label);
  }
  const auto scrolls = f.semantics().all(Role::scroll_area);
  // Exactly one list is expected on the page.
  EXPECT_EQ(scrolls.size(), 1u);
  if (!scrolls.empty()) out.scroll = scrolls.front()->id;
  return out;
}

TEST(MainWindow, SearchNeedleIgnoresBlanksAndCase) {
  const Listed plain = list_with_search("фото");
  EXPECT_FALSE(plain.buttons.empty());
  // The needle is trimmed of blanks, including no-break space, ideographic space, tab and newline,
  // and is matched without regard to case. It then yields the same rows and, because the scroll id
  // hashes the needle, the same scroll area.
  for (const char* variant : {" \u00a0ФОТО\u3000", "\tФото\n"}) {
    const Listed other = list_with_search(variant);
    EXPECT_EQ(other.buttons, plain.buttons) << variant;
    EXPECT_EQ(other.scroll, plain.scroll) << variant;
  }
  // An empty needle is a different list with its own scroll id.
  EXPECT_NE(list_with_search("").scroll, plain.scroll);
  // A blank-only search filters nothing, so all 16 programs are listed.
  EXPECT_EQ(list_with_search("   ").buttons.size(), 16u);
}

TEST(MainWindow, ScrollIdFollowsPageFilterAndNeedleInOrder) {
  using ui::library_scroll_id;
  // Changing any one of page, filter or needle yields another id.
  const ImGuiID base = library_scroll_id(Page::library, LibraryFilter::all, "paint");
  EXPECT_NE(base, library_scroll_id(Page::updates, LibraryFilter::all, "paint"));
  EXPECT_NE(base, library_scroll_id(Page::library, LibraryFilter::installed, "paint"));
  EXPECT_NE(base, library_scroll_id(Page::library, LibraryFilter::all, "pain"));
  // Page and filter are hashed in their places: swapping them is another list.
  EXPECT_NE(library_scroll_id(Page::updates, LibraryFilter::installed, ""),
            library_scroll_id(Page::subscriptions, LibraryFilter::subscribed, ""));
}

// ---------------------------------------------------------------- rows

TEST(ProgramRowsDrawn, ButtonsCarryTheirActionsAndRowsStandBackToBack) {
  AppState state = signed_in_state();
  auto& packages = state.account_state->packages;
  // 157,286,400 bytes is 150 × 1,048,576, the "150 МБ" label below; vector's second package is not
  // the one shown.
  packages = {package_of("paint", "1.10.0"), package_of("vector", "2.0.0", 157'286'400),
              package_of("vector", "9.9.9")};
  // An installed 1.2.0 against an available 1.10.0 must count as an update, so versions are
  // compared by number: 10 is greater than 2.
  state.installed = {{"paint", "1.2.0"}};
  ScreenFixture f(std::move(state));
  f.apply_actions = false;
  f.frame();

  EXPECT_TRUE(f.has(Role::label, "Есть обновление"));
  EXPECT_TRUE(f.has(Role::label, "150 МБ"));  // the first of vector's two packages
  EXPECT_FALSE(f.has(Role::button, "Нет сборки — Vantorel Photo"));
  // 16 programs minus paint and vector, which have packages, leaves 14 rows without a build.
  EXPECT_EQ(f.semantics().labelled("Нет сборки").size(), 14u);

  // Rows follow each other every 72 points; the button sits where the row layout puts it.
  const auto& open = f.node(Role::button, "Открыть — Vantorel Paint");
  const auto& install = f.node(Role::button, "Установить — Vantorel Vector");
  EXPECT_FLOAT_EQ(install.rect.y0 - open.rect.y0, 72);
  const auto& list = *f.semantics().all(Role::scroll_area).front();
  // 18 and 121 are the row button's offset and width from the row layout: T + 18, and 124 − 3.
  EXPECT_FLOAT_EQ(open.rect.y0, list.rect.y0 + 18);
  EXPECT_FLOAT_EQ(open.rect.width(), 121);

  f.click(Role::button, "Установить — Vantorel Vector");
  auto action = f.take_last_action();
  ASSERT_TRUE(action && std::holds_alternative<action::Install>(*action));
  // The install action carries the vector package shown, the 2.0.0 one at index 1.
  EXPECT_EQ(std::get<action::Install>(*action).package, f.state.account_state->packages[1]);
  f.click(Role::button, "Открыть — Vantorel Paint");
  action = f.take_last_action();
  ASSERT_TRUE(action && std::holds_alternative<action::Launch>(*action));
  EXPECT_EQ(std::get<action::Launch>(*action).program_id, "paint");

  // The same fixture is redrawn on another page; the page's rows are rebuilt from state in the new
  // frame.
  f.state.page = Page::updates;
  f.frame();
  EXPECT_TRUE(f.has(Role::label, "1.2.0  →  1.10.0"));
  f.click(Role::button, "Обновить — Vantorel Paint");
  action = f.take_last_action();
  ASSERT_TRUE(action && std::holds_alternative<action::Install>(*action));
  EXPECT_EQ(std::get<action::Install>(*action).package.version, "1.10.0");

  f.state.page = Page::subscriptions;
  f.frame();
  // Subscription rows send the user to the account page rather than ordering.
  f.click(Role::button, "В кабинете ↗ — Vantorel Photo");
  EXPECT_TRUE(std::holds_alternative<action::OpenAccountPage>(*f.take_last_action()));
}

TEST(ProgramRowsDrawn, SubtitleAndStatusCarryTheirFullTextOnHover) {
  AppState state = with_every_build();
  const std::string description = state.account_state->catalog.products[0].description;
  // At 840 wide the first description does not fit its row.
  ScreenFixture f(std::move(state), ImVec2(840, 584));  // the narrow window cuts the description
  f.frame();
  struct Case {
    std::string label;
    bool tooltip;
  };
  // A cut description and a status show their full text on hover; an uncut title gets no tooltip.
  const Case cases[] = {{description, true}, {"10 МБ", true}, {"Vantorel Paint", false}};
  for (const Case& c : cases) {
    f.ui().hover(f.body(), Role::label, c.label);
    const auto tips = f.semantics().all(Role::tooltip);
    if (c.tooltip) {
      ASSERT_EQ(tips.size(), 1u) << c.label;
      EXPECT_EQ(tips.front()->label, c.label);
    } else {
      EXPECT_TRUE(tips.empty()) << c.label;
    }
  }
}

// A list longer than its area gets its scroll bar one frame after it first
// shows, which moves the rows' buttons; the window loop draws while the layout
// fingerprint moves, so that frame comes without waiting for input.
TEST(ProgramRowsDrawn, LayoutSettlesOneFrameAfterTheListAppears) {
  ScreenFixture f(with_every_build());
  std::vector<std::uint64_t> prints;
  std::vector<float> button_right;
  for (int i = 0; i < 4; ++i) {
    f.frame();
    prints.push_back(ui::window_layout_fingerprint());
    button_right.push_back(f.node(Role::button, "Установить — Vantorel Paint").rect.x1);
  }
  // The first two frames differ because the scroll bar appears; frames three and four match, so
  // the layout has settled.
  EXPECT_NE(prints[0], prints[1]);
  EXPECT_GT(button_right[0], button_right[1]);  // the scroll bar took its width
  EXPECT_EQ(prints[2], prints[3]);
  EXPECT_EQ(button_right[2], button_right[3]);
}

TEST(ProgramRowsDrawn, EmptyListSaysWhy) {
  struct Case {
    Page page;
    LibraryFilter filter;
    const char* search;
    const char* notice;
    const char* message;
  };
  // A search takes precedence over the notice, and the notice changes the empty updates message.
  // The installed filter gives the same message on the subscriptions page as on the library.
  const Case cases[] = {
      {Page::updates, LibraryFilter::all, "", "", "Все установленные программы обновлены."},
      {Page::updates, LibraryFilter::all, "", "Не удалось загрузить список сборок.",
       "Обновите список, чтобы проверить новые версии."},
      {Page::updates, LibraryFilter::all, "zzz", "Не удалось загрузить список сборок.",
       "Программ по этому запросу нет."},
      {Page::library, LibraryFilter::installed, "", "", "Установленных программ пока нет."},
      {Page::subscriptions, LibraryFilter::installed, "", "", "Установленных программ пока нет."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    AppState state = with_every_build();
    state.page = c.page;
    state.library_filter = c.filter;
    state.search = c.search;
    state.account_state->notice = c.notice;
    ScreenFixture f(std::move(state));
    f.frame();
    const auto& label = f.node(Role::label, c.message);
    const auto& list = *f.semantics().all(Role::scroll_area).front();
    // Every empty message sits 24 below the scroll area's top.
    EXPECT_FLOAT_EQ(label.rect.y0, list.rect.y0 + 24);
  }
}

TEST(ProgramRowsDrawn, LaterControlOfTheFrameOwnsTheSlot) {
  // The slot arrives holding what an earlier control of the same frame chose;
  // a control that fires replaces it, and the rest of the window leaves it be.
  AppState state = with_every_build();
  UiHarness ui;
  std::optional<UiAction> chosen;
  // The body seeds a fresh slot with Logout each frame, so chosen holds whatever the window left
  // in it.
  const auto body = [&] {
    const ui::Area root = ui::begin_root_area(ui.toolkit());
    ActionSlot slot;
    slot.set(action::Logout{});
    ui::draw_main_window(root, state, slot);
    chosen = slot.take();
    ui::end_root_area();
  };
  ui.frame(body);
  ASSERT_TRUE(chosen && std::holds_alternative<action::Logout>(*chosen));
  // The click frame replaces the seed with the install action.
  ui.click(body, Role::button, "Установить — Vantorel Paint");
  ASSERT_TRUE(chosen && std::holds_alternative<action::Install>(*chosen));
  EXPECT_EQ(std::get<action::Install>(*chosen).package.product, "paint");
  ui.click(body, Role::button, "Обновить список");
  EXPECT_TRUE(chosen && std::holds_alternative<action::Refresh>(*chosen));
}

TEST(ProgramRowsDrawn, BadInputDrawsWithoutFault) {
  struct Case {
    const char* name;
    ImVec2 size;
    std::function<void(AppState&)> change;
  };
  // Each case must survive two frames and still draw the sign-out link; nothing else is checked.
  const Case cases[] = {
      {"programs but no packages", ImVec2(1110, 750), [](AppState&) {}},
      {"packages for unknown programs and versions that are not semantic", ImVec2(1110, 750),
       [](AppState& s) {
         s.account_state->packages = {package_of("nothing", "1.0.0"), package_of("paint", "latest"),
                                      package_of("vector", "")};
         s.installed = {{"paint", "1.2"}, {"ghost", "1.0.0"}};
       }},
      {"a search of 10,000 characters", ImVec2(1110, 750), [](AppState& s) { s.search = std::string(10'000, 'x'); }},
      {"a search of blanks", ImVec2(1110, 750), [](AppState& s) { s.search = std::string(10'000, ' '); }},
      {"an empty catalog", ImVec2(1110, 750), [](AppState& s) { s.account_state->catalog.products.clear(); }},
      {"the minimum window while busy", ImVec2(840, 584), [](AppState& s) { s.status_text = "Готово."; }},
      {"a window far below the minimum", ImVec2(200, 120), [](AppState& s) { s.status_text = "Готово."; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState state = signed_in_state();
    c.change(state);
    ScreenFixture f(std::move(state), c.size);
    f.frames(2);
    EXPECT_TRUE(f.has(Role::link, "Выйти"));
  }
  // An empty catalog on the default page still explains its empty list.
  AppState state = signed_in_state();
  state.account_state->catalog.products.clear();
  ScreenFixture f(std::move(state));
  f.frame();
  EXPECT_TRUE(f.has(Role::label, "Установленных программ пока нет."));
}

}  // namespace
}  // namespace vantorel::testing
