#include "ui/layout_watch.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>

namespace vantorel::ui {
namespace {

void mix(std::uint64_t& hash, std::uint64_t value) {
  hash ^= value;
  hash *= 0x100000001b3ull;
}

// Sizes to a tenth of a point, so float noise does not count as a change.
std::uint64_t tenths(float v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(v * 10))); }

}  // namespace

std::uint64_t window_layout_fingerprint() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const ImGuiWindow* window : g.Windows) {
    if (!window->Active) continue;
    mix(hash, window->ID);
    mix(hash, tenths(window->Size.x));
    mix(hash, tenths(window->Size.y));
    mix(hash, tenths(window->ContentSize.x));
    mix(hash, tenths(window->ContentSize.y));
    mix(hash, (window->ScrollbarX ? 1u : 0u) | (window->ScrollbarY ? 2u : 0u));
  }
  return hash;
}

}  // namespace vantorel::ui
