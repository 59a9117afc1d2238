#pragma once
// The blocking procedures the background jobs run: loading the signed-in
// library, signing in (with registration first when asked), resetting a
// password, signing out and sending order requests. Each checks every answer
// against what it asked and returns its result or one message.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/client.h"
#include "records/account.h"
#include "records/catalog.h"
#include "records/pricing.h"
#include "records/stored_login.h"

namespace vantorel {

// The signed-in snapshot that the screens show, built whole by load_library.
struct AccountState {
  Catalog catalog;                // the service's prices merged onto the built-in catalog, or the built-in one
  Saved saved;                    // the credentials it was loaded with
  Account account;
  std::vector<Package> packages;  // the builds for this computer, in the service's order
  std::string notice;             // empty, or what could not be loaded
  bool prices_live = false;       // the service's catalog was fetched and accepted
};

// GET "account", "catalog" and "releases". A failed catalog or build list only
// adds its notice; the account, or an expired login, fails the whole load.
Result<AccountState> load_library(ApiClient& client, Saved saved);

// Registers first when `register_first`, signs in, loads the library and stores
// the login; nothing is stored unless every step succeeded.
Result<AccountState> sign_in(ApiClient& client, const std::string& login, const std::string& password,
                             bool register_first);

// Sets a new password with a recovery code that an administrator issued.
Status<std::string> reset_password(ApiClient& client, const std::string& login, const std::string& new_password,
                                   std::string_view recovery_code);

// Forgets the stored login first, then tells the service. Never fails; gives a
// warning when the login could not be forgotten or the service did not confirm.
std::optional<std::string> sign_out(ApiClient& client, const Saved& saved);

// An order for one program or the whole suite (bundle_id) at the price the dialog
// showed; refused without a request when the service's catalog asks another.
Result<Order> request_order(ApiClient& client, const Saved& saved, const std::string& product,
                            std::uint64_t expected_price, const std::string& request_id);

// An order for a custom set (one program and the whole suite go through
// request_order).
Result<Order> submit_order(ApiClient& client, const Saved& saved, const Quote& quote, const std::string& request_id);

// The ids of the quote's programs, in the quote's order.
std::vector<std::string> product_ids(const Quote& quote);

}  // namespace vantorel
