#pragma once
// Where the main window puts everything, worked out from the window rectangle
// alone, so the drawing routine and the tests share one set of numbers.
#include <imgui.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "main/app_state.h"
#include "ui/rect.h"

namespace vantorel::ui {

// The horizontal split of the window: the sidebar and the content column.
struct MainColumns {
  float sidebar_width = 0;
  float margin = 0;  // between the sidebar and the content, and right of the content
  float content_left = 0;
  float content_width = 0;
  float content_right = 0;
};

MainColumns main_columns(const Rect& window);

// The subscription card on the library and subscriptions pages.
struct CardLayout {
  float height = 0;  // 170, or 146 in a window lower than 660
  Rect card;
  Rect caption;
  Rect title;
  Rect line;
  Rect first_button;   // 172 wide with a pending bundle order, else 144
  Rect second_button;  // "Собрать свой набор"
  Rect front_icon;     // the two decorative icons, cut at the card's edges
  Rect back_icon;
  float front_icon_angle = -0.18f;
  float back_icon_angle = 0.15f;
};

struct MainWindowLayout {
  MainColumns columns;

  // Sidebar.
  Rect sidebar;
  float sidebar_separator_x = 0;
  Rect product_heading;
  Rect product_caption;
  std::array<Rect, 4> page_items;  // by page number
  std::array<ImVec2, 4> page_icons{};  // the centre of each page item's icon
  float account_top = 0;           // q: the account block's separator line
  Rect account_separator;          // a line: y0 == y1
  float avatar_x = 0, avatar_y = 0;
  float avatar_radius = 0;
  Rect login;
  Rect account_caption;
  Rect account_link;
  Rect logout;

  // Header of the content column.
  Rect header_caption;
  Rect title;
  Rect refresh;

  // Pages 0 to 2 (page 3 draws its own content below the header).
  std::optional<CardLayout> card;       // pages 0 and 2
  std::optional<Rect> status_box;       // only while the status box is shown
  Rect section_heading;
  Rect search;
  std::optional<std::array<Rect, 3>> chips;  // page 0
  float list_separator_y = 0;
  Rect list;  // the scrolled list's child area
};

struct MainWindowInputs {
  Page page = Page::library;
  bool status_shown = false;          // an operation runs or the status text is not empty
  bool bundle_order_pending = false;  // widens the card's first button
};

MainWindowLayout layout_main_window(const Rect& window, const MainWindowInputs& inputs);

// The chips' widths, in the filter order.
inline constexpr std::array<float, 3> chip_widths = {60, 118, 140};

// The avatar's letter: the login's first character, an ASCII letter a to z as
// its capital, anything else unchanged; "V" for an empty login.
std::string avatar_letter(std::string_view login);

// The search text as the list filters by it: Unicode blanks cut from both
// ends, then lower-cased by the full Unicode rules.
std::string search_needle(std::string_view search);

}  // namespace vantorel::ui
