/*
 * Turns each UI action into state changes or a worker start. handle_action drops every action
 * while an operation runs, sends the variant to one helper, and repaints unless that helper
 * returns false. The routines after the helpers are shared with the handling of worker results.
 * Credentials for a job come from the signed-in account when there is one, else from the stored
 * login.
 */
#include "main/actions.h"

#include <string>

#include "assets/settings.h"
#include "install/folders.h"
#include "main/overloaded.h"
#include "main/worker.h"
#include "platform/platform.h"
#include "records/pricing.h"
#include "records/program_table.h"
#include "records/credentials.h"
#include "records/stored_login.h"
#include "records/unicode.h"

namespace vantorel {
namespace {

// The credentials for a refresh or a sign-out: the signed-in ones, else the
// stored login (for a sign-out only from the current folder, never the older one).
std::optional<Saved> credentials_for(const AppState& state, bool primary_only) {
  // Returned by value, so the job holds its own credentials even if the state later drops the
  // account.
  if (state.account_state) return clone_credentials(*state.account_state);
  return primary_only ? load_session_primary() : load_session();
}

void submit_auth(AppState& state, Toolkit& toolkit) {
  AuthJob job;
  // The job gets the normalised login, e.g. "  Ivan\t" becomes "ivan", while the field keeps what
  // was typed.
  job.login = normalise_login(state.login);
  // exchange moves the secret into the job and leaves the field empty, so the form no longer holds
  // it after submitting.
  job.password = std::exchange(state.password, std::string());
  job.recovery_code = std::exchange(state.recovery_code, std::string());
  job.mode = state.auth_mode;
  state.show_password = false;
  state.retry_available = false;
  start_auth(state, toolkit, std::move(job));
}

void set_auth_mode(AppState& state, AuthMode mode) {
  state.auth_mode = mode;
  // Switching mode discards secrets typed for the other mode, and any status left from it.
  state.password.clear();
  state.recovery_code.clear();
  state.status_text.clear();
  state.show_password = false;
  state.focus_request = true;
  state.retry_available = false;
}

void refresh(AppState& state, Toolkit& toolkit) {
  std::optional<Saved> credentials = credentials_for(state, false);
  if (!credentials) {
    show_sign_in(state);
    return;
  }
  state.login = credentials->login;
  // Retry is offered only when the refresh runs from a stored login rather than a signed-in
  // account.
  state.retry_available = !state.account_state;
  // Set before the start, so a start that fails still counts for the automatic timer.
  state.last_refresh = state.runtime.now();
  start_refresh(state, toolkit, std::move(*credentials));
}

// False when nothing was there to sign out of (no repaint then).
bool logout(AppState& state, Toolkit& toolkit) {
  std::optional<Saved> credentials = credentials_for(state, true);
  if (!credentials) {
    show_sign_in(state);
    return false;
  }
  // Nothing is cleared here: the form comes back with the result.
  start_sign_out(state, toolkit, std::move(*credentials));
  return true;
}

void open_account_page(AppState& state) {
  const std::string address(settings::account_page);
  if (!platform::open_web_address(address)) set_status(state, std::string(account_page_failure_prefix) + address, true);
}

void select_page(AppState& state, Page page) {
  state.page = page;
  state.search.clear();
  state.library_filter = LibraryFilter::all;
  state.status_text.clear();
  // Every page switch scans the program folders again, so the installed map follows the disk.
  refresh_installed(state);
}

void add_to_selection(AppState& state, std::string program_id) {
  state.order_dialog.reset();
  // The set grows only while signed in and below the largest discount tier. With a tier of 3 and 3
  // programs chosen, nothing is added but the custom-set page still opens. A duplicate id is
  // ignored by the set.
  if (state.account_state && state.selection.size() < max_discount_tier(state.account_state->catalog))
    state.selection.insert(std::move(program_id));
  state.page = Page::custom_set;
  state.status_text.clear();
  state.search.clear();
}

void close_order_dialog(AppState& state, Toolkit& toolkit) {
  state.order_dialog.reset();
  // Returns focus to the widget saved when the dialog opened, and clears the saved one.
  if (auto focus = std::exchange(state.saved_focus, std::nullopt)) toolkit.focus_widget(*focus);
  state.status_text.clear();
}

void send_order(AppState& state, Toolkit& toolkit) {
  if (!state.order_dialog || !state.account_state) return;
  // The dialog stays open until the result: a retry sends the same request id.
  start_order(state, toolkit, state.order_dialog->target, clone_credentials(*state.account_state),
              state.order_dialog->request_id);
}

// False while signed out (no repaint then).
bool install(AppState& state, Toolkit& toolkit, Package package) {
  if (!state.account_state) return false;
  InstallTracking tracking{package.product, new_progress(), package.size};
  start_install(state, toolkit, clone_credentials(*state.account_state), std::move(package), tracking.progress);
  // Tracking is attached only when the start left an operation in the state; otherwise it is
  // dropped.
  if (state.operation) state.operation->progress = std::move(tracking);
  return true;
}

}  // namespace

void handle_action(AppState& state, Toolkit& toolkit, UiAction action) {
  // Busy: the action is gone, not queued.
  if (state.operation) return;
  // Each branch yields whether to repaint. The comma operator pairs a void call with true, so only
  // logout and install can answer false.
  const bool repaint = std::visit(
      Overloaded{
          [&](action::SubmitAuth&) { return submit_auth(state, toolkit), true; },
          [&](action::SetAuthMode& a) { return set_auth_mode(state, a.mode), true; },
          [&](action::ResumeSession&) { return refresh(state, toolkit), true; },
          [&](action::Refresh&) { return refresh(state, toolkit), true; },
          [&](action::Logout&) { return logout(state, toolkit); },
          [&](action::OpenAccountPage&) { return open_account_page(state), true; },
          [&](action::SelectPage& a) { return select_page(state, a.page), true; },
          [&](action::OrderProduct& a) { return open_order_dialog(state, toolkit, std::move(a.product)), true; },
          [&](action::AddToSelection& a) { return add_to_selection(state, std::move(a.program_id)), true; },
          [&](action::OrderSelection& a) { return open_order_dialog(state, toolkit, std::move(a.quote)), true; },
          [&](action::CloseOrderDialog&) { return close_order_dialog(state, toolkit), true; },
          [&](action::SendOrder&) { return send_order(state, toolkit), true; },
          [&](action::Install& a) { return install(state, toolkit, std::move(a.package)); },
          [&](action::Launch& a) { return start_launch(state, toolkit, std::move(a.program_id)), true; },
      },
      action);
  if (repaint) toolkit.request_repaint();
}

void show_sign_in(AppState& state) {
  state.account_state.reset();
  state.order_dialog.reset();
  state.saved_focus.reset();
  state.selection.clear();
  state.search.clear();
  state.password.clear();
  state.recovery_code.clear();
  state.focus_request = true;
  state.retry_available = false;
  state.auth_mode = AuthMode::sign_in;
  state.library_filter = LibraryFilter::all;
  state.page = Page::library;
}

void open_order_dialog(AppState& state, Toolkit& toolkit, std::variant<Product, Quote> target) {
  // Each opening gets a new request id. send_order reuses it for every retry until the dialog
  // closes.
  state.order_dialog = OrderDraft{std::move(target), new_request_id()};
  // Saved here so close_order_dialog can put the focus back.
  state.saved_focus = toolkit.focused_widget();
  state.status_text.clear();
  state.focus_request = true;
}

void refresh_installed(AppState& state) {
  // The map is built fresh and then swapped in, so programs removed from disk disappear. For a
  // repeated id, insert keeps the first.
  std::map<std::string, std::string> found;
  for (const ProgramInfo& program : program_table)
    if (auto pair = probe_installed(program.id)) found.insert(std::move(*pair));
  state.installed = std::move(found);
}

std::optional<std::pair<std::string, std::string>> probe_installed(std::string_view program_id) {
  std::optional<std::string> version = installed_version(program_id);
  if (!version) return std::nullopt;
  return std::pair{std::string(program_id), std::move(*version)};
}

Saved clone_credentials(const AccountState& account_state) { return account_state.saved; }

Product clone_product(const Product& product) { return product; }

void drop_pending_from_selection(std::set<std::string>& selection, const Account& account) {
  // erase_if on a set keeps the remaining ids sorted.
  std::erase_if(selection, [&](const std::string& id) { return has_pending_order(account, id); });
}

void clear_selection(std::set<std::string>& selection) { selection.clear(); }

std::string normalise_login(std::string_view typed) {
  std::string login(unicode::trim_white_space(typed));
  // Only bytes 'A' to 'Z' change. UTF-8 bytes of non-ASCII letters are outside that range and stay
  // as typed.
  for (char& c : login)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return login;
}

}  // namespace vantorel
