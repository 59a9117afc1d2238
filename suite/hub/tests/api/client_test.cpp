// The service client against the local HTTPS test service: trust, addressing,
// headers, statuses, caps, redirects and time-outs, on the wire.
#include "api/client.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <algorithm>
#include <string>
#include <vector>

#include "api/messages.h"
#include "records/clock.h"
#include "assets/settings.h"
#include "test_service.h"

namespace vantorel {
namespace {

using testing::NoProxies;
using testing::RecordedRequest;
using testing::ScopedEnv;
using testing::TestService;

const std::string kInvalid(messages::invalid_data);
const std::string kConnection(messages::connection);
const std::string kExpired(messages::login_expired);

// Members initialise in declaration order, so the shared service is bound before use_https points
// the environment at its HTTPS listener. SetUp then clears the service and adds the one account
// that login() issues tokens for.
class Client : public ::testing::Test {
 protected:
  NoProxies no_proxies;
  TestService& service = TestService::shared();
  ScopedEnv port = service.use_https();

  void SetUp() override {
    service.reset();
    service.add_account("anna", "correct horse battery");
  }

  // The false argument asks for the client that is not long-running. A failure is reported with
  // its error text, and the test does not stop there.
  static ApiClient make(ClientTimeouts timeouts = {}) {
    ClientSettings s = ClientSettings::builtin();
    s.timeouts = timeouts;
    auto client = create_client(false, s);
    EXPECT_TRUE(client) << (client ? "" : client.error());
    return std::move(client).value();
  }

  // The token is issued on the service side, so no request is recorded before the test's own. The
  // origin keeps its final "/", which UnusableStoredLoginIsNeverSent shows a usable login needs.
  Saved login() const {
    const auto t = service.issue_token("anna");
    return Saved{t.login, t.token, std::string(settings::service_origin) + "/", t.expires_at};
  }

  std::vector<RecordedRequest> requests() const { return service.requests(); }
};

template <class T>
std::string error_of(const Result<T>& r) {
  // A success maps to a marker that no message equals, so comparing it with an expected error
  // fails visibly when the call wrongly succeeded.
  return r ? std::string("<success>") : r.error();
}

TEST(ClientSettingsCheck, RefusesAnOriginOtherThanTheBuiltInOne) {
  const std::string host(settings::service_origin.substr(std::string_view("https://").size()));
  const std::string expected = std::string(settings::service_origin) + "/";
  const auto config = [](const std::string& origin) { return "{\"origin\":\"" + origin + "\"}\n"; };
  // The origin must match byte for byte. An explicit default port, an empty query, an upper-case
  // scheme or first host letter, a trailing blank, and a second "origin" key after a valid one are
  // all refused.
  const struct {
    std::string config;
    bool accepted;
  } cases[] = {
      {config("https://" + host), true},
      {config("https://" + host + "/"), true},
      {config("https://" + host + ":443"), false},
      {config("https://" + host + "/v2/"), false},
      {config("https://" + host + "?"), false},
      {config("https://" + host + "/?a=b"), false},
      {config("https://" + host + "#top"), false},
      {config("https://user@" + host), false},
      {config("http://" + host), false},
      {config("HTTPS://" + host), false},
      {config("https://" + std::string(1, char(std::toupper(host[0]))) + host.substr(1)), false},
      {config("https://"), false},
      {config("https:" + host), false},
      {config("https://" + host + " "), false},
      {"{\"origin\":\"https://" + host + "\",\"origin\":\"x\"}", false},
      {"{}", false},
      {"", false},
  };
  for (const auto& c : cases) {
    ClientSettings s = ClientSettings::builtin();
    s.config_json = c.config;
    s.expected_base = expected;
    const auto client = create_client(false, s);
    EXPECT_EQ(client.ok(), c.accepted) << c.config;
    if (client) {
      // Both accepted forms, with or without the final "/", give the same base, which ends in "/".
      EXPECT_EQ(client->base, expected);
    }
    if (!client) {
      EXPECT_EQ(client.error(), kInvalid);
    }
  }
}

TEST(ClientSettingsCheck, NeedsExactlyOneRootCertificate) {
  const std::string pem(settings::root_certificate_pem);
  const std::string other = testing::read_file(TestService::certs_dir() / "other-ca.pem");
  // Text around a single PEM block is tolerated. A second certificate, a block with a bad body, a
  // cut block, or a key file in place of a certificate are all refused with the invalid-data
  // message.
  const struct {
    std::string pem;
    bool accepted;
  } cases[] = {
      {pem, true},
      {"leading words\n" + pem + "\ntrailing words\n", true},
      {pem + other, false},
      {"", false},
      {"-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n", false},
      {pem.substr(0, pem.size() / 2), false},
      {testing::read_file(TestService::certs_dir() / "root-ca.key"), false},
  };
  for (const auto& c : cases) {
    ClientSettings s = ClientSettings::builtin();
    s.root_certificate_pem = c.pem;
    const auto client = create_client(false, s);
    EXPECT_EQ(client.ok(), c.accepted) << c.pem.substr(0, 80);
    if (!client) {
      EXPECT_EQ(client.error(), kInvalid);
    }
  }
}

// curl's own allocations, refused while `refuse_curl_memory` is set. They are
// installed before curl's first use in the process, or not at all.
std::atomic<bool> refuse_curl_memory{false};
// Counts allocations made through the hooks. It stays zero when curl was initialised earlier in
// the process, because curl_global_init_mem then returns success without installing them.
std::atomic<int> curl_allocations{0};
void* curl_malloc(std::size_t size) {
  ++curl_allocations;
  return refuse_curl_memory ? nullptr : std::malloc(size);
}
void* curl_calloc(std::size_t count, std::size_t size) {
  ++curl_allocations;
  return refuse_curl_memory ? nullptr : std::calloc(count, size);
}
// Resizing and copying go straight to the C library, so only fresh allocations are counted and
// refused.
void* curl_realloc(void* p, std::size_t size) { return std::realloc(p, size); }
char* curl_strdup(const char* text) { return ::strdup(text); }

TEST(ClientSettingsCheck, AgentThatCannotBeMadeGivesTheInvalidDataMessage) {
  ASSERT_EQ(curl_global_init_mem(CURL_GLOBAL_DEFAULT, curl_malloc, std::free, curl_realloc, curl_strdup,
                                 curl_calloc),
            CURLE_OK);
  // Creating one handle makes curl allocate through the hooks, and the check on the next line
  // relies on that.
  curl_easy_cleanup(curl_easy_init());
  if (curl_allocations == 0) GTEST_SKIP() << "curl was set up before this test";
  refuse_curl_memory = true;
  const auto client = create_client(false);
  // The flag is cleared before the assertions, so a failing assertion does not leave curl unable
  // to allocate in later tests.
  refuse_curl_memory = false;
  ASSERT_FALSE(client);
  EXPECT_EQ(client.error(), kInvalid);
}

// Only the service with a certificate of the built-in root is talked to; the
// token never reaches any other listener.
TEST_F(Client, TrustsOnlyTheBuiltInRoot) {
  const Saved saved = login();
  const auto& ports = service.ports();
  const struct {
    const char* name;
    int port;
    bool reached;
  } cases[] = {
      {"https", ports.https, true},
      {"other_ca", ports.other_ca, false},
      {"wrong_name", ports.wrong_name, false},
      {"plain_http", ports.plain_http, false},
  };
  for (const auto& c : cases) {
    // Each case points the client at one listener. Only the listener with a certificate of the
    // built-in root and the right name gives an answer.
    ScopedEnv use = TestService::use_port(c.port);
    ApiClient client = make();
    const auto account = fetch_account(client, saved);
    EXPECT_EQ(account.ok(), c.reached) << c.name;
    if (!c.reached) {
      EXPECT_EQ(error_of(account), kConnection) << c.name;
    }
  }
  // A root that the system store trusts does not count either.
  {
    // OpenSSL reads SSL_CERT_FILE and SSL_CERT_DIR for its default trust locations. Pointing both
    // at the other root still leaves the client refusing that listener.
    ScopedEnv file("SSL_CERT_FILE", (TestService::certs_dir() / "other-ca.pem").string());
    ScopedEnv dir("SSL_CERT_DIR", TestService::certs_dir().string());
    ScopedEnv use = TestService::use_port(ports.other_ca);
    ApiClient client = make();
    EXPECT_EQ(error_of(fetch_account(client, saved)), kConnection);
  }
  const auto seen = requests();
  // Of the five attempts, only the first case left a recorded request, and it came over TLS. No
  // other listener recorded a request, so none of them saw the token.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].listener, "https");
  EXPECT_TRUE(seen[0].tls);
}

// A root that the system's own store trusts is not trusted by the client. In
// a private mount namespace the system store is replaced by the other root; a
// plain curl handle then trusts the other service, the client must not.
TEST_F(Client, SystemStoreIsNeverConsulted) {
  const Saved saved = login();
  const int other_port = service.ports().other_ca;
  testing::TempFolder store;
  testing::write_file(store / "ca-certificates.crt",
                      testing::read_file(TestService::certs_dir() / "other-ca.pem"));
  int verdict[2];
  ASSERT_EQ(pipe(verdict), 0);
  // Only the child enters a new mount namespace, so replacing /etc/ssl/certs there leaves the
  // parent untouched. Its verdict is one byte: S skipped, P the replacement had no effect, Y the
  // client refused, N the client trusted the other root.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char result = 'S';  // skipped: no private mount namespace here
    // The root is made recursively private before the bind mount, so the mount does not propagate
    // back to the parent's namespace. Any failed step leaves the verdict at S.
    if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mount(store.path().c_str(), "/etc/ssl/certs", nullptr, MS_BIND, nullptr) == 0) {
      ScopedEnv use = TestService::use_port(other_port);
      // The system store now trusts the other service ...
      CURL* plain = curl_easy_init();
      const std::string url = TestService::origin() + "/v2/catalog";
      // CONNECT_TO sends the service's name on port 443 to the other listener, so the plain handle
      // checks the other certificate under the real host name.
      curl_slist* to = curl_slist_append(nullptr, (TestService::host() + ":443:127.0.0.1:" +
                                                   std::to_string(other_port)).c_str());
      curl_easy_setopt(plain, CURLOPT_URL, url.c_str());
      curl_easy_setopt(plain, CURLOPT_CONNECT_TO, to);
      // Discards the body, which curl would otherwise write to standard output.
      curl_easy_setopt(plain, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
      const bool system_trusts = curl_easy_perform(plain) == CURLE_OK;
      curl_easy_cleanup(plain);
      curl_slist_free_all(to);
      // ... and the client still refuses it.
      auto client = create_client(false);
      const bool refused = client && error_of(fetch_account(*client, saved)) == kConnection;
      // If the plain handle fails, the system store was not replaced, and the client's refusal
      // would then prove nothing.
      result = !system_trusts ? 'P' : refused ? 'Y' : 'N';
    }
    (void)!write(verdict[1], &result, 1);
    // _exit ends the child without running the exit handlers and destructors it inherited from the
    // test process.
    _exit(0);
  }
  char result = 0;
  ASSERT_EQ(read(verdict[0], &result, 1), 1);
  waitpid(child, nullptr, 0);
  close(verdict[0]);
  close(verdict[1]);
  if (result == 'S') GTEST_SKIP() << "no private mount namespace for replacing the system store";
  ASSERT_NE(result, 'P') << "the replaced system store did not take effect";
  EXPECT_EQ(result, 'Y');
  // Only the probe of the plain handle reached the other listener, without a token.
  for (const auto& r : requests()) EXPECT_FALSE(r.header("Authorization")) << r.listener;
}

// The proxy of the environment is used (the tunnel sees only the host and port),
// and the no-proxy list is honoured.
TEST_F(Client, ProxyFromTheEnvironment) {
  const Saved saved = login();
  ScopedEnv direct("VANTOREL_LOCAL_SERVICE_PORT", std::nullopt);  // only the proxy knows the way
  // https_proxy is the lower-case variable curl reads for its HTTPS proxy.
  ScopedEnv proxy("https_proxy", "http://127.0.0.1:" + std::to_string(service.ports().proxy));
  {
    ApiClient client = make();
    ASSERT_TRUE(fetch_account(client, saved));
  }
  const auto seen = requests();
  // The proxy sees only a CONNECT for host:443 and no token. The token appears only in the
  // tunnelled request at the HTTPS listener.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].listener, "proxy");
  EXPECT_EQ(seen[0].method, "CONNECT");
  EXPECT_EQ(seen[0].target, TestService::host() + ":443");
  EXPECT_FALSE(seen[0].header("Authorization"));
  EXPECT_EQ(seen[1].listener, "https");
  EXPECT_EQ(seen[1].header("Authorization"), "Bearer " + saved.token);

  // Without the proxy the test origin's name leads nowhere.
  ScopedEnv bypass("no_proxy", TestService::host());
  ApiClient client = make();
  EXPECT_EQ(error_of(fetch_account(client, saved)), kConnection);
}

TEST_F(Client, HeadersGoInOrderAndNothingElseIsAdded) {
  const Saved saved = login();
  ApiClient client = make();
  ASSERT_TRUE(fetch_catalog(client));
  ASSERT_TRUE(post_json(client, "logout", JsonBody{}, &saved));

  const auto seen = requests();
  ASSERT_EQ(seen.size(), 2u);
  const auto names = [](const RecordedRequest& r) {
    std::vector<std::string> out;
    for (const auto& h : r.headers) out.push_back(h.first);
    return out;
  };
  // The unauthenticated GET carries three headers only. The POST adds Content-Type, Authorization
  // and Content-Length after them, in that order, and no library default such as User-Agent
  // appears.
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/v2/catalog");
  EXPECT_EQ(names(seen[0]), (std::vector<std::string>{"Host", "Accept", "X-Vantorel-Client"}));
  EXPECT_EQ(seen[0].header("X-Vantorel-Client"), "launcher");
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].target, "/v2/logout");
  EXPECT_EQ(names(seen[1]), (std::vector<std::string>{"Host", "Accept", "X-Vantorel-Client", "Content-Type",
                                                      "Authorization", "Content-Length"}));
  EXPECT_EQ(seen[1].header("Content-Type"), "application/json");
  EXPECT_EQ(seen[1].header("Authorization"), "Bearer " + saved.token);
  EXPECT_EQ(seen[1].header("Host"), TestService::host());
  EXPECT_EQ(seen[1].body, "{}");
}

TEST_F(Client, BodyKeysInAscendingByteOrder) {
  // The scripted answer lets register succeed, so only the body sent matters here.
  service.script(R"({"method":"POST","path":"/v2/register","json":{"accepted":true}})");
  ApiClient client = make();
  JsonBody body;
  body.emplace("request_id", "0123456789abcdef0123456789abcdef");
  body.emplace("product", "пуск \"x\"\\");
  body.emplace("expected_price", std::uint64_t{18446744073709551615u});
  body.emplace("products", std::vector<std::string>{"b", "a"});
  body.emplace("Z", "upper case sorts first");
  ASSERT_TRUE(post_json(client, "register", body, nullptr));
  const auto seen = requests();
  ASSERT_EQ(seen.size(), 1u);
  // Keys come out in byte order ("Z" is 0x5A, before any lower-case letter). Array items keep
  // their order, non-ASCII text is sent as raw UTF-8 with the quote and backslash escaped, and the
  // largest 64-bit value is written in full.
  EXPECT_EQ(seen[0].body,
            R"({"Z":"upper case sorts first","expected_price":18446744073709551615,"product":"пуск \"x\"\\",)"
            R"("products":["b","a"],"request_id":"0123456789abcdef0123456789abcdef"})");
}

TEST_F(Client, StatusesBecomeTheirMessages) {
  const Saved saved = login();
  const struct {
    int status;
    std::string message;
  } cases[] = {
      {400, std::string(messages::check_input)},
      {422, std::string(messages::check_input)},
      {401, kExpired},
      {403, kExpired},
      {404, std::string(messages::service_unavailable)},
      {503, std::string(messages::service_unavailable)},
      {409, std::string(messages::order_exists)},
      {429, std::string(messages::too_many_attempts)},
      {500, kConnection},
      {418, kConnection},
      {302, kInvalid},
      {204, kInvalid},
      {300, kInvalid},
  };
  // One client serves every status in turn, so each answer must leave the connection usable for
  // the next one.
  ApiClient client = make();
  for (const auto& c : cases) {
    // A 204 carries no body (one would be left on the connection).
    const std::string body = c.status == 204 ? "" : R"(,"json":{"login":"anna","subscriptions":[],"orders":[]})";
    service.script(R"({"method":"GET","path":"/v2/account","status":)" + std::to_string(c.status) + body + "}");
    EXPECT_EQ(error_of(fetch_account(client, saved)), c.message) << c.status;
  }
  // The build list's refusal is not an expired login.
  service.script(R"({"method":"GET","path":"/v2/releases","status":403})");
  const auto releases = fetch_releases(client, saved);
  ASSERT_FALSE(releases);
  EXPECT_NE(releases.error(), kExpired);
}

TEST_F(Client, RedirectIsNotFollowed) {
  service.script(R"({"method":"GET","path":"/v2/catalog","redirect":"https://)" +
                 TestService::host() + R"(/v2/catalog","times":-1})");
  ApiClient client = make();
  // Even a redirect to the same URL is refused with the invalid-data message, and only the first
  // request is recorded.
  EXPECT_EQ(error_of(fetch_catalog(client)), kInvalid);
  EXPECT_EQ(requests().size(), 1u);
}

TEST_F(Client, SuccessBodyIsCappedAt256KiB) {
  // 256 KiB is 262144 bytes. That size is accepted and one byte more is refused, whether the body
  // has a length or comes in chunks. A declared Content-Length above the cap, small or huge, is
  // refused too.
  ApiClient client = make();
  const struct {
    std::string script;
    bool accepted;
  } cases[] = {
      {R"("json_padding":262144)", true},
      {R"("json_padding":262145)", false},
      {R"("json_padding":262144,"chunked":true)", true},
      {R"("json_padding":262145,"chunked":true)", false},
      {R"("json_padding":262144,"extra":"x","content_length":262145)", false},
      {R"("json_padding":16777216)", false},
      {R"("json_padding":300000,"content_length":"1000000000000")", false},
  };
  for (const auto& c : cases) {
    service.script(R"({"method":"POST","path":"/v2/register",)" + c.script + "}");
    const auto answer = post_json(client, "register", JsonBody{}, nullptr);
    EXPECT_EQ(answer.ok(), c.accepted) << c.script;
    if (!c.accepted) {
      EXPECT_EQ(error_of(answer), kInvalid) << c.script;
    }
  }
}

TEST_F(Client, BrokenAnswersGiveFixedMessages) {
  ApiClient client = make();
  const struct {
    std::string script;
    std::string message;
  } cases[] = {
      {R"("body":"{\"accepted\":tru")", kInvalid},
      {R"("body":"{} {}")", kInvalid},
      {R"("body_b64":"eyJhIjoiwCJ9")", kInvalid},  // {"a":"\xC0"}: not UTF-8
      {R"("json":{"accepted":true},"cut_after":5,"content_length":100)", kConnection},
      {R"("drop":true)", kConnection},
      {R"("reset":true)", kConnection},
      {R"("json":{"a":1},"content_length":"-1")", kConnection},
      {R"("raw":"garbage\r\n\r\n")", kConnection},
  };
  for (const auto& c : cases) {
    service.script(R"({"method":"POST","path":"/v2/register",)" + c.script + "}");
    EXPECT_EQ(error_of(post_json(client, "register", JsonBody{}, nullptr)), c.message) << c.script;
  }
}

TEST_F(Client, OrderConflictsAndStatuses) {
  const Saved saved = login();
  ApiClient client = make();
  const std::string order = R"({"id":"o1","product":"paint","price":490,"status":"pending"})";
  // A 409 is read for its "error" string. The three known values get their own messages; any other
  // shape gets the general conflict message; a body that is not JSON is invalid data; a conflict
  // body over 4096 bytes is refused. A 403 means an expired login even with an error field.
  const struct {
    std::string script;
    std::string message;  // empty: success
  } cases[] = {
      {R"("status":409,"json":{"error":"order_already_pending"})", std::string(messages::order_already_pending)},
      {R"("status":409,"json":{"error":"price_changed"})", std::string(messages::order_price_changed)},
      {R"("status":409,"json":{"error":"bundle_better"})", std::string(messages::order_bundle_better)},
      {R"("status":409,"json":{"error":"something_else"})", std::string(messages::order_conflict)},
      {R"("status":409,"json":{"error":42})", std::string(messages::order_conflict)},
      {R"("status":409,"json":["error","price_changed"])", std::string(messages::order_conflict)},
      {R"("status":409,"json":{})", std::string(messages::order_conflict)},
      {R"("status":409,"body":"not json")", kInvalid},
      {R"("status":409,"json_padding":4096)", std::string(messages::order_conflict)},
      {R"("status":409,"json_padding":4097)", kInvalid},
      {R"("status":403,"json":{"error":"price_changed"})", kExpired},
      {R"("status":422)", std::string(messages::check_input)},
      {R"("status":500)", kConnection},
      {R"("status":301,"json":)" + order, kInvalid},
      {R"("status":201,"json":)" + order, ""},
      {R"("status":200,"json":{"id":"o1"})", kInvalid},
  };
  for (const auto& c : cases) {
    service.script(R"({"method":"POST","path":"/v2/orders",)" + c.script + "}");
    const auto answer = post_order(client, JsonBody{{"product", "paint"}}, saved);
    // Success maps to the empty string, matching the empty message of the success case.
    EXPECT_EQ(answer ? std::string() : answer.error(), c.message) << c.script;
  }
}

// An authenticated request with a login that may not be used sends nothing.
TEST_F(Client, UnusableStoredLoginIsNeverSent) {
  const Saved good = login();
  std::vector<Saved> bad(6, good);
  bad[0].origin.pop_back();                         // the origin without its final "/"
  bad[1].token.pop_back();                          // 42 characters after the prefix
  bad[2].token += "A";                              // 44
  bad[3].expires_at = unix_now();                   // expires this second
  bad[4].login = "va-anna";                         // breaks the login rule
  bad[5].token[10] = '+';                           // not a token character
  ApiClient client = make();
  for (const Saved& s : bad) {
    EXPECT_FALSE(session_valid(client, s)) << s.origin << " " << s.token;
    EXPECT_EQ(error_of(fetch_account(client, s)), kExpired);
    EXPECT_EQ(error_of(post_order(client, JsonBody{}, s)), kExpired);
  }
  // None of the eighteen calls reached the service, because an unusable login is refused before
  // anything is sent. The good login still passes.
  EXPECT_TRUE(requests().empty());
  EXPECT_TRUE(session_valid(client, good));
}

TEST_F(Client, StalledAnswersEndWithinTheStallTime) {
  ClientTimeouts t;
  // Each case stalls the service for 20 s at a different point. The 400 ms stall limit must end
  // all three, and the 5 s bound is far below the stall.
  t.stall_ms = 400;
  const struct {
    std::string script;
  } cases[] = {
      {R"("stall_before_status":20)"},
      {R"("stall_after_headers":20,"json":{"accepted":true})"},
      {R"("stall_after_bytes":3,"stall_seconds":20,"json":{"accepted":true})"},
  };
  ApiClient client = make(t);
  for (const auto& c : cases) {
    service.script(R"({"method":"POST","path":"/v2/register",)" + c.script + "}");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of(post_json(client, "register", JsonBody{}, nullptr)), kConnection) << c.script;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.script;
  }
  service.reset();  // ends the stalls still running on the service's side
}

TEST_F(Client, SlowButMovingAnswerEndsAtTheOverallTimeOut) {
  ClientTimeouts t;
  // Chunks of 10 bytes every 0.1 s never pause for 2 s, so only the 800 ms total limit can end the
  // request. A 1000-byte body at that rate would take about ten seconds.
  t.stall_ms = 2'000;
  t.total_ms = 800;
  ApiClient client = make(t);
  service.script(
      R"({"method":"POST","path":"/v2/register","json_padding":1000,"chunk_size":10,"chunk_delay":0.1})");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(error_of(post_json(client, "register", JsonBody{}, nullptr)), kConnection);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  service.reset();
}

TEST_F(Client, OneClientServesSeveralRequests) {
  const Saved saved = login();
  ApiClient client = make();
  ASSERT_TRUE(fetch_account(client, saved));
  ASSERT_TRUE(fetch_catalog(client));
  ASSERT_TRUE(fetch_releases(client, saved));
  // Three operations on one client give exactly three requests; none is repeated.
  EXPECT_EQ(requests().size(), 3u);
}

// A kept-alive connection that the service closes after taking the request
// must not make the client send it again on a new connection: the service
// may already have acted on it. The script matches only a request on a reused
// connection, so it also shows that the connection is kept between requests.
TEST_F(Client, RequestOnADeadKeptAliveConnectionIsNotSentAgain) {
  const Saved saved = login();
  const struct {
    std::string method, path;
    std::function<std::string(ApiClient&)> send;
  } cases[] = {
      {"GET", "/v2/catalog", [](ApiClient& c) { return error_of(fetch_catalog(c)); }},
      {"POST", "/v2/orders",
       [&](ApiClient& c) { return error_of(post_order(c, JsonBody{{"product", "paint"}}, saved)); }},
  };
  for (const auto& c : cases) {
    // Clears the recorded requests, so the count below covers only this case.
    service.control("DELETE", "/requests");
    ApiClient client = make();
    // This first request opens the connection that the scripted answer then finds reused.
    ASSERT_TRUE(fetch_account(client, saved));
    service.script(R"({"method":")" + c.method + R"(","path":")" + c.path + R"(","reused":true,"drop":true})");
    EXPECT_EQ(c.send(client), kConnection) << c.path;
    const auto log = requests();
    // Exactly one request reached the path, so neither the GET nor the order POST was sent again
    // after the drop.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const RecordedRequest& r) { return r.path == c.path; }), 1)
        << c.path;
    // The client is still usable: the next request goes out on a new connection.
    EXPECT_TRUE(fetch_account(client, saved)) << c.path;
  }
}

}  // namespace
}  // namespace vantorel
