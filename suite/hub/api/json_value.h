#pragma once
// The loose JSON of the service's confirmation answers ({"accepted":true},
// {"reset":true}, {"logged_out":true}, {"error":"price_changed"}) and the bodies
// of the hub's POST requests.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vantorel {

// One JSON document, checked whole under the strict reading rules, of which the
// hub keeps only what it looks at: the kind of the top-level value and, for an
// object, its members' kinds with their texts and truth values. Values nested
// deeper are checked but not kept.
class JsonValue {
 public:
  enum class Kind { null, boolean, number, string, array, object };

  // Reads one whole document from raw bytes; false when it is not strict JSON.
  static std::optional<JsonValue> parse(std::string_view bytes);

  Kind kind() const { return kind_; }
  bool is_true() const { return kind_ == Kind::boolean && boolean_; }
  // The text of a string value.
  const std::string* text() const { return kind_ == Kind::string ? &text_ : nullptr; }
  // A member of an object (the last one when the key repeats); none for any
  // other kind or a missing key.
  const JsonValue* member(std::string_view key) const;

 private:
  Kind kind_ = Kind::null;
  bool boolean_ = false;
  std::string text_;
  std::vector<std::pair<std::string, JsonValue>> members_;

  friend class JsonValueReader;
};

// A POST body: an object with text keys, written compactly with its keys in
// ascending byte order whatever order they were added in.
using JsonBodyValue = std::variant<std::string, std::uint64_t, std::vector<std::string>>;
using JsonBody = std::map<std::string, JsonBodyValue, std::less<>>;

std::string write_body(const JsonBody& body);

}  // namespace vantorel
