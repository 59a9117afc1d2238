// The sign-in screen's three modes, each held against one table of what it
// shows, at the default and the minimum window size.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "main/app_state.h"
#include "screen_fixture.h"
#include "screen_table.h"
#include "ui/kit.h"
#include "ui/palette.h"

namespace vantorel::testing {
namespace {

using ui::Colour;
using ui::Rect;

// The default and the minimum window size; each test checks both.
const ImVec2 kSizes[] = {ImVec2(1110, 750), ImVec2(840, 584)};

// x from fx to fr, y from `top` for `height`.
Rect row(float fx, float fr, float top, float height) { return Rect{fx, top, fr, top + height}; }

// A text field's fill, outline and shown text (its inner rect less 12 and 3).
void add_field(Table& t, Rect r, bool focused, const std::string& shown, bool hint) {
  // A field is a white fill first, then its outline, then its text, and the table expects them in
  // that order.
  t.push_back(fill(r, ui::WHITE));
  // Focus shows only as a thicker accent outline, 1.8 wide instead of 1.0.
  t.push_back(outline(r, focused ? ui::ACCENT : ui::FIELD_BORDER, focused ? 1.8f : 1.0f));
  // A hint is expected with no colour given, while typed text must be in the dark text colour.
  t.push_back(text(shown, Rect{r.x0 + 12, r.y0 + 3, r.x1 - 12, r.y1 - 3}, 14, false,
                   hint ? std::nullopt : std::optional<Colour>(ui::DARK_TEXT)));
}

// mode is the AuthMode value as an int, 0 to 2. height is the form height used to centre the form
// vertically.
struct Mode {
  int mode;
  const char *title, *subtitle, *primary, *password_label, *password_hint;
  float height;
};
const Mode kModes[] = {
    {0, "Вход в Vantorel", "Войдите один раз для всех программ на этом компьютере.", "Войти", "Пароль",
     "Введите пароль", 452},
    {1, "Создать аккаунт",
     "Начните логин с латинской буквы. Можно добавить цифры, точку, дефис или подчёркивание.",
     "Зарегистрироваться", "Пароль", "От 12 символов", 452},
    {2, "Новый пароль", "Запросите у администратора код восстановления для своего логина.", "Сменить пароль",
     "Новый пароль", "От 12 символов", 528},
};

// What the screen shows in `mode` at W x H; the fields show `login` and
// `password` (masked unless `shown`), the login field focused when `focused`.
Table sign_in_table(float W, float H, const Mode& m, const std::string& login, const std::string& password,
                    bool password_masked, bool login_focused, bool primary_hovered) {
  Table t;
  // U is the panel width, for example round(0.43 × 1110) = 477. pm is round(0.105 × 477) = 50,
  // giving a brand column from 50 to 50 + 477 − 100 = 427.
  const float U = std::round(0.43f * W);
  const float pm = std::round(0.105f * U);
  const float bl = pm, br = bl + U - 2 * pm;
  t.push_back(text("Vantorel", Rect{bl, 40, br, 85}, 31, true, ui::WHITE));
  // The lower brand block sits 176 above the bottom edge, so it starts at 574 at the default
  // height and 408 at the minimum height.
  const float q = H - 176;
  t.push_back(text("РАБОЧЕЕ ПРОСТРАНСТВО", Rect{bl, q, br, q + 22}, 11, true, ui::LIGHT_TINT));
  t.push_back(text("Весь Vantorel", Rect{bl, q + 25, br, q + 74}, 32, true, ui::WHITE));
  t.push_back(text("16 программ для творчества и работы в одной библиотеке.", Rect{bl, q + 78, br, q + 126}, 15,
                   false, ui::LIGHT_TINT));

  // The form is at most 370 wide and is centred in the space right of the panel. At 1110, 1110 −
  // 477 − 72 = 561 is capped to 370, so fx = 477 + 263 / 2 = 608.5.
  const float fw = std::min(W - U - 72, 370.0f);
  const float fx = U + (W - U - fw) / 2, fr = fx + fw;
  const float fy = (H - m.height) / 2;
  // In reset mode the code rows push everything below them down by 77.
  const float b = m.mode == 2 ? 77 : 0;
  t.push_back(text(m.title, row(fx, fr, fy, 46), 31, true, ui::DARK_TEXT));
  t.push_back(text(m.subtitle, row(fx, fr, fy + 47, 48), 14, false, ui::MUTED_TEXT));
  t.push_back(text("Логин", row(fx, fr, fy + 108, 21), 13, true, ui::DARK_TEXT));
  // An empty login shows the hint "Введите логин" instead.
  add_field(t, row(fx, fr, fy + 134, 42), login_focused, login.empty() ? "Введите логин" : login, login.empty());
  if (m.mode == 2) {
    t.push_back(text("Код восстановления", row(fx, fr, fy + 187, 19), 13, true, ui::DARK_TEXT));
    add_field(t, row(fx, fr, fy + 211, 42), false, "Введите код", true);
  }
  t.push_back(text(m.password_label, row(fx, fr, fy + 187 + b, 21), 13, true, ui::DARK_TEXT));
  // The forgot link appears only in sign-in mode, right-aligned on the password label's row.
  if (m.mode == 0) t.push_back(text("Забыли пароль?", Rect{fx + fw - 119, fy + 187, fr, fy + 208}, 13, true, ui::ACCENT));
  // A masked password shows one asterisk per byte of the stored string, so a multibyte character
  // yields several asterisks.
  const std::string shown_password = password.empty() ? m.password_hint
                                     : password_masked ? std::string(password.size(), '*')
                                                       : password;
  add_field(t, row(fx, fr, fy + 211 + b, 42), false, shown_password, password.empty());
  t.push_back(text("Показать пароль", row(fx, fr, fy + 260 + b, 28), 13, false, ui::DARK_TEXT));
  const Rect primary = row(fx, fr, fy + 300 + b, 44);
  // Hovering swaps the button's fill and adds a 1.4-wide accent outline.
  t.push_back(fill(primary, primary_hovered ? ui::rgb(0x762742) : ui::ACCENT));
  if (primary_hovered) t.push_back(outline(primary, ui::ACCENT, 1.4f));
  t.push_back(text(m.primary, primary, 13, true, ui::WHITE));
  // Sign-in offers the create link in this row, and the other two modes offer the way back.
  t.push_back(text(m.mode == 0 ? "Создать аккаунт" : "Вернуться ко входу", row(fx, fr, fy + 352 + b, 29), 13, true,
                   ui::ACCENT));
  return t;
}

// This rebuilds the form's x span and puts the status box 385 below the form top (plus 77 in
// reset), 62 high. At 1110x750 in sign-in mode it runs from 534 to 596.
Rect status_box(float W, float H, const Mode& m) {
  const float U = std::round(0.43f * W);
  const float fw = std::min(W - U - 72, 370.0f);
  const float fx = U + (W - U - fw) / 2;
  const float top = (H - m.height) / 2 + 385 + (m.mode == 2 ? 77 : 0);
  return Rect{fx, top, fx + fw, top + 62};
}

TEST(SignInTable, SignInWhileBusyWithThePrimaryButtonHovered) {
  for (const ImVec2 size : kSizes) {
    ScreenFixture f(signed_out_state(), size);
    f.apply_actions = false;
    // A running operation puts the busy label in the status box. The table expects the login field
    // unfocused, because the focus request waits while an operation runs.
    f.state.operation = Operation{Receiver<WorkerResult>{}, "Проверяем данные…", std::nullopt};
    Table t = sign_in_table(size.x, size.y, kModes[0], "", "", true, false, true);
    const Rect box = status_box(size.x, size.y, kModes[0]);
    // The spinner is a 22-point square 5 below the box top, and the label starts 32 points in from
    // the box's left.
    t.push_back(spinner(Rect{box.x0, box.y0 + 5, box.x0 + 22, box.y0 + 27}, ui::ACCENT));
    t.push_back(text("Проверяем данные…", Rect{box.x0 + 32, box.y0, box.x1, box.y0 + 32}, 13, true, ui::MUTED_TEXT));
    f.frame();
    const ui::SemanticNode& primary = f.node(ui::Role::button, "Войти");
    // The pointer is moved to the centre of the button's node, so the frames that follow draw the
    // hovered fill and outline.
    f.ui().move_pointer(ImVec2((primary.rect.x0 + primary.rect.x1) / 2, (primary.rect.y0 + primary.rect.y1) / 2));
    f.frames(2);
    EXPECT_SHOWS(f.semantics(), t, "busy sign-in at " + std::to_string(int(size.x)));
  }
}

TEST(SignInTable, RegistrationWithALongErrorReadsFromItsFirstWord) {
  std::string error;
  for (int i = 1; i <= 8; ++i) error += "Сервис не ответил на запрос номер " + std::to_string(i) + ", попробуйте позже. ";
  // This drops the space left after the eighth sentence.
  error.pop_back();
  for (const ImVec2 size : kSizes) {
    ScreenFixture f(signed_out_state(), size);
    f.apply_actions = false;
    // With no focus request the login field stays unfocused, matching the table row built with
    // login_focused false.
    f.state.focus_request = false;
    f.state.auth_mode = AuthMode{1};
    f.state.login = "anna";
    f.state.password = "secret";
    f.state.status_text = error;
    f.state.status_is_error = true;
    Table t = sign_in_table(size.x, size.y, kModes[1], "anna", "secret", true, false, false);
    Expect message = text(error, status_box(size.x, size.y, kModes[1]), 13, false, ui::ACCENT);
    // The long message is expected to begin at the box's top and be cut off at its end, not
    // scrolled or shrunk.
    message.top = message.rect.y0;  // starts at the box's top, its end cut
    message.cut = true;
    t.push_back(message);
    f.frames(2);
    EXPECT_SHOWS(f.semantics(), t, "registration at " + std::to_string(int(size.x)));
    // The whole message stays readable to assistive technology and on hover.
    f.hover(ui::Role::live_region_assertive, error);
    EXPECT_TRUE(f.has(ui::Role::tooltip, error));
  }
}

// Three frames let the initial focus request reach the login field. The empty recovery code makes
// the code field show its hint.
TEST(SignInTable, PasswordResetWithTheLoginFieldFocusedAndThePasswordShown) {
  for (const ImVec2 size : kSizes) {
    ScreenFixture f(signed_out_state(), size);
    f.apply_actions = false;
    f.state.auth_mode = AuthMode{2};
    f.state.password = "новый-пароль-1";
    f.state.show_password = true;
    f.state.recovery_code = "";
    f.frames(3);
    const Table t = sign_in_table(size.x, size.y, kModes[2], "", "новый-пароль-1", false, true, false);
    EXPECT_SHOWS(f.semantics(), t, "password reset at " + std::to_string(int(size.x)));
  }
}

}  // namespace
}  // namespace vantorel::testing
