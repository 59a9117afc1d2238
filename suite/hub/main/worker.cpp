/*
 * Starts the hub's background jobs and holds their bodies. Each start_* function captures copies
 * of its inputs in a closure and passes it to start_operation. That function refuses while an
 * operation exists; otherwise it makes a fresh channel, hands the closure, the sending end and a
 * repaint handle as a WorkerTask to the runtime's thread starter, and stores the receiving end in
 * state.operation for process_events to poll. WorkerTask::run executes the job once, sends its
 * result, closes the channel and wakes the window, in that order. Job bodies report every failure
 * as a failed WorkerResult carrying the error text.
 */
#include "main/worker.h"

#include <system_error>
#include <thread>
#include <utility>

#include "api/client.h"
#include "api/messages.h"
#include "api/operations.h"
#include "install/download.h"
#include "install/launch.h"
#include "platform/platform.h"
#include "records/stored_login.h"

namespace vantorel {
namespace {

// The event of a successful job. Built in place: moving a whole account through
// temporaries of the event variant makes GCC 12 warn about an uninitialised
// member of another alternative.
template <class Event, class... Args>
WorkerResult succeeded(Args&&... args) {
  return WorkerResult(WorkerEvent(std::in_place_type<Event>, Event{std::forward<Args>(args)...}));
}

}  // namespace

void WorkerTask::run() {
  try {
    // An exception from the job skips the send. The close below then makes the receiver see
    // "closed", which process_events reports as an interruption.
    WorkerResult result = job_();
    sender_.send(std::move(result));
  } catch (...) {
    // An unexpected failure inside a library call: nothing is sent, and the
    // closed channel tells the window that the operation was interrupted.
  }
  job_ = nullptr;  // the job's inputs go before the window is woken
  // Closing before waking means the poll that follows the wake finds either the result or
  // "closed", never "empty" with no further wake to come.
  sender_.close();
  if (repaint_) repaint_->wake();
  // Drops the worker's hold on the handle once it has been used.
  repaint_.reset();
}

void start_worker_thread(WorkerTask task) {
  // The task moves into the thread. The lambda is mutable because run() changes the task.
  std::thread thread([task = std::move(task)]() mutable {
    // The name shows in debuggers and process lists; it fits the 15-byte limit.
    platform::name_this_thread("vantorel-worker");
    task.run();
  });
  // Nothing joins the thread; its only output is what it sends over the channel.
  thread.detach();
}

void set_status(AppState& state, std::string_view text, bool is_error) {
  state.status_text.assign(text);
  state.status_is_error = is_error;
}

void start_operation(AppState& state, Toolkit& toolkit, std::string_view busy_label,
                     std::function<WorkerResult()> job) {
  // A second start while one runs is ignored, and its job and inputs are simply destroyed.
  if (state.operation) return;
  auto [sender, receiver] = make_channel<WorkerResult>();
  auto repaint = toolkit.repaint_handle();
  // Clears the previous status; a failed start overwrites it just below.
  state.status_text.clear();
  try {
    state.runtime.start_thread(WorkerTask(std::move(job), std::move(sender), std::move(repaint)));
  } catch (const std::system_error&) {
    set_status(state, start_failed_message, true);
    return;  // the receiver goes with this frame; the task went with the failed start
  }
  state.operation = Operation{std::move(receiver), std::string(busy_label), std::nullopt};
}

void start_auth(AppState& state, Toolkit& toolkit, AuthJob job) {
  // Sign-in and registration share one label; only a password reset has its own.
  const std::string_view label = job.mode == AuthMode::reset_password ? busy_changing_password : busy_checking;
  start_operation(state, toolkit, label, [job = std::move(job)] { return run_auth_job(job); });
}

void start_refresh(AppState& state, Toolkit& toolkit, Saved credentials) {
  start_operation(state, toolkit, busy_refreshing,
                  [credentials = std::move(credentials)] { return run_refresh_job(credentials); });
}

void start_sign_out(AppState& state, Toolkit& toolkit, Saved credentials) {
  start_operation(state, toolkit, busy_signing_out,
                  [credentials = std::move(credentials)] { return run_sign_out_job(credentials); });
}

void start_order(AppState& state, Toolkit& toolkit, OrderTarget target, Saved credentials, std::string request_id) {
  start_operation(state, toolkit, busy_ordering,
                  [target = std::move(target), credentials = std::move(credentials),
                   request_id = std::move(request_id)] { return run_order_job(target, credentials, request_id); });
}

void start_install(AppState& state, Toolkit& toolkit, Saved credentials, Package package,
                   std::shared_ptr<InstallProgress> progress) {
  start_operation(state, toolkit, busy_installing,
                  [credentials = std::move(credentials), package = std::move(package),
                   progress = std::move(progress)] { return run_install_job(credentials, package, progress); });
}

void start_launch(AppState& state, Toolkit& toolkit, std::string program_id) {
  start_operation(state, toolkit, busy_launching,
                  [program_id = std::move(program_id)] { return run_launch_job(program_id); });
}

// ---------------------------------------------------------------- job bodies

WorkerResult run_auth_job(const AuthJob& job) {
  auto client = create_client(false);
  if (!client) return fail(client.error());
  // A password reset does not sign in. Its PasswordChanged event sends the window back to the
  // sign-in form.
  if (job.mode == AuthMode::reset_password) {
    auto reset = reset_password(*client, job.login, job.password, job.recovery_code);
    if (!reset) return fail(reset.error());
    return succeeded<event::PasswordChanged>();
  }
  // Registration and sign-in use the same call; only the last flag differs.
  auto state = sign_in(*client, job.login, job.password, job.mode == AuthMode::register_account);
  if (!state) return fail(state.error());
  return succeeded<event::AccountLoaded>(std::move(*state));
}

WorkerResult run_refresh_job(const Saved& credentials) {
  auto client = create_client(false);
  if (!client) return fail(client.error());
  auto state = load_library(*client, credentials);
  if (!state) {
    // Only this exact answer means the service has ended the login; the stored
    // copy goes too, unless a newer login has replaced it meanwhile.
    if (messages::means_login_expired(state.error())) (void)forget_session(credentials.token);
    return fail(state.error());
  }
  return succeeded<event::AccountLoaded>(std::move(*state));
}

WorkerResult run_sign_out_job(const Saved& credentials) {
  auto client = create_client(false);
  if (!client) return fail(client.error());
  std::optional<std::string> warning = sign_out(*client, credentials);
  // The stored login is re-read after the service sign-out. If it still carries the same token,
  // deleting it failed, and the job fails even when the service accepted the sign-out. A different
  // token or no stored login counts as success, and any warning from sign_out travels in the
  // event.
  if (auto still = load_session_primary(); still && still->token == credentials.token)
    return fail(std::string(stored_login_not_deleted_message));
  return succeeded<event::LoggedOut>(std::move(warning));
}

WorkerResult run_order_job(const OrderTarget& target, const Saved& credentials, const std::string& request_id) {
  auto client = create_client(false);
  if (!client) return fail(client.error());
  // A Quote goes through submit_order; otherwise the Product's id and price go to request_order.
  // In both cases the caller's request id is passed unchanged, so a resend from the still-open
  // dialog repeats the same request.
  auto order = std::holds_alternative<Quote>(target)
                   ? submit_order(*client, credentials, std::get<Quote>(target), request_id)
                   : request_order(*client, credentials, std::get<Product>(target).id,
                                   std::get<Product>(target).price, request_id);
  if (!order) return fail(order.error());
  return succeeded<event::OrderSent>(std::move(*order));
}

WorkerResult run_install_job(const Saved& credentials, const Package& package,
                             const std::shared_ptr<InstallProgress>& progress) {
  auto client = create_client(true);
  if (!client) return fail(client.error());
  // The session is checked before anything is downloaded. An invalid session is reported with the
  // login-expired message rather than the error the call gives.
  if (!session_valid(*client, credentials)) return fail(std::string(messages::login_expired));
  auto installed = download_and_install(package, *client->agent, client->base, credentials.token, progress);
  if (!installed) return fail(installed.error());
  // The event carries the package's product id, which apply_result then looks up among the
  // installed programs.
  return succeeded<event::Installed>(package.product);
}

WorkerResult run_launch_job(const std::string& program_id) {
  // Launching needs no client and no credentials.
  auto launched = launch_program(program_id);
  if (!launched) return fail(launched.error());
  return succeeded<event::LaunchRequested>();
}

}  // namespace vantorel
