/*
 * Tests read_catalog and the smaller readers in records/catalog.h. A catalog is a products array
 * plus a required bundle product, with an optional discount table and an optional offers array.
 * catalog_with builds one product from raw members, so each case varies just those members. The
 * tests cover the object and array forms, discount-table keys, the preset mode, which is written
 * either as a string or as a one-key object, and whole-document rules. They also check error
 * messages that name the missing key or expected record.
 */
#include "records/catalog.h"

#include <gtest/gtest.h>

#include <string>

namespace vantorel {
namespace {

// A catalog document with one product whose members are given raw, and
// optional extra members of the catalog.
std::string catalog_with(const std::string& product_members, const std::string& catalog_members = "") {
  // catalog_members is pasted just before the final brace, so callers start it with a comma.
  return R"({"products":[{)" + product_members + R"(}],"bundle":{"id":"all","name":"Все","price":900})" +
         catalog_members + "}";
}

const std::string plain = R"("id":"paint","name":"Paint","price":500)";

TEST(CatalogRecord, ProductFields) {
  auto c = read_catalog(catalog_with(plain));
  ASSERT_TRUE(c.ok()) << c.error().describe();
  ASSERT_EQ(c->products.size(), 1u);
  // An absent description reads as an empty string.
  EXPECT_EQ(c->products[0], (Product{"paint", "Paint", 500, ""}));
  EXPECT_EQ(c->bundle, (Product{"all", "Все", 900, ""}));
  EXPECT_FALSE(c->discounts.has_value());
  EXPECT_TRUE(c->offers.empty());

  struct Case {
    std::string members;
    bool ok;
  };
  // A description may be absent but not null, and unknown members of any shape are skipped. price
  // takes any u64 up to 18446744073709551615 but no fraction, exponent, sign or quoted digits. A
  // repeated, missing or null id fails.
  const Case cases[] = {
      {plain + R"(,"description":"d")", true},
      {plain + R"(,"description":null)", false},
      {plain + R"(,"accent":"#c2410c","category":"Графика","extra":{"a":[1,2]})", true},
      {R"("id":"paint","name":"Paint","price":18446744073709551615)", true},
      {R"("id":"paint","name":"Paint","price":18446744073709551616)", false},
      {R"("id":"paint","name":"Paint","price":500.0)", false},
      {R"("id":"paint","name":"Paint","price":5e2)", false},
      {R"("id":"paint","name":"Paint","price":-1)", false},
      {R"("id":"paint","name":"Paint","price":"500")", false},
      {R"("id":"paint","id":"paint","name":"Paint","price":500)", false},
      {R"("name":"Paint","price":500)", false},
      {R"("id":null,"name":"Paint","price":500)", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_catalog(catalog_with(c.members)).ok(), c.ok) << c.members;
  }
  // The array form of a product, with and without the optional description.
  EXPECT_TRUE(read_catalog(R"({"products":[["paint","Paint",500]],"bundle":["all","Все",900,"x"]})").ok());
}

TEST(CatalogRecord, DiscountTable) {
  // Keys are decimal texts stored as numbers, so 10 sorts after 3 here, although "10" would sort
  // before "2" as text.
  auto c = read_catalog(catalog_with(plain, R"(,"discounts":{"3": 20, "2": 0, "10": 5})"));
  ASSERT_TRUE(c.ok()) << c.error().describe();
  ASSERT_TRUE(c->discounts.has_value());
  std::vector<std::pair<std::uint64_t, std::uint64_t>> entries(c->discounts->begin(), c->discounts->end());
  EXPECT_EQ(entries, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{2, 0}, {3, 20}, {10, 5}}));

  // Inside the table a repeated key is not an error; the last value wins.
  auto repeated = read_catalog(catalog_with(plain, R"(,"discounts":{"2": 5, "2": 7})"));
  ASSERT_TRUE(repeated.ok());
  EXPECT_EQ(repeated->discounts->at(2), 7u);

  auto null_table = read_catalog(catalog_with(plain, R"(,"discounts":null)"));
  ASSERT_TRUE(null_table.ok());
  EXPECT_FALSE(null_table->discounts.has_value());

  // Keys must be plain decimal digits with no leading zero, sign, blank, fraction or escape.
  // Values must be integers, and the table must be an object.
  for (const char* bad : {R"({"02": 1})", R"({"-1": 1})", R"({"+2": 1})", R"({" 2": 1})", R"({"2 ": 1})",
                          R"({"2.0": 1})", R"({"x": 1})", R"({"\u0032": 1})", R"({"2": 1.5})", R"({"2": "1"})",
                          R"([])"}) {
    EXPECT_FALSE(read_catalog(catalog_with(plain, std::string(R"(,"discounts":)") + bad)).ok()) << bad;
  }
}

TEST(CatalogRecord, OffersAndModes) {
  // Left open after "mode":, so each case appends a mode value and the closing brace.
  const std::string offer = R"({"name":"Фото","products":["photo","develop"],"price":1200,"value":10,"mode":)";
  struct Case {
    std::string mode;
    std::optional<PresetMode> read;
  };
  const Case cases[] = {
      {R"("percent")", PresetMode::percent},
      {R"("price")", PresetMode::price},
      {R"({"price": null})", PresetMode::price},
      {R"({"percent":null})", PresetMode::percent},
      {R"({"pr\u0069ce":null})", PresetMode::price},
      {R"("Price")", std::nullopt},
      {R"("PERCENT")", std::nullopt},
      {R"("")", std::nullopt},
      {R"({"price": 0})", std::nullopt},
      {R"({"price": null, "percent": null})", std::nullopt},
      {R"({"price": null, "x": 1})", std::nullopt},
      {R"({})", std::nullopt},
      {R"({"other": null})", std::nullopt},
      {R"(1)", std::nullopt},
      {R"(null)", std::nullopt},
      {R"(["price"])", std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = read_catalog(catalog_with(plain, R"(,"offers":[)" + offer + c.mode + "}]"));
    ASSERT_EQ(r.ok(), c.read.has_value()) << c.mode;
    if (r.ok()) {
      EXPECT_EQ(r->offers.at(0).mode, *c.read) << c.mode;
      EXPECT_EQ(r->offers.at(0).products, (std::vector<std::string>{"photo", "develop"}));
    }
  }
  // A number where a mode is expected fails, and the message mentions a variant identifier.
  auto bad_mode = read_catalog(catalog_with(plain, R"(,"offers":[)" + offer + "7}]"));
  ASSERT_FALSE(bad_mode.ok());
  EXPECT_NE(bad_mode.error().message.find("variant identifier"), std::string::npos);

  // offers may be absent but not null.
  EXPECT_FALSE(read_catalog(catalog_with(plain, R"(,"offers":null)")).ok());
  // One bad offer among good ones fails the whole catalog.
  EXPECT_FALSE(read_catalog(catalog_with(plain, R"(,"offers":[)" + offer + R"("price"},)" + offer + "}]")).ok());
}

TEST(CatalogRecord, WholeDocument) {
  const std::string doc = catalog_with(plain, R"(,"discounts":{"2":0},"offers":[])");
  // Only trailing whitespace may follow the document. A second value, a semicolon, a byte-order
  // mark or the invalid UTF-8 pair \xC3\x28 all fail.
  EXPECT_TRUE(read_catalog(doc + "\n\n").ok());
  EXPECT_FALSE(read_catalog(doc + "\n{}").ok());
  EXPECT_FALSE(read_catalog(doc + ";").ok());
  EXPECT_FALSE(read_catalog("\xEF\xBB\xBF" + doc).ok());
  EXPECT_FALSE(read_catalog(catalog_with(R"("id":"pa)" "\xC3\x28" R"(nt","name":"Paint","price":500)")).ok());

  // The array form of the whole catalog reads like the object form.
  auto object = read_catalog(doc);
  // The array form lists products, bundle, discounts and offers in that order, and reads to the
  // same Catalog.
  auto array = read_catalog(R"([[{"id":"paint","name":"Paint","price":500}],{"id":"all","name":"Все","price":900},)"
                            R"({"2":0},[]])");
  ASSERT_TRUE(object.ok());
  ASSERT_TRUE(array.ok()) << array.error().describe();
  EXPECT_EQ(*object, *array);
  // Two elements suffice, because discounts and offers are optional. One element lacks the bundle,
  // and five are one too many.
  EXPECT_TRUE(read_catalog(R"([[],{"id":"all","name":"Все","price":900}])").ok());
  EXPECT_FALSE(read_catalog(R"([[]])").ok());
  EXPECT_FALSE(read_catalog(R"([[],{"id":"all","name":"Все","price":900},null,[],1])").ok());

  auto missing = read_catalog(R"({"products":[]})");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("bundle"), std::string::npos);
  auto wrong = read_catalog(R"({"products":[],"bundle":1})");
  ASSERT_FALSE(wrong.ok());
  EXPECT_NE(wrong.error().message.find("struct Product"), std::string::npos);
  auto not_catalog = read_catalog("true");
  ASSERT_FALSE(not_catalog.ok());
  EXPECT_NE(not_catalog.error().message.find("struct Catalog"), std::string::npos);
}

TEST(CatalogRecord, ConfigAndSingleRecords) {
  // A trailing newline after the config is allowed, and the origin key is required.
  auto config = read_config(R"({"origin":"https://hub.vantorel.test"})" "\n");
  ASSERT_TRUE(config.ok());
  EXPECT_EQ(config->origin, "https://hub.vantorel.test");
  EXPECT_FALSE(read_config("{}").ok());
  EXPECT_NE(read_config("[]").error().message.find("struct Config"), std::string::npos);

  EXPECT_TRUE(read_product(R"({"id":"a","name":"b","price":1})").ok());
  auto preset = read_preset(R"({"name":"n","products":[],"price":1,"mode":"price","value":1})");
  ASSERT_TRUE(preset.ok());
  EXPECT_EQ(preset->mode, PresetMode::price);
  EXPECT_NE(read_preset("1").error().message.find("struct Preset"), std::string::npos);
}

}  // namespace
}  // namespace vantorel
