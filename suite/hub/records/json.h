#pragma once
// The hub's JSON reader and writer.
//
// Reading is strict and goes straight from the bytes into plain records; there
// is no document tree. Every record declares its fields once, in a table, and
// both its reader and its writer are generated from that table:
//
//   struct Build {
//     std::string directory;
//     std::string version;
//   };
//   struct Selection {
//     Build current;
//     std::optional<Build> previous;
//   };
//
//   // Beside the record, in the record's own namespace (found by argument-
//   // dependent lookup through json::Tag<Record>):
//   constexpr auto json_schema(json::Tag<Build>) {
//     return json::record<Build>("struct Build",
//                                json::field("directory", &Build::directory),
//                                json::field("version", &Build::version));
//   }
//   constexpr auto json_schema(json::Tag<Selection>) {
//     return json::record<Selection>("struct Selection",
//                                    json::field("current", &Selection::current),
//                                    json::field("previous", &Selection::previous,
//                                                json::optional | json::nullable))
//         .with_exact_array();
//   }
//
//   Result<Selection, json::Error> s = json::read<Selection>(bytes);
//   std::string text = json::write(selection);  // {"current":{...},"previous":null}
//
// Field flags:
//   json::required (the default)  a missing key fails the record
//   json::optional                a missing key leaves the member as the record's
//                                 default-constructed value has it
//   json::nullable                null reads as "none"; the member must be a
//                                 std::optional (null anywhere else fails)
//
// Member types understood out of the box: std::string, std::uint64_t,
// std::int64_t, bool, std::vector<T>, std::optional<T>, std::map<std::uint64_t, V>
// (an object whose keys are plain decimal counts) and every type that has a
// json_schema. Another type can be taught by specialising json::Codec<T> (see
// PresetMode in records/catalog.h).
//
// The reading rules, the same for every record:
// - RFC 8259 syntax only; the only blanks are space, tab, line feed and carriage
//   return (so a byte-order mark fails); raw control characters inside strings
//   and unknown escapes fail; escapes must decode to Unicode scalar values (a lone
//   surrogate fails); raw bytes must be strict UTF-8.
// - A record is an object: known keys (compared after unescaping, byte for byte)
//   are read by their field's type, a repeated known key fails, unknown keys are
//   skipped (still syntax-checked, however deep they nest).
// - A record may also be an array of its field values in field order: missing
//   values at the end take the defaults of optional fields, more values than
//   fields fail.
// - Integers are read from their raw text: a fraction, an exponent, -0, a value
//   outside the type's range or a number written as a string fails.
// - null reads only for nullable fields.
// - After the document only blanks may follow.
// - Skipped values may nest to any depth (their containers are tracked on the
//   heap, so only the document's size bounds them); containers read into a
//   record count against max_depth, which the record types never come near.
// - Any failure anywhere fails the whole document; no partial record comes back.
//
// The writer is compact: no blanks, keys in the order given, strings escaped as
// \" \\ \b \t \n \f \r, other controls as \u00xx with lower-case hex digits, every
// other character as its UTF-8 bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/result.h"

namespace vantorel::json {

// Containers read into records (not skipped ones) deeper than this fail like any
// other malformed document; record readers recurse, so no input can make them
// exhaust the stack.
inline constexpr std::size_t max_depth = 128;

// Why a document did not read, and where (1-based; the column counts bytes).
// For tests and diagnostics only: callers show their own fixed message.
struct Error {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;

  // "<message> at line <l> column <c>"
  std::string describe() const;
};

// ----------------------------------------------------------------------------
// Reader: a strict cursor over one document. Record readers are built on it;
// most code only needs json::read<T>.

class Reader {
 public:
  explicit Reader(std::string_view bytes)
      : begin_(bytes.data()), p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  enum class Kind { end, null, boolean, number, string, array, object, invalid };

  // Skips blanks and tells what the next value is, without consuming it.
  Kind peek();

  // Each of these reads one value of its kind (blanks before it are skipped)
  // and returns false after recording a failure. `expected` names what the
  // caller wanted, for the failure text.
  bool read_string(std::string& out, std::string_view expected = "a string");
  bool read_u64(std::uint64_t& out, std::string_view expected = "u64");
  bool read_i64(std::int64_t& out, std::string_view expected = "i64");
  bool read_bool(bool& out, std::string_view expected = "a boolean");
  bool read_null();
  // Checks and skips one value of any kind.
  bool skip_value();

  // Object walking. begin_object consumes "{"; next_key gives false at "}"
  // (consumed) or on failure (check failed()), else the unescaped key with the
  // ":" consumed. The key view lives until the next call on the reader.
  bool begin_object(std::string_view expected);
  bool next_key(std::string_view& key);
  // Like next_key, but the key is the raw text between the quotes (escapes are
  // refused rather than decoded; the characters must still be valid).
  bool next_raw_key(std::string_view& key);

  // Array walking. begin_array consumes "["; next_element gives true when a
  // value follows (not consumed), false at "]" (consumed) or on failure.
  bool begin_array(std::string_view expected);
  bool next_element();

  // A record may be an object or an array; true when the next value is an array.
  bool peek_is_array() { return peek() == Kind::array; }

  // Checks that nothing but blanks follows.
  bool finish();

  bool failed() const { return failed_; }
  // Records the first failure at the current position; always returns false.
  bool fail(std::string message);
  bool fail_type(std::string_view expected);  // "invalid type: <found>, expected <expected>"
  Error take_error() { return std::move(error_); }

 private:
  struct Number {
    std::string_view text;
    bool negative = false;
    bool integral = true;  // no fraction and no exponent
    std::uint64_t magnitude = 0;
    bool overflow = false;  // magnitude above 2^64 - 1
  };
  void skip_blanks();
  bool scan_number(Number& n);
  bool scan_integer(Number& n, std::string_view expected);
  bool fail_range(const Number& n, std::string_view expected);
  bool scan_string(std::string* out, std::string_view* raw, bool allow_escapes);
  bool literal(std::string_view word);
  bool enter(Kind kind, std::string_view expected);
  bool step(char close);
  bool member_key(std::string_view& key, bool raw);
  std::string found_kind();

  const char* begin_;
  const char* p_;
  const char* end_;
  // Per open container: whether a first member/element has been seen. Its size
  // is the nesting depth.
  std::vector<bool> first_;
  std::string key_scratch_;
  bool failed_ = false;
  Error error_;
};

// ----------------------------------------------------------------------------
// Writer: compact JSON, commas and colons placed automatically.

class Writer {
 public:
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view k);
  void string(std::string_view s);
  void unsigned_integer(std::uint64_t v);
  void integer(std::int64_t v);
  void boolean(bool v);
  void null();

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void before_value();
  std::string out_;
  std::vector<bool> need_comma_;
  bool after_key_ = false;
};

// Appends the quoted, escaped form of a string (the writer's escaping rules).
void append_quoted(std::string& out, std::string_view s);

// ----------------------------------------------------------------------------
// Field tables.

template <class T>
struct Tag {};

enum Flags : unsigned { required = 0, optional = 1, nullable = 2 };
constexpr Flags operator|(Flags a, Flags b) { return Flags(unsigned(a) | unsigned(b)); }

template <class R, class M>
struct Field {
  std::string_view key;
  M R::*member;
  Flags flags;
  constexpr bool is_optional() const { return flags & optional; }
  constexpr bool is_nullable() const { return flags & nullable; }
};

template <class T>
struct is_std_optional : std::false_type {};
template <class T>
struct is_std_optional<std::optional<T>> : std::true_type {};

template <class R, class M>
constexpr Field<R, M> field(std::string_view key, M R::*member, Flags flags = required) {
  return Field<R, M>{key, member, flags};
}

template <class R, class... F>
struct Schema {
  static_assert(sizeof...(F) >= 1 && sizeof...(F) <= 64, "a record has 1 to 64 fields");
  std::string_view name;  // "struct Product": used in failure texts
  std::tuple<F...> fields;
  bool exact_array = false;

  // The array form must then hold every field, optional ones included.
  constexpr Schema with_exact_array() const {
    Schema s = *this;
    s.exact_array = true;
    return s;
  }
};

template <class R, class... F>
constexpr Schema<R, F...> record(std::string_view name, F... fields) {
  return Schema<R, F...>{name, std::tuple<F...>{fields...}, false};
}

template <class T>
concept HasSchema = requires { json_schema(Tag<T>{}); };

template <class T>
inline constexpr auto schema_of = json_schema(Tag<T>{});

// ----------------------------------------------------------------------------
// Codecs: how one value of a type is read and written. Specialise for new types:
//   template <> struct json::Codec<MyEnum> {
//     static constexpr std::string_view expected = "variant identifier";
//     static bool read(Reader&, MyEnum&);
//     static void write(Writer&, const MyEnum&);
//   };

template <class T, class = void>
struct Codec;

template <class T>
bool read_value(Reader& r, T& out) {
  return Codec<T>::read(r, out);
}
template <class T>
void write_value(Writer& w, const T& v) {
  Codec<T>::write(w, v);
}

template <>
struct Codec<std::string> {
  static constexpr std::string_view expected = "a string";
  static bool read(Reader& r, std::string& out) { return r.read_string(out); }
  static void write(Writer& w, const std::string& v) { w.string(v); }
};

template <>
struct Codec<std::uint64_t> {
  static constexpr std::string_view expected = "u64";
  static bool read(Reader& r, std::uint64_t& out) { return r.read_u64(out); }
  static void write(Writer& w, std::uint64_t v) { w.unsigned_integer(v); }
};

template <>
struct Codec<std::int64_t> {
  static constexpr std::string_view expected = "i64";
  static bool read(Reader& r, std::int64_t& out) { return r.read_i64(out); }
  static void write(Writer& w, std::int64_t v) { w.integer(v); }
};

template <>
struct Codec<bool> {
  static constexpr std::string_view expected = "a boolean";
  static bool read(Reader& r, bool& out) { return r.read_bool(out); }
  static void write(Writer& w, bool v) { w.boolean(v); }
};

template <class T>
struct Codec<std::vector<T>> {
  static constexpr std::string_view expected = "a sequence";
  static bool read(Reader& r, std::vector<T>& out) {
    out.clear();
    if (!r.begin_array(expected)) return false;
    while (r.next_element()) {
      if (!read_value(r, out.emplace_back())) return false;
    }
    return !r.failed();
  }
  static void write(Writer& w, const std::vector<T>& v) {
    w.begin_array();
    for (const auto& e : v) write_value(w, e);
    w.end_array();
  }
};

// A present value of an optional member (null is handled by the field's
// nullable flag, not here).
template <class T>
struct Codec<std::optional<T>> {
  static constexpr std::string_view expected = Codec<T>::expected;
  static bool read(Reader& r, std::optional<T>& out) { return read_value(r, out.emplace()); }
  static void write(Writer& w, const std::optional<T>& v) {
    if (v) {
      write_value(w, *v);
    } else {
      w.null();
    }
  }
};

// Parses a count key: decimal digits only, no leading zero (except "0" itself),
// at most 2^64 - 1.
std::optional<std::uint64_t> parse_count_key(std::string_view raw);

// An object keyed by counts, read from the raw characters between the quotes.
// A repeated key keeps the value that comes last.
template <class V>
struct Codec<std::map<std::uint64_t, V>> {
  static constexpr std::string_view expected = "a map";
  static bool read(Reader& r, std::map<std::uint64_t, V>& out) {
    out.clear();
    if (!r.begin_object(expected)) return false;
    std::string_view raw;
    while (r.next_raw_key(raw)) {
      const auto count = parse_count_key(raw);
      if (!count) return r.fail("invalid count key `" + std::string(raw) + "`");
      V value{};
      if (!read_value(r, value)) return false;
      out.insert_or_assign(*count, std::move(value));
    }
    return !r.failed();
  }
  static void write(Writer& w, const std::map<std::uint64_t, V>& v) {
    w.begin_object();
    for (const auto& [k, value] : v) {
      w.key(std::to_string(k));
      write_value(w, value);
    }
    w.end_object();
  }
};

namespace detail {

template <std::size_t I, class R>
bool read_field(Reader& r, R& out) {
  constexpr const auto& f = std::get<I>(schema_of<R>.fields);
  auto& member = out.*(f.member);
  if constexpr (is_std_optional<std::remove_cvref_t<decltype(member)>>::value) {
    if (f.is_nullable() && r.peek() == Reader::Kind::null) {
      member.reset();
      return r.read_null();
    }
  }
  return read_value(r, member);
}

template <class R, std::size_t... I>
constexpr auto field_readers(std::index_sequence<I...>) {
  using Fn = bool (*)(Reader&, R&);
  return std::array<Fn, sizeof...(I)>{&read_field<I, R>...};
}

template <class S, std::size_t... I>
constexpr auto field_keys(const S& s, std::index_sequence<I...>) {
  return std::array<std::string_view, sizeof...(I)>{std::get<I>(s.fields).key...};
}

template <class S, std::size_t... I>
constexpr std::uint64_t optional_mask(const S& s, std::index_sequence<I...>) {
  return ((std::get<I>(s.fields).is_optional() ? std::uint64_t{1} << I : 0) | ... | 0);
}

template <class R, class M>
constexpr bool nullable_fits(const Field<R, M>& f) {
  return !f.is_nullable() || is_std_optional<M>::value;
}

}  // namespace detail

template <HasSchema R>
struct Codec<R> {
  static constexpr std::string_view expected = schema_of<R>.name;

  static bool read(Reader& r, R& out) {
    constexpr const auto& s = schema_of<R>;
    constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(s.fields)>>;
    using Seq = std::make_index_sequence<n>;
    static_assert(std::apply([](const auto&... f) { return (detail::nullable_fits(f) && ...); }, s.fields),
                  "a nullable field must be a std::optional");
    static constexpr auto readers = detail::field_readers<R>(Seq{});
    static constexpr auto keys = detail::field_keys(s, Seq{});
    constexpr std::uint64_t optional_fields = detail::optional_mask(s, Seq{});
    const std::string_view name = s.name;
    const auto length_failure = [&](std::size_t got) {
      return r.fail("invalid length " + std::to_string(got) + ", expected " + std::string(name) + " with " +
                    std::to_string(n) + " elements");
    };

    if (r.peek_is_array()) {
      if (!r.begin_array(name)) return false;
      std::size_t count = 0;
      while (r.next_element()) {
        if (count == n) return length_failure(count + 1);
        if (!readers[count](r, out)) return false;
        ++count;
      }
      if (r.failed()) return false;
      for (std::size_t i = count; i < n; ++i) {
        if (s.exact_array || !(optional_fields >> i & 1)) return length_failure(count);
      }
      return true;
    }

    if (!r.begin_object(name)) return false;
    std::uint64_t seen = 0;
    std::string_view key;
    while (r.next_key(key)) {
      std::size_t i = 0;
      while (i < n && keys[i] != key) ++i;
      if (i == n) {
        if (!r.skip_value()) return false;
        continue;
      }
      if (seen >> i & 1) return r.fail("duplicate field `" + std::string(key) + "`");
      seen |= std::uint64_t{1} << i;
      if (!readers[i](r, out)) return false;
    }
    if (r.failed()) return false;
    for (std::size_t i = 0; i < n; ++i) {
      if (!(seen >> i & 1) && !(optional_fields >> i & 1)) {
        return r.fail("missing field `" + std::string(keys[i]) + "`");
      }
    }
    return true;
  }

  static void write(Writer& w, const R& v) {
    constexpr const auto& s = schema_of<R>;
    w.begin_object();
    std::apply(
        [&](const auto&... f) {
          auto one = [&](const auto& field) {
            const auto& member = v.*(field.member);
            if constexpr (is_std_optional<std::remove_cvref_t<decltype(member)>>::value) {
              // None is written as null where null reads back as none, and left
              // out where only absence does.
              if (!member && !field.is_nullable()) return;
            }
            w.key(field.key);
            write_value(w, member);
          };
          (one(f), ...);
        },
        s.fields);
    w.end_object();
  }
};

// ----------------------------------------------------------------------------
// Whole documents.

// Reads one document holding a T and nothing but blanks after it.
template <class T>
Result<T, Error> read(std::string_view bytes) {
  Reader r(bytes);
  T value{};
  if (!read_value(r, value) || !r.finish()) return fail(r.take_error());
  return value;
}

// Compact JSON of a value (records: keys in field order).
template <class T>
std::string write(const T& value) {
  Writer w;
  write_value(w, value);
  return w.take();
}

}  // namespace vantorel::json
