// The service's requests: one exchange per request, its answer read through the
// caps, and every failure turned into its fixed message.
#include "api/client.h"

#include "api/messages.h"

namespace vantorel {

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