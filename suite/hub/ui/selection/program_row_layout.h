#pragma once
// What the program list shows, worked out without drawing: which programs get
// a row, where each part of a row goes, its texts and the action of its
// button. The list draws exactly this every frame.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "main/app_state.h"
#include "ui/rect.h"

namespace vantorel::ui {

inline constexpr float program_row_height = 72;
// Left free right of the rows, where the list's scroll bar runs.
inline constexpr float program_list_gutter = 8;
// The message of an empty list: its gap below the list's top and its line.
inline constexpr float empty_list_gap = 24;
inline constexpr float empty_list_line_height = 20;

// The status column: wide (147) only when the row is wider than 685 points.
float status_column_width(float row_width);

struct ProgramRowLayout {
  Rect icon;
  Rect title;
  Rect subtitle;
  Rect status;
  Rect button;
  Rect separator;  // a line: y0 == y1
};

// One row with its left and top edges and its width.
ProgramRowLayout layout_program_row(float left, float top, float width);

// True when both texts are semantic versions and the candidate is the newer.
bool is_newer_version(std::string_view installed, std::string_view candidate);

// A package's size as the row shows it: whole mebibytes, a half going to the
// even number, then " МБ".
std::string size_text(std::uint64_t bytes);

// What the list knows about one program. The pointers point into the inputs.
struct ProgramRowFacts {
  const Product* product = nullptr;
  const std::string* installed_version = nullptr;  // none when not installed
  const Package* package = nullptr;                // the first offered build for this computer
  bool update = false;
};

struct ProgramListInputs {
  std::span<const Product> products;
  std::span<const Package> packages;
  const std::map<std::string, std::string>* installed = nullptr;
  Page page = Page::library;
  LibraryFilter filter = LibraryFilter::all;
  std::string_view needle;  // trimmed and lower-cased already
};

// The programs that get a row, in catalog order.
std::vector<ProgramRowFacts> select_program_rows(const ProgramListInputs& inputs);

// "Vantorel {name}": the catalog names a program without the product word.
std::string program_title(std::string_view name);

// What a row shows and does.
struct ProgramRowContent {
  std::string title;
  std::string subtitle;
  std::string status;                // may be empty
  std::string button;                // the button's text, or "Нет сборки" when there is no button
  std::optional<UiAction> action;    // none: the inert "Нет сборки"
  std::string accessible_label;      // "{button} — {title}"
};

ProgramRowContent describe_program_row(const ProgramRowFacts& facts, Page page);

// The message of an empty list, by priority.
std::string_view empty_list_message(std::string_view needle, Page page, std::string_view notice);

inline constexpr std::string_view no_build_label = "Нет сборки";

}  // namespace vantorel::ui
