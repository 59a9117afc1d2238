#include "ui/window_loop.h"

#define GLFW_INCLUDE_NONE
#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "ui/focus.h"
#include "ui/glyphs.h"
#include "ui/layout_watch.h"
#include "ui/palette.h"
#include "ui/window_input.h"
#include "ui/window_textures.h"

namespace vantorel::ui {

// Wakes the loop from any thread until it is shut down, which happens before
// GLFW is.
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

// The loop record's file (see window_loop.h). Each line replaces the last in
// place; a reader that meets a line half written reads again.
class LoopRecord {
 public:
  static std::unique_ptr<LoopRecord> open_if_asked() {
#if !VANTOREL_LOCAL_SERVICE
    // A build for real accounts keeps no record of a person's keys and clicks,
    // however few its details: only the local builds the tests start do.
    return nullptr;
#endif
    const char* path = std::getenv("VANTOREL_LOOP_RECORD");
    if (path == nullptr || *path == 0) return nullptr;
    std::FILE* file = std::fopen(path, "we");  // not handed on to the programs the hub starts
    if (file == nullptr) return nullptr;
    return std::unique_ptr<LoopRecord>(new LoopRecord(file));
  }
  ~LoopRecord() { std::fclose(file_); }
  LoopRecord(const LoopRecord&) = delete;
  LoopRecord& operator=(const LoopRecord&) = delete;

  void write(long long frames, const FrameScheduler::Wait& wait, const WindowInput::Taken& taken) {
    using Wait = FrameScheduler::Wait;
    const char kind = wait.kind == Wait::poll ? 'p' : wait.kind == Wait::at_most ? 't' : 'f';
    const long long due =
        wait.kind == Wait::forever ? -1 : std::chrono::duration_cast<std::chrono::milliseconds>(wait.limit).count();
    char line[256];
    const int length = std::snprintf(line, sizeof line,
                                     "frames %12lld wait %c due %12lld keys %12lld chars %12lld buttons %12lld "
                                     "pointer %d %10.1f %10.1f\n",
                                     frames, kind, due, taken.keys, taken.chars, taken.buttons,
                                     taken.pointer_in ? 1 : 0, taken.x, taken.y);
    if (length <= 0 || std::string_view(line, length) == last_) return;
    last_.assign(line, length);
    std::rewind(file_);
    std::fwrite(line, 1, length, file_);
    std::fflush(file_);
  }

 private:
  explicit LoopRecord(std::FILE* file) : file_(file) {}
  std::FILE* file_;
  std::string last_;
};

namespace {

// For benchmarks only: with VANTOREL_FIRST_FRAME_STAMP set, the wall-clock time
// at which the first frame reached the screen goes to standard error.
void stamp_first_frame() {
  if (std::getenv("VANTOREL_FIRST_FRAME_STAMP") == nullptr) return;
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  std::fprintf(stderr, "first-frame %lld%09ld\n", static_cast<long long>(t.tv_sec), t.tv_nsec);
}

}  // namespace

WindowLoop::WindowLoop(GLFWwindow* window, WindowInput& input, WindowTextures& textures)
    : window_(window),
      input_(input),
      textures_(textures),
      waker_(std::make_shared<LoopWaker>()),
      record_(LoopRecord::open_if_asked()) {}

WindowLoop::~WindowLoop() { waker_->shut_down(); }

void WindowLoop::request_repaint() { request_repaint_after(std::chrono::milliseconds(0)); }

void WindowLoop::request_repaint_after(std::chrono::milliseconds delay) {
  scheduler_.request_at(FrameScheduler::Clock::now() + delay);
}

std::shared_ptr<RepaintHandle> WindowLoop::repaint_handle() { return waker_; }

std::optional<WidgetId> WindowLoop::focused_widget() const { return keyboard_focus(); }

void WindowLoop::focus_widget(WidgetId id) {
  pending_focus_ = id;
  scheduler_.owe(FrameScheduler::kFramesForFocus);
}

// What the first frame does not show: the textures it does not draw and the window icon.
void WindowLoop::after_first_frame() {
  textures_.upload_held_back();
  if (icon_ && icon_->width > 0 && icon_->height > 0) {
    GLFWimage image{icon_->width, icon_->height, icon_->rgba.data()};
    glfwSetWindowIcon(window_, 1, &image);  // GLFW copies the pixels
  }
  icon_.reset();
}

void WindowLoop::record(const FrameScheduler::Wait& wait) {
  if (record_) record_->write(frames_, wait, input_.taken());
}

void WindowLoop::draw(App& app, float points_scale) {
  ++frames_;
  // Characters the last frame drew without their glyphs; the renderer had
  // its texture (and the atlas its first pixels) from the first frame on.
  if (first_frame_drawn_) textures_.bake_noted_glyphs_into_atlas();
  ImGui_ImplOpenGL3_NewFrame();
  if (!first_frame_drawn_) textures_.adopt_font_atlas();
  ImGui_ImplGlfw_NewFrame();
  // Input shown in this frame is followed like fresh input (ImGui applies
  // some of it a frame late), and what still waits is drawn at once.
  ImGuiIO& io = ImGui::GetIO();
  if (input_.feed().feed(io)) scheduler_.owe(FrameScheduler::kFramesAfterInput - 1);
  // The back end works in window coordinates; the hub lays out in points.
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
  if (input_.feed().carry_text(io)) scheduler_.owe(1);
  // A held key repeats only in a drawn frame, and the window system's own
  // repeats may never come: the frame of the next repeat is asked for.
  if (const auto repeat = input_.feed().next_repeat(io)) request_repaint_after(*repeat);
  // A screen that has just appeared or changed size shows its scroll bars
  // and their narrower content one frame late: draw until it stands still.
  if (const std::uint64_t layout = window_layout_fingerprint(); std::exchange(layout_, layout) != layout) {
    scheduler_.owe(1);
  }
  ImGui::Render();
  textures_.upload_drawn(*ImGui::GetDrawData());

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

void WindowLoop::run(App& app, float points_scale) {
  scheduler_.note_input();  // the first frame and its two followers
  while (!glfwWindowShouldClose(window_)) {
    const auto wait = scheduler_.next_wait(FrameScheduler::Clock::now());
    record(wait);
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
    if (input_.take_event()) scheduler_.note_input();
    if (waker_->take()) scheduler_.note_wake_up();
    if (glfwWindowShouldClose(window_)) break;
    if (scheduler_.take_frame(FrameScheduler::Clock::now())) draw(app, points_scale);
  }
}

}  // namespace vantorel::ui
