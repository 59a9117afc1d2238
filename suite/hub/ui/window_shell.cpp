#include "ui/window_shell.h"

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <future>
#include <iterator>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "ui/focus.h"
#include "ui/fonts.h"
#include "ui/frame_scheduler.h"
#include "ui/glyphs.h"
#include "ui/input_feed.h"
#include "ui/layout_watch.h"
#include "ui/palette.h"

namespace vantorel::ui {
namespace {

// GLFW reports errors through a callback; the last description is what the
// start-up failure shows.
std::string g_last_error;

void remember_error(int, const char* description) { g_last_error = description ? description : "unknown error"; }

std::string last_error_or(const char* fallback) { return g_last_error.empty() ? fallback : g_last_error; }

// Wakes the loop from any thread; switched off before GLFW is shut down, so a
// worker that outlives the window wakes nothing.
class LoopWaker final : public RepaintHandle {
 public:
  void wake() override {
    std::lock_guard lock(mutex_);
    if (!alive_) return;
    woken_.store(true);
    glfwPostEmptyEvent();
  }
  void shut_down() {
    std::lock_guard lock(mutex_);
    alive_ = false;
  }
  bool take() { return woken_.exchange(false); }

 private:
  std::mutex mutex_;
  bool alive_ = true;
  std::atomic<bool> woken_{false};
};

class Shell final : public Toolkit, public TextureMaker {
 public:
  explicit Shell(GLFWwindow* window) : window_(window) {}

  void request_repaint() override { request_repaint_after(std::chrono::milliseconds(0)); }
  void request_repaint_after(std::chrono::milliseconds delay) override {
    scheduler_.request_at(FrameScheduler::Clock::now() + delay);
  }
  std::shared_ptr<RepaintHandle> repaint_handle() override { return waker_; }
  std::optional<WidgetId> focused_widget() const override { return keyboard_focus(); }
  void focus_widget(WidgetId id) override {
    pending_focus_ = id;
    scheduler_.owe(FrameScheduler::kFramesForFocus);
  }

  Texture create_texture(std::string_view, int width, int height, std::span<const std::uint8_t> rgba) override {
    const GLuint name = new_texture(width, height, rgba);
    if (name != 0) upload(name, width, height, rgba);
    return {name, name != 0 ? width : 0, name != 0 ? height : 0};
  }
  // Each 512 x 512 icon costs llvmpipe a few milliseconds to upload (page
  // faults in the new texture): the first frame waits only for what it draws.
  Texture create_texture_later(std::string_view name, Image image) override {
    if (first_frame_drawn_) return create_texture(name, image.width, image.height, image.rgba);
    const GLuint id = new_texture(image.width, image.height, image.rgba);
    if (id == 0) return {};
    const Texture texture{id, image.width, image.height};
    later_.push_back({id, std::move(image)});
    return texture;
  }

  void set_icon(std::optional<Image> icon) { icon_ = std::move(icon); }

  // Marks that something happened in the window (input, resize, expose).
  void note_event() { event_ = true; }
  // Keys, mouse buttons and typed text wait here for the frames that show them.
  void queue_input(InputEvent event) {
    note_event();
    input_.push(event);
  }


  void run(App& app, float points_scale);
  void release() {
    waker_->shut_down();
    later_.clear();
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    textures_.clear();
  }

 private:
  // An icon's texture named before the first frame, its pixels uploaded after it.
  struct LaterUpload {
    GLuint name;
    Image image;
  };

  // A texture name for an image of this size (0 when the pixels do not fit it or GL has none).
  GLuint new_texture(int width, int height, std::span<const std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name != 0) textures_.push_back(name);
    return name;
  }

  static void upload(GLuint name, int width, int height, std::span<const std::uint8_t> rgba) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name);
    set_sampling();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  }

  // One sampler state for every texture the hub draws, the font atlas (which
  // the back end leaves repeating at its edges) included: llvmpipe compiles a
  // fragment program per sampler state, so a second one costs a second compile,
  // some 45 ms, on a start with a cold shader cache. Applies to the bound texture.
  static void set_sampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  static void sample_font_atlas_like_icons() {
    const auto name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(ImGui::GetIO().Fonts->TexID));
    if (name == 0) return;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name);
    set_sampling();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  }

  void upload(const LaterUpload& later) { upload(later.name, later.image.width, later.image.height, later.image.rgba); }
  void upload_drawn(const ImDrawData& frame);
  void after_first_frame();
  void draw(App& app, float points_scale);

  GLFWwindow* window_;
  FrameScheduler scheduler_;
  std::shared_ptr<LoopWaker> waker_ = std::make_shared<LoopWaker>();
  std::vector<GLuint> textures_;
  std::vector<LaterUpload> later_;  // uploaded after the first frame
  std::optional<Image> icon_;
  std::optional<WidgetId> pending_focus_;
  InputFeed input_;
  std::uint64_t layout_ = 0;  // the last frame's window layout fingerprint
  bool event_ = false;
  bool first_frame_drawn_ = false;
};

Shell* shell_of(GLFWwindow* window) { return static_cast<Shell*>(glfwGetWindowUserPointer(window)); }

// Every callback marks the event for the scheduler; input then goes on to ImGui.
void install_callbacks(GLFWwindow* w) {
  glfwSetWindowFocusCallback(w, [](GLFWwindow* w, int focused) {
    shell_of(w)->note_event();
    ImGui_ImplGlfw_WindowFocusCallback(w, focused);
  });
  glfwSetCursorEnterCallback(w, [](GLFWwindow* w, int entered) {
    ImGui_ImplGlfw_CursorEnterCallback(w, entered);
    if (!entered) shell_of(w)->queue_input({InputEvent::move, 0, -FLT_MAX, -FLT_MAX});
    shell_of(w)->note_event();
  });
  // Keys, buttons and text go through the shell's queue instead of straight
  // to ImGui, which would miss a tap between two frames (see input_queue.h).
  glfwSetMouseButtonCallback(w, [](GLFWwindow* w, int button, int action, int) {
    if (button < 0 || button >= ImGuiMouseButton_COUNT) return;
    shell_of(w)->queue_input({action == GLFW_PRESS ? InputEvent::press : InputEvent::release, mouse_code(button)});
  });
  glfwSetScrollCallback(w, [](GLFWwindow* w, double x, double y) {
    shell_of(w)->queue_input({InputEvent::wheel, 0, static_cast<float>(x), static_cast<float>(y)});
  });
  glfwSetKeyCallback(w, [](GLFWwindow* w, int key, int, int action, int) {
    // ImGui repeats a held key by itself; the window system's repeats only wake the loop.
    if (key < 0 || key >= static_cast<int>(std::size(ImGui::GetIO().KeysDown)) || action == GLFW_REPEAT) {
      shell_of(w)->note_event();
      return;
    }
    shell_of(w)->queue_input({action == GLFW_PRESS ? InputEvent::press : InputEvent::release, key});
  });
  glfwSetCharCallback(w, [](GLFWwindow* w, unsigned int c) {
    shell_of(w)->queue_input({InputEvent::character, static_cast<int>(c)});
  });
  glfwSetCursorPosCallback(w, [](GLFWwindow* w, double x, double y) {
    shell_of(w)->queue_input({InputEvent::move, 0, static_cast<float>(x), static_cast<float>(y)});
  });
  glfwSetFramebufferSizeCallback(w, [](GLFWwindow* w, int, int) { shell_of(w)->note_event(); });
  glfwSetWindowRefreshCallback(w, [](GLFWwindow* w) { shell_of(w)->note_event(); });
  glfwSetWindowIconifyCallback(w, [](GLFWwindow* w, int) { shell_of(w)->note_event(); });
  glfwSetWindowContentScaleCallback(w, [](GLFWwindow* w, float, float) { shell_of(w)->note_event(); });
}

// For benchmarks only: with VANTOREL_FIRST_FRAME_STAMP set, the wall-clock time
// at which the first frame reached the screen goes to standard error.
void stamp_first_frame() {
  if (std::getenv("VANTOREL_FIRST_FRAME_STAMP") == nullptr) return;
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  std::fprintf(stderr, "first-frame %lld%09ld\n", static_cast<long long>(t.tv_sec), t.tv_nsec);
}

// A texture held back for after the first frame that this frame draws after
// all (a stored login whose refresh came back before it) is uploaded now.
void Shell::upload_drawn(const ImDrawData& frame) {
  for (int l = 0; l < frame.CmdListsCount && !later_.empty(); ++l) {
    for (const ImDrawCmd& command : frame.CmdLists[l]->CmdBuffer) {
      const auto drawn = std::find_if(later_.begin(), later_.end(), [&](const LaterUpload& later) {
        return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(later.name)) == command.GetTexID();
      });
      if (drawn == later_.end()) continue;
      upload(*drawn);
      later_.erase(drawn);
    }
  }
}

// What the first frame does not show: the textures it does not draw and the window icon.
void Shell::after_first_frame() {
  for (const LaterUpload& later : later_) upload(later);
  later_.clear();
  if (icon_ && icon_->width > 0 && icon_->height > 0) {
    GLFWimage image{icon_->width, icon_->height, icon_->rgba.data()};
    glfwSetWindowIcon(window_, 1, &image);  // GLFW copies the pixels
  }
  icon_.reset();
}

void Shell::draw(App& app, float points_scale) {
  // Characters the last frame drew without their glyphs; the renderer had
  // its texture (and the atlas its first pixels) from the first frame on.
  if (first_frame_drawn_ && bake_noted_glyphs()) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
    sample_font_atlas_like_icons();
    ImGui::GetIO().Fonts->ClearTexData();
  }
  ImGui_ImplOpenGL3_NewFrame();
  if (!first_frame_drawn_) sample_font_atlas_like_icons();
  // Uploaded: the atlas's pixels (some 8 MiB at scale 1) are of no further use here.
  if (!first_frame_drawn_) ImGui::GetIO().Fonts->ClearTexData();
  ImGui_ImplGlfw_NewFrame();
  // Input shown in this frame is followed like fresh input (ImGui applies
  // some of it a frame late), and what still waits is drawn at once.
  if (input_.feed(ImGui::GetIO())) scheduler_.owe(FrameScheduler::kFramesAfterInput - 1);
  // The back end works in window coordinates; the hub lays out in points.
  ImGuiIO& io = ImGui::GetIO();
  if (points_scale != 1) {
    io.DisplaySize = ImVec2(io.DisplaySize.x / points_scale, io.DisplaySize.y / points_scale);
    io.DisplayFramebufferScale =
        ImVec2(io.DisplayFramebufferScale.x * points_scale, io.DisplayFramebufferScale.y * points_scale);
    if (ImGui::IsMousePosValid(&io.MousePos)) {
      io.MousePos = ImVec2(io.MousePos.x / points_scale, io.MousePos.y / points_scale);
    }
  }
  ImGui::NewFrame();
  if (pending_focus_) give_keyboard_focus(*std::exchange(pending_focus_, std::nullopt));
  app.process_events(*this);
  app.draw_frame(*this);
  // Text typed in the frame that asked a field to take the keyboard (the
  // sign-in form's login field in the very first frame) found no field to
  // take it: it goes to that field in the next frame.
  if (input_.carry_text(io)) scheduler_.owe(1);
  // A held key repeats only in a drawn frame, and the window system's own
  // repeats may never come: the frame of the next repeat is asked for.
  if (const auto repeat = input_.next_repeat(io)) request_repaint_after(*repeat);
  // A screen that has just appeared or changed size shows its scroll bars
  // and their narrower content one frame late: draw until it stands still.
  if (const std::uint64_t layout = window_layout_fingerprint(); std::exchange(layout_, layout) != layout) {
    scheduler_.owe(1);
  }
  ImGui::Render();
  if (!later_.empty()) upload_drawn(*ImGui::GetDrawData());

  int fb_width = 0, fb_height = 0;
  glfwGetFramebufferSize(window_, &fb_width, &fb_height);
  glViewport(0, 0, fb_width, fb_height);
  const ImVec4 fill = WINDOW_FILL.vec4();
  glClearColor(fill.x, fill.y, fill.z, fill.w);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  glfwSwapBuffers(window_);
  // The frame drew characters the atlas lacked: one more with their glyphs.
  if (glyphs_pending()) scheduler_.owe(1);
  if (!first_frame_drawn_) {
    first_frame_drawn_ = true;
    glFinish();
    stamp_first_frame();
    after_first_frame();
  }
}

void Shell::run(App& app, float points_scale) {
  scheduler_.note_input();  // the first frame and its two followers
  while (!glfwWindowShouldClose(window_)) {
    const auto wait = scheduler_.next_wait(FrameScheduler::Clock::now());
    switch (wait.kind) {
      case FrameScheduler::Wait::poll:
        glfwPollEvents();
        break;
      case FrameScheduler::Wait::at_most:
        glfwWaitEventsTimeout(std::chrono::duration<double>(wait.limit).count());
        break;
      case FrameScheduler::Wait::forever:
        glfwWaitEvents();
        break;
    }
    if (std::exchange(event_, false)) scheduler_.note_input();
    if (waker_->take()) scheduler_.note_wake_up();
    if (glfwWindowShouldClose(window_)) break;
    if (scheduler_.take_frame(FrameScheduler::Clock::now())) draw(app, points_scale);
  }
}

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
  glfwSetErrorCallback(remember_error);
  if (!glfwInit()) return fail(last_error_or("the window system could not start"));

  // Creating the window and its context takes a few hundred milliseconds, all
  // but idle on this thread's side: the fonts bake meanwhile. X11 and Windows
  // give a window its monitor's content scale; should the window's still
  // differ, install_fonts bakes again at the right one.
  float monitor_scale = 1;
  if (GLFWmonitor* monitor = glfwGetPrimaryMonitor(); monitor != nullptr) {
    float unused = 1;
    glfwGetMonitorContentScale(monitor, &monitor_scale, &unused);
  }
  // A std::async future waits for its thread when destroyed: every return
  // below joins the baking before GLFW goes.
  std::future<std::unique_ptr<ImFontAtlas>> baking;
  if (settings.fonts) {
    try {
      baking = std::async(std::launch::async, settings.fonts, monitor_scale);
    } catch (const std::system_error&) {
      // No thread to spare: install_fonts bakes on this one.
    }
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
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
  GLFWwindow* window = glfwCreateWindow(settings.width, settings.height, settings.title.c_str(), nullptr, nullptr);
  if (window == nullptr) {
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
    window = glfwCreateWindow(settings.width, settings.height, settings.title.c_str(), nullptr, nullptr);
  }
  if (window == nullptr) {
    std::string error = last_error_or("the window could not be created");
    glfwTerminate();
    return fail(std::move(error));
  }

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
  std::unique_ptr<ImFontAtlas, UnlockAndDelete> baked_fonts;
  if (baking.valid()) {
    try {
      baked_fonts.reset(baking.get().release());
    } catch (const std::bad_alloc&) {
      // The application's install_fonts tries again.
    }
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext(baked_fonts.get());
  ImGuiIO& io = ImGui::GetIO();
  // ImGui keeps the pointer: the string must live as long as the context.
  std::string ui_memory;
  if (auto file = platform::ui_memory_file(settings.application_id)) {
    if (platform::create_directories(file->parent_path())) ui_memory = file->string();
  }
  io.IniFilename = ui_memory.empty() ? nullptr : ui_memory.c_str();
  io.IniSavingRate = 30.0f;
  // Buttons and links answer the keyboard too (Tab, Space, Enter).
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;

  Shell shell(window);
  glfwSetWindowUserPointer(window, &shell);
  install_callbacks(window);
  ImGui_ImplGlfw_InitForOpenGL(window, false);
  if (!ImGui_ImplOpenGL3_Init("#version 150")) {
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();
    return fail(std::string("the OpenGL renderer could not start"));
  }

  shell.set_icon(settings.icon ? settings.icon() : std::nullopt);
  {
    CreationContext context{shell, shell, scale_x > 0 ? scale_x : 1};
    std::unique_ptr<App> app = create_app(context);
    glfwShowWindow(window);
    if (app) shell.run(*app, points_scale);
    // The application (and the textures it names) goes before the renderer.
  }
  shell.release();
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();  // saves the UI memory a last time
  glfwDestroyWindow(window);
  glfwTerminate();
  return ok_status();
}

}  // namespace vantorel::ui
