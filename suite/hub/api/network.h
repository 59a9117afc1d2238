#pragma once
// The network library: the one part of the hub that links libcurl (and through
// it the TLS library and some thirty more). Binding those takes the dynamic
// loader 50-110 ms, so the window's process starts without them and the
// library is loaded when an operation first needs the network, on its worker.
//
// The library exports one C function, `vantorel_network_stack`, that returns
// its table. Both sides are built from these headers by the same build; the
// table's `abi` stamp tells a library from another build apart.
#include <cstdint>
#include <string_view>

#include "api/client.h"
#include "platform/platform.h"
#include "platform/result.h"

namespace vantorel {

// Everything the agent of one client is made from.
struct AgentSettings {
  std::string_view root_pem;  // the one trust anchor
  long connect_ms = 0;
  long total_ms = 0;
  long stall_ms = 0;
  // The origin's host, which the local configuration sends to the test
  // service's loopback port.
  std::string_view host;
};

// An agent made by the library; only the library looks inside.
struct NetworkAgent;

struct NetworkStack {
  std::uint64_t abi = 0;
  // An agent with these settings, or null when the HTTP client cannot be set up.
  NetworkAgent* (*make_agent)(const AgentSettings& settings) = nullptr;
  HttpOutcome (*perform)(NetworkAgent* agent, const HttpRequest& request) = nullptr;
  void (*free_agent)(NetworkAgent* agent) = nullptr;
};

// Raise the version whenever a type the table carries changes; the sizes catch
// a layout change that was forgotten.
inline constexpr std::uint64_t network_stack_abi =
    (std::uint64_t{1} << 48) | (std::uint64_t{sizeof(HttpRequest)} << 32) |
    (std::uint64_t{sizeof(HttpOutcome)} << 16) | std::uint64_t{sizeof(AgentSettings)};

inline constexpr const char* network_library_file = "libvantorel-net.so";
inline constexpr const char* network_stack_entry = "vantorel_network_stack";
using NetworkStackEntry = const NetworkStack* (*)();

// The stack this process uses: the linked one when the program carries the
// library itself, else the library beside the executable, loaded on the first
// call and kept. A library that cannot be loaded gives the network-unavailable
// message; the next call tries again.
Result<const NetworkStack*> network_stack();

// Loads one library file and checks its entry point and stamp.
Result<const NetworkStack*> load_network_stack(const platform::Path& file);

// Programs that link the library (tests, benchmarks, tools) hand its table in
// before any operation; see linked_network.cpp.
void use_linked_network_stack(const NetworkStack* stack);

}  // namespace vantorel

extern "C" const vantorel::NetworkStack* vantorel_network_stack();
