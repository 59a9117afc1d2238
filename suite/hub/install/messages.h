#pragma once
// The installer's and launcher's messages for the user, byte for byte.
#include <string_view>

#include "api/messages.h"

namespace vantorel::install_messages {

inline constexpr std::string_view invalid_build = "Сборка не прошла проверку. Обновите список программ.";
inline constexpr std::string_view write_failed =
    "Не удалось записать программу. Проверьте права доступа и свободное место.";
inline constexpr std::string_view install_running = "Установка этой программы уже выполняется.";
inline constexpr std::string_view bad_service = "Проверьте адрес службы и войдите повторно.";
inline constexpr std::string_view connect_failed = "Не удалось подключиться к серверу загрузки.";
// The service client's own text: the window ends the login on exactly this text,
// whichever operation met the expiry.
inline constexpr std::string_view login_expired = messages::login_expired;
inline constexpr std::string_view no_subscription = "Проверьте подписку на эту программу.";
inline constexpr std::string_view build_unavailable = "Сборка недоступна. Обновите список программ.";
inline constexpr std::string_view download_failed = "Не удалось скачать программу. Повторите попытку позже.";
inline constexpr std::string_view download_interrupted = "Загрузка прервалась. Повторите попытку.";
inline constexpr std::string_view digest_mismatch =
    "Размер или контрольная сумма файла не совпадает. Повторите загрузку.";
inline constexpr std::string_view reinstall = "Установите программу заново.";
inline constexpr std::string_view start_failed = "Не удалось запустить программу.";
inline constexpr std::string_view fell_back = "Не удалось запустить обновление. Открыта предыдущая версия.";

}  // namespace vantorel::install_messages
