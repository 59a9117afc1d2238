/*
 * Tests the pricing functions on a four-product catalog and on the built-in one: tier rounding,
 * the highest usable discount tier, quotes for selections, offers, and price lookups.
 * small_catalog fixes products a to d at 5, 7, 9 and 11 (sum 32) and the bundle at 20, so each
 * expected price can be worked out by hand.
 */
#include "records/pricing.h"

#include <gtest/gtest.h>

#include "records/builtin_catalog.h"
#include "records/program_table.h"

namespace vantorel {
namespace {

Catalog small_catalog(std::optional<DiscountTable> table) {
  Catalog c;
  c.products = {{"a", "A", 5, ""}, {"b", "B", 7, ""}, {"c", "C", 9, ""}, {"d", "D", 11, ""}};
  c.bundle = {"all", "All", 20, ""};
  c.discounts = std::move(table);
  return c;
}

TEST(Pricing, RoundingOfTheTierPrice) {
  struct Case {
    std::uint64_t subtotal, percent, price;
  };
  // The price rounds to nearest with halves up, as ((100 − percent) × subtotal + 50) / 100, and
  // never drops below 1. 21 at 20 % gives 1730 / 100 = 17, and 21 at 25 % gives 1625 / 100 = 16. 1
  // at 99 % would be 51 / 100 = 0 but yields 1. The last case checks a subtotal of 16 times the
  // highest price.
  for (const auto& c : {Case{21, 20, 17}, Case{21, 25, 16}, Case{21, 50, 11}, Case{1, 99, 1}, Case{21, 0, 21},
                        Case{10'000'000 * 16, 99, 1'600'000}}) {
    EXPECT_EQ(discounted_price(c.subtotal, c.percent), c.price) << c.subtotal << " at " << c.percent;
  }
}

TEST(Pricing, MaxDiscountTier) {
  // Tiers count up from 2 without a gap and stop at the product count. No table, an empty one, or
  // one lacking tier 2 gives 1; {2, 4} stops at 2; a table up to 5 over four products gives 4.
  EXPECT_EQ(max_discount_tier(small_catalog(std::nullopt)), 1u);
  EXPECT_EQ(max_discount_tier(small_catalog(DiscountTable{})), 1u);
  EXPECT_EQ(max_discount_tier(small_catalog(DiscountTable{{3, 20}})), 1u);
  EXPECT_EQ(max_discount_tier(small_catalog(DiscountTable{{2, 0}, {4, 30}})), 2u);
  EXPECT_EQ(max_discount_tier(small_catalog(DiscountTable{{2, 0}, {3, 20}})), 3u);
  EXPECT_EQ(max_discount_tier(small_catalog(DiscountTable{{2, 0}, {3, 20}, {4, 30}, {5, 40}})), 4u);
  Catalog one = small_catalog(DiscountTable{{2, 0}});
  one.products.resize(1);
  EXPECT_EQ(max_discount_tier(one), 1u);
  auto builtin = builtin_catalog();
  ASSERT_TRUE(builtin.ok());
  EXPECT_EQ(max_discount_tier(*builtin), 3u);
}

TEST(Pricing, BuiltInCatalogQuotes) {
  auto catalog = builtin_catalog();
  ASSERT_TRUE(catalog.ok());
  const auto price = [&](const char* id) { return find_program(id)->price; };

  auto one = quote_selection(*catalog, {"paint"});
  ASSERT_TRUE(one);
  EXPECT_EQ(one->price, price("paint"));
  EXPECT_EQ(one->discount, 0u);
  ASSERT_EQ(one->programs.size(), 1u);
  EXPECT_EQ(one->programs[0].name, "Paint");

  auto two = quote_selection(*catalog, {"paint", "photo"});
  ASSERT_TRUE(two);
  EXPECT_EQ(two->price, price("paint") + price("photo"));
  EXPECT_EQ(two->discount, 0u);

  auto three = quote_selection(*catalog, {"tessaly", "paint", "photo"});
  ASSERT_TRUE(three);
  const std::uint64_t sum = price("paint") + price("photo") + price("tessaly");
  EXPECT_EQ(three->subtotal, sum);
  EXPECT_EQ(three->discount, 20u);
  // 20 % off, with halves rounded up.
  EXPECT_EQ(three->price, (80 * sum + 50) / 100);
  EXPECT_FALSE(three->whole_suite);
  EXPECT_FALSE(three->offer_name);
  // Programs come in the selection's (ascending) order.
  ASSERT_EQ(three->programs.size(), 3u);
  EXPECT_EQ(three->programs[0].id, "paint");
  EXPECT_EQ(three->programs[2].id, "tessaly");

  // Four programs exceed tier 3. An empty selection, an unknown id or the bundle id gives no quote
  // either.
  EXPECT_FALSE(quote_selection(*catalog, {"paint", "photo", "sound", "vector"}));
  EXPECT_FALSE(quote_selection(*catalog, {}));
  EXPECT_FALSE(quote_selection(*catalog, {"paint", "nope"}));
  EXPECT_FALSE(quote_selection(*catalog, {"all"}));
}

TEST(Pricing, TablesAndWholeSuite) {
  auto none = small_catalog(std::nullopt);
  ASSERT_TRUE(quote_selection(none, {"a"}));
  EXPECT_EQ(quote_selection(none, {"a"})->price, 5u);
  EXPECT_FALSE(quote_selection(none, {"a", "b"}));

  // With tier 3 missing, the chain stops at 2, so even the whole suite cannot be quoted.
  EXPECT_FALSE(quote_selection(small_catalog(DiscountTable{{2, 0}, {4, 30}}), {"a", "b", "c", "d"}));

  auto full = small_catalog(DiscountTable{{2, 0}, {3, 20}, {4, 30}});
  auto all = quote_selection(full, {"a", "b", "c", "d"});
  ASSERT_TRUE(all);
  EXPECT_TRUE(all->whole_suite);
  // The whole suite is charged the bundle's 20; 32 at 30 % would be (70 × 32 + 50) / 100 = 22.
  EXPECT_EQ(all->price, 20u);  // the bundle's price
  EXPECT_EQ(all->discount, 30u);
  EXPECT_EQ(all->subtotal, 32u);

  // An offer for the whole suite only names the quote.
  full.offers = {{"Всё", {"a", "b", "c", "d"}, 1, PresetMode::price, 1}};
  all = quote_selection(full, {"a", "b", "c", "d"});
  EXPECT_EQ(all->price, 20u);
  EXPECT_EQ(all->offer_name, "Всё");
}

TEST(Pricing, Offers) {
  auto c = small_catalog(DiscountTable{{2, 0}, {3, 20}});
  // Tier price of {a, b, c}: (80 * 21 + 50) / 100 = 17.
  c.offers = {
      {"Дороже", {"a", "b"}, 13, PresetMode::price, 13},
      {"Процент", {"a", "b", "c"}, 16, PresetMode::percent, 25},
      {"Второе", {"a", "b", "c"}, 10, PresetMode::price, 10},
      {"Ровно", {"b", "c"}, 16, PresetMode::price, 16},
  };
  auto abc = quote_selection(c, {"a", "b", "c"});
  ASSERT_TRUE(abc);
  // "Второе" names the same set later and is never reached.
  EXPECT_EQ(abc->offer_name, "Процент");  // the first offer with the set wins
  EXPECT_EQ(abc->price, 16u);
  EXPECT_EQ(abc->discount, 25u);

  c.offers[1].mode = PresetMode::price;
  abc = quote_selection(c, {"a", "b", "c"});
  EXPECT_EQ(abc->price, 16u);
  // In price mode the quote reports no discount but still charges the stored 16.
  EXPECT_EQ(abc->discount, 0u);

  auto ab = quote_selection(c, {"a", "b"});  // offer dearer than the tier price
  EXPECT_EQ(ab->offer_name, "Дороже");
  // The offer's 13 is above the 0 % tier price of 12, so the lower 12 is charged.
  EXPECT_EQ(ab->price, 12u);
  EXPECT_EQ(ab->discount, 0u);
  auto bc = quote_selection(c, {"b", "c"});  // offer at exactly the tier price
  EXPECT_EQ(bc->offer_name, "Ровно");
  EXPECT_EQ(bc->price, 16u);

  // find_offer returns a pointer into c.offers, so it holds only while that vector is unchanged.
  EXPECT_EQ(find_offer(c, {"a", "b", "c"}), &c.offers[1]);
  EXPECT_EQ(find_offer(c, {"a", "c"}), nullptr);
  EXPECT_EQ(find_offer(c, {"a"}), nullptr);
}

TEST(Pricing, OfferedAtPrice) {
  auto c = small_catalog(std::nullopt);
  c.products.push_back({"e", "E", 20, ""});
  EXPECT_TRUE(is_offered_at_price(c, "a", 5));
  EXPECT_FALSE(is_offered_at_price(c, "a", 6));
  EXPECT_TRUE(is_offered_at_price(c, "all", 20));
  EXPECT_FALSE(is_offered_at_price(c, "all", 5));
  EXPECT_FALSE(is_offered_at_price(c, "a", 20));
  // Matching uses id and price together: a product priced like the bundle matches its own id, but
  // "a" at 20 does not.
  EXPECT_TRUE(is_offered_at_price(c, "e", 20));  // costs what the bundle costs
  EXPECT_FALSE(is_offered_at_price(c, "x", 5));
  // A later entry with the same id and the expected price still counts.
  c.products.push_back({"a", "A2", 9, ""});
  // Every entry is searched, not only the first one with that id.
  EXPECT_TRUE(is_offered_at_price(c, "a", 9));
}

}  // namespace
}  // namespace vantorel
