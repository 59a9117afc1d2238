/*
 * Implements the strict JSON cursor and the compact writer. Reader keeps a pointer into the
 * caller's bytes and advances it as values are read. It also keeps one flag per open container in
 * first_, so step can demand commas and detect closing brackets. Record codecs drive it through
 * peek, the read_* calls, begin_object/next_key and begin_array/next_element, and must check
 * failed() when a walk returns false. Every failure goes through fail, which keeps only the first
 * message with its position. Writer appends to one string; need_comma_ holds one flag per open
 * container, and after_key_ lets a value follow its key without a comma.
 */
#include "records/json.h"

#include <cstring>
#include <limits>

#include "records/unicode.h"

namespace vantorel::json {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Bytes that end a run of plain string content: the quote, the backslash,
// controls and every byte of a multi-byte UTF-8 sequence.
constexpr std::array<bool, 256> make_special() {
  // Zero-initialised, so printable ASCII other than the quote and the backslash stays false and is
  // copied in bulk by scan_string.
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  for (int c = 0x80; c < 0x100; ++c) t[c] = true;
  t['"'] = true;
  t['\\'] = true;
  return t;
}
constexpr std::array<bool, 256> special = make_special();

// Both cases are accepted; -1 marks a byte that is not a hex digit.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string Error::describe() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// ---------------------------------------------------------------- failures

bool Reader::fail(std::string message) {
  // Only the first failure is kept. Later calls change nothing, so the reported position is that
  // of the original cause.
  if (failed_) return false;
  failed_ = true;
  std::size_t line = 1;
  const char* line_start = begin_;
  for (const char* q = begin_; q < p_; ++q) {
    if (*q == '\n') {
      ++line;
      line_start = q + 1;
    }
  }
  error_.message = std::move(message);
  error_.line = line;
  error_.column = std::size_t(p_ - line_start) + 1;
  return false;
}

// Used only to word a type failure; it consumes nothing.
std::string Reader::found_kind() {
  switch (peek()) {
    case Kind::end: return "end of input";
    case Kind::null: return "null";
    case Kind::boolean: return "boolean";
    case Kind::number: {
      Number n;
      const char* start = p_;
      if (!scan_number(n)) return "number";
      // The number's text is quoted, and then p_ is restored so the failure points at the number's
      // first byte. If the number is malformed, scan_number has already recorded its own failure,
      // and the type message is dropped by fail.
      p_ = start;
      if (!n.integral) return "floating point `" + std::string(n.text) + "`";
      return "integer `" + std::string(n.text) + "`";
    }
    case Kind::string: return "string";
    case Kind::array: return "sequence";
    case Kind::object: return "map";
    case Kind::invalid: break;
  }
  return "invalid character";
}

bool Reader::fail_type(std::string_view expected) {
  if (failed_) return false;
  // A byte that starts no value and the end of input get their own messages rather than "invalid
  // type".
  if (peek() == Kind::invalid) return fail("expected value");
  if (peek() == Kind::end) return fail("EOF while parsing a value");
  return fail("invalid type: " + found_kind() + ", expected " + std::string(expected));
}

// ---------------------------------------------------------------- scanning

void Reader::skip_blanks() {
  while (p_ < end_ && is_blank(*p_)) ++p_;
}

Reader::Kind Reader::peek() {
  skip_blanks();
  if (p_ == end_) return Kind::end;
  // The kind is judged from the first byte only. literal, scan_number or scan_string check the
  // rest, so "nul" or "-x" fail there.
  switch (*p_) {
    case 'n': return Kind::null;
    case 't':
    case 'f': return Kind::boolean;
    case '"': return Kind::string;
    case '[': return Kind::array;
    case '{': return Kind::object;
    default: return (*p_ == '-' || is_digit(*p_)) ? Kind::number : Kind::invalid;
  }
}

bool Reader::literal(std::string_view word) {
  // The length is checked before memcmp so nothing past end_ is read. Text following the word, as
  // in "nullx", is left for whatever reads next.
  if (std::size_t(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) {
    return fail("expected `" + std::string(word) + "`");
  }
  p_ += word.size();
  return true;
}

bool Reader::scan_number(Number& n) {
  const char* start = p_;
  // Only the integer part goes into magnitude. Fraction and exponent digits just clear integral,
  // which the integer readers reject.
  if (p_ < end_ && *p_ == '-') {
    n.negative = true;
    ++p_;
  }
  if (p_ == end_ || !is_digit(*p_)) return fail("invalid number");
  if (*p_ == '0') {
    ++p_;
    // "0" may only be followed by a fraction, an exponent or the end of the number: "01" fails,
    // "0.5" and "-0" scan.
    if (p_ < end_ && is_digit(*p_)) return fail("invalid number: leading zero");
  } else {
    while (p_ < end_ && is_digit(*p_)) {
      const unsigned d = unsigned(*p_ - '0');
      // This tests magnitude * 10 + d > 2^64 - 1 without overflowing. With magnitude
      // 1844674407370955161, d = 5 still fits, giving the maximum, while d = 6 sets overflow.
      if (n.magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) n.overflow = true;
      // After an overflow, digits are still consumed, so text spans the whole literal for the
      // failure message.
      if (!n.overflow) n.magnitude = n.magnitude * 10 + d;
      ++p_;
    }
  }
  if (p_ < end_ && *p_ == '.') {
    n.integral = false;
    ++p_;
    if (p_ == end_ || !is_digit(*p_)) return fail("invalid number");
    while (p_ < end_ && is_digit(*p_)) ++p_;
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    n.integral = false;
    ++p_;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ == end_ || !is_digit(*p_)) return fail("invalid number");
    while (p_ < end_ && is_digit(*p_)) ++p_;
  }
  // The view points into the document bytes.
  n.text = std::string_view(start, std::size_t(p_ - start));
  return true;
}

// Reads a string whose opening quote is at p_. With `out`, the decoded text is
// stored there; with `raw`, the characters between the quotes. Escapes are
// refused unless allowed.
bool Reader::scan_string(std::string* out, std::string_view* raw, bool allow_escapes) {
  ++p_;  // opening quote
  const char* start = p_;
  if (out) out->clear();
  for (;;) {
    const char* run = p_;
    while (p_ < end_ && !special[static_cast<unsigned char>(*p_)]) ++p_;
    // Plain bytes are copied in one run up to the next special byte.
    if (out) out->append(run, std::size_t(p_ - run));
    if (p_ == end_) return fail("EOF while parsing a string");
    const unsigned char c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      // Escapes are refused whenever raw is used, so the raw text is exactly the key's characters.
      if (raw) *raw = std::string_view(start, std::size_t(p_ - start));
      ++p_;
      return true;
    }
    if (c < 0x20) {
      return fail("control character (\\u" + std::string{hex_digits[c >> 4], hex_digits[c & 15]} +
                  ") while parsing a string");
    }
    if (c >= 0x80) {
      // Multi-byte characters are checked whole and copied unchanged. A result of 0 means the
      // bytes are not valid UTF-8.
      const std::size_t len = unicode::utf8_sequence(std::string_view(p_, std::size_t(end_ - p_)));
      if (len == 0) return fail("invalid UTF-8 in a string");
      if (out) out->append(p_, len);
      p_ += len;
      continue;
    }
    // Backslash.
    if (!allow_escapes) return fail("escape sequence where plain characters are expected");
    ++p_;
    if (p_ == end_) return fail("EOF while parsing a string");
    const char e = *p_++;
    char simple = 0;
    switch (e) {
      case '"': simple = '"'; break;
      case '\\': simple = '\\'; break;
      case '/': simple = '/'; break;
      case 'b': simple = '\b'; break;
      case 'f': simple = '\f'; break;
      case 'n': simple = '\n'; break;
      case 'r': simple = '\r'; break;
      case 't': simple = '\t'; break;
      case 'u': break;
      // Steps back so the failure points at the escape letter.
      default: --p_; return fail("invalid escape");
    }
    if (simple) {
      if (out) out->push_back(simple);
      continue;
    }
    auto hex4 = [&](std::uint32_t& v) {
      // On short input p_ moves to the end, and on a bad digit it moves to that digit, so the
      // column points at the cause.
      if (end_ - p_ < 4) {
        p_ = end_;
        return fail("EOF while parsing a string");
      }
      v = 0;
      for (int i = 0; i < 4; ++i) {
        const int h = hex_value(p_[i]);
        if (h < 0) {
          p_ += i;
          return fail("invalid escape");
        }
        v = v * 16 + std::uint32_t(h);
      }
      p_ += 4;
      return true;
    };
    std::uint32_t cp = 0;
    if (!hex4(cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone trailing surrogate in an escape");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return fail("lone leading surrogate in an escape");
      p_ += 2;
      std::uint32_t low = 0;
      if (!hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in an escape");
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    if (out) unicode::append_utf8(*out, cp);
  }
}

// ---------------------------------------------------------------- values

bool Reader::read_string(std::string& out, std::string_view expected) {
  if (peek() != Kind::string) return fail_type(expected);
  // Escapes are decoded here, unlike raw keys.
  return scan_string(&out, nullptr, true);
}

// Scans the number of an integer field; a fraction or an exponent is the wrong type.
bool Reader::scan_integer(Number& n, std::string_view expected) {
  if (peek() != Kind::number) return fail_type(expected);
  const char* start = p_;
  if (!scan_number(n)) return false;
  if (!n.integral) {
    // Rewinds so the failure points at the number's start, as other type failures do.
    p_ = start;
    return fail("invalid type: floating point `" + std::string(n.text) + "`, expected " + std::string(expected));
  }
  return true;
}

// Fails at the integer just scanned, which lies outside the field's range.
bool Reader::fail_range(const Number& n, std::string_view expected) {
  p_ = n.text.data();
  return fail("invalid value: integer `" + std::string(n.text) + "`, expected " + std::string(expected));
}

bool Reader::read_u64(std::uint64_t& out, std::string_view expected) {
  Number n;
  if (!scan_integer(n, expected)) return false;
  // negative rejects "-5" and also "-0", whose magnitude is 0.
  if (n.negative || n.overflow) return fail_range(n, expected);
  out = n.magnitude;
  return true;
}

bool Reader::read_i64(std::int64_t& out, std::string_view expected) {
  Number n;
  if (!scan_integer(n, expected)) return false;
  constexpr std::uint64_t max_positive = std::uint64_t(std::numeric_limits<std::int64_t>::max());
  // Negative values may reach 2^63 in magnitude, so that -9223372036854775808 fits.
  const bool fits = !n.overflow && (n.negative ? (n.magnitude != 0 && n.magnitude <= max_positive + 1)
                                               : n.magnitude <= max_positive);
  // -0 included: it is not an integer the service or the hub ever writes.
  if (!fits) return fail_range(n, expected);
  if (n.negative) {
    // 2^63 is handled apart because it does not fit in int64_t before negation.
    out = n.magnitude == max_positive + 1 ? std::numeric_limits<std::int64_t>::min()
                                          : -static_cast<std::int64_t>(n.magnitude);
  } else {
    out = static_cast<std::int64_t>(n.magnitude);
  }
  return true;
}

bool Reader::read_bool(bool& out, std::string_view expected) {
  if (peek() != Kind::boolean) return fail_type(expected);
  // peek has shown "t" or "f"; literal confirms the whole word.
  if (*p_ == 't') {
    out = true;
    return literal("true");
  }
  out = false;
  return literal("false");
}

bool Reader::read_null() {
  if (peek() != Kind::null) return fail_type("null");
  return literal("null");
}

// Skipped values may nest as deeply as the document allows: the containers
// opened here are kept on the heap, not on the call stack, and the document's
// own size bounds them.
bool Reader::skip_value() {
  // Values nest without recursion: the loop reads one value, and the inner loop then closes every
  // container that ends after it.
  std::vector<char> closers;  // the closing bracket of each container opened here
  for (;;) {
    switch (peek()) {
      case Kind::null:
        if (!literal("null")) return false;
        break;
      case Kind::boolean:
        if (!(*p_ == 't' ? literal("true") : literal("false"))) return false;
        break;
      case Kind::number: {
        Number n;
        if (!scan_number(n)) return false;
        break;
      }
      case Kind::string:
        if (!scan_string(nullptr, nullptr, true)) return false;
        break;
      case Kind::array:
      case Kind::object:
        closers.push_back(*p_ == '[' ? ']' : '}');
        ++p_;
        // step reads and pops first_, so each container opened here gets its flag there too. No
        // max_depth check is made, and first_ is back to its old size once the skip ends.
        first_.push_back(true);
        break;
      case Kind::end: return fail("EOF while parsing a value");
      case Kind::invalid: return fail("expected value");
    }
    // Close the containers that end here, up to the next value to skip.
    for (;;) {
      if (closers.empty()) return true;
      std::string_view key;
      // For an object, next_key also consumes the key and colon, so the outer loop then reads the
      // member's value.
      const bool more = closers.back() == ']' ? next_element() : next_key(key);
      if (more) break;
      // false means either "closed" or "failed"; only failed_ tells them apart.
      if (failed_) return false;
      closers.pop_back();
    }
  }
}

// ---------------------------------------------------------------- containers

// Consumes the opening bracket of an object or an array.
bool Reader::enter(Kind kind, std::string_view expected) {
  if (peek() != kind) return fail_type(expected);
  // first_ counts the containers being read into records; those opened by skip_value are popped
  // again before any later enter.
  if (first_.size() >= max_depth) return fail("recursion limit exceeded");
  ++p_;
  first_.push_back(true);
  return true;
}

bool Reader::begin_object(std::string_view expected) { return enter(Kind::object, expected); }
bool Reader::begin_array(std::string_view expected) { return enter(Kind::array, expected); }

// Moves past "," or the closing bracket of the innermost container. True when
// a member or element follows; false when the container closed or on failure.
bool Reader::step(char close) {
  if (failed_) return false;
  skip_blanks();
  // The bracket may close the container even before a first member, which accepts "[]" and "{}".
  if (p_ < end_ && *p_ == close) {
    ++p_;
    first_.pop_back();
    return false;
  }
  if (!first_.back()) {
    if (p_ == end_) return fail("EOF while parsing a container");
    if (*p_ != ',') return fail(close == ']' ? "expected `,` or `]`" : "expected `,` or `}`");
    ++p_;
    skip_blanks();
    // Example: "[1,]" fails here instead of reading "]" as a value.
    if (p_ < end_ && *p_ == close) return fail("trailing comma");
  }
  first_.back() = false;
  // Catches input that ends right after "[", "{" or a comma.
  if (p_ == end_) return fail("EOF while parsing a container");
  return true;
}

bool Reader::next_element() { return step(']'); }

bool Reader::member_key(std::string_view& key, bool raw) {
  if (!step('}')) return false;
  // step returned true only with p_ before end_, so dereferencing is in bounds.
  if (*p_ != '"') return fail("key must be a string");
  if (raw) {
    if (!scan_string(nullptr, &key, false)) return false;
  } else {
    // The decoded key reuses key_scratch_; its view is invalidated by the next call.
    if (!scan_string(&key_scratch_, nullptr, true)) return false;
    key = key_scratch_;
  }
  skip_blanks();
  if (p_ == end_) return fail("EOF while parsing an object");
  if (*p_ != ':') return fail("expected `:`");
  ++p_;
  return true;
}

bool Reader::next_key(std::string_view& key) { return member_key(key, false); }
bool Reader::next_raw_key(std::string_view& key) { return member_key(key, true); }

bool Reader::finish() {
  if (failed_) return false;
  skip_blanks();
  if (p_ != end_) return fail("trailing characters");
  return true;
}

// ---------------------------------------------------------------- count keys

std::optional<std::uint64_t> parse_count_key(std::string_view raw) {
  // Empty keys, leading zeros ("01"), signs and any non-digit are refused; "0" itself passes.
  if (raw.empty()) return std::nullopt;
  if (raw.size() > 1 && raw[0] == '0') return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : raw) {
    if (!is_digit(c)) return std::nullopt;
    const unsigned d = unsigned(c - '0');
    // The same overflow test as scan_number's, but an oversized count is refused rather than
    // flagged.
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// ---------------------------------------------------------------- writer

void append_quoted(std::string& out, std::string_view s) {
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Printable ASCII and every byte of 0x80 or above stay in the pending run and are copied
    // unchanged.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // Flushes the bytes before the escaped one, then continues the run after it.
    out.append(s.data() + run, i - run);
    run = i + 1;
    out.push_back('\\');
    switch (c) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '\b': out.push_back('b'); break;
      case '\t': out.push_back('t'); break;
      case '\n': out.push_back('n'); break;
      case '\f': out.push_back('f'); break;
      case '\r': out.push_back('r'); break;
      default:
        out.append("u00");
        out.push_back(hex_digits[c >> 4]);
        out.push_back(hex_digits[c & 15]);
    }
  }
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

void Writer::before_value() {
  // A value right after its key follows the colon with no comma.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // At top level need_comma_ is empty, so no comma is ever written there. Inside a container,
  // every item after the first is preceded by a comma.
  if (!need_comma_.empty()) {
    if (need_comma_.back()) out_.push_back(',');
    need_comma_.back() = true;
  }
}

void Writer::begin_object() {
  // The container's own comma, if any, belongs to the enclosing container, so before_value runs
  // before the bracket.
  before_value();
  out_.push_back('{');
  need_comma_.push_back(false);
}

void Writer::end_object() {
  out_.push_back('}');
  // A closing bracket never takes a comma, so before_value is not called.
  need_comma_.pop_back();
}

void Writer::begin_array() {
  before_value();
  out_.push_back('[');
  need_comma_.push_back(false);
}

void Writer::end_array() {
  out_.push_back(']');
  need_comma_.pop_back();
}

void Writer::key(std::string_view k) {
  // Member keys take the comma and the following value skips it, so {"a":1,"b":2} comes out with
  // one comma per member after the first.
  before_value();
  append_quoted(out_, k);
  out_.push_back(':');
  after_key_ = true;
}

void Writer::string(std::string_view s) {
  before_value();
  append_quoted(out_, s);
}

void Writer::unsigned_integer(std::uint64_t v) {
  before_value();
  // to_string gives the shortest decimal form, which the reader reads back exactly.
  out_ += std::to_string(v);
}

void Writer::integer(std::int64_t v) {
  before_value();
  out_ += std::to_string(v);
}

void Writer::boolean(bool v) {
  before_value();
  out_ += v ? "true" : "false";
}

void Writer::null() {
  before_value();
  out_ += "null";
}

}  // namespace vantorel::json
