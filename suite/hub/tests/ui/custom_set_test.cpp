// The custom-set page, its lists and the order dialogs in headless frames,
// found and clicked through the frame's semantic tree.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "main/app.h"
#include "records/builtin_catalog.h"
#include "ui/kit.h"
#include "ui/selection/custom_set_page.h"
#include "ui/selection/main_window_layout.h"
#include "ui/selection/order_dialogs.h"
#include "screen_fixture.h"
#include "ui_harness.h"

namespace vantorel::testing {
namespace {

using ui::Role;

DiscountTable every_count(std::uint64_t percent) {
  DiscountTable t;
  for (std::uint64_t k = 2; k <= 16; ++k) t[k] = percent;
  return t;
}

Order pending(std::string product) { return {"o-" + product, product, {}, 100, "pending"}; }

// The screens' signed-in state with the built-in catalog's own offers and a
// short discount table.
class CustomSet : public ::testing::Test {
 protected:
  void SetUp() override {
    app = signed_in_state();
    catalog().discounts = DiscountTable{{2, 0}, {3, 20}};
    catalog().offers = builtin_catalog().value().offers;
  }

  Catalog& catalog() { return app.account_state->catalog; }
  Account& account() { return app.account_state->account; }
  const Product& product(std::string_view id) {
    return *std::find_if(catalog().products.begin(), catalog().products.end(),
                         [&](const Product& p) { return p.id == id; });
  }
  std::string tile(std::string_view id, std::string_view second = {}) {
    const Product& p = product(id);
    return p.name + ", " + (second.empty() ? ui::format_price(p.price) : std::string(second));
  }

  // One frame of the page in the main window's content column at 1110 x 750.
  std::function<void()> page() {
    return [this] {
      ActionSlot frame_slot;
      ui::Area root = ui::begin_root_area(ui_.toolkit());
      ui::draw_custom_set_page(root, app, frame_slot);
      ui::end_root_area();
      keep(frame_slot);
    };
  }
  std::function<void()> dialog() {
    return [this] {
      ActionSlot frame_slot;
      ui::Area root = ui::begin_root_area(ui_.toolkit());
      if (std::holds_alternative<Product>(app.order_dialog->target))
        ui::draw_product_order_dialog(root, app, frame_slot);
      else
        ui::draw_selection_order_dialog(root, app, frame_slot);
      ui::end_root_area();
      keep(frame_slot);
    };
  }
  // The last action any frame chose (a click reports in its last frame, a key
  // in its first).
  void keep(ActionSlot& frame_slot) {
    if (frame_slot.has_action()) slot.set(*frame_slot.take());
  }
  void open(std::variant<Product, Quote> target) { app.order_dialog = OrderDraft{std::move(target), "0123"}; }

  template <class A>
  bool chose() const {
    return slot.peek() && std::holds_alternative<A>(*slot.peek());
  }
  std::vector<std::string> labels_starting(Role role, std::string_view prefix) const {
    std::vector<std::string> out;
    for (const ui::SemanticNode* n : ui_.semantics().all(role))
      if (n->label.starts_with(prefix)) out.push_back(n->label);
    return out;
  }
  static bool tooltip_shown() {
    ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
    return w != nullptr && w->Active;
  }

  UiHarness ui_;
  AppState app;
  ActionSlot slot;
};

TEST_F(CustomSet, TilesFollowTheLimitAndPendingOrders) {
  // Built-in table: at most three. Sound is chosen but has a pending order
  // (the account changed since); Photo is pending and not chosen.
  account().orders = {pending("sound"), pending("photo")};
  app.selection = {"paint", "sound", "vector"};
  app.status_text = "старое сообщение";
  ui_.frame(page());

  struct Case {
    std::string label;
    bool checked, disabled;
  };
  const std::vector<Case> cases = {
      {tile("paint"), true, false},                        // chosen: can be taken out
      {tile("sound", "Заявка отправлена"), true, true},    // chosen and pending
      {tile("photo", "Заявка отправлена"), false, true},   // pending
      {tile("develop"), false, true},                      // the set is full
  };
  for (const Case& c : cases) {
    const ui::SemanticNode& n = ui_.node(Role::check_box, c.label);
    EXPECT_EQ(n.checked, c.checked) << c.label;
    EXPECT_EQ(n.disabled, c.disabled) << c.label;
  }

  // Disabled tiles do nothing and leave the status alone.
  for (const char* id : {"develop", "sound"}) {
    ui_.click(page(), Role::check_box, tile(id, std::string_view(id) == "sound" ? "Заявка отправлена" : ""));
    EXPECT_EQ(app.selection, (ProgramSelection{"paint", "sound", "vector"})) << id;
  }
  EXPECT_EQ(app.status_text, "старое сообщение");

  // A chosen tile goes out; then there is room and another comes in.
  ui_.toolkit().clear();
  ui_.click(page(), Role::check_box, tile("paint"));
  EXPECT_EQ(app.selection, (ProgramSelection{"sound", "vector"}));
  EXPECT_EQ(app.status_text, "");
  EXPECT_TRUE(ui_.toolkit().earliest_repaint());
  ui_.frame(page());  // the emptied status box moved the columns up
  ui_.click(page(), Role::check_box, tile("develop"));
  EXPECT_EQ(app.selection, (ProgramSelection{"develop", "sound", "vector"}));
  ui_.frame(page());
  EXPECT_TRUE(ui_.node(Role::check_box, tile("develop")).checked);
  EXPECT_TRUE(ui_.has(Role::heading, "Выбрано 3 из 3"));
}

TEST_F(CustomSet, ChosenLinesInCatalogOrderWithRemoveButtons) {
  app.selection = {"tessaly", "paint", "ortica"};
  ui_.frame(page());
  EXPECT_EQ(labels_starting(Role::button, "Убрать"),
            (std::vector<std::string>{"Убрать «Paint» из набора", "Убрать «Ortica» из набора",
                                      "Убрать «Tessaly» из набора"}));
  ui_.click(page(), Role::button, "Убрать «Ortica» из набора");
  EXPECT_EQ(app.selection, (ProgramSelection{"paint", "tessaly"}));

  // Price lines of a two-program set at 0 %: the subtotal and "Без скидки".
  ui_.frame(page());
  const std::string price = ui::format_price(product("paint").price + product("tessaly").price) + " в месяц";
  EXPECT_TRUE(ui_.has(Role::live_region_polite, price));
  EXPECT_TRUE(ui_.has(Role::label, "Без скидки"));

  // An empty set: no lines, the empty text, no reset link.
  ui_.click(page(), Role::link, "Сбросить выбор");
  EXPECT_TRUE(app.selection.empty());
  ui_.frame(page());
  EXPECT_TRUE(labels_starting(Role::button, "Убрать").empty());
  EXPECT_FALSE(ui_.has(Role::link, "Сбросить выбор"));
  EXPECT_TRUE(ui_.has(Role::heading, "Выбрано 0 из 3"));
}

// A tile click whose line lands below the visible part of the chosen lines
// scrolls the list so that the whole new line shows.
TEST_F(CustomSet, ANewLineBelowTheVisiblePartIsScrolledIntoView) {
  catalog().discounts = every_count(10);
  const std::vector<Product>& products = catalog().products;
  for (std::size_t i = 0; i < 9; ++i) app.selection.insert(products[i].id);
  const Product& last = products.back();
  ui_.click(page(), Role::check_box, tile(last.id));
  ASSERT_TRUE(app.selection.contains(last.id));
  ui_.frame(page());
  ui_.frame(page());

  const ui::SemanticNode& remove = ui_.node(Role::button, "Убрать «" + last.name + "» из набора");
  const ui::SemanticNode* list = nullptr;
  for (const ui::SemanticNode* n : ui_.semantics().all(Role::scroll_area)) {
    if (n->rect.x0 <= remove.rect.x0 && remove.rect.x1 <= n->rect.x1) list = n;
  }
  ASSERT_NE(list, nullptr);
  ASSERT_LT(list->rect.height(), 10 * 37.0f) << "the tenth line starts out of sight";
  // The line's block: 5 points above its remove button, 6 below.
  EXPECT_GE(remove.rect.y0 - 5, list->rect.y0);
  EXPECT_LE(remove.rect.y1 + 6, list->rect.y1);
}

TEST_F(CustomSet, OfferMenu) {
  account().orders = {pending("photo")};
  catalog().offers = {
      {"Графика", {"paint", "vector"}, 1200, PresetMode::price, 0},
      {"Графика плюс", {"paint", "vector"}, 1300, PresetMode::price, 0},
      {"Фото", {"paint", "photo"}, 1100, PresetMode::price, 0},
      {"Призрак", {"ghost", "paint"}, 600, PresetMode::price, 0},
  };
  app.selection = {"paint", "vector"};
  app.status_text = "старое сообщение";
  ui_.frame(page());
  ui_.click(page(), Role::combo_box, "Графика");  // the first matching offer's name
  ui_.frame(page());

  struct Case {
    std::string label;
    bool selected, disabled;
  };
  const std::vector<Case> cases = {
      {"Графика · 2 шт. · 1 200 ₽", true, false},
      {"Графика плюс · 2 шт. · 1 300 ₽", true, false},  // same ids: also selected
      {"Фото · 2 шт. · Уже есть заявка", false, true},
      {"Призрак · 2 шт. · 600 ₽", false, false},         // the unknown id still counts
  };
  for (const Case& c : cases) {
    const ui::SemanticNode& n = ui_.node(Role::menu_item, c.label);
    EXPECT_EQ(n.selected, c.selected) << c.label;
    EXPECT_EQ(n.disabled, c.disabled) << c.label;
  }

  // A pending offer shows no hover text and cannot be chosen; the others have one.
  const auto hover_shows_text = [&](const std::string& label) {
    const ui::Rect row = ui_.node(Role::menu_item, label).rect;
    ui_.move_pointer({(row.x0 + row.x1) / 2, (row.y0 + row.y1) / 2});
    ui_.frame(page());
    ui_.frame(page());
    return tooltip_shown();
  };
  EXPECT_FALSE(hover_shows_text(cases[2].label));
  ui_.click(page(), Role::menu_item, cases[2].label);
  EXPECT_EQ(app.selection, (ProgramSelection{"paint", "vector"}));
  EXPECT_TRUE(hover_shows_text(cases[3].label));

  // Taking the offer with the unknown id: the set holds both ids, the line
  // shows the known program, and without a price only the reset link remains.
  ui_.click(page(), Role::menu_item, cases[3].label);
  EXPECT_EQ(app.selection, (ProgramSelection{"ghost", "paint"}));
  EXPECT_EQ(app.status_text, "");
  ui_.frame(page());
  EXPECT_FALSE(ui_.has(Role::menu_item, cases[3].label)) << "the menu closes";
  EXPECT_TRUE(ui_.has(Role::combo_box, "Призрак"));
  EXPECT_TRUE(ui_.has(Role::heading, "Выбрано 2 из 3"));
  EXPECT_EQ(labels_starting(Role::button, "Убрать").size(), 1u);
  EXPECT_FALSE(ui_.has(Role::button, "Перейти к заявке"));
  EXPECT_TRUE(ui_.has(Role::link, "Сбросить выбор"));
}

TEST_F(CustomSet, SelectAllLeavesPendingProgramsOut) {
  catalog().discounts = every_count(10);
  account().orders = {pending("photo")};
  app.selection = {"photo"};
  ui_.frame(page());
  ui_.click(page(), Role::button, "Выбрать все");
  EXPECT_EQ(app.selection.size(), 15u);
  EXPECT_FALSE(app.selection.contains("photo"));
  ui_.frame(page());
  EXPECT_FALSE(ui_.has(Role::button, "Выбрать все")) << "nothing left to add";
  EXPECT_TRUE(ui_.has(Role::label, "Скидки за количество     2–15 шт. — 10%"));

  // A limit below the number of programs offers no "Выбрать все".
  catalog().discounts = DiscountTable{{2, 0}, {3, 20}};
  app.selection.clear();
  ui_.frame(page());
  EXPECT_FALSE(ui_.has(Role::button, "Выбрать все"));
}

TEST_F(CustomSet, OrderButtonByCase) {
  ProgramSelection all, fifteen;
  for (const Product& p : catalog().products) all.insert(p.id);
  fifteen = all;
  fifteen.erase("tessaly");
  struct Case {
    const char* what;
    ProgramSelection selection;
    std::uint64_t percent;
    std::vector<Order> orders;
    std::vector<Subscription> subscriptions;
    std::string line, button;
    int action;  // index of the UiAction variant
  };
  const auto bundle_name = catalog().bundle.name;
  const auto bundle_line = "Все 16 программ за " + ui::format_price(catalog().bundle.price) + " в месяц.";
  const std::int64_t later = 4102444800;  // 2100
  const std::vector<Case> cases = {
      {"whole suite, bundle pending", all, 10, {pending("all")}, {}, bundle_name, "Заявка отправлена ↗", 5},
      {"whole suite", all, 10, {}, {}, bundle_name, "Перейти к заявке", 9},
      {"dearer than the bundle, subscribed", fifteen, 0, {}, {{"all", later}}, bundle_line, "Открыть кабинет ↗", 5},
      {"dearer than the bundle", fifteen, 0, {}, {}, bundle_line, "Выбрать весь Vantorel", 7},
      {"otherwise", {"paint", "vector"}, 10, {}, {}, "", "Перейти к заявке", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    catalog().discounts = every_count(c.percent);
    account().orders = c.orders;
    account().subscriptions = c.subscriptions;
    app.selection = c.selection;
    slot = ActionSlot();
    ui_.frame(page());
    if (!c.line.empty()) {
      EXPECT_FALSE(ui_.semantics().labelled(c.line).empty());
    }
    ui_.click(page(), Role::button, c.button);
    ASSERT_TRUE(slot.peek());
    EXPECT_EQ(static_cast<int>(slot.peek()->index()), c.action);
    if (c.action == 7) {
      EXPECT_EQ(std::get<action::OrderProduct>(*slot.peek()).product.id, "all");
    }
    if (c.action == 9) {
      EXPECT_EQ(std::get<action::OrderSelection>(*slot.peek()).quote.programs.size(), c.selection.size());
    }
  }
}

TEST_F(CustomSet, LimitsFromOddDiscountTables) {
  // No entry for 2: one program at most, the default ladder.
  catalog().discounts = DiscountTable{{3, 20}};
  ui_.frame(page());
  ui_.click(page(), Role::check_box, tile("paint"));
  ui_.click(page(), Role::check_box, tile("vector"));
  EXPECT_EQ(app.selection, (ProgramSelection{"paint"}));
  ui_.frame(page());
  EXPECT_TRUE(ui_.has(Role::label, "Выберите программы, чтобы узнать стоимость за месяц."));
  EXPECT_TRUE(ui_.node(Role::check_box, tile("vector")).disabled);
  EXPECT_TRUE(ui_.has(Role::live_region_polite, ui::format_price(product("paint").price) + " в месяц"));
  EXPECT_FALSE(ui_.has(Role::label, "Без скидки")) << "one program: no discount line";

  // A refresh lowered the limit under the set: count, lines and reset only.
  app.selection = {"paint", "photo", "vector"};
  catalog().discounts = DiscountTable{{2, 0}};
  ui_.frame(page());
  EXPECT_TRUE(ui_.has(Role::heading, "Выбрано 3 из 2"));
  EXPECT_EQ(labels_starting(Role::button, "Убрать").size(), 3u);
  EXPECT_TRUE(ui_.semantics().all(Role::live_region_polite).empty());
  EXPECT_FALSE(ui_.has(Role::button, "Перейти к заявке"));
  EXPECT_TRUE(ui_.has(Role::link, "Сбросить выбор"));

  // No live prices: only the notice.
  app.account_state->prices_live = false;
  ui_.frame(page());
  EXPECT_TRUE(ui_.has(Role::live_region_assertive, "Обновите список, чтобы получить цены наборов."));
  EXPECT_TRUE(ui_.semantics().all(Role::check_box).empty());
}

TEST_F(CustomSet, AddMoreLinkOnlyWhenTheSetCanGrow) {
  struct Case {
    const char* what;
    std::string id;
    bool live, table;
    ProgramSelection selection;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"one program", "paint", true, true, {"vector"}, true},
      {"the bundle", "all", true, true, {}, false},
      {"built-in prices", "paint", false, true, {}, false},
      {"no discount table", "paint", true, false, {}, false},
      {"set at the limit", "paint", true, true, {"photo", "sound", "vector"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.account_state->prices_live = c.live;
    catalog().discounts = c.table ? std::optional(DiscountTable{{2, 0}, {3, 20}}) : std::nullopt;
    app.selection = c.selection;
    open(c.id == "all" ? catalog().bundle : product(c.id));
    ui_.frame(dialog());
    EXPECT_EQ(ui_.has(Role::link, "Добавить ещё программы"), c.shown);
  }
  open(product("paint"));
  app.account_state->prices_live = true;
  catalog().discounts = DiscountTable{{2, 0}, {3, 20}};
  app.selection = {};
  ui_.frame(dialog());
  ui_.click(dialog(), Role::link, "Добавить ещё программы");
  ASSERT_TRUE(chose<action::AddToSelection>());
  EXPECT_EQ(std::get<action::AddToSelection>(*slot.peek()).program_id, "paint");
}

TEST_F(CustomSet, DialogsTakeFocusAndCloseOnEscape) {
  Quote three = *quote_selection(catalog(), {"paint", "photo", "vector"});
  ui_.frame(page());  // the window had drawn the page before a dialog opens
  for (const auto& target : {std::variant<Product, Quote>(product("paint")), std::variant<Product, Quote>(three)}) {
    const bool set = target.index() == 1;
    SCOPED_TRACE(set ? "set" : "one program");
    open(target);
    app.focus_request = true;
    app.status_text = "Проверьте заявки в личном кабинете и обновите список.";
    app.status_is_error = true;
    ui_.frame(dialog());
    EXPECT_FALSE(app.focus_request);
    ui_.frame(dialog());
    EXPECT_TRUE(ui_.node(Role::button, set ? "Изменить набор" : "Отмена").focused);
    EXPECT_TRUE(ui_.has(Role::live_region_assertive, app.status_text));
    // A keyboard activation of the focused button goes back, it does not send.
    slot = ActionSlot();
    ui_.press_key(dialog(), ImGuiKey_Space);
    EXPECT_TRUE(chose<action::CloseOrderDialog>());
    slot = ActionSlot();
    ui_.press_key(dialog(), ImGuiKey_Escape);
    EXPECT_TRUE(chose<action::CloseOrderDialog>());
    // Also after the send button was clicked (the failed send leaves the card open).
    ui_.click(dialog(), Role::button, "Отправить заявку");
    slot = ActionSlot();
    ui_.press_key(dialog(), ImGuiKey_Escape);
    EXPECT_TRUE(chose<action::CloseOrderDialog>());
  }
}

TEST_F(CustomSet, SetCardTexts) {
  // Three programs at 20 %: title, count, subtotal, discount, price.
  catalog().offers = {};
  Quote q = *quote_selection(catalog(), {"paint", "photo", "vector"});
  open(q);
  ui_.frame(dialog());
  EXPECT_TRUE(ui_.has(Role::heading, "Заявка на подписку"));
  EXPECT_TRUE(ui_.has(Role::label, "Программ в наборе — 3"));
  EXPECT_TRUE(ui_.has(Role::label, "По отдельности  " + ui::format_price(q.subtotal)));
  EXPECT_TRUE(ui_.has(Role::label, "Скидка 20%   \u2212" + ui::format_price(q.subtotal - q.price)));
  EXPECT_TRUE(ui_.has(Role::heading, ui::format_price(q.price) + " в месяц"));
  ui_.click(dialog(), Role::button, "Отправить заявку");
  EXPECT_TRUE(chose<action::SendOrder>());

  // A named offer gives the title; a price above the subtotal hides the lines.
  q.offer_name = "Графика";
  q.price = q.subtotal + 1;
  open(q);
  ui_.frame(dialog());
  EXPECT_TRUE(ui_.has(Role::heading, "Графика"));
  EXPECT_TRUE(labels_starting(Role::label, "По отдельности").empty());

  // One program: no count text; the whole suite: its own title.
  open(*quote_selection(catalog(), {"paint"}));
  ui_.frame(dialog());
  EXPECT_TRUE(labels_starting(Role::label, "Программ в наборе").empty());
  catalog().discounts = every_count(10);
  ProgramSelection all;
  for (const Product& p : catalog().products) all.insert(p.id);
  open(*quote_selection(catalog(), all));
  ui_.frame(dialog());
  EXPECT_TRUE(ui_.has(Role::heading, "Весь Vantorel"));
  EXPECT_TRUE(ui_.has(Role::label, "Программ в наборе — 16"));
}

}  // namespace
}  // namespace vantorel::testing
