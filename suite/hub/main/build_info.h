#pragma once
// The build-information option: `vantorel-hub --vantorel-build-info` prints one
// line of JSON about this build and ends without opening a window.
#include <string>
#include <string_view>

namespace vantorel {

inline constexpr std::string_view build_info_option = "--vantorel-build-info";

// Whether the command line asks for the build information: only when the
// first argument after the program's path is byte for byte the option. Later
// arguments are never looked at.
bool wants_build_info(int argc, const char* const* argv);

// The line printed: compact JSON with the keys in order and a line feed.
std::string build_info_line();

}  // namespace vantorel
