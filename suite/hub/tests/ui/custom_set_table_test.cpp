// The custom-set page, reached by picking a ready-made offer whose price
// equals the bundle's, held against one table of what it shows, at the
// default and the minimum window size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "main/app_state.h"
#include "records/pricing.h"
#include "screen_fixture.h"
#include "screen_table.h"
#include "ui/kit.h"
#include "ui/palette.h"
#include "ui/price.h"

namespace vantorel::testing {
namespace {

using ui::Rect;

const ImVec2 kSizes[] = {ImVec2(1110, 750), ImVec2(840, 584)};

// The page's columns at a window size, with the offer box and no status.
struct Columns {
  float W, H, S, V, E, top, R, L, Rx, C, sep;
  explicit Columns(ImVec2 size) : W(size.x), H(size.y), top(143) {
    const float sw = std::min(std::max(0.185f * W, 174.0f), 238.0f), m = std::min(std::max(0.04f * W, 25.0f), 57.0f);
    S = sw + m;
    V = W - sw - 2 * m;
    E = S + V;
    R = std::min(std::max(0.35f * V, 258.0f), 324.0f);
    L = V - R - 20;
    Rx = S + V - R;
    C = std::min(H - top - 14, 552.0f);
    sep = top + C - 236;
  }
  // Tile i of the grid below the offer box: the grid's scroll area stands on
  // whole points; when the tiles overflow it, the scroll bar takes its width.
  Rect tile(std::size_t i, std::size_t programs) const {
    const float grid_top = top + 50;
    const auto columns_for = [](float width) { return width >= 448 ? 2 : 1; };
    const auto rows = (programs + columns_for(std::floor(L)) - 1) / columns_for(std::floor(L));
    const bool overflow = 4 + 66.0f * static_cast<float>(rows) > (H - 14) - grid_top;
    const float avail = std::floor(L) - (overflow ? ImGui::GetStyle().ScrollbarSize : 0);
    const int columns = columns_for(avail);
    const float h = (avail - 10) / columns;
    const float T = grid_top + 4 + 66.0f * static_cast<float>(i / columns);
    const float x0 = std::floor(S) + 4 + h * static_cast<float>(i % columns);
    return Rect{x0, T, x0 + std::max(h - 9, 1.0f), T + 56};
  }
};

// How a tile looks: chosen, free to choose, or closed (the set is full, or
// an order for it is pending).
enum class TileLook { chosen, open, closed };

void add_tile(Table& t, Rect tile, const Product& p, TileLook look, const std::string& second) {
  const Rect check{tile.x1 - 30, tile.y0 + 19, tile.x1 - 12, tile.y0 + 37};
  if (look == TileLook::closed) {
    // Greyed by the disabled area: the fill's colour is the toolkit's fade.
    Expect background = fill(tile, ui::WHITE);
    background.colour.reset();
    t.push_back(rounded(background, 7));
    t.push_back(absent(outline(check, std::nullopt, 0)));
    t.push_back(absent(fill(check, ui::ACCENT)));
  } else {
    add_button(t, tile, "", look == TileLook::chosen ? ui::LIGHT_TINT : ui::WHITE, ui::DARK_TEXT);
  }
  if (look == TileLook::chosen) {
    t.push_back(rounded(outline(tile, ui::ACCENT, 1.6f), 7));
    t.push_back(rounded(fill(check, ui::ACCENT), 5));
  } else if (look == TileLook::open) {
    t.push_back(rounded(outline(check, ui::MUTED_TEXT, 1.2f), 5));
  }
  t.push_back(text_at(p.name, tile.x0 + 54, tile.y0 + 10, 13, true,
                      look == TileLook::closed ? ui::MUTED_TEXT : ui::DARK_TEXT));
  t.push_back(text_at(second, tile.x0 + 54, tile.y0 + 30, 12, false, ui::MUTED_TEXT));
}

void add_card(Table& t, const Columns& g) {
  t.push_back(rounded(fill(Rect{g.Rx, g.top, g.Rx + g.R, g.top + g.C}, ui::WHITE), 15));
  t.push_back(rounded(outline(Rect{g.Rx, g.top, g.Rx + g.R, g.top + g.C}, ui::SEPARATOR, 1), 15));
}

TEST(CustomSetTable, AnOfferPricedLikeTheBundleOffersTheBundle) {
  for (const ImVec2 size : kSizes) {
    SCOPED_TRACE(size.x);
    AppState state = signed_in_state();
    state.page = Page::custom_set;
    Catalog& catalog = state.account_state->catalog;
    // Listed in id order, as a set is kept, so the set matches the offer.
    std::sort(catalog.offers[1].products.begin(), catalog.offers[1].products.end());
    const Preset offer = catalog.offers[1];
    const ProgramSelection picked(offer.products.begin(), offer.products.end());
    // The bundle costs exactly what the offer costs: "at least" holds.
    catalog.bundle.price = quote_selection(catalog, picked)->price;
    ScreenFixture f(std::move(state), size);
    f.apply_actions = false;
    f.frames(2);
    f.click(ui::Role::combo_box, "Выбрать готовый набор");
    f.frame();
    {
      // The menu hangs below the box, narrower than it (ImGui keeps a
      // window's size on whole points).
      const Columns g(size);
      const Rect menu = f.node(ui::Role::menu, "Выбрать готовый набор").rect;
      EXPECT_NEAR(menu.width(), std::floor(std::max(g.L - 44, 180.0f)), 0.01f);
      EXPECT_NEAR(menu.x0, std::floor(g.S + 4), 1.0f);
      EXPECT_NEAR(menu.y0, g.top + 38, 1.0f);
    }
    f.toolkit().clear();
    f.click(ui::Role::menu_item, offer.name + " · 3 шт. · " + ui::format_price(offer.price));
    ASSERT_EQ(f.state.selection, picked);
    EXPECT_TRUE(f.toolkit().earliest_repaint()) << "the pick shows at once";
    f.ui().move_pointer(ImVec2(size.x - 2, 2));  // off every control
    f.frames(3);

    const Columns g(size);
    const float W = g.W, S = g.S, E = g.E, top = g.top, R = g.R, L = g.L, Rx = g.Rx, sep = g.sep;
    const auto& products = f.state.account_state->catalog.products;
    const Quote quote = *quote_selection(f.state.account_state->catalog, picked);

    Table t;
    add_button(t, Rect{E - 279, 48, E - 161, 82}, "Выбрать все", ui::WHITE, ui::DARK_TEXT);
    t.push_back(text("Скидки за количество     2 шт. — 5%     3 шт. — 10%     4–15 шт. — 15%", Rect{S, 97, E, 121}, 14,
                     false, ui::MUTED_TEXT));
    // The offer box: 36 high, centred in its 40-point area.
    const Rect box{S + 4, top + 2, S + 4 + (L - 16), top + 38};
    t.push_back(text(offer.name, box, 14, true, ui::ACCENT));
    t.push_back(outline(box, std::nullopt, 1));

    for (std::size_t i = 0; i < 6; ++i) {
      const bool selected = picked.contains(products[i].id);
      add_tile(t, g.tile(i, products.size()), products[i], selected ? TileLook::chosen : TileLook::open,
               ui::format_price(products[i].price));
    }
    add_card(t, g);
    const float cx0 = Rx + 19, cx1 = Rx + 19 + (R - 38);
    t.push_back(text("Выбрано 3 из 16", Rect{cx0, top + 15, cx1, top + 45}, 19, true, ui::DARK_TEXT));
    const float lines_left = std::floor(Rx + 14);
    const float lines_width = std::floor(R - 23) - 8;
    float T = std::floor(top + 52);
    for (const Product& p : products) {
      if (!picked.contains(p.id)) continue;
      const float Lx = lines_left, Wl = lines_width;
      t.push_back(text(p.name, Rect{Lx + 33, T + 3, Lx + 33 + std::max(Wl - 118, 1.0f), T + 34}, 12.5f, true,
                       ui::DARK_TEXT));
      t.push_back(text(ui::format_price(p.price), Rect{Lx + Wl - 84, T + 3, Lx + Wl - 27, T + 34}, 12, false,
                       ui::MUTED_TEXT));
      add_button(t, Rect{Lx + Wl - 28, T + 5, Lx + Wl - 2, T + 31}, "×", ui::SECONDARY_FILL, ui::DARK_TEXT);
      T += 37;
    }
    t.push_back(line(cx0, sep, cx1, sep, ui::SEPARATOR));
    t.push_back(text("По отдельности  " + ui::format_price(quote.subtotal), Rect{cx0, sep + 10, cx1, sep + 32}, 13,
                     false, ui::MUTED_TEXT));
    t.push_back(text(ui::format_price(quote.price) + " в месяц", Rect{cx0, sep + 59, cx1, sep + 97}, 21, true,
                     ui::DARK_TEXT));
    t.push_back(text("Все 16 программ за " + ui::format_price(quote.price) + " в месяц.",
                     Rect{cx0, sep + 98, cx1, sep + 141}, 13, false, ui::SUCCESS));
    add_button(t, Rect{cx0, sep + 144, cx1, sep + 184}, "Выбрать весь Vantorel", ui::ACCENT, ui::WHITE);
    t.push_back(text("Сбросить выбор", Rect{cx0, sep + 190, cx1, sep + 218}, 13, true, ui::ACCENT));
    EXPECT_SHOWS(f.semantics(), t, "custom set at " + std::to_string(int(W)));
  }
}

// "Выбрать все" empties the status: the frame in which it is clicked already
// lays the columns out without the status box.
TEST(CustomSetTable, SelectAllLaysOutWithoutTheStatusItEmptied) {
  for (const ImVec2 size : kSizes) {
    AppState state = signed_in_state();
    state.page = Page::custom_set;
    state.status_text = "Заявка отправлена.";
    ScreenFixture f(std::move(state), size);
    f.apply_actions = false;
    f.click(ui::Role::button, "Выбрать все");  // its last frame is the one that reacts
    ASSERT_EQ(f.state.selection.size(), 16u);
    const Columns g(size);
    const float W = g.W, S = g.S, top = g.top, R = g.R, L = g.L, Rx = g.Rx, C = g.C;
    const Table t = {
        text("Выбрать готовый набор", Rect{S + 4, top + 2, S + 4 + (L - 16), top + 38}, 14, true, ui::ACCENT),
        fill(Rect{Rx, top, Rx + R, top + C}, ui::WHITE),
    };
    EXPECT_SHOWS(f.semantics(), t, "select all at " + std::to_string(int(W)));
  }
}

// A set at its limit closes every tile not in it; a pending order closes
// its tile whatever room the set has. Closed tiles are greyed, lose their
// check box and ignore clicks.
TEST(CustomSetTable, TilesClosedByAFullSetOrByAPendingOrder) {
  struct Case {
    const char* name;
    std::vector<std::size_t> chosen;
    std::optional<std::size_t> pending;
  };
  const Case cases[] = {
      {"set at its limit", {0, 1, 3}, std::nullopt},
      {"pending order", {0}, 2},
  };
  for (const Case& c : cases) {
    for (const ImVec2 size : kSizes) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(size.x)));
      AppState state = signed_in_state();
      state.page = Page::custom_set;
      state.account_state->catalog.discounts = DiscountTable{{2, 5}, {3, 10}};  // three programs at most
      const std::vector<Product> products = state.account_state->catalog.products;
      for (const std::size_t i : c.chosen) state.selection.insert(products[i].id);
      if (c.pending) {
        state.account_state->account.orders.push_back({"o-1", products[*c.pending].id, {}, 100, "pending"});
      }
      ScreenFixture f(std::move(state), size);
      f.apply_actions = false;
      f.ui().move_pointer(ImVec2(size.x - 2, 2));
      f.frames(3);

      const Columns g(size);
      const bool full = c.chosen.size() == 3;
      Table t;
      for (std::size_t i = 0; i < 6; ++i) {
        const bool chosen = std::find(c.chosen.begin(), c.chosen.end(), i) != c.chosen.end();
        const bool pending = c.pending == i;
        const TileLook look = chosen ? TileLook::chosen : (full || pending) ? TileLook::closed : TileLook::open;
        add_tile(t, g.tile(i, products.size()), products[i], look,
                 pending ? "Заявка отправлена" : ui::format_price(products[i].price));
      }
      add_card(t, g);
      EXPECT_SHOWS(f.semantics(), t, c.name);

      const ProgramSelection before = f.state.selection;
      const std::size_t closed = c.pending ? *c.pending : 2;
      const std::string second = c.pending ? "Заявка отправлена" : ui::format_price(products[closed].price);
      f.click(ui::Role::check_box, products[closed].name + ", " + second);
      EXPECT_EQ(f.state.selection, before);
    }
  }
}

}  // namespace
}  // namespace vantorel::testing
