#pragma once
// The whole state of the hub's window, the actions a frame may choose, and the
// running background operation with what its worker sends back. Only the UI
// thread touches AppState; a worker shares nothing with it but its channel and,
// during an install, the byte counter.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "api/operations.h"
#include "install/progress.h"
#include "main/channel.h"
#include "main/textures.h"
#include "main/toolkit.h"
#include "platform/result.h"
#include "records/account.h"
#include "records/catalog.h"
#include "records/pricing.h"
#include "records/stored_login.h"

namespace vantorel {

using Instant = std::chrono::steady_clock::time_point;

// The form's three modes, the sidebar's four pages and the library's three
// filter chips; the values are the order in which the screens list them.
enum class AuthMode : std::uint8_t { sign_in = 0, register_account = 1, reset_password = 2 };
enum class Page : std::uint8_t { library = 0, updates = 1, subscriptions = 2, custom_set = 3 };
enum class LibraryFilter : std::uint8_t { all = 0, subscribed = 1, installed = 2 };

// ---------------------------------------------------------------- actions

namespace action {
struct SubmitAuth {};
struct SetAuthMode {
  AuthMode mode = AuthMode::sign_in;
};
struct ResumeSession {};
struct Refresh {};
struct Logout {};
struct OpenAccountPage {};
struct SelectPage {
  Page page = Page::library;
};
struct OrderProduct {
  Product product;
};
struct AddToSelection {
  std::string program_id;
};
struct OrderSelection {
  Quote quote;
};
struct CloseOrderDialog {};
struct SendOrder {};
struct Install {
  Package package;
};
struct Launch {
  std::string program_id;
};
}  // namespace action

using UiAction = std::variant<action::SubmitAuth, action::SetAuthMode, action::ResumeSession, action::Refresh,
                              action::Logout, action::OpenAccountPage, action::SelectPage, action::OrderProduct,
                              action::AddToSelection, action::OrderSelection, action::CloseOrderDialog,
                              action::SendOrder, action::Install, action::Launch>;

// The one action a frame chooses. A control that fires replaces whatever an
// earlier control of the same frame put here, so the one drawn last wins.
class ActionSlot {
 public:
  void set(UiAction action) { action_ = std::move(action); }
  bool has_action() const { return action_.has_value(); }
  const std::optional<UiAction>& peek() const { return action_; }
  // Empties the slot and gives what it held.
  std::optional<UiAction> take() { return std::exchange(action_, std::nullopt); }

 private:
  std::optional<UiAction> action_;
};

// ---------------------------------------------------------------- worker results

namespace event {
struct AccountLoaded {
  AccountState state;
};
struct PasswordChanged {};
struct LoggedOut {
  std::optional<std::string> warning;
};
struct OrderSent {
  Order order;
};
struct Installed {
  std::string program_id;
};
struct LaunchRequested {};
}  // namespace event

using WorkerEvent = std::variant<event::AccountLoaded, event::PasswordChanged, event::LoggedOut, event::OrderSent,
                                 event::Installed, event::LaunchRequested>;

// What a worker sends: its event, or one message for the user.
using WorkerResult = Result<WorkerEvent, std::string>;

// ---------------------------------------------------------------- operation

// What the status box needs to draw the progress of an install.
struct InstallTracking {
  std::string program_id;
  std::shared_ptr<InstallProgress> progress;
  std::uint64_t size = 0;  // the package's size in bytes
};

// The one running background operation.
struct Operation {
  Receiver<WorkerResult> receiver;
  std::string busy_label;
  std::optional<InstallTracking> progress;  // installs only
};

// The open order dialog: what is ordered, and the request id that every retry
// of this same dialog sends again.
struct OrderDraft {
  std::variant<Product, Quote> target;
  std::string request_id;
};

// ---------------------------------------------------------------- runtime hooks

// One worker's whole run: its job, the sending end of its channel and the
// handle that wakes the window when the result is there. Move-only.
class WorkerTask {
 public:
  WorkerTask(std::function<WorkerResult()> job, Sender<WorkerResult> sender, std::shared_ptr<RepaintHandle> repaint)
      : job_(std::move(job)), sender_(std::move(sender)), repaint_(std::move(repaint)) {}
  WorkerTask(WorkerTask&&) noexcept = default;
  WorkerTask& operator=(WorkerTask&&) noexcept = default;

  // Runs the job once, sends its result and wakes the window. A job that throws
  // sends nothing; the receiver then sees the channel closed.
  void run();

 private:
  std::function<WorkerResult()> job_;
  Sender<WorkerResult> sender_;
  std::shared_ptr<RepaintHandle> repaint_;
};

// Starts a detached thread named "vantorel-worker" that runs the task. Throws
// std::system_error when the system cannot start a thread.
void start_worker_thread(WorkerTask task);

// The clock and the thread starter the logic uses; tests replace them.
struct Runtime {
  std::function<Instant()> now = [] { return std::chrono::steady_clock::now(); };
  std::function<void(WorkerTask)> start_thread = start_worker_thread;
};

// ---------------------------------------------------------------- state

struct AppState {
  std::optional<OrderDraft> order_dialog;
  std::optional<Operation> operation;
  std::string login;
  std::string password;
  std::string recovery_code;
  std::string search;
  std::string status_text;
  Instant last_refresh{};
  ProgramIcons icons;
  std::optional<AccountState> account_state;
  std::optional<WidgetId> saved_focus;
  std::set<std::string> selection;
  std::map<std::string, std::string> installed;
  bool show_password = false;
  bool focus_request = true;
  bool status_is_error = false;
  bool retry_available = false;
  AuthMode auth_mode = AuthMode::sign_in;
  LibraryFilter library_filter = LibraryFilter::all;
  Page page = Page::library;

  Runtime runtime;
};

}  // namespace vantorel
