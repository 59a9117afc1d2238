/*
 * Builds the app states the screen tests start from and drives the screens frame by frame. The
 * builders layer on one another: signed_out_state is the initial state with fake icons,
 * signed_in_state adds a catalog with discounts and two offers, and with_every_build adds one
 * package per product. A ScreenFixture owns the state; each frame runs body, which draws the
 * screen, records every action and applies it only while apply_actions is set. Worker tasks are
 * collected in started instead of being run.
 */
#include "screen_fixture.h"

#include <utility>

#include "main/actions.h"
#include "main/app.h"
#include "records/builtin_catalog.h"
#include "records/program_table.h"
#include "ui/selection/frame.h"
#include "ui/kit.h"

namespace vantorel::testing {

ProgramIcons fake_program_icons() {
  ProgramIcons icons;
  // Ids count up from 2000, one per program, so each fake 512 by 512 texture has its own id.
  std::uintptr_t id = 2000;
  for (const ProgramInfo& program : program_table) icons.emplace(std::string(program.id), Texture{id++, 512, 512});
  return icons;
}

AppState signed_out_state() { return initial_app_state(fake_program_icons()); }

AppState signed_out_in(AuthMode mode) {
  AppState s = signed_out_state();
  s.auth_mode = mode;
  return s;
}

AppState signed_in_state() {
  AppState state = signed_out_state();
  AccountState account;
  account.catalog = builtin_catalog().value();
  DiscountTable discounts{{2, 5}, {3, 10}};
  // Keys 2 and 3 get 5 and 10; every key from 4 up to program_count gets 15.
  for (std::uint64_t n = 4; n <= program_count; ++n) discounts[n] = 15;
  account.catalog.discounts = discounts;
  const auto& products = account.catalog.products;
  account.catalog.offers = {
      Preset{"Для фото", {products[0].id, products[1].id}, 0, PresetMode::percent, 10},
      Preset{"Для звука", {products[2].id, products[3].id, products[4].id}, 0, PresetMode::percent, 12},
  };
  for (Preset& offer : account.catalog.offers) {
    std::uint64_t subtotal = 0;
    for (const std::string& id : offer.products) {
      for (const Product& p : products) {
        if (p.id == id) subtotal += p.price;
      }
    }
    // Multiplying before dividing keeps precision, and the division rounds down: a subtotal of 999
    // at 10 percent gives 999 * 90 / 100 = 899.
    offer.price = subtotal * (100 - offer.value) / 100;
  }
  account.account.login = "demo";
  account.saved.login = "demo";
  account.prices_live = true;
  state.login = "demo";
  state.focus_request = false;
  state.account_state = std::move(account);
  return state;
}

Package package_of(std::string product, std::string version, std::uint64_t size) {
  Package p;
  p.product = std::move(product);
  p.platform = "windows";
  p.architecture = "x64";
  p.version = std::move(version);
  p.sha256 = std::string(64, '0');
  p.size = size;
  p.url = "https://hub.vantorel.test/downloads/" + p.product + ".zip";
  p.filename = p.product + ".zip";
  return p;
}

AppState with_every_build() {
  AppState state = signed_in_state();
  for (const Product& p : state.account_state->catalog.products) {
    state.account_state->packages.push_back(package_of(p.id, "1.0.0"));
  }
  return state;
}

ScreenFixture::ScreenFixture(AppState initial, ImVec2 size) : state(std::move(initial)), ui_(size) {
  // Tasks are only queued in started, so a test decides whether and when to run them.
  state.runtime.start_thread = [this](WorkerTask task) { started.push_back(std::move(task)); };
}

std::function<void()> ScreenFixture::body() {
  return [this] {
    const ui::Area root = ui::begin_root_area(ui_.toolkit());
    ui::draw_frame(state, ui_.toolkit(), root, [this](AppState& s, Toolkit& t, UiAction action) {
      actions.push_back(action);
      // The action is recorded first, so tests can see it even when it leaves the state untouched.
      if (apply_actions) handle_action(s, t, std::move(action));
    });
    ui::end_root_area();
  };
}

void ScreenFixture::frames(int count) {
  for (int i = 0; i < count; ++i) frame();
}

void ScreenFixture::open_first_program_dialog_recording_actions() {
  apply_actions = false;
  // The dialog is set after this frame, so it first appears on the next one.
  frame();
  state.order_dialog = OrderDraft{state.account_state->catalog.products[0], "request-1"};
}

bool ScreenFixture::open_offer_menu_by_keyboard(const std::function<void(std::string_view step)>& after) {
  const auto step = [&](std::string_view name) {
    if (after) after(name);
  };
  constexpr std::string_view box = "Выбрать готовый набор";
  // At most 60 Tab presses; false if the box never takes focus.
  for (int i = 0; i < 60 && !node(ui::Role::combo_box, box).focused; ++i) {
    press_key(ImGuiKey_Tab);
    frame();
  }
  if (!node(ui::Role::combo_box, box).focused) return false;
  step("the offer box focused by keyboard");
  press_key(ImGuiKey_Space);
  // The menu is checked only after two frames.
  frames(2);
  if (!has(ui::Role::menu, box)) return false;
  step("the offer menu open");
  press_key(ImGuiKey_DownArrow);
  frame();
  step("a row focused by keyboard");
  return true;
}

std::optional<UiAction> ScreenFixture::take_last_action() {
  if (actions.empty()) return std::nullopt;
  std::optional<UiAction> last = std::move(actions.back());
  // Earlier actions are dropped along with the last one.
  actions.clear();
  return last;
}

}  // namespace vantorel::testing
