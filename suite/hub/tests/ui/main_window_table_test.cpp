// The main window's pages 0 to 2, each with one state of its subscription
// card, held against one table of what they show, at the default and the
// minimum window size.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "main/app_state.h"
#include "records/clock.h"
#include "screen_fixture.h"
#include "screen_table.h"
#include "ui/kit.h"
#include "ui/palette.h"
#include "ui/price.h"

namespace vantorel::testing {
namespace {

using ui::Rect;

// Every table test runs once per size; only the second is narrower than 1110, which is the width
// at which the library test expects the row descriptions to be cut.
const ImVec2 kSizes[] = {ImVec2(1110, 750), ImVec2(840, 584)};
// Indexed by page number: frame_table draws all four as sidebar buttons and uses kPages[page] as
// the header title.
const char* const kPages[] = {"Библиотека", "Обновления", "Подписки", "Свой набор"};
// Indexed by page number in add_section; it has no entry for page 3, so add_section is only called
// for pages 0 to 2.
const char* const kSections[] = {"Мои программы", "Доступные обновления", "Тарифы и заявки"};

// The horizontal measures derived by column_of; frame_table uses sw as the sidebar width, and the
// content spans S to E, which is V wide.
struct Column {
  float sw, m, S, V, E;
};
Column column_of(float W) {
  Column c;
  c.sw = std::min(std::max(0.185f * W, 174.0f), 238.0f);
  c.m = std::min(std::max(0.04f * W, 25.0f), 57.0f);
  c.S = c.sw + c.m;
  // V is floored at 1 so a window far below the minimum still yields a positive content width.
  c.V = std::max(W - c.sw - 2 * c.m, 1.0f);
  c.E = c.S + c.V;
  return c;
}


// The sidebar and the header, the same on every page.
Table frame_table(float W, float H, int page) {
  const Column c = column_of(W);
  Table t;
  t.push_back(fill(Rect{0, 0, W, H}, ui::WINDOW_FILL));
  t.push_back(fill(Rect{0, 0, c.sw, H}, ui::SECONDARY_FILL));
  t.push_back(line(c.sw, 0, c.sw, H, ui::SEPARATOR));
  t.push_back(text("Vantorel", Rect{23, 25, 23 + c.sw - 35, 67}, 26, true, ui::DARK_TEXT));
  t.push_back(text("РАБОЧЕЕ ПРОСТРАНСТВО", Rect{23, 94, 23 + c.sw - 27, 114}, 9.5f, true, ui::MUTED_TEXT));
  // Page buttons start at y 124 and sit 46 apart, each 40 high; only the button whose index equals
  // page gets SELECTION_FILL.
  for (int i = 0; i < 4; ++i) {
    const float y = 124 + 46.0f * i;
    add_button(t, Rect{12, y, 12 + c.sw - 24, y + 40}, kPages[i], page == i ? ui::SELECTION_FILL : ui::SECONDARY_FILL,
               ui::DARK_TEXT);
  }
  // The account block is anchored to the bottom edge: q is 605 at H = 750 and 439 at H = 584.
  const float q = H - 145;
  t.push_back(line(16, q, 16 + c.sw - 32, q, ui::SEPARATOR));
  // The avatar square spans x 19 to 53, so its centre is at 36, which the avatar-letter test
  // checks.
  t.push_back(fill(Rect{19, q + 17, 53, q + 51}, ui::ACCENT));
  t.push_back(text("demo", Rect{61, q + 14, 61 + c.sw - 72, q + 37}, 13, true, ui::DARK_TEXT));
  t.push_back(text("Аккаунт Vantorel", Rect{61, q + 36, 61 + c.sw - 72, q + 54}, 11, false, ui::MUTED_TEXT));
  t.push_back(text("Личный кабинет ↗", Rect{22, q + 62, 22 + c.sw - 26, q + 91}, 13, true, ui::ACCENT));
  t.push_back(text("Выйти", Rect{22, q + 95, 22 + c.sw - 26, q + 124}, 13, true, ui::ACCENT));
  t.push_back(text("РАБОЧЕЕ ПРОСТРАНСТВО", Rect{c.S, 24, c.E, 44}, 10, true, ui::MUTED_TEXT));
  t.push_back(text(kPages[page], Rect{c.S, 45, c.E, 96}, 37, true, ui::DARK_TEXT));
  // The refresh button is 151 wide and ends exactly at the content edge E.
  add_button(t, Rect{c.E - 151, 48, c.E, 82}, "Обновить список", ui::WHITE, ui::DARK_TEXT);
  return t;
}

// The card (pages 0 and 2); gives the offset X below it.
float add_card(Table& t, float W, float H, const AppState& state, bool active, bool pending) {
  const Column c = column_of(W);
  // The card's bottom is at 112 + Y: 282 at the default height, and 258 below 660 high, which
  // includes 584.
  const float Y = H < 660 ? 146 : 170;
  // Both the card's title and its price line come from the catalog's bundle.
  const Product& bundle = state.account_state->catalog.bundle;
  t.push_back(text(active ? "МОЯ ПОДПИСКА" : "ЕДИНАЯ ПОДПИСКА", Rect{c.S + 28, 128, c.S + 28 + 0.55f * c.V, 147}, 10,
                   true, ui::LIGHT_TINT));
  t.push_back(text(bundle.name, Rect{c.S + 28, 149, c.S + 28 + 0.55f * c.V, 188}, 29, true, ui::WHITE));
  const auto& subscriptions = state.account_state->account.subscriptions;
  // The active branch reads subscriptions.front(), so a caller passing active must have pushed at
  // least one subscription.
  const std::string line_text = active ? "Все 16 программ до " + format_date(subscriptions.front().expires_at) + "."
                                       : "Все 16 программ за " + ui::format_price(bundle.price) + " в месяц.";
  t.push_back(text(line_text, Rect{c.S + 28, 189, c.S + 28 + 0.59f * c.V, 211}, 14, false, ui::LIGHT_TINT));
  // active takes precedence over pending, so a subscription that is both active and pending still
  // shows the active label.
  const std::string first = active ? "Моя подписка ↗" : pending ? "Заявка отправлена ↗" : "Выбрать тариф";
  // The buttons sit 46 above the card's bottom: y is 236 at 750 high and 212 at 584 high.
  const float y = 112 + Y - 46;
  // The first button is 172 wide whenever pending is set, even together with active, and 144
  // otherwise.
  add_button(t, Rect{c.S + 28, y, c.S + 28 + (pending ? 172.0f : 144.0f), y + 34}, first, ui::LIGHT_TINT,
             ui::DARK_TEXT);
  // The second button appears only on a card that is neither active nor pending.
  if (!active && !pending) add_button(t, Rect{c.S + 182, y, c.S + 350, y + 34}, "Собрать свой набор", ui::ACCENT, ui::WHITE);
  // The 16 points below the card are where the status line or busy row starts: X = 298 at 750 high
  // and 274 at 584 high.
  return 112 + Y + 16;
}

// The section row from X on; gives the offset below it.
float add_section(Table& t, float W, int page, float X) {
  const Column c = column_of(W);
  // The section title ends 272 before E, leaving room for the 234-wide search field at the right.
  t.push_back(text(kSections[page], Rect{c.S, X, c.S + c.V - 272, X + 38}, 21, true, ui::DARK_TEXT));
  const Rect search{c.E - 234, X + 1, c.E, X + 36};
  t.push_back(fill(search, ui::WHITE));
  t.push_back(outline(search, ui::FIELD_BORDER, 1));
  // The placeholder is inset 12 horizontally and 3 vertically inside the field; passing nullopt as
  // its colour leaves the colour out of the entry.
  t.push_back(text("Поиск программ", Rect{search.x0 + 12, search.y0 + 3, search.x1 - 12, search.y1 - 3}, 14, false,
                   std::nullopt));
  // 38 for the section row plus an 8-point gap.
  return X + 46;
}

// One program row at the top `T` of a list whose rows are `W` wide.
void add_row(Table& t, float L, float T, float W, const std::string& title, const std::string& subtitle,
             const std::string& status, const std::string& button, std::optional<bool> subtitle_cut = std::nullopt) {
  // C is the width of the status column: 147 for rows wider than 685, 113 otherwise.
  const float C = W > 685 ? 147 : 113;
  // Title and subtitle share one right edge. For example, W = 700 gives C = 147, so right = L + 59
  // + 357 = L + 416.
  const float right = L + 59 + std::max(W - 196 - C, 1.0f);
  t.push_back(text("Vantorel " + title, Rect{L + 59, T + 12, right, T + 36}, 15, true, ui::DARK_TEXT));
  t.push_back(text(subtitle, Rect{L + 59, T + 36, right, T + 58}, 12.5f, false, ui::MUTED_TEXT));
  // The cut expectation is attached only to the subtitle entry just pushed.
  t.back().cut = subtitle_cut;
  // The status column sits directly left of the button: for W = 700, sl = L + 429, and the button
  // starts at L + 576.
  const float sl = L + W - 124 - C;
  // An empty status adds no entry, as on the subscriptions page.
  if (!status.empty()) t.push_back(text(status, Rect{sl, T + 19, sl + std::max(C - 6, 1.0f), T + 53}, 12.5f, false, ui::SUCCESS));
  // The button is 121 wide and 35 high, 18 below the row top; the rows test checks both numbers.
  const Rect b{L + W - 124, T + 18, L + W - 3, T + 53};
  // A program without a build shows this label as muted bold text in the button's place rather
  // than as a button.
  if (button == "Нет сборки") {
    t.push_back(text(button, b, 12.5f, true, ui::MUTED_TEXT));
  } else {
    add_button(t, b, button, ui::WHITE, ui::DARK_TEXT);
  }
  // The separator at T + 71 makes each row 72 tall, so callers place row i at top + 72 * i.
  t.push_back(line(L, T + 71, L + W, T + 71, ui::SEPARATOR));
}

// The width of the rows: the toolkit places its scroll area on whole points,
// and sixteen rows overflow the list, so its scroll bar takes its width.
float rows_width(const Column& c) { return std::floor(c.V) - ImGui::GetStyle().ScrollbarSize - 8; }

// The list's separator at X; gives the top of its scroll area.
float add_list(Table& t, float W, float X) {
  const Column c = column_of(W);
  // The separator spans the full content width; the scroll area starts one point below it.
  t.push_back(line(c.S, X, c.E, X, ui::SEPARATOR));
  return X + 1;
}

// Formats a size as, for example, "1110x750" for the failure message of each check.
std::string at(ImVec2 size) { return std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)); }

TEST(MainWindowTable, LibraryWithAnInfoStatusAndOneInstalledProgram) {
  for (const ImVec2 size : kSizes) {
    ScreenFixture f(signed_in_state(), size);
    f.apply_actions = false;
    const auto& products = f.state.account_state->catalog.products;
    // With the first product installed at 1.2.0, its row shows a version status and an "Открыть"
    // button.
    f.state.installed = {{products[0].id, "1.2.0"}};
    f.state.status_text = "Список программ обновлён.";
    f.state.status_is_error = false;
    // Three frames let the list gain its scroll bar, which arrives a frame after the list first
    // shows, before the screen is read.
    f.frames(3);

    const Column c = column_of(size.x);
    Table t = frame_table(size.x, size.y, 0);
    float X = add_card(t, size.x, size.y, f.state, false, false);
    // The success status line sits right under the card, and the section row starts 44 below it.
    t.push_back(text(f.state.status_text, Rect{c.S, X, c.E, X + 38}, 13, false, ui::SUCCESS));
    X = add_section(t, size.x, 0, X + 44);
    const char* const chips[] = {"Все", "По подписке", "Установленные"};
    // Chip x offsets are 0, 64 and 186 from S: each chip's width plus a 4-point gap.
    const float widths[] = {60, 118, 140};
    float d = 0;
    for (int i = 0; i < 3; ++i) {
      add_button(t, Rect{c.S + d, X, c.S + d + widths[i], X + 31}, chips[i], i == 0 ? ui::SELECTION_FILL : ui::WINDOW_FILL,
                 i == 0 ? ui::ACCENT : ui::MUTED_TEXT);
      d += widths[i] + 4;
    }
    // The chips are 31 high; the list separator comes 42 below their top.
    const float top = add_list(t, size.x, X + 42);
    const float row_width = rows_width(c);
    // At 840 x 584 the rows are too narrow for either description: each is
    // cut with "…"; at the default size both show whole.
    const bool cut = size.x < 1110;
    // Rows start at floor(S) because the scroll area is placed on whole points.
    add_row(t, std::floor(c.S), top, row_width, products[0].name, products[0].description, "Версия 1.2.0", "Открыть", cut);
    add_row(t, std::floor(c.S), top + 72, row_width, products[1].name, products[1].description, "По подписке", "Нет сборки",
            cut);
    EXPECT_SHOWS(f.semantics(), t, "library at " + at(size));
  }
}

TEST(MainWindowTable, UpdatesWithNothingNewAfterALoadThatLeftANotice) {
  for (const ImVec2 size : kSizes) {
    ScreenFixture f(signed_in_state(), size);
    f.apply_actions = false;
    f.state.page = Page::updates;
    // Setting a notice switches the empty updates list from "all up to date" to the refresh hint,
    // as the empty-list test also shows.
    f.state.account_state->notice = "Каталог загружен не полностью.";
    f.frames(3);
    const Column c = column_of(size.x);
    Table t = frame_table(size.x, size.y, 1);
    // The updates page has no card, so the section row starts directly at y 112.
    const float X = add_section(t, size.x, 1, 112);
    const float top = add_list(t, size.x, X);
    // The empty message sits 24 below the scroll area's top and spans the floored content width.
    t.push_back(text("Обновите список, чтобы проверить новые версии.", Rect{std::floor(c.S), top + 24, std::floor(c.S) + std::floor(c.V), top + 44}, 14, false,
                     ui::MUTED_TEXT));
    EXPECT_SHOWS(f.semantics(), t, "updates at " + at(size));
  }
}

TEST(MainWindowTable, SubscriptionsWithAnActiveAndPendingBundleWhileBusy) {
  for (const ImVec2 size : kSizes) {
    AppState state = signed_in_state();
    state.page = Page::subscriptions;
    // The subscription expires 20 days from now, so the card's date line is computed from that
    // expiry.
    const std::int64_t expiry = unix_seconds_at(std::chrono::system_clock::now()) + 20 * 86400;
    state.account_state->account.subscriptions.push_back({"all", expiry});
    state.account_state->account.orders.push_back({"o-1", "all", {}, 4990, "pending"});
    // An operation in progress replaces the status line with a spinner and its label.
    state.operation = Operation{Receiver<WorkerResult>{}, "Обновляем список…", std::nullopt};
    ScreenFixture f(std::move(state), size);
    f.apply_actions = false;
    f.frames(3);
    const Column c = column_of(size.x);
    const auto& products = f.state.account_state->catalog.products;
    Table t = frame_table(size.x, size.y, 2);
    float X = add_card(t, size.x, size.y, f.state, true, true);
    // A 22-point square spinner, 5 below X, with its text starting 32 to the right of S.
    t.push_back(spinner(Rect{c.S, X + 5, c.S + 22, X + 27}, ui::ACCENT));
    t.push_back(text("Обновляем список…", Rect{c.S + 32, X, c.E, X + 32}, 13, true, ui::MUTED_TEXT));
    X = add_section(t, size.x, 2, X + 44);
    const float top = add_list(t, size.x, X);
    const float row_width = rows_width(c);
    for (int i = 0; i < 2; ++i) {
      // Subscription rows have a price subtitle, no status, and an account-page button.
      add_row(t, std::floor(c.S), top + 72.0f * i, row_width, products[i].name, ui::format_price(products[i].price) + " в месяц", "",
              "В кабинете ↗");
    }
    EXPECT_SHOWS(f.semantics(), t, "subscriptions at " + at(size));
  }
}

}  // namespace
}  // namespace vantorel::testing
