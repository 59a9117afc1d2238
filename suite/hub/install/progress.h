#pragma once
// The byte counter of one download, shared between the install worker (which
// stores the running total after every block) and the window (which reads it
// every frame). Single relaxed atomic accesses: the value only drives the
// display, nothing else is published through it.
#include <atomic>
#include <cstdint>
#include <memory>

namespace vantorel {

struct InstallProgress {
  std::atomic<std::uint64_t> bytes{0};
};

inline std::shared_ptr<InstallProgress> new_progress() { return std::make_shared<InstallProgress>(); }

}  // namespace vantorel
