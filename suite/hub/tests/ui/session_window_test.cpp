// A person's session in the real hub under a display, against the local test
// service: register, install a program from its row, switch pages and
// filters, search, compose a set of three on the custom-set page, send the
// order and see it pending, sign out. Once with the pointer (clicks held as a
// hand holds them), once with the keyboard alone. Where a control is comes
// from the same screen drawn headless (its semantic tree); what happened is
// read from the service, the files and screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "api/client.h"
#include "api/operations.h"
#include "process.h"
#include "records/pricing.h"
#include "screen_fixture.h"
#include "temp_folder.h"
#include "test_service.h"
#include "x11_window.h"

namespace vantorel::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using ui::Rect;
using ui::Role;

const ImVec2 kSize(1110, 750);
constexpr std::string_view kLogin = "anna";
constexpr std::string_view kPassword = "correct horse 😀 42";

// The hub in folders of its own, started with no stored login, and the
// headless replica of its screens.
class Session {
 public:
  Session() : service_(TestService::shared()) {
    service_.reset();
    hub_.emplace(std::vector<std::string>{(build_dir() / "vantorel-hub").string()},
                 hub_options(home_.path(), service_.https_port()));
    window_ = wait_for_hub_window(home_.path(), 15s);
  }

  bool open() const { return window_.has_value(); }
  TestService& service() { return service_; }
  fs::path session_file() const { return home_.path() / "data" / "Vantorel" / "account-v2" / "session.json"; }
  fs::path installed(std::string_view program) const {
    return home_.path() / "data" / "Vantorel" / "Programs" / std::string(program) / "active.json";
  }

  // ---- the replica: a control's rectangle in a screen state drawn headless
  Rect rect_in(AppState state, Role role, std::string_view label) const {
    ScreenFixture f(std::move(state), kSize);
    f.apply_actions = false;
    f.frames(3);
    return f.node(role, label).rect;
  }
  // The signed-in state as the hub has it now (the service's account, catalog
  // and releases), on the page, with the first `chosen` programs of the
  // catalog in the custom set and, when `dialog`, that set's order dialog open.
  AppState signed_in(Page page, std::size_t chosen = 0, bool dialog = false) const {
    TempFolder scratch;
    ScopedEnv data{"XDG_DATA_HOME", (scratch.path() / "data").string()};
    ScopedEnv local{"LOCALAPPDATA", std::nullopt};
    ScopedEnv port = service_.use_https();
    NoProxies no_proxies;
    AppState state;
    auto client = create_client(false);
    if (!client) return state;
    auto account = sign_in(*client, std::string(kLogin), std::string(kPassword), false);
    EXPECT_TRUE(account) << account.error();
    if (account) state.account_state = std::move(account).value();
    state.page = page;
    state.focus_request = false;
    if (!state.account_state) return state;
    for (const Product& p : state.account_state->catalog.products) {
      if (state.selection.size() < chosen) state.selection.insert(p.id);
    }
    // The set's own quote: the card's height, and so where its buttons stand, follows it.
    if (dialog) state.order_dialog = OrderDraft{*quote_selection(state.account_state->catalog, state.selection), "r"};
    return state;
  }

  // ---- the person; each step ends with the hub at rest (its answers from
  // the service, an install, drawn)
  void click(Rect r, std::optional<std::chrono::milliseconds> hold = std::nullopt, bool move = false) const {
    const ImVec2 at = centre(r);
    window_->click(at.x, at.y, hold, move);
    // The hand rests away from the controls, so no hover look stays on screen.
    window_->move_pointer(1, 1);
  }
  // The pointer put on a control and left there.
  void point_at(Rect r) const {
    const ImVec2 at = centre(r);
    window_->move_pointer(at.x, at.y);
  }
  // A press and release where the pointer is.
  void press_here(std::chrono::milliseconds hold) const { window_->press_here(hold); }
  // From a control out of the window to the screen's corner, and back to the same pixel.
  void out_and_back(Rect r) const {
    window_->move_pointer(-10000, -10000);
    point_at(r);
  }
  // Clicks as fast as a hand double- or triple-clicks, then the hand rests.
  void multi_click(Rect r, int presses) const {
    point_at(r);
    window_->press_here(65ms, presses);
    window_->move_pointer(1, 1);
  }
  void type(std::string_view text) const { window_->type(std::string(text), 30ms); }
  // A key pressed, held a moment as a finger holds it, and released.
  void key(const std::string& name) const { window_->key(name); }
  // Until the hub is at rest.
  void rest() const { window_->rest(); }

  // ---- what the screen shows
  std::string pixel(float x, float y) const {
    const fs::path shot = home_.path() / "shot.png";
    if (!shoot_window(window_->id(), shot)) return {};
    return screenshot_pixel(shot, static_cast<int>(x), static_cast<int>(y));
  }
  // The fill at the left edge of a sidebar item or chip, clear of its icon and text.
  std::string fill_of(Rect r) const { return pixel(r.x0 + 4, (r.y0 + r.y1) / 2); }
  bool main_window_shown() const { return pixel(5, 400) == "EFEEF2"; }

  std::string account() const { return service_.control("GET", "/accounts/" + std::string(kLogin)); }
  bool order_pending(std::string_view products) const {
    const std::string a = account();
    return a.find("\"product\":\"" + std::string(products) + "\"") != std::string::npos &&
           a.find("\"status\":\"pending\"") != std::string::npos;
  }

  void close() {
    ASSERT_TRUE(request_close(window_->id()));
    EXPECT_TRUE(hub_->wait_for_exit(10s).has_value());
  }

 private:
  TestService& service_;
  TempFolder home_;
  std::optional<ChildProcess> hub_;
  std::optional<RecordedWindow> window_;
};

AppState registration_form() {
  AppState s = signed_out_state();
  s.auth_mode = AuthMode::register_account;
  return s;
}

// The first three tiles of the custom-set page, and what their programs' ids join to.
struct ThreeTiles {
  std::vector<std::string> labels;
  std::string products;  // the order's product text: the ids in order, joined by "+"
};

ThreeTiles first_three_tiles(AppState state) {
  ThreeTiles out;
  std::vector<std::string> ids;
  for (const Product& p : state.account_state->catalog.products) {
    if (ids.size() == 3) break;
    ids.push_back(p.id);
  }
  std::sort(ids.begin(), ids.end());
  for (const std::string& id : ids) out.products += (out.products.empty() ? "" : "+") + id;
  ScreenFixture f(std::move(state), kSize);
  f.frames(3);
  for (const ui::SemanticNode* n : f.semantics().all(Role::check_box)) {
    if (out.labels.size() < 3) out.labels.push_back(n->label);
  }
  return out;
}

TEST(SessionWindow, APersonsSessionByPointer) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  Session s;
  ASSERT_TRUE(s.open()) << "no window titled Vantorel";

  // Register: the link to the form, triple-clicked (a third press that went
  // on to "Вернуться ко входу" would leave the sign-in form, whose "Войти"
  // stands where "Зарегистрироваться" does), both fields, the form's button.
  s.multi_click(s.rect_in(signed_out_state(), Role::link, "Создать аккаунт"), 3);
  s.click(s.rect_in(registration_form(), Role::text_field, "Логин"), 60ms);
  s.type(kLogin);
  s.click(s.rect_in(registration_form(), Role::text_field, "Пароль"), 140ms);
  s.type(kPassword);
  s.click(s.rect_in(registration_form(), Role::button, "Зарегистрироваться"), 200ms);
  ASSERT_TRUE(eventually([&] { return fs::exists(s.session_file()); })) << "not registered and signed in";
  ASSERT_TRUE(eventually([&] { return s.main_window_shown(); })) << "no main window";

  // The service grants a subscription; the list is refreshed and the row installs it.
  s.service().subscribe(kLogin, "paint");
  auto library = [&](Role role, std::string_view label) { return s.rect_in(s.signed_in(Page::library), role, label); };
  s.click(library(Role::button, "Обновить список"), 70ms);
  s.click(library(Role::button, "Установить — Vantorel Paint"), 160ms, true);
  ASSERT_TRUE(fs::exists(s.installed("paint"))) << "not installed";

  // Pages and filters.
  const Rect updates = library(Role::button, "Обновления");
  const Rect library_item = library(Role::button, "Библиотека");
  s.click(updates, 50ms);
  EXPECT_TRUE(eventually([&] { return s.fill_of(updates) == "E4DEE6"; }, 5s)) << "not on the updates page";
  s.click(library_item, 300ms);
  EXPECT_TRUE(eventually([&] { return s.fill_of(library_item) == "E4DEE6"; }, 5s)) << "not back in the library";
  const Rect installed_chip = library(Role::button, "Установленные");
  s.click(installed_chip, 120ms);
  EXPECT_TRUE(eventually([&] { return s.fill_of(installed_chip) == "E4DEE6"; }, 5s)) << "filter not chosen";
  const Rect all_chip = library(Role::button, "Все");
  s.click(all_chip, 80ms);
  EXPECT_TRUE(eventually([&] { return s.fill_of(all_chip) == "E4DEE6"; }, 5s)) << "filter not chosen";

  // Search: the second row's button goes when only the searched program is left.
  const Rect second_row = library(Role::button, "Установить — Vantorel Vector");
  EXPECT_EQ(s.fill_of(second_row), "FFFFFF");
  s.click(library(Role::text_field, "Поиск программ"), 100ms);
  s.type("paint");
  EXPECT_TRUE(eventually([&] { return s.fill_of(second_row) != "FFFFFF"; }, 5s)) << "the search kept the rows";

  // A set of three on the custom-set page, ordered.
  s.click(library(Role::button, "Свой набор"), 110ms);
  const ThreeTiles three = first_three_tiles(s.signed_in(Page::custom_set));
  ASSERT_EQ(three.labels.size(), 3u);
  for (const std::string& tile : three.labels) {
    s.click(s.rect_in(s.signed_in(Page::custom_set), Role::check_box, tile), 90ms);
  }
  const Rect to_order = s.rect_in(s.signed_in(Page::custom_set, 3), Role::button, "Перейти к заявке");
  s.click(to_order, 130ms);
  // Back to the set by a double-click: the tile that now stands under the
  // pointer keeps still (the order below names the three programs alone).
  s.multi_click(s.rect_in(s.signed_in(Page::custom_set, 3, true), Role::button, "Изменить набор"), 2);
  s.click(to_order, 100ms);
  // The service fails the first send; the pointer goes out of the window and
  // comes back to the same pixel while the message shows, and sends again.
  s.service().script(R"({"method":"POST","path":"/v2/orders","status":503,"json":{}})");
  const Rect send = s.rect_in(s.signed_in(Page::custom_set, 3, true), Role::button, "Отправить заявку");
  s.point_at(send);
  s.press_here(180ms);
  ASSERT_FALSE(s.order_pending(three.products)) << "the service took the first send";
  s.out_and_back(send);
  s.press_here(120ms);
  EXPECT_TRUE(eventually([&] { return s.order_pending(three.products); })) << s.account();

  // Sign out.
  s.click(library(Role::link, "Выйти"), 250ms);
  EXPECT_TRUE(eventually([&] { return !fs::exists(s.session_file()); })) << "still signed in";
  EXPECT_TRUE(eventually([&] { return !s.main_window_shown(); }, 10s)) << "no sign-in form";
  s.close();
}

// The window's screens drawn headless beside it, given the same keys: ImGui's
// keyboard focus moves in both alike, so the mirror tells which control holds
// it. When the hub's state moves on through its service (a sign-in, a
// refresh, an install, an order), the mirror takes the same state anew and
// keeps its focus.
class Mirror {
 public:
  explicit Mirror(const Session& session) : session_(session), f_(signed_out_state(), kSize) { f_.frames(3); }

  AppState& state() { return f_.state; }
  void take(AppState state) {
    f_.state = std::move(state);
    f_.frames(3);
  }

  std::string focused() const { return f_.focused_label(); }
  void press(ImGuiKey key, const std::string& name) {
    session_.key(name);
    f_.press_key(key);
    f_.frames(2);
  }
  void type(std::string_view text) {
    session_.type(text);
    f_.type_text(text);
  }
  // Tabs until the control holds the keyboard, in the window and the mirror.
  void tab_to(std::string_view label) {
    for (int tab = 0; tab < 80; ++tab) {
      if (focused() == label) return;
      press(ImGuiKey_Tab, "Tab");
    }
    ADD_FAILURE() << "Tab never reached \"" << label << "\"";
  }
  // Activates the focused control: Enter, as on a button, a link or a field.
  void enter() { press(ImGuiKey_Enter, "Return"); }
  void space() { press(ImGuiKey_Space, "space"); }

 private:
  const Session& session_;
  ScreenFixture f_;
};

TEST(SessionWindow, APersonsSessionByKeyboardAlone) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  Session s;
  ASSERT_TRUE(s.open()) << "no window titled Vantorel";
  Mirror m(s);

  // Register: the link, both fields, Enter in the password field.
  m.tab_to("Создать аккаунт");
  m.enter();
  ASSERT_EQ(m.state().auth_mode, AuthMode::register_account);
  m.type(kLogin);
  m.tab_to("Пароль");
  m.type(kPassword);
  m.enter();
  ASSERT_TRUE(eventually([&] { return fs::exists(s.session_file()); })) << "not registered and signed in";
  ASSERT_TRUE(eventually([&] { return s.main_window_shown(); })) << "no main window";
  s.rest();
  m.take(s.signed_in(Page::library));

  // A subscription granted, the list refreshed, the program installed from its row.
  s.service().subscribe(kLogin, "paint");
  m.tab_to("Обновить список");
  m.enter();
  m.take(s.signed_in(Page::library));
  m.tab_to("Установить — Vantorel Paint");
  m.space();
  ASSERT_TRUE(fs::exists(s.installed("paint"))) << "not installed";
  {
    AppState now = s.signed_in(Page::library);
    now.installed = {{"paint", "1"}};
    m.take(std::move(now));
  }

  // Pages and filters, each chosen where Tab finds it.
  const Rect updates = s.rect_in(s.signed_in(Page::library), Role::button, "Обновления");
  m.tab_to("Обновления");
  m.enter();
  EXPECT_EQ(m.state().page, Page::updates);
  EXPECT_TRUE(eventually([&] { return s.fill_of(updates) == "E4DEE6"; }, 5s)) << "not on the updates page";
  m.tab_to("Библиотека");
  m.enter();
  const Rect installed_chip = s.rect_in(s.signed_in(Page::library), Role::button, "Установленные");
  m.tab_to("Установленные");
  m.space();
  EXPECT_EQ(m.state().library_filter, LibraryFilter::installed);
  EXPECT_TRUE(eventually([&] { return s.fill_of(installed_chip) == "E4DEE6"; }, 5s)) << "filter not chosen";
  m.tab_to("Все");  // round past the rows and the sidebar
  m.space();

  // Search.
  const Rect second_row = s.rect_in(s.signed_in(Page::library), Role::button, "Установить — Vantorel Vector");
  m.tab_to("Поиск программ");
  m.type("paint");
  EXPECT_TRUE(eventually([&] { return s.fill_of(second_row) != "FFFFFF"; }, 5s)) << "the search kept the rows";

  // A set of three, by Tab and Space over the tiles, ordered from the dialog.
  m.tab_to("Свой набор");
  m.enter();
  ASSERT_EQ(m.state().page, Page::custom_set);
  const ThreeTiles three = first_three_tiles(s.signed_in(Page::custom_set));
  ASSERT_EQ(three.labels.size(), 3u);
  for (const std::string& tile : three.labels) {
    m.tab_to(tile);
    m.space();
  }
  EXPECT_EQ(m.state().selection.size(), 3u);
  m.tab_to("Перейти к заявке");
  m.enter();
  ASSERT_TRUE(m.state().order_dialog.has_value());
  m.tab_to("Отправить заявку");
  m.enter();
  EXPECT_TRUE(eventually([&] { return s.order_pending(three.products); })) << s.account();
  {
    AppState now = s.signed_in(Page::custom_set);
    now.installed = {{"paint", "1"}};
    m.take(std::move(now));
  }

  // Sign out.
  m.tab_to("Выйти");
  m.enter();
  EXPECT_TRUE(eventually([&] { return !fs::exists(s.session_file()); })) << "still signed in";
  EXPECT_TRUE(eventually([&] { return !s.main_window_shown(); }, 10s)) << "no sign-in form";
  s.close();
}

}  // namespace
}  // namespace vantorel::testing
