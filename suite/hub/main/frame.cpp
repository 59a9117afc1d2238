/*
 * Turns the running worker's result into application state each frame and, while nothing runs,
 * keeps a signed-in session current. process_events polls the operation's receiver without
 * waiting. An empty poll re-arms a short repaint timer. A value, or a closed channel read as an
 * interruption, clears the operation, and apply_result then dispatches on the event variant to the
 * helper for each kind. With no operation and an account loaded, it ends an expired stored login
 * or starts a due refresh, then asks for an idle wake-up.
 */
#include "main/frame.h"

#include <string>
#include <utility>

#include "api/messages.h"
#include "main/actions.h"
#include "main/overloaded.h"
#include "main/worker.h"
#include "records/clock.h"

namespace vantorel {
namespace {

void apply_failure(AppState& state, const std::string& message) {
  // An expired login sends the window back to the sign-in form. Any other failure while signed in
  // keeps the account and only re-reads the installed programs. Either way the message is shown as
  // an error.
  if (messages::means_login_expired(message))
    show_sign_in(state);
  else if (state.account_state)
    refresh_installed(state);
  // An open order dialog stays open with its request id, so sending again
  // repeats the same request.
  set_status(state, message, true);
}

void apply_account(AppState& state, AccountState loaded) {
  // Both of these read from `loaded` before it is moved into the state below, so they must stay
  // above that move.
  drop_pending_from_selection(state.selection, loaded.account);
  state.login = loaded.account.login;
  state.retry_available = false;
  state.last_refresh = state.runtime.now();
  // A non-empty notice is shown as an error; an empty one clears the status line as information.
  set_status(state, loaded.notice, !loaded.notice.empty());
  state.account_state = std::move(loaded);
  refresh_installed(state);
}

void apply_order(AppState& state, Order order) {
  if (order.product == bundle_id) clear_selection(state.selection);
  // The price is copied because `order` is moved into the list below, and the message still needs
  // it.
  const std::uint64_t price = order.price;
  if (state.account_state) {
    // The one change the window makes to an account: the new order shows at
    // once, until the next load replaces the whole state.
    auto& orders = state.account_state->account.orders;
    // Inserted at the front, so the newest order is listed first.
    orders.insert(orders.begin(), std::move(order));
    drop_pending_from_selection(state.selection, state.account_state->account);
  }
  // Only a successful order closes the dialog; apply_failure leaves it open.
  state.order_dialog.reset();
  set_status(state, order_sent_message(price), false);
}

// Applies one worker result; the operation has already been cleared.
void apply_result(AppState& state, WorkerResult result) {
  if (!result.ok()) {
    apply_failure(state, result.error());
    return;
  }
  std::visit(Overloaded{
                 [&](event::AccountLoaded& e) { apply_account(state, std::move(e.state)); },
                 [&](event::PasswordChanged&) {
                   show_sign_in(state);
                   set_status(state, password_changed_message, false);
                 },
                 [&](event::LoggedOut& e) {
                   show_sign_in(state);
                   state.login.clear();
                   if (e.warning)
                     set_status(state, *e.warning, true);
                   else
                     set_status(state, logged_out_message, false);
                 },
                 [&](event::OrderSent& e) { apply_order(state, std::move(e.order)); },
                 [&](event::Installed& e) {
                   refresh_installed(state);
                   // The set has just been re-read, so success is reported only when the program
                   // is really found after installing.
                   if (state.installed.contains(e.program_id))
                     set_status(state, installed_message, false);
                   else
                     set_status(state, installed_missing_message, true);
                 },
                 [&](event::LaunchRequested&) { set_status(state, launch_requested_message, false); },
             },
             result.value());
}

}  // namespace

// For a price of 1500 this gives "Заявка на 1500 ₽ отправлена. …", with no digit grouping.
std::string order_sent_message(std::uint64_t price) {
  return "Заявка на " + std::to_string(price) + " ₽ отправлена. После подтверждения оплаты обновите библиотеку.";
}

void process_events(AppState& state, Toolkit& toolkit) {
  if (state.operation) {
    Polled<WorkerResult> polled = state.operation->receiver.try_receive();
    // The worker is still running; the timed repaint makes sure the poll happens again even
    // without input.
    if (polled.kind == Poll::empty) {
      toolkit.request_repaint_after(busy_poll_interval);
      return;
    }
    // Closed with nothing queued means the worker ended without sending, for example after an
    // exception, and this is reported as an interruption.
    WorkerResult result = polled.kind == Poll::value ? std::move(*polled.value)
                                                     : WorkerResult(fail(std::string(interrupted_message)));
    // The worker's own wake-up and the next input bring the next frame.
    state.operation.reset();
    apply_result(state, std::move(result));
    return;
  }
  if (!state.account_state) return;  // signed out and idle: no timer
  // Expiry is compared with wall-clock Unix time from the stored login, while the refresh age uses
  // the runtime clock. The refresh check is strict: at exactly 300 s since the last refresh
  // nothing starts, and at 301 s a refresh does.
  if (state.account_state->saved.expires_at <= unix_now()) {
    show_sign_in(state);
    set_status(state, messages::login_expired, true);
  } else if (!state.order_dialog && state.runtime.now() - state.last_refresh > automatic_refresh_age) {
    // The refresh goes through the same action path as a user's Refresh.
    handle_action(state, toolkit, action::Refresh{});
  }
  // Also reached after the expiry branch, so the 15 s wake keeps both checks running without any
  // input.
  toolkit.request_repaint_after(idle_wake_interval);
}

}  // namespace vantorel
