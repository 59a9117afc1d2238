#include "ui/selection/sign_in.h"

#include "ui/brand_icons.h"
#include "ui/selection/sign_in_layout.h"
#include "ui/selection/status_box.h"

namespace vantorel::ui {
namespace {

constexpr std::string_view login_key = "Логин";
constexpr std::string_view code_key = "Код восстановления";

void draw_brand_panel(const Area& area, const AppState& state, const SignInLayout& l) {
  paint_brand_gradient(area, l.panel);
  heading(area, l.brand_heading, "Vantorel", {text_size::screen_title, Face::bold, WHITE});
  paint_program_icon(area, l.icon_a, icon_texture(state, brand_icon_program), brand_icon_program, l.icon_a_angle);
  paint_program_icon(area, l.icon_b, icon_texture(state, suite_icon_program), suite_icon_program, l.icon_b_angle);
  text_in_rect(area, l.workspace_caption, "РАБОЧЕЕ ПРОСТРАНСТВО", {text_size::caption, Face::bold, LIGHT_TINT});
  heading(area, l.suite_heading, "Весь Vantorel", {text_size::display, Face::bold, WHITE});
  wrapped_text_in_rect(area, l.suite_text, "16 программ для творчества и работы в одной библиотеке.",
                       {text_size::lead, Face::regular, LIGHT_TINT});
}

void label(const Area& area, Rect rect, std::string_view text) {
  text_in_rect(area, rect, text, {text_size::body, Face::bold, DARK_TEXT});
}

}  // namespace

void draw_sign_in_screen(const Area& area, AppState& state, ActionSlot& slot) {
  const AuthMode mode = state.auth_mode;
  const SignInLayout l = sign_in_layout(area.rect, mode);
  const SignInModeTexts texts = sign_in_mode_texts(mode);
  const bool busy = state.operation.has_value();

  draw_brand_panel(area, state, l);

  heading(area, l.title, texts.title, {text_size::screen_title, Face::bold, DARK_TEXT});
  wrapped_text_in_rect(area, l.subtitle, texts.subtitle, {text_size::body_large, Face::regular, MUTED_TEXT});

  label(area, l.login_label, login_key);
  const Response login = text_field(area, l.login_field, login_key, state.login, "Введите логин");
  // While an operation runs the request waits, so focus does not jump away
  // from whatever the person is doing until the result is there.
  if (state.focus_request && !busy) {
    give_keyboard_focus(login.id);
    state.focus_request = false;
    // The field takes the keyboard in the next frame: draw it now rather
    // than at the next input event.
    request_repaint(area);
  }

  if (l.code_field) {
    label(area, *l.code_label, code_key);
    // A recovery code is a one-time secret: always masked, "Показать пароль"
    // unmasks only the password.
    text_field(area, *l.code_field, code_key, state.recovery_code, "Введите код", Echo::masked);
  }

  label(area, l.password_label, texts.password_key);
  // Keyed by its label: "Новый пароль" is another widget than "Пароль", so
  // switching modes starts it without the old cursor and focus.
  const Response password = text_field(area, l.password_field, texts.password_key, state.password, texts.password_hint,
                                       state.show_password ? Echo::plain : Echo::masked);
  // Drawn after the password field, though it stands on the row above:
  // Tab follows the drawing order, and login, Tab, password, Enter (by hand
  // or from a password manager) must not type the password into the link.
  if (l.forgot_link && link_button(area, *l.forgot_link, "Забыли пароль?").clicked) {
    slot.set(action::SetAuthMode{AuthMode::reset_password});
  }
  check_box(area, l.show_password, "Показать пароль", state.show_password);

  const Response primary = filled_button(area, l.primary, texts.primary, {ACCENT, WHITE});
  // A single-line field gives up focus on Enter: that is how Enter in the
  // login or password field submits. Enter in the code field alone does not.
  if (primary.clicked || (key_pressed(Key::enter) && (password.lost_focus || login.lost_focus))) {
    slot.set(action::SubmitAuth{});
  }

  if (l.back_link) {
    if (link_button(area, *l.back_link, "Вернуться ко входу").clicked || key_pressed(Key::escape)) {
      slot.set(action::SetAuthMode{AuthMode::sign_in});
    }
  } else {
    if (link_button(area, *l.create_link, "Создать аккаунт").clicked)
      slot.set(action::SetAuthMode{AuthMode::register_account});
    if (state.retry_available && !busy && link_button(area, *l.retry_link, "Повторить вход").clicked) {
      slot.set(action::ResumeSession{});
    }
  }

  draw_status_box(area, l.status, state);
}

}  // namespace vantorel::ui
