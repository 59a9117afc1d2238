#pragma once
// Where every part of the sign-in screen lies, computed from the window's
// rectangle and the form's mode alone: no drawing, so the numbers can be
// checked against the design without a window.
#include <cmath>
#include <optional>
#include <string_view>

#include "main/app_state.h"
#include "ui/rect.h"

namespace vantorel::ui {

// The texts that change with the form's mode, and the form's height.
struct SignInModeTexts {
  std::string_view title;
  std::string_view subtitle;
  std::string_view primary;
  std::string_view password_key;  // also the password field's key: a new key is a new widget
  std::string_view password_hint;
  float form_height = 0;
};

inline SignInModeTexts sign_in_mode_texts(AuthMode mode) {
  switch (mode) {
    case AuthMode::register_account:
      return {.title = "Создать аккаунт",
              .subtitle = "Начните логин с латинской буквы. Можно добавить цифры, точку, дефис или подчёркивание.",
              .primary = "Зарегистрироваться",
              .password_key = "Пароль",
              .password_hint = "От 12 символов",
              .form_height = 452};
    case AuthMode::reset_password:
      return {.title = "Новый пароль",
              .subtitle = "Запросите у администратора код восстановления для своего логина.",
              .primary = "Сменить пароль",
              .password_key = "Новый пароль",
              .password_hint = "От 12 символов",
              .form_height = 528};
    case AuthMode::sign_in:
      break;
  }
  return {.title = "Вход в Vantorel",
          .subtitle = "Войдите один раз для всех программ на этом компьютере.",
          .primary = "Войти",
          .password_key = "Пароль",
          .password_hint = "Введите пароль",
          .form_height = 452};
}

struct SignInLayout {
  // Brand panel.
  Rect panel;
  float panel_width = 0;   // U
  float margin = 0;        // m
  float column_left = 0;   // bl
  float column_right = 0;  // br
  Rect brand_heading;
  float icon_size = 0;  // Z
  Rect icon_a, icon_b;
  float icon_a_angle = 0, icon_b_angle = 0;
  float lower_top = 0;  // y0 + q
  Rect workspace_caption, suite_heading, suite_text;

  // Form column.
  float form_width = 0;  // fw
  float form_left = 0;   // fx
  float form_right = 0;  // fr
  float form_top = 0;    // fy
  float code_shift = 0;  // b
  Rect title, subtitle, login_label, login_field;
  std::optional<Rect> code_label, code_field;  // reset mode only
  Rect password_label;
  std::optional<Rect> forgot_link;  // sign-in mode only
  Rect password_field, show_password, primary;
  std::optional<Rect> back_link;    // register and reset modes
  std::optional<Rect> create_link;  // sign-in mode
  std::optional<Rect> retry_link;   // sign-in mode; shown only while a retry is offered
  Rect status;
};

inline SignInLayout sign_in_layout(Rect window, AuthMode mode) {
  const float x0 = window.x0, y0 = window.y0, W = window.width(), H = window.height();
  SignInLayout l;

  const float U = std::round(0.43f * W);  // halves away from zero
  l.panel_width = U;
  l.panel = {x0, y0, x0 + at_least_one(U), y0 + H};
  l.margin = std::round(0.105f * U);
  l.column_left = x0 + l.margin;
  l.column_right = l.column_left + at_least_one(U - 2 * l.margin);
  const float bl = l.column_left, br = l.column_right;
  l.brand_heading = {bl, y0 + 40, br, y0 + 85};

  const float by_height = 0.24f * H;
  l.icon_size = std::isnan(by_height) ? 0.37f * U : std::min(0.37f * U, by_height);
  const float Z = l.icon_size;
  l.icon_a = Rect::from_size(x0 + 0.17f * U, y0 + 0.38f * H - 0.58f * Z, at_least_one(Z), Z);
  l.icon_b = Rect::from_size(x0 + 0.46f * U, y0 + 0.38f * H - 0.35f * Z, at_least_one(1.14f * Z), 1.14f * Z);
  l.icon_a_angle = -0.18f;
  l.icon_b_angle = 0.14f;

  const float q = y0 + H - 176;
  l.lower_top = q;
  l.workspace_caption = {bl, q, br, q + 22};
  l.suite_heading = {bl, q + 25, br, q + 74};
  l.suite_text = {bl, q + 78, br, q + 126};

  const float fw = std::min(W - U - 72, 370.0f);
  const float fx = x0 + U + (W - U - fw) / 2;
  const float fr = fx + at_least_one(fw);
  const float fy = y0 + (H - sign_in_mode_texts(mode).form_height) / 2;
  const float b = mode == AuthMode::reset_password ? 77 : 0;
  l.form_width = fw;
  l.form_left = fx;
  l.form_right = fr;
  l.form_top = fy;
  l.code_shift = b;

  const auto row = [&](float top, float height) { return Rect{fx, fy + top, fr, fy + top + height}; };
  l.title = row(0, 46);
  l.subtitle = row(47, 48);
  l.login_label = row(108, 21);
  l.login_field = row(134, 42);
  if (mode == AuthMode::reset_password) {
    l.code_label = row(187, 19);
    l.code_field = row(211, 42);
  }
  l.password_label = row(187 + b, 21);
  if (mode == AuthMode::sign_in) l.forgot_link = Rect{fx + fw - 119, fy + 187, fx + fw, fy + 208};
  l.password_field = row(211 + b, 42);
  l.show_password = row(260 + b, 28);
  l.primary = row(300 + b, 44);
  if (mode == AuthMode::sign_in) {
    l.create_link = row(352, 29);
    l.retry_link = Rect{fx + fw - 151, fy + 352, fx + fw, fy + 381};
  } else {
    l.back_link = row(352 + b, 29);
  }
  l.status = row(385 + b, 62);
  return l;
}

}  // namespace vantorel::ui
