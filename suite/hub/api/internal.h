#pragma once
// What the parts of the service client share among themselves.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/client.h"

namespace vantorel {

struct NetworkStack;
struct AgentSettings;

// The agent of one client, made by the network library. None when its HTTP
// client cannot be set up.
struct AgentFactory {
  static std::unique_ptr<HttpAgent> make(const NetworkStack& stack, const AgentSettings& settings);
};

// The checked base address ("https://host/") of the configuration record, or
// none when it is not exactly the expected one.
std::optional<std::string> checked_base(std::string_view config_json, std::string_view expected_base);

// The PEM text of the one certificate in `pem`, written afresh, or none when the
// text holds anything but exactly one well-formed certificate.
std::optional<std::string> single_certificate_pem(std::string_view pem);

}  // namespace vantorel
