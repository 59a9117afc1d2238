#pragma once
// Finding and closing top-level windows on the current display ($DISPLAY).
#include <chrono>
#include <optional>
#include <string>

namespace vantorel::testing {

// The first mapped window whose title is exactly `title`, waiting up to `limit`.
std::optional<unsigned long> wait_for_window(const std::string& title, std::chrono::milliseconds limit);

// Asks the window to close the way a window manager's close button does
// (WM_DELETE_WINDOW). False when the display cannot be opened.
bool request_close(unsigned long window);

}  // namespace vantorel::testing
