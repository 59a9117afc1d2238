/*
 * Checks logins, tokens and passwords by byte classes. Logins and tokens may hold only ASCII
 * letters, digits, "-" and "_" (logins also "."), so any byte of a non-ASCII character fails them.
 */
#include "records/credentials.h"

#include <cstddef>

#include "records/unicode.h"

namespace vantorel {

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_token_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '_'; }
bool is_login_char(char c) { return is_token_char(c) || c == '.'; }

}  // namespace

bool has_invalid_login_char(std::string_view text) {
  for (const char c : text) {
    if (!is_login_char(c)) return true;
  }
  return false;
}

bool has_invalid_token_char(std::string_view text) {
  for (const char c : text) {
    if (!is_token_char(c)) return true;
  }
  return false;
}

bool is_valid_login(std::string_view text) {
  // This is a byte length. Every allowed login byte is ASCII, so it equals the character count for
  // any login that passes.
  if (text.size() < 3 || text.size() > 64) return false;
  if (!is_ascii_letter(text.front())) return false;
  // Both prefixes begin with a letter, so the test above does not exclude them. The match is
  // exact, so "VA-x" is accepted.
  if (text.starts_with("va-") || text.starts_with("suite-")) return false;
  return !has_invalid_login_char(text);
}

Status<std::string> validate_credentials(std::string_view login, std::string_view password) {
  if (!is_valid_login(login)) return fail(std::string(login_rule_message));
  // The password limits apply to scalar_count's result, not to the byte length.
  const std::size_t chars = unicode::scalar_count(password);
  if (chars < 12 || chars > 256) return fail(std::string(password_length_message));
  return ok_status();
}

}  // namespace vantorel
