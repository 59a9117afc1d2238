// Where the network library comes from, and the one attempt at a time to load it.
#include "api/network.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "api/messages.h"

namespace vantorel {
namespace {

constinit std::atomic<const NetworkStack*> linked{nullptr};

Failure<std::string> unavailable() { return fail(std::string(messages::network_unavailable)); }

}  // namespace

void use_linked_network_stack(const NetworkStack* stack) { linked.store(stack); }

Result<const NetworkStack*> load_network_stack(const platform::Path& file) {
  auto library = platform::load_library(file);
  if (!library) return unavailable();
  const auto entry = reinterpret_cast<NetworkStackEntry>(platform::find_symbol(*library, network_stack_entry));
  if (entry == nullptr) return unavailable();
  const NetworkStack* stack = entry();
  if (stack == nullptr || stack->abi != network_stack_abi || stack->make_agent == nullptr ||
      stack->perform == nullptr || stack->free_agent == nullptr) {
    return unavailable();
  }
  return stack;
}

Result<const NetworkStack*> network_stack() {
#if VANTOREL_LOCAL_SERVICE
  // Tests of the local build point the hub at a missing or broken library here;
  // a production build has no such door.
  if (const char* file = std::getenv("VANTOREL_NETWORK_LIBRARY"); file != nullptr && *file != '\0') {
    return load_network_stack(file);
  }
#endif
  if (const NetworkStack* stack = linked.load()) return stack;

  // Two workers can overlap for a moment (one finishing, the next starting);
  // they load the library once between them. A failure is not kept: the file
  // may be back by the next operation.
  static std::mutex mutex;
  static const NetworkStack* loaded = nullptr;
  const std::lock_guard lock(mutex);
  if (loaded != nullptr) return loaded;
  auto folder = platform::executable_folder();
  if (!folder) return unavailable();
  auto stack = load_network_stack(*folder / network_library_file);
  if (stack) loaded = *stack;
  return stack;
}

}  // namespace vantorel
