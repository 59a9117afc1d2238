/*
 * Checks the pure text and geometry helpers behind the custom-set page and the order dialogs
 * against hand-worked values, with no frame drawn. The text tests build the discount ladder, the
 * discount line, offer rows and the checks for pending orders. The layout tests cover the page
 * columns, tiles and chosen lines, the dialog cards and their cells. Table-driven cases stream a
 * label or their inputs into each failure message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/palette.h"
#include "ui/selection/custom_set_layout.h"
#include "ui/selection/custom_set_lists.h"
#include "ui/selection/custom_set_page.h"
#include "ui/selection/order_dialogs_layout.h"

namespace vantorel::ui {
namespace {

// Sets every count from `from` through `to` inclusive to the same percent, on top of t and
// overwriting keys already there; when from exceeds to, t comes back unchanged.
DiscountTable range_table(std::uint64_t from, std::uint64_t to, std::uint64_t percent, DiscountTable t = {}) {
  for (std::uint64_t k = from; k <= to; ++k) t[k] = percent;
  return t;
}

// The expected strings show the ladder's rules: it starts at 2 and stops at a missing count.
// Zero-percent counts are skipped without ending it, equal neighbours merge into one "a–b" run,
// and nothing runs past count. "two runs" shows the cap: 4..16 at count 15 prints as 4–15.
TEST(CustomSetTextTest, DiscountLadder) {
  const std::string head = "Скидки за количество     ";
  const std::string none = "Выберите программы, чтобы узнать стоимость за месяц.";
  struct Case {
    const char* what;
    DiscountTable table;
    std::uint64_t count;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"built-in table, 16 programs", {{2, 0}, {3, 20}}, 3, head + "3 шт. — 20%"},
      {"two runs", range_table(4, 16, 10, {{2, 5}, {3, 5}}), 15, head + "2–3 шт. — 5%     4–15 шт. — 10%"},
      {"no entry for 2", {{3, 20}, {4, 30}}, 1, none},
      {"all zero", range_table(2, 16, 0), 15, none},
      {"count below 2", {{2, 10}}, 1, none},
      {"a gap ends the ladder", {{2, 10}, {4, 30}}, 4, head + "2 шт. — 10%"},
      {"zero run between parts", {{2, 5}, {3, 0}, {4, 0}, {5, 15}}, 5, head + "2 шт. — 5%     5 шт. — 15%"},
      {"run stops at count", range_table(2, 16, 7), 4, head + "2–4 шт. — 7%"},
  };
  for (const Case& c : cases) EXPECT_EQ(discount_ladder_text(c.table, c.count), c.expected) << c.what;
}

// With a percent whose tier price matches, the line reads "Скидка" and the amount off. Otherwise
// any price below subtotal reads "Экономия" and the difference, and a price at or above subtotal
// reads muted "Без скидки". For 21 at 20% the tier is 16.8, and 17 still counts as it, so 4 is
// off.
TEST(CustomSetTextTest, DiscountLine) {
  struct Case {
    std::uint64_t subtotal, discount, price;
    std::string text;
    Colour colour;
  };
  const std::vector<Case> cases = {
      {1000, 20, 800, "Скидка 20%   \u2212200 ₽", SUCCESS},
      {1000, 0, 750, "Экономия  250 ₽", SUCCESS},             // an offer's own price
      {1000, 20, 700, "Экономия  300 ₽", SUCCESS},            // percent given, price not the tier price
      {1000, 0, 1000, "Без скидки", MUTED_TEXT},
      {1000, 0, 1200, "Без скидки", MUTED_TEXT},              // price above subtotal
      {21, 20, 17, "Скидка 20%   \u22124 ₽", SUCCESS},        // rounded tier price
      {12000, 5, 11400, "Скидка 5%   \u2212600 ₽", SUCCESS},
  };
  for (const Case& c : cases) {
    Quote q;
    q.subtotal = c.subtotal;
    q.discount = c.discount;
    q.price = c.price;
    EXPECT_EQ(discount_line(q), (DiscountLine{c.text, c.colour})) << c.subtotal << " " << c.price;
  }
}

// Names follow catalog order and drop "ghost", but the row counts all three listed ids.
TEST(CustomSetTextTest, OfferRowsAndNames) {
  const std::vector<Product> products = {{"paint", "Paint", 690, ""}, {"photo", "Photo", 890, ""},
                                         {"sound", "Sound", 690, ""}};
  // Listed out of catalog order and with an id the catalog lacks.
  const Preset preset{"Студия", {"sound", "ghost", "paint"}, 1200, PresetMode::price, 0};
  EXPECT_EQ(preset_product_names(products, preset), (std::vector<std::string>{"Paint", "Sound"}));
  EXPECT_EQ(preset_row_text(preset, false), "Студия · 3 шт. · 1 200 ₽");
  EXPECT_EQ(preset_row_text(preset, true), "Студия · 3 шт. · Уже есть заявка");

  Account account;
  account.orders.push_back({"o1", "photo", {}, 890, "pending"});
  // The pending "photo" order touches none of the preset's ids. The next order's id list shares
  // "ghost" with it, and once approved it no longer counts.
  EXPECT_FALSE(preset_pending(preset, account));
  account.orders.push_back({"o2", "a+b", {"ghost", "x"}, 890, "pending"});
  EXPECT_TRUE(preset_pending(preset, account));
  account.orders.back().status = "approved";
  EXPECT_FALSE(preset_pending(preset, account));
  // "photo" is left out because order o1 for it is still pending.
  EXPECT_EQ(ids_without_pending_order(products, account), (std::vector<std::string>{"paint", "sound"}));
}

TEST(CustomSetLayoutTest, PageAtTheSmallestWindow) {
  // 840 wide: sidebar 174, margin 33.6.
  const ContentColumn column{207.6f, 840 - 174 - 67.2f, 0, 584};
  // Card height is column height minus top minus 14: 584 − 174 − 14 = 396. Without status and
  // offers, top moves up to 143, so the card is 427.
  const CustomSetPageLayout with_status = custom_set_page_layout(column, true, true);
  EXPECT_EQ(with_status.top, 174);
  EXPECT_EQ(with_status.card_height, 396);
  EXPECT_EQ(with_status.lines.height(), 100);
  EXPECT_EQ(with_status.right_column_width, 258);  // 0.35 of the width is below the floor
  // The left column takes the 258-point right column plus a 20-point gap.
  EXPECT_FLOAT_EQ(with_status.left_column_width, column.width - 278);
  EXPECT_FLOAT_EQ(with_status.separator_y, 174 + 396 - 236);
  // The grid starts 50 below top to leave room for the offer box and ends at the card's bottom,
  // 174 + 396.
  EXPECT_FLOAT_EQ(with_status.grid.y0, 224);
  EXPECT_FLOAT_EQ(with_status.grid.y1, 570);
  EXPECT_FLOAT_EQ(with_status.order_button.y0, with_status.separator_y + 144);

  const CustomSetPageLayout idle = custom_set_page_layout(column, false, false);
  EXPECT_EQ(idle.top, 143);
  EXPECT_EQ(idle.card_height, 427);
  EXPECT_FLOAT_EQ(idle.grid.y0, 143);  // no offers: the grid starts at top

  // A wide window caps both the right column and the card.
  const CustomSetPageLayout wide = custom_set_page_layout({300, 1400, 0, 1000}, false, true);
  // 0.35 × 1400 = 490, capped at 324; the card is min(1000 − 143 − 14, 552).
  EXPECT_EQ(wide.right_column_width, 324);
  EXPECT_EQ(wide.card_height, 552);
  EXPECT_FLOAT_EQ(wide.right_column_left, 300 + 1400 - 324);
  // "Выбрать все" ends 161 in from the content's right edge, 1700.
  EXPECT_FLOAT_EQ(wide.select_all.x0, 1700 - 279);
  EXPECT_FLOAT_EQ(wide.select_all.width(), 118);
}

TEST(CustomSetLayoutTest, TileGridAndLines) {
  // Two columns begin at exactly 448 points.
  EXPECT_EQ(tile_columns(448.0f), 2);
  EXPECT_EQ(tile_columns(447.9f), 1);
  // A 458-point block in two columns: tiles of 229 - 9 points, 4 in from the left.
  EXPECT_EQ(tile_rect(10, 20, 458, 2, 0), (Rect{14, 20, 234, 76}));
  // The second tile starts 229 to the right of the first, and both are 56 high.
  EXPECT_EQ(tile_rect(10, 20, 458, 2, 1), (Rect{243, 20, 463, 76}));
  EXPECT_EQ(tile_rect(0, 0, 5, 1, 0).width(), 1);  // never below one point

  // The icon is a 34-point square 10 in and 11 down; the check is an 18-point square ending 12
  // from the right, 19 down.
  const TileLayout t = tile_layout({100, 200, 320, 256});
  EXPECT_EQ(t.icon, (Rect{110, 211, 144, 245}));
  EXPECT_EQ(t.check, (Rect{290, 219, 308, 237}));

  // Name and price sit 3 in from top and bottom; the 26-point remove button ends 2 from the right
  // and overlaps the price by one point.
  const ChosenLineLayout line = chosen_line_layout({0, 0, 200, 37});
  EXPECT_EQ(line.name, (Rect{33, 3, 115, 34}));
  EXPECT_EQ(line.price, (Rect{116, 3, 173, 34}));
  EXPECT_EQ(line.remove, (Rect{172, 5, 198, 31}));

  // Width minus 44, but never below 180: 223 − 44 = 179 becomes 180, and 300 gives 256.
  EXPECT_EQ(preset_menu_width(223), 180);
  EXPECT_EQ(preset_menu_width(100), 180);
  EXPECT_EQ(preset_menu_width(300), 256);
}

// Up to five programs use one 480-wide column, six or more use two at 644. Rows are the count
// divided by columns, rounded up. Row height is (card height − 271 − 65) / rows, and the icon is
// 32 or row height − 5 if less. Cards stay 24 short of the window, with 458 as the floor.
TEST(OrderDialogLayoutTest, SetCardSizes) {
  struct Case {
    std::size_t n;
    float window_height;
    int columns, rows;
    float width, height, row_height, icon, side;
  };
  const std::vector<Case> cases = {
      {1, 750, 1, 1, 480, 458, 122, 32, 0},
      {5, 750, 1, 5, 480, 590, 50.8f, 32, 149},
      {6, 750, 2, 3, 644, 498, (498 - 271 - 65) / 3.0f, 32, 176},
      {16, 750, 2, 8, 644, 726, 48.75f, 32, 176},
      {16, 584, 2, 8, 644, 560, 28, 23, 176},
      {16, 300, 2, 8, 644, 458, (458 - 271 - 65) / 8.0f, (458 - 271 - 65) / 8.0f - 5, 176},  // floor
  };
  for (const Case& c : cases) {
    const SelectionDialogLayout l = selection_dialog_layout({0, 0, 1110, c.window_height}, c.n);
    SCOPED_TRACE(testing::Message() << c.n << " at " << c.window_height);
    EXPECT_EQ(l.columns, c.columns);
    EXPECT_EQ(l.rows, c.rows);
    EXPECT_FLOAT_EQ(l.card.width(), c.width);
    EXPECT_FLOAT_EQ(l.card.height(), c.height);
    EXPECT_FLOAT_EQ(l.row_height, c.row_height);
    EXPECT_FLOAT_EQ(l.icon_size, c.icon);
    EXPECT_FLOAT_EQ(l.side, c.side);
    EXPECT_FLOAT_EQ(l.title.width(), c.width - 68 - c.side);
    // The card is centred on the window both ways.
    EXPECT_FLOAT_EQ((l.card.x0 + l.card.x1) / 2, 555);
    EXPECT_FLOAT_EQ((l.card.y0 + l.card.y1) / 2, c.window_height / 2);
  }

  // Six programs: 0 and 1 share the first row, 2 starts the second.
  const SelectionDialogLayout six = selection_dialog_layout({0, 0, 1110, 750}, 6);
  const float L = six.card.x0, T = six.card.y0;
  EXPECT_FLOAT_EQ(selection_dialog_cell(six, 0).name.y0, T + 58);
  EXPECT_FLOAT_EQ(selection_dialog_cell(six, 1).name.y0, T + 58);
  // The second column starts 290 to the right of the first cell's left, 32 in from the card.
  EXPECT_FLOAT_EQ(selection_dialog_cell(six, 1).icon.x0, L + 32 + 290);
  EXPECT_FLOAT_EQ(selection_dialog_cell(six, 2).name.y0, T + 58 + six.row_height);
  EXPECT_FLOAT_EQ(selection_dialog_cell(six, 0).price.x0, L + 32 + 290 - 82);
  // The back button's top is 84 above the card's bottom.
  EXPECT_FLOAT_EQ(six.back.y0, T + 498 - 271 + 187);
}

TEST(OrderDialogLayoutTest, ProductCard) {
  // A 480 × 438 card centred in 840 × 584; the add-more and status boxes sit 36 in from its left,
  // 408 wide.
  const ProductDialogLayout l = product_dialog_layout({0, 0, 840, 584});
  EXPECT_EQ(l.card, (Rect{180, 73, 660, 511}));
  EXPECT_EQ(l.add_more, Rect::from_size(216, 298, 408, 31));
  EXPECT_EQ(l.status, Rect::from_size(216, 439, 408, 62));
}

}  // namespace
}  // namespace vantorel::ui
