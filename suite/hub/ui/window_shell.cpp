#include "ui/window_shell.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <future>
#include <new>
#include <system_error>

#include "platform/platform.h"
#include "ui/window_input.h"
#include "ui/window_loop.h"
#include "ui/window_textures.h"

namespace vantorel::ui {
namespace {

// GLFW reports errors through a callback; the last description is what the
// start-up failure shows.
std::string g_last_error;

void remember_error(int, const char* description) { g_last_error = description ? description : "unknown error"; }

std::string last_error_or(const char* fallback) { return g_last_error.empty() ? fallback : g_last_error; }

// Ends, when it goes, what was started just before it was made. run_window
// makes one after each step of the start, so every way out of it (a failure,
// an exception from the application, the window's closing) ends them all, the
// last started first.
class Ending {
 public:
  explicit Ending(void (*end)()) : end_(end) {}
  ~Ending() { end_(); }
  Ending(const Ending&) = delete;
  Ending& operator=(const Ending&) = delete;

 private:
  void (*end_)();
};

struct DestroyWindow {
  void operator()(GLFWwindow* window) const { glfwDestroyWindow(window); }
};

// ImGui locks the atlas in NewFrame and unlocks only an atlas it owns; a
// locked atlas refuses to be cleared.
struct UnlockAndDelete {
  void operator()(ImFontAtlas* atlas) const {
    atlas->Locked = false;
    delete atlas;
  }
};

void center_on_primary_monitor(GLFWwindow* window) {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (monitor == nullptr) return;
  int x = 0, y = 0, width = 0, height = 0;
  glfwGetMonitorWorkarea(monitor, &x, &y, &width, &height);
  int w = 0, h = 0;
  glfwGetWindowSize(window, &w, &h);
  if (width <= 0 || height <= 0) return;
  glfwSetWindowPos(window, x + (width - w) / 2, y + (height - h) / 2);
}

}  // namespace

Status<std::string> run_window(const WindowSettings& settings, const AppCreator& create_app) {
  g_last_error.clear();
  // Starting the window system and creating the window and its context take
  // a while, all but idle on this thread's side: the fonts bake meanwhile.
  // Which scale they need is known only once the window system runs, so the
  // bake starts at once at the scale nearly every display has, and starts
  // again should the primary monitor's differ. X11 and Windows give a window
  // its monitor's content scale; should the window's still differ,
  // install_fonts bakes again at the right one. A std::async future waits for
  // its thread when destroyed, so every return below joins the baking (which
  // needs nothing of GLFW).
  constexpr float kUsualScale = 1;
  const auto start_baking = [&settings](float scale) {
    std::future<std::unique_ptr<ImFontAtlas>> baking;
    if (!settings.fonts) return baking;
    try {
      baking = std::async(std::launch::async, settings.fonts, scale);
    } catch (const std::system_error&) {
      // No thread to spare: install_fonts bakes on this one.
    }
    return baking;
  };
  std::future<std::unique_ptr<ImFontAtlas>> baking = start_baking(kUsualScale);
  std::future<std::unique_ptr<ImFontAtlas>> baked_at_another_scale;

  glfwSetErrorCallback(remember_error);
  if (!glfwInit()) return fail(last_error_or("the window system could not start"));
  const Ending window_system(glfwTerminate);

  float monitor_scale = kUsualScale;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor(); monitor != nullptr) {
    float unused = 1;
    glfwGetMonitorContentScale(monitor, &monitor_scale, &unused);
  }
  if (monitor_scale != kUsualScale && baking.valid()) {
    baked_at_another_scale = std::exchange(baking, start_baking(monitor_scale));
  }

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, settings.application_name.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, settings.application_id.c_str());
  // A context made through EGL is ready sooner than one through GLX (about
  // 80 ms less on Mesa); a driver without EGL gets the system's own API.
  const auto create_window = [&] {
    return std::unique_ptr<GLFWwindow, DestroyWindow>(
        glfwCreateWindow(settings.width, settings.height, settings.title.c_str(), nullptr, nullptr));
  };
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  auto owned_window = create_window();
  if (!owned_window) {
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
    owned_window = create_window();
  }
  if (!owned_window) return fail(last_error_or("the window could not be created"));
  GLFWwindow* const window = owned_window.get();

  // Window coordinates per point: the content scale where the window system
  // counts in pixels (X11, Windows), 1 where it counts in points already.
  float scale_x = 1, scale_y = 1;
  glfwGetWindowContentScale(window, &scale_x, &scale_y);
  int win_w = 0, win_h = 0, fb_w = 0, fb_h = 0;
  glfwGetWindowSize(window, &win_w, &win_h);
  glfwGetFramebufferSize(window, &fb_w, &fb_h);
  const float framebuffer_scale = win_w > 0 ? static_cast<float>(fb_w) / win_w : 1;
  const float points_scale = scale_x > 0 && framebuffer_scale > 0 ? scale_x / framebuffer_scale : 1;

  glfwSetWindowSizeLimits(window, static_cast<int>(settings.min_width * points_scale + 0.5f),
                          static_cast<int>(settings.min_height * points_scale + 0.5f), GLFW_DONT_CARE,
                          GLFW_DONT_CARE);
  center_on_primary_monitor(window);
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  // The baking counts its allocations on the current ImGui context, so it must
  // be over before there is one. The context does not own a given atlas: this
  // one lives until the context is gone.
  // The bake at the wrong scale started first and is over by now; it must be,
  // for the same reason, and its atlas goes at once.
  if (baked_at_another_scale.valid()) {
    baked_at_another_scale.wait();
    baked_at_another_scale = {};
  }
  std::unique_ptr<ImFontAtlas, UnlockAndDelete> baked_fonts;
  if (baking.valid()) {
    try {
      baked_fonts.reset(baking.get().release());
    } catch (const std::bad_alloc&) {
      // The application's install_fonts tries again.
    }
  }
  // ImGui keeps the pointer: the string must live as long as the context.
  std::string ui_memory;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext(baked_fonts.get());
  const Ending context([] { ImGui::DestroyContext(); });  // saves the UI memory a last time
  ImGuiIO& io = ImGui::GetIO();
  if (auto file = platform::ui_memory_file(settings.application_id)) {
    if (platform::create_directories(file->parent_path())) ui_memory = file->string();
  }
  io.IniFilename = ui_memory.empty() ? nullptr : ui_memory.c_str();
  io.IniSavingRate = 30.0f;
  set_up_input(io);

  WindowInput input(window);
  ImGui_ImplGlfw_InitForOpenGL(window, false);
  const Ending platform_backend(ImGui_ImplGlfw_Shutdown);
  if (!ImGui_ImplOpenGL3_Init("#version 150")) return fail(std::string("the OpenGL renderer could not start"));
  const Ending renderer(ImGui_ImplOpenGL3_Shutdown);

  // Textures go before the renderer, the repaint handle is switched off
  // before GLFW goes, and the application (and the textures it names) goes
  // first of all.
  WindowTextures textures;
  WindowLoop loop(window, input, textures);
  loop.set_icon(settings.icon ? settings.icon() : std::nullopt);
  CreationContext creation{loop, textures, scale_x > 0 ? scale_x : 1};
  const std::unique_ptr<App> app = create_app(creation);
  glfwShowWindow(window);
  if (app) loop.run(*app, points_scale);
  return ok_status();
}

}  // namespace vantorel::ui
