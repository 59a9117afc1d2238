/*
 * Tests the schema-driven JSON reader and writer in records/json.h, using three small records.
 * Each json_schema lists a record's fields in order, with optional, nullable and exact-array
 * flags. json::read<T> then accepts either an object keyed by field name or an array in field
 * order, and json::write prints the object form back. The tests cover integer and string
 * strictness, UTF-8 and escapes, key rules, document-level whitespace, and very deep or large
 * inputs. They also cover error positions and messages, and a write-then-read round trip.
 */
#include "records/json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantorel::testrecords {

// Small records that exercise every kind of field the mechanism offers.
struct Item {
  std::string name;
  std::uint64_t count = 0;
  std::int64_t when = 0;
  std::string note = "none";
};

// The field order here is the order of the array form, as ["ab", 7, -5] below shows. note is the
// only optional field and keeps its default "none" when absent.
constexpr auto json_schema(json::Tag<Item>) {
  return json::record<Item>("struct Item", json::field("name", &Item::name), json::field("count", &Item::count),
                            json::field("when", &Item::when), json::field("note", &Item::note, json::optional));
}

struct Box {
  std::vector<Item> items;
  std::optional<std::map<std::uint64_t, std::uint64_t>> table;
  std::optional<Item> spare;
  std::vector<std::string> tags;
};

// table accepts absence or null. spare and tags accept absence only, so "spare":null is refused
// below.
constexpr auto json_schema(json::Tag<Box>) {
  return json::record<Box>("struct Box", json::field("items", &Box::items),
                           json::field("table", &Box::table, json::optional | json::nullable),
                           json::field("spare", &Box::spare, json::optional),
                           json::field("tags", &Box::tags, json::optional));
}

struct Pair {
  Item first;
  std::optional<Item> second;
};

// with_exact_array makes the array form hold every field, so an optional second must still appear
// there, if only as null.
constexpr auto json_schema(json::Tag<Pair>) {
  return json::record<Pair>("struct Pair", json::field("first", &Pair::first),
                            json::field("second", &Pair::second, json::optional | json::nullable))
      .with_exact_array();
}

}  // namespace vantorel::testrecords

namespace vantorel {
namespace {

using testrecords::Box;
using testrecords::Item;
using testrecords::Pair;

// A complete Item with the optional note left out.
const std::string item = R"({"name":"a","count":1,"when":-5})";

// Reads the document as a T: it must fail where `want` is none, else read as `want`.
template <class T>
void expect_read(const std::string& doc, const std::optional<T>& want) {
  // When want is none only the failure is checked, since there is no value to compare.
  auto got = json::read<T>(doc);
  EXPECT_EQ(got.ok(), want.has_value()) << doc;
  if (got.ok() && want) {
    EXPECT_EQ(*got, *want) << doc;
  }
}

TEST(JsonRecord, ReadsObjectAndArrayForms) {
  // Member order in the object does not matter, and blanks around the document are allowed.
  auto a = json::read<Item>(R"( {"when": -5, "count": 7, "name": "ab"} )");
  ASSERT_TRUE(a.ok()) << a.error().describe();
  EXPECT_EQ(a->name, "ab");
  EXPECT_EQ(a->count, 7u);
  EXPECT_EQ(a->when, -5);
  EXPECT_EQ(a->note, "none");  // absent optional keeps the record's default

  auto b = json::read<Item>(R"(["ab", 7, -5])");
  ASSERT_TRUE(b.ok()) << b.error().describe();
  EXPECT_EQ(b->name, "ab");
  EXPECT_EQ(b->note, "none");

  // An optional field may be given in the array form when it is in position, here the fourth
  // element.
  auto c = json::read<Item>(R"(["ab", 7, -5, "x"])");
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c->note, "x");

  EXPECT_FALSE(json::read<Item>(R"(["ab", 7])").ok());                 // required value missing
  EXPECT_FALSE(json::read<Item>(R"(["ab", 7, -5, "x", 1])").ok());     // one value too many
  EXPECT_FALSE(json::read<Item>(R"(["ab", 7, -5, null])").ok());       // null for a text

  // A record whose array form must hold every field.
  EXPECT_TRUE(json::read<Pair>(R"([["a",1,2], null])").ok());
  EXPECT_FALSE(json::read<Pair>(R"([["a",1,2]])").ok());
  // Its object form still takes absence and null as none.
  auto p = json::read<Pair>(R"({"first":["a",1,2]})");
  ASSERT_TRUE(p.ok());
  EXPECT_FALSE(p->second.has_value());
}

TEST(JsonRecord, KeysUnknownRepeatedMissingAndNull) {
  struct Case {
    std::string doc;
    bool ok;
  };
  const Case cases[] = {
      // Unknown keys are skipped whatever they hold, and may repeat.
      {R"({"x":{"y":[1,{"z":null}],"w":"\u00e9"},"name":"a","x":2,"count":1,"when":0})", true},
      // ...but they are still checked.
      {R"({"x":[1,],"name":"a","count":1,"when":0})", false},
      {R"({"x":"\q","name":"a","count":1,"when":0})", false},
      {R"({"x":01,"name":"a","count":1,"when":0})", false},
      // Keys compare after unescaping, and with their exact case.
      {R"({"n\u0061me":"a","count":1,"when":0})", true},
      {R"({"Name":"a","count":1,"when":0})", false},
      // A repeated key of the record fails, even with equal values.
      {R"({"name":"a","name":"a","count":1,"when":0})", false},
      {R"({"name":"a","n\u0061me":"b","count":1,"when":0})", false},
      // Missing required key.
      {R"({"name":"a","count":1})", false},
      // null only where the field is nullable.
      {R"({"name":null,"count":1,"when":0})", false},
      {R"({"name":"a","count":1,"when":0,"note":null})", false},
      {R"({"items":[],"table":null})", true},
      {R"({"items":[],"spare":null})", false},
      {R"({"items":null})", false},
      {R"({"items":[null]})", false},
      {R"({"items":[{"name":"a","count":1,"when":0}, {"name":"b","count":1}]})", false},
      // Wrong kinds.
      {R"({"items":{}})", false},
      {R"({"items":"[]"})", false},
      {R"({"items":[],"tags":[1]})", false},
      {R"("text")", false},
  };
  for (const auto& c : cases) {
    // Documents without an "items" key are read as Item, except "text", which is read as Box.
    const bool is_item = c.doc.find("\"items\"") == std::string::npos && c.doc != R"("text")";
    const bool ok = is_item ? json::read<Item>(c.doc).ok() : json::read<Box>(c.doc).ok();
    EXPECT_EQ(ok, c.ok) << c.doc;
  }
}

TEST(JsonRecord, Integers) {
  struct Case {
    std::string text;
    std::optional<std::uint64_t> u;
    std::optional<std::int64_t> i;
  };
  // Each text is read once as u64 and once as i64. Both accept only plain decimal integers within
  // range: 18446744073709551615 fits u64 only, and -9223372036854775808 fits i64 only. Negative
  // zero, leading zeros, fractions, exponents, a plus sign and quoted digits are refused.
  const Case cases[] = {
      {"0", 0, 0},
      {"500", 500, 500},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max(), std::nullopt},
      {"18446744073709551616", std::nullopt, std::nullopt},
      {"99999999999999999999999", std::nullopt, std::nullopt},
      {"9223372036854775807", 9223372036854775807u, std::numeric_limits<std::int64_t>::max()},
      {"9223372036854775808", 9223372036854775808u, std::nullopt},
      {"-9223372036854775808", std::nullopt, std::numeric_limits<std::int64_t>::min()},
      {"-9223372036854775809", std::nullopt, std::nullopt},
      {"-1", std::nullopt, -1},
      {"-0", std::nullopt, std::nullopt},
      {"500.0", std::nullopt, std::nullopt},
      {"5e2", std::nullopt, std::nullopt},
      {"1E0", std::nullopt, std::nullopt},
      {"01", std::nullopt, std::nullopt},
      {"-01", std::nullopt, std::nullopt},
      {"\"500\"", std::nullopt, std::nullopt},
      {"+1", std::nullopt, std::nullopt},
      {"1.", std::nullopt, std::nullopt},
      {".5", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"NaN", std::nullopt, std::nullopt},
      {"Infinity", std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    expect_read(c.text, c.u);
    expect_read(c.text, c.i);
  }
}

TEST(JsonRecord, Strings) {
  struct Case {
    std::string doc;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {R"("plain")", "plain"},
      {R"("\" \\ \/ \b \f \n \r \t")", "\" \\ / \b \f \n \r \t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\u0000")", std::string(1, '\0')},
      {"\"\xD0\x9F\xD1\x80\xD0\xB8\"", "\xD0\x9F\xD1\x80\xD0\xB8"},
      {"\"\xF4\x8F\xBF\xBF\"", "\xF4\x8F\xBF\xBF"},
      {"\"\x7F\"", "\x7F"},
      // Lone surrogates, bad escapes, raw controls.
      {R"("\ud83d")", std::nullopt},
      {R"("\ud83dx")", std::nullopt},
      {R"("\ud83d\u0041")", std::nullopt},
      {R"("\ude00")", std::nullopt},
      {R"("\x41")", std::nullopt},
      {R"("\u12")", std::nullopt},
      {R"("\u12g4")", std::nullopt},
      {R"("\U0041")", std::nullopt},
      {"\"a\tb\"", std::nullopt},
      {"\"a\nb\"", std::nullopt},
      {std::string("\"a\0b\"", 5), std::nullopt},
      // Invalid UTF-8: lone continuation, overlong, surrogate, above U+10FFFF, truncated.
      {"\"\x80\"", std::nullopt},
      {"\"\xC0\xAF\"", std::nullopt},
      {"\"\xE0\x80\xAF\"", std::nullopt},
      {"\"\xED\xA0\x80\"", std::nullopt},
      {"\"\xF4\x90\x80\x80\"", std::nullopt},
      {"\"\xF5\x80\x80\x80\"", std::nullopt},
      {"\"\xD0\"", std::nullopt},
      {"\"\xE2\x82\"", std::nullopt},
      {"\"\xFF\"", std::nullopt},
      // Unterminated and single quotes.
      {R"("abc)", std::nullopt},
      {R"('abc')", std::nullopt},
  };
  for (const auto& c : cases) expect_read(c.doc, c.value);
}

TEST(JsonRecord, DocumentLevelRules) {
  struct Case {
    std::string doc;
    bool ok;
  };
  // Only space, tab, CR and LF count as blanks before or after the single value.
  const Case cases[] = {
      {item, true},
      {item + "\n\n \t\r\n", true},
      {" \t\r\n" + item, true},
      {"\xEF\xBB\xBF" + item, false},  // byte-order mark
      {item + " {}", false},
      {item + "x", false},
      {item + ",", false},
      {item + std::string(1, '\0'), false},
      {"\f" + item, false},               // form feed is not a JSON blank
      {"\xC2\xA0" + item, false},         // nor is a no-break space
      {"", false},
      {"   ", false},
      {R"({"name":"a","count":1,"when":0,})", false},  // trailing comma
      {R"({"name":"a" "count":1,"when":0})", false},
      {R"({"name":"a","count":1,"when":0)", false},
      {R"({name:"a","count":1,"when":0})", false},
      {R"({"name":"a",/*c*/"count":1,"when":0})", false},
      {R"({'name':"a","count":1,"when":0})", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::read<Item>(c.doc).ok(), c.ok) << c.doc;
  }
}

TEST(JsonRecord, CountTable) {
  // A repeated table key keeps its last value, so "2" maps to 7. Keys are ordered numerically: 0,
  // 2, 3, 10.
  auto ok = json::read<Box>(R"({"items":[],"table":{"3": 20, "10": 1, "2": 0, "0": 4, "2": 7}})");
  ASSERT_TRUE(ok.ok()) << ok.error().describe();
  const std::map<std::uint64_t, std::uint64_t> want{{0, 4}, {2, 7}, {3, 20}, {10, 1}};
  EXPECT_EQ(*ok->table, want);
  EXPECT_TRUE(json::read<Box>(R"({"items":[],"table":{"18446744073709551615": 1}})").ok());

  // Besides malformed digits, the empty key, an escaped digit and 2^64 are refused as table keys.
  for (const char* key : {"02", "-1", "+2", " 2", "2 ", "2.0", "2e0", "a", "", "\\u0032", "18446744073709551616"}) {
    const std::string doc = std::string(R"({"items":[],"table":{")") + key + R"(": 1}})";
    EXPECT_FALSE(json::read<Box>(doc).ok()) << key;
  }
  EXPECT_FALSE(json::read<Box>(R"({"items":[],"table":{"2": -1}})").ok());
  EXPECT_FALSE(json::read<Box>(R"({"items":[],"table":{"2": null}})").ok());
  EXPECT_FALSE(json::read<Box>(R"({"items":[],"table":[]})").ok());
}

TEST(JsonRecord, HostileDocumentsFailCleanly) {
  // Under an unknown key any depth is skipped (and still syntax-checked); where
  // a record expects a field, a deep value fails. Neither may use the stack
  // in proportion to the depth (run under AddressSanitizer too).
  auto under_unknown_key = [](std::size_t depth, std::string_view inner) {
    std::string deep;
    // Even levels open "[" and odd levels open {"k":, so the nesting alternates arrays and
    // objects. The closing loop walks the levels in reverse with the same parity.
    for (std::size_t i = 0; i < depth; ++i) deep += i % 2 ? R"({"k":)" : "[";
    deep += inner;
    for (std::size_t i = depth; i-- > 0;) deep += i % 2 ? "}" : "]";
    return R"({"name":"a","count":1,"x":)" + deep + R"(,"when":0})";
  };
  for (const std::size_t depth : {200u, 100'000u}) {
    EXPECT_TRUE(json::read<Item>(under_unknown_key(depth, "1")).ok()) << depth;
    EXPECT_FALSE(json::read<Item>(under_unknown_key(depth, "01")).ok()) << depth;
    std::string unclosed = under_unknown_key(depth, "1");
    // The erase position is the last character of deep, the "]" of level 0, so the outermost array
    // is left unclosed.
    unclosed.erase(unclosed.size() - std::string_view(R"(],"when":0})").size(), 1);
    EXPECT_FALSE(json::read<Item>(unclosed).ok()) << depth;
  }
  for (const std::string& field : {std::string(R"({"items":)"), std::string(R"({"items":[],"spare":)"),
                                   std::string(R"({"items":[],"table":)")}) {
    // Box expects an array of Item objects here, so the first nested array already fails, at
    // whatever depth follows.
    const std::string deep = field + std::string(100'000, '[') + std::string(100'000, ']') + "}";
    EXPECT_FALSE(json::read<Box>(deep).ok()) << field;
  }
  // One MiB of unclosed brackets, and then of "{", where a key is needed after each opening brace.
  EXPECT_FALSE(json::read<Item>(std::string(1 << 20, '[')).ok());
  EXPECT_FALSE(json::read<Item>(R"({"x":)" + std::string(1 << 20, '{')).ok());

  // Megabytes of blanks around a record are still only blanks.
  const std::string blanks(4 << 20, ' ');
  EXPECT_TRUE(json::read<Item>(blanks + item + blanks).ok());
  EXPECT_FALSE(json::read<Item>(blanks + item + blanks + "0").ok());

  // A huge number and a long string where an integer is expected.
  EXPECT_FALSE(json::read<Item>(R"({"name":"a","when":0,"count":)" + std::string(100000, '9') + "}").ok());
  EXPECT_FALSE(json::read<Item>(R"({"name":"a","when":0,"count":")" + std::string(100000, '9') + "\"}").ok());
}

TEST(JsonRecord, FailureSaysWhatAndWhere) {
  auto r = json::read<Box>("{\"items\": [\n  {\"name\": \"a\", \"count\": 1.5, \"when\": 0}\n]}");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().line, 2u);
  EXPECT_EQ(r.error().column, 26u);
  EXPECT_NE(r.error().message.find("expected u64"), std::string::npos) << r.error().message;
  // describe appends the position to the message in this fixed form.
  EXPECT_EQ(r.error().describe(), r.error().message + " at line 2 column 26");

  auto wrong = json::read<Box>(R"({"items":[7]})");
  ASSERT_FALSE(wrong.ok());
  EXPECT_NE(wrong.error().message.find("expected struct Item"), std::string::npos) << wrong.error().message;

  auto missing = json::read<Item>(R"({"name":"a","count":1})");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("`when`"), std::string::npos) << missing.error().message;
}

TEST(JsonWriter, CompactEscapedAndReadsBack) {
  EXPECT_EQ(json::write(std::string("q\" b\\ \b\t\n\f\r \x01\x1f\x7f \xD0\x96 /")),
            R"("q\" b\\ \b\t\n\f\r \u0001\u001f)" "\x7f \xD0\x96 /\"");

  Box box;
  box.items.push_back(Item{"a\"\n", 18446744073709551615u, std::numeric_limits<std::int64_t>::min(), "x"});
  box.table = std::map<std::uint64_t, std::uint64_t>{{2, 0}, {10, 20}};
  box.tags = {"t"};
  // Fields appear in schema order. The absent optional spare is left out, while the note, equal to
  // the default here, is still written.
  const std::string text = json::write(box);
  EXPECT_EQ(text,
            R"({"items":[{"name":"a\"\n","count":18446744073709551615,"when":-9223372036854775808,"note":"x"}],)"
            R"("table":{"2":0,"10":20},"tags":["t"]})");
  auto back = json::read<Box>(text);
  ASSERT_TRUE(back.ok()) << back.error().describe();
  // Writing what was read back gives the same text again.
  EXPECT_EQ(json::write(*back), text);

  // An absent nullable member is written as null, so it reads back as none.
  Pair pair{Item{"b", 1, 2, "none"}, std::nullopt};
  EXPECT_EQ(json::write(pair), R"({"first":{"name":"b","count":1,"when":2,"note":"none"},"second":null})");

  // The Writer adds commas and colons itself. The caller pairs each begin with its end and puts a
  // key before each member value.
  json::Writer w;
  w.begin_object();
  w.key("mode");
  w.string("shipping");
  w.key("n");
  w.integer(-3);
  w.key("list");
  w.begin_array();
  w.unsigned_integer(1);
  w.null();
  w.boolean(true);
  w.end_array();
  w.end_object();
  EXPECT_EQ(w.text(), R"({"mode":"shipping","n":-3,"list":[1,null,true]})");
}

}  // namespace
}  // namespace vantorel
