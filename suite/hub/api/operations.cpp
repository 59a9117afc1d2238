/*
 * Runs the account procedures that background jobs call, each a blocking chain of service requests
 * whose answers are checked against what was asked before anything is returned. Sign-in validates
 * the credentials locally, optionally registers, logs in, and hands the fresh Saved record to
 * load_library; the session is stored only after that whole load succeeded. load_library asks for
 * the account, the catalog and the releases in that order and rechecks the session last. A single
 * program or the whole suite goes through request_order, which fetches the catalog first so a
 * changed price is refused before anything is posted; a custom set of programs is posted directly
 * with its id list.
 */
#include "api/operations.h"

#include <utility>

#include "api/messages.h"
#include "records/builtin_catalog.h"
#include "records/credentials.h"
#include "records/unicode.h"

namespace vantorel {
namespace {

Failure<std::string> message(std::string_view text) { return fail(std::string(text)); }

// Whether the answer's member `key` is the JSON value true.
bool confirms(const JsonValue& answer, std::string_view key) {
  // A missing member counts as not confirmed, the same as any value other than true.
  const JsonValue* member = answer.member(key);
  return member != nullptr && member->is_true();
}

// Builds the combined product name the service echoes for a custom set: {"a","b","c"} gives
// "a+b+c", and an empty list gives an empty string.
std::string join_ids(const std::vector<std::string>& ids) {
  std::string out;
  for (const auto& id : ids) {
    if (!out.empty()) out += '+';
    out += id;
  }
  return out;
}

// An order is accepted only with a non-empty id, the status "pending" and exactly the expected
// price.
bool is_pending_order_with_price(const Order& order, std::uint64_t price) {
  return !order.id.empty() && order.status == "pending" && order.price == price;
}

}  // namespace

Result<AccountState> load_library(ApiClient& client, Saved saved) {
  auto account = fetch_account(client, saved);
  if (!account) return fail(std::move(account).take_error());
  // The account must belong to the login the session was saved for; a mismatch is reported as
  // invalid data, not as an expired login.
  if (account->login != saved.login) return invalid_data_error();

  AccountState state;
  state.saved = std::move(saved);
  state.account = std::move(account).value();

  // The catalog request is not authenticated: even an expired-login answer to it
  // only means the prices stay the built-in ones.
  auto remote = fetch_catalog(client);
  // A failed fetch is carried into `merged` as the same failure, so one branch handles both a
  // fetch failure and a rejected merge.
  auto merged = remote ? merge_remote_catalog(std::move(remote).value()) : Result<Catalog>(fail(remote.error()));
  if (merged) {
    state.catalog = std::move(merged).value();
    state.prices_live = true;
  } else {
    state.notice += messages::prices_notice;
    // Only a failure of the built-in catalog itself fails the load; a remote failure merely falls
    // back to it and adds the notice.
    auto builtin = builtin_catalog();
    if (!builtin) return fail(std::move(builtin).take_error());
    state.catalog = std::move(builtin).value();
  }

  auto releases = fetch_releases(client, state.saved);
  if (releases) {
    for (auto& package : releases->packages) {
      // Builds for any other platform or architecture are dropped silently; the kept ones stay in
      // the service's order.
      if (package.platform == "windows" && package.architecture == "x64") state.packages.push_back(std::move(package));
    }
  } else if (messages::means_login_expired(releases.error())) {
    return fail(std::move(releases).take_error());
  } else {
    state.notice += messages::downloads_notice;
  }

  // Checked last, so a session that expired during the requests, or that does not match this
  // client's origin or token form, is not handed back as loaded.
  if (!session_valid(client, state.saved)) return message(messages::login_expired);
  return state;
}

Result<AccountState> sign_in(ApiClient& client, const std::string& login, const std::string& password,
                             bool register_first) {
  if (auto valid = validate_credentials(login, password); !valid) return fail(std::move(valid).take_error());
  const JsonBody body{{"login", login}, {"password", password}};

  if (register_first) {
    auto registered = post_json(client, "register", body, nullptr);
    if (!registered) return fail(std::move(registered).take_error());
    // A registration answer without "accepted" set to true stops the sign-in before any login is
    // tried.
    if (!confirms(*registered, "accepted")) return invalid_data_error();
  }

  auto identity = post_login(client, body);
  if (!identity) {
    // On the login request an expired-login message means the credentials were refused; after a
    // registration it gets its own message.
    if (messages::means_login_expired(identity.error())) {
      return message(register_first ? messages::sign_in_refused_after_register : messages::sign_in_refused);
    }
    return fail(std::move(identity).take_error());
  }
  if (identity->login != login) return invalid_data_error();

  // The origin is taken from the client's base, so session_valid accepts this record later with
  // the same client.
  Saved saved{identity->login, identity->token, client.base, identity->expires_at};
  auto state = load_library(client, std::move(saved));
  if (!state) return state;
  // The session is stored only after load_library succeeded; if storing fails, the loaded state is
  // discarded and only the message returns.
  if (!save_session(state->saved)) return message(messages::login_not_stored);
  return state;
}

Status<std::string> reset_password(ApiClient& client, const std::string& login, const std::string& new_password,
                                   std::string_view recovery_code) {
  if (auto valid = validate_credentials(login, new_password); !valid) return fail(std::move(valid).take_error());
  // An all-blank recovery code trims to empty and is refused before any request.
  const std::string code(unicode::trim_white_space(recovery_code));
  if (code.empty()) return message(messages::recovery_code_empty);
  const JsonBody body{{"code", code}, {"login", login}, {"new_password", new_password}};
  auto answer = post_json(client, "password/reset", body, nullptr);
  if (!answer) {
    // On the reset request an expired-login message means the recovery code was refused.
    if (messages::means_login_expired(answer.error())) return message(messages::recovery_code_refused);
    return fail(std::move(answer).take_error());
  }
  if (!confirms(*answer, "reset")) return invalid_data_error();
  return ok_status();
}

std::optional<std::string> sign_out(ApiClient& client, const Saved& saved) {
  // The login is forgotten locally first, so this computer is signed out even if the service
  // cannot be reached; when forgetting fails, nothing is sent.
  if (!forget_session(saved.token)) return std::string(messages::login_not_stored);
  // A session that is not valid for this client (other origin, expired, malformed) is not sent to
  // the service, and sign-out counts as done.
  if (!session_valid(client, saved)) return std::nullopt;
  auto answer = post_json(client, "logout", JsonBody{}, &saved);
  if (answer) {
    if (confirms(*answer, "logged_out")) return std::nullopt;
  } else if (messages::means_login_expired(answer.error())) {
    // The service has ended that login already.
    return std::nullopt;
  }
  // Any other error, or an answer without "logged_out" set to true, gives the unconfirmed warning.
  return std::string(messages::sign_out_unconfirmed);
}

Result<Order> request_order(ApiClient& client, const Saved& saved, const std::string& product,
                            std::uint64_t expected_price, const std::string& request_id) {
  auto remote = fetch_catalog(client);
  if (!remote) return fail(std::move(remote).take_error());
  auto catalog = merge_remote_catalog(std::move(remote).value());
  if (!catalog) return fail(std::move(catalog).take_error());
  // The price is compared against a freshly fetched catalog, so a price the dialog showed earlier
  // is refused without posting when the service now asks another.
  if (!is_offered_at_price(*catalog, product, expected_price)) return message(messages::price_changed);

  JsonBody body{{"request_id", request_id}, {"product", product}};
  // The service checks the price only where every count has its discount.
  if (max_discount_tier(*catalog) == catalog->products.size()) body.emplace("expected_price", expected_price);
  auto order = post_order(client, body, saved);
  if (!order) return order;
  // The answer must name the same product and be pending at the price the dialog showed.
  if (order->product != product || !is_pending_order_with_price(*order, expected_price)) return invalid_data_error();
  return order;
}

Result<Order> submit_order(ApiClient& client, const Saved& saved, const Quote& quote, const std::string& request_id) {
  // A single program is ordered at its own id and price, not at the quote's total.
  if (quote.whole_suite) return request_order(client, saved, std::string(bundle_id), quote.price, request_id);
  if (quote.programs.size() == 1) {
    const Product& program = quote.programs.front();
    return request_order(client, saved, program.id, program.price, request_id);
  }
  std::vector<std::string> ids = product_ids(quote);
  // A custom set always carries the expected price, unlike request_order.
  const JsonBody body{{"request_id", request_id}, {"products", ids}, {"expected_price", quote.price}};
  auto order = post_order(client, body, saved);
  if (!order) return order;
  // The answer must echo the ids both joined with '+' in `product` and as the same ordered list in
  // `products`: ids {"a","b"} need product "a+b".
  if (!is_pending_order_with_price(*order, quote.price) || order->product != join_ids(ids) || order->products != ids) {
    return invalid_data_error();
  }
  return order;
}

std::vector<std::string> product_ids(const Quote& quote) {
  std::vector<std::string> ids;
  ids.reserve(quote.programs.size());
  for (const Product& program : quote.programs) ids.push_back(program.id);
  return ids;
}

}  // namespace vantorel
