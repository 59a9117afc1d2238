/*
 * Draws the signed-in window: a sidebar with the page items and account block, a header, and then
 * either the custom-set page or the library-style content. That content is the card, the status
 * box, the section heading, the search field, the filter chips and a scrolled program list.
 * Positions come from layout_main_window, built from the window rectangle and the current page.
 * Clicks become actions in the shared slot, except a filter chip, which writes app.library_filter
 * directly. Both drawing helpers dereference app.account_state, so they run only behind
 * draw_main_window's null check.
 */
#include "ui/selection/main_window.h"

#include <array>
#include <string>
#include <string_view>

#include "main/actions.h"
#include "records/account.h"
#include "records/clock.h"
#include "ui/selection/custom_set_page.h"
#include "ui/selection/main_window_layout.h"
#include "ui/selection/program_rows.h"
#include "ui/selection/status_box.h"

namespace vantorel::ui {

namespace {

// A sidebar item's label and the section heading that the content column shows for that page.
struct PageRow {
  std::string_view name;
  std::string_view section;
};

// Indexed by the Page value, so the order must match the enum. The custom-set section is empty
// because that page returns before the section heading is drawn.
constexpr std::array<PageRow, 4> page_rows = {{
    {"Библиотека", "Мои программы"},
    {"Обновления", "Доступные обновления"},
    {"Подписки", "Тарифы и заявки"},
    {"Свой набор", ""},
}};

// Indexed by LibraryFilter value, in the same order as chip_widths.
constexpr std::array<std::string_view, 3> chip_labels = {"Все", "По подписке", "Установленные"};

// The card's two decorative icons.
constexpr std::string_view card_front_icon = "paint";
constexpr std::string_view card_back_icon = "photo";

constexpr float icon_stroke = 1.4f;

// The small hand-drawn icon of a sidebar item, centred on `centre`.
void paint_page_icon(const Area& area, Page page, ImVec2 centre) {
  const float cx = centre.x, cy = centre.y;
  switch (page) {
    case Page::library:
      // Four 5-point squares centred at ±4 from the centre, forming a 2×2 grid with a 3-point gap.
      // For example, the left column spans cx-6.5 to cx-1.5 and the right column cx+1.5 to cx+6.5.
      for (const float dx : {-4.0f, 4.0f}) {
        for (const float dy : {-4.0f, 4.0f}) {
          paint_rect(area, Rect::from_size(cx + dx - 2.5f, cy + dy - 2.5f, 5, 5), DARK_TEXT, 1);
        }
      }
      break;
    // A circle of radius 6 holding a downward arrow: a stem from 3.5 above the centre to 2.5 below
    // it, and a head of two 2.5-point strokes.
    case Page::updates:
      paint_circle_outline(area, ImVec2(cx, cy), 6, DARK_TEXT, icon_stroke);
      paint_line(area, ImVec2(cx, cy - 3.5f), ImVec2(cx, cy + 2.5f), DARK_TEXT, icon_stroke);
      paint_polyline(area, {ImVec2(cx - 2.5f, cy), ImVec2(cx, cy + 2.5f), ImVec2(cx + 2.5f, cy)}, DARK_TEXT,
                     icon_stroke);
      break;
    case Page::subscriptions:
      // A 15×11 rounded card with a stripe 1.5 above its middle.
      paint_rect_outline(area, Rect{cx - 7.5f, cy - 5.5f, cx + 7.5f, cy + 5.5f}, DARK_TEXT, icon_stroke, 2);
      paint_line(area, ImVec2(cx - 6, cy - 1.5f), ImVec2(cx + 6, cy - 1.5f), DARK_TEXT, icon_stroke);
      break;
    case Page::custom_set:
      // Three 6-point outlined squares, two above and one below, in a triangle.
      for (const ImVec2 c : {ImVec2(cx - 4, cy - 4), ImVec2(cx + 4, cy - 4), ImVec2(cx, cy + 4)}) {
        paint_rect_outline(area, Rect::from_size(c.x - 3, c.y - 3, 6, 6), DARK_TEXT, icon_stroke, 1);
      }
      break;
  }
}

void draw_sidebar(AppState& app, const Area& root, const MainWindowLayout& l, ActionSlot& slot) {
  const AccountState& signed_in = *app.account_state;
  paint_rect(root, l.sidebar, SECONDARY_FILL);
  paint_line(root, ImVec2(l.sidebar_separator_x, l.sidebar.y0), ImVec2(l.sidebar_separator_x, l.sidebar.y1),
             SEPARATOR);
  heading(root, l.product_heading, "Vantorel", {text_size::sidebar_brand, Face::bold, DARK_TEXT});
  text_in_rect(root, l.product_caption, "РАБОЧЕЕ ПРОСТРАНСТВО", {text_size::sidebar_caption, Face::bold, MUTED_TEXT});

  // The custom-set page is offered only by a catalog with quantity discounts;
  // while it is shown its item stays, so the selection never points nowhere.
  const bool custom_set_offered = app.page == Page::custom_set || signed_in.catalog.discounts.has_value();
  for (std::size_t i = 0; i < page_rows.size(); ++i) {
    // Page(i) relies on page_rows following the Page enum. A hidden custom-set item leaves its
    // layout rectangle unused; since it is the last row, no gap opens between the others.
    const Page page = Page(i);
    if (page == Page::custom_set && !custom_set_offered) continue;
    const Rect item = l.page_items[i];
    const bool current = app.page == page;
    const Response r =
        filled_button(root, item, page_rows[i].name, {current ? SELECTION_FILL : SECONDARY_FILL, DARK_TEXT});
    set_selected(r, current);
    if (r.clicked) slot.set(action::SelectPage{page});
    paint_page_icon(root, page, l.page_icons[i]);
  }

  paint_line(root, ImVec2(l.account_separator.x0, l.account_top), ImVec2(l.account_separator.x1, l.account_top),
             SEPARATOR);
  paint_circle(root, ImVec2(l.avatar_x, l.avatar_y), l.avatar_radius, ACCENT);
  const std::string& login = signed_in.account.login;
  // The avatar circle and its letter share one centre, so the letter sits in the middle of the
  // circle.
  paint_text_centred(root, ImVec2(l.avatar_x, l.avatar_y), avatar_letter(login), {text_size::lead, Face::bold, WHITE});
  text_in_rect(root, l.login, login, {text_size::body, Face::bold, DARK_TEXT});
  text_in_rect(root, l.account_caption, "Аккаунт Vantorel", {text_size::caption, Face::regular, MUTED_TEXT});
  if (link_button(root, l.account_link, "Личный кабинет ↗").clicked) slot.set(action::OpenAccountPage{});
  if (link_button(root, l.logout, "Выйти").clicked) slot.set(action::Logout{});
}

void draw_card(AppState& app, const Area& root, const CardLayout& card, ActionSlot& slot) {
  const AccountState& signed_in = *app.account_state;
  const Account& account = signed_in.account;
  const Product& bundle = signed_in.catalog.bundle;
  // The bundle's expiry, if a subscription is active. It picks the caption, the line under the
  // title and the first button.
  const auto active = subscription_expiry(account, bundle_id);
  const bool pending = has_pending_order(account, bundle_id);
  const bool live = signed_in.prices_live;

  paint_brand_gradient(root, card.card);
  text_in_rect(root, card.caption, active ? "МОЯ ПОДПИСКА" : "ЕДИНАЯ ПОДПИСКА",
               {text_size::small_caption, Face::bold, LIGHT_TINT});
  heading(root, card.title, bundle.name, {text_size::card_title, Face::bold, WHITE});
  // The program count is fixed text, not read from the catalog.
  const std::string line = active ? "Все 16 программ до " + format_date(*active) + "."
                                  : "Все 16 программ за " + format_price(bundle.price) + " в месяц.";
  text_in_rect(root, card.line, line, {text_size::body_large, Face::regular, LIGHT_TINT});

  // The first matching case wins: an active subscription, then a pending order, then live prices.
  // Without live prices the button offers Refresh, which is the default action.
  std::string_view first_text;
  UiAction first_action = action::Refresh{};
  if (active) {
    first_text = "Моя подписка ↗";
    first_action = action::OpenAccountPage{};
  } else if (pending) {
    first_text = "Заявка отправлена ↗";
    first_action = action::OpenAccountPage{};
  } else if (live) {
    first_text = "Выбрать тариф";
    first_action = action::OrderProduct{clone_product(bundle)};
  } else {
    first_text = "Обновить цены";
  }
  if (filled_button(root, card.first_button, first_text, {LIGHT_TINT, DARK_TEXT}).clicked) {
    slot.set(std::move(first_action));
  }
  // The custom-set shortcut appears only when the first button offers a plan. That means discounts
  // exist, there is no subscription or pending order, and prices are live.
  if (signed_in.catalog.discounts && !active && !pending && live) {
    if (filled_button(root, card.second_button, "Собрать свой набор", {ACCENT, WHITE}).clicked) {
      slot.set(action::SelectPage{Page::custom_set});
    }
  }

  // The icons are painted into a child area at the card's rectangle instead of the root area. The
  // layout places them partly past the card's edges.
  const Area decoration = child_ui_at(root, card.card);
  paint_program_icon(decoration, card.front_icon, icon_texture(app, card_front_icon), card_front_icon, card.front_icon_angle);
  paint_program_icon(decoration, card.back_icon, icon_texture(app, card_back_icon), card_back_icon, card.back_icon_angle);
}

}  // namespace

// Page, filter and needle are all hashed into the id, so changing any one of them gives the list a
// different scroll id.
ImGuiID library_scroll_id(Page page, LibraryFilter filter, std::string_view needle) {
  return IdHash().add("library").add(std::uint64_t(page)).add(std::uint64_t(filter)).add(needle).value();
}

void draw_main_window(const Area& root, AppState& app, ActionSlot& slot) {
  if (!app.account_state) return;
  const Rect window = root.rect;
  const bool status_shown = status_box_shown(app);
  // A pending bundle order widens the card's first button, because its "Заявка отправлена ↗" label
  // is longer.
  const bool bundle_pending = has_pending_order(app.account_state->account, bundle_id);
  const MainWindowLayout l = layout_main_window(window, {app.page, status_shown, bundle_pending});
  const PageRow& page = page_rows[std::size_t(app.page)];

  draw_sidebar(app, root, l, slot);

  text_in_rect(root, l.header_caption, "РАБОЧЕЕ ПРОСТРАНСТВО", {text_size::small_caption, Face::bold, MUTED_TEXT});
  heading(root, l.title, page.name, {text_size::page_title, Face::bold, DARK_TEXT});
  if (filled_button(root, l.refresh, "Обновить список", {WHITE, DARK_TEXT}).clicked) slot.set(action::Refresh{});

  // The custom-set page shares the sidebar and header but draws its own content. The layout leaves
  // the card, chips and list unset for it.
  if (app.page == Page::custom_set) {
    draw_custom_set_page(root, app, slot);
    return;
  }

  // The card is absent on the updates page, and the status box only appears while it is shown.
  if (l.card) draw_card(app, root, *l.card, slot);
  if (l.status_box) draw_status_box(root, *l.status_box, app);

  heading(root, l.section_heading, page.section, {text_size::section_heading, Face::bold, DARK_TEXT});
  text_field(root, l.search, "Поиск программ", app.search, "Поиск программ");
  // After the field, so the list follows what was typed in this very frame.
  const std::string needle = search_needle(app.search);

  if (l.chips) {
    for (std::size_t i = 0; i < l.chips->size(); ++i) {
      const LibraryFilter value = LibraryFilter(i);
      const bool selected = app.library_filter == value;
      const Response r = filled_button(root, (*l.chips)[i], chip_labels[i],
                                       {selected ? SELECTION_FILL : WINDOW_FILL, selected ? ACCENT : MUTED_TEXT});
      set_selected(r, selected);
      // The new filter is stored immediately. The scroll id and draw_program_rows, both further
      // down, already use it in this frame.
      if (r.clicked) app.library_filter = value;
    }
  }

  paint_line(root, ImVec2(l.columns.content_left, l.list_separator_y),
             ImVec2(l.columns.content_right, l.list_separator_y), SEPARATOR);
  const Area list = child_ui_at(root, l.list);
  Area scroll = begin_scroll_area(list, l.list, library_scroll_id(app.page, app.library_filter, needle));
  draw_program_rows(scroll, app, slot);
  end_scroll_area();
}

}  // namespace vantorel::ui
