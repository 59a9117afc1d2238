#pragma once
// The price list: programs, the whole-suite bundle, quantity discounts and
// ready-made offers, plus the built-in client configuration.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "records/json.h"

namespace vantorel {

// The whole-suite bundle's id, in the catalog, subscriptions and orders.
inline constexpr std::string_view bundle_id = "all";

// One program of the suite, or the whole-suite bundle (id bundle_id).
struct Product {
  std::string id;
  std::string name;
  std::uint64_t price = 0;  // monthly, whole roubles
  std::string description;
  friend bool operator==(const Product&, const Product&) = default;
};

// How a ready-made offer's value reads.
enum class PresetMode {
  percent,  // a discount percent off the sum of the set's single prices
  price,    // the offer's own price in roubles
};

// A mode is the text "percent" or "price" (exact case), or an object with one of
// these names as its only key and null as its value.
template <>
struct json::Codec<PresetMode> {
  static constexpr std::string_view expected = "variant identifier";
  static bool read(Reader& r, PresetMode& out);
  static void write(Writer& w, PresetMode v);
};

// A ready-made offer: a named set of programs at one price.
struct Preset {
  std::string name;
  std::vector<std::string> products;
  std::uint64_t price = 0;
  PresetMode mode = PresetMode::percent;
  std::uint64_t value = 0;
  friend bool operator==(const Preset&, const Preset&) = default;
};

// Number of programs chosen together -> discount percent, ordered by count.
using DiscountTable = std::map<std::uint64_t, std::uint64_t>;

struct Catalog {
  std::vector<Product> products;
  Product bundle;
  std::optional<DiscountTable> discounts;
  std::vector<Preset> offers;
  friend bool operator==(const Catalog&, const Catalog&) = default;
};

// The built-in client configuration.
struct Config {
  std::string origin;
};

constexpr auto json_schema(json::Tag<Product>) {
  return json::record<Product>("struct Product", json::field("id", &Product::id),
                               json::field("name", &Product::name), json::field("price", &Product::price),
                               json::field("description", &Product::description, json::optional));
}

constexpr auto json_schema(json::Tag<Preset>) {
  return json::record<Preset>("struct Preset", json::field("name", &Preset::name),
                              json::field("products", &Preset::products), json::field("price", &Preset::price),
                              json::field("mode", &Preset::mode), json::field("value", &Preset::value));
}

constexpr auto json_schema(json::Tag<Catalog>) {
  return json::record<Catalog>("struct Catalog", json::field("products", &Catalog::products),
                               json::field("bundle", &Catalog::bundle),
                               json::field("discounts", &Catalog::discounts, json::optional | json::nullable),
                               json::field("offers", &Catalog::offers, json::optional));
}

constexpr auto json_schema(json::Tag<Config>) {
  return json::record<Config>("struct Config", json::field("origin", &Config::origin));
}

// Whole documents (the record and nothing but blanks after it).
Result<Product, json::Error> read_product(std::string_view bytes);
Result<Preset, json::Error> read_preset(std::string_view bytes);
Result<Catalog, json::Error> read_catalog(std::string_view bytes);
Result<Config, json::Error> read_config(std::string_view text);

}  // namespace vantorel
