#pragma once
// The service client: one HTTPS origin built into the hub, one trust anchor,
// JSON under "v2/". Every call blocks its thread; every failure becomes one
// fixed message (api/messages.h). Nothing is logged.
//
// The agent underneath is also what the build download uses: it sends one
// request with the client's transport settings (trust, https only, no
// redirects, time-outs, proxies from the environment) and hands the answer's
// status, header lines and body pieces to the caller's callbacks.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/json_value.h"
#include "platform/result.h"
#include "records/account.h"
#include "records/catalog.h"
#include "records/stored_login.h"

namespace vantorel {

// ---------------------------------------------------------------- transport

// The network library's table and one agent of it (api/network.h).
struct NetworkStack;
struct NetworkAgent;

struct ClientTimeouts {
  long connect_ms = 12'000;      // connection and TLS handshake
  long total_ms = 18'000;        // one whole request
  long long_total_ms = 1'800'000;  // one whole request of a long-running client (the download)
  long stall_ms = 30'000;        // no byte moved in either direction
};

// One request as the agent sends it.
struct HttpRequest {
  std::string url;
  // "Name: value" lines, sent in this order (after the Host and Accept lines
  // that the HTTP client writes itself).
  std::vector<std::string> headers;
  // A POST with this body; a GET when none.
  std::optional<std::string> body;
  // Called once, when the final header block has ended, with its status and
  // header lines ("Name: value", without the status line or line ends; at most
  // 64 KiB of them). Returning false ends the transfer before any body byte is
  // taken. May be empty.
  std::function<bool(long status, const std::vector<std::string>& header_lines)> on_headers;
  // Each piece of the body as it arrives (at most 16 KiB each). Returning false
  // ends the transfer. May be empty (the body is then dropped).
  std::function<bool(std::string_view piece)> on_body;
};

struct HttpOutcome {
  bool headers_received = false;  // on_headers has been called
  long status = 0;                // status of the final header block, 0 before it
  bool stopped = false;           // one of the callbacks said stop
  bool transport_failed = false;  // anything else went wrong: connection, TLS, time-out, stall, protocol
  bool completed() const { return !stopped && !transport_failed; }
};

// The value of the first header with this name (compared without letter case),
// exactly as received after the colon and the blanks that follow it. Trailing
// blanks are kept: a length followed by a blank must not read as that length.
std::optional<std::string_view> first_header(const std::vector<std::string>& header_lines, std::string_view name);

// The configured HTTP client of one ApiClient. It keeps its connections between
// the requests of one operation and drops them when it goes away. Not for use
// by two threads at once.
class HttpAgent {
 public:
  ~HttpAgent();
  HttpAgent(const HttpAgent&) = delete;
  HttpAgent& operator=(const HttpAgent&) = delete;

  HttpOutcome perform(const HttpRequest& request);

 private:
  friend struct AgentFactory;
  HttpAgent(const NetworkStack& stack, NetworkAgent* agent) : stack_(stack), agent_(agent) {}
  const NetworkStack& stack_;
  NetworkAgent* agent_;
};

// ---------------------------------------------------------------- the client

struct ApiClient {
  // The service origin followed by "/", e.g. "https://host/".
  std::string base;
  std::unique_ptr<HttpAgent> agent;
};

// What a client is made from. The hub always uses the built-in settings; tests
// may change the time-outs or hand in other texts.
struct ClientSettings {
  std::string_view config_json;
  std::string_view expected_base;
  std::string_view root_certificate_pem;
  ClientTimeouts timeouts;

  static ClientSettings builtin();
};

// Makes the client of one operation. `long_running` (the download of a build)
// allows 30 minutes per request instead of 18 seconds. Fails with the
// invalid-data message when the built-in origin or certificate are not sound,
// and with the network-unavailable message when the network library cannot be
// loaded (api/network.h).
Result<ApiClient> create_client(bool long_running);
Result<ApiClient> create_client(bool long_running, const ClientSettings& settings);

// Whether a stored login may be used with this client: same origin, not
// expired, a valid login and a token of the service's form.
bool session_valid(const ApiClient& client, const Saved& saved);

// ---------------------------------------------------------------- requests

// A failure the HTTP layer reports: an HTTP status from 400 on, or none (0) for
// everything else (name resolution, connection, TLS, time-out, protocol).
struct RequestError {
  long status = 0;
};

// The message for a failed request: by status where it has one of its own,
// else the connection message.
std::string describe_request_error(const RequestError& error);

// The failure that carries the invalid-data message.
Failure<std::string> invalid_data_error();

// An answer that came back as an answer (not as a failure), with its body read
// through a cap.
struct HttpAnswer {
  long status = 0;
  std::string body;
  bool capped = false;       // the cap was filled: the body may be longer
  bool read_failed = false;  // the body did not arrive whole
};

// The shared reading of a success answer: a 2xx status, a whole body under the
// cap, and a body that reads as the record.
Result<Order> read_order_response(const HttpAnswer& answer);
Result<Identity> read_identity_response(const HttpAnswer& answer);
Result<JsonValue> read_json_response(const HttpAnswer& answer);

// GET "catalog", unauthenticated; the service's copy, not yet checked or merged.
Result<Catalog> fetch_catalog(ApiClient& client);
// GET "account" and GET "releases", authenticated.
Result<Account> fetch_account(ApiClient& client, const Saved& saved);
Result<Releases> fetch_releases(ApiClient& client, const Saved& saved);

// A JSON POST to `path` under "v2/", authenticated when `saved` is given.
Result<JsonValue> post_json(ApiClient& client, std::string_view path, const JsonBody& body, const Saved* saved);
// POST "login", unauthenticated, its answer read as an Identity.
Result<Identity> post_login(ApiClient& client, const JsonBody& body);
// POST "orders", authenticated, with the service's conflict answer turned into
// its messages.
Result<Order> post_order(ApiClient& client, const JsonBody& body, const Saved& saved);

// Body caps: a success answer may hold at most success_body_limit bytes; the
// conflict answer of an order is read to at most conflict_body_limit bytes.
inline constexpr std::size_t success_body_limit = 262'144;
inline constexpr std::size_t conflict_body_limit = 4'096;

}  // namespace vantorel
