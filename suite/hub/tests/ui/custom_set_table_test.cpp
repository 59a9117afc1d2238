// The custom-set page, reached by picking a ready-made offer whose price
// equals the bundle's, held against one table of what it shows, at the
// default and the minimum window size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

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
    f.toolkit().clear();
    f.click(ui::Role::menu_item, offer.name + " · 3 шт. · " + ui::format_price(offer.price));
    ASSERT_EQ(f.state.selection, picked);
    EXPECT_TRUE(f.toolkit().earliest_repaint()) << "the pick shows at once";
    f.ui().move_pointer(ImVec2(size.x - 2, 2));  // off every control
    f.frames(3);

    const float W = size.x, H = size.y;
    const float sw = std::min(std::max(0.185f * W, 174.0f), 238.0f), m = std::min(std::max(0.04f * W, 25.0f), 57.0f);
    const float S = sw + m, V = W - sw - 2 * m, E = S + V;
    const float top = 143;  // no status
    const float R = std::min(std::max(0.35f * V, 258.0f), 324.0f), L = V - R - 20, Rx = S + V - R;
    const float C = std::min(H - top - 14, 552.0f), sep = top + C - 236;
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

    // Tiles: the grid's scroll area stands on whole points; when the tiles
    // overflow it, the scroll bar takes its width.
    const float grid_top = top + 50;
    const auto columns_for = [](float width) { return width >= 448 ? 2 : 1; };
    const int rows = (16 + columns_for(std::floor(L)) - 1) / columns_for(std::floor(L));
    const bool overflow = 4 + 66.0f * rows > (H - 14) - grid_top;
    const float avail = std::floor(L) - (overflow ? ImGui::GetStyle().ScrollbarSize : 0);
    const int columns = columns_for(avail);
    const float h = (avail - 10) / columns;
    for (std::size_t i = 0; i < 6; ++i) {
      const float T = grid_top + 4 + 66.0f * static_cast<float>(i / columns);
      const float x0 = std::floor(S) + 4 + h * static_cast<float>(i % columns);
      const Rect tile{x0, T, x0 + std::max(h - 9, 1.0f), T + 56};
      const bool selected = picked.contains(products[i].id);
      add_button(t, tile, "", selected ? ui::LIGHT_TINT : ui::WHITE, ui::DARK_TEXT);
      const Rect check{tile.x1 - 30, T + 19, tile.x1 - 12, T + 37};
      if (selected) {
        t.push_back(outline(tile, ui::ACCENT, 1.6f));
        t.push_back(fill(check, ui::ACCENT));
      } else {
        t.push_back(outline(check, ui::MUTED_TEXT, 1.2f));
      }
      t.push_back(text_at(products[i].name, x0 + 54, T + 10, 13, true, ui::DARK_TEXT));
      t.push_back(text_at(ui::format_price(products[i].price), x0 + 54, T + 30, 12, false, ui::MUTED_TEXT));
    }

    // The card.
    t.push_back(fill(Rect{Rx, top, Rx + R, top + C}, ui::WHITE));
    t.push_back(outline(Rect{Rx, top, Rx + R, top + C}, ui::SEPARATOR, 1));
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
    const float W = size.x, H = size.y;
    const float sw = std::min(std::max(0.185f * W, 174.0f), 238.0f), m = std::min(std::max(0.04f * W, 25.0f), 57.0f);
    const float S = sw + m, V = W - sw - 2 * m;
    const float top = 143;
    const float R = std::min(std::max(0.35f * V, 258.0f), 324.0f), L = V - R - 20, Rx = S + V - R;
    const float C = std::min(H - top - 14, 552.0f);
    const Table t = {
        text("Выбрать готовый набор", Rect{S + 4, top + 2, S + 4 + (L - 16), top + 38}, 14, true, ui::ACCENT),
        fill(Rect{Rx, top, Rx + R, top + C}, ui::WHITE),
    };
    EXPECT_SHOWS(f.semantics(), t, "select all at " + std::to_string(int(W)));
  }
}

}  // namespace
}  // namespace vantorel::testing
