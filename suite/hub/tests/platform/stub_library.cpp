// Stand-ins for the network library, built in three ways (STUB_KIND):
//   plain      no entry point, one marker function
//   stale      the entry point of a build with another table layout
//   unbound    a good entry point, but it needs a symbol no library defines
#include <cstdint>

#include "api/network.h"

extern "C" __attribute__((visibility("default"))) int vantorel_stub_marker() { return 42; }

#if STUB_KIND_STALE || STUB_KIND_UNBOUND
namespace {
vantorel::NetworkStack stack_of_stub() {
  vantorel::NetworkStack stack;
  stack.abi = vantorel::network_stack_abi;
#if STUB_KIND_STALE
  stack.abi ^= std::uint64_t{1} << 48;
#endif
  stack.make_agent = [](const vantorel::AgentSettings&) -> vantorel::NetworkAgent* { return nullptr; };
  stack.perform = [](vantorel::NetworkAgent*, const vantorel::HttpRequest&) { return vantorel::HttpOutcome{}; };
  stack.free_agent = [](vantorel::NetworkAgent*) {};
  return stack;
}
}  // namespace

#if STUB_KIND_UNBOUND
extern "C" int vantorel_symbol_nobody_defines();
#endif

extern "C" __attribute__((visibility("default"))) const vantorel::NetworkStack* vantorel_network_stack() {
#if STUB_KIND_UNBOUND
  if (vantorel_symbol_nobody_defines() != 0) return nullptr;
#endif
  static const vantorel::NetworkStack stack = stack_of_stub();
  return &stack;
}
#endif
