#pragma once
// The user's messages that several modules share (exact texts).
#include <string_view>

namespace vantorel::messages {

// An answer of the service that does not parse or does not fit.
inline constexpr std::string_view bad_service_data =
    "Служба Vantorel вернула некорректные данные. Обновите список позже.";

}  // namespace vantorel::messages
