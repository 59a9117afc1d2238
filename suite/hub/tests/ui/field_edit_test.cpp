// Every text field of the screens near, at and below its limit: a paste goes
// in only as far as there is room, the person's own text is never pushed
// out, and undo, redo and typing afterwards step through exactly the texts
// the person saw, with ImGui's edit agreeing with the field after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/unicode.h"
#include "screen_fixture.h"
#include "ui/kit.h"

namespace vantorel::testing {
namespace {

using ui::Role;
using Chars = std::vector<std::string>;  // one UTF-8 character each

Chars chars_of(std::string_view utf8) {
  Chars out;
  while (!utf8.empty()) {
    char32_t c = 0;
    const std::size_t length = std::max<std::size_t>(unicode::utf8_sequence(utf8, &c), 1);
    out.emplace_back(utf8.substr(0, length));
    utf8.remove_prefix(length);
  }
  return out;
}

std::string text_of(const Chars& chars, std::size_t from = 0, std::size_t to = std::string::npos) {
  std::string out;
  for (std::size_t i = from; i < std::min(to, chars.size()); ++i) out += chars[i];
  return out;
}

// `count` characters of a person's text: letters of two scripts and an emoji,
// each position telling which it is, the last one "Z".
std::string own_text(std::size_t count) {
  static const Chars cycle = chars_of("abcdefghijklmnopqrstuvwxyzабвгдеж😀");
  std::string out;
  for (std::size_t i = 0; i + 1 < count; ++i) out += cycle[i % cycle.size()];
  return count > 0 ? out + "Z" : out;
}

// Twenty characters that stand out from the person's text.
const std::string kPasted = "ПАСТА0123456789ВСТ🦊";

// A screen's field and the state that shows it.
struct Field {
  const char* name;
  std::function<AppState()> state;
  std::string_view key;
  std::string AppState::*text;
  bool masked;  // masked fields keep no undo history
};

AppState shown_password() {
  AppState s = signed_out_state();
  s.show_password = true;
  return s;
}

const Field kFields[] = {
    {"login", signed_out_state, "Логин", &AppState::login, false},
    {"password, masked", signed_out_state, "Пароль", &AppState::password, true},
    {"password, shown", shown_password, "Пароль", &AppState::password, false},
    {"recovery code", [] { return signed_out_in(AuthMode::reset_password); }, "Код восстановления",
     &AppState::recovery_code, true},
    {"search", signed_in_state, "Поиск программ", &AppState::search, false},
};

// The field's text is whole (well-formed UTF-8, no NUL, at most the limit),
// is `expected`, and is what ImGui's edit holds.
void expect_text(ScreenFixture& f, const Field& field, const std::string& expected, std::string_view step) {
  SCOPED_TRACE(step);
  const std::string& text = f.state.*(field.text);
  EXPECT_EQ(field_text_fault(text), "");
  // A failure would print kilobytes of text: say where the two part.
  const auto diverge = [](const std::string& a, const std::string& b) {
    const Chars x = chars_of(a), y = chars_of(b);
    std::size_t i = 0;
    while (i < x.size() && i < y.size() && x[i] == y[i]) ++i;
    return std::to_string(x.size()) + " characters against " + std::to_string(y.size()) + ", first differing at " +
           std::to_string(i) + " (\"" + text_of(x, i, i + 12) + "\" against \"" + text_of(y, i, i + 12) + "\")";
  };
  EXPECT_TRUE(text == expected) << diverge(text, expected);
  const std::optional<std::string> edit = f.ui().field_edit(field.key);
  ASSERT_TRUE(edit.has_value()) << "the field no longer holds the keyboard";
  EXPECT_TRUE(*edit == text) << "ImGui's edit: " << diverge(*edit, text);
}

enum class Where { end, middle, selection };
enum class After { undo, undo_redo, undo_type };

TEST(FieldEdits, APasteGoesInAsFarAsThereIsRoomAndUndoRedoAndTypingStepExactly) {
  constexpr std::size_t kSelectionStart = 5, kSelectionEnd = 15;
  const std::size_t limit = ui::kFieldMaxChars;
  for (const Field& field : kFields) {
    for (const std::size_t filled : {limit - 6, limit, limit / 2}) {
      for (const Where where : {Where::end, Where::middle, Where::selection}) {
        for (const After after : {After::undo, After::undo_redo, After::undo_type}) {
          SCOPED_TRACE(std::string(field.name) + ", " + std::to_string(filled) + " characters, pasted " +
                       (where == Where::end ? "at the end" : where == Where::middle ? "in the middle" : "over a selection") +
                       (after == After::undo ? ", undone" : after == After::undo_redo ? ", undone and redone" : ", undone, typed"));
          const std::string original = own_text(filled);
          AppState state = field.state();
          state.*(field.text) = original;
          ScreenFixture f(std::move(state));
          f.frames(2);
          f.focus_field(field.key);

          // Where the paste goes: [from, to) is replaced, the caret at `to`.
          std::size_t from = filled, to = filled;
          if (where == Where::end) {
            f.press_key(ImGuiKey_End);
          } else {
            f.press_key(ImGuiKey_Home);
            for (std::size_t i = 0; i < kSelectionStart; ++i) f.press_key(ImGuiKey_RightArrow);
            from = to = kSelectionStart;
            if (where == Where::selection) {
              for (std::size_t i = kSelectionStart; i < kSelectionEnd; ++i) f.press_key(ImGuiKey_RightArrow, {.shift = true});
              to = kSelectionEnd;
            }
          }
          expect_text(f, field, original, "placed");

          const Chars own = chars_of(original), pasted = chars_of(kPasted);
          const std::size_t room = limit - (own.size() - (to - from));
          const std::size_t kept = std::min(room, pasted.size());
          const std::string with_paste = text_of(own, 0, from) + text_of(pasted, 0, kept) + text_of(own, to);
          f.paste(kPasted);
          expect_text(f, field, with_paste, "pasted");

          // A paste over a selection is two steps back: the paste, then the selection's removal.
          f.press_key(ImGuiKey_Z, {.ctrl = true});
          f.press_key(ImGuiKey_Z, {.ctrl = true});
          const std::string undone = field.masked ? with_paste : original;
          expect_text(f, field, undone, "undone");
          // Where the caret stands after the undo: after what came back, or where the paste began.
          const std::size_t caret = field.masked ? from + kept : kept > 0 || to > from ? to : from;
          switch (after) {
            case After::undo: break;
            case After::undo_redo:
              f.press_key(ImGuiKey_Y, {.ctrl = true});
              f.press_key(ImGuiKey_Y, {.ctrl = true});
              expect_text(f, field, with_paste, "redone");
              f.press_key(ImGuiKey_Z, {.ctrl = true});
              f.press_key(ImGuiKey_Z, {.ctrl = true});
              expect_text(f, field, undone, "undone again");
              break;
            case After::undo_type: {
              f.type_text("Ж");
              const Chars now = chars_of(undone);
              const std::string typed =
                  now.size() < limit ? text_of(now, 0, caret) + "Ж" + text_of(now, caret) : undone;
              expect_text(f, field, typed, "typed after the undo");
              f.type_text("ЮЯ");
              break;
            }
          }
          f.frames(1);
          expect_text(f, field, f.state.*(field.text), "at the end");
          if (::testing::Test::HasFailure()) return;  // one case's story is enough to read
        }
      }
    }
  }
}

}  // namespace
}  // namespace vantorel::testing
