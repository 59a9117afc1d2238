/*
 * Checks the unicode helpers against fixed inputs: trimming White_Space at both ends, counting
 * scalars, lower-casing, the listed-blank and control-character checks, and the strict UTF-8
 * decoder. Across these tests an ill-formed byte passes through trimming unchanged, counts as one
 * scalar and makes the blank-only check fail.
 */
#include "records/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // The input is streamed on failure, so a failing case shows which string it was.
    EXPECT_EQ(unicode::trim_white_space(c.in), c.out) << c.in;
  }
}

TEST(Unicode, CountAndLower) {
  EXPECT_EQ(unicode::scalar_count(""), 0u);
  EXPECT_EQ(unicode::scalar_count("abc"), 3u);
  EXPECT_EQ(unicode::scalar_count("жук"), 3u);
  EXPECT_EQ(unicode::scalar_count("\xF0\x9F\x98\x80"), 1u);
  // The stray 0xFF byte counts as one scalar of its own, so the total is 3 and not 2.
  EXPECT_EQ(unicode::scalar_count("a\xFF" "b"), 3u);

  EXPECT_EQ(unicode::to_lower("AnNa"), "anna");
  EXPECT_EQ(unicode::to_lower("ПРИВЕТ Ёж"), "привет ёж");
  EXPECT_EQ(unicode::to_lower("ΟΔΟΣ"), "οδος");  // final sigma
  EXPECT_EQ(unicode::to_lower("\xC4\xB0"), "i\xCC\x87");  // İ -> i + combining dot, not Turkish
  EXPECT_EQ(unicode::to_lower(""), "");
  // A 5000-byte input checks that lowering keeps every byte of a long string.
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
  // An empty string counts as blank-only, but a lone ill-formed byte does not.
  EXPECT_TRUE(unicode::is_blank_only(""));
  EXPECT_TRUE(unicode::is_blank_only(" \xE3\x80\x80\t"));
  EXPECT_FALSE(unicode::is_blank_only(" . "));
  EXPECT_FALSE(unicode::is_blank_only("\xFF"));

  // The explicit length 3 keeps the NUL inside the string; built from the literal alone, it would
  // end after 'a'.
  EXPECT_TRUE(unicode::has_control_char(std::string("a\0b", 3)));
  EXPECT_TRUE(unicode::has_control_char("a\x1F"));
  EXPECT_TRUE(unicode::has_control_char("a\x7F"));
  // U+009F, a control encoded in two bytes, must be caught as well as the single-byte ASCII
  // controls.
  EXPECT_TRUE(unicode::has_control_char("a\xC2\x9F"));
  EXPECT_FALSE(unicode::has_control_char("a\xC2\xA0 b ж"));
}

// The one strict decoder, at the edges of every sequence length.
TEST(Unicode, StrictUtf8) {
  struct Case {
    std::string bytes;
    char32_t code_point;  // 0: refused
  };
  const Case cases[] = {
      {"A", U'A'},
      {"\xC2\x80", 0x80},        {"\xDF\xBF", 0x7FF},
      {"\xE0\xA0\x80", 0x800},   {"\xED\x9F\xBF", 0xD7FF},   {"\xEE\x80\x80", 0xE000},
      {"\xEF\xBF\xBF", 0xFFFF},  {"\xF0\x90\x80\x80", 0x10000}, {"\xF4\x8F\xBF\xBF", 0x10FFFF},
      // Overlong forms of every length, surrogates, above U+10FFFF.
      {"\xC0\xAF", 0},           {"\xC1\xBF", 0},             {"\xE0\x80\xAF", 0},
      {"\xE0\x9F\xBF", 0},       {"\xF0\x80\x80\x80", 0},     {"\xF0\x80\x80\xAF", 0},
      {"\xF0\x8F\xBF\xBF", 0},   {"\xED\xA0\x80", 0},         {"\xED\xBF\xBF", 0},
      {"\xF4\x90\x80\x80", 0},   {"\xF5\x80\x80\x80", 0},     {"\xFF", 0},
      // A stray, a missing or a wrong continuation byte.
      {"\x80", 0},                {"\xD0", 0},                  {"\xE2\x82", 0},
      {"\xF0\x9F\x98", 0},       {"\xE2\x28\xA1", 0},         {"\xF0\x9F\x98\x28", 0},
  };
  for (const auto& c : cases) {
    char32_t decoded = 0;
    // Each case goes through both entry points. utf8_sequence must consume exactly the whole case,
    // and decode_utf8 gets a trailing 'z' so that a truncated sequence is followed by an ASCII
    // byte that must not be taken as a continuation.
    const std::size_t length = unicode::utf8_sequence(c.bytes, &decoded);
    std::vector<char32_t> all;
    const bool whole = unicode::decode_utf8(c.bytes + "z", all);
    if (c.code_point == 0) {
      // A refused sequence reports length 0 and fails the whole-string decode; U+0000 cannot be a
      // case here, since 0 marks refusal.
      EXPECT_EQ(length, 0u) << ::testing::PrintToString(c.bytes);
      EXPECT_FALSE(whole) << ::testing::PrintToString(c.bytes);
    } else {
      EXPECT_EQ(length, c.bytes.size()) << ::testing::PrintToString(c.bytes);
      EXPECT_EQ(decoded, c.code_point) << ::testing::PrintToString(c.bytes);
      // An accepted sequence decodes to its code point followed by the untouched 'z'.
      EXPECT_EQ(all, (std::vector<char32_t>{c.code_point, U'z'})) << ::testing::PrintToString(c.bytes);
    }
  }
}

}  // namespace
}  // namespace vantorel
