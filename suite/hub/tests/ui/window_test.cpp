// The real window under a display (Xvfb in CI), at the display's content scale:
// title, size, size limits, position, icon, a drawn first frame, and a clean
// end when it is closed; the null device where its standard streams were
// closed at start; a context the driver cannot make ends the start with the
// window system's reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "process.h"
#include "temp_folder.h"
#include "x11_window.h"

namespace vantorel::testing {
namespace {

using namespace std::chrono_literals;

std::string tool(const char* name) { return std::string("/usr/bin/") + name; }

std::string run_tool(const std::vector<std::string>& argv) { return run_process(argv).out; }

int number_after(const std::string& text, const std::string& label) {
  const auto at = text.find(label);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

// The window at the display's content scale: 1, and 1.25 from a display at
// 120 dpi, where the fonts baked while the window system started (at the
// usual scale) are dropped and baked again at the monitor's.
class WindowAtScale : public ::testing::TestWithParam<float> {};

TEST_P(WindowAtScale, OpensCentredWithIconDrawsAndEndsCleanlyWhenClosed) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  const float scale = GetParam();
  const DisplayScale display(scale);
  if (!display.ok()) GTEST_SKIP() << "the display has resources of its own";
  const auto pixels = [scale](float points) { return static_cast<int>(points * scale + 0.5f); };
  TempFolder config;
  ProcessOptions options;
  options.set_env = {{"XDG_CONFIG_HOME", config.path().string()}};
  ChildProcess hub({(build_dir() / "vantorel-hub").string()}, options);

  const auto window = wait_for_window("Vantorel", 15s);
  ASSERT_TRUE(window.has_value()) << "no window titled Vantorel";
  const std::string id = std::to_string(*window);

  const std::string info = run_tool({tool("xwininfo"), "-id", id});
  const int width = number_after(info, "Width: "), height = number_after(info, "Height: ");
  EXPECT_NEAR(width, 1110 * scale, 0.5);
  EXPECT_NEAR(height, 750 * scale, 0.5);
  const std::string root = run_tool({tool("xwininfo"), "-root"});
  const int screen_w = number_after(root, "Width: "), screen_h = number_after(root, "Height: ");
  EXPECT_NEAR(number_after(info, "Absolute upper-left X: "), (screen_w - width) / 2, 1);
  EXPECT_NEAR(number_after(info, "Absolute upper-left Y: "), (screen_h - height) / 2, 1);

  const std::string props = run_tool({tool("xprop"), "-id", id, "WM_NAME", "WM_CLASS", "WM_NORMAL_HINTS"});
  EXPECT_NE(props.find("WM_NAME(STRING) = \"Vantorel\""), std::string::npos) << props;
  EXPECT_NE(props.find("\"Vantorel\"\n"), std::string::npos) << "class name: " << props;
  const std::string minimum = "minimum size: " + std::to_string(pixels(840)) + " by " + std::to_string(pixels(584));
  EXPECT_NE(props.find(minimum), std::string::npos) << props;
  // -len 8: only the icon's width and height (xprop draws no icon this large).
  // The icon comes once the first frame is on the screen.
  std::string icon;
  for (int attempt = 0; attempt < 100; ++attempt) {
    icon = run_tool({tool("xprop"), "-len", "8", "-id", id, "_NET_WM_ICON"});
    if (icon.find("Icon (") != std::string::npos) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_NE(icon.find("Icon (512 x 512)"), std::string::npos) << icon;

  // The first frame is drawn: the window shows the background and more.
  const auto shot = config.path() / "window.png";
  std::string colours;
  for (int attempt = 0; attempt < 50; ++attempt) {
    ASSERT_EQ(run_process({tool("import"), "-window", id, shot.string()}).exit_code, 0);
    colours = run_tool({tool("convert"), shot.string(), "-format", "%k", "info:"});
    if (std::atoi(colours.c_str()) > 1) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_GT(std::atoi(colours.c_str()), 1) << "blank window";
  // The first frame is the sign-in screen, drawn to the scale: the brand
  // panel at the left up to 477 points, the window's background at the right.
  const auto pixel = [&](int x, int y) {
    const std::string at = "%[hex:p{" + std::to_string(x) + "," + std::to_string(y) + "}]";
    return run_tool({tool("convert"), shot.string(), "-format", at, "info:"}).substr(0, 6);
  };
  EXPECT_EQ(pixel(2, 2), "2B1D2B");
  EXPECT_EQ(pixel(pixels(1100), 2), "FAF9FB");
  EXPECT_NE(pixel(pixels(477) - 2, 2), "FAF9FB");
  EXPECT_EQ(pixel(pixels(477) + 2, 2), "FAF9FB");

  ASSERT_TRUE(request_close(*window));
  const auto code = hub.wait_for_exit(10s);
  ASSERT_TRUE(code.has_value()) << "still running after the close request";
  EXPECT_EQ(*code, 0);
  // The toolkit kept its UI memory in the configuration folder.
  bool remembered = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(config.path())) {
    remembered |= entry.is_regular_file() && entry.path() != shot;
  }
  EXPECT_TRUE(remembered);
}

INSTANTIATE_TEST_SUITE_P(WindowTest, WindowAtScale, ::testing::Values(1.0f, 1.25f));

// A desktop launcher may start the hub with its standard streams closed. Its
// own files (the window system's connection, pipes) must not take their
// places, where whatever a library writes to standard error would land in
// them: once the window shows, the hub holds the null device on all three.
TEST(WindowTest, StartedWithItsStandardStreamsClosedHoldsTheNullDeviceThere) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  TempFolder home;
  ProcessOptions options;
  options.set_env = {{"HOME", home.path().string()},
                     {"XDG_CONFIG_HOME", (home / "config").string()},
                     {"XDG_DATA_HOME", (home / "data").string()},
                     loop_record_env(home.path())};
  std::optional<ChildProcess> hub;
  {
    const StandardStreams none({-1, -1, -1});
    hub.emplace(std::vector<std::string>{(build_dir() / "vantorel-hub").string()}, options);
  }
  const auto window = wait_for_hub_window(home.path(), 15s);
  ASSERT_TRUE(window.has_value()) << "no window titled Vantorel";
  ASSERT_TRUE(window->rest());
  for (int fd = 0; fd < 3; ++fd) {
    std::error_code ec;
    const auto held =
        std::filesystem::read_symlink("/proc/" + std::to_string(hub->pid()) + "/fd/" + std::to_string(fd), ec);
    EXPECT_EQ(held.string(), "/dev/null") << "descriptor " << fd;
  }
  ASSERT_TRUE(request_close(window->id()));
  EXPECT_EQ(hub->wait_for_exit(10s), std::optional<int>(0));
}

// Mesa held to OpenGL 3.1 makes no 3.2 core context, through EGL or GLX: the
// start fails after the window system, the font baking and the first window
// attempt have begun, and ends them all on its way out.
TEST(WindowTest, AContextTheDriverCannotMakeEndsTheStartWithTheReasonAndCode1) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  TempFolder config;
  ProcessOptions options;
  options.set_env = {{"XDG_CONFIG_HOME", config.path().string()}, {"MESA_GL_VERSION_OVERRIDE", "3.1"}};
  const ProcessResult r = run_process({(build_dir() / "vantorel-hub").string()}, options);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  // One line, and the reason is the last attempt's: the system's own API after EGL.
  ASSERT_GT(r.err.size(), 8u);
  EXPECT_EQ(r.err.substr(0, 7), "Error: ");
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find("GLX"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace vantorel::testing
