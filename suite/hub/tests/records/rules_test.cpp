/*
 * Tests the credential rules (login pattern, password length, token and login character sets,
 * request ids) and the clock helpers for unix seconds and date formatting. Each table-driven test
 * pairs an input with its expected result and prints the input on failure.
 */
#include <gtest/gtest.h>

#include <array>

#include <chrono>
#include <limits>
#include <set>
#include <string>

#include "records/clock.h"
#include "records/credentials.h"

namespace vantorel {
namespace {

TEST(Credentials, LoginRule) {
  struct Case {
    std::string login;
    bool ok;
  };
  // A login has 3 to 64 characters. It starts with a Latin letter, followed by Latin letters,
  // digits, dot, hyphen or underscore. Lowercase "va-" and "suite-" prefixes are refused, while
  // "Va-" and "suite" followed by any other character pass. Any non-ASCII byte fails.
  const Case cases[] = {
      {"ab", false},
      {"abc", true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"1abc", false},
      {".abc", false},
      {"_abc", false},
      {"Anna", true},
      {"va-anna", false},
      {"suite-anna", false},
      {"Va-anna", true},
      {"suiteanna", true},
      {"suite.anna", true},
      {"va_anna", true},
      {"a.b-c_d9", true},
      {"an na", false},
      {"anna\xD0\xB9", false},
      {"\xD0\xB0nna", false},
      {"anna+1", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_login(c.login), c.ok) << c.login;
  }
}

TEST(Credentials, ValidateOrderAndPasswordLength) {
  const std::string login_msg(login_rule_message);
  const std::string password_msg(password_length_message);
  EXPECT_EQ(login_msg,
            "Логин от 3 до 64 знаков. Начните с латинской буквы. Можно добавить цифры, точку, дефис или "
            "подчёркивание.");
  EXPECT_EQ(password_msg, "Пароль должен содержать от 12 до 256 символов.");

  // The password limit of 12 to 256 counts characters, not bytes: 200 two-byte letters make 400
  // bytes and still pass.
  EXPECT_EQ(validate_credentials("anna", std::string(11, 'x')).error(), password_msg);
  EXPECT_TRUE(validate_credentials("anna", std::string(12, 'x')).ok());
  EXPECT_TRUE(validate_credentials("anna", std::string(256, 'x')).ok());
  EXPECT_EQ(validate_credentials("anna", std::string(257, 'x')).error(), password_msg);
  std::string cyrillic;
  for (int i = 0; i < 12; ++i) cyrillic += "ж";
  EXPECT_TRUE(validate_credentials("anna", cyrillic).ok());  // 24 bytes, 12 characters
  std::string long_cyrillic;
  for (int i = 0; i < 200; ++i) long_cyrillic += "ж";  // 400 bytes, 200 characters
  EXPECT_TRUE(validate_credentials("anna", long_cyrillic).ok());
  // Both fields are invalid here, and the login message is the one returned.
  EXPECT_EQ(validate_credentials("x", "short").error(), login_msg);  // login first
}

TEST(Credentials, CharacterSets) {
  // Tokens allow only Latin letters, digits, hyphen and underscore. Logins also allow dot, but not
  // spaces or non-ASCII bytes. Empty text has no invalid character.
  EXPECT_FALSE(has_invalid_token_char(""));
  EXPECT_FALSE(has_invalid_token_char("vh2_AZaz09-_"));
  EXPECT_TRUE(has_invalid_token_char("ab+c"));
  EXPECT_TRUE(has_invalid_token_char("ab/c"));
  EXPECT_TRUE(has_invalid_token_char("ab.c"));
  EXPECT_TRUE(has_invalid_token_char("ab=c"));
  EXPECT_FALSE(has_invalid_login_char(""));
  EXPECT_FALSE(has_invalid_login_char("a.b-c_d"));
  EXPECT_TRUE(has_invalid_login_char("a b"));
  EXPECT_TRUE(has_invalid_login_char("\xC3\xA9"));
}

TEST(Credentials, RequestIds) {
  std::set<std::string> seen;
  bool leading_zero = false;
  // Every position of the id is random: over 2000 ids each one shows all 16
  // digits (a fixed or half-random byte would not; a miss by chance is below
  // 1 in 10^50).
  std::array<std::set<char>, 32> digits_at;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = new_request_id();
    ASSERT_EQ(id.size(), 32u);
    // Only lowercase hex digits are allowed, so an uppercase digit would fail.
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    leading_zero = leading_zero || id[0] == '0';
    seen.insert(id);
    for (std::size_t k = 0; k < id.size(); ++k) digits_at[k].insert(id[k]);
  }
  // All 2000 ids must differ.
  EXPECT_EQ(seen.size(), 2000u);
  EXPECT_TRUE(leading_zero);  // padded, not trimmed (1 in 16 starts with 0)
  for (std::size_t k = 0; k < digits_at.size(); ++k) EXPECT_EQ(digits_at[k].size(), 16u) << "position " << k;
}

TEST(Clock, UnixSeconds) {
  using namespace std::chrono;
  const auto epoch = system_clock::time_point{};
  EXPECT_EQ(unix_seconds_at(epoch), 0);
  // The result is whole seconds, truncated, so 1999 ms gives 1.
  EXPECT_EQ(unix_seconds_at(epoch + milliseconds(1999)), 1);
  // Any instant before the epoch, even 1 ms, maps to the int64 maximum instead of a negative
  // count.
  EXPECT_EQ(unix_seconds_at(epoch - milliseconds(1)), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(unix_seconds_at(epoch - hours(24 * 365)), std::numeric_limits<std::int64_t>::max());
  const auto now = unix_now();
  EXPECT_GT(now, 1'700'000'000);
  // Two successive reads must not go backwards.
  EXPECT_LE(now, unix_now());
}

TEST(Clock, FormatDate) {
  struct Case {
    std::int64_t t;
    const char* text;
  };
  // Dates use the form day.month.year with two-digit day and month. Negative times floor to the
  // previous day, so −1 and −86 400 fall on the same day and −86 401 on the day before. Leap days
  // follow the Gregorian century rule. Outside years 1 to 9999 the result is empty.
  const Case cases[] = {
      {0, "01.01.1970"},
      {86'399, "01.01.1970"},
      {86'400, "02.01.1970"},
      {-1, "31.12.1969"},
      {-86'400, "31.12.1969"},
      {-86'401, "30.12.1969"},
      {1'700'000'000, "14.11.2023"},
      {951'782'400, "29.02.2000"},
      {4'107'542'400, "01.03.2100"},
      {-62'135'596'800, "01.01.0001"},
      {-62'135'596'801, ""},
      {253'402'300'799, "31.12.9999"},
      {253'402'300'800, ""},
      {std::numeric_limits<std::int64_t>::max(), ""},
      {std::numeric_limits<std::int64_t>::min(), ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_date(c.t), c.text) << c.t;
  }
}

}  // namespace
}  // namespace vantorel
