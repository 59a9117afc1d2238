/*
 * Draws the custom-set page and applies what its lists report. draw_custom_set_page lays the page
 * out, then draws the discount ladder, the status box, the offer combo, the tile grid and the
 * summary card. Each list's click changes app.selection directly and clears the status text. The
 * order button instead hands an action to the slot. The layout is worked out twice, because
 * "Выбрать все" can clear the status and shift everything below it.
 */
#include "ui/selection/custom_set_page.h"

#include <algorithm>
#include <optional>

#include "main/actions.h"
#include "ui/selection/custom_set_layout.h"
#include "ui/selection/custom_set_lists.h"
#include "ui/selection/main_window_layout.h"
#include "ui/selection/status_box.h"

namespace vantorel::ui {

namespace {

constexpr std::string_view ladder_default = "Выберите программы, чтобы узнать стоимость за месяц.";
constexpr std::string_view five_blanks = "     ";
constexpr std::string_view no_live_prices = "Обновите список, чтобы получить цены наборов.";
constexpr std::string_view empty_set_text = "Отметьте нужные программы в списке, чтобы узнать стоимость набора.";

// A change made on this page: the status line no longer describes the set.
void set_changed(AppState& app) { app.status_text.clear(); }

// The line above the order button and what the button does, first match wins.
void draw_order_row(AppState& app, const Area& area, const CustomSetPageLayout& l, const Quote& quote,
                    ActionSlot& slot) {
  const Catalog& catalog = app.account_state->catalog;
  const Account& account = app.account_state->account;
  const bool bundle_pending = has_pending_order(account, bundle_id);
  const bool bundle_active = subscription_expiry(account, bundle_id).has_value();
  const std::string bundle_line = "Все 16 программ за " + format_price(catalog.bundle.price) + " в месяц.";

  enum class Effect { order_set, order_bundle, account_page };
  std::string_view caption = "Перейти к заявке";
  Effect effect = Effect::order_set;
  // Cases in order: the quote covers the whole suite, then the set costs at least the bundle, then
  // the set matches a named offer. For example, a set at 2500 against a bundle at 2400 offers the
  // bundle, or the account page if the bundle is pending or active.
  if (quote.whole_suite) {
    text_in_rect(area, l.offer_line_short, catalog.bundle.name, {text_size::body_large, Face::bold, ACCENT});
    if (bundle_pending) {
      caption = "Заявка отправлена ↗";
      effect = Effect::account_page;
    }
  } else if (quote.price >= catalog.bundle.price) {
    wrapped_text_in_rect(area, l.offer_line_tall, bundle_line, {text_size::body, Face::regular, SUCCESS});
    if (bundle_pending || bundle_active) {
      caption = "Открыть кабинет ↗";
      effect = Effect::account_page;
    } else {
      caption = "Выбрать весь Vantorel";
      effect = Effect::order_bundle;
    }
  } else if (quote.offer_name) {
    hover_text(text_in_rect(area, l.offer_line_short, *quote.offer_name, {text_size::body_large, Face::bold, ACCENT}),
               *quote.offer_name);
  }
  // The caption and the effect are settled together before the click is checked, so the button
  // always does what it says; with no click nothing is queued.
  if (!filled_button(area, l.order_button, caption, {ACCENT, WHITE}).clicked) return;
  switch (effect) {
    case Effect::order_set: slot.set(action::OrderSelection{quote}); break;
    case Effect::order_bundle: slot.set(action::OrderProduct{clone_product(catalog.bundle)}); break;
    case Effect::account_page: slot.set(action::OpenAccountPage{}); break;
  }
}

}  // namespace

// Counts from 2 up that share a percent merge into one range, zero-percent ranges are skipped, and
// the first count missing from the table ends the ladder. For example, {2:5, 3:5, 4:10, 5:10} with
// count 5 gives "2–3 шт. — 5%" and "4–5 шт. — 10%", five blanks apart.
std::string discount_ladder_text(const DiscountTable& table, std::uint64_t count) {
  std::string parts;
  if (count >= 2) {
    std::uint64_t k = 2;
    while (k <= count) {
      const auto entry = table.find(k);
      if (entry == table.end()) break;
      const std::uint64_t p = entry->second;
      std::uint64_t j = k;
      while (j < count) {
        const auto next = table.find(j + 1);
        if (next == table.end() || next->second != p) break;
        ++j;
      }
      if (p != 0) {
        if (!parts.empty()) parts += five_blanks;
        parts += std::to_string(k);
        if (j != k) parts += "–" + std::to_string(j);
        parts += " шт. — " + std::to_string(p) + "%";
      }
      k = j + 1;
    }
  }
  // A count below 2, or a table with no non-zero percent, gives the default prompt.
  if (parts.empty()) return std::string(ladder_default);
  return "Скидки за количество" + std::string(five_blanks) + parts;
}

// The programs "Выбрать все" picks: every catalog program without a pending order, in catalog
// order.
std::vector<std::string> ids_without_pending_order(const std::vector<Product>& products, const Account& account) {
  std::vector<std::string> ids;
  for (const Product& p : products) {
    if (!has_pending_order(account, p.id)) ids.push_back(p.id);
  }
  return ids;
}

void draw_discount_line(const Area& area, Rect rect, const Quote& quote) {
  const DiscountLine line = discount_line(quote);
  text_in_rect(area, rect, line.text, {text_size::body, Face::bold, line.colour});
}

void draw_subtotal_and_discount(const Area& area, Rect subtotal, Rect discount, const Quote& quote) {
  text_in_rect(area, subtotal, "По отдельности  " + format_price(quote.subtotal),
               {text_size::body, Face::regular, MUTED_TEXT});
  draw_discount_line(area, discount, quote);
}

void draw_custom_set_page(const Area& area, AppState& app, ActionSlot& slot) {
  if (!app.account_state) return;
  const MainColumns columns = main_columns(area.rect);
  const ContentColumn column{columns.content_left, columns.content_width, area.rect.y0, area.rect.height()};
  const AccountState& signed_in = *app.account_state;
  const Catalog& catalog = signed_in.catalog;
  const Account& account = signed_in.account;
  CustomSetPageLayout l = custom_set_page_layout(column, status_box_shown(app), !catalog.offers.empty());

  // Without a discount table or live prices, the page shows only the notice.
  if (!catalog.discounts || !signed_in.prices_live) {
    notice_text(area, l.guard, no_live_prices, Tone::error);
    return;
  }

  const std::uint64_t limit = max_discount_tier(catalog);
  const std::uint64_t programs = catalog.products.size();
  // The ladder runs to one less than the number of programs, capped at the limit: 16 programs with
  // limit 16 show counts up to 15.
  const std::uint64_t ladder_count = std::min<std::uint64_t>(programs == 0 ? 0 : programs - 1, limit);
  const std::string ladder = discount_ladder_text(*catalog.discounts, ladder_count);

  const bool something_to_add =
      std::any_of(catalog.products.begin(), catalog.products.end(), [&](const Product& p) {
        return !app.selection.contains(p.id) && !has_pending_order(account, p.id);
      });
  // Offered only when the limit lets every program be chosen and some program is neither chosen
  // nor pending.
  if (limit == programs && programs != 0 && something_to_add) {
    if (filled_button(area, l.select_all, "Выбрать все", {WHITE, DARK_TEXT}).clicked) {
      const std::vector<std::string> ids = ids_without_pending_order(catalog.products, account);
      // The selection is replaced, not extended.
      app.selection = ProgramSelection(ids.begin(), ids.end());
      set_changed(app);
    }
  }

  hover_text(text_in_rect(area, l.ladder, ladder, {text_size::body_large, Face::regular, MUTED_TEXT}), ladder);
  // "Выбрать все" may just have emptied the status: the box and everything
  // below it follow the status as it stands now, not as the frame began.
  l = custom_set_page_layout(column, status_box_shown(app), !catalog.offers.empty());
  draw_status_box(area, l.status, app);

  if (!catalog.offers.empty()) {
    const Area combo_area = child_ui_at(area, l.combo);
    // The matching offer names the combo and marks its row in the menu; with none, the combo shows
    // the prompt.
    const Preset* matching = find_offer(catalog, app.selection);
    const std::string_view shown = matching ? std::string_view(matching->name) : no_offer_text;
    if (std::optional<Area> menu =
            begin_combo_box(combo_area, l.combo_box, "named-offers", shown,
                            {{text_size::body_large, Face::bold, ACCENT}, l.offer_menu_height,
                             preset_menu_width(l.left_column_width)})) {
      std::optional<ProgramSelection> chosen;
      draw_preset_menu(*menu, app, matching, chosen);
      end_combo_box();
      // A chosen offer replaces the whole selection and asks for a repaint.
      if (chosen) {
        app.selection = std::move(*chosen);
        set_changed(app);
        request_repaint(area);
      }
    }
  }

  // The tile grid.
  std::optional<std::string> just_added;
  {
    const Area grid_area = child_ui_at(area, l.grid);
    Area grid = begin_scroll_area(grid_area, l.grid, id_of("set-choices"));
    std::optional<std::string> clicked;
    draw_product_tiles(grid, app, clicked);
    end_scroll_area();
    if (clicked) {
      // A click toggles: erase removes a chosen program; otherwise the program is added only below
      // the limit, and only then kept as just added. The status is cleared even when a full set
      // refuses the add.
      if (app.selection.erase(*clicked) == 0 && app.selection.size() < limit) {
        app.selection.insert(*clicked);
        just_added = std::move(clicked);
      }
      set_changed(app);
      request_repaint(area);
    }
  }

  // The summary card.
  paint_rect(area, l.card, WHITE, l.card_radius);
  paint_rect_outline(area, l.card, SEPARATOR, 1, l.card_radius);
  // n is read after the grid's click was applied, so the heading counts this frame's change.
  const std::size_t n = app.selection.size();
  heading(area, l.heading, "Выбрано " + std::to_string(n) + " из " + std::to_string(limit),
          {text_size::card_heading, Face::bold, DARK_TEXT});
  // An empty set shows the prompt and ends the page: no lines, totals, order row or reset link.
  if (n == 0) {
    wrapped_text_in_rect(area, l.empty_text, empty_set_text, {text_size::body_large, Face::regular, MUTED_TEXT});
    return;
  }

  {
    const Area lines_area = child_ui_at(area, l.lines);
    Area lines = begin_scroll_area(lines_area, l.lines, id_of("order-lines"));
    std::optional<std::string> removed;
    draw_selection_items(lines, app, just_added, removed);
    end_scroll_area();
    if (removed) {
      // The removal is applied once the lines area has ended, so the quote below already uses the
      // smaller set.
      app.selection.erase(*removed);
      set_changed(app);
      request_repaint(area);
    }
  }

  paint_line(area, {l.separator.x0, l.separator_y}, {l.separator.x1, l.separator_y}, SEPARATOR, 1);
  // With no quote, the separator still shows but the totals and the order row do not.
  if (const std::optional<Quote> quote = quote_selection(catalog, app.selection)) {
    // Subtotal and discount show only for two or more programs, and only when the price does not
    // exceed the subtotal.
    if (n != 1 && quote->price <= quote->subtotal) {
      draw_subtotal_and_discount(area, l.subtotal, l.discount, *quote);
    }
    const Response price = text_in_rect(area, l.price, format_price(quote->price) + " в месяц",
                                        {text_size::section_heading, Face::bold, DARK_TEXT});
    mark_live_region(price, Urgency::polite);
    draw_order_row(app, area, l, *quote, slot);
  }
  // Reset empties the selection and clears the status line, like every other change on this page.
  if (link_button(area, l.reset, "Сбросить выбор").clicked) {
    clear_selection(app.selection);
    set_changed(app);
  }
}

}  // namespace vantorel::ui
