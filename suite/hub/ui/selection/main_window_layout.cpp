#include "ui/selection/main_window_layout.h"

#include <algorithm>

#include "records/unicode.h"

namespace vantorel::ui {

namespace {

CardLayout layout_card(const Rect& window, const MainColumns& c, bool bundle_order_pending) {
  const float y0 = window.y0, S = c.content_left, V = c.content_width;
  CardLayout card;
  card.height = window.height() < 660 ? 146.0f : 170.0f;
  const float Y = card.height;
  const float top = y0 + 112;
  card.card = span(S, c.content_right, top, Y);
  card.caption = span(S + 28, S + 28 + 0.55f * V, y0 + 128, 19);
  card.title = span(S + 28, S + 28 + 0.55f * V, y0 + 149, 39);
  card.line = span(S + 28, S + 28 + 0.59f * V, y0 + 189, 22);
  const float button_top = top + Y - 46;
  card.first_button = Rect::from_size(S + 28, button_top, bundle_order_pending ? 172.0f : 144.0f, 34);
  card.second_button = Rect::from_size(S + 182, button_top, 168, 34);
  const float s = std::min(0.157f * V, 0.78f * Y);
  card.front_icon = Rect::from_size(S + V - 2.52f * s, top + 0.43f * (Y - s), at_least_one(s), s);
  card.back_icon = Rect::from_size(S + V - 1.52f * s, top + Y - 1.02f * s, at_least_one(1.27f * s), 1.27f * s);
  return card;
}

}  // namespace

MainColumns main_columns(const Rect& window) {
  const float W = window.width();
  MainColumns c;
  c.sidebar_width = std::min(std::max(0.185f * W, 174.0f), 238.0f);
  c.margin = std::min(std::max(0.04f * W, 25.0f), 57.0f);
  c.content_left = window.x0 + c.sidebar_width + c.margin;
  c.content_width = std::max(W - c.sidebar_width - 2 * c.margin, 1.0f);
  c.content_right = c.content_left + c.content_width;
  return c;
}

MainWindowLayout layout_main_window(const Rect& window, const MainWindowInputs& inputs) {
  MainWindowLayout l;
  const float x0 = window.x0, y0 = window.y0, H = window.height();
  l.columns = main_columns(window);
  const float sw = l.columns.sidebar_width;
  const float S = l.columns.content_left, V = l.columns.content_width, E = l.columns.content_right;

  l.sidebar = Rect{x0, y0, x0 + sw, y0 + H};
  l.sidebar_separator_x = x0 + sw;
  l.product_heading = span(x0 + 23, x0 + 23 + (sw - 35), y0 + 25, 42);
  l.product_caption = span(x0 + 23, x0 + 23 + (sw - 27), y0 + 94, 20);
  for (std::size_t i = 0; i < l.page_items.size(); ++i) {
    l.page_items[i] = span(x0 + 12, x0 + 12 + (sw - 24), y0 + 124 + 46.0f * float(i), 40);
  }
  for (std::size_t i = 0; i < l.page_items.size(); ++i) l.page_icons[i] = ImVec2(x0 + 29, l.page_items[i].y0 + 20);

  const float q = y0 + H - 145;
  l.account_top = q;
  l.account_separator = Rect{x0 + 16, q, x0 + 16 + at_least_one(sw - 32), q};
  l.avatar_x = x0 + 36;
  l.avatar_y = q + 34;
  l.avatar_radius = 17;
  l.login = span(x0 + 61, x0 + 61 + (sw - 72), q + 14, 23);
  l.account_caption = span(x0 + 61, x0 + 61 + (sw - 72), q + 36, 18);
  l.account_link = span(x0 + 22, x0 + 22 + (sw - 26), q + 62, 29);
  l.logout = span(x0 + 22, x0 + 22 + (sw - 26), q + 95, 29);

  l.header_caption = span(S, E, y0 + 24, 20);
  l.title = span(S, E, y0 + 45, 51);
  l.refresh = Rect{E - 151, y0 + 48, E, y0 + 82};

  if (inputs.page == Page::custom_set) return l;

  float X = 112;
  if (inputs.page != Page::updates) {
    l.card = layout_card(window, l.columns, inputs.bundle_order_pending);
    X = 112 + l.card->height + 16;
  }
  if (inputs.status_shown) {
    l.status_box = span(S, E, y0 + X, 38);
    X += 44;
  }
  l.section_heading = span(S, S + (V - 272), y0 + X, 38);
  l.search = Rect{E - 234, y0 + X + 1, E, y0 + X + 1 + 35};
  X += 46;
  if (inputs.page == Page::library) {
    std::array<Rect, 3> chips;
    float d = 0;
    for (std::size_t i = 0; i < chips.size(); ++i) {
      chips[i] = Rect::from_size(S + d, y0 + X, chip_widths[i], 31);
      d += chip_widths[i] + 4;
    }
    l.chips = chips;
    X += 42;
  }
  l.list_separator_y = y0 + X;
  // A window lower than its content keeps a list one point high rather than
  // one turned inside out.
  l.list = Rect{S, y0 + X + 1, E, std::max(y0 + H - 13, y0 + X + 2)};
  return l;
}

std::string avatar_letter(std::string_view login) {
  if (login.empty()) return "V";
  const auto lead = static_cast<unsigned char>(login.front());
  if (lead >= 'a' && lead <= 'z') return std::string(1, char(lead - 'a' + 'A'));
  // The whole first character; an ill-formed start gives its first byte.
  return std::string(login.substr(0, std::max<std::size_t>(unicode::utf8_sequence(login), 1)));
}

std::string search_needle(std::string_view search) {
  return unicode::to_lower(unicode::trim_white_space(search));
}

}  // namespace vantorel::ui
