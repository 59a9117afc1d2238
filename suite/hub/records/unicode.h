#pragma once
// Unicode helpers on UTF-8 text (ICU underneath). Ill-formed bytes never stop
// them: each ill-formed sequence counts as one character that is neither blank
// nor a control, and is copied through unchanged.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::unicode {

// The text without the characters of the Unicode White_Space property at both
// ends (U+0009-000D, U+0020, U+0085, U+00A0, U+1680, U+2000-200A, U+2028,
// U+2029, U+202F, U+205F, U+3000). A view into the argument.
std::string_view trim_white_space(std::string_view text);

// Number of Unicode scalar values (code points), not bytes.
std::size_t scalar_count(std::string_view text);

// Full Unicode lower-casing, the same in every locale ("ÄΣ" -> "äς" at a word
// end, "İ" -> "i̇").
std::string to_lower(std::string_view text);

// One of the blank characters that make an offer name empty: U+0009-000D,
// U+0020, U+0085, U+00A0, U+1680, U+2000-200A, U+2028, U+2029, U+202F, U+205F
// and U+3000. The list is fixed here rather than taken from a Unicode version.
bool is_listed_blank(char32_t c);

// True for the empty text and for a text of listed blanks only.
bool is_blank_only(std::string_view text);

// Whether some character is a C0 or C1 control (U+0000-001F, U+007F-009F).
bool has_control_char(std::string_view text);

// The hub's one strict UTF-8 decoder (JSON strings, archive entry names): the
// length of the sequence at the start of `bytes`, or 0 when it is not a strict
// one (an overlong form, a surrogate, a value above U+10FFFF, a stray or missing
// continuation byte). With `code_point`, its value too.
inline std::size_t utf8_sequence(std::string_view bytes, char32_t* code_point = nullptr) {
  if (bytes.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) {
    if (code_point) *code_point = b0;
    return 1;
  }
  std::size_t length;
  char32_t value;
  // The range of the second byte: narrower after lead bytes whose full range
  // would allow overlong forms, surrogates or values above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, value = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, value = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  if (code_point) *code_point = value;
  return length;
}

// The whole text decoded with utf8_sequence; false when any of it is not strict.
bool decode_utf8(std::string_view text, std::vector<char32_t>& out);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
inline void append_utf8(std::string& out, char32_t code_point) {
  const auto byte = [&](char32_t b) { out.push_back(static_cast<char>(b)); };
  if (code_point < 0x80) {
    byte(code_point);
  } else if (code_point < 0x800) {
    byte(0xC0 | (code_point >> 6));
    byte(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    byte(0xE0 | (code_point >> 12));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  } else {
    byte(0xF0 | (code_point >> 18));
    byte(0x80 | ((code_point >> 12) & 0x3F));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  }
}

}  // namespace vantorel::unicode
