// The service operations end to end: the real client against the local test
// service, with the stored login in a private temporary folder.
#include "api/operations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "api/messages.h"
#include "records/clock.h"
#include "records/program_table.h"
#include "test_service.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::TestService;

const std::string kInvalid(messages::invalid_data);
const std::string kExpired(messages::login_expired);
const std::string kPassword = "correct horse battery";

// Every home and data variable points into one temporary folder, so the stored login lands there;
// session_file shows that the store is under LOCALAPPDATA. SetUp gives each test a fresh service,
// with one account and its recovery code, and a client made once.
class Operations : public ::testing::Test {
 protected:
  testing::NoProxies no_proxies;
  TestService& service = TestService::shared();
  ScopedEnv port = service.use_https();
  TempFolder temp;
  ScopedEnv home{"HOME", temp.path().string()};
  ScopedEnv data{"XDG_DATA_HOME", (temp / "data").string()};
  ScopedEnv local{"LOCALAPPDATA", (temp / "local").string()};
  ApiClient client;

  void SetUp() override {
    service.reset();
    service.add_account("anna", kPassword, "recovery-code-1");
    auto made = create_client(false);
    ASSERT_TRUE(made);
    client = std::move(made).value();
  }

  Saved login() const {
    const auto t = service.issue_token("anna");
    // The origin is the client's own base, which is the form a stored login must carry to be used.
    return Saved{t.login, t.token, client.base, t.expires_at};
  }

  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& r : service.requests()) out.push_back(r.method + " " + r.path);
    return out;
  }

  fs::path session_file() const { return temp / "local" / "Vantorel" / "account-v2" / "session.json"; }

  // Takes the price from the built-in program table, so only ids in that table may be passed.
  static std::uint64_t price_of(std::string_view id) { return find_program(id)->price; }
};

template <class T>
std::string error_of(const Result<T>& r) {
  return r ? std::string("<success>") : r.error();
}

TEST_F(Operations, LibraryLoadsLivePricesAndThisComputersBuilds) {
  const std::string pkg = R"({"product":"%P","platform":"%O","architecture":"%A","version":"1.0.0",)"
                          R"("sha256":"0000000000000000000000000000000000000000000000000000000000000000",)"
                          R"("size":1,"url":"/v2/packages/x","filename":"x.zip"})";
  const auto make = [&](const char* product, const char* os, const char* arch) {
    std::string s = pkg;
    s.replace(s.find("%P"), 2, product);
    s.replace(s.find("%O"), 2, os);
    s.replace(s.find("%A"), 2, arch);
    return s;
  };
  // Only the two windows/x64 entries are kept, in list order. The arm64 entry, the linux entry and
  // the capitalised "Windows" entry are dropped.
  service.set_releases(R"({"packages":[)" + make("paint", "windows", "x64") + "," + make("photo", "windows", "arm64") +
                       "," + make("sound", "linux", "x64") + "," + make("vector", "Windows", "x64") + "," +
                       make("glyph", "windows", "x64") + "]}");
  const Saved saved = login();
  auto state = load_library(client, saved);
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(state->saved, saved);
  EXPECT_EQ(state->account.login, "anna");
  EXPECT_TRUE(state->prices_live);
  EXPECT_EQ(state->notice, "");
  EXPECT_EQ(state->catalog.products.size(), program_count);
  ASSERT_EQ(state->packages.size(), 2u);
  EXPECT_EQ(state->packages[0].product, "paint");
  EXPECT_EQ(state->packages[1].product, "glyph");
  // Loading the library makes three GETs: account first, then catalog, then releases.
  EXPECT_EQ(paths(), (std::vector<std::string>{"GET /v2/account", "GET /v2/catalog", "GET /v2/releases"}));
}

TEST_F(Operations, PartialFailuresOnlyAddNotices) {
  const std::string prices(messages::prices_notice);
  const std::string downloads(messages::downloads_notice);
  // Any failed catalog, including a 401 and one with no products, falls back to the built-in
  // prices and their discount table {2: 0, 3: 20}, with the prices notice. A failed build list
  // only adds the downloads notice and keeps live prices.
  const struct {
    std::string scripts;
    std::string notice;
    bool prices_live;
  } cases[] = {
      {R"([{"path":"/v2/catalog","status":500},{"path":"/v2/releases","status":500}])", prices + downloads, false},
      {R"([{"path":"/v2/catalog","status":401}])", prices, false},
      {R"([{"path":"/v2/catalog","json":{"products":[],"bundle":{"id":"all","name":"x","price":1}}}])", prices, false},
      {R"([{"path":"/v2/releases","status":403}])", downloads, true},
      {R"([{"path":"/v2/releases","body":"[]"}])", downloads, true},
  };
  for (const auto& c : cases) {
    service.reset();
    service.add_account("anna", kPassword);
    service.script(c.scripts);
    auto state = load_library(client, login());
    ASSERT_TRUE(state) << c.scripts << ": " << state.error();
    EXPECT_EQ(state->notice, c.notice) << c.scripts;
    EXPECT_EQ(state->prices_live, c.prices_live) << c.scripts;
    EXPECT_EQ(state->catalog.products.size(), program_count);
    if (!c.prices_live) {
      EXPECT_EQ(state->catalog.discounts, (std::map<std::uint64_t, std::uint64_t>{{2, 0}, {3, 20}}));
    }
  }
  // When both fail, the two notices are joined with prices first, as this text pins.
  EXPECT_EQ(prices + downloads,
            "Цены не обновились. Показаны базовые тарифы. Список загрузок временно недоступен. Обновите библиотеку.");
}

TEST_F(Operations, LibraryFailsOnTheAccountOrAnExpiredLogin) {
  // Failures of the account itself end the load, and an account answer for another login is
  // invalid data. A 401 on the build list means an expired login, while its 403 or a malformed
  // list only add a notice.
  const struct {
    std::string scripts;
    std::string message;
  } cases[] = {
      {R"({"path":"/v2/account","json":{"login":"boris","subscriptions":[],"orders":[]}})", kInvalid},
      {R"({"path":"/v2/account","status":403})", kExpired},
      {R"({"path":"/v2/account","status":503})", std::string(messages::service_unavailable)},
      {R"({"path":"/v2/releases","status":401})", kExpired},
  };
  for (const auto& c : cases) {
    service.script(c.scripts);
    EXPECT_EQ(error_of(load_library(client, login())), c.message) << c.scripts;
  }
}

TEST_F(Operations, SignInStoresTheLoginAfterTheLibraryLoaded) {
  auto state = sign_in(client, "anna", kPassword, false);
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(state->saved.login, "anna");
  EXPECT_EQ(state->saved.origin, client.base);
  EXPECT_TRUE(session_valid(client, state->saved));
  EXPECT_EQ(load_session(), state->saved);
  // The session file never holds the token as plain text.
  EXPECT_EQ(testing::read_file(session_file()).find(state->saved.token), std::string::npos);
  // Sign-in sends the login request and then runs the same three loads as load_library.
  EXPECT_EQ(paths(), (std::vector<std::string>{"POST /v2/login", "GET /v2/account", "GET /v2/catalog",
                                               "GET /v2/releases"}));
  const auto login_request = service.requests()[0];
  EXPECT_EQ(login_request.body, R"({"login":"anna","password":"correct horse battery"})");
  // The password request carries no Authorization header.
  EXPECT_FALSE(login_request.header("Authorization"));
}

TEST_F(Operations, RegistrationThenSignIn) {
  auto state = sign_in(client, "boris", kPassword, true);
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(paths().front(), "POST /v2/register");
  EXPECT_EQ(load_session()->login, "boris");
}

TEST_F(Operations, SignInFailuresStoreNothing) {
  const std::string refused(messages::sign_in_refused);
  const std::string refused_after(messages::sign_in_refused_after_register);
  const std::string many(messages::too_many_attempts);
  // Every failure leaves no session file and sends exactly the listed requests. A refused login
  // after registering has its own message. A 429 from either step means too many attempts. A
  // register answer other than a boolean true is invalid data. A five-character password is
  // refused before anything is sent.
  const struct {
    bool register_first;
    std::string password;
    std::string scripts;
    std::string message;
    std::vector<std::string> sent;
  } cases[] = {
      {false, "wrong password!", "[]", refused, {"POST /v2/login"}},
      {true, kPassword, R"({"path":"/v2/login","status":401})", refused_after, {"POST /v2/register", "POST /v2/login"}},
      {false, kPassword, R"({"path":"/v2/login","status":429})", many, {"POST /v2/login"}},
      {true, kPassword, R"({"path":"/v2/register","status":429})", many, {"POST /v2/register"}},
      {true, kPassword, R"({"path":"/v2/login","status":429})", many, {"POST /v2/register", "POST /v2/login"}},
      {true, kPassword, R"({"path":"/v2/register","json":{"accepted":false}})", kInvalid, {"POST /v2/register"}},
      {true, kPassword, R"({"path":"/v2/register","json":{}})", kInvalid, {"POST /v2/register"}},
      {true, kPassword, R"({"path":"/v2/register","json":{"accepted":"true"}})", kInvalid, {"POST /v2/register"}},
      {false, kPassword, R"({"path":"/v2/login","json":{"login":"boris","token":"x","expires_at":1}})", kInvalid,
       {"POST /v2/login"}},
      {false, "short", "[]", "Пароль должен содержать от 12 до 256 символов.", {}},
  };
  for (const auto& c : cases) {
    service.reset();
    service.add_account("anna", kPassword);
    service.script(c.scripts);
    EXPECT_EQ(error_of(sign_in(client, "anna", c.password, c.register_first)), c.message) << c.scripts;
    EXPECT_EQ(paths(), c.sent) << c.scripts;
    EXPECT_FALSE(fs::exists(session_file())) << c.scripts;
  }
}

// A login answer whose expiry has passed or whose token is malformed loads
// nothing with it and is not stored.
TEST_F(Operations, UnusableLoginAnswerIsNotStored) {
  const std::string good_token = service.issue_token("anna").token;
  // An expiry equal to now, and a token cut to 45 characters, both come back as an expired login,
  // and neither is stored.
  const std::string answers[] = {
      R"({"login":"anna","token":")" + good_token + R"(","expires_at":)" + std::to_string(unix_now()) + "}",
      R"({"login":"anna","token":")" + good_token.substr(0, 45) + R"(","expires_at":4102444800})",
  };
  for (const auto& answer : answers) {
    service.script(R"({"path":"/v2/login","json":)" + answer + "}");
    EXPECT_EQ(error_of(sign_in(client, "anna", kPassword, false)), kExpired) << answer;
    EXPECT_FALSE(fs::exists(session_file()));
  }
}

TEST_F(Operations, SignInFailsWhenTheLoginCannotBeStored) {
  // A relative LOCALAPPDATA leaves nowhere to store the login, so sign-in fails with the
  // not-stored message.
  ScopedEnv nowhere("LOCALAPPDATA", "relative");
  EXPECT_EQ(error_of(sign_in(client, "anna", kPassword, false)), std::string(messages::login_not_stored));
}

TEST_F(Operations, PasswordReset) {
  // Blanks around the code (a no-break blank and a line break among them) are cut.
  ASSERT_TRUE(reset_password(client, "anna", "a new password!", "\u00a0 recovery-code-1\n"));
  auto sent = service.requests();
  ASSERT_EQ(sent.size(), 1u);
  // The keys go out in byte order (code, login, new_password), and the code is sent without its
  // surrounding blanks.
  EXPECT_EQ(sent[0].body, R"({"code":"recovery-code-1","login":"anna","new_password":"a new password!"})");

  // The code is single-use: the service now answers 403.
  EXPECT_EQ(error_of(reset_password(client, "anna", "another password", "recovery-code-1")),
            std::string(messages::recovery_code_refused));

  service.reset();
  EXPECT_EQ(error_of(reset_password(client, "anna", "another password", " \t\u2003\r\n")),
            std::string(messages::recovery_code_empty));
  service.script(R"({"path":"/v2/password/reset","json":{"reset":1}})");
  EXPECT_EQ(error_of(reset_password(client, "anna", "another password", "code")), kInvalid);
  // The blank-only code sent nothing; only the scripted attempt reached the service.
  EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(Operations, SignOutForgetsFirstAndNeverFails) {
  const std::string unconfirmed(messages::sign_out_unconfirmed);
  // The stored login is forgotten in every case. An expired login is not sent at all, a 401 counts
  // as signed out, and a 500 or logged_out false only returns the unconfirmed warning.
  const struct {
    std::string scripts;
    bool expired;
    std::optional<std::string> warning;
    std::size_t sent;
  } cases[] = {
      {"[]", false, std::nullopt, 1},
      {"[]", true, std::nullopt, 0},
      {R"({"path":"/v2/logout","status":401})", false, std::nullopt, 1},
      {R"({"path":"/v2/logout","status":500})", false, unconfirmed, 1},
      {R"({"path":"/v2/logout","json":{"logged_out":false}})", false, unconfirmed, 1},
  };
  for (const auto& c : cases) {
    service.reset();
    service.add_account("anna", kPassword);
    service.script(c.scripts);
    Saved saved = login();
    if (c.expired) saved.expires_at = unix_now() - 1;
    ASSERT_TRUE(save_session(saved));
    EXPECT_EQ(sign_out(client, saved), c.warning) << c.scripts;
    EXPECT_FALSE(load_session_primary()) << c.scripts;
    EXPECT_EQ(service.requests().size(), c.sent) << c.scripts;
  }
  // When the stored login cannot be forgotten, nothing is sent.
  service.reset();
  service.add_account("anna", kPassword);
  // An empty LOCALAPPDATA means the stored login cannot be removed, so sign-out reports that and
  // sends nothing.
  ScopedEnv nowhere("LOCALAPPDATA", "");
  EXPECT_EQ(sign_out(client, login()), std::string(messages::login_not_stored));
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(Operations, OrderForOneProgramChecksThePriceFirst) {
  const Saved saved = login();
  const std::uint64_t price = price_of("paint");
  // A price one above the catalog's makes the order fail after the catalog fetch alone.
  EXPECT_EQ(error_of(request_order(client, saved, "paint", price + 1, std::string(32, 'a'))),
            std::string(messages::price_changed));
  EXPECT_EQ(paths(), std::vector<std::string>{"GET /v2/catalog"});

  // Clears the log, so the next check counts only the second order's requests.
  service.control("DELETE", "/requests");
  auto order = request_order(client, saved, "paint", price, std::string(32, 'b'));
  ASSERT_TRUE(order) << order.error();
  EXPECT_EQ(order->product, "paint");
  EXPECT_EQ(order->status, "pending");
  const auto sent = service.requests();
  ASSERT_EQ(sent.size(), 2u);
  // The service's table {2,3,4} does not reach all sixteen programs: no price is sent.
  EXPECT_EQ(sent[1].body, R"({"product":"paint","request_id":")" + std::string(32, 'b') + R"("})");
}

TEST_F(Operations, OrderCarriesThePriceWhenEveryCountHasADiscount) {
  std::string catalog = service.control("GET", "/catalog");
  std::string table = R"("discounts":{)";
  // Gives every count from 2 to 16 a discount equal to the count, "2":2 through "16":16.
  for (int k = 2; k <= 16; ++k) table += (k > 2 ? "," : "") + ("\"" + std::to_string(k) + "\":" + std::to_string(k));
  table += "}";
  const auto at = catalog.find("\"discounts\":{");
  ASSERT_NE(at, std::string::npos);
  // Replaces everything from the discounts key to the first closing brace after it. That brace
  // ends the object only while the object holds no nested braces.
  catalog.replace(at, catalog.find('}', at) + 1 - at, table);
  service.set_catalog(catalog);

  const Saved saved = login();
  auto order = request_order(client, saved, "all", 4990, std::string(32, 'c'));
  ASSERT_TRUE(order) << order.error();
  const auto sent = service.requests();
  // With every count covered, the expected price is sent, and the keys again come out in byte
  // order.
  EXPECT_EQ(sent.back().body, R"({"expected_price":4990,"product":"all","request_id":")" + std::string(32, 'c') + R"("})");
}

TEST_F(Operations, OrderAnswerMustMatchTheRequest) {
  const Saved saved = login();
  const std::uint64_t price = price_of("paint");
  const std::string p = std::to_string(price);
  // Each answer differs from the request in one field: the product, an empty id, the case of the
  // status, or a price one lower. Each is refused as invalid data.
  const std::string answers[] = {
      R"({"id":"o1","product":"photo","price":)" + p + R"(,"status":"pending"})",
      R"({"id":"","product":"paint","price":)" + p + R"(,"status":"pending"})",
      R"({"id":"o1","product":"paint","price":)" + p + R"(,"status":"Pending"})",
      R"({"id":"o1","product":"paint","price":)" + std::to_string(price - 1) + R"(,"status":"pending"})",
  };
  for (const auto& a : answers) {
    service.script(R"({"method":"POST","path":"/v2/orders","status":201,"json":)" + a + "}");
    EXPECT_EQ(error_of(request_order(client, saved, "paint", price, std::string(32, 'd'))), kInvalid) << a;
  }
}

TEST_F(Operations, CustomSetIsSentInTheQuotesOrder) {
  const Saved saved = login();
  Quote quote;
  for (const char* id : {"vector", "glyph", "paint"}) {
    const auto* p = find_program(id);
    quote.programs.push_back(Product{std::string(p->id), std::string(p->name), p->price, ""});
  }
  // product_ids keeps the order in which the programs were added to the quote.
  EXPECT_EQ(product_ids(quote), (std::vector<std::string>{"vector", "glyph", "paint"}));
  const std::uint64_t subtotal = price_of("vector") + price_of("glyph") + price_of("paint");
  // The formula rounds to the nearest unit: a subtotal of 1234 gives (98720 + 50) / 100 = 987.
  quote.price = (80 * subtotal + 50) / 100;  // the service's 20 % for three programs
  quote.discount = 20;

  auto order = submit_order(client, saved, quote, std::string(32, 'e'));
  ASSERT_TRUE(order) << order.error();
  // The product name joins the ids with "+" in the quote's order.
  EXPECT_EQ(order->product, "vector+glyph+paint");
  const auto sent = service.requests();
  ASSERT_EQ(sent.size(), 1u);  // the catalog is not fetched again
  EXPECT_EQ(sent[0].body, R"({"expected_price":)" + std::to_string(quote.price) +
                              R"(,"products":["vector","glyph","paint"],"request_id":")" + std::string(32, 'e') +
                              R"("})");

  // An answer that names the programs in another order is refused.
  const std::string swapped = R"({"id":"o2","product":"glyph+vector+paint","products":["glyph","vector","paint"],)"
                              R"("price":)" + std::to_string(quote.price) + R"(,"status":"pending"})";
  service.script(R"({"method":"POST","path":"/v2/orders","status":201,"json":)" + swapped + "}");
  EXPECT_EQ(error_of(submit_order(client, saved, quote, std::string(32, 'f'))), kInvalid);
}

TEST_F(Operations, SingleProgramAndWholeSuiteQuotesGoThroughTheCatalog) {
  const Saved saved = login();
  Quote one;
  const auto* p = find_program("sound");
  one.programs.push_back(Product{std::string(p->id), std::string(p->name), p->price, ""});
  one.price = p->price;
  ASSERT_TRUE(submit_order(client, saved, one, std::string(32, '1')));
  // A pending order for one program would make the service refuse the suite.
  service.control("POST", "/accounts", R"({"login":"anna","orders":[]})");
  Quote suite;
  suite.whole_suite = true;
  suite.price = 4990;
  auto order = submit_order(client, saved, suite, std::string(32, '2'));
  ASSERT_TRUE(order) << order.error();
  // The whole-suite quote orders the product "all".
  EXPECT_EQ(order->product, "all");
  // Both quotes fetch the catalog before their order, unlike the custom set, which sends only the
  // order.
  EXPECT_EQ(paths(), (std::vector<std::string>{"GET /v2/catalog", "POST /v2/orders", "GET /v2/catalog",
                                               "POST /v2/orders"}));
}

}  // namespace
}  // namespace vantorel
