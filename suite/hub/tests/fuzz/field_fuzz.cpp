// Feeds random edits to the sign-in form's text fields in headless frames,
// with ImGui's own assertions on (every one it reaches aborts): typed
// characters of every plane, pastes of any length and content, selections,
// the caret keys, Backspace and Delete, undo and redo, cut, copy and paste,
// Enter, Escape, Tab and clicks from field to field. After every step each
// field's text must be well-formed UTF-8 of at most the field's limit with no
// NUL, and ImGui's edit of the field that holds the keyboard must be exactly
// that text.
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/unicode.h"
#include "screen_fixture.h"
#include "ui/kit.h"

namespace {

using namespace vantorel;
using testing::ScreenFixture;
using ui::Role;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint32_t number(int bytes) {
    std::uint32_t n = 0;
    for (int i = 0; i < bytes; ++i) n = n << 8 | byte();
    return n;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Characters that have tripped text edits: both scripts of the form, the
// planes above U+FFFF, the private-use slots' own area, the typing stand-in,
// noncharacters, controls and blanks.
constexpr std::array<char32_t, 24> kCharacters = {
    U'a',     U'Z',     U'0',     U' ',     U'ж',     U'Ё',     U'😀',   U'🦊',
    U'𝐀',     U'𠀀',     0xE000,   0xF8FF,   0xFDD0,   0xFFFD,   0xFFFF,  0x200B,
    U'\t',    0x7F,     U'\n',    0x0301,   U'₽',     0x10FFFF, 0x1F3FB, U'-'};

char32_t character(Input& in) {
  const std::uint8_t pick = in.byte();
  if (pick < 200) return kCharacters[pick % kCharacters.size()];
  // Any scalar value.
  char32_t c = in.number(3) % 0x110000;
  if (c >= 0xD800 && c <= 0xDFFF) c -= 0x800;
  return c;
}

// A clipboard's text: up to about 1,000 characters, now and then with bytes
// that are no UTF-8 at all.
std::string clipboard_text(Input& in) {
  const std::size_t length = in.number(2) % 1100;
  std::uint32_t seed = in.number(2) | 1;
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::uint32_t r = seed >> 8;
    if (r % 97 == 0) {
      out += static_cast<char>(0x80 | (r >> 8 & 0x7F));  // a stray continuation byte
      continue;
    }
    unicode::append_utf8(out, r % 5 == 0 ? kCharacters[(r >> 4) % kCharacters.size()] : U'a' + r % 26);
  }
  return out;
}

void fail(std::string_view what, std::string_view field) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(what.size()), what.data(), static_cast<int>(field.size()),
               field.data());
  std::abort();
}

// The form's fields as they stand after a step: each text whole, and ImGui's
// edit of the one that holds the keyboard that very text.
void check(ScreenFixture& f) {
  struct Field {
    std::string_view key;
    const std::string* text;
  };
  const Field fields[] = {{"Логин", &f.state.login},
                          {"Код восстановления", &f.state.recovery_code},
                          {"Пароль", &f.state.password},
                          {"Новый пароль", &f.state.password}};
  for (const Field& field : fields) {
    if (const std::string fault = testing::field_text_fault(*field.text); !fault.empty()) fail(fault, field.key);
    const std::optional<std::string> edit = f.ui().field_edit(field.key);
    if (edit && *edit != *field.text) fail("ImGui's edit differs from the text", field.key);
  }
}

constexpr std::string_view kFieldKeys[] = {"Логин", "Код восстановления", "Пароль", "Новый пароль"};

void step(ScreenFixture& f, Input& in) {
  testing::UiHarness& ui = f.ui();
  const std::uint8_t op = in.byte() % 24;
  // The caret keys take the modifiers from the next byte.
  const auto held = [&] {
    const std::uint8_t m = in.byte();
    return testing::KeyModifiers{.ctrl = (m & 1) != 0, .shift = (m & 2) != 0};
  };
  switch (op) {
    case 0:
    case 1:
    case 2: {
      // A few characters typed in one frame.
      std::string typed;
      for (int n = 1 + in.byte() % 4; n > 0; --n) unicode::append_utf8(typed, character(in));
      ui.type_text(typed);
      f.frame();
      break;
    }
    case 3:
    case 4: f.paste(clipboard_text(in)); break;
    case 5: f.press_key(ImGuiKey_V, {.ctrl = true}); break;  // what the clipboard holds
    case 6: f.press_key(ImGuiKey_Home, held()); break;
    case 7: f.press_key(ImGuiKey_End, held()); break;
    case 8: f.press_key(ImGuiKey_LeftArrow, held()); break;
    case 9: f.press_key(ImGuiKey_RightArrow, held()); break;
    case 10: f.press_key(ImGuiKey_Backspace, held()); break;
    case 11: f.press_key(ImGuiKey_Delete, held()); break;
    case 12:
    case 13: f.press_key(ImGuiKey_Z, {.ctrl = true}); break;
    case 14:
    case 15: f.press_key(ImGuiKey_Y, {.ctrl = true}); break;
    case 16: f.press_key(ImGuiKey_X, {.ctrl = true}); break;
    case 17: f.press_key(ImGuiKey_C, {.ctrl = true}); break;
    case 18: f.press_key(ImGuiKey_A, {.ctrl = true}); break;
    case 19: f.press_key(ImGuiKey_Enter); break;
    case 20: f.press_key(ImGuiKey_Escape); break;
    case 21: f.press_key(ImGuiKey_Tab, held()); break;
    case 22: {
      const std::string_view key = kFieldKeys[in.byte() % std::size(kFieldKeys)];
      if (f.has(Role::text_field, key)) f.click(Role::text_field, key);
      break;
    }
    case 23:
      if (f.has(Role::check_box, "Показать пароль")) f.click(Role::check_box, "Показать пароль");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t setup = in.byte();
  AppState state = testing::signed_out_in(static_cast<AuthMode>(setup % 3));
  state.show_password = (setup & 0x80) != 0;
  ScreenFixture f(std::move(state));
  // Actions apply, so Escape leaves registration and the reset form, and
  // Enter submits (the workers are kept, never run).
  f.frames(2);
  check(f);
  for (int steps = 0; steps < 48 && !in.empty(); ++steps) {
    step(f, in);
    check(f);
  }
  return 0;
}
