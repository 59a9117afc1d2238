#include "api/client.h"

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "api/messages.h"
#include "assets/settings.h"
#include "records/clock.h"
#include "records/credentials.h"

namespace vantorel {
namespace {

// ---------------------------------------------------------------- origin checks

struct Uri {
  std::string_view scheme;
  std::string_view authority;  // empty when the address has none
  std::string_view path;
  std::optional<std::string_view> query;
  std::optional<std::string_view> fragment;
};

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The characters an address may hold as they are (RFC 3986 unreserved and
// reserved); everything else must be percent-encoded.
bool is_uri_char(char c) {
  return is_alpha(c) || is_digit(c) || std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr;
}

bool valid_uri_chars(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      if (i + 2 >= s.size() || !is_hex(s[i + 1]) || !is_hex(s[i + 2])) return false;
      i += 2;
    } else if (s[i] == '\0' || !is_uri_char(s[i])) {
      return false;
    }
  }
  return true;
}

// An absolute URI split into its parts (RFC 3986), or none.
std::optional<Uri> parse_absolute_uri(std::string_view s) {
  if (!valid_uri_chars(s)) return std::nullopt;
  const auto colon = s.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(s[0])) return std::nullopt;
  Uri uri;
  uri.scheme = s.substr(0, colon);
  if (!std::all_of(uri.scheme.begin(), uri.scheme.end(),
                   [](char c) { return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.'; })) {
    return std::nullopt;
  }
  std::string_view rest = s.substr(colon + 1);
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    uri.fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
  }
  if (const auto question = rest.find('?'); question != std::string_view::npos) {
    uri.query = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    uri.authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  }
  uri.path = rest;
  return uri;
}

// The text form of a URI whose path is "/" or empty; nothing else is changed,
// so any difference from the expected base (letter case, a port) remains.
std::string normalised_origin(const Uri& uri) {
  std::string out(uri.scheme);
  out += "://";
  out += uri.authority;
  out += '/';
  if (uri.fragment) {
    out += '#';
    out += *uri.fragment;
  }
  return out;
}

// The checked base address of the configuration record, or none.
std::optional<std::string> checked_base(std::string_view config_json, std::string_view expected_base) {
  auto config = read_config(config_json);
  if (!config) return std::nullopt;
  const auto uri = parse_absolute_uri(config->origin);
  if (!uri || uri->scheme != "https") return std::nullopt;
  if (uri->authority.empty()) return std::nullopt;
  if (uri->authority.find('@') != std::string_view::npos) return std::nullopt;
  if ((!uri->path.empty() && uri->path != "/") || uri->query) return std::nullopt;
  std::string base = normalised_origin(*uri);
  if (base != expected_base) return std::nullopt;
  return base;
}

// ---------------------------------------------------------------- trust anchor

struct BioDeleter {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct X509Deleter {
  void operator()(X509* x) const { X509_free(x); }
};
struct OpensslFree {
  void operator()(void* p) const { OPENSSL_free(p); }
};

// The PEM text of the one certificate in `pem`, written afresh, or none when the
// text holds anything but exactly one well-formed certificate.
std::optional<std::string> single_certificate_pem(std::string_view pem) {
  if (pem.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  std::unique_ptr<BIO, BioDeleter> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!in) return std::nullopt;
  std::unique_ptr<X509, X509Deleter> certificate;
  int blocks = 0;
  for (;;) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    ERR_clear_error();
    if (PEM_read_bio(in.get(), &name, &header, &data, &length) != 1) {
      const unsigned long error = ERR_peek_last_error();
      ERR_clear_error();
      // The text ended without another block: done. Anything else is damage.
      if (ERR_GET_LIB(error) == ERR_LIB_PEM && ERR_GET_REASON(error) == PEM_R_NO_START_LINE) break;
      return std::nullopt;
    }
    std::unique_ptr<char, OpensslFree> name_owner(name), header_owner(header);
    std::unique_ptr<unsigned char, OpensslFree> data_owner(data);
    ++blocks;
    if (blocks > 1 || std::strcmp(name, "CERTIFICATE") != 0 || header[0] != '\0') return std::nullopt;
    const unsigned char* p = data;
    certificate.reset(d2i_X509(nullptr, &p, length));
    if (!certificate || p != data + length) return std::nullopt;
  }
  if (blocks != 1) return std::nullopt;
  std::unique_ptr<BIO, BioDeleter> out(BIO_new(BIO_s_mem()));
  if (!out || PEM_write_bio_X509(out.get(), certificate.get()) != 1) return std::nullopt;
  char* text = nullptr;
  const long size = BIO_get_mem_data(out.get(), &text);
  if (size <= 0) return std::nullopt;
  return std::string(text, static_cast<std::size_t>(size));
}

}  // namespace

// ---------------------------------------------------------------- agent

struct HttpAgent::Impl {
  CURL* curl = nullptr;
  std::string root_pem;
  long connect_ms = 0;
  long total_ms = 0;
  long stall_ms = 0;
  curl_slist* connect_to = nullptr;

  ~Impl() {
    if (curl) curl_easy_cleanup(curl);
    curl_slist_free_all(connect_to);
  }
};

namespace {

constexpr std::size_t header_bytes_limit = 64 * 1024;

// The state of one transfer, shared with curl's callbacks.
struct Transfer {
  CURL* curl = nullptr;
  const HttpRequest* request = nullptr;
  std::vector<std::string> header_lines;
  std::size_t header_bytes = 0;
  bool headers_done = false;
  bool stopped = false;
  long status = 0;
  // Stall timer: the last moment a byte moved, and the counts then.
  std::chrono::steady_clock::time_point last_progress;
  curl_off_t last_down = 0;
  curl_off_t last_up = 0;
  long stall_ms = 0;
  // The request has been handed to a connection (new or kept alive).
  bool request_started = false;
};

std::size_t on_header_line(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t.headers_done) return n;  // trailers: not looked at
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    // A new header block (after an interim 1xx answer the final one follows).
    t.header_lines.clear();
    t.header_bytes = 0;
    return n;
  }
  if (!line.empty()) {
    t.header_bytes += line.size();
    if (t.header_bytes > header_bytes_limit) return 0;  // a transport failure, not a stop
    t.header_lines.emplace_back(line);
    return n;
  }
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 100 && status < 200) return n;  // interim answer; the final one follows
  t.status = status;
  t.headers_done = true;
  if (t.request->on_headers && !t.request->on_headers(status, t.header_lines)) {
    t.stopped = true;
    return 0;
  }
  return n;
}

std::size_t on_body_piece(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (n == 0 || !t.request->on_body) return n;
  if (!t.request->on_body(std::string_view(data, n))) {
    t.stopped = true;
    return 0;
  }
  return n;
}

// curl has no time-out for one read: a transfer during which no byte moves for
// the stall time is ended here.
int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto& t = *static_cast<Transfer*>(user);
  const auto now = std::chrono::steady_clock::now();
  if (down != t.last_down || up != t.last_up) {
    t.last_down = down;
    t.last_up = up;
    t.last_progress = now;
    return 0;
  }
  return now - t.last_progress >= std::chrono::milliseconds(t.stall_ms) ? 1 : 0;
}

// curl sends a request again by itself, on a new connection, when a kept-alive
// connection dies before any answer byte; there is no option to turn that off.
// The service may already have acted on the request, so once a request has gone
// to a connection, the transfer may neither open another socket nor start the
// request a second time: it fails with a transport error instead.
int on_request_start(void* user, char*, char*, int, int) {
  auto& t = *static_cast<Transfer*>(user);
  if (t.request_started) return CURL_PREREQFUNC_ABORT;
  t.request_started = true;
  return CURL_PREREQFUNC_OK;
}

int on_new_socket(void* user, curl_socket_t, curlsocktype) {
  auto& t = *static_cast<Transfer*>(user);
  return t.request_started ? CURL_SOCKOPT_ERROR : CURL_SOCKOPT_OK;
}

struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

#if VANTOREL_LOCAL_SERVICE
// The local configuration's origin resolves to nothing: its test service runs
// on a loopback port named by the environment.
curl_slist* local_service_mapping(std::string_view host) {
  const char* value = std::getenv("VANTOREL_LOCAL_SERVICE_PORT");
  if (value == nullptr || *value == '\0' || std::strlen(value) > 5) return nullptr;
  unsigned port = 0;
  for (const char* p = value; *p; ++p) {
    if (!is_digit(*p)) return nullptr;
    port = port * 10 + static_cast<unsigned>(*p - '0');
  }
  if (port == 0 || port > 65535) return nullptr;
  const std::string entry = std::string(host) + ":443:127.0.0.1:" + std::to_string(port);
  return curl_slist_append(nullptr, entry.c_str());
}
#endif

}  // namespace

struct AgentFactory {
  static std::unique_ptr<HttpAgent> make(std::string root_pem, long total_ms, const ClientTimeouts& timeouts,
                                         [[maybe_unused]] std::string_view host) {
    global_init();
    std::unique_ptr<HttpAgent> agent(new HttpAgent());
    agent->impl_ = std::make_unique<HttpAgent::Impl>();
    auto& impl = *agent->impl_;
    impl.curl = curl_easy_init();
    if (impl.curl == nullptr) return nullptr;
    impl.root_pem = std::move(root_pem);
    impl.connect_ms = timeouts.connect_ms;
    impl.total_ms = total_ms;
    impl.stall_ms = timeouts.stall_ms;
#if VANTOREL_LOCAL_SERVICE
    impl.connect_to = local_service_mapping(host);
#endif
    return agent;
  }
};

HttpAgent::~HttpAgent() = default;

HttpOutcome HttpAgent::perform(const HttpRequest& request) {
  Impl& a = *impl_;
  CURL* c = a.curl;
  // Reset drops the options of the previous request but keeps the connections.
  curl_easy_reset(c);

  Transfer t;
  t.curl = c;
  t.request = &request;
  t.stall_ms = a.stall_ms;
  t.last_progress = std::chrono::steady_clock::now();

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const auto& h : request.headers) {
    curl_slist* next = curl_slist_append(headers.get(), h.c_str());
    if (next == nullptr) return HttpOutcome{.transport_failed = true};
    headers.release();
    headers.reset(next);
  }

  bool ok = true;
  const auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(c, option, value) == CURLE_OK; };
  set(CURLOPT_URL, request.url.c_str());
  // One trust anchor: the built-in root, with no system store beside it.
  curl_blob blob{a.root_pem.data(), a.root_pem.size(), CURL_BLOB_COPY};
  set(CURLOPT_CAINFO_BLOB, &blob);
  set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
  set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  set(CURLOPT_SSL_OPTIONS, 0L);  // in particular not CURLSSLOPT_NATIVE_CA
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_MAXREDIRS, 0L);
  set(CURLOPT_CONNECTTIMEOUT_MS, a.connect_ms);
  set(CURLOPT_TIMEOUT_MS, a.total_ms);
  set(CURLOPT_NOSIGNAL, 1L);
  if (a.connect_to) set(CURLOPT_CONNECT_TO, a.connect_to);
  set(CURLOPT_HTTPHEADER, headers.get());
  if (request.body) {
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    set(CURLOPT_POSTFIELDS, request.body->data());
  } else {
    set(CURLOPT_HTTPGET, 1L);
  }
  // A proxy's CONNECT answer is not the service's answer.
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_HEADERFUNCTION, &on_header_line);
  set(CURLOPT_HEADERDATA, &t);
  set(CURLOPT_WRITEFUNCTION, &on_body_piece);
  set(CURLOPT_WRITEDATA, &t);
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, &on_progress);
  set(CURLOPT_XFERINFODATA, &t);
  set(CURLOPT_PREREQFUNCTION, &on_request_start);
  set(CURLOPT_PREREQDATA, &t);
  set(CURLOPT_SOCKOPTFUNCTION, &on_new_socket);
  set(CURLOPT_SOCKOPTDATA, &t);
  if (!ok) return HttpOutcome{.transport_failed = true};

  const CURLcode code = curl_easy_perform(c);
  HttpOutcome out;
  out.headers_received = t.headers_done;
  out.status = t.status;
  out.stopped = t.stopped;
  out.transport_failed = code != CURLE_OK && !t.stopped;
  return out;
}

std::optional<std::string_view> first_header(const std::vector<std::string>& header_lines, std::string_view name) {
  for (const std::string& line : header_lines) {
    const auto colon = line.find(':');
    if (colon != name.size()) continue;
    const bool same = std::equal(name.begin(), name.end(), line.begin(), [](char x, char y) {
      const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
      return lower(x) == lower(y);
    });
    if (!same) continue;
    std::string_view value(line);
    value.remove_prefix(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    return value;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- client

ClientSettings ClientSettings::builtin() {
  static const std::string expected = std::string(settings::service_origin) + "/";
  return ClientSettings{settings::client_config_json, expected, settings::root_certificate_pem, ClientTimeouts{}};
}

Result<ApiClient> create_client(bool long_running) { return create_client(long_running, ClientSettings::builtin()); }

Result<ApiClient> create_client(bool long_running, const ClientSettings& s) {
  auto base = checked_base(s.config_json, s.expected_base);
  if (!base) return invalid_data_error();
  auto root = single_certificate_pem(s.root_certificate_pem);
  if (!root) return invalid_data_error();
  const std::string_view host = std::string_view(*base).substr(std::strlen("https://"),
                                                               base->size() - std::strlen("https://") - 1);
  const long total = long_running ? s.timeouts.long_total_ms : s.timeouts.total_ms;
  auto agent = AgentFactory::make(std::move(*root), total, s.timeouts, host);
  if (!agent) return invalid_data_error();
  return ApiClient{std::move(*base), std::move(agent)};
}

bool session_valid(const ApiClient& client, const Saved& saved) {
  if (saved.origin != client.base) return false;
  if (!(unix_now() < saved.expires_at)) return false;
  if (!is_valid_login(saved.login)) return false;
  return has_service_token_form(saved.token);
}

// ---------------------------------------------------------------- messages

std::string describe_request_error(const RequestError& error) {
  switch (error.status) {
    case 400:
    case 422:
      return std::string(messages::check_input);
    case 401:
    case 403:
      return std::string(messages::login_expired);
    case 404:
    case 503:
      return std::string(messages::service_unavailable);
    case 409:
      return std::string(messages::order_exists);
    case 429:
      return std::string(messages::too_many_attempts);
    default:
      return std::string(messages::connection);
  }
}

Failure<std::string> invalid_data_error() { return fail(std::string(messages::invalid_data)); }

namespace {

Failure<std::string> connection_error() { return fail(std::string(messages::connection)); }

// The body of a success answer that arrived whole and under the cap.
Result<std::string_view> success_body(const HttpAnswer& answer) {
  if (answer.status < 200 || answer.status > 299) return invalid_data_error();
  if (answer.read_failed) return connection_error();
  if (answer.capped) return invalid_data_error();
  return std::string_view(answer.body);
}

template <class T>
Result<T> read_success(const HttpAnswer& answer) {
  auto body = success_body(answer);
  if (!body) return fail(body.error());
  auto value = json::read<T>(*body);
  if (!value) return invalid_data_error();
  return std::move(value).value();
}

// How a request treats error statuses and how much of which body it reads.
enum class StatusMode {
  errors_fail,     // a status from 400 on is a failure carrying the status
  errors_answer,   // every status comes back as an answer (orders)
};

struct Exchange {
  std::string_view path;
  const std::string* body = nullptr;  // POST when set
  const Saved* saved = nullptr;       // authenticated when set
  StatusMode mode = StatusMode::errors_fail;
};

// Sends one request to the service and reads its answer: a success body through
// the success cap (one byte more tells that the cap was filled), an order's
// conflict body through the conflict cap; any other body is not read.
Result<HttpAnswer, RequestError> exchange(ApiClient& client, const Exchange& x) {
  if (x.saved != nullptr && !session_valid(client, *x.saved)) return fail(RequestError{401});

  HttpRequest request;
  request.url = client.base + "v2/" + std::string(x.path);
  request.headers.emplace_back("X-Vantorel-Client: launcher");
  if (x.body != nullptr) {
    request.headers.emplace_back("Content-Type: application/json");
    request.body = *x.body;
  }
  if (x.saved != nullptr) request.headers.push_back("Authorization: Bearer " + x.saved->token);

  HttpAnswer answer;
  std::size_t cap = 0;
  bool error_status = false;
  request.on_headers = [&](long status, const std::vector<std::string>&) {
    answer.status = status;
    if (status >= 200 && status <= 299) {
      cap = success_body_limit + 1;
      return true;
    }
    if (x.mode == StatusMode::errors_answer && status == 409) {
      cap = conflict_body_limit;
      return true;
    }
    error_status = status >= 400 && x.mode == StatusMode::errors_fail;
    return false;  // nothing of this body is read
  };
  request.on_body = [&](std::string_view piece) {
    const std::size_t room = cap - answer.body.size();
    answer.body.append(piece.substr(0, room));
    if (answer.body.size() < cap) return true;
    answer.capped = cap == success_body_limit + 1;
    return false;
  };

  const HttpOutcome outcome = client.agent->perform(request);
  if (!outcome.headers_received) return fail(RequestError{0});
  if (error_status) return fail(RequestError{outcome.status});
  answer.read_failed = outcome.transport_failed;
  return answer;
}

template <class T>
Result<T> get_record(ApiClient& client, std::string_view path, const Saved* saved) {
  auto answer = exchange(client, Exchange{.path = path, .saved = saved});
  if (!answer) return fail(describe_request_error(answer.error()));
  return read_success<T>(*answer);
}

}  // namespace

Result<Order> read_order_response(const HttpAnswer& answer) { return read_success<Order>(answer); }
Result<Identity> read_identity_response(const HttpAnswer& answer) { return read_success<Identity>(answer); }

Result<JsonValue> read_json_response(const HttpAnswer& answer) {
  auto body = success_body(answer);
  if (!body) return fail(body.error());
  auto value = JsonValue::parse(*body);
  if (!value) return invalid_data_error();
  return std::move(*value);
}

Result<Catalog> fetch_catalog(ApiClient& client) { return get_record<Catalog>(client, "catalog", nullptr); }

Result<Account> fetch_account(ApiClient& client, const Saved& saved) {
  return get_record<Account>(client, "account", &saved);
}

Result<Releases> fetch_releases(ApiClient& client, const Saved& saved) {
  auto answer = exchange(client, Exchange{.path = "releases", .saved = &saved});
  if (!answer) {
    // A refusal of the build list is not an expired login: the library still
    // loads, without downloads.
    if (answer.error().status == 403) return connection_error();
    return fail(describe_request_error(answer.error()));
  }
  return read_success<Releases>(*answer);
}

namespace {

// A POST of a compact JSON body whose answer is read by `read`.
template <class Read>
auto post_and_read(ApiClient& client, std::string_view path, const JsonBody& body, const Saved* saved, Read read,
                   StatusMode mode = StatusMode::errors_fail) -> decltype(read(HttpAnswer{})) {
  const std::string text = write_body(body);
  auto answer = exchange(client, Exchange{.path = path, .body = &text, .saved = saved, .mode = mode});
  if (!answer) return fail(describe_request_error(answer.error()));
  return read(*answer);
}

// An order's answer, whatever its status: the service's conflict answer turned
// into its messages, any other error status into its own.
Result<Order> read_order_answer(const HttpAnswer& a) {
  if (a.status == 409) {
    if (a.read_failed) return connection_error();
    const auto conflict = JsonValue::parse(a.body);
    if (!conflict) return invalid_data_error();
    const JsonValue* error = conflict->member("error");
    const std::string* code = error != nullptr ? error->text() : nullptr;
    if (code == nullptr) return fail(std::string(messages::order_conflict));
    if (*code == "order_already_pending") return fail(std::string(messages::order_already_pending));
    if (*code == "price_changed") return fail(std::string(messages::order_price_changed));
    if (*code == "bundle_better") return fail(std::string(messages::order_bundle_better));
    return fail(std::string(messages::order_conflict));
  }
  if (a.status >= 400) return fail(describe_request_error(RequestError{a.status}));
  return read_order_response(a);
}

}  // namespace

Result<JsonValue> post_json(ApiClient& client, std::string_view path, const JsonBody& body, const Saved* saved) {
  return post_and_read(client, path, body, saved, read_json_response);
}

Result<Identity> post_login(ApiClient& client, const JsonBody& body) {
  return post_and_read(client, "login", body, nullptr, read_identity_response);
}

Result<Order> post_order(ApiClient& client, const JsonBody& body, const Saved& saved) {
  return post_and_read(client, "orders", body, &saved, read_order_answer, StatusMode::errors_answer);
}

}  // namespace vantorel
