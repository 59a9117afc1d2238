/*
 * Tests the account records in records/account.h: the readers for identity, subscription, order,
 * account, package and releases documents. It also tests the helpers that query an Account:
 * subscription_expiry, has_pending_order and clone_package. Readers are checked for integer
 * strictness, nullability, required arrays and failure of a whole document when one nested record
 * is bad.
 */
#include "records/account.h"

#include <gtest/gtest.h>

#include <string>

#include "records/clock.h"

namespace vantorel {
namespace {

TEST(AccountRecords, ReadEveryRecord) {
  // The unknown "extra" key is skipped, and a negative expires_at is accepted as a signed integer.
  auto identity = read_identity(R"({"login":"anna","token":"vh2_x","expires_at":-5,"extra":true})");
  ASSERT_TRUE(identity.ok());
  EXPECT_EQ(*identity, (Identity{"anna", "vh2_x", -5}));
  // A fraction, negative zero and 2^63, one past the int64 maximum, are all refused.
  EXPECT_FALSE(read_identity(R"({"login":"anna","token":"t","expires_at":1.0})").ok());
  EXPECT_FALSE(read_identity(R"({"login":"anna","token":"t","expires_at":-0})").ok());
  EXPECT_FALSE(read_identity(R"({"login":"anna","token":"t","expires_at":9223372036854775808})").ok());
  // A document of the wrong kind reports the record name it expected.
  EXPECT_NE(read_identity("[]").error().message.find("struct Identity"), std::string::npos);

  auto sub = read_subscription(R"({"product":"all","expires_at":-100})");
  ASSERT_TRUE(sub.ok());
  EXPECT_EQ(sub->expires_at, -100);

  auto order = read_order(R"({"id":"o1","product":"paint","price":690,"status":"pending"})");
  ASSERT_TRUE(order.ok());
  // An absent products list reads as empty, while an explicit null is refused.
  EXPECT_TRUE(order->products.empty());
  EXPECT_FALSE(read_order(R"({"id":"o1","product":"paint","products":null,"price":690,"status":"pending"})").ok());
  EXPECT_FALSE(read_order(R"({"id":"o1","product":"paint","price":-690,"status":"pending"})").ok());
  EXPECT_FALSE(read_order(R"({"id":"o1","product":"paint","price":6.9,"status":"pending"})").ok());

  const std::string account = R"({"login":"anna","subscriptions":[{"product":"all","expires_at":10}],"orders":[)"
                              R"({"id":"o1","product":"a+b","products":["a","b"],"price":1,"status":"pending"}]})";
  auto a = read_account(account);
  ASSERT_TRUE(a.ok()) << a.error().describe();
  EXPECT_EQ(a->orders.at(0).products, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(read_account(R"({"login":"anna","subscriptions":[],"orders":[]})").ok());
  // An account needs both the subscriptions and the orders arrays, even when they are empty.
  EXPECT_FALSE(read_account(R"({"login":"anna","orders":[]})").ok());
  EXPECT_FALSE(read_account(R"({"login":"anna","subscriptions":[]})").ok());
  // One bad order fails the whole account.
  EXPECT_FALSE(read_account(R"({"login":"anna","subscriptions":[],"orders":[)"
                            R"({"id":"o1","product":"a","products":null,"price":1,"status":"pending"}]})")
                   .ok());

  const std::string package =
      R"({"product":"paint","platform":"windows","architecture":"x64","version":"1.2.3","sha256":"ab",)"
      R"("size":1024,"url":"/v2/packages/paint/windows/ab","filename":"paint.zip"})";
  auto releases = read_releases(R"({"packages":[)" + package + "]}");
  ASSERT_TRUE(releases.ok());
  EXPECT_EQ(releases->packages.at(0).size, 1024u);
  EXPECT_TRUE(read_package(package).ok());
  std::string negative = package;
  // Turns the size 1024 into -1, and below into 10.5. Size is unsigned, so both are refused, alone
  // or inside releases.
  negative.replace(negative.find("1024"), 4, "-1");
  EXPECT_FALSE(read_package(negative).ok());
  std::string fraction = package;
  fraction.replace(fraction.find("1024"), 4, "10.5");
  EXPECT_FALSE(read_package(fraction).ok());
  EXPECT_FALSE(read_releases(R"({"packages":[)" + negative + "]}").ok());
  EXPECT_NE(read_releases("{}").error().message.find("packages"), std::string::npos);
}

TEST(AccountRecords, SubscriptionExpiry) {
  const std::int64_t now = unix_now();
  Account a;
  a.subscriptions = {{"paint", now - 10}, {"all", now + 1000}, {"paint", now + 500}, {"paint", now + 900}};
  // The now+900 entry for "paint" is not chosen.
  EXPECT_EQ(subscription_expiry(a, "paint"), now + 500);  // an expired entry ahead does not hide it
  EXPECT_EQ(subscription_expiry(a, "all"), now + 1000);
  EXPECT_EQ(subscription_expiry(a, "photo"), std::nullopt);  // the "all" entry is not looked at
  EXPECT_EQ(subscription_expiry(a, "Paint"), std::nullopt);

  Account ending;
  // The end must lie strictly after now, so an expiry equal to now gives none.
  ending.subscriptions = {{"all", now}};  // ends this very second: no longer running
  EXPECT_EQ(subscription_expiry(ending, "all"), std::nullopt);
}

TEST(AccountRecords, PendingOrders) {
  Account a;
  a.orders = {
      {"1", "paint", {}, 690, "Pending"},
      {"2", "photo", {}, 890, "confirmed"},
      {"3", "all", {}, 5990, "pending"},
      {"4", "sound+rhythm", {"rhythm", "sound"}, 1000, "pending"},
      {"5", "layout+glyph", {}, 1000, "pending"},
  };
  struct Case {
    const char* id;
    bool pending;
  };
  // Status matches only in exact case, so "Pending" does not count. An "all" order does not cover
  // "paint" or "photo". An order that lists products counts for each listed id and for its own id,
  // while one with an empty list, like layout+glyph, counts only for its own id.
  for (const auto& c : {Case{"paint", false}, Case{"photo", false}, Case{"all", true}, Case{"vector", false},
                        Case{"sound", true}, Case{"rhythm", true}, Case{"sound+rhythm", true},
                        Case{"layout", false}, Case{"layout+glyph", true}}) {
    EXPECT_EQ(has_pending_order(a, c.id), c.pending) << c.id;
  }
}

TEST(AccountRecords, ClonePackage) {
  EXPECT_EQ(clone_package(std::nullopt), std::nullopt);
  std::optional<Package> p = Package{"paint", "windows", "x64", "1.0.0", "ab", 5, "/u", "f.zip"};
  // The copy stays independent: changing the source's version afterwards leaves the copy at
  // "1.0.0".
  auto copy = clone_package(p);
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(*copy, *p);
  p->version = "2.0.0";
  EXPECT_EQ(copy->version, "1.0.0");
}

}  // namespace
}  // namespace vantorel
