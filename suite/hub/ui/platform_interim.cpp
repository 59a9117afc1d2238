// Stand-ins for the two platform calls the window needs, built only while the
// platform library has no sources of its own (see this folder's CMakeLists.txt).
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/platform.h"

namespace vantorel::platform {

std::optional<Path> ui_memory_file(std::string_view application_id) {
  Path folder;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    folder = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    folder = Path(home) / ".config";
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') {
    folder = Path(pw->pw_dir) / ".config";
  } else {
    return std::nullopt;
  }
  return folder / (std::string(application_id) + ".ini");
}

Status<std::error_code> create_directories(const Path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return fail(ec);
  return ok_status();
}

}  // namespace vantorel::platform
