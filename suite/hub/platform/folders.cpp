// Known folders and the Windows path rule.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"

namespace vantorel::platform {
namespace detail {

std::optional<std::string> env(const char* name) {
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}

std::optional<Path> home_folder() {
  if (auto home = env("HOME"); home && is_native_absolute(*home)) return Path(*home);
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  for (;;) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    const int err = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (err == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (err != 0 || found == nullptr || found->pw_dir == nullptr) return std::nullopt;
    if (!is_native_absolute(found->pw_dir)) return std::nullopt;
    return Path(found->pw_dir);
  }
}

// An XDG base folder: the variable when it holds an absolute path (the XDG rule says
// a relative one is to be ignored), else the given folder under the home folder.
static std::optional<Path> xdg_folder(const char* variable, const char* under_home) {
  if (auto value = env(variable); value && is_native_absolute(*value)) return Path(*value);
  auto home = home_folder();
  if (!home) return std::nullopt;
  return *home / under_home;
}

}  // namespace detail

std::optional<Path> local_app_data_folder() { return detail::xdg_folder("XDG_DATA_HOME", ".local/share"); }

std::optional<std::string> local_app_data_variable() {
  if (auto value = detail::env("LOCALAPPDATA")) return value;
  if (auto folder = local_app_data_folder()) return folder->string();
  return std::nullopt;
}

static bool is_windows_separator(char c) { return c == '\\' || c == '/'; }

static bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_windows_absolute(std::string_view path) {
  // "C:\x" or "C:/x": a drive and its root.
  if (path.size() >= 3 && is_ascii_letter(path[0]) && path[1] == ':' && is_windows_separator(path[2])) {
    return true;
  }
  // "\\server\share", "\\.\device", "\\?\C:\x" (Windows takes "/" for "\" in all of
  // them): two separators and then a name. "\x" alone names no drive and is relative
  // to the current drive, so it is not absolute.
  return path.size() >= 3 && is_windows_separator(path[0]) && is_windows_separator(path[1]) &&
         !is_windows_separator(path[2]);
}

bool is_native_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::optional<Path> ui_memory_file(std::string_view application_id) {
  // The id becomes a file name: it must be one plain name.
  if (application_id.empty() || application_id == "." || application_id == ".." ||
      application_id.find('/') != std::string_view::npos ||
      application_id.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  auto folder = detail::xdg_folder("XDG_CONFIG_HOME", ".config");
  if (!folder) return std::nullopt;
  return *folder / (std::string(application_id) + ".ini");
}

}  // namespace vantorel::platform
