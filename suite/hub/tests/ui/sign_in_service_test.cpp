// The sign-in screen against the local test service: what a person types in
// its fields, in headless frames with real workers and the real client, is
// what the service is sent.
#include <gtest/gtest.h>

#include <string>

#include "api/messages.h"
#include "main/actions.h"
#include "service_screen.h"

namespace vantorel::testing {
namespace {

using ui::Role;

class SignInService : public ServiceScreen {
 protected:
  void SetUp() override {
    service.reset();
    app = initial_app_state({});
    ui_.frame(frame());
  }

  // Types into the field what it is to hold, replacing what it held.
  void fill(std::string_view field, std::string_view text) {
    ui_.focus_field(frame(), field);
    ui_.press_key(frame(), ImGuiKey_A, {.ctrl = true});
    ui_.type_text(text);
    ui_.frame(frame());
  }
  void submit(std::string_view button) {
    ui_.click(frame(), Role::button, button);
    ASSERT_TRUE(run_until_idle());
  }
};

// Login, Tab, password, Enter, the pointer never touched: typed by a person
// a frame or more apart, or by a password manager all at once.
TEST_F(SignInService, LoginTabPasswordEnterSignsIn) {
  for (const bool at_once : {false, true}) {
    SCOPED_TRACE(at_once ? "all at once" : "by hand");
    service.reset();
    service.add_account("demo", "vantorel-demo");
    app = initial_app_state({});
    // The login field takes the keyboard a frame after asking for it.
    ui_.frame(frame());
    ui_.frame(frame());
    ASSERT_TRUE(ui_.node(Role::text_field, "Логин").focused);
    ui_.type_text("demo");
    if (at_once) {
      ui_.key_down(ImGuiKey_Tab);
      ui_.key_up(ImGuiKey_Tab);
      ui_.type_text("vantorel-demo");
      ui_.key_down(ImGuiKey_Enter);
      ui_.key_up(ImGuiKey_Enter);
      ui_.drain(frame());
    } else {
      ui_.frame(frame());
      ui_.press_key(frame(), ImGuiKey_Tab);
      ui_.type_text("vantorel-demo");
      ui_.frame(frame());
      ui_.press_key(frame(), ImGuiKey_Enter);
    }
    ASSERT_TRUE(run_until_idle());
    EXPECT_TRUE(app.account_state) << "not signed in: " << app.status_text;
    EXPECT_EQ(app.auth_mode, AuthMode::sign_in);
  }
}

TEST_F(SignInService, APasswordWithAnEmojiIsTheOneRegisteredAndNoOtherEmojiSignsIn) {
  ui_.click(frame(), Role::link, "Создать аккаунт");
  fill("Логин", "emma");
  fill("Пароль", "pass😀word-123");
  submit("Зарегистрироваться");
  ASSERT_TRUE(app.account_state) << app.status_text;
  const std::string account = service.control("GET", "/accounts/emma");
  EXPECT_NE(account.find("\"password\":" + json_quote("pass😀word-123")), std::string::npos) << account;
  show_sign_in(app);
  ui_.frame(frame());

  struct Attempt {
    std::string password;
    bool signs_in;
  };
  const Attempt attempts[] = {
      {"pass🎉word-123", false},  // another emoji in the same place
      {"pass\uFFFDword-123", false},
      {"pass😀word-123", true},
  };
  for (const Attempt& a : attempts) {
    SCOPED_TRACE(a.password);
    fill("Логин", "emma");
    fill("Пароль", a.password);
    submit("Войти");
    EXPECT_EQ(app.account_state.has_value(), a.signs_in);
    if (!a.signs_in) {
      EXPECT_EQ(app.status_text, messages::sign_in_refused);
    }
    show_sign_in(app);
  }
}

// A page of 7,000 rare characters pasted into the password field and cleared
// again, earlier in the same session, leaves an emoji password whole: it is
// registered as typed and signs in again.
TEST_F(SignInService, AHugePasteEarlierInTheSessionLeavesAnEmojiPasswordWhole) {
  const std::string password = "pass🦊word-123";  // an emoji no other test has shown
  ui_.click(frame(), Role::link, "Создать аккаунт");
  ui_.focus_field(frame(), "Пароль");
  ui_.paste(frame(), distinct_wide_chars(7000));
  fill("Логин", "emma");
  fill("Пароль", password);
  submit("Зарегистрироваться");
  ASSERT_TRUE(app.account_state) << app.status_text;
  const std::string account = service.control("GET", "/accounts/emma");
  EXPECT_NE(account.find("\"password\":" + json_quote(password)), std::string::npos) << account;
  show_sign_in(app);
  ui_.frame(frame());
  fill("Логин", "emma");
  fill("Пароль", password);
  submit("Войти");
  EXPECT_TRUE(app.account_state) << app.status_text;
}

}  // namespace
}  // namespace vantorel::testing
