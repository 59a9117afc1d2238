/*
 * Reads the service's records from whole JSON documents and answers two questions about an
 * account: until when a program's subscription runs, and whether an order for it still awaits
 * confirmation. Each function stands alone and keeps no state.
 */
#include "records/account.h"

#include <algorithm>

#include "records/clock.h"

namespace vantorel {

Result<Identity, json::Error> read_identity(std::string_view bytes) { return json::read<Identity>(bytes); }
Result<Subscription, json::Error> read_subscription(std::string_view bytes) {
  return json::read<Subscription>(bytes);
}
Result<Order, json::Error> read_order(std::string_view bytes) { return json::read<Order>(bytes); }
Result<Account, json::Error> read_account(std::string_view bytes) { return json::read<Account>(bytes); }
Result<Releases, json::Error> read_releases(std::string_view bytes) { return json::read<Releases>(bytes); }
Result<Package, json::Error> read_package(std::string_view bytes) { return json::read<Package>(bytes); }

// Product text is matched exactly, so an entry for "all" counts only when "all" is asked for. With
// entries for one id expiring at 100 and 500 and the clock at 300, the first is skipped and 500 is
// returned.
std::optional<std::int64_t> subscription_expiry(const Account& account, std::string_view program_id) {
  for (const auto& s : account.subscriptions) {
    if (s.product != program_id) continue;
    // The clock is read for each match: a long list must not judge a late entry
    // by a time taken before it.
    if (s.expires_at > unix_now()) return s.expires_at;
  }
  return std::nullopt;
}

bool has_pending_order(const Account& account, std::string_view program_id) {
  return std::any_of(account.orders.begin(), account.orders.end(), [&](const Order& o) {
    if (o.status != "pending") return false;
    return o.product == program_id ||
           std::find(o.products.begin(), o.products.end(), program_id) != o.products.end();
  });
}

std::optional<Package> clone_package(const std::optional<Package>& package) { return package; }

}  // namespace vantorel
