// Linked into the programs that carry the network library themselves (tests,
// benchmarks, tools): they use its table directly instead of loading the file
// from beside their executable, which for them is not where the build puts it.
#include "api/network.h"

namespace {

[[maybe_unused]] const bool handed_in = (vantorel::use_linked_network_stack(vantorel_network_stack()), true);

}  // namespace
