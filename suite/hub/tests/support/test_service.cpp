/*
 * Starts the Python test service as a child, reads the port line it prints once ready, and then
 * drives it over its plain-HTTP control port with libcurl. Answers in the line form are split by
 * parse_lines into keys and base64-decoded values, which requests(), issue_token and the package
 * calls map onto structs. stop() ends the child, from the destructor or from a failing
 * constructor, and shared() keeps one instance per test binary.
 */
#include "test_service.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

// Passed to posix_spawn so the service inherits the environment as it is at start.
extern char** environ;

namespace vantorel::testing {
namespace {

constexpr const char* python = "/usr/bin/python3";

void init_curl_once() {
  static std::once_flag once;
  // call_once runs curl's global setup once per process, whichever thread gets here first.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A number from the port line: "key":123.
int port_value(const std::string& line, const std::string& key) {
  auto at = line.find("\"" + key + "\":");
  if (at == std::string::npos) throw std::runtime_error("test service: no port " + key + " in " + line);
  // The +3 skips the two quotes and the colon: for {"https":8443,...} and key "https" the match is
  // at 1, the number starts at 1+5+3 = 9, and stoi stops at the comma.
  return std::stoi(line.substr(at + key.size() + 3));
}

// One record of the control API's line form: key and its decoded values.
using LineRecord = std::vector<std::pair<std::string, std::vector<std::string>>>;

std::vector<LineRecord> parse_lines(const std::string& text) {
  std::vector<LineRecord> records;
  LineRecord current;
  std::istringstream in(text);
  std::string line;
  // A record ends at a line that is exactly "end"; lines read after the last "end" never reach
  // records.
  while (std::getline(in, line)) {
    if (line == "end") {
      records.push_back(std::move(current));
      current.clear();
      continue;
    }
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Splits on every single space, so two blanks make an empty field; the <= also yields one
    // empty field for an empty line or a trailing space.
    while (start <= line.size()) {
      auto blank = line.find(' ', start);
      if (blank == std::string::npos) blank = line.size();
      fields.push_back(line.substr(start, blank - start));
      start = blank + 1;
    }
    std::string key = fields.front();
    fields.erase(fields.begin());
    // The first field stays text as the key; e.g. "header N V" becomes key "header" with values
    // decode(N) and decode(V).
    for (auto& f : fields) f = base64_decode(f);
    current.emplace_back(std::move(key), std::move(fields));
  }
  return records;
}

std::string field(const LineRecord& record, std::string_view key) {
  for (const auto& [k, values] : record) {
    // The first entry with this key wins; a missing key or a key without values gives an empty
    // string.
    if (k == key) return values.empty() ? std::string() : values.front();
  }
  return {};
}

ServicePackage to_package(const LineRecord& r) {
  ServicePackage p;
  p.product = field(r, "product");
  p.platform = field(r, "platform");
  p.architecture = field(r, "architecture");
  p.version = field(r, "version");
  p.sha256 = field(r, "sha256");
  // An empty or absent size makes stoull throw std::invalid_argument, which reaches the caller.
  p.size = std::stoull(field(r, "size"));
  p.url = field(r, "url");
  p.filename = field(r, "filename");
  p.file = field(r, "file");
  p.record_json = field(r, "record");
  return p;
}

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  auto lower = [](std::string_view s) {
    std::string out(s);
    for (auto& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  };
  const std::string wanted = lower(name);
  for (const auto& [n, v] : headers) {
    if (lower(n) == wanted) return v;
  }
  return std::nullopt;
}

TestService::TestService() {
  init_curl_once();
  const auto script = source_dir() / "tools" / "test-service" / "service.py";
  int in_pipe[2];
  int out_pipe[2];
  // O_CLOEXEC keeps these ends out of any other child; dup2 in the spawn actions clears the flag
  // on the copies at 0 and 1, so only those reach the service.
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) throw std::runtime_error("test service: pipe failed");
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    ::close(in_pipe[0]);
    ::close(in_pipe[1]);
    throw std::runtime_error("test service: pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  const std::string certs = certs_dir().string();
  const std::string data = data_.path().string();
  const std::string script_path = script.string();
  std::vector<const char*> argv = {python,          script_path.c_str(), "--certs", certs.c_str(),
                                   "--data",        data.c_str(),        "--watch-stdin", nullptr};
  // posix_spawn returns its error number instead of setting errno, hence strerror(rc) below.
  const int rc = posix_spawn(&pid_, python, &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  // With the parent's copy of the output's write end closed, a dying service makes read return 0
  // instead of blocking; the input's write end stays open until stop().
  stdin_fd_ = in_pipe[1];
  if (rc != 0) {
    ::close(out_pipe[0]);
    ::close(stdin_fd_);
    throw std::runtime_error(std::string("test service: cannot start ") + python + ": " + std::strerror(rc));
  }

  // The first line holds the ports; the service writes it once every listener is up.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Reads until a newline arrives or 60 seconds pass; poll waits only for the time left, and a
  // read interrupted by a signal is retried.
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{out_pipe[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[512];
    const ssize_t n = ::read(out_pipe[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  ::close(out_pipe[0]);
  if (line.find('\n') == std::string::npos) {
    // stop() also closes the input pipe, so nothing of the failed start stays open.
    stop();
    throw std::runtime_error("test service did not start (see its error output above)");
  }
  try {
    ports_.https = port_value(line, "https");
    ports_.other_ca = port_value(line, "other_ca");
    ports_.wrong_name = port_value(line, "wrong_name");
    ports_.plain_http = port_value(line, "plain_http");
    ports_.proxy = port_value(line, "proxy");
    ports_.control = port_value(line, "control");
  } catch (...) {
    // No destructor runs for a constructor that throws: the service must not outlive it.
    stop();
    throw;
  }
}

// stop() runs before data_ is destroyed, so the data folder is removed only after the service is
// gone.
TestService::~TestService() { stop(); }

void TestService::stop() {
  // Closing the input first gives the service end of file on it; both fields are reset, so a
  // second stop() does nothing.
  if (stdin_fd_ >= 0) {
    ::close(stdin_fd_);
    stdin_fd_ = -1;
  }
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // A service that does not end within a few seconds would otherwise hold the
    // test run until ctest's time-out; it is killed instead.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    for (;;) {
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      // Ends once the child is reaped or waitpid fails for a reason other than a signal, such as
      // ECHILD for a child already reaped.
      if (done == pid_ || (done < 0 && errno != EINTR)) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
  }
}

TestService& TestService::shared() {
  // A function-local static is built on the first call, thread-safely, and destroyed at normal
  // exit; if its constructor throws, the next call tries again.
  static TestService service;
  return service;
}

std::string TestService::origin() { return "https://" + host(); }

std::string TestService::host() { return "hub.vantorel.test"; }

std::filesystem::path TestService::certs_dir() { return build_dir() / "certs"; }

std::filesystem::path TestService::root_ca() { return certs_dir() / "root-ca.pem"; }

// ScopedEnv can be neither copied nor moved, so these returns rely on guaranteed copy elision; the
// caller must keep the result in a named variable.
ScopedEnv TestService::use_https() const { return use_port(ports_.https); }

ScopedEnv TestService::use_port(int port) {
  return ScopedEnv("VANTOREL_LOCAL_SERVICE_PORT", std::to_string(port));
}

std::string TestService::control(std::string_view method, std::string_view path,
                                 std::string_view body) const {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw std::runtime_error("test service: curl_easy_init failed");
  const std::string url = "http://127.0.0.1:" + std::to_string(ports_.control) + std::string(path);
  const std::string verb(method);
  std::string answer;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // "*" keeps proxy variables of the environment from routing control calls away from 127.0.0.1.
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 600L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
  if (verb == "POST") {
    // POSTFIELDS makes curl read body's bytes in place, so body must outlive perform; the explicit
    // size is needed because a string_view need not end in a zero byte.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  } else if (verb != "GET") {
    // Any other verb, such as DELETE for the restore calls, goes out as a custom request without a
    // body.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, verb.c_str());
  }
  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  // The status is read before the checks so an HTTP error can report it with the answer's body; it
  // stays 0 when no response came.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  if (rc != CURLE_OK) {
    throw std::runtime_error("test service control " + verb + " " + std::string(path) + ": " +
                             curl_easy_strerror(rc));
  }
  if (status >= 400) {
    throw std::runtime_error("test service control " + verb + " " + std::string(path) + ": " +
                             std::to_string(status) + " " + answer);
  }
  return answer;
}

void TestService::reset() const { control("POST", "/reset"); }

void TestService::script(std::string_view json) const { control("POST", "/script", json); }

std::vector<RecordedRequest> TestService::requests() const {
  std::vector<RecordedRequest> out;
  for (const auto& r : parse_lines(control("GET", "/requests?format=lines"))) {
    RecordedRequest q;
    for (const auto& [key, values] : r) {
      // parse_lines already decoded every value, so body_b64 and head_b64 hold raw bytes; unknown
      // keys are skipped, and a header needs exactly two values.
      const std::string v = values.empty() ? std::string() : values.front();
      if (key == "seq") q.seq = std::stoull(v);
      else if (key == "listener") q.listener = v;
      else if (key == "tls") q.tls = v == "true";
      else if (key == "method") q.method = v;
      else if (key == "target") q.target = v;
      else if (key == "path") q.path = v;
      else if (key == "version") q.version = v;
      else if (key == "body_b64") q.body = v;
      else if (key == "head_b64") q.head = v;
      else if (key == "header" && values.size() == 2) q.headers.emplace_back(values[0], values[1]);
    }
    out.push_back(std::move(q));
  }
  return out;
}

void TestService::add_account(std::string_view login, std::string_view password, std::string_view code,
                              std::string_view subscriptions_json) const {
  // code and subscriptions are sent only when not empty, and subscriptions_json goes in unquoted,
  // so it must be valid JSON.
  std::string body = "{\"login\":" + json_quote(login) + ",\"password\":" + json_quote(password);
  if (!code.empty()) body += ",\"code\":" + json_quote(code);
  if (!subscriptions_json.empty()) body += ",\"subscriptions\":" + std::string(subscriptions_json);
  control("POST", "/accounts", body + "}");
}

void TestService::subscribe(std::string_view login, std::string_view product) const {
  control("POST", "/subscriptions", "{\"login\":" + json_quote(login) + ",\"product\":" + json_quote(product) + "}");
}

ServiceToken TestService::issue_token(std::string_view login, std::optional<std::int64_t> expires_at) const {
  std::string body = "{\"login\":" + json_quote(login);
  if (expires_at) body += ",\"expires_at\":" + std::to_string(*expires_at);
  // The answer must hold exactly one record; a missing expires_at makes stoll throw.
  const auto records = parse_lines(control("POST", "/tokens?format=lines", body + "}"));
  if (records.size() != 1) throw std::runtime_error("test service: bad token answer");
  return {field(records[0], "login"), field(records[0], "token"), std::stoll(field(records[0], "expires_at"))};
}

void TestService::expire_tokens(std::string_view login) const {
  control("POST", "/tokens/expire", login.empty() ? "{}" : "{\"login\":" + json_quote(login) + "}");
}

void TestService::set_catalog(std::string_view body) const { control("POST", "/catalog", body); }

void TestService::restore_catalog() const { control("DELETE", "/catalog"); }

void TestService::set_releases(std::string_view body) const { control("POST", "/releases", body); }

void TestService::restore_releases() const { control("DELETE", "/releases"); }

ServicePackage TestService::add_package(std::string_view spec_json) const {
  // As in issue_token, exactly one record is expected; to_package throws when its size field is
  // missing.
  const auto records = parse_lines(control("POST", "/packages?format=lines", spec_json));
  if (records.size() != 1) throw std::runtime_error("test service: bad package answer");
  return to_package(records[0]);
}

std::vector<ServicePackage> TestService::packages() const {
  std::vector<ServicePackage> out;
  for (const auto& r : parse_lines(control("GET", "/packages?format=lines"))) out.push_back(to_package(r));
  return out;
}

std::string json_quote(std::string_view text) {
  std::string out = "\"";
  // Iterating as unsigned char keeps bytes of 0x80 and above from comparing below 0x20, so UTF-8
  // passes through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string base64_encode(std::string_view bytes) {
  std::string out;
  // Four characters per started group of three bytes: 4 bytes give (4+2)/3*4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  // One leftover byte gives two characters and "==", two give three characters and "=".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string base64_decode(std::string_view text) {
  std::string out;
  unsigned v = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    const char* at = std::strchr(alphabet, c);
    // strchr also finds the alphabet's terminating zero, so '\0' is rejected by hand.
    if (c == '\0' || at == nullptr) throw std::runtime_error("test service: bad base64");
    v = (v << 6) | static_cast<unsigned>(at - alphabet);
    bits += 6;
    // Each character adds 6 bits and a byte is emitted once 8 are held: for "YQ==", Y=24 and Q=16
    // give v = 24*64+16 = 1552 with 12 bits, and 1552>>4 = 97, the byte 'a'.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xff);
    }
  }
  return out;
}

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

}  // namespace vantorel::testing
