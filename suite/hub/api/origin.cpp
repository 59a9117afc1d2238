// Making the service client: the built-in origin and root certificate are
// checked before any request can go out.
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>

#include "api/client.h"
#include "api/internal.h"
#include "api/network.h"
#include "assets/settings.h"
#include "records/clock.h"
#include "records/credentials.h"

namespace vantorel {
namespace {

// ---------------------------------------------------------------- origin checks

struct Uri {
  // Every part is a view into the text given to parse_absolute_uri, so a Uri must not outlive that
  // text.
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
      // A '%' needs two hex digits after it: for "%2" at the end, i is 0 and i + 2 equals the
      // size, so the text is refused.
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
  // A text with no colon, an empty scheme or one not starting with a letter is not an absolute
  // URI.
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

}  // namespace

std::optional<std::string> checked_base(std::string_view config_json, std::string_view expected_base) {
  auto config = read_config(config_json);
  if (!config) return std::nullopt;
  const auto uri = parse_absolute_uri(config->origin);
  if (!uri || uri->scheme != "https") return std::nullopt;
  if (uri->authority.empty()) return std::nullopt;
  // An authority holding user information is refused outright.
  if (uri->authority.find('@') != std::string_view::npos) return std::nullopt;
  if ((!uri->path.empty() && uri->path != "/") || uri->query) return std::nullopt;
  std::string base = normalised_origin(*uri);
  // Compared byte for byte, so a port, a fragment or other letter case in the configuration makes
  // the client fail to be created.
  if (base != expected_base) return std::nullopt;
  return base;
}

// ---------------------------------------------------------------- trust anchor

namespace {

struct BioDeleter {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct X509Deleter {
  void operator()(X509* x) const { X509_free(x); }
};
struct OpensslFree {
  void operator()(void* p) const { OPENSSL_free(p); }
};

}  // namespace

std::optional<std::string> single_certificate_pem(std::string_view pem) {
  // BIO_new_mem_buf takes an int length, so a larger text is refused before the cast.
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
    // The error queue is cleared before each read so the error peeked after a failed read belongs
    // to that read.
    ERR_clear_error();
    if (PEM_read_bio(in.get(), &name, &header, &data, &length) != 1) {
      const unsigned long error = ERR_peek_last_error();
      ERR_clear_error();
      // The text ended without another block: done. Anything else is damage.
      if (ERR_GET_LIB(error) == ERR_LIB_PEM && ERR_GET_REASON(error) == PEM_R_NO_START_LINE) break;
      return std::nullopt;
    }
    // The three buffers are freed on every exit from this iteration, the early returns included.
    std::unique_ptr<char, OpensslFree> name_owner(name), header_owner(header);
    std::unique_ptr<unsigned char, OpensslFree> data_owner(data);
    ++blocks;
    // Exactly one block is allowed, labelled CERTIFICATE and with no PEM headers; a second block
    // of any kind refuses the whole text.
    if (blocks > 1 || std::strcmp(name, "CERTIFICATE") != 0 || header[0] != '\0') return std::nullopt;
    const unsigned char* p = data;
    certificate.reset(d2i_X509(nullptr, &p, length));
    // The DER must parse as a certificate and be used up exactly; trailing bytes inside the block
    // refuse it.
    if (!certificate || p != data + length) return std::nullopt;
  }
  // An empty text or one holding no block ends the loop with zero blocks and is refused.
  if (blocks != 1) return std::nullopt;
  std::unique_ptr<BIO, BioDeleter> out(BIO_new(BIO_s_mem()));
  // The result is written from the parsed certificate, so what the agent receives is the library's
  // own PEM form, not the input text.
  if (!out || PEM_write_bio_X509(out.get(), certificate.get()) != 1) return std::nullopt;
  char* text = nullptr;
  // The text points into the BIO's memory and is copied out before `out` frees it.
  const long size = BIO_get_mem_data(out.get(), &text);
  if (size <= 0) return std::nullopt;
  return std::string(text, static_cast<std::size_t>(size));
}

// ---------------------------------------------------------------- client

ClientSettings ClientSettings::builtin() {
  // Built once; the trailing "/" matches what normalised_origin produces for an origin with an
  // empty or "/" path.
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
  // The network library is loaded only after the configuration and certificate passed, so a bad
  // build setting fails without loading it.
  auto stack = network_stack();
  if (!stack) return fail(stack.error());
  const AgentSettings agent_settings{.root_pem = *root,
                                     .connect_ms = s.timeouts.connect_ms,
                                     .total_ms = long_running ? s.timeouts.long_total_ms : s.timeouts.total_ms,
                                     .stall_ms = s.timeouts.stall_ms,
                                     .host = host};
  // An agent the library cannot set up is reported as invalid data rather than as the network
  // being unavailable.
  auto agent = AgentFactory::make(**stack, agent_settings);
  if (!agent) return invalid_data_error();
  return ApiClient{std::move(*base), std::move(agent)};
}

// Makes no request: the record must name this client's origin, expire strictly after now, and hold
// a well-formed login and token; an expiry equal to now already counts as expired.
bool session_valid(const ApiClient& client, const Saved& saved) {
  if (saved.origin != client.base) return false;
  if (!(unix_now() < saved.expires_at)) return false;
  if (!is_valid_login(saved.login)) return false;
  return has_service_token_form(saved.token);
}

}  // namespace vantorel
