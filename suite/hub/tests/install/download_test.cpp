// Downloads from the local HTTPS test service through the hub's own client.
#include <gtest/gtest.h>

#include <chrono>

#include "api/client.h"
#include "install/download.h"
#include "install/messages.h"
#include "install_fixture.h"
#include "test_service.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using testing::TestService;

// Each test starts from a reset shared service with one subscribed account and one offered paint
// build. install() runs download_and_install with a fresh long-running client, and expect_refused
// checks the message, that nothing is installed and that the program folder is empty.
class DownloadTest : public testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    // The service is shared by every test, so the reset clears earlier accounts, packages, scripts
    // and requests; the header test counts on requests() holding only its own single request.
    service_.reset();
    service_.add_account("anna", "correct horse battery");
    service_.subscribe("anna", "paint");
    token_ = service_.issue_token("anna").token;
    // The version carries a pre-release tag and build metadata; the header test expects
    // installed_version to return it unchanged.
    offer(R"({"product":"paint","version":"2.5.0-rc.1+b7"})");
  }

  void offer(const std::string& package_json) {
    // Copies the service's record into package_ in the order of Package's fields, so the download
    // uses the same URL, digest and size the service serves.
    const auto offered = service_.add_package(package_json);
    package_ = {offered.product, offered.platform, offered.architecture, offered.version,
                offered.sha256,  offered.size,     offered.url,          offered.filename};
  }

  Status<std::string> install(const Package& package) {
    auto client = create_client(/*long_running=*/true);
    // A client that cannot be created ends the install with its own error, before any request.
    if (!client) return fail(client.error());
    return download_and_install(package, *client->agent, client->base, token_, progress_);
  }
  Status<std::string> install() { return install(package_); }
  std::size_t downloads() const {
    std::size_t n = 0;
    // Only package downloads count; the boolean adds 0 or 1 for each request in the service's log.
    for (const auto& r : service_.requests()) n += r.path.starts_with("/v2/packages/");
    return n;
  }
  void expect_refused(const Status<std::string>& result, std::string_view message, const std::string& label) {
    ASSERT_FALSE(result) << label;
    EXPECT_EQ(result.error(), message) << label;
    EXPECT_EQ(installed_version("paint"), std::nullopt) << label;
    // Nothing is left: no lock file, archive or build folder.
    EXPECT_TRUE(listing().empty() || listing() == std::vector<std::string>{"install.lock"}) << label;
  }

  // port_ is initialized from service_, so service_ must stay declared first; the ScopedEnv keeps
  // the HTTPS setting for the fixture's lifetime.
  const TestService& service_ = TestService::shared();
  testing::ScopedEnv port_ = service_.use_https();
  std::string token_;
  Package package_;
  // One progress object serves every install of a test; its byte count must equal the package size
  // after a full download.
  std::shared_ptr<InstallProgress> progress_ = new_progress();
};

TEST_F(DownloadTest, InstallsWithExactlyItsHeaders) {
  const auto result = install();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(installed_version("paint"), "2.5.0-rc.1+b7");
  EXPECT_EQ(progress_->bytes.load(), package_.size);

  const auto requests = service_.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& get = requests[0];
  EXPECT_EQ(get.method, "GET");
  EXPECT_EQ(get.target, package_.url);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Host", "hub.vantorel.test"},
      {"X-Vantorel-Client", "launcher"},
      {"Authorization", "Bearer " + token_},
      {"Accept-Encoding", "identity"},
  };
  // Comparing the whole vector checks the order and that no other header is sent; "identity" asks
  // for the body without any content coding.
  EXPECT_EQ(get.headers, expected);
}

TEST_F(DownloadTest, StatusesOtherThan200) {
  struct Case {
    std::string script;
    std::string_view message;
  };
  const std::string prefix = R"({"prefix":"/v2/packages/",)";
  // 401 maps to login_expired, 403 to no_subscription and 404 to build_unavailable. Any other
  // status, including 204 and 5xx, and a redirect even to the package's own URL give
  // download_failed.
  const std::vector<Case> cases = {
      {prefix + R"("status":401,"json":{"error":"unauthorized"}})", install_messages::login_expired},
      {prefix + R"("status":403})", install_messages::no_subscription},
      {prefix + R"("status":404})", install_messages::build_unavailable},
      {prefix + R"("status":500})", install_messages::download_failed},
      {prefix + R"("status":503})", install_messages::download_failed},
      {prefix + R"("status":204})", install_messages::download_failed},
      {prefix + R"("redirect":"https://hub.vantorel.test)" + package_.url + R"("})", install_messages::download_failed},
  };
  for (const Case& c : cases) {
    service_.script(c.script);
    expect_refused(install(), c.message, c.script);
  }
  // One request per case shows that no retry was made and that the redirect was not followed.
  EXPECT_EQ(downloads(), cases.size());  // the redirect was not followed
  EXPECT_FALSE(fs::exists(folder()));    // nothing before the answer is accepted

  service_.reset();
  service_.add_account("anna", "correct horse battery");  // no subscription now
  token_ = service_.issue_token("anna").token;
  offer(R"({"product":"paint","version":"2.5.0"})");
  // The service's own refusal of an account without a subscription gives the same message as the
  // scripted 403.
  expect_refused(install(), install_messages::no_subscription, "no subscription");
}

TEST_F(DownloadTest, ContentLengthAndBodyLength) {
  const std::string size = std::to_string(package_.size);
  const std::string more = std::to_string(package_.size + 1);
  const std::string less = std::to_string(package_.size - 1);
  const std::string passthrough = R"({"prefix":"/v2/packages/","passthrough":true,)";
  struct Case {
    std::string script;
    std::optional<std::string_view> message;  // none: installed
  };
  // With passthrough the real archive is served with altered framing. A leading "+" or no
  // Content-Length at all installs; a trailing blank, hex, or a length one off either way is
  // refused. When the connection's end frames the body, an extra byte is refused as invalid_build,
  // while a missing byte shows up only as a digest mismatch.
  const std::vector<Case> cases = {
      {passthrough + R"("content_length":"+)" + size + R"("})", std::nullopt},
      {passthrough + R"("content_length":null})", std::nullopt},
      {passthrough + R"("content_length":")" + size + R"( "})", install_messages::invalid_build},
      {passthrough + R"("content_length":"0x10"})", install_messages::invalid_build},
      {passthrough + R"("content_length":")" + more + R"("})", install_messages::invalid_build},
      {passthrough + R"("content_length":")" + less + R"("})", install_messages::invalid_build},
      // Framed by the connection's end: one byte too many or too few.
      {passthrough + R"("content_length":null,"extra":"x"})", install_messages::invalid_build},
      {passthrough + R"("content_length":null,"cut_after":)" + less + "}", install_messages::digest_mismatch},
      // The announced length is not reached: the transfer broke off.
      {passthrough + R"("cut_after":)" + less + "}", install_messages::download_interrupted},
      {passthrough + R"("cut_after":)" + std::to_string(package_.size / 2) + "}", install_messages::download_interrupted},
      // Values the HTTP client itself refuses before any header reaches the hub.
      {passthrough + R"("content_length":"-1"})", install_messages::connect_failed},
  };
  for (const Case& c : cases) {
    // The first two cases install successfully, so the folder is cleared each time; otherwise
    // expect_refused would find an installed version left from an earlier case.
    fs::remove_all(folder());
    service_.script(c.script);
    const auto result = install();
    if (!c.message) {
      EXPECT_TRUE(result) << c.script << ": " << (result ? "" : result.error());
    } else {
      expect_refused(result, *c.message, c.script);
    }
  }
}

TEST_F(DownloadTest, ChecksBeforeAnyRequest) {
  Package bad = package_;
  bad.size = 0;
  // A zero size, a URL ending in a slash and an unknown product are refused as invalid builds
  // before anything is fetched.
  expect_refused(install(bad), install_messages::invalid_build, "size 0");
  bad = package_;
  bad.url += "/";
  expect_refused(install(bad), install_messages::invalid_build, "url with a final slash");
  bad = package_;
  bad.product = "nosuch";
  expect_refused(install(bad), install_messages::invalid_build, "unknown program");

  auto client = create_client(true);
  ASSERT_TRUE(client);
  // The token must be exactly as issued: shortened, lengthened, with its first three characters
  // replaced, or cut and ended with "=". The base must also match exactly, with its final slash
  // and without an explicit port.
  const std::vector<std::pair<std::string, std::string>> services = {
      {client->base, token_.substr(0, 45)},
      {client->base, token_ + "a"},
      {client->base, "xx2" + token_.substr(3)},
      {client->base, token_.substr(0, 45) + "="},
      {client->base.substr(0, client->base.size() - 1), token_},
      {"https://hub.vantorel.test:443/", token_},
  };
  for (const auto& [base, token] : services) {
    const auto result = download_and_install(package_, *client->agent, base, token, progress_);
    expect_refused(result, install_messages::bad_service, base + " " + token);
  }
  // No request at all reached the service, so every check above runs before connecting.
  EXPECT_EQ(service_.requests().size(), 0u);
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(DownloadTest, ConnectionFailures) {
  {
    // A port whose certificate chains to another root; the ScopedEnv in this block restores the
    // normal port when the block ends.
    auto other = TestService::use_port(service_.ports().other_ca);
    expect_refused(install(), install_messages::connect_failed, "another root");
  }
  service_.script(R"({"prefix":"/v2/packages/","drop":true})");
  expect_refused(install(), install_messages::connect_failed, "dropped");
  service_.script(R"({"prefix":"/v2/packages/","status":200,"raw":"garbage\r\n\r\n"})");
  expect_refused(install(), install_messages::connect_failed, "not HTTP");
}

// A body that stops moving ends at the stall time (shortened here) with the
// interrupted message, whether it stalls before its first byte or midway.
TEST_F(DownloadTest, AStalledBodyEndsAsInterrupted) {
  // The stall limit is cut to 400 ms, while each script stalls for 20 seconds: once right after
  // the headers, once after half the body.
  ClientSettings settings = ClientSettings::builtin();
  settings.timeouts.stall_ms = 400;
  const std::string passthrough = R"({"prefix":"/v2/packages/","passthrough":true,)";
  for (const std::string& stall : {std::string(R"("stall_after_headers":20})"),
                                   R"("stall_after_bytes":)" + std::to_string(package_.size / 2) +
                                       R"(,"stall_seconds":20})"}) {
    service_.script(passthrough + stall);
    auto client = create_client(/*long_running=*/true, settings);
    ASSERT_TRUE(client);
    const auto start = std::chrono::steady_clock::now();
    const auto result = download_and_install(package_, *client->agent, client->base, token_, progress_);
    // Ending well under 5 seconds shows that the client's stall limit, not the service's 20-second
    // stall, ended the transfer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << stall;
    expect_refused(result, install_messages::download_interrupted, stall);
  }
  service_.reset();  // ends the stalls still running on the service's side
}

// The lock is held by the test itself. The body is still downloaded, as the one download shows,
// and only then is install_running reported; the archive is removed and just the lock file
// remains.
TEST_F(DownloadTest, TheLockIsTakenOnlyOnceTheAnswerIsAccepted) {
  fs::create_directories(folder());
  auto held = acquire_install_lock(folder());
  ASSERT_TRUE(held);
  const auto busy = install();
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error(), install_messages::install_running);
  EXPECT_EQ(downloads(), 1u);
  EXPECT_EQ(listing(), std::vector<std::string>{"install.lock"});
}

}  // namespace
}  // namespace vantorel
