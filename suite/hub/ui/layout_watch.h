#pragma once
// ImGui lays a window out from what the previous frame measured: a window
// that appears, or whose content grows past its height, shows its scroll bar
// (and narrows its content for it) only in the frame after. The window loop
// draws only the frames a change needs, so it compares this fingerprint after
// every frame and draws once more while the layout is still moving.
#include <cstdint>

namespace vantorel::ui {

// A digest of every window drawn in the current frame: its id, size, content
// size and scroll bars. Call after the frame's drawing, before ImGui::Render.
std::uint64_t window_layout_fingerprint();

}  // namespace vantorel::ui
