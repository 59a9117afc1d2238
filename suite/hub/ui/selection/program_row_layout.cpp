/*
 * Works out the program list without drawing anything. select_program_rows walks the catalog in
 * order and builds facts for each program: its installed version, its first package and whether
 * that package is newer. Programs that the page, the filter or the search text reject are dropped.
 * describe_program_row turns one row's facts and the page into texts and an optional button
 * action. layout_program_row places the parts of a row from its left edge, top edge and width. The
 * facts point into the inputs, so the products, the packages and the installed map must outlive
 * the rows.
 */
#include "ui/selection/program_row_layout.h"

#include <cstdio>

#include "install/semver.h"
#include "records/unicode.h"
#include "ui/price.h"

namespace vantorel::ui {

// Only widths strictly above 685 get the wide column: 685 gives 113 and 686 gives 147.
float status_column_width(float row_width) { return row_width > 685 ? 147.0f : 113.0f; }

// Worked with L=0, T=0, W=800: C=147, text_right=59+457=516, status 529..670 and button 676..797.
// The text ends 13 points before the status column, and the status ends 6 points before the
// button.
ProgramRowLayout layout_program_row(float L, float T, float W) {
  const float C = status_column_width(W);
  ProgramRowLayout r;
  r.icon = Rect{L, T + 13, L + 46, T + 59};
  const float text_right = L + 59 + at_least_one(W - 196 - C);
  r.title = Rect{L + 59, T + 12, text_right, T + 36};
  r.subtitle = Rect{L + 59, T + 36, text_right, T + 58};
  const float status_left = L + W - 124 - C;
  r.status = Rect{status_left, T + 19, status_left + at_least_one(C - 6), T + 53};
  r.button = Rect{L + W - 124, T + 18, L + W - 3, T + 53};
  r.separator = Rect{L, T + 71, L + W, T + 71};
  return r;
}

// If either text fails to parse, the result is false. Equal versions are also false, because only
// a strictly positive order counts.
bool is_newer_version(std::string_view installed, std::string_view candidate) {
  const auto have = parse_semver(installed);
  const auto offered = parse_semver(candidate);
  return have && offered && compare_release_order(*offered, *have) > 0;
}

std::string size_text(std::uint64_t bytes) {
  // printf rounds the exact binary value, so a half goes to the even number.
  char number[32];
  // Worked: 3670016 bytes is 3.5 MiB and gives "4 МБ"; 0 bytes gives "0 МБ".
  std::snprintf(number, sizeof number, "%.0f", double(bytes) / 1048576.0);
  return std::string(number) + " МБ";
}

namespace {

// Span order decides: the first package whose product matches wins, and later duplicates are never
// looked at.
const Package* first_package(std::span<const Package> packages, std::string_view product_id) {
  for (const Package& p : packages) {
    if (p.product == product_id) return &p;
  }
  return nullptr;
}

// Only the haystack is lower-cased here, so the needle must already be lower case. Because
// "Vantorel " is part of the text, the needle "vantorel" matches every product.
bool matches_needle(const Product& product, std::string_view needle) {
  if (needle.empty()) return true;
  std::string text = "Vantorel ";
  text.append(product.name).append(" ").append(product.id).append(" ").append(product.description);
  return unicode::to_lower(text).find(needle) != std::string::npos;
}

}  // namespace

// With a null installed map, no program counts as installed: the updates page and the installed
// filter then yield no rows.
std::vector<ProgramRowFacts> select_program_rows(const ProgramListInputs& in) {
  std::vector<ProgramRowFacts> rows;
  for (const Product& product : in.products) {
    ProgramRowFacts facts;
    facts.product = &product;
    if (in.installed) {
      if (auto it = in.installed->find(product.id); it != in.installed->end()) facts.installed_version = &it->second;
    }
    facts.package = first_package(in.packages, product.id);
    // An update needs all three: an installed version, a package and a newer package version.
    facts.update =
        facts.installed_version && facts.package && is_newer_version(*facts.installed_version, facts.package->version);

    // On the updates page the installed filter can drop nothing, since every update is already
    // installed.
    if (in.page == Page::updates && !facts.update) continue;
    if (in.filter == LibraryFilter::installed && !facts.installed_version) continue;
    if (!matches_needle(product, in.needle)) continue;
    rows.push_back(facts);
  }
  return rows;
}

std::string program_title(std::string_view name) { return "Vantorel " + std::string(name); }

// The button branches are tried in order and the first match wins. An update on a page that is
// neither updates nor library falls through to the installed branch and shows "Версия …". The last
// branch leaves the action empty, which the list draws as an inert label.
ProgramRowContent describe_program_row(const ProgramRowFacts& facts, Page page) {
  const Product& product = *facts.product;
  ProgramRowContent c;
  c.title = program_title(product.name);
  switch (page) {
    case Page::updates:
      // A missing side stays empty, for example "1.2.0  →  " when there is no package.
      c.subtitle = (facts.installed_version ? *facts.installed_version : std::string()) + "  →  " +
                   (facts.package ? facts.package->version : std::string());
      break;
    case Page::subscriptions:
      c.subtitle = format_price(product.price) + " в месяц";
      break;
    default:
      c.subtitle = product.description;
      break;
  }

  if (page == Page::subscriptions) {
    c.button = "В кабинете ↗";
    c.action = action::OpenAccountPage{};
  } else if (facts.update && page == Page::updates) {
    c.status = "Новая версия";
    c.button = "Обновить";
    c.action = action::Install{*facts.package};
  } else if (facts.update && page == Page::library) {
    c.status = "Есть обновление";
    c.button = "Открыть";
    c.action = action::Launch{product.id};
  } else if (facts.installed_version) {
    c.status = "Версия " + *facts.installed_version;
    c.button = "Открыть";
    c.action = action::Launch{product.id};
  } else if (facts.package) {
    c.status = size_text(facts.package->size);
    c.button = "Установить";
    c.action = action::Install{*facts.package};
  } else {
    c.status = "По подписке";
    c.button = std::string(no_build_label);
  }
  // For example, "Открыть — Vantorel Notes".
  c.accessible_label = c.button + " — " + c.title;
  return c;
}

// A search text takes priority over the page. Every page other than updates gets the last message,
// whatever the filter is.
std::string_view empty_list_message(std::string_view needle, Page page, std::string_view notice) {
  if (!needle.empty()) return "Программ по этому запросу нет.";
  if (page == Page::updates) {
    return notice.empty() ? "Все установленные программы обновлены." : "Обновите список, чтобы проверить новые версии.";
  }
  return "Установленных программ пока нет.";
}

}  // namespace vantorel::ui
