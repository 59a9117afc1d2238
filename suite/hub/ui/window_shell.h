#pragma once
// The hub's one window: GLFW with an OpenGL 3.2 core context, ImGui's GLFW and
// OpenGL 3 back ends, and an event loop that draws only when something
// happened (see frame_scheduler.h).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "main/toolkit.h"
#include "platform/result.h"
#include "ui/icons.h"

struct ImFontAtlas;

namespace vantorel::ui {

struct WindowSettings {
  std::string title = "Vantorel";
  std::string application_name = "Vantorel";  // the X11 class name
  std::string application_id;                 // names the UI memory file; the X11 instance name
  int width = 1110;                           // inner size at start, points
  int height = 750;
  int min_width = 840;
  int min_height = 584;
  // Gives the window icon, once the window exists and before the
  // application is created; the window shows it once the first frame is on the screen (the
  // icon is no part of it). None, or an empty image, keeps the system's
  // default icon.
  std::function<std::optional<Image>()> icon;
  // Bakes a font atlas for a content scale without an ImGui context (see
  // bake_fonts). It runs on a worker thread while the window opens, and the
  // ImGui context then starts with its atlas, so that the application's
  // install_fonts finds the work done. None: the context's own empty atlas.
  std::function<std::unique_ptr<ImFontAtlas>(float pixels_per_point)> fonts;
};

// What the application is created with, once, before the first frame.
struct CreationContext {
  Toolkit& toolkit;
  TextureMaker& textures;
  float pixels_per_point = 1;  // the window's content scale
};

using AppCreator = std::function<std::unique_ptr<App>(CreationContext&)>;

// Opens the window, centred on the primary monitor, creates the application
// and runs the event loop until the window is closed. The window's geometry is
// not remembered; ImGui keeps its UI memory in the per-user configuration
// folder under the application id and saves it every 30 seconds and at the end.
// Fails, with the window system's description, when the window system or the
// renderer cannot start.
Status<std::string> run_window(const WindowSettings& settings, const AppCreator& create_app);

}  // namespace vantorel::ui
