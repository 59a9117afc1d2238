#pragma once
// Background operations: at most one runs at a time, on a detached thread named
// "vantorel-worker", and sends exactly one result back over its own channel.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "main/app_state.h"
#include "main/toolkit.h"

namespace vantorel {

inline constexpr std::string_view start_failed_message = "Не удалось запустить операцию. Повторите попытку.";
inline constexpr std::string_view stored_login_not_deleted_message =
    "Не удалось удалить сохранённый вход. Проверьте права на папку Vantorel.";

inline constexpr std::string_view busy_checking = "Проверяем данные…";
inline constexpr std::string_view busy_changing_password = "Меняем пароль…";
inline constexpr std::string_view busy_refreshing = "Обновляем библиотеку…";
inline constexpr std::string_view busy_signing_out = "Завершаем сеанс…";
inline constexpr std::string_view busy_ordering = "Отправляем заявку…";
inline constexpr std::string_view busy_installing = "Скачиваем и проверяем программу…";
inline constexpr std::string_view busy_launching = "Открываем программу…";

// The status line: a copy of the text, shown as an error or as information.
void set_status(AppState& state, std::string_view text, bool is_error);

// Starts `job` on a worker thread unless an operation is already running. On
// success `state.operation` holds the receiving end and the label; when the
// thread cannot start, the status says so and the hub stays idle.
void start_operation(AppState& state, Toolkit& toolkit, std::string_view busy_label,
                     std::function<WorkerResult()> job);

// Inputs of the jobs; each job owns its own copies.
struct AuthJob {
  std::string login;  // already trimmed and lowered
  std::string password;
  std::string recovery_code;
  AuthMode mode = AuthMode::sign_in;
};
using OrderTarget = std::variant<Product, Quote>;

void start_auth(AppState& state, Toolkit& toolkit, AuthJob job);
void start_refresh(AppState& state, Toolkit& toolkit, Saved credentials);
void start_sign_out(AppState& state, Toolkit& toolkit, Saved credentials);
void start_order(AppState& state, Toolkit& toolkit, OrderTarget target, Saved credentials, std::string request_id);
void start_install(AppState& state, Toolkit& toolkit, Saved credentials, Package package,
                   std::shared_ptr<InstallProgress> progress);
void start_launch(AppState& state, Toolkit& toolkit, std::string program_id);

// The job bodies; each runs once on its worker thread and gives its one result.
WorkerResult run_auth_job(const AuthJob& job);
WorkerResult run_refresh_job(const Saved& credentials);
WorkerResult run_sign_out_job(const Saved& credentials);
WorkerResult run_order_job(const OrderTarget& target, const Saved& credentials, const std::string& request_id);
WorkerResult run_install_job(const Saved& credentials, const Package& package,
                             const std::shared_ptr<InstallProgress>& progress);
WorkerResult run_launch_job(const std::string& program_id);

}  // namespace vantorel
