/*
 * Checks the built-in catalog against the program table, and checks how merge_remote_catalog folds
 * a service catalog into it. A merge keeps the built-in ids, order, names and descriptions. It
 * takes the prices, the bundle price, the discount table and the offers from the remote copy. If
 * any rule fails, it refuses the whole copy with messages::bad_service_data. Each test starts from
 * service_catalog(), changes one thing, and compares the merged result with builtin() or with
 * quote_selection on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "records/builtin_catalog.h"
#include "records/messages.h"
#include "records/pricing.h"
#include "records/program_table.h"

namespace vantorel {
namespace {

// Records a non-fatal failure when the built-in text does not load, then returns an empty Catalog
// so the calling test goes on to report its own mismatches.
Catalog builtin() {
  auto c = builtin_catalog();
  EXPECT_TRUE(c.ok());
  return c.ok() ? *c : Catalog{};
}

// What a well-behaved service sends: its own names, new prices, the table.
Catalog service_catalog() {
  // Every display field and price differs from the built-in one, so a merged result shows field by
  // field which side it came from; ids, order, discounts and the empty offer list stay as built
  // in.
  Catalog c = builtin();
  for (auto& p : c.products) {
    p.name = "Service " + p.name;
    p.description = "service text";
    // Each price rises by 10, which TakesPricesKeepsEverythingElse expects back as base price +
    // 10.
    p.price += 10;
  }
  c.bundle.name = "Service bundle";
  c.bundle.price = 6000;
  return c;
}

// Arguments follow Preset's member order: name, program ids, stored price, mode, then the mode's
// value (a percent or a price).
Preset offer(std::string name, std::vector<std::string> ids, std::uint64_t price, PresetMode mode,
             std::uint64_t value) {
  return Preset{std::move(name), std::move(ids), price, mode, value};
}

TEST(BuiltinCatalog, FollowsTheProgramTable) {
  const Catalog c = builtin();
  // There must be one product per program table row, in the same position, with unique ids and
  // prices in 1..max_catalog_price.
  ASSERT_EQ(c.products.size(), program_table.size());
  std::uint64_t sum = 0;
  std::set<std::string> ids;
  for (std::size_t i = 0; i < program_table.size(); ++i) {
    EXPECT_EQ(c.products[i].id, program_table[i].id);
    EXPECT_EQ(c.products[i].name, program_table[i].name);
    EXPECT_EQ(c.products[i].price, program_table[i].price);
    EXPECT_EQ(c.products[i].description, program_table[i].description);
    EXPECT_GE(c.products[i].price, 1u);
    EXPECT_LE(c.products[i].price, max_catalog_price);
    ids.insert(c.products[i].id);
    sum += c.products[i].price;
  }
  EXPECT_EQ(ids.size(), program_table.size());
  EXPECT_EQ(c.bundle.id, "all");
  EXPECT_TRUE(c.bundle.description.empty());
  EXPECT_GE(c.bundle.price, 1u);
  // The bundle must cost less than buying every program singly.
  EXPECT_LT(c.bundle.price, sum);
  EXPECT_EQ(c.discounts, (DiscountTable{{2, 0}, {3, 20}}));
  EXPECT_TRUE(c.offers.empty());

  // The text itself: members in their order, accents and categories present.
  const std::string_view text = builtin_catalog_text();
  // The order checks rely on each key appearing once in the text; the offers member must be absent
  // altogether.
  EXPECT_LT(text.find("\"discounts\""), text.find("\"products\""));
  EXPECT_LT(text.find("\"products\""), text.find("\"bundle\""));
  EXPECT_NE(text.find(R"("accent": "#c2410c", "category": "Графика")"), std::string_view::npos);
  EXPECT_EQ(text.find("offers"), std::string_view::npos);
}

TEST(MergeCatalog, TakesPricesKeepsEverythingElse) {
  Catalog remote = service_catalog();
  // Reversing shows that the merge matches products by id, not by position.
  std::reverse(remote.products.begin(), remote.products.end());
  remote.discounts = DiscountTable{{2, 5}, {3, 10}, {4, 15}};
  auto merged = merge_remote_catalog(remote);
  ASSERT_TRUE(merged.ok()) << merged.error();
  const Catalog base = builtin();
  ASSERT_EQ(merged->products.size(), base.products.size());
  for (std::size_t i = 0; i < base.products.size(); ++i) {
    EXPECT_EQ(merged->products[i].id, base.products[i].id);  // built-in order
    EXPECT_EQ(merged->products[i].name, base.products[i].name);
    EXPECT_EQ(merged->products[i].description, base.products[i].description);
    EXPECT_EQ(merged->products[i].price, base.products[i].price + 10);
  }
  // The bundle keeps its built-in name and empty description but takes the service price.
  EXPECT_EQ(merged->bundle, (Product{"all", base.bundle.name, 6000, ""}));
  EXPECT_EQ(merged->discounts, remote.discounts);

  // Without a table the merged catalog has none: single programs only.
  remote.discounts.reset();
  merged = merge_remote_catalog(remote);
  ASSERT_TRUE(merged.ok());
  EXPECT_FALSE(merged->discounts.has_value());
  EXPECT_EQ(max_discount_tier(*merged), 1u);
}

TEST(MergeCatalog, RefusesDoubtfulCopies) {
  using Change = std::function<void(Catalog&)>;
  struct Case {
    const char* what;
    Change change;
    bool ok;
  };
  // Prices and the bundle price are accepted from 1 through 10,000,000 inclusive. A percent of 99
  // passes, while 100 fails even at a tier far beyond the product count. Offers are refused when
  // there is no discount table.
  const Case cases[] = {
      {"bundle id", [](Catalog& c) { c.bundle.id = "All"; }, false},
      {"bundle id empty", [](Catalog& c) { c.bundle.id = ""; }, false},
      {"one program fewer", [](Catalog& c) { c.products.pop_back(); }, false},
      {"one program more", [](Catalog& c) { c.products.push_back(c.products[0]); }, false},
      {"unknown id", [](Catalog& c) { c.products[3].id = "other"; }, false},
      {"id twice", [](Catalog& c) { c.products[3] = c.products[4]; }, false},
      {"price 0", [](Catalog& c) { c.products[2].price = 0; }, false},
      {"price too high", [](Catalog& c) { c.products[2].price = 10'000'001; }, false},
      {"price 1", [](Catalog& c) { c.products[2].price = 1; }, true},
      {"price max", [](Catalog& c) { c.products[2].price = 10'000'000; }, true},
      {"bundle 0", [](Catalog& c) { c.bundle.price = 0; }, false},
      {"bundle too high", [](Catalog& c) { c.bundle.price = 10'000'001; }, false},
      {"bundle max", [](Catalog& c) { c.bundle.price = 10'000'000; }, true},
      {"percent 99", [](Catalog& c) { c.discounts = DiscountTable{{2, 99}}; }, true},
      {"percent 100", [](Catalog& c) { c.discounts = DiscountTable{{2, 100}}; }, false},
      {"percent 100 far away", [](Catalog& c) { c.discounts = DiscountTable{{2, 0}, {40, 100}}; }, false},
      {"no table, no offers", [](Catalog& c) { c.discounts.reset(); }, true},
      {"no table, an offer",
       [](Catalog& c) {
         c.discounts.reset();
         c.offers = {offer("Пара", {"paint", "photo"}, 1580, PresetMode::price, 1580)};
       },
       false},
  };
  // Each case starts from a fresh service catalog so that one change never leaks into the next.
  for (const auto& c : cases) {
    Catalog remote = service_catalog();
    c.change(remote);
    auto merged = merge_remote_catalog(remote);
    EXPECT_EQ(merged.ok(), c.ok) << c.what;
    if (!merged.ok()) {
      // Every refusal reports the same message, whatever its cause.
      EXPECT_EQ(merged.error(), messages::bad_service_data) << c.what;
    }
  }
}

TEST(MergeCatalog, WorkedOfferExample) {
  // Three programs at 400, 500 and 600 with {"2": 0, "3": 20}: the tier price is 1200.
  Catalog remote = service_catalog();
  for (auto& p : remote.products) {
    if (p.id == "paint") p.price = 400;
    if (p.id == "photo") p.price = 500;
    if (p.id == "sound") p.price = 600;
  }
  remote.discounts = DiscountTable{{2, 0}, {3, 20}};
  // The ids are sent out of order; the stored offer holds them sorted.
  const std::vector<std::string> ids{"sound", "paint", "photo"};
  struct Case {
    PresetMode mode;
    std::uint64_t value, price;
    bool ok;
  };
  // The required price is the lower of the tier price and the price the mode gives, and the sent
  // price must equal it exactly. The sum is 1500. Percent 25 gives (75 × 1500 + 50) / 100 = 1125.
  // Percent 10 gives 1350, which is above the 1200 tier price, so 1200 is required. Price mode
  // 1300 also requires 1200, while 1000 requires 1000. Percent 99 gives 15. A value of 0 or a
  // percent of 100 is refused.
  const Case cases[] = {
      {PresetMode::percent, 25, 1125, true},  {PresetMode::percent, 25, 1200, false},
      {PresetMode::percent, 10, 1200, true},  {PresetMode::price, 1300, 1200, true},
      {PresetMode::price, 1300, 1300, false}, {PresetMode::price, 1000, 1000, true},
      {PresetMode::price, 1000, 1200, false}, {PresetMode::price, 0, 0, false},
      {PresetMode::percent, 99, 15, true},    {PresetMode::percent, 100, 1, false},
      // Below the required price is refused as firmly as above it.
      {PresetMode::percent, 25, 1124, false}, {PresetMode::price, 1300, 1199, false},
      {PresetMode::price, 1000, 999, false},
  };
  for (const auto& c : cases) {
    remote.offers = {offer("Тройка", ids, c.price, c.mode, c.value)};
    auto merged = merge_remote_catalog(remote);
    ASSERT_EQ(merged.ok(), c.ok) << c.value << " priced " << c.price;
    if (!merged.ok()) continue;
    ASSERT_EQ(merged->offers.size(), 1u);
    // Stored sorted, with its price, mode, value and name as sent.
    EXPECT_EQ(merged->offers[0], offer("Тройка", {"paint", "photo", "sound"}, c.price, c.mode, c.value));
    // Quoting exactly the offer's set finds the offer and charges its stored price.
    auto quote = quote_selection(*merged, {"paint", "photo", "sound"});
    ASSERT_TRUE(quote);
    EXPECT_EQ(quote->price, c.price);
    EXPECT_EQ(quote->offer_name, "Тройка");
  }
}

TEST(MergeCatalog, OfferRules) {
  // The default ids are out of order, so the sorted stored list shows that the merge sorts them.
  auto pair = [](std::string name, std::vector<std::string> ids = {"photo", "paint"}) {
    // paint + photo at the service prices (700 + 900), 0 % for two.
    return offer(std::move(name), std::move(ids), 1600, PresetMode::price, 1600);
  };
  // 64 two-byte letters make 128 bytes, so the 64 limit counts characters, not bytes.
  std::string cyrillic64;
  for (int i = 0; i < 64; ++i) cyrillic64 += "ф";
  struct Case {
    const char* what;
    std::vector<Preset> offers;
    bool ok;
  };
  // A name needs 1 to 64 characters, must not be blanks only, and must have no control characters
  // inside; leading and trailing blanks are kept as sent. An offer needs two or more distinct
  // known program ids, no bundle id, and no set already offered in any order. It may hold no more
  // programs than the table's highest usable tier, which is 3 for the built-in table.
  const std::vector<Case> cases = {
      {"plain", {pair("Пара")}, true},
      {"64 Cyrillic letters", {pair(cyrillic64)}, true},
      {"65 characters", {pair(cyrillic64 + "a")}, false},
      {"empty name", {pair("")}, false},
      {"blanks only", {pair(" \t\xE3\x80\x80\xC2\xA0")}, false},
      {"blanks around", {pair("  Пара  ")}, true},
      {"tab inside", {pair("Па\tра")}, false},
      {"line feed inside", {pair("Па\nра")}, false},
      {"U+0085 inside", {pair("Па\xC2\x85ра")}, false},
      {"DEL inside", {pair("Па\x7Fра")}, false},
      {"id repeated", {pair("Пара", {"paint", "paint"})}, false},
      {"one program", {offer("Один", {"paint"}, 700, PresetMode::price, 700)}, false},
      {"unknown id", {pair("Пара", {"paint", "nope"})}, false},
      {"bundle id", {pair("Пара", {"paint", "all"})}, false},
      {"same set twice", {pair("Пара"), pair("Снова", {"paint", "photo"})}, false},
      {"four programs (tier 3)",
       {offer("Четыре", {"paint", "photo", "sound", "vector"}, 1, PresetMode::price, 1)},
       false},
  };
  for (const auto& c : cases) {
    Catalog remote = service_catalog();
    remote.offers = c.offers;
    auto merged = merge_remote_catalog(remote);
    EXPECT_EQ(merged.ok(), c.ok) << c.what;
    if (merged.ok()) {
      // Only the first offer is checked, and every accepted case has one.
      EXPECT_EQ(merged->offers[0].products, (std::vector<std::string>{"paint", "photo"})) << c.what;
      EXPECT_EQ(merged->offers[0].name, c.offers[0].name) << c.what;  // never trimmed
    }
  }

  // Every program of the catalog in one offer is refused, even when the table allows it.
  Catalog everything = service_catalog();
  // Tiers run from 2 up to the product count at 0 %, so the tier limit alone would allow an offer
  // of every program.
  everything.discounts = DiscountTable{};
  std::vector<std::string> all_ids;
  for (std::uint64_t k = 2; k <= everything.products.size(); ++k) everything.discounts->emplace(k, 0);
  for (const auto& p : everything.products) all_ids.push_back(p.id);
  // Price 1 in price mode with value 1 matches the rule, because the lower of the 0 % tier price
  // and 1 is 1.
  everything.offers = {offer("Все", all_ids, 1, PresetMode::price, 1)};
  EXPECT_FALSE(merge_remote_catalog(everything).ok());
  // One program fewer than the catalog is the largest offer there can be.
  all_ids.pop_back();
  everything.offers = {offer("Почти все", all_ids, 1, PresetMode::price, 1)};
  EXPECT_TRUE(merge_remote_catalog(everything).ok());
}

TEST(MergeCatalog, OfferCount) {
  // 24 distinct pairs pass; a 25th is refused whatever it holds, even a pair
  // that would pass on its own.
  Catalog remote = service_catalog();
  // Builds 25 pairs from indexes taken modulo 16. For i below 16 each pair is k with k+1; from i =
  // 16 on it is k with k+2, so all 25 sets differ. Each pair is priced at its 0 % tier price, the
  // plain sum.
  std::vector<Preset> offers;
  for (std::size_t i = 0; i < 25; ++i) {
    const auto& a = remote.products[i % 16];
    const auto& b = remote.products[(i % 16 + 1 + i / 16) % 16];
    offers.push_back(offer("Пара " + std::to_string(i), {a.id, b.id}, a.price + b.price, PresetMode::price,
                           a.price + b.price));
  }
  // Dropping the first pair leaves 24, so the stored fourth offer is the one built with i = 4.
  remote.offers.assign(offers.begin() + 1, offers.end());
  auto merged = merge_remote_catalog(remote);
  ASSERT_TRUE(merged.ok());
  EXPECT_EQ(merged->offers.size(), 24u);
  EXPECT_EQ(merged->offers[3].name, "Пара 4");  // the service's order

  remote.offers = offers;
  // All 25 are refused although each would pass alone, so 24 is the limit.
  EXPECT_FALSE(merge_remote_catalog(remote).ok());
}

}  // namespace
}  // namespace vantorel
