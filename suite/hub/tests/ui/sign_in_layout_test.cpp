// The sign-in screen's rectangles at the default and the minimum window size.
#include "ui/selection/sign_in_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantorel::ui {
namespace {

// One window size and the layout it should produce. At 1110x750 the panel is 477 wide, the brand
// column runs from 50 to 427, the form runs from 608.5 to 978.5, and the lower brand block starts
// at 750 − 176 = 574.
struct SizeCase {
  float width, height;
  float panel, margin, column_left, column_right, icon_size, form_left, form_right, lower_top;
};

// Both cases are in sign-in mode. The panel spans the window's full height from its left edge, and
// the brand heading sits in the column between y 40 and 85.
TEST(SignInLayout, BrandPanelAndFormColumnFollowTheWindow) {
  const SizeCase cases[] = {
      {1110, 750, 477, 50, 50, 427, 176.49f, 608.5f, 978.5f, 574},
      {840, 584, 361, 38, 38, 323, 133.57f, 415.5f, 785.5f, 408},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    const SignInLayout l = sign_in_layout(Rect{0, 0, c.width, c.height}, AuthMode::sign_in);
    EXPECT_EQ(l.panel, (Rect{0, 0, c.panel, c.height}));
    EXPECT_EQ(l.margin, c.margin);
    EXPECT_EQ(l.column_left, c.column_left);
    EXPECT_EQ(l.column_right, c.column_right);
    // The icon size is the one value compared within a tolerance, because its expected values are
    // not whole numbers.
    EXPECT_NEAR(l.icon_size, c.icon_size, 1e-3);
    EXPECT_EQ(l.form_left, c.form_left);
    EXPECT_EQ(l.form_right, c.form_right);
    EXPECT_EQ(l.lower_top, c.lower_top);
    // The caption's top and the suite text's bottom both hang off lower_top, so the lower brand
    // block always spans 126 points from where it starts.
    EXPECT_EQ(l.workspace_caption.y0, c.lower_top);
    EXPECT_EQ(l.suite_text.y1, c.lower_top + 126);
    EXPECT_EQ(l.brand_heading, (Rect{c.column_left, 40, c.column_right, 85}));
  }
}

// Icon positions are fractions of the 477 panel width and the 750 height, with vertical offsets
// scaled by the icon size Z. icon_b is 1.14 times icon_a's size, and the two angles have opposite
// signs.
TEST(SignInLayout, IconsAreTheRotatedPairOfTheDesign) {
  const SignInLayout l = sign_in_layout(Rect{0, 0, 1110, 750}, AuthMode::sign_in);
  const float Z = l.icon_size;
  EXPECT_NEAR(l.icon_a.x0, 0.17f * 477, 1e-3);
  EXPECT_NEAR(l.icon_a.y0, 0.38f * 750 - 0.58f * Z, 1e-3);
  EXPECT_NEAR(l.icon_a.width(), Z, 1e-3);
  EXPECT_NEAR(l.icon_b.x0, 0.46f * 477, 1e-3);
  EXPECT_NEAR(l.icon_b.y0, 0.38f * 750 - 0.35f * Z, 1e-3);
  EXPECT_NEAR(l.icon_b.width(), 1.14f * Z, 1e-3);
  EXPECT_NEAR(l.icon_b.height(), 1.14f * Z, 1e-3);
  EXPECT_FLOAT_EQ(l.icon_a_angle, -0.18f);
  EXPECT_FLOAT_EQ(l.icon_b_angle, 0.14f);
  // A window far wider than high takes Z from the height instead.
  EXPECT_NEAR(sign_in_layout(Rect{0, 0, 3000, 600}, AuthMode::sign_in).icon_size, 144, 1e-3);
}

// A window size and mode with the form top expected for them. The top is (height − form height) /
// 2, so (750 − 452) / 2 = 149 and (584 − 528) / 2 = 28.
struct ModeCase {
  float width, height;
  AuthMode mode;
  float top;
};

TEST(SignInLayout, FormRowsByMode) {
  const ModeCase cases[] = {
      {1110, 750, AuthMode::sign_in, 149},        {1110, 750, AuthMode::register_account, 149},
      {1110, 750, AuthMode::reset_password, 111}, {840, 584, AuthMode::sign_in, 66},
      {840, 584, AuthMode::register_account, 66}, {840, 584, AuthMode::reset_password, 28},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " mode " << int(c.mode));
    const SignInLayout l = sign_in_layout(Rect{0, 0, c.width, c.height}, c.mode);
    const float fx = l.form_left, fr = l.form_right, fy = c.top;
    // In reset mode the code label and field take rows 187 to 253. Every row below them therefore
    // moves down by 77, because 253 plus the 11-point gap gives 264, which is 187 + 77.
    const float b = c.mode == AuthMode::reset_password ? 77 : 0;
    EXPECT_EQ(l.form_top, fy);
    EXPECT_EQ(l.form_height, c.mode == AuthMode::reset_password ? 528 : 452);
    EXPECT_EQ(l.title, (Rect{fx, fy, fr, fy + 46}));
    EXPECT_EQ(l.subtitle, (Rect{fx, fy + 47, fr, fy + 95}));
    EXPECT_EQ(l.login_label, (Rect{fx, fy + 108, fr, fy + 129}));
    EXPECT_EQ(l.login_field, (Rect{fx, fy + 134, fr, fy + 176}));
    EXPECT_EQ(l.code_field.has_value(), c.mode == AuthMode::reset_password);
    if (l.code_field) {
      EXPECT_EQ(*l.code_label, (Rect{fx, fy + 187, fr, fy + 206}));
      EXPECT_EQ(*l.code_field, (Rect{fx, fy + 211, fr, fy + 253}));
    }
    EXPECT_EQ(l.password_label, (Rect{fx, fy + 187 + b, fr, fy + 208 + b}));
    EXPECT_EQ(l.password_field, (Rect{fx, fy + 211 + b, fr, fy + 253 + b}));
    EXPECT_EQ(l.show_password, (Rect{fx, fy + 260 + b, fr, fy + 288 + b}));
    EXPECT_EQ(l.primary, (Rect{fx, fy + 300 + b, fr, fy + 344 + b}));
    EXPECT_EQ(l.status, (Rect{fx, fy + 385 + b, fr, fy + 447 + b}));
    if (c.mode == AuthMode::sign_in) {
      // The forgot link is right-aligned and 119 wide on the password label's row. The retry link
      // is 151 wide at the right end of the create link's row.
      EXPECT_EQ(*l.forgot_link, (Rect{fr - 119, fy + 187, fr, fy + 208}));
      EXPECT_EQ(*l.create_link, (Rect{fx, fy + 352, fr, fy + 381}));
      EXPECT_EQ(*l.retry_link, (Rect{fr - 151, fy + 352, fr, fy + 381}));
      EXPECT_FALSE(l.back_link);
    } else {
      EXPECT_EQ(*l.back_link, (Rect{fx, fy + 352 + b, fr, fy + 381 + b}));
      EXPECT_FALSE(l.forgot_link || l.create_link || l.retry_link);
    }
    // The form stays inside the window at every size the window allows.
    EXPECT_GE(l.form_top, 0);
    // At the minimum 840x584 window the tallest form ends at 28 + 528 = 556, inside the 584-high
    // window.
    EXPECT_LE(l.form_top + l.form_height, c.height);
  }
}

// Zero-area, sub-point-wide and tiny windows are laid out in reset mode, which has the tallest
// form. Each must still give widths of at least one point and a form top that is a number.
TEST(SignInLayout, DegenerateWindowKeepsWidthsOfAtLeastOnePoint) {
  for (const Rect window : {Rect{0, 0, 0, 0}, Rect{10, 20, 10.4f, 20}, Rect{0, 0, 60, 40}}) {
    const SignInLayout l = sign_in_layout(window, AuthMode::reset_password);
    EXPECT_GE(l.panel.width(), 1);
    EXPECT_GE(l.column_right - l.column_left, 1);
    EXPECT_GE(l.icon_a.width(), 1);
    EXPECT_GE(l.icon_b.width(), 1);
    EXPECT_GE(l.form_right - l.form_left, 1);
    EXPECT_FALSE(std::isnan(l.form_top));
  }
  // A window that does not start at the origin moves everything with it.
  const SignInLayout moved = sign_in_layout(Rect{100, 50, 1210, 800}, AuthMode::sign_in);
  // This is the 1110x750 case shifted by (100, 50): 608.5 + 100, 149 + 50 and 574 + 50.
  EXPECT_EQ(moved.form_left, 708.5f);
  EXPECT_EQ(moved.form_top, 199);
  EXPECT_EQ(moved.lower_top, 624);
}

}  // namespace
}  // namespace vantorel::ui
