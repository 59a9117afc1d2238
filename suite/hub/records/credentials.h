#pragma once
// Rules for logins, passwords and tokens, tested before any credential leaves
// the hub and again on every stored login, and the id of an order request.
#include <string>
#include <string_view>

#include "platform/result.h"

namespace vantorel {

inline constexpr std::string_view login_rule_message =
    "Логин от 3 до 64 знаков. Начните с латинской буквы. Можно добавить цифры, точку, дефис или подчёркивание.";
inline constexpr std::string_view password_length_message = "Пароль должен содержать от 12 до 256 символов.";

// Success, or the message of the first rule that fails (the login's first).
Status<std::string> validate_credentials(std::string_view login, std::string_view password);

// 3 to 64 bytes of A-Z, a-z, 0-9, ".", "-", "_"; an ASCII letter first; not
// starting with "va-" or "suite-" (case-sensitive).
bool is_valid_login(std::string_view text);

// Some byte is not a login character (every byte of a non-ASCII character is not).
bool has_invalid_login_char(std::string_view text);

// Some byte is not a token character: A-Z, a-z, 0-9, "-", "_".
bool has_invalid_token_char(std::string_view text);

// 32 lower-case hex digits: 16 bytes of the system random source, in order.
std::string new_request_id();

}  // namespace vantorel
