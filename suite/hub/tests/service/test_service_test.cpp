// The local test service seen through curl's real TLS, with the test root as
// the only trust anchor: what the hub's client and installer tests rely on.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <string>
#include <vector>

#include "records/account.h"
#include "records/builtin_catalog.h"
#include "records/catalog.h"
#include "records/credentials.h"
#include "records/program_table.h"
#include "test_service.h"

namespace vantorel::testing {
namespace {

// One answer as curl saw it; status stays 0 when no HTTP status line arrived, as in the timeout
// case.
struct Fetched {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  // Each line keeps its trailing CRLF, and the first line is the status line.
  std::vector<std::string> headers;  // raw header lines of the answer
  // Wall-clock time of curl_easy_perform, used to check that scripted stalls really delayed the
  // answer.
  double seconds = 0;
};

size_t append_body(char* data, size_t size, size_t count, void* out) {
  // Returning a count other than size * count makes curl abort the transfer with a write error, so
  // the whole chunk is always taken.
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

size_t append_header(char* data, size_t size, size_t count, void* out) {
  // curl calls this once per header line, including the status line and the blank line that ends
  // the headers.
  static_cast<std::vector<std::string>*>(out)->emplace_back(data, size * count);
  return size * count;
}

// One request to the origin's host mapped to a local port, as the hub does it,
// or sent through a proxy when one is given.
Fetched fetch(int port, const std::string& path, const std::vector<std::string>& headers = {},
              const std::string* post = nullptr, long timeout_ms = 10000, const std::string& proxy = {}) {
  Fetched f;
  CURL* c = curl_easy_init();
  const std::string url = TestService::origin() + path;
  const std::string connect_to = TestService::host() + ":443:127.0.0.1:" + std::to_string(port);
  const std::string ca = TestService::root_ca().string();
  curl_slist* map = curl_slist_append(nullptr, connect_to.c_str());
  curl_slist* list = nullptr;
  for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  if (proxy.empty()) {
    curl_easy_setopt(c, CURLOPT_CONNECT_TO, map);
  } else {
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
  }
  // Only the test root is trusted: CAINFO names it, and clearing CAPATH drops any default
  // certificate directory.
  curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
  curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  // Without NOPROXY "*", a proxy set in the environment could take the direct requests away from
  // the local port.
  if (proxy.empty()) curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  // NOSIGNAL keeps curl's timeouts from using signals, which could disturb other threads in the
  // test process.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &f.body);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, append_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &f.headers);
  // The body is sent with an explicit size, so it need not be NUL-terminated and may contain any
  // bytes.
  if (post) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, post->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->size()));
  }
  const auto start = std::chrono::steady_clock::now();
  f.code = curl_easy_perform(c);
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The status is read even when the transfer failed, so a cut-short answer still reports the 200
  // it began with.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &f.status);
  // The lists must outlive curl_easy_perform, so they are freed only after it returns.
  curl_slist_free_all(list);
  curl_slist_free_all(map);
  curl_easy_cleanup(c);
  return f;
}

// Returns the string value of the first "token" key, or an empty string if there is none. The
// offset 9 is the length of the "token":" prefix: 1 quote, 5 letters, a quote, a colon and the
// opening quote.
std::string token_of(const std::string& identity) {
  const auto at = identity.find("\"token\":\"");
  if (at == std::string::npos) return {};
  return identity.substr(at + 9, identity.find('"', at + 9) - at - 9);
}

// The named entry of a zip archive held in memory.
std::string zip_entry(const std::string& archive, const std::string& name) {
  zip_error_t error;
  zip_error_init(&error);
  // The final 0 tells libzip not to free the buffer, which stays owned by the archive string.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* z = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  std::string out;
  if (z) {
    zip_stat_t st;
    // The entry is opened only if zip_stat finds it, since st.size is needed to size the output.
    zip_file_t* f = zip_stat(z, name.c_str(), ZIP_FL_ENC_RAW, &st) == 0 ? zip_fopen(z, name.c_str(), 0) : nullptr;
    if (f) {
      out.resize(st.size);
      // A short read clears the output, so callers see either the whole entry or an empty string.
      if (zip_fread(f, out.data(), st.size) != static_cast<zip_int64_t>(st.size)) out.clear();
      zip_fclose(f);
    }
    zip_close(z);
  } else if (source) {
    zip_source_free(source);
  }
  zip_error_fini(&error);
  return out;
}

class TestServiceTest : public ::testing::Test {
 protected:
  // One service is shared by every test, and reset() runs first, because tests assert exact
  // request-log sizes and account state built only from their own calls.
  void SetUp() override { service.reset(); }
  TestService& service = TestService::shared();
};

TEST_F(TestServiceTest, CatalogComesOverTlsAnchoredInTheTestRoot) {
  const auto f = fetch(service.https_port(), "/v2/catalog");
  ASSERT_EQ(f.code, CURLE_OK) << curl_easy_strerror(f.code);
  EXPECT_EQ(f.status, 200);
  EXPECT_NE(f.body.find(R"("bundle":{"id":"all")"), std::string::npos);
  // Every program in the table must appear as a product entry of the served catalog.
  for (const auto& program : program_table) {
    EXPECT_NE(f.body.find("{\"id\":\"" + std::string(program.id) + "\""), std::string::npos) << program.id;
  }
  const auto log = service.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].tls);
  EXPECT_EQ(log[0].listener, "https");
  EXPECT_EQ(log[0].path, "/v2/catalog");
}

TEST_F(TestServiceTest, OtherRootWrongNameAndPlainHttpAreRefused) {
  struct Case {
    int port;
    CURLcode expected;
  };
  // A certificate from another root and one for another name both fail verification, while a TLS
  // handshake against plain HTTP fails to connect.
  const Case cases[] = {
      {service.ports().other_ca, CURLE_PEER_FAILED_VERIFICATION},
      {service.ports().wrong_name, CURLE_PEER_FAILED_VERIFICATION},
      {service.ports().plain_http, CURLE_SSL_CONNECT_ERROR},
  };
  for (const auto& c : cases) {
    const auto f = fetch(c.port, "/v2/catalog");
    EXPECT_EQ(f.code, c.expected) << "port " << c.port << ": " << curl_easy_strerror(f.code);
  }
  // None of these connections got as far as a logged request.
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(TestServiceTest, ProxyTunnelsTheOriginToTheService) {
  // Port 0 is unused here, because with a proxy curl tunnels to the origin with CONNECT instead of
  // applying CONNECT_TO.
  const auto f = fetch(0, "/v2/catalog", {}, nullptr, 10000,
                       "http://127.0.0.1:" + std::to_string(service.ports().proxy));
  ASSERT_EQ(f.code, CURLE_OK) << curl_easy_strerror(f.code);
  EXPECT_EQ(f.status, 200);
  const auto log = service.requests();
  // The proxy logs the CONNECT first; the tunnelled HTTPS request follows as a second entry.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].listener, "proxy");
  EXPECT_EQ(log[0].method, "CONNECT");
  EXPECT_EQ(log[0].target, "hub.vantorel.test:443");
  EXPECT_EQ(log[1].listener, "https");
  EXPECT_EQ(log[1].path, "/v2/catalog");
}

TEST_F(TestServiceTest, RequestLogKeepsHeadersRawAndInWireOrder) {
  const std::string body = R"({"login":"anna","password":"пароль-пароль"})";
  const auto f = fetch(service.https_port(), "/v2/login?x=1",
                       {"Accept:", "X-Vantorel-Client: launcher", "Content-Type: application/json",
                        "x-ODD-case:  a: b ", "X-Vantorel-Client: twice"},
                       &body);
  ASSERT_EQ(f.code, CURLE_OK);
  // No account exists after reset, so the login is refused with 401, but the request is still
  // logged.
  EXPECT_EQ(f.status, 401);
  const auto log = service.requests();
  ASSERT_EQ(log.size(), 1u);
  const auto& r = log[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/v2/login?x=1");
  EXPECT_EQ(r.path, "/v2/login");
  EXPECT_EQ(r.body, body);
  // Parsed headers keep wire order, duplicates and the sender's case, with values trimmed at both
  // ends; curl adds Host first and Content-Length last.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Host", "hub.vantorel.test"},
      {"X-Vantorel-Client", "launcher"},
      {"Content-Type", "application/json"},
      {"x-ODD-case", "a: b"},
      {"X-Vantorel-Client", "twice"},
      {"Content-Length", std::to_string(body.size())},
  };
  EXPECT_EQ(r.headers, expected);
  // The raw head still holds the untrimmed value with its two leading spaces and trailing space.
  EXPECT_NE(r.head.find("\r\nx-ODD-case:  a: b \r\n"), std::string::npos);
  // The lookup ignores case and returns the first of the duplicate headers.
  EXPECT_EQ(r.header("x-vantorel-client"), "launcher");
  EXPECT_EQ(r.header("Authorization"), std::nullopt);
}

TEST_F(TestServiceTest, ScriptedAnswersAreWrittenAsScripted) {
  struct Case {
    const char* script;
    CURLcode code;
    long status;
    std::string body;
    double min_seconds;
    // Cases that give no timeout use curl's 10-second limit.
    long timeout_ms = 10000;
  };
  // The payload is sized so that the whole JSON body is exactly 262144 bytes: the opening {"p":"
  // takes 6 bytes and the closing "} takes 2, leaving 262144 - 8 bytes of padding.
  const std::string padded = R"({"p":")" + std::string(262144 - 8, 'x') + R"("})";
  const Case cases[] = {
      {R"({"json_padding":262144})", CURLE_OK, 200, padded, 0},
      {R"({"status":503,"json":{"error":"down"}})", CURLE_OK, 503, R"({"error":"down"})", 0},
      {R"({"body":"abcde","content_length":"+5"})", CURLE_OK, 200, "abcde", 0},
      {R"({"body":"abcde","content_length":"-1"})", CURLE_WEIRD_SERVER_REPLY, 200, "", 0},
      {R"({"body":"abc","extra":"defgh"})", CURLE_OK, 200, "abc", 0},
      {R"({"body":"0123456789","stall_after_headers":0.6,"cut_after":5})", CURLE_PARTIAL_FILE, 200, "01234", 0.5},
      {R"({"body":"0123456789","stall_after_bytes":3,"stall_seconds":0.6})", CURLE_OK, 200, "0123456789", 0.5},
      {R"({"stall_before_status":5,"body":"late"})", CURLE_OPERATION_TIMEDOUT, 0, "", 0.9, 1000},
  };
  for (const auto& c : cases) {
    // Skipping each script's leading brace merges it into one object that also matches GET on
    // /v2/catalog.
    service.script(std::string(R"({"method":"GET","path":"/v2/catalog",)") + (c.script + 1));
    const auto f = fetch(service.https_port(), "/v2/catalog", {}, nullptr, c.timeout_ms);
    EXPECT_EQ(f.code, c.code) << c.script << ": " << curl_easy_strerror(f.code);
    EXPECT_EQ(f.status, c.status) << c.script;
    EXPECT_EQ(f.body, c.body) << c.script;
    EXPECT_GE(f.seconds, c.min_seconds) << c.script;
  }
  // Every script was used up: the service answers for itself again.
  const auto f = fetch(service.https_port(), "/v2/catalog");
  EXPECT_EQ(f.status, 200);
  // Only the service's own catalog begins with the products array, so this shows no script was
  // left over.
  EXPECT_EQ(f.body.rfind(R"({"products":[)", 0), 0u);
}

TEST_F(TestServiceTest, RedirectIsAnsweredAndDuplicateHeadersKept) {
  // The two X-A headers are duplicates on purpose; the answer must carry both.
  service.script(R"({"path":"/v2/account","redirect":"https://elsewhere.invalid/",
                     "headers":[["X-A","1"],["X-A","2"]]})");
  const auto f = fetch(service.https_port(), "/v2/account");
  ASSERT_EQ(f.code, CURLE_OK);
  EXPECT_EQ(f.status, 302);
  ASSERT_GE(f.headers.size(), 4u);
  EXPECT_EQ(f.headers[1], "X-A: 1\r\n");
  EXPECT_EQ(f.headers[2], "X-A: 2\r\n");
  EXPECT_EQ(f.headers[3], "Location: https://elsewhere.invalid/\r\n");
}

TEST_F(TestServiceTest, PackagesMatchTheirReleaseRecordsAndNeedAToken) {
  service.add_account("anna", "correct horse battery", "", R"([])");
  service.subscribe("anna", "all");
  const std::string credentials = R"({"login":"anna","password":"correct horse battery"})";
  const auto identity = fetch(service.https_port(), "/v2/login", {"Content-Type: application/json"}, &credentials);
  ASSERT_EQ(identity.status, 200) << identity.body;
  const std::string token = token_of(identity.body);
  // The token's length and prefix are checked as the service issues them.
  ASSERT_EQ(token.size(), 46u);
  EXPECT_EQ(token.rfind("vh2", 0), 0u);
  const auto bearer = "Authorization: Bearer " + token;

  const auto releases = fetch(service.https_port(), "/v2/releases", {bearer});
  ASSERT_EQ(releases.status, 200);
  const auto packages = service.packages();
  std::size_t windows_builds = 0;
  for (const auto& p : packages) {
    // Each record must appear verbatim in the releases answer, starting with its product field.
    ASSERT_EQ(p.record_json.rfind(R"({"product":")", 0), 0u);
    EXPECT_NE(releases.body.find(p.record_json), std::string::npos) << p.product;
    if (p.platform != "windows" || p.architecture != "x64") continue;
    ++windows_builds;
    // Identity encoding keeps the bytes exactly as stored, so size and SHA-256 can be compared.
    const auto f = fetch(service.https_port(), p.url, {bearer, "Accept-Encoding: identity"});
    ASSERT_EQ(f.status, 200) << p.url;
    EXPECT_EQ(f.body.size(), p.size);
    EXPECT_EQ(sha256_hex(f.body), p.sha256);
    // The executable carries the program table's name and a 64-bit x86 header.
    const auto* program = find_program(p.product);
    ASSERT_NE(program, nullptr);
    const std::string exe = zip_entry(f.body, std::string(program->executable) + ".exe");
    ASSERT_GE(exe.size(), 64u) << p.product;
    EXPECT_EQ(exe.substr(0, 2), "MZ");
    // Bytes 60 and 61 hold the little-endian offset of the PE header; for example, 0x80 and 0x00
    // give offset 128. Six bytes are compared because the expected signature contains NUL bytes.
    const auto at = static_cast<unsigned char>(exe[60]) | static_cast<unsigned char>(exe[61]) << 8;
    EXPECT_EQ(exe.substr(at, 6), std::string("PE\0\0\x64\x86", 6)) << p.product;
  }
  EXPECT_EQ(windows_builds, program_count);

  // A script can cut the real download short.
  const auto& paint = packages.front();
  // The passthrough script lets the real package be served but cuts it after 100 bytes, so the
  // body must equal the first 100 bytes of the package file.
  service.script(R"({"prefix":"/v2/packages/","passthrough":true,"cut_after":100})");
  const auto cut = fetch(service.https_port(), paint.url, {bearer});
  EXPECT_EQ(cut.code, CURLE_PARTIAL_FILE);
  EXPECT_EQ(cut.body, read_file(paint.file).substr(0, 100));

  // Without a token the package is refused with 401, a token for an account with no subscription
  // gets 403, and once tokens are expired the first bearer gets 401 too.
  EXPECT_EQ(fetch(service.https_port(), paint.url).status, 401);
  service.add_account("boris", "correct horse battery");
  const auto other = "Authorization: Bearer " + service.issue_token("boris").token;
  EXPECT_EQ(fetch(service.https_port(), paint.url, {other}).status, 403);
  service.expire_tokens();
  EXPECT_EQ(fetch(service.https_port(), paint.url, {bearer}).status, 401);
}

TEST_F(TestServiceTest, AddedPackagesAndOverriddenAnswersAreServed) {
  service.add_account("anna", "correct horse battery");
  service.subscribe("anna", "paint");
  const auto bearer = "Authorization: Bearer " + service.issue_token("anna").token;

  const std::string bytes = "not a zip archive";
  // The package is given as base64 inside the JSON request, and its URL is built from the SHA-256
  // of the raw bytes.
  const auto added = service.add_package(R"({"product":"paint","version":"2.5.0-rc.1+7","archive_b64":")" +
                                         base64_encode(bytes) + "\"}");
  EXPECT_EQ(added.sha256, sha256_hex(bytes));
  EXPECT_EQ(added.size, bytes.size());
  EXPECT_EQ(added.url, "/v2/packages/paint/windows/" + added.sha256);
  EXPECT_EQ(service.packages().front().sha256, added.sha256);  // offered before the older build
  const auto releases = fetch(service.https_port(), "/v2/releases", {bearer});
  // The added package's record must open the packages array, ahead of every built-in package.
  EXPECT_EQ(releases.body.rfind(R"({"packages":[)" + added.record_json, 0), 0u);
  EXPECT_EQ(fetch(service.https_port(), added.url, {bearer}).body, bytes);

  service.set_catalog("{not json");
  // A catalog set this way is served verbatim, even when it is not valid JSON.
  EXPECT_EQ(fetch(service.https_port(), "/v2/catalog").body, "{not json");
  service.restore_catalog();
  EXPECT_EQ(fetch(service.https_port(), "/v2/catalog").body.rfind(R"({"products":[)", 0), 0u);

  // A token issued with this argument is refused, while the token issued earlier still works.
  const auto stale = service.issue_token("anna", 1);
  EXPECT_EQ(fetch(service.https_port(), "/v2/account", {"Authorization: Bearer " + stale.token}).status, 401);
  EXPECT_EQ(fetch(service.https_port(), "/v2/account", {bearer}).status, 200);
}

TEST_F(TestServiceTest, AnswersReadAsTheHubsRecordsAndTheCatalogMerges) {
  // The demo account of the standalone runner obeys the credential rules.
  EXPECT_TRUE(validate_credentials("demo", "vantorel-demo").ok());

  const auto catalog = fetch(service.https_port(), "/v2/catalog");
  auto remote = read_catalog(catalog.body);
  ASSERT_TRUE(remote.ok());
  // The fetched catalog must parse and merge; the merge yields 4 offers, and each product keeps
  // the price of the program at the same index.
  const auto merged = merge_remote_catalog(std::move(*remote));
  ASSERT_TRUE(merged.ok()) << "the service's catalog must merge";
  EXPECT_EQ(merged->offers.size(), 4u);
  for (std::size_t i = 0; i < program_count; ++i) {
    EXPECT_EQ(merged->products[i].price, program_table[i].price);
  }

  service.add_account("anna", "correct horse battery");
  service.subscribe("anna", "paint");
  const std::string credentials = R"({"login":"anna","password":"correct horse battery"})";
  const auto login = fetch(service.https_port(), "/v2/login", {"Content-Type: application/json"}, &credentials);
  const auto identity = read_identity(login.body);
  ASSERT_TRUE(identity.ok());
  EXPECT_EQ(identity->login, "anna");
  EXPECT_FALSE(has_invalid_token_char(identity->token));
  const auto bearer = "Authorization: Bearer " + identity->token;

  // The order uses a fresh request id, and the answer must read as a pending order.
  const std::string request = R"({"product":"vector","request_id":")" + new_request_id() + "\"}";
  const auto sent = fetch(service.https_port(), "/v2/orders", {bearer, "Content-Type: application/json"}, &request);
  const auto order = read_order(sent.body);
  ASSERT_TRUE(order.ok());
  EXPECT_EQ(order->status, "pending");

  const auto account = read_account(fetch(service.https_port(), "/v2/account", {bearer}).body);
  ASSERT_TRUE(account.ok());
  // The account must show both the subscription added above and the order just sent as pending.
  EXPECT_TRUE(subscription_expiry(*account, "paint").has_value());
  EXPECT_TRUE(has_pending_order(*account, "vector"));

  const auto releases = read_releases(fetch(service.https_port(), "/v2/releases", {bearer}).body);
  ASSERT_TRUE(releases.ok());
  std::size_t windows_builds = 0;
  for (const auto& p : releases->packages) {
    if (p.platform != "windows" || p.architecture != "x64") continue;
    ++windows_builds;
    // Each Windows x64 package's URL is built from its product and SHA-256, and its file name ends
    // in .zip.
    EXPECT_EQ(p.url, "/v2/packages/" + p.product + "/windows/" + p.sha256);
    EXPECT_TRUE(p.filename.ends_with(".zip"));
  }
  EXPECT_EQ(windows_builds, program_count);
}

TEST_F(TestServiceTest, OrdersRepeatByRequestIdAndConflictWith409) {
  service.add_account("anna", "correct horse battery");
  const auto bearer = "Authorization: Bearer " + service.issue_token("anna").token;
  auto order = [&](const std::string& body) {
    return fetch(service.https_port(), "/v2/orders", {bearer, "Content-Type: application/json"}, &body);
  };
  // The 32-character ids pass the request-id check, while "short" below is refused with 422.
  const std::string id(32, 'a');
  const auto first = order(R"({"product":"paint","request_id":")" + id + "\"}");
  ASSERT_EQ(first.status, 201) << first.body;
  EXPECT_NE(first.body.find(R"("product":"paint","products":[],"price":690,"status":"pending")"), std::string::npos);
  const auto again = order(R"({"product":"paint","request_id":")" + id + "\"}");
  // Repeating a request id returns the stored order with 200 instead of 201, and the body is
  // identical.
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body, first.body);

  struct Case {
    std::string body;
    long status;
    std::string error;
  };
  const Case cases[] = {
      {R"({"products":["paint","photo"],"expected_price":1422,"request_id":")" + std::string(32, 'b') + "\"}",
       409, "order_already_pending"},
      {R"({"product":"photo","expected_price":1,"request_id":")" + std::string(32, 'c') + "\"}", 409,
       "price_changed"},
      {R"({"product":"photo","request_id":"short"})", 422, "invalid_request_id"},
  };
  for (const auto& c : cases) {
    const auto f = order(c.body);
    EXPECT_EQ(f.status, c.status) << c.body;
    // Every refusal body is exactly one error object naming the reason.
    EXPECT_EQ(f.body, R"({"error":")" + c.error + "\"}") << c.body;
  }
  // A set priced with the discount table: develop + photo at 10 % off, or its offer's price.
  const auto set = order(R"({"products":["develop","photo"],"expected_price":1258,"request_id":")" +
                         std::string(32, 'd') + "\"}");
  EXPECT_EQ(set.status, 201) << set.body;
  EXPECT_NE(set.body.find(R"("product":"develop+photo","products":["develop","photo"],"price":1258)"),
            std::string::npos);
}

}  // namespace
}  // namespace vantorel::testing
