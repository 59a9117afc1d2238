#pragma once
// The logic step of every frame: watches the running operation and applies its
// result, and while signed in and idle ends an expired login and refreshes the
// library every five minutes. Never waits.
#include <chrono>
#include <string_view>

#include "main/app_state.h"
#include "main/toolkit.h"

namespace vantorel {

inline constexpr std::chrono::milliseconds busy_poll_interval{150};
inline constexpr std::chrono::seconds idle_wake_interval{15};
inline constexpr std::chrono::seconds automatic_refresh_age{300};

inline constexpr std::string_view interrupted_message = "Операция прервана.";
inline constexpr std::string_view password_changed_message = "Пароль изменён. Войдите с новым паролем.";
inline constexpr std::string_view logged_out_message = "Вы вышли из Vantorel.";
inline constexpr std::string_view installed_message = "Программа установлена. Нажмите «Открыть».";
inline constexpr std::string_view installed_missing_message = "Не удалось найти программу после установки.";
inline constexpr std::string_view launch_requested_message = "Запрос на запуск отправлен.";

void process_events(AppState& state, Toolkit& toolkit);

// "Заявка на <price> ₽ отправлена. …", the price as a plain decimal number.
std::string order_sent_message(std::uint64_t price);

}  // namespace vantorel
