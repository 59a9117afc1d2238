// The main window's and the program rows' geometry and texts, as pure
// functions of the window, the catalog and the state.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/selection/main_window_layout.h"
#include "ui/selection/program_row_layout.h"

namespace vantorel::ui {
namespace {

// Rectangles from sums of single-precision numbers: equal to a few ulps.
void expect_rect(const Rect& got, const Rect& want) {
  // Each edge is compared on its own within 0.001, so a corner built as 205.35f + 44.4f passes
  // even when the last bits of the float sum differ.
  EXPECT_NEAR(got.x0, want.x0, 1e-3f);
  EXPECT_NEAR(got.y0, want.y0, 1e-3f);
  EXPECT_NEAR(got.x1, want.x1, 1e-3f);
  EXPECT_NEAR(got.y1, want.y1, 1e-3f);
}

// The table fits a sidebar of 18.5% of the width held to 174..238, a margin of 4% held to 25..57,
// and content of the width less the sidebar and two margins but at least 1. For example, 1110
// gives 205.35, 44.4 and 1110 - 205.35 - 88.8 = 815.85, and 100 gives 100 - 174 - 50 < 0, so the
// content keeps 1.
TEST(MainWindowLayout, ColumnsFollowTheWindowWidthBetweenTheirCaps) {
  struct Case {
    float width, sidebar, margin, content_width;
  };
  const Case cases[] = {
      {840, 174, 33.6f, 598.8f},        // the minimum window: sidebar at its floor
      {1110, 205.35f, 44.4f, 815.85f},  // the default window
      {1600, 238, 57, 1248},            // both at their caps
      {2400, 238, 57, 2048},
      {300, 174, 25, 76},
      {100, 174, 25, 1},                // narrower than the sidebar: the content keeps one point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // The window starts at x = 10, so content_left must include that offset as well as the sidebar
    // and margin.
    const MainColumns m = main_columns(Rect::from_size(10, 20, c.width, 750));
    EXPECT_FLOAT_EQ(m.sidebar_width, c.sidebar);
    EXPECT_FLOAT_EQ(m.margin, c.margin);
    EXPECT_FLOAT_EQ(m.content_width, c.content_width);
    EXPECT_FLOAT_EQ(m.content_left, 10 + c.sidebar + c.margin);
    EXPECT_FLOAT_EQ(m.content_right, m.content_left + c.content_width);
  }
}

// Below the 112-point header, the card is 170 tall from a height of 660 and 146 below it. The
// section heading sits 16 under the card, or 44 lower with a status box. The list starts after a
// 46-point heading, 42 of chips on the library page only, and a 1-point separator. At 750,
// library: 112 + 170 + 16 = 298 and 298 + 46 + 42 + 1 = 387.
TEST(MainWindowLayout, CardHeightAndTheRunningOffsetBelowIt) {
  struct Case {
    float height;
    Page page;
    bool status;
    float card;     // 0: no card
    float section;  // the section heading's top, from the window's top
    float list_top;
  };
  const Case cases[] = {
      {750, Page::library, false, 170, 298, 298 + 46 + 42 + 1},
      {660, Page::library, false, 170, 298, 387},
      {659.9f, Page::library, false, 146, 274, 363},
      {584, Page::library, true, 146, 274 + 44, 407},
      {750, Page::subscriptions, false, 170, 298, 298 + 46 + 1},  // no chips
      {750, Page::updates, false, 0, 112, 112 + 46 + 1},
      {750, Page::updates, true, 0, 156, 156 + 46 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " page " << int(c.page) << " status " << c.status);
    // A non-zero top checks that every y is offset from the window's top and not from zero.
    const float y0 = 7;
    const auto l = layout_main_window(Rect::from_size(0, y0, 1110, c.height), {c.page, c.status, false});
    ASSERT_EQ(l.card.has_value(), c.card > 0);
    if (l.card) {
      EXPECT_FLOAT_EQ(l.card->height, c.card);
      expect_rect(l.card->card, Rect::from_size(l.columns.content_left, y0 + 112, l.columns.content_width, c.card));
    }
    ASSERT_EQ(l.status_box.has_value(), c.status);
    if (l.status_box) {
      // The status box occupies the 44 points that push the heading down, ending at the heading's
      // top.
      EXPECT_FLOAT_EQ(l.status_box->y0, l.section_heading.y0 - 44);
    }
    EXPECT_FLOAT_EQ(l.section_heading.y0, y0 + c.section);
    EXPECT_FLOAT_EQ(l.search.y0, y0 + c.section + 1);
    EXPECT_EQ(l.chips.has_value(), c.page == Page::library);
    EXPECT_FLOAT_EQ(l.list.y0, y0 + c.list_top);
    EXPECT_FLOAT_EQ(l.list_separator_y, l.list.y0 - 1);
    // The list runs to 13 points above the window's bottom, whatever the page.
    EXPECT_FLOAT_EQ(l.list.y1, y0 + c.height - 13);
  }
}

TEST(MainWindowLayout, DefaultWindowRectangles) {
  const auto l = layout_main_window(Rect::from_size(0, 0, 1110, 750), {Page::library, false, false});
  // S is the content's left edge and E its right edge in the default 1110-wide window: 249.75 and
  // 1065.6.
  const float S = 205.35f + 44.4f, E = S + 815.85f;
  // Sidebar items are 46 apart from y = 124, so the third starts at 216, inset 12 on each side.
  expect_rect(l.page_items[2], Rect::from_size(12, 124 + 92, 205.35f - 24, 40));
  EXPECT_FLOAT_EQ(l.account_top, 605);
  expect_rect(l.logout, Rect::from_size(22, 605 + 95, 205.35f - 26, 29));
  // The refresh button is 151 wide and right-aligned to the content edge, sharing the header's
  // band from 48 to 82.
  expect_rect(l.refresh, (Rect{E - 151, 48, E, 82}));
  // Both card buttons sit 46 above the card's bottom; the second starts at S + 28 + 144 + 10.
  expect_rect(l.card->first_button, Rect::from_size(S + 28, 112 + 170 - 46, 144, 34));
  expect_rect(l.card->second_button, Rect::from_size(S + 182, 112 + 170 - 46, 168, 34));
  expect_rect(l.search, (Rect{E - 234, 299, E, 334}));
  // The heading stops 272 short of E: the 234-point search box plus a 38-point gap.
  EXPECT_FLOAT_EQ(l.section_heading.x1, S + 815.85f - 272);
  ASSERT_TRUE(l.chips);
  EXPECT_FLOAT_EQ((*l.chips)[1].x0, S + 64);
  EXPECT_FLOAT_EQ((*l.chips)[2].x0, S + 186);
  EXPECT_FLOAT_EQ((*l.chips)[2].width(), 140);

  // With the third flag set, the first card button grows from 144 to 172.
  const auto pending = layout_main_window(Rect::from_size(0, 0, 1110, 750), {Page::library, false, true});
  EXPECT_FLOAT_EQ(pending.card->first_button.width(), 172);
}

TEST(MainWindowLayout, CustomSetPageStopsAfterTheHeader) {
  // The status flag is true here, yet this page still gets no status box.
  const auto l = layout_main_window(Rect::from_size(0, 0, 1110, 750), {Page::custom_set, true, false});
  EXPECT_FALSE(l.card);
  EXPECT_FALSE(l.status_box);
  EXPECT_FALSE(l.chips);
}

TEST(MainWindowLayout, TinyWindowKeepsEveryRectangleDrawable) {
  // Even a 1 by 1 window on the library page has a card, because a height under 660 only shrinks
  // it to 146. Every listed rectangle must stay at least one point wide.
  const auto l = layout_main_window(Rect::from_size(0, 0, 1, 1), {Page::library, true, true});
  for (const Rect& r : {l.product_heading, l.page_items[0], l.login, l.title, l.section_heading, l.card->caption,
                        l.card->front_icon, l.list}) {
    EXPECT_GE(r.width(), 1);
  }
  EXPECT_GE(l.list.height(), 1);
}

TEST(MainWindowText, AvatarLetter) {
  // Only ASCII letters are upper-cased ("ёжик" keeps "ё"); a digit or "_" is taken as it is, and
  // an empty login gives "V".
  const std::pair<const char*, const char*> cases[] = {
      {"anna", "A"}, {"zed", "Z"}, {"Anna", "A"}, {"7seas", "7"}, {"ёжик", "ё"}, {"Юля", "Ю"}, {"", "V"}, {"_x", "_"},
  };
  for (const auto& [login, letter] : cases) EXPECT_EQ(avatar_letter(login), letter) << login;
}

TEST(MainWindowText, SearchNeedleTrimsEveryUnicodeBlankAndLowersFully) {
  // The blanks include the no-break space, the ideographic space, the paragraph separator and the
  // em space. U+0130 lowers to two code points, "i" plus a combining dot.
  const std::pair<const char*, const char*> cases[] = {
      {"  Paint\t", "paint"},
      {"\u00a0\u3000ФОТО\u2029", "фото"},
      {" \u2003 ", ""},
      {"Two  Words", "two  words"},  // inner blanks stay
      {"\u0130", "i\u0307"},         // full lower-casing, not one character for one
  };
  for (const auto& [search, needle] : cases) EXPECT_EQ(search_needle(search), needle) << search;
}

// ---------------------------------------------------------------- program rows

TEST(ProgramRowLayout, StatusColumnWidensOnlyAbove685Points) {
  // The threshold is strict: 685 keeps the narrow 113, and anything above it gets 147.
  EXPECT_FLOAT_EQ(status_column_width(685), 113);
  EXPECT_FLOAT_EQ(status_column_width(685.5f), 147);

  // A row at x 10, y 100, 700 wide, 71 tall: a 46-point icon, the title from 69 to 69 + 700 - 196
  // - 147 = 426, the status ending 6 before the button, and the button 124 wide, 3 in from the
  // right.
  const auto r = layout_program_row(10, 100, 700);
  expect_rect(r.icon, Rect{10, 113, 56, 159});
  expect_rect(r.title, Rect{69, 112, 69 + 700 - 196 - 147, 136});
  expect_rect(r.subtitle, Rect{69, 136, 69 + 700 - 196 - 147, 158});
  expect_rect(r.status, Rect{10 + 700 - 124 - 147, 119, 10 + 700 - 124 - 6, 153});
  expect_rect(r.button, Rect{10 + 700 - 124, 118, 10 + 700 - 3, 153});
  expect_rect(r.separator, Rect{10, 171, 710, 171});

  const auto narrow = layout_program_row(0, 0, 685);
  EXPECT_FLOAT_EQ(narrow.status.x0, 685 - 124 - 113);

  // At width 20 the title is clamped to 1; the status keeps the narrow 113 less its 6-point gap,
  // so 107.
  const auto tiny = layout_program_row(0, 0, 20);
  EXPECT_FLOAT_EQ(tiny.title.width(), 1);
  EXPECT_FLOAT_EQ(tiny.status.width(), 107);
}

// Precedence first checks that both versions are full three-part versions ("1.2", "2.0" and ""
// never compare newer). The core decides first, then a release outranks its prerelease. Build
// metadata decides only after that: none sorts below any, numbers compare numerically and before
// words, and a longer list wins a tie. "007" and "7" are equal, so neither is newer.
TEST(ProgramRows, IsNewerVersion) {
  struct Case {
    const char *installed, *candidate;
    bool newer;
  };
  const Case cases[] = {
      {"1.2.0", "1.10.0", true},     {"1.10.0", "1.2.0", false},       {"1.2.0", "1.2.0", false},
      {"1.2.0", "1.2.0-beta", false}, {"1.2.0-beta", "1.2.0", true},   {"1.2", "9.0.0", false},
      {"1.2.0", "2.0", false},        {"1.2.0", "1.2.0+build.5", true}, {"", "1.0.0", false},
      {"1.0.0-alpha.2", "1.0.0-alpha.10", true},
      // Build metadata decides last, identifier by identifier; none comes first.
      {"1.2.0+build.5", "1.2.0", false}, {"1.2.0+build.1", "1.2.0+build.2", true},
      {"1.2.0+build.2", "1.2.0+build.10", true}, {"1.2.0+build.10", "1.2.0+build.2", false},
      {"1.2.0+build", "1.2.0+build.1", true}, {"1.2.0+9", "1.2.0+a", true},
      {"1.2.0+b", "1.2.0+a", false}, {"1.2.0+7", "1.2.0+007", false},
      {"1.2.0-rc.1+z", "1.2.0", true}, {"1.2.0+z", "1.2.1-rc.1", true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_newer_version(c.installed, c.candidate), c.newer) << c.installed << " -> " << c.candidate;
}

TEST(ProgramRows, SizeTextRoundsHalvesToEven) {
  // The sizes are mebibytes: 1'572'864 is 1.5 and becomes 2, 2'621'440 is 2.5 and also becomes 2,
  // 3'670'016 is 3.5 and becomes 4.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {157'286'400, "150 МБ"}, {1'572'864, "2 МБ"}, {2'621'440, "2 МБ"}, {524'288, "0 МБ"},
      {0, "0 МБ"},             {3'670'016, "4 МБ"}, {1'048'577, "1 МБ"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(size_text(bytes), text) << bytes;
}

// The default price of 990 is what the subscriptions page shows as "990 ₽ в месяц".
Product product(std::string id, std::string name, std::string description = "", std::uint64_t price = 990) {
  return Product{std::move(id), std::move(name), price, std::move(description)};
}

// The default size of exactly one mebibyte renders as "1 МБ" in the cut row.
Package package(std::string product, std::string version, std::uint64_t size = 1'048'576) {
  Package p;
  p.product = std::move(product);
  p.version = std::move(version);
  p.size = size;
  p.url = "https://hub.vantorel.test/d/" + p.product;
  return p;
}

// Ids are kept in row order, so comparisons below also check the order of the rows.
std::vector<std::string> row_ids(const std::vector<ProgramRowFacts>& rows) {
  std::vector<std::string> ids;
  for (const auto& r : rows) ids.push_back(r.product->id);
  return ids;
}

// The fixture covers these edge cases: cut has two packages, ghost has a package and an install
// but no product, sound has no package, and vector's installed "1.2" is no full version.
struct Library {
  std::vector<Product> products = {
      product("paint", "Paint", "Растровая графика"), product("photo", "Photo", "Обработка фотографий"),
      product("vector", "Vector", "Иллюстрации и логотипы"), product("sound", "Sound", "Звук"),
      product("cut", "Cut", "Монтаж видео"),
  };
  std::vector<Package> packages = {
      package("paint", "1.10.0"), package("photo", "1.2.0-beta"), package("vector", "2.0.0"),
      package("cut", "3.0.0"),    package("cut", "9.9.9"),         package("ghost", "1.0.0"),
  };
  std::map<std::string, std::string> installed = {
      {"paint", "1.2.0"}, {"photo", "1.2.0"}, {"vector", "1.2"}, {"ghost", "1.0.0"}};

  std::vector<ProgramRowFacts> rows(Page page, LibraryFilter filter = LibraryFilter::all,
                                    std::string_view needle = "") const {
    return select_program_rows({products, packages, &installed, page, filter, needle});
  }
};

// Ghost never appears, since rows come only from products; every product counts as subscribed.
TEST(ProgramRows, SelectionByPageFilterAndVersions) {
  const Library lib;
  // Only 1.2.0 -> 1.10.0 is an update: the beta is older than its release and
  // "1.2" is no semantic version; a package for an unknown program has no row.
  EXPECT_EQ(row_ids(lib.rows(Page::updates)), std::vector<std::string>{"paint"});
  EXPECT_EQ(row_ids(lib.rows(Page::library, LibraryFilter::installed)),
            (std::vector<std::string>{"paint", "photo", "vector"}));
  EXPECT_EQ(row_ids(lib.rows(Page::library, LibraryFilter::subscribed)).size(), 5u);
  EXPECT_EQ(row_ids(lib.rows(Page::subscriptions)).size(), 5u);

  const auto all = lib.rows(Page::library);
  ASSERT_EQ(all.size(), 5u);
  // The row takes the first matching package (3.0.0), not the highest version (9.9.9).
  EXPECT_EQ(all[4].package, &lib.packages[3]);  // the first of two packages with one id
  EXPECT_EQ(all[3].package, nullptr);
  EXPECT_FALSE(all[2].update);
}

// The searched text contains the title "Vantorel <name>", the id and the description. "sound sou"
// spans the name's end and the id's start, and "ntorel c" falls inside "vantorel cut".
TEST(ProgramRows, SearchMatchesTheWholeRowText) {
  const Library lib;
  struct Case {
    const char* needle;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"paint", {"paint"}},
      {"vect", {"vector"}},          // the id
      {"логотип", {"vector"}},       // a word of the description
      {"sound sou", {"sound"}},      // the name's end, a blank and the id's start
      {"фотографий", {"photo"}},     // Cyrillic, lower-cased on both sides
      {"vantorel", {"paint", "photo", "vector", "sound", "cut"}},
      {"ntorel c", {"cut"}},
      {"nothing", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(row_ids(lib.rows(Page::library, LibraryFilter::all, c.needle)), c.ids) << c.needle;
  // The main window lowers what was typed; the rows lower their own text.
  EXPECT_EQ(row_ids(lib.rows(Page::library, LibraryFilter::all, search_needle("  ОБРАБОТКА "))),
            std::vector<std::string>{"photo"});
}

TEST(ProgramRows, ContentByStateAndPage) {
  const Library lib;
  // A missing id records a failure and yields empty content, so the following checks fail visibly
  // instead of crashing.
  const auto by_id = [&](Page page, std::string_view id) {
    for (const auto& r : lib.rows(page)) {
      if (r.product->id == id) return describe_program_row(r, page);
    }
    ADD_FAILURE() << id;
    return ProgramRowContent{};
  };
  struct Case {
    Page page;
    const char* id;
    const char *subtitle, *status, *button;
  };
  // On the library page an update still shows "Открыть", with the update in the status text. A
  // package without an install shows its size; no package at all means "Нет сборки".
  const Case cases[] = {
      {Page::updates, "paint", "1.2.0  →  1.10.0", "Новая версия", "Обновить"},
      {Page::library, "paint", "Растровая графика", "Есть обновление", "Открыть"},
      {Page::library, "vector", "Иллюстрации и логотипы", "Версия 1.2", "Открыть"},
      {Page::library, "photo", "Обработка фотографий", "Версия 1.2.0", "Открыть"},
      {Page::library, "cut", "Монтаж видео", "1 МБ", "Установить"},
      {Page::library, "sound", "Звук", "По подписке", "Нет сборки"},
      {Page::subscriptions, "sound", "990 ₽ в месяц", "", "В кабинете ↗"},
      {Page::subscriptions, "paint", "990 ₽ в месяц", "", "В кабинете ↗"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.page) << " " << c.id);
    const auto row = by_id(c.page, c.id);
    EXPECT_EQ(row.subtitle, c.subtitle);
    EXPECT_EQ(row.status, c.status);
    EXPECT_EQ(row.button, c.button);
  }

  const auto install = by_id(Page::library, "cut");
  EXPECT_EQ(install.title, "Vantorel Cut");
  EXPECT_EQ(install.accessible_label, "Установить — Vantorel Cut");
  ASSERT_TRUE(install.action);
  // The install action carries a copy equal to the first cut package, 3.0.0.
  EXPECT_EQ(std::get<action::Install>(*install.action).package, lib.packages[3]);
  EXPECT_EQ(std::get<action::Install>(*by_id(Page::updates, "paint").action).package.version, "1.10.0");
  EXPECT_EQ(std::get<action::Launch>(*by_id(Page::library, "paint").action).program_id, "paint");
  EXPECT_TRUE(std::holds_alternative<action::OpenAccountPage>(*by_id(Page::subscriptions, "paint").action));
  EXPECT_FALSE(by_id(Page::library, "sound").action);
}

// The prefix is added even to an empty name, leaving the trailing blank.
TEST(ProgramRows, TitleIsTheProductWordAndTheName) {
  EXPECT_EQ(program_title("Paint"), "Vantorel Paint");
  EXPECT_EQ(program_title("Ortica"), "Vantorel Ortica");
  EXPECT_EQ(program_title(""), "Vantorel ");
}

// A non-empty needle wins on every page. With no needle, only the updates page reads the notice,
// and any other page ignores it.
TEST(ProgramRows, EmptyMessageByPriority) {
  struct Case {
    const char* needle;
    Page page;
    const char* notice;
    const char* message;
  };
  const Case cases[] = {
      {"x", Page::updates, "Не удалось загрузить", "Программ по этому запросу нет."},
      {"x", Page::library, "", "Программ по этому запросу нет."},
      {"", Page::updates, "", "Все установленные программы обновлены."},
      {"", Page::updates, "Не удалось загрузить", "Обновите список, чтобы проверить новые версии."},
      {"", Page::library, "Не удалось загрузить", "Установленных программ пока нет."},
      {"", Page::subscriptions, "", "Установленных программ пока нет."},
  };
  for (const Case& c : cases) EXPECT_EQ(empty_list_message(c.needle, c.page, c.notice), c.message);
}

// Without packages no row can install or update. A 10'000-character needle matches nothing, while
// 10'000 blanks trim to an empty needle that keeps all five.
TEST(ProgramRows, BadInputGivesNoRowsOrPlainRows) {
  Library lib;
  lib.packages.clear();  // programs but no packages
  for (const auto& r : lib.rows(Page::library)) {
    const auto c = describe_program_row(r, Page::library);
    EXPECT_TRUE(c.button == "Открыть" || c.button == "Нет сборки") << c.button;
  }
  EXPECT_TRUE(lib.rows(Page::updates).empty());
  EXPECT_TRUE(lib.rows(Page::library, LibraryFilter::all, std::string(10'000, 'a')).empty());
  EXPECT_EQ(lib.rows(Page::library, LibraryFilter::all, search_needle(std::string(10'000, ' '))).size(), 5u);
  lib.products.clear();
  EXPECT_TRUE(lib.rows(Page::library).empty());
}

}  // namespace
}  // namespace vantorel::ui
