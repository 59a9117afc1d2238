/*
 * Turns a window rectangle into the main window's fixed geometry. main_columns splits the width
 * into sidebar, margin and content. layout_main_window then places the sidebar, the account block
 * at the bottom, the header, and, except on the custom-set page, the card, status box, section
 * row, chips and list, stacked downward by a RowStack. Two text helpers for the avatar letter and
 * the search needle live here too, so drawing and tests share them.
 */
#include "ui/selection/main_window_layout.h"

#include <algorithm>

#include "records/unicode.h"

namespace vantorel::ui {

namespace {

// Rows of the content column, from the window's top.
constexpr float card_top = 112;
constexpr float card_gap = 16;          // below the card
constexpr float status_box_height = 38;
constexpr float status_box_gap = 6;     // below the status box
constexpr float section_row_height = 46;  // the section heading and the search field beside it
constexpr float chip_row_height = 42;
constexpr float list_foot = 13;         // below the list, above the window's bottom edge

CardLayout layout_card(const Rect& window, const MainColumns& c, bool bundle_order_pending) {
  const float y0 = window.y0, left = c.content_left, width = c.content_width;
  CardLayout card;
  // A window lower than 660 gets the shorter card.
  card.height = window.height() < 660 ? 146.0f : 170.0f;
  const float height = card.height;
  const float top = y0 + card_top;
  card.card = span(left, c.content_right, top, height);
  const float text_left = left + 28;
  // Text rows start 16 below the card's top, at 128 from the window top. The caption takes 128 to
  // 147, a 2-point gap, then the title 149 to 188.
  RowStack text = RowStack::across(text_left, text_left + 0.55f * width, y0, 128);
  card.caption = text.row(19);
  card.title = text.gap(2).row(39);
  // The line is wider than the column above it, so a new stack starts at the first stack's offset
  // after a 1-point gap, covering 189 to 211.
  card.line = RowStack::across(text_left, text_left + 0.59f * width, y0, text.gap(1).offset()).row(22);
  // The buttons sit 46 above the card's bottom, so 34 high they leave 12 below.
  const float button_top = top + height - 46;
  card.first_button = Rect::from_size(text_left, button_top, bundle_order_pending ? 172.0f : 144.0f, 34);
  card.second_button = Rect::from_size(left + 182, button_top, 168, 34);
  // The icon size is capped by both width and height. For example, width 700 and height 170 give
  // min(109.9, 132.6) = 109.9.
  const float s = std::min(0.157f * width, 0.78f * height);
  card.front_icon = Rect::from_size(left + width - 2.52f * s, top + 0.43f * (height - s), at_least_one(s), s);
  // The back icon reaches 0.25·s below the card's bottom (top+height-1.02s+1.27s) and stops 0.25·s
  // left of its right edge. The front icon ends 1.52·s left of the right edge.
  card.back_icon =
      Rect::from_size(left + width - 1.52f * s, top + height - 1.02f * s, at_least_one(1.27f * s), 1.27f * s);
  return card;
}

}  // namespace

MainColumns main_columns(const Rect& window) {
  const float W = window.width();
  MainColumns c;
  // Each width is clamped between bounds. For W = 1000: sidebar 185, margin 40, content from
  // x0+225 and 735 wide.
  c.sidebar_width = std::min(std::max(0.185f * W, 174.0f), 238.0f);
  c.margin = std::min(std::max(0.04f * W, 25.0f), 57.0f);
  c.content_left = window.x0 + c.sidebar_width + c.margin;
  // The width is kept at least 1, so very narrow windows do not give a negative content column.
  c.content_width = std::max(W - c.sidebar_width - 2 * c.margin, 1.0f);
  c.content_right = c.content_left + c.content_width;
  return c;
}

MainWindowLayout layout_main_window(const Rect& window, const MainWindowInputs& inputs) {
  MainWindowLayout l;
  const float x0 = window.x0, y0 = window.y0, H = window.height();
  l.columns = main_columns(window);
  const float sidebar_width = l.columns.sidebar_width;
  const float left = l.columns.content_left, width = l.columns.content_width, right = l.columns.content_right;

  l.sidebar = Rect{x0, y0, x0 + sidebar_width, y0 + H};
  l.sidebar_separator_x = x0 + sidebar_width;
  l.product_heading = span(x0 + 23, x0 + 23 + (sidebar_width - 35), y0 + 25, 42);
  l.product_caption = span(x0 + 23, x0 + 23 + (sidebar_width - 27), y0 + 94, 20);
  // Four 40-point items with 6-point gaps: tops at 124, 170, 216 and 262. Each page's rectangle
  // exists even when its item is not drawn.
  RowStack items = RowStack::across(x0 + 12, x0 + 12 + (sidebar_width - 24), y0, 124);
  for (Rect& item : l.page_items) {
    item = items.row(40);
    items.gap(6);
  }
  // The icon sits 20 down, which is the vertical middle of a 40-point item.
  for (std::size_t i = 0; i < l.page_items.size(); ++i) l.page_icons[i] = ImVec2(x0 + 29, l.page_items[i].y0 + 20);

  // The account block is anchored 145 above the window bottom, independent of the page items above
  // it.
  const float q = y0 + H - 145;
  l.account_top = q;
  l.account_separator = Rect{x0 + 16, q, x0 + 16 + at_least_one(sidebar_width - 32), q};
  l.avatar_x = x0 + 36;
  l.avatar_y = q + 34;
  l.avatar_radius = 17;
  // The login and its caption overlap by a point: their tops are the design's.
  RowStack account = RowStack::across(x0 + 61, x0 + 61 + (sidebar_width - 72), q);
  l.login = account.at(14, 23);
  l.account_caption = account.at(36, 18);
  RowStack links = RowStack::across(x0 + 22, x0 + 22 + (sidebar_width - 26), q, 62);
  l.account_link = links.row(29);
  l.logout = links.gap(4).row(29);

  l.header_caption = span(left, right, y0 + 24, 20);
  l.title = span(left, right, y0 + 45, 51);
  l.refresh = Rect{right - 151, y0 + 48, right, y0 + 82};

  // The custom-set layout stops after the header. The optional parts stay empty and the list and
  // section rectangles keep their defaults.
  if (inputs.page == Page::custom_set) return l;

  RowStack rows = RowStack::across(left, right, y0, card_top);
  // The updates page has no card, so its section row starts right at card_top.
  if (inputs.page != Page::updates) {
    l.card = layout_card(window, l.columns, inputs.bundle_order_pending);
    rows.gap(l.card->height + card_gap);
  }
  if (inputs.status_shown) {
    l.status_box = rows.row(status_box_height);
    rows.gap(status_box_gap);
  }
  const Rect section = rows.row(section_row_height);
  // The heading leaves 272 at the right: the 234-wide search field plus a 38-point gap.
  l.section_heading = span(left, left + (width - 272), section.y0, 38);
  l.search = Rect{right - 234, section.y0 + 1, right, section.y0 + 1 + 35};
  if (inputs.page == Page::library) {
    const Rect chip_row = rows.row(chip_row_height);
    std::array<Rect, 3> chips;
    float d = 0;
    for (std::size_t i = 0; i < chips.size(); ++i) {
      // Chips are laid left to right with 4-point gaps. Widths 60, 118 and 140 start at offsets 0,
      // 64 and 186.
      chips[i] = Rect::from_size(left + d, chip_row.y0, chip_widths[i], 31);
      d += chip_widths[i] + 4;
    }
    l.chips = chips;
  }
  l.list_separator_y = rows.y();
  // A window lower than its content keeps a list one point high rather than
  // one turned inside out.
  l.list = Rect{left, rows.y() + 1, right, std::max(y0 + H - list_foot, rows.y() + 2)};
  return l;
}

std::string avatar_letter(std::string_view login) {
  if (login.empty()) return "V";
  const auto lead = static_cast<unsigned char>(login.front());
  // Only ASCII a to z is capitalised here. Every other first character is returned as it is.
  if (lead >= 'a' && lead <= 'z') return std::string(1, char(lead - 'a' + 'A'));
  // The whole first character; an ill-formed start gives its first byte.
  return std::string(login.substr(0, std::max<std::size_t>(unicode::utf8_sequence(login), 1)));
}

std::string search_needle(std::string_view search) {
  return unicode::to_lower(unicode::trim_white_space(search));
}

}  // namespace vantorel::ui
