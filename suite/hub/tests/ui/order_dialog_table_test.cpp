// The two order dialogs, each held against one table of what it shows, at
// the default and the minimum window size.
#include <gtest/gtest.h>

#include <algorithm>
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

// The default and the minimum window size; each test below runs once at each of them.
const ImVec2 kSizes[] = {ImVec2(1110, 750), ImVec2(840, 584)};

// Builds a Rect from a corner plus width and height, whereas Rect{...} takes both corners, as the
// card and window rects below do.
Rect at(float x, float y, float w, float h) { return Rect::from_size(x, y, w, h); }


// A card is two table entries: a white fill and a 1-point separator outline, both rounded by 16.
void add_card(Table& t, Rect card) {
  t.push_back(rounded(fill(card, ui::WHITE), 16));
  t.push_back(rounded(outline(card, ui::SEPARATOR, 1), 16));
}

TEST(OrderDialogTable, OneProgramJustOpenedAfterAFailedSend) {
  for (const ImVec2 size : kSizes) {
    ScreenFixture f(signed_in_state(), size);
    f.open_first_program_dialog_recording_actions();
    const Product product = f.state.account_state->catalog.products[0];
    // Together with the three frames, this focus request is what leaves the back button holding
    // the keyboard, which the ring below expects.
    f.state.focus_request = true;
    f.state.status_text = "Заявка не отправлена: сервис недоступен.";
    f.state.status_is_error = true;
    f.frames(3);

    // Centres the 480 by 438 card, giving L = 315, T = 156 at 1110 by 750 and L = 180, T = 73 at
    // 840 by 584.
    const float L = size.x / 2 - 240, T = size.y / 2 - 219;
    Table t;
    // The window background covers the whole window and comes first in the table.
    t.push_back(fill(Rect{0, 0, size.x, size.y}, ui::WINDOW_FILL));
    add_card(t, Rect{L, T, L + 480, T + 438});
    t.push_back(text("ЗАЯВКА НА ПОДПИСКУ", at(L + 110, T + 37, 330, 22), 11, true, ui::MUTED_TEXT));
    t.push_back(text(product.name, at(L + 110, T + 61, 334, 35), 24, true, ui::DARK_TEXT));
    t.push_back(line(L + 36, T + 116, L + 444, T + 116, ui::SEPARATOR));
    t.push_back(text(ui::format_price(product.price) + " в месяц", at(L + 36, T + 130, 408, 42), 27, true, ui::DARK_TEXT));
    t.push_back(text("Администратор подтвердит оплату вручную. Статус заявки появится в личном кабинете.",
                     at(L + 36, T + 174, 408, 48), 14, false, ui::MUTED_TEXT));
    t.push_back(text("Добавить ещё программы", at(L + 36, T + 225, 408, 31), 13, true, ui::ACCENT));
    add_button(t, at(L + 36, T + 265, 408, 42), "Отправить заявку", ui::ACCENT, ui::WHITE);
    const Rect back = at(L + 36, T + 316, 408, 40);
    add_button(t, back, "Отмена", ui::SECONDARY_FILL, ui::DARK_TEXT);
    // The freshly opened dialog's back button holds the keyboard: a ring
    // 2 wide, from 2 to 4 points outside it.
    t.push_back(outline(Rect{back.x0 - 4, back.y0 - 4, back.x1 + 4, back.y1 + 4}, ui::ACCENT, 2));
    // The failed-send message from the state sits below both buttons, 62 points high.
    t.push_back(text(f.state.status_text, at(L + 36, T + 366, 408, 62), 13, false, ui::ACCENT));
    EXPECT_SHOWS(f.semantics(), t, "product dialog at " + std::to_string(int(size.x)));
  }
}

TEST(OrderDialogTable, SixProgramsInTwoColumnsWhileSending) {
  for (const ImVec2 size : kSizes) {
    AppState state = signed_in_state();
    const auto& products = state.account_state->catalog.products;
    ProgramSelection six;
    for (int i = 0; i < 6; ++i) six.insert(products[i].id);
    const Quote quote = *quote_selection(state.account_state->catalog, six);
    state.order_dialog = OrderDraft{quote, "request-2"};
    // An operation with an empty receiver stays running, so the dialog shows the spinner and
    // sending label at its foot.
    state.operation = Operation{Receiver<WorkerResult>{}, "Отправляем заявку…", std::nullopt};
    ScreenFixture f(std::move(state), size);
    f.apply_actions = false;
    f.frames(3);

    // The card is 644 by 498, and side is the width of the program count at the title's right.
    const float width = 644, height = 498, side = 176;
    const float L = size.x / 2 - width / 2, T = size.y / 2 - height / 2;
    // The list takes LH = 227 points above the separator and LW = 580 of the width; three rows of
    // rh = 54 and two columns of cw = 290 hold the six programs, and s is the slot before each
    // name.
    const float LH = height - 271, LW = width - 64, rh = (LH - 65) / 3, cw = LW / 2, s = 32;
    Table t;
    add_card(t, Rect{L, T, L + width, T + height});
    t.push_back(text("Заявка на подписку", at(L + 32, T + 15, width - 68 - side, 38), 22, true, ui::DARK_TEXT));
    t.push_back(text("Программ в наборе — 6", at(L + width - 32 - side, T + 17, side, 32), 12, true, ui::MUTED_TEXT));
    for (std::size_t i = 0; i < quote.programs.size(); ++i) {
      // Program i sits in column i % 2 and row i / 2, so i = 3 lands at x = L + 322, y = T + 112.
      const float x = L + 32 + static_cast<float>(i % 2) * cw, y = T + 58 + static_cast<float>(i / 2) * rh;
      // The name starts 42 points into its column and stops 130 before its end, leaving room for
      // the 80-wide price at cw - 82.
      t.push_back(text(quote.programs[i].name, at(x + 10 + s, y, cw - 130, rh), 14, true, ui::DARK_TEXT));
      t.push_back(text(ui::format_price(quote.programs[i].price), at(x + cw - 82, y, 80, rh), 13, false, ui::MUTED_TEXT));
    }
    // S is the separator's height, and everything below it is placed from S.
    const float S = T + LH;
    t.push_back(line(L + 32, S, L + 32 + LW, S, ui::SEPARATOR));
    t.push_back(text("По отдельности  " + ui::format_price(quote.subtotal), at(L + 32, S + 8, LW, 21), 13, false,
                     ui::MUTED_TEXT));
    t.push_back(text(ui::format_price(quote.price) + " в месяц", at(L + 32, S + 52, LW, 34), 23, true, ui::DARK_TEXT));
    t.push_back(text("Доступ появится после подтверждения оплаты администратором.", at(L + 32, S + 90, LW, 40), 14,
                     false, ui::MUTED_TEXT));
    add_button(t, at(L + 32, S + 139, LW, 40), "Отправить заявку", ui::ACCENT, ui::WHITE);
    add_button(t, at(L + 32, S + 187, LW, 36), "Изменить набор", ui::SECONDARY_FILL, ui::DARK_TEXT);
    // The 22-point spinner sits 5 points down in a 32-high strip, and its label begins 32 points
    // to the right of it.
    t.push_back(spinner(at(L + 32, S + 226 + 5, 22, 22), ui::ACCENT));
    t.push_back(text("Отправляем заявку…", Rect{L + 64, S + 226, L + 32 + LW, S + 226 + 32}, 13, true, ui::MUTED_TEXT));
    EXPECT_SHOWS(f.semantics(), t, "set dialog at " + std::to_string(int(size.x)));
  }
}

}  // namespace
}  // namespace vantorel::testing
