// The window shell's event loop in the real window (label "window"): frames
// only after a wake-up or a requested time, one for each, none while
// idle; and a window icon that does not decode leaves the default icon.
// Frames are counted on the loop's own record, whatever the machine's speed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <imgui.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "process.h"
#include "temp_folder.h"
#include "ui/fonts.h"
#include "ui/glyphs.h"
#include "ui/icons.h"
#include "ui/window_shell.h"
#include "x11_window.h"

namespace vantorel::testing {
namespace {

using namespace std::chrono_literals;

// A display of the test's own, so that no other window's exposure or input
// makes frames the test would count.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1280x900x24", "-nolisten",
              "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~PrivateDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

class LoopApp final : public App {
 public:
  void process_events(Toolkit& toolkit) override {
    if (!waker_sent_) {
      waker_sent_ = true;
      waker.set_value(toolkit.repaint_handle());
    }
    // Like an operation in progress: a repaint is asked for in every frame.
    if (busy.load()) {
      std::lock_guard lock(mutex);
      busy_frames.push_back(std::chrono::steady_clock::now());
      toolkit.request_repaint_after(150ms);
    }
  }
  void draw_frame(Toolkit&) override {
    if (list.load()) {
      ImGui::SetNextWindowSize(ImVec2(200, 100));
      ImGui::Begin("list");
      for (int i = 0; i < 30; ++i) ImGui::TextUnformatted("row");
      ImGui::End();
    }
    if (const char* t = text.load()) {
      ui::note_drawn_text(t);
      // Painted, not laid out: no window changes size for it.
      ImGui::GetForegroundDrawList()->AddText(ImVec2(10, 10), IM_COL32(0, 0, 0, 255), t);
    }
  }

  std::atomic<bool> busy{false};
  std::atomic<bool> list{false};  // a window whose content overflows it
  std::atomic<const char*> text{nullptr};  // drawn through the kit's hook when set
  std::promise<std::shared_ptr<RepaintHandle>> waker;
  std::mutex mutex;
  std::vector<std::chrono::steady_clock::time_point> busy_frames;  // when each busy frame asked for the next

 private:
  bool waker_sent_ = false;
};

// Frames drawn after `since` once the loop waits for the next event alone
// (at most 30 s: frames are slow on a busy machine); -1 when it never does.
long long frames_until_idle(const LoopRecord& loop, long long since) {
  const auto idle = loop.wait_until([&](const LoopState& s) { return s.frames > since && s.idle(); }, 30s);
  return idle ? idle->frames - since : -1;
}

TEST(WindowLoopTest, DrawsOnlyWhenWokenOrDueAndKeepsTheDefaultIconForABrokenPng) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  ScopedEnv display_env("DISPLAY", display.name());
  TempFolder config;
  ScopedEnv config_home("XDG_CONFIG_HOME", config.path().string());
  const auto [record_name, record_file] = loop_record_env(config.path());
  ScopedEnv record_env(record_name, record_file);
  const LoopRecord loop(record_file);

  ui::WindowSettings settings;
  settings.title = "Vantorel loop test";
  settings.application_id = "test.vantorel.loop";
  const std::vector<unsigned char> broken = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0};
  settings.icon = [&broken] { return ui::decode_png(broken); };

  LoopApp* app = nullptr;
  std::future<std::shared_ptr<RepaintHandle>> waker_ready;
  std::thread driver;
  const auto created = [&](ui::CreationContext&) -> std::unique_ptr<App> {
    ui::install_fonts(1.0f);
    auto made = std::make_unique<LoopApp>();
    app = made.get();
    waker_ready = made->waker.get_future();
    driver = std::thread([&] {
      // Without the first frame or the window nothing can close it: the
      // test then ends by its time-out.
      ASSERT_EQ(waker_ready.wait_for(20s), std::future_status::ready) << "no first frame";
      const std::shared_ptr<RepaintHandle> waker = waker_ready.get();
      const auto window = wait_for_window(settings.title, 10s);
      ASSERT_TRUE(window.has_value()) << "no window";
      // Start-up (the first frame, its two followers, exposure, the pointer
      // coming to rest at a spot of the window) goes quiet: the loop waits for
      // the next event alone.
      RecordedWindow(*window, record_file).move_pointer(5, 5);
      EXPECT_TRUE(loop.wait_until([](const LoopState& s) { return s.idle(); }, 30s)) << "the loop never goes quiet";
      const auto frames = [&] { return loop.read()->frames; };

      // A wake-up from another thread: one frame, then quiet.
      long long before = frames();
      waker->wake();
      EXPECT_EQ(frames_until_idle(loop, before), 1);

      // Work in progress asks for a repaint in 150 ms in every frame: each
      // brings one frame, none sooner (three a repaint would come within
      // milliseconds), and the frames end with the work.
      app->busy = true;
      before = frames();
      waker->wake();
      EXPECT_TRUE(loop.wait_until([&](const LoopState& s) { return s.frames >= before + 5; }, 30s));
      app->busy = false;
      EXPECT_GT(frames_until_idle(loop, before + 5), 0) << "frames go on after the work ended";
      {
        std::lock_guard lock(app->mutex);
        EXPECT_GE(app->busy_frames.size(), 5u);
        for (std::size_t i = 1; i < app->busy_frames.size(); ++i) {
          EXPECT_GE(app->busy_frames[i] - app->busy_frames[i - 1], 150ms) << "busy frame " << i;
        }
      }

      // A frame that draws characters the atlas lacks: one more, drawn with
      // them baked and uploaded; after that, a wake-up is one frame again.
      app->text = "Łukasz Ωmega Әлем";
      before = frames();
      waker->wake();
      EXPECT_EQ(frames_until_idle(loop, before), 2);
      before = frames();
      waker->wake();
      EXPECT_EQ(frames_until_idle(loop, before), 1);

      // A window that appears and overflows gets its scroll bar a frame
      // later: the loop draws until the layout stands still, then one frame
      // a wake-up again.
      app->list = true;
      before = frames();
      waker->wake();
      const long long list_frames = frames_until_idle(loop, before);
      EXPECT_GE(list_frames, 2);
      EXPECT_LE(list_frames, 3);
      before = frames();
      waker->wake();
      EXPECT_EQ(frames_until_idle(loop, before), 1);

      const std::string icon =
          run_process({"/usr/bin/xprop", "-len", "8", "-id", std::to_string(*window), "_NET_WM_ICON"}).out;
      EXPECT_NE(icon.find("not found"), std::string::npos) << icon;
      EXPECT_TRUE(request_close(*window));
    });
    return made;
  };

  const auto result = ui::run_window(settings, created);
  if (driver.joinable()) driver.join();
  ASSERT_TRUE(result.ok()) << result.error();
}

}  // namespace
}  // namespace vantorel::testing
