#pragma once
// The fixed texts that the service client and its operations give the user.
// Callers compare some of them byte for byte (the expired-login text is also a
// signal), so they are defined once, here.
#include <string_view>

#include "records/messages.h"

namespace vantorel::messages {

// Shared by every request.
inline constexpr std::string_view invalid_data = bad_service_data;
inline constexpr std::string_view connection =
    "Не удалось установить защищённое соединение с Vantorel. Проверьте сеть и повторите попытку.";
inline constexpr std::string_view login_expired = "Время входа истекло. Войдите снова.";
// The network library beside the hub's executable is missing or does not fit
// this build: no request can be made until the hub is installed again.
inline constexpr std::string_view network_unavailable =
    "Не удалось загрузить сетевой модуль Vantorel. Переустановите Vantorel и повторите попытку.";
// Whether a failure means the service has ended the login (the window then
// asks for a new one): the one place that tells it from the other messages.
constexpr bool means_login_expired(std::string_view message) { return message == login_expired; }

// Statuses with a text of their own.
inline constexpr std::string_view check_input = "Проверьте введённые данные.";
inline constexpr std::string_view service_unavailable = "Служба временно недоступна. Попробуйте позже.";
inline constexpr std::string_view order_exists = "Заявка на этот тариф уже существует. Обновите библиотеку.";
inline constexpr std::string_view too_many_attempts = "Слишком много попыток. Попробуйте позже.";

// The service's conflict answer to an order.
inline constexpr std::string_view order_already_pending = "Заявка на одну из программ уже отправлена. Обновите список.";
inline constexpr std::string_view order_price_changed = "Цена изменилась. Вернитесь к выбору программ и обновите список.";
inline constexpr std::string_view order_bundle_better =
    "За эту сумму доступен весь Vantorel. Обновите список и выберите тариф.";
inline constexpr std::string_view order_conflict = "Проверьте заявки в личном кабинете и обновите список.";

// Operations.
inline constexpr std::string_view prices_notice = "Цены не обновились. Показаны базовые тарифы. ";
inline constexpr std::string_view downloads_notice = "Список загрузок временно недоступен. Обновите библиотеку.";
inline constexpr std::string_view sign_in_refused = "Проверьте логин и пароль.";
inline constexpr std::string_view sign_in_refused_after_register =
    "Не удалось войти. Если логин занят, выберите другой или восстановите пароль.";
inline constexpr std::string_view login_not_stored =
    "Не удалось сохранить вход. Проверьте доступ к личной папке Vantorel.";
inline constexpr std::string_view recovery_code_empty = "Введите код восстановления.";
inline constexpr std::string_view recovery_code_refused =
    "Код недействителен или истёк. Запросите новый у администратора.";
inline constexpr std::string_view sign_out_unconfirmed = "Вход удалён на устройстве. Сервер не подтвердил выход.";
inline constexpr std::string_view price_changed = "Цена изменилась. Обновите библиотеку, чтобы увидеть новый тариф.";

}  // namespace vantorel::messages
