// Program entry: the build-information line, or the hub's window.
#include <cstdio>
#include <string>

#include "assets/settings.h"
#include "main/build_info.h"
#include "main/create_app.h"
#include "platform/platform.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/window_shell.h"

int main(int argc, char** argv) {
  // First of all: a closed standard stream would go to the next file opened.
  const vantorel::platform::ClosedStreams closed = vantorel::platform::mend_standard_streams();
  if (vantorel::wants_build_info(argc, argv)) {
    // The line reaches nobody: that is a failure to write it, not a success.
    if (closed.output) return 1;
    const std::string line = vantorel::build_info_line();
    std::fwrite(line.data(), 1, line.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  // The icons decode on low-priority worker threads while the window system starts.
  vantorel::ui::IconBatch& icons = vantorel::ui::program_icon_images();
  vantorel::ui::WindowSettings settings;
  settings.application_id = std::string(vantorel::settings::application_id);
  // The window icon is the first program's icon; one that does not decode
  // leaves the system's default icon.
  settings.icon = [&icons] { return icons.image(0); };
  // The fonts bake on a worker thread while the window opens.
  settings.fonts = vantorel::ui::bake_fonts;
  auto result = vantorel::ui::run_window(settings, vantorel::create_app);
  if (!result) {
    std::fprintf(stderr, "Error: %s\n", result.error().c_str());
    return 1;
  }
  return 0;
}
