#pragma once
// The installer's and launcher's messages for the user, byte for byte.
#include <string>

#include "api/messages.h"

namespace vantorel::install_messages {

inline constexpr const char* invalid_build = "Сборка не прошла проверку. Обновите список программ.";
inline constexpr const char* write_failed =
    "Не удалось записать программу. Проверьте права доступа и свободное место.";
inline constexpr const char* install_running = "Установка этой программы уже выполняется.";
inline constexpr const char* bad_service = "Проверьте адрес службы и войдите повторно.";
inline constexpr const char* connect_failed = "Не удалось подключиться к серверу загрузки.";
// The service client's own text: the window ends the login on exactly this text,
// whichever operation met the expiry.
inline constexpr const char* login_expired = messages::login_expired.data();
inline constexpr const char* no_subscription = "Проверьте подписку на эту программу.";
inline constexpr const char* build_unavailable = "Сборка недоступна. Обновите список программ.";
inline constexpr const char* download_failed = "Не удалось скачать программу. Повторите попытку позже.";
inline constexpr const char* download_interrupted = "Загрузка прервалась. Повторите попытку.";
inline constexpr const char* digest_mismatch =
    "Размер или контрольная сумма файла не совпадает. Повторите загрузку.";
inline constexpr const char* reinstall = "Установите программу заново.";
inline constexpr const char* start_failed = "Не удалось запустить программу.";
inline constexpr const char* fell_back = "Не удалось запустить обновление. Открыта предыдущая версия.";

}  // namespace vantorel::install_messages
