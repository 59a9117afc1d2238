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

// The texts that change with the form's mode.
struct SignInModeTexts {
  std::string_view title;
  std::string_view subtitle;
  std::string_view primary;
  std::string_view password_key;  // also the password field's key: a new key is a new widget
  std::string_view password_hint;
};

inline SignInModeTexts sign_in_mode_texts(AuthMode mode) {
  switch (mode) {
    case AuthMode::register_account:
      return {.title = "Создать аккаунт",
              .subtitle = "Начните логин с латинской буквы. Можно добавить цифры, точку, дефис или подчёркивание.",
              .primary = "Зарегистрироваться",
              .password_key = "Пароль",
              .password_hint = "От 12 символов"};
    case AuthMode::reset_password:
      return {.title = "Новый пароль",
              .subtitle = "Запросите у администратора код восстановления для своего логина.",
              .primary = "Сменить пароль",
              .password_key = "Новый пароль",
              .password_hint = "От 12 символов"};
    case AuthMode::sign_in:
      break;
  }
  return {.title = "Вход в Vantorel",
          .subtitle = "Войдите один раз для всех программ на этом компьютере.",
          .primary = "Войти",
          .password_key = "Пароль",
          .password_hint = "Введите пароль"};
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
  float form_width = 0;   // fw
  float form_left = 0;    // fx
  float form_right = 0;   // fr
  float form_top = 0;     // fy
  float form_height = 0;  // from the rows of the mode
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

namespace sign_in_metrics {
inline constexpr float brand_heading_top = 40, brand_heading_height = 45;
inline constexpr float lower_block_from_bottom = 176;  // the panel's lower texts start this far above its foot
inline constexpr float form_side_room = 72;             // the least room beside the form column, both sides together
inline constexpr float form_max_width = 370;
inline constexpr float forgot_link_width = 119;
inline constexpr float retry_link_width = 151;
// Below the status box, inside the form's height.
inline constexpr float form_foot = 5;
// The reset form is centred as if one point shorter than its rows: the design
// fixes its height at 528, one less than the code rows add to the 452 of the
// other modes. Kept, so the form sits where it always has.
inline constexpr float reset_form_trim = 1;
}  // namespace sign_in_metrics

// Lays the form's rows out from `rows` (the form column, starting at the
// form's top) and gives the form's height.
inline float stack_sign_in_form(SignInLayout& l, AuthMode mode, RowStack rows) {
  using namespace sign_in_metrics;
  l.title = rows.row(46);
  l.subtitle = rows.gap(1).row(48);
  l.login_label = rows.gap(13).row(21);
  l.login_field = rows.gap(5).row(42);
  if (mode == AuthMode::reset_password) {
    l.code_label = rows.gap(11).row(19);
    l.code_field = rows.gap(5).row(42);
  }
  l.password_label = rows.gap(11).row(21);
  if (mode == AuthMode::sign_in) l.forgot_link = right_part(l.password_label, forgot_link_width);
  l.password_field = rows.gap(3).row(42);
  l.show_password = rows.gap(7).row(28);
  l.primary = rows.gap(12).row(44);
  const Rect links = rows.gap(8).row(29);
  if (mode == AuthMode::sign_in) {
    l.create_link = links;
    l.retry_link = right_part(links, retry_link_width);
  } else {
    l.back_link = links;
  }
  l.status = rows.gap(4).row(62);
  const float trim = mode == AuthMode::reset_password ? reset_form_trim : 0;
  return rows.gap(form_foot).offset() - trim;
}

// The form's height in a mode: its rows, measured once from a top of zero.
inline float sign_in_form_height(AuthMode mode) {
  SignInLayout measure;
  return stack_sign_in_form(measure, mode, RowStack(0, 1, 0));
}

inline SignInLayout sign_in_layout(Rect window, AuthMode mode) {
  using namespace sign_in_metrics;
  const float x0 = window.x0, y0 = window.y0, W = window.width(), H = window.height();
  SignInLayout l;

  const float U = std::round(0.43f * W);  // halves away from zero
  l.panel_width = U;
  l.panel = {x0, y0, x0 + at_least_one(U), y0 + H};
  l.margin = std::round(0.105f * U);
  l.column_left = x0 + l.margin;
  l.column_right = l.column_left + at_least_one(U - 2 * l.margin);
  const float bl = l.column_left, br = l.column_right;
  l.brand_heading = RowStack(bl, br, y0, brand_heading_top).row(brand_heading_height);

  const float by_height = 0.24f * H;
  l.icon_size = std::isnan(by_height) ? 0.37f * U : std::min(0.37f * U, by_height);
  const float Z = l.icon_size;
  l.icon_a = Rect::from_size(x0 + 0.17f * U, y0 + 0.38f * H - 0.58f * Z, at_least_one(Z), Z);
  l.icon_b = Rect::from_size(x0 + 0.46f * U, y0 + 0.38f * H - 0.35f * Z, at_least_one(1.14f * Z), 1.14f * Z);
  l.icon_a_angle = -0.18f;
  l.icon_b_angle = 0.14f;

  const float q = y0 + H - lower_block_from_bottom;
  l.lower_top = q;
  RowStack lower(bl, br, q);
  l.workspace_caption = lower.row(22);
  l.suite_heading = lower.gap(3).row(49);
  l.suite_text = lower.gap(4).row(48);

  const float fw = std::min(W - U - form_side_room, form_max_width);
  const float fx = x0 + U + (W - U - fw) / 2;
  const float fr = fx + at_least_one(fw);
  l.form_height = sign_in_form_height(mode);
  const float fy = y0 + (H - l.form_height) / 2;
  l.form_width = fw;
  l.form_left = fx;
  l.form_right = fr;
  l.form_top = fy;
  stack_sign_in_form(l, mode, RowStack(fx, fr, fy));
  return l;
}

}  // namespace vantorel::ui
