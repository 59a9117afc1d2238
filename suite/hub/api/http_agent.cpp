// The agent as the rest of the hub sees it: a handle on an agent of the network
// library, and the reading of header lines, which needs no library.
#include <algorithm>

#include "api/client.h"
#include "api/internal.h"
#include "api/network.h"

namespace vantorel {

std::unique_ptr<HttpAgent> AgentFactory::make(const NetworkStack& stack, const AgentSettings& settings) {
  NetworkAgent* agent = stack.make_agent(settings);
  if (agent == nullptr) return nullptr;
  return std::unique_ptr<HttpAgent>(new HttpAgent(stack, agent));
}

HttpAgent::~HttpAgent() { stack_.free_agent(agent_); }

HttpOutcome HttpAgent::perform(const HttpRequest& request) { return stack_.perform(agent_, request); }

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

}  // namespace vantorel
