// The sign-in screen in headless frames, read through the semantic tree:
// which action each control and key chooses, focus, masks, and what bad input
// leads to once the real worker has answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "main/actions.h"
#include "main/app.h"
#include "main/frame.h"
#include "records/credentials.h"
#include "screen_fixture.h"
#include "ui/selection/frame.h"
#include "ui/kit.h"
#include "ui/semantics.h"

namespace vantorel::ui {
namespace {

// The real frame of a state; actions are recorded and, when `apply_actions`
// is set, applied (workers are kept, not started: run_worker runs one).
struct SignInFixture : testing::ScreenFixture {
  explicit SignInFixture(ImVec2 size = ImVec2(1110, 750)) : ScreenFixture(testing::signed_out_state(), size) {
    apply_actions = false;
  }

  const SemanticNode* focused_node(Role role) const {
    for (const SemanticNode* n : semantics().all(role)) {
      if (n->focused) return n;
    }
    return nullptr;
  }
  // Presses the keys one after another, holds them together, then releases them.
  void press_together(std::initializer_list<ImGuiKey> keys) {
    for (ImGuiKey key : keys) ui().key_down(key);
    ui().drain(body());
    for (ImGuiKey key : keys) ui().key_up(key);
    ui().drain(body());
  }
  // Runs the worker the last action started, on this thread, and lets the
  // logic step take its result.
  void run_worker() {
    ASSERT_FALSE(started.empty());
    WorkerTask task = std::move(started.back());
    started.clear();
    task.run();
    process_events(state, toolkit());
  }
};

std::string describe(const std::vector<UiAction>& actions) {
  std::string out;
  for (const UiAction& a : actions) {
    out += std::to_string(a.index());
    if (auto* m = std::get_if<action::SetAuthMode>(&a)) out += "(" + std::to_string(int(m->mode)) + ")";
    out += " ";
  }
  return out.empty() ? "none" : out;
}

std::string set_mode(AuthMode mode) { return "1(" + std::to_string(int(mode)) + ") "; }
const std::string submit = "0 ";
const std::string resume = "2 ";

Operation running_operation() { return Operation{Receiver<WorkerResult>{}, "Проверяем данные…", std::nullopt}; }

TEST(SignInScreen, FirstFrameShowsTheFormWithTheLoginFieldFocusedNext) {
  SignInFixture f;
  f.frames(1);
  EXPECT_TRUE(f.has(Role::heading, "Вход в Vantorel"));
  EXPECT_TRUE(f.has(Role::heading, "Vantorel"));
  EXPECT_FALSE(f.state.focus_request);
  f.frames(1);
  EXPECT_TRUE(f.node(Role::text_field, "Логин").focused);

  // While an operation runs the request waits for it.
  SignInFixture busy;
  busy.state.operation = running_operation();
  busy.frames(3);
  EXPECT_TRUE(busy.state.focus_request);
  EXPECT_EQ(busy.focused_node(Role::text_field), nullptr);
  busy.state.operation.reset();
  busy.frames(2);
  EXPECT_FALSE(busy.state.focus_request);
  EXPECT_TRUE(busy.node(Role::text_field, "Логин").focused);
}

TEST(SignInScreen, ModesShowTheirTextsFieldsAndLinks) {
  struct Case {
    AuthMode mode;
    const char* title;
    const char* primary;
    const char* password_key;
    bool code, forgot, create, back;
  };
  const Case cases[] = {
      {AuthMode::sign_in, "Вход в Vantorel", "Войти", "Пароль", false, true, true, false},
      {AuthMode::register_account, "Создать аккаунт", "Зарегистрироваться", "Пароль", false, false, false, true},
      {AuthMode::reset_password, "Новый пароль", "Сменить пароль", "Новый пароль", true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    SignInFixture f;
    f.state.auth_mode = c.mode;
    f.frames(1);
    EXPECT_TRUE(f.has(Role::heading, c.title));
    EXPECT_TRUE(f.has(Role::button, c.primary));
    EXPECT_TRUE(f.has(Role::text_field, "Логин"));
    EXPECT_TRUE(f.has(Role::text_field, c.password_key));
    EXPECT_EQ(f.has(Role::text_field, "Код восстановления"), c.code);
    EXPECT_EQ(f.has(Role::link, "Забыли пароль?"), c.forgot);
    EXPECT_EQ(f.has(Role::link, "Создать аккаунт"), c.create);
    EXPECT_EQ(f.has(Role::link, "Вернуться ко входу"), c.back);
    EXPECT_TRUE(f.has(Role::check_box, "Показать пароль"));
    // The field's node lies where the layout puts it.
    const SemanticNode& login = f.node(Role::text_field, "Логин");
    EXPECT_EQ(login.rect.x0, 608.5f);
    EXPECT_EQ(login.rect.y0, (c.mode == AuthMode::reset_password ? 111 : 149) + 134);
  }
}

TEST(SignInScreen, ControlsChooseTheirActions) {
  struct Case {
    AuthMode mode;
    Role role;
    const char* label;
    std::string expected;
  };
  const Case cases[] = {
      {AuthMode::sign_in, Role::link, "Забыли пароль?", set_mode(AuthMode::reset_password)},
      {AuthMode::sign_in, Role::button, "Войти", submit},
      {AuthMode::sign_in, Role::link, "Создать аккаунт", set_mode(AuthMode::register_account)},
      {AuthMode::sign_in, Role::link, "Повторить вход", resume},
      {AuthMode::register_account, Role::button, "Зарегистрироваться", submit},
      {AuthMode::register_account, Role::link, "Вернуться ко входу", set_mode(AuthMode::sign_in)},
      {AuthMode::reset_password, Role::button, "Сменить пароль", submit},
      {AuthMode::reset_password, Role::link, "Вернуться ко входу", set_mode(AuthMode::sign_in)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SignInFixture f;
    f.state.auth_mode = c.mode;
    f.state.retry_available = true;
    f.frames(1);
    f.click(c.role, c.label);
    EXPECT_EQ(describe(f.actions), c.expected);
  }
}

TEST(SignInScreen, EnterSubmitsFromTheLoginAndPasswordFieldsOnly) {
  struct Case {
    AuthMode mode;
    const char* field;
    std::string expected;
  };
  const Case cases[] = {
      {AuthMode::sign_in, "Логин", submit},
      {AuthMode::sign_in, "Пароль", submit},
      {AuthMode::register_account, "Пароль", submit},
      {AuthMode::reset_password, "Новый пароль", submit},
      {AuthMode::reset_password, "Код восстановления", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    SignInFixture f;
    f.state.auth_mode = c.mode;
    f.frames(2);
    f.focus_field(c.field);
    f.actions.clear();
    f.press_key(ImGuiKey_Enter);
    EXPECT_EQ(describe(f.actions), c.expected);
  }
}

TEST(SignInScreen, EscapeLeavesRegistrationAndResetOnly) {
  for (const AuthMode mode : {AuthMode::sign_in, AuthMode::register_account, AuthMode::reset_password}) {
    SCOPED_TRACE(int(mode));
    SignInFixture f;
    f.state.auth_mode = mode;
    f.frames(2);  // the login field holds focus: Escape also reaches a focused field
    f.press_key(ImGuiKey_Escape);
    EXPECT_EQ(describe(f.actions), mode == AuthMode::sign_in ? "none" : set_mode(AuthMode::sign_in));
  }
}

TEST(SignInScreen, EnterAndEscapePressedTogetherActInTheOrderTheyWentDown) {
  // Enter in the password field submits, Escape goes back: keys reach the
  // screen one press per frame, so each acts once, in the order pressed.
  SignInFixture f;
  f.state.auth_mode = AuthMode::register_account;
  f.frames(2);
  f.focus_field("Пароль");
  f.actions.clear();
  f.press_together({ImGuiKey_Enter, ImGuiKey_Escape});
  EXPECT_EQ(describe(f.actions), submit + set_mode(AuthMode::sign_in));
}

TEST(SignInScreen, RetryLinkOnlyWhileOfferedAndIdle) {
  struct Case {
    bool offered, busy, shown;
  };
  for (const Case c :
       {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}, Case{false, true, false}}) {
    SCOPED_TRACE(::testing::Message() << c.offered << c.busy);
    SignInFixture f;
    f.state.retry_available = c.offered;
    if (c.busy) f.state.operation = running_operation();
    f.frames(1);
    EXPECT_EQ(f.has(Role::link, "Повторить вход"), c.shown);
    EXPECT_TRUE(f.has(Role::link, "Создать аккаунт"));
  }
}

TEST(SignInScreen, SecretsAreMaskedAndNeverInTheTree) {
  const std::string password = "correct horse battery staple";
  const std::string code = "RC-7731-SECRET";
  for (const bool show : {false, true}) {
    SCOPED_TRACE(show);
    SignInFixture f;
    f.state.auth_mode = AuthMode::reset_password;
    f.frames(2);
    f.type_into("Код восстановления", code);
    f.type_into("Новый пароль", password);
    f.state.show_password = show;
    f.frames(1);
    EXPECT_EQ(f.state.recovery_code, code);
    EXPECT_EQ(f.state.password, password);
    EXPECT_TRUE(f.node(Role::text_field, "Код восстановления").masked);
    EXPECT_EQ(f.node(Role::text_field, "Новый пароль").masked, !show);
    EXPECT_EQ(f.node(Role::check_box, "Показать пароль").checked, show);
    for (const SemanticNode& n : f.semantics().nodes()) {
      EXPECT_EQ(n.label.find(code), std::string::npos) << n.label;
      EXPECT_EQ(n.value.find(code), std::string::npos) << n.value;
      if (!show) {
        EXPECT_EQ(n.label.find(password), std::string::npos) << n.label;
        EXPECT_EQ(n.value.find(password), std::string::npos) << n.value;
      }
    }
  }
}

TEST(SignInScreen, ClickingTheCheckBoxUnmasksOnlyThePassword) {
  SignInFixture f;
  f.state.auth_mode = AuthMode::reset_password;
  f.frames(1);
  f.click(Role::check_box, "Показать пароль");
  EXPECT_TRUE(f.state.show_password);
  f.frames(1);
  EXPECT_FALSE(f.node(Role::text_field, "Новый пароль").masked);
  EXPECT_TRUE(f.node(Role::text_field, "Код восстановления").masked);
  EXPECT_TRUE(f.actions.empty());
}

TEST(SignInScreen, NewPasswordKeyIsAnotherFieldWithoutTheOldFocus) {
  SignInFixture f;
  f.frames(2);
  f.type_into("Пароль", "abc");
  ASSERT_TRUE(f.node(Role::text_field, "Пароль").focused);
  // The mode alone changes (no focus request), so only the key rule is at work.
  f.state.auth_mode = AuthMode::reset_password;
  f.frames(2);
  EXPECT_FALSE(f.node(Role::text_field, "Новый пароль").focused);
  EXPECT_EQ(f.focused_node(Role::text_field), nullptr);
  // Typing now reaches no field.
  f.ui().type_text("x");
  f.frames(1);
  EXPECT_EQ(f.state.password, "abc");
}

// Accent vertices just outside a rectangle: the focus ring around it.
int ring_vertices(const ImDrawData& data, Rect rect) {
  int count = 0;
  for (int l = 0; l < data.CmdListsCount; ++l) {
    for (const ImDrawVert& v : data.CmdLists[l]->VtxBuffer) {
      const bool outside =
          v.pos.x < rect.x0 - 1 || v.pos.x > rect.x1 + 1 || v.pos.y < rect.y0 - 1 || v.pos.y > rect.y1 + 1;
      const bool near =
          v.pos.x > rect.x0 - 6 && v.pos.x < rect.x1 + 6 && v.pos.y > rect.y0 - 6 && v.pos.y < rect.y1 + 6;
      count += outside && near && v.col == ACCENT.packed();
    }
  }
  return count;
}

TEST(SignInScreen, KeyboardReachesEveryControlInOrderAndActivatesIt) {
  // Tab goes down the form from the login field, and the password comes
  // right after the login (and the code) whatever is drawn beside it: login,
  // Tab, password, Enter signs in. Past the last control it comes round to
  // the login; Shift+Tab goes the same way back.
  struct Case {
    AuthMode mode;
    std::vector<std::string> order;  // from the login field on
  };
  const Case cases[] = {
      {AuthMode::sign_in,
       {"Логин", "Пароль", "Забыли пароль?", "Показать пароль", "Войти", "Создать аккаунт", "Повторить вход"}},
      {AuthMode::register_account, {"Логин", "Пароль", "Показать пароль", "Зарегистрироваться", "Вернуться ко входу"}},
      {AuthMode::reset_password,
       {"Логин", "Код восстановления", "Новый пароль", "Показать пароль", "Сменить пароль", "Вернуться ко входу"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    SignInFixture f;
    f.state.auth_mode = c.mode;
    f.state.retry_available = true;
    f.frames(2);
    ASSERT_TRUE(f.node(Role::text_field, "Логин").focused);
    const auto walk = [&](bool back) {
      std::vector<std::string> order{f.focused_label()};
      for (std::size_t i = 0; i < c.order.size(); ++i) {
        f.press_key(ImGuiKey_Tab, {.shift = back});
        f.frames(1);
        order.push_back(f.focused_label());
      }
      return order;
    };
    std::vector<std::string> round = c.order;
    round.push_back(c.order.front());
    EXPECT_EQ(walk(false), round) << "Tab";
    std::reverse(round.begin(), round.end());
    EXPECT_EQ(walk(true), round) << "Shift+Tab";
  }

  SignInFixture f;
  f.state.retry_available = true;
  f.frames(2);
  // Space on the focused retry link, the last control.
  f.press_key(ImGuiKey_Tab, {.shift = true});
  f.frames(1);
  f.actions.clear();
  f.press_key(ImGuiKey_Space);
  EXPECT_EQ(describe(f.actions), resume);
  // The ring around the primary button shows only while it holds the focus.
  const Rect button = f.node(Role::button, "Войти").rect;
  EXPECT_EQ(ring_vertices(f.ui().frame(f.body()), button), 0);
  for (int i = 0; i < 2; ++i) f.press_key(ImGuiKey_Tab, {.shift = true});
  f.frames(1);
  ASSERT_TRUE(f.node(Role::button, "Войти").focused);
  EXPECT_GT(ring_vertices(f.ui().frame(f.body()), button), 0);
  // Enter on a focused button.
  f.actions.clear();
  f.press_key(ImGuiKey_Enter);
  EXPECT_EQ(describe(f.actions), submit);
}

// Bad input goes through the real action handler and worker: nothing crashes
// and the status box shows the credential rules' message.
TEST(SignInScreen, BadInputEndsInTheRulesMessage) {
  struct Case {
    const char* name;
    std::string login, password;
    std::string_view message;
  };
  const Case cases[] = {
      {"empty fields", "", "", login_rule_message},
      {"empty password", "demo", "", password_length_message},
      {"blank login", "    ", "vantorel-demo-long", login_rule_message},
      {"non-Latin login", "пользователь", "vantorel-demo-long", login_rule_message},
      {"short password", "demo", "short", password_length_message},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SignInFixture f;
    f.apply_actions = true;
    f.frames(2);
    if (!c.login.empty()) f.type_into("Логин", c.login);
    if (!c.password.empty()) f.type_into("Пароль", c.password);
    f.focus_field("Логин");
    f.press_key(ImGuiKey_Enter);
    ASSERT_EQ(describe(f.actions), submit);
    EXPECT_TRUE(f.state.password.empty());
    f.frame();  // the status box shows the busy label meanwhile
    EXPECT_TRUE(f.has(Role::label, "Проверяем данные…"));
    f.run_worker();
    ASSERT_FALSE(f.state.operation);
    f.frames(1);
    EXPECT_EQ(f.state.status_text, c.message);
    EXPECT_TRUE(f.has(Role::live_region_assertive, c.message));
  }
}

TEST(SignInScreen, LongPastesKeep256CharactersAndNeverShowThePassword) {
  SignInFixture f;
  f.frames(2);
  std::string long_login;
  for (int i = 0; i < 300; ++i) long_login += "ж";  // two bytes each
  const std::string long_password(300, 'p');
  f.focus_field("Логин");
  f.paste(long_login);
  f.focus_field("Пароль");
  f.paste(long_password);
  f.frames(1);
  EXPECT_EQ(f.state.login.size(), 512u);
  EXPECT_EQ(f.state.password, std::string(256, 'p'));
  for (const SemanticNode& n : f.semantics().nodes()) {
    EXPECT_EQ(n.value.find("pppp"), std::string::npos) << n.label;
  }
}

}  // namespace
}  // namespace vantorel::ui
