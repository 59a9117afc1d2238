// The hub's roads end to end: actions and frames on the test thread as the
// window runs them, real worker threads, the real service client, the stored
// login and the installer, against the local HTTPS test service.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "api/messages.h"
#include "main/actions.h"
#include "main/app.h"
#include "main/frame.h"
#include "main/worker.h"
#include "records/clock.h"
#include "records/pricing.h"
#include "records/stored_login.h"
#include "recording_toolkit.h"
#include "temp_folder.h"
#include "test_service.h"

namespace vantorel {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;
using testing::RecordingToolkit;
using testing::TestService;

constexpr const char* password = "correct horse battery";

class Flow : public ::testing::Test {
 protected:
  void SetUp() override {
    service.reset();
    state = initial_app_state({}, Runtime{clock.function(), start_worker_thread});
  }

  // A frame that chooses an action, then frames until its operation has ended.
  void act(UiAction action) {
    testing::frame(state, toolkit, std::move(action));
    ASSERT_TRUE(testing::run_until_idle(state, toolkit));
  }

  void sign_in(const std::string& login) {
    service.add_account(login, password);
    state.login = login;
    state.password = password;
    act(action::SubmitAuth{});
    ASSERT_TRUE(state.account_state) << state.status_text;
  }

  std::vector<testing::RecordedRequest> requests_to(std::string_view path) const {
    std::vector<testing::RecordedRequest> found;
    for (auto& r : service.requests())
      if (r.path == path) found.push_back(r);
    return found;
  }

  void expect_status(std::string_view text, bool error) const {
    EXPECT_EQ(state.status_text, text);
    EXPECT_EQ(state.status_is_error, error);
  }

  testing::TempFolder local;
  testing::ScopedEnv localappdata{"LOCALAPPDATA", (local / "local").string()};
  testing::ScopedEnv xdg{"XDG_DATA_HOME", (local / "data").string()};
  testing::ScopedEnv home{"HOME", local.path().string()};
  TestService& service = TestService::shared();
  testing::ScopedEnv port = service.use_https();
  ManualClock clock;
  RecordingToolkit toolkit;
  AppState state;
};

// ---------------------------------------------------------------- the sign-in form

TEST_F(Flow, SignInRegistrationAndPasswordReset) {
  // Sign in with a login typed with blanks and capitals: the service sees it
  // trimmed and lowered, the login is stored, and the library shows.
  service.add_account("mira", password);
  state.login = "  Mira\u00a0";
  state.password = password;
  testing::frame(state, toolkit, action::SubmitAuth{});
  ASSERT_TRUE(state.operation);
  EXPECT_EQ(state.operation->busy_label, busy_checking);
  ASSERT_TRUE(testing::run_until_idle(state, toolkit));
  ASSERT_TRUE(state.account_state) << state.status_text;
  EXPECT_EQ(state.login, "mira");
  expect_status("", false);
  auto logins = requests_to("/v2/login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_NE(logins[0].body.find("\"login\":\"mira\""), std::string::npos);
  auto stored = load_session();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->token, state.account_state->saved.token);

  // Registration: a new login is registered first, then signed in.
  show_sign_in(state);
  service.control("DELETE", "/requests");
  state.auth_mode = AuthMode::register_account;
  state.login = "newcomer";
  state.password = password;
  act(action::SubmitAuth{});
  ASSERT_TRUE(state.account_state) << state.status_text;
  EXPECT_EQ(state.account_state->account.login, "newcomer");
  auto all = service.requests();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0].path, "/v2/register");
  EXPECT_EQ(all[1].path, "/v2/login");

  // Password reset with a recovery code: back to the form in sign-in mode.
  show_sign_in(state);
  service.add_account("mira", password, "code-7");
  state.auth_mode = AuthMode::reset_password;
  state.login = "mira";
  state.password = "a brand new password";
  state.recovery_code = " code-7 ";
  testing::frame(state, toolkit, action::SubmitAuth{});
  EXPECT_EQ(state.operation->busy_label, busy_changing_password);
  ASSERT_TRUE(testing::run_until_idle(state, toolkit));
  expect_status(password_changed_message, false);
  EXPECT_EQ(state.auth_mode, AuthMode::sign_in);
  EXPECT_EQ(state.login, "mira");
  EXPECT_FALSE(state.account_state);

  // The new password works; a wrong one is refused with the service's message.
  state.password = "a brand new password";
  act(action::SubmitAuth{});
  EXPECT_TRUE(state.account_state) << state.status_text;
  show_sign_in(state);
  state.password = password;
  act(action::SubmitAuth{});
  EXPECT_FALSE(state.account_state);
  expect_status(messages::sign_in_refused, true);
}

// ---------------------------------------------------------------- refresh and expiry

TEST_F(Flow, AStoredLoginResumesBeforeTheFirstFrame) {
  sign_in("mira");
  RecordingToolkit fresh;
  auto app = create_hub_app(fresh, {}, {}, Runtime{clock.function(), start_worker_thread});
  AppState& s = app->state();
  ASSERT_TRUE(s.operation);
  EXPECT_EQ(s.operation->busy_label, busy_refreshing);
  EXPECT_EQ(s.login, "mira");
  EXPECT_TRUE(s.retry_available);
  ASSERT_TRUE(testing::run_until_idle(s, fresh));
  ASSERT_TRUE(s.account_state) << s.status_text;
  EXPECT_FALSE(s.retry_available);
}

TEST_F(Flow, RefreshByHandAndEveryFiveMinutesShowsWhatChanged) {
  sign_in("mira");
  service.subscribe("mira", "all");
  act(action::Refresh{});
  ASSERT_TRUE(state.account_state);
  EXPECT_EQ(state.account_state->account.subscriptions.size(), 1u);

  // Five minutes later (and a second), an idle frame refreshes by itself.
  service.control("DELETE", "/requests");
  clock.now += 301s;
  testing::frame(state, toolkit);
  ASSERT_TRUE(state.operation);
  ASSERT_TRUE(testing::run_until_idle(state, toolkit));
  EXPECT_TRUE(state.account_state);
  EXPECT_EQ(requests_to("/v2/account").size(), 1u);
  EXPECT_EQ(state.last_refresh, clock.now);
}

TEST_F(Flow, AnExpiredLoginEndsTheSessionAndForgetsItsStoredCopy) {
  // Ended by the service: the refresh deletes the stored login of that token.
  sign_in("mira");
  service.expire_tokens("mira");
  act(action::Refresh{});
  EXPECT_FALSE(state.account_state);
  expect_status(messages::login_expired, true);
  EXPECT_FALSE(load_session());

  // Expired by the clock: the idle frame signs out without asking the service.
  sign_in("mira");
  service.control("DELETE", "/requests");
  state.account_state->saved.expires_at = unix_now() - 1;
  testing::frame(state, toolkit);
  EXPECT_FALSE(state.account_state);
  expect_status(messages::login_expired, true);
  EXPECT_TRUE(service.requests().empty());
}

// ---------------------------------------------------------------- sign-out

TEST_F(Flow, SignOutWithAndWithoutTheServicesConfirmation) {
  struct Case {
    const char* script;  // for POST /v2/logout, or none
    std::string status;
    bool error;
  };
  const Case cases[] = {
      {nullptr, std::string(logged_out_message), false},
      {R"({"method":"POST","path":"/v2/logout","status":500,"json":{}})", std::string(messages::sign_out_unconfirmed),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    sign_in("mira");
    if (c.script) service.script(c.script);
    testing::frame(state, toolkit, action::Logout{});
    EXPECT_EQ(state.operation->busy_label, busy_signing_out);
    ASSERT_TRUE(testing::run_until_idle(state, toolkit));
    EXPECT_FALSE(state.account_state);
    EXPECT_EQ(state.login, "");
    expect_status(c.status, c.error);
    EXPECT_FALSE(load_session());
  }
}

TEST_F(Flow, SignOutReportsAStoredLoginThatCouldNotBeDeleted) {
  sign_in("mira");
  // The profile lock cannot be taken where a folder has its name, so the
  // stored login cannot be forgotten (permissions would not stop root).
  const auto lock = local / "local" / "Vantorel" / ".account-v2.lock";
  std::filesystem::remove(lock);
  std::filesystem::create_directory(lock);
  act(action::Logout{});
  expect_status(stored_login_not_deleted_message, true);
  EXPECT_TRUE(state.account_state);  // still signed in: nothing was ended
  EXPECT_TRUE(load_session());
  EXPECT_TRUE(requests_to("/v2/logout").empty());
}

// ---------------------------------------------------------------- orders

TEST_F(Flow, OrdersOfOneProgramTheBundleAndACustomSet) {
  sign_in("mira");
  const Catalog catalog = state.account_state->catalog;

  // One program: a dialog, then the order, shown first in the account.
  handle_action(state, toolkit, action::OrderProduct{catalog.products[0]});
  act(action::SendOrder{});
  expect_status(order_sent_message(catalog.products[0].price), false);
  EXPECT_FALSE(state.order_dialog);
  EXPECT_EQ(state.account_state->account.orders.at(0).product, catalog.products[0].id);

  // A custom set whose first send fails: the retry carries the same request id,
  // and the programs leave the set once their order is pending.
  state.selection = {catalog.products[1].id, catalog.products[2].id};
  auto quote = quote_selection(catalog, state.selection);
  ASSERT_TRUE(quote);
  handle_action(state, toolkit, action::OrderSelection{*quote});
  service.control("DELETE", "/requests");
  service.script(R"({"method":"POST","path":"/v2/orders","status":503,"json":{}})");
  act(action::SendOrder{});
  expect_status(messages::service_unavailable, true);
  ASSERT_TRUE(state.order_dialog);
  act(action::SendOrder{});
  expect_status(order_sent_message(quote->price), false);
  auto sent = requests_to("/v2/orders");
  ASSERT_EQ(sent.size(), 2u);
  auto request_id = [](const std::string& body) {
    auto at = body.find("\"request_id\":\"");
    return at == std::string::npos ? std::string() : body.substr(at + 14, 32);
  };
  EXPECT_EQ(request_id(sent[0].body).size(), 32u);
  EXPECT_EQ(request_id(sent[0].body), request_id(sent[1].body));
  EXPECT_TRUE(state.selection.empty());

  // The whole suite (on an account without pending orders) empties the set
  // whatever it held.
  show_sign_in(state);
  sign_in("lev");
  state.selection = {catalog.products[5].id};
  handle_action(state, toolkit, action::OrderProduct{clone_product(catalog.bundle)});
  act(action::SendOrder{});
  expect_status(order_sent_message(catalog.bundle.price), false);
  EXPECT_TRUE(state.selection.empty());
  EXPECT_EQ(state.account_state->account.orders.at(0).product, "all");
}

// ---------------------------------------------------------------- install and launch

TEST_F(Flow, InstallCountsTheDownloadAndLaunchStartsTheProgram) {
  const std::string program = "paint";
  service.add_package(R"({"product":"paint","version":"2.4.0"})");
  sign_in("mira");
  service.subscribe("mira", "paint");
  auto offered = std::find_if(state.account_state->packages.begin(), state.account_state->packages.end(),
                              [&](const Package& p) { return p.product == program; });
  ASSERT_NE(offered, state.account_state->packages.end());

  testing::frame(state, toolkit, action::Install{*offered});
  ASSERT_TRUE(state.operation);
  ASSERT_TRUE(state.operation->progress);
  auto counter = state.operation->progress->progress;
  EXPECT_EQ(state.operation->progress->size, offered->size);
  ASSERT_TRUE(testing::run_until_idle(state, toolkit));
  expect_status(installed_message, false);
  EXPECT_EQ(state.installed.at(program), "2.4.0");
  EXPECT_EQ(counter->bytes.load(), offered->size);
  EXPECT_EQ(counter.use_count(), 1);  // the operation and the worker let go

  // The build's executable is a Windows program; here a script stands in for
  // it, so the start can be seen.
  std::filesystem::path build;
  for (const auto& entry : std::filesystem::directory_iterator(local / "data" / "Vantorel" / "Programs" / program))
    if (entry.is_directory()) build = entry.path();
  ASSERT_FALSE(build.empty());
  testing::write_file(build / "vantorel-paint.exe", "#!/bin/sh\ntouch started\n");
  std::filesystem::permissions(build / "vantorel-paint.exe", std::filesystem::perms::owner_all);
  testing::frame(state, toolkit, action::Launch{program});
  EXPECT_EQ(state.operation->busy_label, busy_launching);
  ASSERT_TRUE(testing::run_until_idle(state, toolkit));
  expect_status(launch_requested_message, false);
  for (int i = 0; i < 2000 && !std::filesystem::exists(build / "started"); ++i) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(std::filesystem::exists(build / "started"));
}

TEST_F(Flow, InstallAndLaunchFailuresReachTheStatusLine) {
  sign_in("mira");
  Package package;
  package.product = "paint";

  // An install with a login that expired meanwhile sends nothing.
  service.control("DELETE", "/requests");
  state.account_state->saved.expires_at = unix_now() - 1;
  handle_action(state, toolkit, action::Install{package});
  ASSERT_TRUE(testing::run_until_idle(state, toolkit));
  expect_status(messages::login_expired, true);
  EXPECT_FALSE(state.account_state);
  EXPECT_TRUE(service.requests().empty());

  // A program that was never installed cannot be launched; no request either.
  act(action::Launch{"paint"});
  EXPECT_TRUE(state.status_is_error);
  EXPECT_FALSE(state.status_text.empty());
  EXPECT_TRUE(service.requests().empty());
}

// ---------------------------------------------------------------- without the network library

// The network library is loaded by the first operation that needs it. When it
// cannot be, each such operation ends with the network-unavailable message and
// sends nothing; the state stays as it was and the next operation tries again.
TEST_F(Flow, WithoutTheNetworkLibraryRequestsFailWithItsMessageAndTheRestWorks) {
  const testing::TempFolder gone;
  const std::string missing_library = (gone / "libvantorel-net.so").string();
  service.add_account("mira", password);
  state.login = "mira";
  state.password = password;
  {
    testing::ScopedEnv missing("VANTOREL_NETWORK_LIBRARY", missing_library);
    act(action::SubmitAuth{});
    EXPECT_FALSE(state.account_state);
    EXPECT_FALSE(state.operation);
    expect_status(messages::network_unavailable, true);
    EXPECT_TRUE(service.requests().empty());
  }
  state.password = password;  // a failed sign-in empties the field
  act(action::SubmitAuth{});
  ASSERT_TRUE(state.account_state) << state.status_text;

  service.control("DELETE", "/requests");
  const AccountState before = *state.account_state;
  Package package;
  package.product = "paint";
  testing::ScopedEnv missing("VANTOREL_NETWORK_LIBRARY", missing_library);
  for (UiAction action : {UiAction(action::Refresh{}), UiAction(action::Install{package})}) {
    act(std::move(action));
    expect_status(messages::network_unavailable, true);
    ASSERT_TRUE(state.account_state) << "signed out by a missing library";
    EXPECT_EQ(state.account_state->saved.token, before.saved.token);
    EXPECT_EQ(state.account_state->packages.size(), before.packages.size());
  }
  EXPECT_TRUE(service.requests().empty());
  EXPECT_TRUE(load_session()) << "the stored login went with a missing library";

  // Starting a program needs no network.
  act(action::Launch{"paint"});
  EXPECT_TRUE(state.status_is_error);
  EXPECT_NE(state.status_text, messages::network_unavailable);
}

}  // namespace
}  // namespace vantorel
