// The application's state machine driven frame by frame on the test thread, as
// the window would, with results handed in over real channels and real threads.
#include <gtest/gtest.h>

#include <pthread.h>

#include <stdexcept>
#include <system_error>
#include <thread>

#include "api/messages.h"
#include "assets/settings.h"
#include "main/actions.h"
#include "main/app.h"
#include "main/channel.h"
#include "main/frame.h"
#include "main/worker.h"
#include "records/clock.h"
#include "records/program_table.h"
#include "recording_toolkit.h"
#include "temp_folder.h"

namespace vantorel {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;
using testing::RecordingToolkit;

// The id of the i-th entry of program_table as a string. The tests below use the first five
// entries.
std::string id_at(std::size_t i) { return std::string(program_table[i].id); }

// Each product is named from its id, with the given price.
Product product(std::string id, std::uint64_t price) {
  Product p;
  p.id = std::move(id);
  p.name = "Программа " + p.id;
  p.price = price;
  return p;
}

// Every order built here has the same id and the pending status, so only the product, the list of
// programs and the price differ.
Order pending_order(std::string product_id, std::vector<std::string> products, std::uint64_t price) {
  Order o;
  o.id = "ord-1";
  o.product = std::move(product_id);
  o.products = std::move(products);
  o.price = price;
  o.status = "pending";
  return o;
}

// A signed-in snapshot over a catalog of the first five programs with the
// discount table {2: 0, 3: 20}, so a custom set holds at most three programs.
AccountState signed_in_state(std::string login = "mira") {
  // Prices run from 100 to 500. The saved login expires an hour after unix_now(), so no idle frame
  // treats it as expired.
  AccountState s;
  for (std::size_t i = 0; i < 5; ++i) s.catalog.products.push_back(product(id_at(i), 100 * (i + 1)));
  s.catalog.bundle = product("all", 900);
  s.catalog.discounts = std::map<std::uint64_t, std::uint64_t>{{2, 0}, {3, 20}};
  s.saved.login = login;
  s.saved.token = "vh2token";
  s.saved.origin = "https://hub.vantorel.test/";
  s.saved.expires_at = unix_now() + 3600;
  s.account.login = login;
  return s;
}

// Starts no thread: keeps every task, so the operation stays busy until the
// test lets the task go (which closes its channel).
struct HeldStarts {
  std::vector<WorkerTask> tasks;
  std::function<void(WorkerTask)> function() {
    // The lambda captures this. The fixture declares held before state, and members are destroyed
    // in reverse order, so state, which keeps the function, is destroyed first.
    return [this](WorkerTask t) { tasks.push_back(std::move(t)); };
  }
};

class Logic : public ::testing::Test {
 protected:
  void SetUp() override {
    // The state reads time from the manual clock and hands its tasks to held. last_refresh starts
    // at the clock's now, so the automatic refresh counts from the start of each test.
    state.runtime.now = clock.function();
    state.runtime.start_thread = held.function();
    state.last_refresh = clock.now;
  }

  // Puts a running operation in place whose result the test sends.
  Sender<WorkerResult> busy(std::string label = "…") {
    // The fake operation owns the receiving end and the caller keeps the sender. busy().send(x)
    // sends one result and drops the sender, closing the channel behind it.
    auto [sender, receiver] = make_channel<WorkerResult>();
    state.operation = Operation{std::move(receiver), std::move(label), std::nullopt};
    return std::move(sender);
  }

  // Members are built in order, so the temporary folder exists before the variables point at it,
  // and it outlives their restoring.
  testing::TempFolder local;  // LOCALAPPDATA and the program folders: empty
  testing::ScopedEnv localappdata{"LOCALAPPDATA", local.path().string()};
  testing::ScopedEnv xdg{"XDG_DATA_HOME", (local / "xdg").string()};
  testing::ScopedEnv home{"HOME", local.path().string()};
  ManualClock clock;
  HeldStarts held;
  AppState state;
  RecordingToolkit toolkit;
};

// ---------------------------------------------------------------- channel

TEST(Channel, TellsEmptyFromClosedAndDeliversWhatWasSentBeforeClosing) {
  // The three poll outcomes: empty while nothing is queued, a value that was sent before the
  // close, and closed only once that value has been taken.
  auto [sender, receiver] = make_channel<int>();
  EXPECT_EQ(receiver.try_receive().kind, Poll::empty);
  sender.send(7);
  sender.close();
  auto first = receiver.try_receive();
  ASSERT_EQ(first.kind, Poll::value);
  EXPECT_EQ(*first.value, 7);
  EXPECT_EQ(receiver.try_receive().kind, Poll::closed);
}

TEST(Channel, ASenderGoneWithoutSendingClosesAndASendWithoutReceiverIsDropped) {
  auto [sender, receiver] = make_channel<std::string>();
  // The sender moves into the thread and is destroyed with it. join ensures both the send and the
  // close happened before the receiver polls.
  std::thread([s = std::move(sender)]() mutable { s.send("from the worker"); }).join();
  EXPECT_EQ(*receiver.try_receive().value, "from the worker");
  EXPECT_EQ(receiver.try_receive().kind, Poll::closed);

  auto [orphan, gone] = make_channel<std::string>();
  { auto drop = std::move(gone); }
  orphan.send("nobody listens");  // must neither block nor fail
}

// ---------------------------------------------------------------- actions while busy

TEST_F(Logic, EveryActionIsDroppedUnappliedWhileAnOperationRuns) {
  // Every field set here must come through every action untouched.
  state.account_state = signed_in_state();
  state.order_dialog = OrderDraft{product(id_at(0), 100), std::string(32, 'a')};
  state.login = "Typed";
  state.password = "secret password";
  state.search = "search";
  state.status_text = "status";
  state.page = Page::updates;
  const std::vector<UiAction> actions = {
      action::SubmitAuth{},         action::SetAuthMode{AuthMode::reset_password},         action::ResumeSession{},
      action::Refresh{},            action::Logout{},               action::OpenAccountPage{},
      action::SelectPage{Page::library},        action::OrderProduct{product(id_at(1), 200)},
      action::AddToSelection{id_at(2)}, action::OrderSelection{Quote{}}, action::CloseOrderDialog{},
      action::SendOrder{},          action::Install{Package{}},     action::Launch{id_at(0)},
  };
  // Fails when UiAction gains an alternative this list lacks, so every action stays covered.
  ASSERT_EQ(actions.size(), std::variant_size_v<UiAction>);
  auto sender = busy();
  for (const auto& a : actions) {
    SCOPED_TRACE(a.index());
    handle_action(state, toolkit, a);
    // An unchanged label shows no new operation replaced the running one.
    EXPECT_EQ(state.operation->busy_label, "…");
    EXPECT_EQ(state.password, "secret password");
    EXPECT_EQ(state.search, "search");
    EXPECT_EQ(state.status_text, "status");
    EXPECT_EQ(state.page, Page::updates);
    EXPECT_EQ(state.auth_mode, AuthMode::sign_in);
    EXPECT_TRUE(state.order_dialog.has_value());
    EXPECT_TRUE(state.selection.empty());
  }
  // Across all the actions, nothing was started, repainted or focused.
  EXPECT_TRUE(held.tasks.empty());
  EXPECT_EQ(toolkit.repaints, 0);
  EXPECT_TRUE(toolkit.focus_requests.empty());
}

// ---------------------------------------------------------------- form actions

TEST(LoginNormalisation, TrimsUnicodeBlanksAndLowersAsciiOnly) {
  // Blanks are trimmed by the Unicode White_Space set, and lower-casing touches only A to Z.
  const std::pair<std::string, std::string> cases[] = {
      {"  Mira.Petrova_1  ", "mira.petrova_1"},
      {"\t\n\u00a0\u3000MIRA\u2003\r\n", "mira"},  // no-break and ideographic blanks are blanks too
      {"Мира", "Мира"},                             // non-ASCII letters keep their case
      {"a b", "a b"},                               // a blank inside stays
      {"\u200bmira", "\u200bmira"},                 // zero-width space is not White_Space
      {"", ""},
  };
  for (const auto& [typed, expected] : cases) EXPECT_EQ(normalise_login(typed), expected) << typed;
}

// In every form mode, the password and recovery code are moved out into the task, the login stays
// as typed, the status and retry flag are cleared, and exactly one task is held.
TEST_F(Logic, SubmitAuthMovesThePasswordOutAndKeepsTheLoginAsTyped) {
  for (AuthMode mode : {AuthMode::sign_in, AuthMode::register_account, AuthMode::reset_password}) {
    SCOPED_TRACE(int(mode));
    held.tasks.clear();
    // Each mode starts idle, since an action is dropped while an operation runs.
    state.operation.reset();
    state.auth_mode = mode;
    state.login = " Mira ";
    state.password = "long enough password";
    state.recovery_code = "CODE-1";
    state.show_password = true;
    state.retry_available = true;
    state.status_text = "old";
    handle_action(state, toolkit, action::SubmitAuth{});
    ASSERT_TRUE(state.operation);
    // A password reset has its own busy label; sign-in and registration share one.
    EXPECT_EQ(state.operation->busy_label, mode == AuthMode::reset_password ? busy_changing_password : busy_checking);
    EXPECT_EQ(state.login, " Mira ");
    EXPECT_EQ(state.password, "");
    EXPECT_EQ(state.recovery_code, "");
    EXPECT_FALSE(state.show_password);
    EXPECT_FALSE(state.retry_available);
    EXPECT_EQ(state.status_text, "");
    EXPECT_EQ(held.tasks.size(), 1u);
  }
}

TEST_F(Logic, AThreadThatCannotStartLeavesTheHubIdleWithAnError) {
  int attempts = 0;
  // Every start throws, as when the system has no thread to give.
  state.runtime.start_thread = [&](WorkerTask) {
    ++attempts;
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  state.password = "long enough password";
  handle_action(state, toolkit, action::SubmitAuth{});
  // No operation remains, so the hub is idle and the status shows the start failure as an error.
  EXPECT_FALSE(state.operation);
  EXPECT_EQ(state.status_text, start_failed_message);
  EXPECT_TRUE(state.status_is_error);
  EXPECT_EQ(state.password, "");  // moved out before the start, and gone with it
  EXPECT_EQ(toolkit.repaints, 1);

  // The next action is taken at once.
  handle_action(state, toolkit, action::Launch{id_at(0)});
  // A second start attempt shows that the failed start did not leave the hub busy.
  EXPECT_EQ(attempts, 2);
}

TEST_F(Logic, SetAuthModeResetsTheFormButNotTheErrorFlag) {
  state.password = "p";
  state.recovery_code = "c";
  state.status_text = "Проверьте логин и пароль.";
  state.status_is_error = true;
  state.show_password = true;
  state.focus_request = false;
  state.retry_available = true;
  // The error flag survives because the status text it qualifies is now empty.
  handle_action(state, toolkit, action::SetAuthMode{AuthMode::register_account});
  EXPECT_EQ(state.auth_mode, AuthMode::register_account);
  EXPECT_EQ(state.password + state.recovery_code + state.status_text, "");
  EXPECT_TRUE(state.status_is_error);
  EXPECT_FALSE(state.show_password);
  EXPECT_TRUE(state.focus_request);
  EXPECT_FALSE(state.retry_available);
  EXPECT_EQ(toolkit.repaints, 1);
}

// Signed out with an empty login, Refresh starts no request. It returns to the library page with
// one repaint and keeps the status. Logout and Install then change nothing visible.
TEST_F(Logic, WithoutAnyLoginRefreshAndLogoutReturnToTheForm) {
  state.status_text = "kept";
  state.status_is_error = true;
  state.page = Page::subscriptions;
  handle_action(state, toolkit, action::Refresh{});
  EXPECT_FALSE(state.operation);
  EXPECT_EQ(state.page, Page::library);
  EXPECT_EQ(state.status_text, "kept");
  EXPECT_EQ(toolkit.repaints, 1);

  // Counters are cleared so the repaint count below starts from zero.
  toolkit.clear();
  handle_action(state, toolkit, action::Logout{});
  EXPECT_FALSE(state.operation);
  EXPECT_EQ(toolkit.repaints, 0);

  handle_action(state, toolkit, action::Install{Package{}});  // signed out: nothing at all
  EXPECT_FALSE(state.operation);
  EXPECT_EQ(toolkit.repaints, 0);
  EXPECT_TRUE(held.tasks.empty());
}

TEST_F(Logic, RefreshWhileSignedInTakesTheSignedInCredentials) {
  state.account_state = signed_in_state("mira");
  state.login = "";
  state.retry_available = true;
  // The clock moves ten seconds so the new last_refresh can be told apart from the one set up.
  clock.now += 10s;
  handle_action(state, toolkit, action::Refresh{});
  ASSERT_TRUE(state.operation);
  EXPECT_EQ(state.operation->busy_label, busy_refreshing);
  // The login field is filled from the signed-in account, not from what was typed.
  EXPECT_EQ(state.login, "mira");
  EXPECT_FALSE(state.retry_available);
  EXPECT_EQ(state.last_refresh, clock.now);
}

TEST_F(Logic, SelectPageResetsSearchFilterAndStatusEvenForTheSamePage) {
  state.account_state = signed_in_state();
  state.installed["stale"] = "1.0.0";
  // The same page twice shows the reset happens even when the page does not change.
  for (Page page : {Page::subscriptions, Page::subscriptions}) {
    state.search = "x";
    state.library_filter = LibraryFilter::installed;
    state.status_text = "s";
    handle_action(state, toolkit, action::SelectPage{page});
    EXPECT_EQ(state.page, page);
    EXPECT_EQ(state.search + state.status_text, "");
    EXPECT_EQ(state.library_filter, LibraryFilter::all);
    // The installed map is read again from the empty temporary folder, dropping the stale entry.
    EXPECT_TRUE(state.installed.empty());  // read again from the (empty) disk
  }
}

TEST_F(Logic, AddToSelectionStopsAtTheLargestDiscountTierButAlwaysShowsTheSetPage) {
  struct Case {
    bool signed_in;
    std::set<std::string> before;
    std::string add;
    std::set<std::string> after;
  };
  // With discount tiers 2 and 3, three programs fill the set. A fourth is refused, a duplicate
  // changes nothing, and while signed out nothing is added. In every case the page switches to the
  // set.
  const Case cases[] = {
      {true, {}, id_at(0), {id_at(0)}},
      {true, {id_at(0)}, id_at(0), {id_at(0)}},                                     // already there
      {true, {id_at(0), id_at(1), id_at(2)}, id_at(3), {id_at(0), id_at(1), id_at(2)}},  // full at three
      {false, {}, id_at(0), {}},                                                    // signed out
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.add);
    if (c.signed_in)
      state.account_state = signed_in_state();
    else
      state.account_state.reset();
    state.selection = c.before;
    // An open dialog is set up so the test sees it closed without the focus being restored.
    state.order_dialog = OrderDraft{product(c.add, 100), std::string(32, '0')};
    state.saved_focus = 5;
    state.page = Page::library;
    state.search = "x";
    state.status_text = "y";
    handle_action(state, toolkit, action::AddToSelection{c.add});
    EXPECT_EQ(state.selection, c.after);
    EXPECT_EQ(state.page, Page::custom_set);
    EXPECT_EQ(state.search + state.status_text, "");
    EXPECT_FALSE(state.order_dialog);
    EXPECT_TRUE(toolkit.focus_requests.empty());  // the focus is not given back
  }
}

TEST_F(Logic, TheOrderDialogKeepsItsRequestIdAndGivesTheFocusBackWhenClosed) {
  state.account_state = signed_in_state();
  toolkit.focused = 42;
  state.status_text = "s";
  state.focus_request = false;
  handle_action(state, toolkit, action::OrderProduct{product(id_at(0), 100)});
  ASSERT_TRUE(state.order_dialog);
  const std::string id = state.order_dialog->request_id;
  // The request id is 32 lowercase hexadecimal characters.
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The widget focused when the dialog opened is saved for later.
  EXPECT_EQ(state.saved_focus, WidgetId{42});
  EXPECT_TRUE(state.focus_request);
  EXPECT_EQ(state.status_text, "");

  // A failed send leaves the dialog and its id; so does the retry.
  handle_action(state, toolkit, action::SendOrder{});
  ASSERT_TRUE(state.operation);
  EXPECT_EQ(state.operation->busy_label, busy_ordering);
  // A default-constructed receiver has no worker behind it. The frame reports it as interrupted
  // and keeps the dialog with its id, so a retry sends the same request.
  state.operation->receiver = Receiver<WorkerResult>();  // the worker went away
  frame(state, toolkit);
  EXPECT_EQ(state.status_text, interrupted_message);
  ASSERT_TRUE(state.order_dialog);
  EXPECT_EQ(state.order_dialog->request_id, id);

  // A second dialog gets a new id; closing it gives the focus back once.
  toolkit.focused = 7;
  handle_action(state, toolkit, action::OrderSelection{Quote{}});
  // Each new dialog draws a fresh id.
  EXPECT_NE(state.order_dialog->request_id, id);
  // With nothing focused now, the single focus request can only come from the saved widget 7.
  toolkit.focused.reset();
  handle_action(state, toolkit, action::CloseOrderDialog{});
  EXPECT_FALSE(state.order_dialog);
  EXPECT_FALSE(state.saved_focus);
  EXPECT_EQ(toolkit.focus_requests, std::vector<WidgetId>{7});
}

// First with no dialog, then with a dialog but no account: neither starts a task.
TEST_F(Logic, SendOrderWithoutDialogOrWhileSignedOutStartsNothing) {
  handle_action(state, toolkit, action::SendOrder{});
  state.order_dialog = OrderDraft{product(id_at(0), 100), std::string(32, '1')};
  handle_action(state, toolkit, action::SendOrder{});
  EXPECT_FALSE(state.operation);
  EXPECT_TRUE(held.tasks.empty());
}

TEST_F(Logic, InstallTracksTheProgramItsCounterAndThePackageSize) {
  state.account_state = signed_in_state();
  Package package;
  package.product = id_at(3);
  package.size = 123456;
  handle_action(state, toolkit, action::Install{package});
  ASSERT_TRUE(state.operation);
  EXPECT_EQ(state.operation->busy_label, busy_installing);
  ASSERT_TRUE(state.operation->progress);
  // The operation records the program, the package size and a counter for the progress shown.
  EXPECT_EQ(state.operation->progress->program_id, id_at(3));
  EXPECT_EQ(state.operation->progress->size, 123456u);
  ASSERT_TRUE(state.operation->progress->progress);
  // Shared with the held worker task, and starting at zero.
  EXPECT_EQ(state.operation->progress->progress.use_count(), 2);
}

TEST_F(Logic, AnAccountPageThatCannotBeOpenedNamesTheAddress) {
  // With PATH on an empty folder no program to open the page can be found, so the status names the
  // address that failed to open.
  testing::ScopedEnv no_handlers("PATH", (local / "empty").string());
  state.status_text = "";
  handle_action(state, toolkit, action::OpenAccountPage{});
  EXPECT_EQ(state.status_text, std::string(account_page_failure_prefix) + std::string(settings::account_page));
  EXPECT_TRUE(state.status_is_error);
  EXPECT_EQ(toolkit.repaints, 1);
}

// ---------------------------------------------------------------- workers that go away

TEST_F(Logic, AWorkerThatEndsWithoutAResultIsReportedAsInterrupted) {
  // Two ways a worker can end without sending: its task is dropped on another thread, or the job
  // throws inside a real worker thread.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"thread drops its task", [&] {
         state.runtime.start_thread = [](WorkerTask t) {
           // The detached thread moves the task into a local and lets it go, closing its channel
           // without a result.
           std::thread([t = std::move(t)]() mutable { auto gone = std::move(t); }).detach();
         };
         start_launch(state, toolkit, id_at(0));
       }},
      {"job throws", [&] {
         state.runtime.start_thread = start_worker_thread;
         start_operation(state, toolkit, "…", []() -> WorkerResult { throw std::runtime_error("library failure"); });
       }},
  };
  for (const auto& [name, start] : cases) {
    SCOPED_TRACE(name);
    state.status_text.clear();
    start();
    ASSERT_TRUE(state.operation);
    // run_until_idle drives frames until the operation ends.
    ASSERT_TRUE(testing::run_until_idle(state, toolkit));
    EXPECT_EQ(state.status_text, interrupted_message);
    EXPECT_TRUE(state.status_is_error);
  }
}

TEST_F(Logic, ARealWorkerIsNamedSendsOnceAndWakesTheWindow) {
  state.runtime.start_thread = start_worker_thread;
  // The job reports the name of the thread it runs on as its failure text.
  start_operation(state, toolkit, "…", []() -> WorkerResult {
    // A pthread name holds at most 15 characters plus the terminator on Linux, hence the 16-byte
    // buffer.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return fail(std::string(name));
  });
  ASSERT_TRUE(testing::run_until_idle(state, toolkit));
  EXPECT_EQ(state.status_text, "vantorel-worker");
  // The wake-up comes after the send; wait for it without asserting on time.
  for (int i = 0; i < 5000 && toolkit.handle->wakes.load() == 0; ++i) std::this_thread::sleep_for(1ms);
  // Exactly one wake-up for the one result sent.
  EXPECT_EQ(toolkit.handle->wakes.load(), 1);
}

// ---------------------------------------------------------------- results

TEST_F(Logic, BusyFramesPollEvery150MillisecondsAndTheResultFrameSetsNoTimer) {
  auto sender = busy();
  // Each busy frame asks to be woken again after 150 ms.
  frame(state, toolkit);
  frame(state, toolkit);
  EXPECT_EQ(toolkit.delays, (std::vector<std::chrono::milliseconds>{150ms, 150ms}));
  sender.send(WorkerEvent{event::LaunchRequested{}});
  toolkit.clear();
  // The frame that takes the result ends the operation and asks for no timer.
  frame(state, toolkit);
  EXPECT_FALSE(state.operation);
  EXPECT_TRUE(toolkit.delays.empty());
  EXPECT_EQ(state.status_text, launch_requested_message);
  EXPECT_FALSE(state.status_is_error);
}

TEST_F(Logic, FailuresShowTheirMessageAndOnlyTheExpiredLoginSignsOut) {
  for (bool expired : {false, true}) {
    SCOPED_TRACE(expired);
    state.account_state = signed_in_state();
    state.selection = {id_at(0)};
    state.order_dialog = OrderDraft{product(id_at(1), 200), std::string(32, 'b')};
    state.login = "mira";
    // Only the login-expired message signs out. Any other failure keeps the account, the dialog
    // with its id and the selection.
    const std::string message = expired ? std::string(messages::login_expired) : "Проверьте введённые данные.";
    // The temporary sender sends and is destroyed, so the frame finds one result on a channel that
    // then closes.
    busy().send(fail(message));
    frame(state, toolkit);
    EXPECT_EQ(state.status_text, message);
    EXPECT_TRUE(state.status_is_error);
    EXPECT_EQ(state.account_state.has_value(), !expired);
    EXPECT_EQ(state.order_dialog.has_value(), !expired);
    EXPECT_EQ(state.selection.empty(), expired);
    EXPECT_EQ(state.login, "mira");
    if (!expired) {
      EXPECT_EQ(state.order_dialog->request_id, std::string(32, 'b'));
    }
  }
}

TEST_F(Logic, AnAccountLoadReplacesTheStateAndPrunesPendingPrograms) {
  for (const std::string notice : {"", "Цены не обновились. Показаны базовые тарифы. "}) {
    state.account_state.reset();
    state.selection = {id_at(0), id_at(1), id_at(2)};
    state.order_dialog = OrderDraft{product(id_at(1), 200), std::string(32, 'c')};
    state.page = Page::custom_set;
    state.retry_available = true;
    state.status_text = "old";
    state.status_is_error = true;
    AccountState loaded = signed_in_state("Mira");
    // A pending order for programs 0 and 1 removes them from the selection, leaving program 2.
    loaded.account.orders.push_back(pending_order(id_at(0) + "+" + id_at(1), {id_at(0), id_at(1)}, 300));
    loaded.notice = notice;
    clock.now += 1s;
    busy().send(WorkerEvent{event::AccountLoaded{loaded}});
    frame(state, toolkit);
    ASSERT_TRUE(state.account_state);
    EXPECT_EQ(state.selection, std::set<std::string>{id_at(2)});
    // The login takes the case stored in the account, "Mira", not the field's earlier value.
    EXPECT_EQ(state.login, "Mira");
    EXPECT_FALSE(state.retry_available);
    EXPECT_EQ(state.last_refresh, clock.now);
    EXPECT_EQ(state.status_text, notice);
    // A non-empty notice is shown as an error, and an empty one leaves an empty status without the
    // error flag.
    EXPECT_EQ(state.status_is_error, !notice.empty());
    EXPECT_EQ(state.page, Page::custom_set);  // a refresh does not move the user
    EXPECT_TRUE(state.order_dialog);
  }
}

TEST_F(Logic, PasswordChangeAndSignOutReturnToTheForm) {
  struct Case {
    WorkerEvent event;
    std::string login_after;
    std::string status;
    bool error;
  };
  // A password change keeps the login for the next sign-in. A sign-out clears it, and an
  // unconfirmed sign-out is shown as an error.
  const Case cases[] = {
      {event::PasswordChanged{}, "mira", std::string(password_changed_message), false},
      {event::LoggedOut{}, "", std::string(logged_out_message), false},
      {event::LoggedOut{std::string(messages::sign_out_unconfirmed)}, "", std::string(messages::sign_out_unconfirmed),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    state.account_state = signed_in_state();
    state.auth_mode = AuthMode::reset_password;
    state.login = "mira";
    state.password = "typed meanwhile";
    state.selection = {id_at(0)};
    state.page = Page::subscriptions;
    busy().send(c.event);
    frame(state, toolkit);
    EXPECT_FALSE(state.account_state);
    EXPECT_EQ(state.auth_mode, AuthMode::sign_in);
    EXPECT_EQ(state.page, Page::library);
    EXPECT_EQ(state.login, c.login_after);
    EXPECT_EQ(state.password, "");
    EXPECT_TRUE(state.selection.empty());
    EXPECT_TRUE(state.focus_request);
    EXPECT_EQ(state.status_text, c.status);
    EXPECT_EQ(state.status_is_error, c.error);
  }
}

TEST_F(Logic, ASentOrderGoesFirstAndLeavesTheSetAccordingly) {
  struct Case {
    Order order;
    std::set<std::string> after;
  };
  const Case cases[] = {
      {pending_order("all", {}, 900), {}},
      {pending_order(id_at(0) + "+" + id_at(1) + "+" + id_at(2), {id_at(0), id_at(1), id_at(2)}, 480), {id_at(3)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order.product);
    state.account_state = signed_in_state();
    state.account_state->account.orders = {pending_order("older", {}, 1)};
    state.selection = {id_at(0), id_at(1), id_at(2), id_at(3)};
    state.order_dialog = OrderDraft{Quote{}, std::string(32, 'd')};
    state.saved_focus = 3;
    busy().send(WorkerEvent{event::OrderSent{c.order}});
    frame(state, toolkit);
    EXPECT_EQ(state.selection, c.after);
    ASSERT_EQ(state.account_state->account.orders.size(), 2u);
    // The sent order is placed before the older one.
    EXPECT_EQ(state.account_state->account.orders[0].product, c.order.product);
    EXPECT_FALSE(state.order_dialog);
    // Unlike closing the dialog by hand, a sent order does not give the focus back.
    EXPECT_TRUE(toolkit.focus_requests.empty());
    EXPECT_EQ(state.status_text, order_sent_message(c.order.price));
    EXPECT_FALSE(state.status_is_error);
  }
  // The message names the order's price.
  EXPECT_EQ(order_sent_message(12500),
            "Заявка на 12500 ₽ отправлена. После подтверждения оплаты обновите библиотеку.");
}

TEST_F(Logic, AnInstallWhoseProgramIsNotFoundAfterwardsIsAnError) {
  state.account_state = signed_in_state();
  // The disk under the temporary folder is empty, so the program just reported as installed cannot
  // be found there.
  busy().send(WorkerEvent{event::Installed{id_at(0)}});
  frame(state, toolkit);
  EXPECT_EQ(state.status_text, installed_missing_message);
  EXPECT_TRUE(state.status_is_error);
}

// ---------------------------------------------------------------- idle frames

TEST_F(Logic, SignedOutIdleFramesSetNoTimer) {
  // Signed out and idle, a frame asks for no timer and no repaint.
  frame(state, toolkit);
  EXPECT_TRUE(toolkit.delays.empty());
  EXPECT_EQ(toolkit.repaints, 0);
}

TEST_F(Logic, AnExpiredLoginReturnsToTheFormWithoutARequest) {
  state.account_state = signed_in_state();
  state.account_state->saved.expires_at = unix_now();  // expiry equal to now counts
  state.order_dialog = OrderDraft{product(id_at(0), 100), std::string(32, 'e')};
  state.selection = {id_at(1)};
  frame(state, toolkit);
  EXPECT_FALSE(state.account_state);
  EXPECT_FALSE(state.order_dialog);
  EXPECT_TRUE(state.selection.empty());
  EXPECT_EQ(state.status_text, messages::login_expired);
  EXPECT_TRUE(state.status_is_error);
  // The frame began signed in, so it still sets the 15 s idle timer.
  EXPECT_EQ(toolkit.delays, std::vector<std::chrono::milliseconds>{15s});
  EXPECT_FALSE(state.operation);
  EXPECT_TRUE(held.tasks.empty());
}

TEST_F(Logic, TheLibraryRefreshesItselfAfterFiveMinutesButNotUnderAnOpenDialog) {
  state.account_state = signed_in_state();
  clock.now += 300s;  // exactly 300 s: not yet
  frame(state, toolkit);
  EXPECT_FALSE(state.operation);
  // Signed-in idle frames ask to be woken after 15 s. A refresh needs more than 300 s since
  // last_refresh.
  EXPECT_EQ(toolkit.delays.back(), 15s);

  state.order_dialog = OrderDraft{product(id_at(0), 100), std::string(32, 'f')};
  clock.now += 600s;
  // 900 s have now passed, yet the open dialog holds the refresh back.
  frame(state, toolkit);
  EXPECT_FALSE(state.operation);

  // The first idle frame after the dialog closes starts the refresh, and an
  // action chosen later in that frame is dropped.
  handle_action(state, toolkit, action::CloseOrderDialog{});
  // The refresh starts before the frame's action is applied, so the page change is dropped like
  // any action during a running operation.
  frame(state, toolkit, action::SelectPage{Page::subscriptions});
  ASSERT_TRUE(state.operation);
  EXPECT_EQ(state.operation->busy_label, busy_refreshing);
  EXPECT_EQ(state.last_refresh, clock.now);
  EXPECT_EQ(state.page, Page::library);
  EXPECT_EQ(toolkit.delays.back(), 15s);
}

// ---------------------------------------------------------------- what stays

// Emptying the status line leaves its error flag as it was (it has no effect on
// an empty text, and the next status sets it); show_sign_in keeps both.
TEST_F(Logic, ActionsThatEmptyTheStatusLeaveItsErrorFlag) {
  const std::vector<UiAction> actions = {
      action::SelectPage{Page::updates}, action::AddToSelection{id_at(0)}, action::CloseOrderDialog{},
      action::OrderProduct{product(id_at(1), 200)}, action::SetAuthMode{AuthMode::reset_password}};
  for (std::size_t i = 0; i < actions.size(); ++i) {
    SCOPED_TRACE(i);
    // Signed in again for each action, since adding to the set and ordering need an account.
    state.account_state = signed_in_state();
    state.status_text = "ошибка";
    state.status_is_error = true;
    handle_action(state, toolkit, actions[i]);
    EXPECT_EQ(state.status_text, "");
    EXPECT_TRUE(state.status_is_error);
  }
}

TEST_F(Logic, ShowSignInClearsTheSessionAndKeepsWhatTheCallerSets) {
  state.account_state = signed_in_state();
  state.order_dialog = OrderDraft{product(id_at(0), 100), std::string(32, 'd')};
  state.saved_focus = 7;
  state.selection = {id_at(1)};
  state.search = "поиск";
  state.password = "secret";
  state.recovery_code = "code";
  state.focus_request = false;
  state.retry_available = true;
  state.auth_mode = AuthMode::register_account;
  state.library_filter = LibraryFilter::installed;
  state.page = Page::custom_set;
  // Kept:
  state.login = "mira";
  state.status_text = "остаётся";
  state.status_is_error = true;
  state.show_password = true;
  state.installed = {{id_at(2), "1.0.0"}};
  state.last_refresh = clock.now - 10s;
  // The checks below separate what show_sign_in resets from what it leaves for the caller to set.
  show_sign_in(state);
  EXPECT_FALSE(state.account_state);
  EXPECT_FALSE(state.order_dialog);
  EXPECT_FALSE(state.saved_focus);
  EXPECT_TRUE(state.selection.empty());
  EXPECT_EQ(state.search + state.password + state.recovery_code, "");
  EXPECT_TRUE(state.focus_request);
  EXPECT_FALSE(state.retry_available);
  EXPECT_EQ(state.auth_mode, AuthMode::sign_in);
  EXPECT_EQ(state.library_filter, LibraryFilter::all);
  EXPECT_EQ(state.page, Page::library);
  EXPECT_EQ(state.login, "mira");
  EXPECT_EQ(state.status_text, "остаётся");
  EXPECT_TRUE(state.status_is_error);
  EXPECT_TRUE(state.show_password);
  EXPECT_EQ(state.installed, (std::map<std::string, std::string>{{id_at(2), "1.0.0"}}));
  EXPECT_EQ(state.last_refresh, clock.now - 10s);
}

// The installed programs are read from disk again after a failure while signed
// in and after an account load (the disk here is empty, so a stale entry goes).
TEST_F(Logic, TheInstalledProgramsAreReadAgainAfterAFailureAndAnAccountLoad) {
  const std::vector<WorkerResult> results = {WorkerResult(fail(std::string(messages::connection))),
                                             WorkerResult(WorkerEvent{event::AccountLoaded{signed_in_state()}})};
  for (std::size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(i);
    state.account_state = signed_in_state();
    state.installed = {{"stale", "1.0.0"}};
    // Copied because results is const and send takes its value.
    busy().send(WorkerResult(results[i]));
    frame(state, toolkit);
    EXPECT_TRUE(state.installed.empty());
  }
}

// A refresh that cannot start still counts for the automatic timer, so the
// window does not try again on every frame.
TEST_F(Logic, ARefreshThatCannotStartStillCountsForTheTimer) {
  int attempts = 0;
  state.runtime.start_thread = [&](WorkerTask) {
    ++attempts;
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  state.account_state = signed_in_state();
  // 301 s is past the 300 s limit, so this frame starts a refresh.
  clock.now += 301s;
  frame(state, toolkit);
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(state.status_text, start_failed_message);
  // last_refresh moves even though the start failed.
  EXPECT_EQ(state.last_refresh, clock.now);
  clock.now += 1s;
  frame(state, toolkit);
  // One second later, no new attempt is made.
  EXPECT_EQ(attempts, 1);
}

// ---------------------------------------------------------------- creation

TEST_F(Logic, TheInitialStateWaitsSignedOutWithTheFocusOnTheLogin) {
  RecordingToolkit fresh;
  // A fresh toolkit, one icon and the test's clock and starts. With nothing stored under the empty
  // folders, no saved session is resumed, so no operation runs.
  auto app = create_hub_app(fresh, {{id_at(0), Texture{11, 512, 512}}}, {}, Runtime{clock.function(), held.function()});
  const AppState& s = app->state();
  EXPECT_FALSE(s.operation);  // nothing stored under the empty LOCALAPPDATA
  EXPECT_FALSE(s.account_state);
  EXPECT_TRUE(s.focus_request);
  EXPECT_EQ(s.last_refresh, clock.now);
  // The icon map is kept by program id with the texture as given.
  EXPECT_EQ(s.icons.at(id_at(0)).id, 11u);
  EXPECT_EQ(s.auth_mode, AuthMode::sign_in);
  EXPECT_EQ(s.page, Page::library);
  EXPECT_EQ(s.library_filter, LibraryFilter::all);
  EXPECT_TRUE(s.login.empty() && s.status_text.empty());
}

}  // namespace
}  // namespace vantorel
