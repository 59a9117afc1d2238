#pragma once
// What the service says about the signed-in person (Identity, Account with its
// subscriptions and orders) and about the builds it offers (Releases, Package).
// The hub reads these records and never writes them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "records/json.h"

namespace vantorel {

// The answer to a login.
struct Identity {
  std::string login;
  std::string token;
  std::int64_t expires_at = 0;  // Unix seconds
  friend bool operator==(const Identity&, const Identity&) = default;
};

// One paid period.
struct Subscription {
  std::string product;  // program id or "all"
  std::int64_t expires_at = 0;
  friend bool operator==(const Subscription&, const Subscription&) = default;
};

// One order request.
struct Order {
  std::string id;
  std::string product;                // program id, "all", or custom-set ids joined by "+"
  std::vector<std::string> products;  // custom-set ids; empty otherwise
  std::uint64_t price = 0;
  std::string status;  // "pending" until an administrator confirms it
  friend bool operator==(const Order&, const Order&) = default;
};

struct Account {
  std::string login;
  std::vector<Subscription> subscriptions;
  std::vector<Order> orders;
  friend bool operator==(const Account&, const Account&) = default;
};

// One downloadable build.
struct Package {
  std::string product;
  std::string platform;
  std::string architecture;
  std::string version;
  std::string sha256;
  std::uint64_t size = 0;
  std::string url;
  std::string filename;
  friend bool operator==(const Package&, const Package&) = default;
};

struct Releases {
  std::vector<Package> packages;
  friend bool operator==(const Releases&, const Releases&) = default;
};

constexpr auto json_schema(json::Tag<Identity>) {
  return json::record<Identity>("struct Identity", json::field("login", &Identity::login),
                                json::field("token", &Identity::token),
                                json::field("expires_at", &Identity::expires_at));
}

constexpr auto json_schema(json::Tag<Subscription>) {
  return json::record<Subscription>("struct Subscription", json::field("product", &Subscription::product),
                                    json::field("expires_at", &Subscription::expires_at));
}

constexpr auto json_schema(json::Tag<Order>) {
  return json::record<Order>("struct Order", json::field("id", &Order::id), json::field("product", &Order::product),
                             json::field("products", &Order::products, json::optional),
                             json::field("price", &Order::price), json::field("status", &Order::status));
}

constexpr auto json_schema(json::Tag<Account>) {
  return json::record<Account>("struct Account", json::field("login", &Account::login),
                               json::field("subscriptions", &Account::subscriptions),
                               json::field("orders", &Account::orders));
}

constexpr auto json_schema(json::Tag<Package>) {
  return json::record<Package>(
      "struct Package", json::field("product", &Package::product), json::field("platform", &Package::platform),
      json::field("architecture", &Package::architecture), json::field("version", &Package::version),
      json::field("sha256", &Package::sha256), json::field("size", &Package::size),
      json::field("url", &Package::url), json::field("filename", &Package::filename));
}

constexpr auto json_schema(json::Tag<Releases>) {
  return json::record<Releases>("struct Releases", json::field("packages", &Releases::packages));
}

// Whole documents (the record and nothing but blanks after it).
Result<Identity, json::Error> read_identity(std::string_view bytes);
Result<Subscription, json::Error> read_subscription(std::string_view bytes);
Result<Order, json::Error> read_order(std::string_view bytes);
Result<Account, json::Error> read_account(std::string_view bytes);
Result<Releases, json::Error> read_releases(std::string_view bytes);
Result<Package, json::Error> read_package(std::string_view bytes);

// The expiry of the first subscription for exactly this id that is still
// running (expiry strictly after unix_now), or none.
std::optional<std::int64_t> subscription_expiry(const Account& account, std::string_view program_id);

// Whether an order with status exactly "pending" names the program, as its
// product text or as one of its products.
bool has_pending_order(const Account& account, std::string_view program_id);

// A deep copy; none for none.
std::optional<Package> clone_package(const std::optional<Package>& package);

}  // namespace vantorel
