// The network library's agent: one configured libcurl handle per client, its
// transport settings, and the callbacks that hand the answer to the caller.
// This file is the whole of libvantorel-net.so; nothing else links libcurl.
#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "api/client.h"
#include "api/network.h"

namespace vantorel {

struct NetworkAgent {
  CURL* curl = nullptr;
  std::string root_pem;
  long connect_ms = 0;
  long total_ms = 0;
  long stall_ms = 0;
  curl_slist* connect_to = nullptr;

  ~NetworkAgent() {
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
bool is_digit(char c) { return c >= '0' && c <= '9'; }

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

NetworkAgent* make_agent(const AgentSettings& settings) {
  global_init();
  auto agent = std::make_unique<NetworkAgent>();
  agent->curl = curl_easy_init();
  if (agent->curl == nullptr) return nullptr;
  agent->root_pem = std::string(settings.root_pem);
  agent->connect_ms = settings.connect_ms;
  agent->total_ms = settings.total_ms;
  agent->stall_ms = settings.stall_ms;
#if VANTOREL_LOCAL_SERVICE
  agent->connect_to = local_service_mapping(settings.host);
#endif
  return agent.release();
}

void free_agent(NetworkAgent* agent) { delete agent; }

HttpOutcome perform(NetworkAgent* agent, const HttpRequest& request) {
  NetworkAgent& a = *agent;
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

constexpr NetworkStack stack{
    .abi = network_stack_abi, .make_agent = &make_agent, .perform = &perform, .free_agent = &free_agent};

}  // namespace
}  // namespace vantorel

extern "C" __attribute__((visibility("default"))) const vantorel::NetworkStack* vantorel_network_stack() {
  return &vantorel::stack;
}
