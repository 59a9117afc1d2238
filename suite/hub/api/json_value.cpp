/*
 * Reads JSON into a JsonValue that keeps only the top-level kind and, for an object, each member's
 * kind, text and truth value; it also writes POST bodies. JsonValueReader drives one json::Reader:
 * document() reads the top value with members kept, read() branches on the next token's kind, and
 * read_members() reads each member with members dropped, so deeper values are skipped rather than
 * stored. write_body walks the map in key order through a json::Writer.
 */
#include "api/json_value.h"

#include "records/json.h"

namespace vantorel {

class JsonValueReader {
 public:
  explicit JsonValueReader(std::string_view bytes) : r_(bytes) {}

  std::optional<JsonValue> document() {
    JsonValue value;
    // The reader's finish() must also succeed, so a value is returned only when the whole input
    // was read.
    if (!read(value, /*keep_members=*/true) || !r_.finish()) return std::nullopt;
    return value;
  }

 private:
  bool read(JsonValue& out, bool keep_members) {
    using K = json::Reader::Kind;
    switch (r_.peek()) {
      case K::null:
        out.kind_ = JsonValue::Kind::null;
        return r_.read_null();
      case K::boolean:
        out.kind_ = JsonValue::Kind::boolean;
        return r_.read_bool(out.boolean_);
      case K::string:
        out.kind_ = JsonValue::Kind::string;
        return r_.read_string(out.text_);
      // Numbers and arrays keep only their kind; their contents are stepped over.
      case K::number:
        out.kind_ = JsonValue::Kind::number;
        return r_.skip_value();
      case K::array:
        out.kind_ = JsonValue::Kind::array;
        return r_.skip_value();
      case K::object:
        out.kind_ = JsonValue::Kind::object;
        if (!keep_members) return r_.skip_value();
        return read_members(out);
      default:
        // Lets the reader record the failure at this position.
        return r_.skip_value() && false;
    }
  }

  bool read_members(JsonValue& out) {
    if (!r_.begin_object("a map")) return false;
    std::string_view key;
    while (r_.next_key(key)) {
      std::pair<std::string, JsonValue> member{std::string(key), JsonValue{}};
      // Members are read with keep_members false, so an object inside a member is skipped whole
      // and stays without members.
      if (!read(member.second, /*keep_members=*/false)) return false;
      out.members_.push_back(std::move(member));
    }
    // next_key() returning false ends both a finished object and a failed read; failed() tells
    // them apart.
    return !r_.failed();
  }

  json::Reader r_;
};

std::optional<JsonValue> JsonValue::parse(std::string_view bytes) { return JsonValueReader(bytes).document(); }

const JsonValue* JsonValue::member(std::string_view key) const {
  if (kind_ != Kind::object) return nullptr;
  // Searching from the back makes the last of repeated keys win, e.g. {"a":1,"a":true} yields the
  // boolean.
  for (auto it = members_.rbegin(); it != members_.rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

std::string write_body(const JsonBody& body) {
  json::Writer w;
  w.begin_object();
  // std::map orders std::string keys by their bytes (char_traits compares as
  // unsigned char), which is the order the service expects.
  for (const auto& [key, value] : body) {
    w.key(key);
    std::visit(
        [&w](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::string>) {
            w.string(v);
          } else if constexpr (std::is_same_v<V, std::uint64_t>) {
            w.unsigned_integer(v);
          } else {
            w.begin_array();
            for (const auto& s : v) w.string(s);
            w.end_array();
          }
        },
        value);
  }
  w.end_object();
  return w.take();
}

}  // namespace vantorel
