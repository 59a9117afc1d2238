#pragma once
// The local test service (tools/test-service/service.py, its control API is
// described at the top of that file) as a child process of the test binary.
//
//   auto& service = TestService::shared();   // one per test binary, started on first use
//   service.reset();                          // every test starts from the default state
//   service.add_account("anna", "correct horse battery");
//   auto port = service.use_https();          // VANTOREL_LOCAL_SERVICE_PORT for this scope
//
// Nothing global is changed behind the tests' backs: a test that wants the hub's
// client to reach the service exports the port itself (use_https / use_port).
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "temp_folder.h"

namespace vantorel::testing {

struct ServicePorts {
  int https = 0;       // TLS with the certificate of the local root
  int other_ca = 0;    // TLS with a certificate of another root
  int wrong_name = 0;  // TLS, right root, wrong host name
  int plain_http = 0;  // the same API without TLS
  int proxy = 0;       // an HTTP CONNECT proxy that tunnels only to the service
  int control = 0;     // the control API (plain HTTP)
};

// One request as it reached the service: headers in wire order, raw.
struct RecordedRequest {
  std::uint64_t seq = 0;
  std::string listener;  // "https", "other_ca", "wrong_name", "plain_http" or "proxy"
  bool tls = false;
  std::string method;
  std::string target;  // as on the request line, query included
  std::string path;    // without the query
  std::string version;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string head;  // request line and headers, the exact bytes
  std::string body;

  // The first header of that name (ASCII letter case ignored).
  std::optional<std::string> header(std::string_view name) const;
};

// A build the service offers: its release record and the archive on disk.
struct ServicePackage {
  std::string product, platform, architecture, version, sha256;
  std::uint64_t size = 0;
  std::string url, filename;
  std::filesystem::path file;  // the archive the service serves
  std::string record_json;     // the release record, compact JSON
};

struct ServiceToken {
  std::string login, token;
  std::int64_t expires_at = 0;
};

class TestService {
 public:
  // Starts the service with the build's certificates and a private data folder;
  // throws std::runtime_error when it does not come up.
  TestService();
  // Stops the service and reaps it.
  ~TestService();
  TestService(const TestService&) = delete;
  TestService& operator=(const TestService&) = delete;

  // The service of this test binary, started on first use and stopped at exit.
  static TestService& shared();

  const ServicePorts& ports() const { return ports_; }
  int https_port() const { return ports_.https; }

  // The origin of the local configuration, its host name, and the folder of the
  // test certificates.
  static std::string origin();
  static std::string host();
  static std::filesystem::path certs_dir();
  static std::filesystem::path root_ca();

  // VANTOREL_LOCAL_SERVICE_PORT set to the main TLS port (or any port) for the scope.
  ScopedEnv use_https() const;
  static ScopedEnv use_port(int port);

  // One control call: method, path (with query) and a body (JSON, or raw bytes
  // for /catalog and /releases). Returns the answer's body; throws
  // std::runtime_error on a transport failure or a status of 400 or more.
  std::string control(std::string_view method, std::string_view path,
                      std::string_view body = {}) const;

  // Default state: no accounts or tokens, default catalog and releases, no
  // scripts, empty request log.
  void reset() const;
  // Adds one script object or a JSON list of them.
  void script(std::string_view json) const;
  std::vector<RecordedRequest> requests() const;
  // Creates or updates an account; subscriptions_json is a JSON list of
  // {"product","expires_at"}, empty to leave them as they are.
  void add_account(std::string_view login, std::string_view password, std::string_view code = {},
                   std::string_view subscriptions_json = {}) const;
  // Gives an account an active subscription to a program (or "all") for 30 days.
  void subscribe(std::string_view login, std::string_view product) const;
  // A token for an account without a login request; expires in a week unless given.
  ServiceToken issue_token(std::string_view login,
                           std::optional<std::int64_t> expires_at = std::nullopt) const;
  // Every token (of one login, when given) expires a second ago.
  void expire_tokens(std::string_view login = {}) const;
  // The catalog or releases answer served from now on, raw bytes; restore_* goes back.
  void set_catalog(std::string_view body) const;
  void restore_catalog() const;
  void set_releases(std::string_view body) const;
  void restore_releases() const;
  // POST /packages with a spec object; returns the new package.
  ServicePackage add_package(std::string_view spec_json) const;
  // Every package the service knows, listed or not, in release order.
  std::vector<ServicePackage> packages() const;

 private:
  void stop();

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  ServicePorts ports_;
  TempFolder data_;
};

// The proxies of the machine that runs the tests would stand between the hub's
// client and the local service: unset for the scope. Tests that want a proxy
// set one themselves.
struct NoProxies {
  ScopedEnv https{"https_proxy", std::nullopt}, https_upper{"HTTPS_PROXY", std::nullopt};
  ScopedEnv all{"all_proxy", std::nullopt}, all_upper{"ALL_PROXY", std::nullopt};
};

// JSON string literal of a text (quotes included), for building scripts.
std::string json_quote(std::string_view text);
// Standard base64 with padding, and its inverse (throws on bad input).
std::string base64_encode(std::string_view bytes);
std::string base64_decode(std::string_view text);
// SHA-256 of bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace vantorel::testing
