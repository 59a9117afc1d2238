#pragma once
// Unicode helpers on UTF-8 text (ICU underneath). Ill-formed bytes never stop
// them: each ill-formed sequence counts as one character that is neither blank
// nor a control, and is copied through unchanged.
#include <cstddef>
#include <string>
#include <string_view>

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

}  // namespace vantorel::unicode
