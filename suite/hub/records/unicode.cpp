/*
 * Walks UTF-8 text one code point at a time with ICU's U8_NEXT, and builds trimming, counting and
 * the blank and control checks on that walk. each_code_point hands each code point and its byte
 * range to a callback that may stop the walk early. Ill-formed bytes arrive as negative values,
 * and each check rejects a negative value before testing a range or property, so such bytes count
 * as neither white space, blank nor control. Lower-casing goes through an ICU case map of the root
 * locale, and decode_utf8 uses the strict utf8_sequence instead of ICU.
 */
#include "records/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>

namespace vantorel::unicode {

namespace {

// Walks the text; the callback gets each code point with its byte range and
// returns false to stop. Ill-formed bytes come as negative values.
template <class F>
void each_code_point(std::string_view text, F&& f) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c;
    // U8_NEXT moves i past the whole sequence, or past at least one byte of an ill-formed one
    // while setting c negative, so the loop always advances.
    U8_NEXT(s, i, length, c);
    if (!f(c, std::size_t(start), std::size_t(i))) return;
  }
}

bool is_white_space(UChar32 c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  // Starting at size() makes an empty or all-white-space text end as an empty view at its end.
  std::size_t begin = text.size();
  each_code_point(text, [&](UChar32 c, std::size_t start, std::size_t) {
    if (is_white_space(c)) return true;
    begin = start;
    return false;
  });
  std::size_t end = begin;
  each_code_point(text.substr(begin), [&](UChar32 c, std::size_t, std::size_t stop) {
    // Only a non-white code point moves end, so trailing white space is left out: for "  ab \n"
    // begin is 2, end stops at 4 and the result is "ab".
    if (!is_white_space(c)) end = begin + stop;
    return true;
  });
  return text.substr(begin, end - begin);
}

std::size_t scalar_count(std::string_view text) {
  std::size_t n = 0;
  each_code_point(text, [&](UChar32, std::size_t, std::size_t) {
    ++n;
    return true;
  });
  return n;
}

std::string to_lower(std::string_view text) {
  if (text.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  // The root locale: no Turkish or Lithuanian special rules.
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status),
                                                            &ucasemap_close);
  if (U_FAILURE(status)) return std::string(text);
  // Lower-casing can lengthen the text (the two-byte "İ" becomes three bytes), so some room is
  // added before the first try.
  std::string out(text.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    const std::int32_t n = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<std::int32_t>(out.size()),
                                                text.data(), static_cast<std::int32_t>(text.size()), &status);
    // On overflow ICU reports the needed length in n. The buffer is resized once and the second
    // try fills it; if that try overflows too, the loop ends and the text is returned unchanged.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(std::size_t(n), '\0');
      continue;
    }
    if (U_FAILURE(status)) return std::string(text);
    out.resize(std::size_t(n));
    return out;
  }
  return std::string(text);
}

bool is_listed_blank(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_blank_only(std::string_view text) {
  bool blank = true;
  each_code_point(text, [&](UChar32 c, std::size_t, std::size_t) {
    blank = c >= 0 && is_listed_blank(char32_t(c));
    return blank;
  });
  return blank;
}

bool has_control_char(std::string_view text) {
  bool found = false;
  each_code_point(text, [&](UChar32 c, std::size_t, std::size_t) {
    found = (c >= 0 && c <= 0x1F) || (c >= 0x7F && c <= 0x9F);
    return !found;
  });
  return found;
}

bool decode_utf8(std::string_view text, std::vector<char32_t>& out) {
  out.clear();
  while (!text.empty()) {
    char32_t c;
    const std::size_t length = utf8_sequence(text, &c);
    if (length == 0) return false;
    out.push_back(c);
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace vantorel::unicode
