#include "records/unicode.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(Unicode, TrimWhiteSpace) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {" anna ", "anna"},
      {"\t\n\v\f\r anna", "anna"},
      {"\xC2\xA0\xE3\x80\x80" "anna\xE2\x80\xA8\xC2\x85", "anna"},  // U+00A0, U+3000 / U+2028, U+0085
      {"\xE1\x9A\x80" "a b" "\xE2\x80\xAF", "a b"},                   // U+1680 / U+202F, inner blank kept
      {"\xE2\x80\x8B" "anna", "\xE2\x80\x8B" "anna"},                 // U+200B is not White_Space
      {"\xFF anna", "\xFF anna"},                                      // ill-formed byte is kept
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unicode::trim_white_space(c.in), c.out) << c.in;
  }
}

TEST(Unicode, CountAndLower) {
  EXPECT_EQ(unicode::scalar_count(""), 0u);
  EXPECT_EQ(unicode::scalar_count("abc"), 3u);
  EXPECT_EQ(unicode::scalar_count("жук"), 3u);
  EXPECT_EQ(unicode::scalar_count("\xF0\x9F\x98\x80"), 1u);
  EXPECT_EQ(unicode::scalar_count("a\xFF" "b"), 3u);

  EXPECT_EQ(unicode::to_lower("AnNa"), "anna");
  EXPECT_EQ(unicode::to_lower("ПРИВЕТ Ёж"), "привет ёж");
  EXPECT_EQ(unicode::to_lower("ΟΔΟΣ"), "οδος");  // final sigma
  EXPECT_EQ(unicode::to_lower("\xC4\xB0"), "i\xCC\x87");  // İ -> i + combining dot, not Turkish
  EXPECT_EQ(unicode::to_lower(""), "");
  const std::string long_text(5000, 'Q');
  EXPECT_EQ(unicode::to_lower(long_text), std::string(5000, 'q'));
}

TEST(Unicode, ListedBlanksAndControls) {
  for (char32_t c : {0x09, 0x0A, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F,
                     0x3000}) {
    EXPECT_TRUE(unicode::is_listed_blank(c)) << std::hex << unsigned(c);
  }
  for (char32_t c : {0x08, 0x0E, 0x1F, 0x41, 0x180E, 0x200B, 0xFEFF}) {
    EXPECT_FALSE(unicode::is_listed_blank(c)) << std::hex << unsigned(c);
  }
  EXPECT_TRUE(unicode::is_blank_only(""));
  EXPECT_TRUE(unicode::is_blank_only(" \xE3\x80\x80\t"));
  EXPECT_FALSE(unicode::is_blank_only(" . "));
  EXPECT_FALSE(unicode::is_blank_only("\xFF"));

  EXPECT_TRUE(unicode::has_control_char(std::string("a\0b", 3)));
  EXPECT_TRUE(unicode::has_control_char("a\x1F"));
  EXPECT_TRUE(unicode::has_control_char("a\x7F"));
  EXPECT_TRUE(unicode::has_control_char("a\xC2\x9F"));
  EXPECT_FALSE(unicode::has_control_char("a\xC2\xA0 b ж"));
}

}  // namespace
}  // namespace vantorel
