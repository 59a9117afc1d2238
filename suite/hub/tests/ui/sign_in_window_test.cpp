// The real hub under a display against the local test service: a person types
// the demo login and password at the places the layout gives, presses Enter
// and is signed in; a wrong password ends in the service's message, drawn in
// the accent colour in the status box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "process.h"
#include "temp_folder.h"
#include "test_service.h"
#include "ui/selection/sign_in_layout.h"
#include "x11_window.h"

namespace vantorel::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr float kWidth = 1110, kHeight = 750;

void xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  ASSERT_EQ(run_process(argv).exit_code, 0);
}

// One hub with per-user folders of its own, pointed at the service; the built
// one unless another copy of its executable is named.
class Hub {
 public:
  explicit Hub(const TestService& service, const fs::path& executable = build_dir() / "vantorel-hub") {
    process_.emplace(std::vector<std::string>{executable.string()}, hub_options(home_.path(), service.https_port()));
    window_ = wait_for_hub_window(home_.path(), 15s);
  }

  bool open() const { return window_.has_value(); }
  std::string id() const { return std::to_string(window_->id()); }
  fs::path session_file() const { return home_.path() / "data" / "Vantorel" / "account-v2" / "session.json"; }

  void click_at(float x, float y) { window_->click(x, y); }
  void click_centre(ui::Rect r) { click_at((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2); }
  void type(const std::string& text) { xdotool({"type", "--delay", "20", text}); }
  void key(const std::string& name) { xdotool({"key", name}); }
  // Pressed and released back to back: both reach the window between two frames.
  void tap(const std::string& name) { xdotool({"key", "--delay", "0", name}); }

  // Pixels of the window's rect in the accent's hue (red well above green,
  // blue above green): the focused field's outline, an error message. Text
  // is smoothed, so few of its pixels are the accent itself.
  int accent_pixels(ui::Rect r) {
    std::ostringstream crop;
    crop << int(r.width()) << "x" << int(r.height()) << "+" << int(r.x0) << "+" << int(r.y0);
    const auto png = home_.path() / "shot.png";
    if (!shoot_window(window_->id(), png)) return -1;
    std::istringstream out(
        run_process({"/usr/bin/convert", png.string(), "-crop", crop.str(), "+repage", "-depth", "8", "txt:-"}).out);
    int count = 0;
    for (std::string line; std::getline(out, line);) {
      int red = 0, green = 0, blue = 0;
      const auto at = line.find(": (");
      if (at == std::string::npos || std::sscanf(line.c_str() + at, ": (%d,%d,%d", &red, &green, &blue) != 3) continue;
      count += red - green >= 40 && blue - green >= 10;
    }
    return count;
  }

 private:
  TempFolder home_;
  std::optional<ChildProcess> process_;
  std::optional<RecordedWindow> window_;
};

TEST(SignInWindow, DemoAccountSignsInAndAWrongPasswordShowsTheServiceMessage) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  const TestService& service = TestService::shared();
  service.reset();
  service.add_account("demo", "vantorel-demo");
  const ui::SignInLayout layout = ui::sign_in_layout(ui::Rect{0, 0, kWidth, kHeight}, AuthMode::sign_in);

  {
    Hub hub(service);
    ASSERT_TRUE(hub.open()) << "no window titled Vantorel";
    // The window opens with the keyboard in the login field.
    ASSERT_TRUE(eventually([&] { return hub.accent_pixels(layout.login_field) > 0; }, 10s)) << "no focused login field";
    hub.type("demo");
    hub.click_centre(layout.password_field);
    hub.type("vantorel-demo");
    hub.key("Return");
    EXPECT_TRUE(eventually([&] { return fs::exists(hub.session_file()); })) << "not signed in";
  }
  // The first window is gone before the second hub opens one of the same title.
  ASSERT_TRUE(eventually([] { return !wait_for_window("Vantorel", 0ms); }, 10s));

  Hub hub(service);
  ASSERT_TRUE(hub.open());
  ASSERT_TRUE(eventually([&] { return hub.accent_pixels(layout.login_field) > 0; }, 10s));
  EXPECT_EQ(hub.accent_pixels(layout.status), 0);
  hub.type("demo");
  hub.click_centre(layout.password_field);
  hub.type("wrong-password-123");
  hub.key("Return");
  EXPECT_TRUE(eventually([&] { return hub.accent_pixels(layout.status) > 20; })) << "no error in the status box";
  EXPECT_FALSE(fs::exists(hub.session_file()));
  bool login_sent = false;
  for (const RecordedRequest& request : service.requests()) {
    login_sent |= request.method == "POST" && request.path == "/v2/login" &&
                  request.body.find("wrong-password-123") != std::string::npos;
  }
  EXPECT_TRUE(login_sent);
}

// Typing straight after start goes into the login field (no click), and keys
// count as a person presses them: a Backspace tapped quicker than a frame
// deletes one mistyped character, one held for two seconds repeats over a
// dozen; a Tab tap to the password and an Enter tap follow.
TEST(SignInWindow, TypingFromTheStartWithQuickKeyTapsSignsIn) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  const TestService& service = TestService::shared();
  struct Case {
    const char* what;
    std::string typed;
    std::chrono::milliseconds backspace_held;  // 0: a tap
  };
  for (const Case& c : {Case{"tapped", "demox", 0ms}, Case{"held", "demo" + std::string(12, 'x'), 2s}}) {
    SCOPED_TRACE(c.what);
    service.reset();
    service.add_account("demo", "vantorel-demo");
    Hub hub(service);
    ASSERT_TRUE(hub.open()) << "no window titled Vantorel";
    xdotool({"type", "--delay", "0", c.typed});
    if (c.backspace_held.count() == 0) {
      hub.tap("BackSpace");
    } else {
      xdotool({"keydown", "BackSpace"});
      std::this_thread::sleep_for(c.backspace_held);
      xdotool({"keyup", "BackSpace"});
      hub.type("demo");
    }
    // From the login straight to the password.
    hub.tap("Tab");
    hub.type("vantorel-demo");
    hub.tap("Return");
    if (!eventually([&] { return fs::exists(hub.session_file()); })) {
      std::string sent;
      for (const RecordedRequest& request : service.requests()) {
        if (request.path == "/v2/login") sent += request.body + "\n";
      }
      ADD_FAILURE() << "not signed in; login requests:\n" << sent;
    }
  }
}

// A password manager types the login, a Tab, the password and Enter in one
// go, with no pause between the keys.
TEST(SignInWindow, APasswordManagersLoginTabPasswordEnterSignsIn) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  const TestService& service = TestService::shared();
  service.reset();
  service.add_account("demo", "vantorel-demo");
  Hub hub(service);
  ASSERT_TRUE(hub.open()) << "no window titled Vantorel";
  // One xdotool run, every key by its name ("type" would take the rest of
  // the run as its text).
  std::vector<std::string> keys{"key", "--delay", "0"};
  for (const char* name : {"d", "e", "m", "o", "Tab", "v", "a", "n", "t", "o", "r", "e", "l", "minus", "d", "e", "m", "o",
                           "Return"}) {
    keys.emplace_back(name);
  }
  xdotool(keys);
  EXPECT_TRUE(eventually([&] { return fs::exists(hub.session_file()); })) << "not signed in";
}

// Escape tapped quicker than a frame takes the registration form back to the
// sign-in form, whose "Забыли пароль?" link (in the accent colour) returns.
TEST(SignInWindow, QuickEscapeLeavesTheRegistrationForm) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  const TestService& service = TestService::shared();
  service.reset();
  const ui::SignInLayout layout = ui::sign_in_layout(ui::Rect{0, 0, kWidth, kHeight}, AuthMode::sign_in);

  Hub hub(service);
  ASSERT_TRUE(hub.open());
  ASSERT_TRUE(eventually([&] { return hub.accent_pixels(*layout.forgot_link) > 0; }, 10s));
  // The link's text starts at the row's left edge.
  hub.click_at(layout.create_link->x0 + 30, (layout.create_link->y0 + layout.create_link->y1) / 2);
  ASSERT_TRUE(eventually([&] { return hub.accent_pixels(*layout.forgot_link) == 0; }, 10s)) << "no registration form";
  hub.tap("Escape");
  EXPECT_TRUE(eventually([&] { return hub.accent_pixels(*layout.forgot_link) > 0; }, 10s)) << "still registering";
}

// The hub loads its network library from beside its own executable when it
// first needs the network. A copy of the hub in a folder without the library
// opens as ever; signing in shows a message in the status box and sends
// nothing; once the library is put beside it, the same form signs in.
TEST(SignInWindow, WithoutItsNetworkLibraryTheHubSaysSoAndSignsInOnceTheLibraryIsBack) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  const TestService& service = TestService::shared();
  service.reset();
  service.add_account("demo", "vantorel-demo");
  const ui::SignInLayout layout = ui::sign_in_layout(ui::Rect{0, 0, kWidth, kHeight}, AuthMode::sign_in);
  TempFolder installed;
  fs::copy_file(build_dir() / "vantorel-hub", installed / "vantorel-hub");

  Hub hub(service, installed / "vantorel-hub");
  ASSERT_TRUE(hub.open());
  ASSERT_TRUE(eventually([&] { return hub.accent_pixels(layout.login_field) > 0; }, 10s));
  hub.type("demo");
  hub.click_centre(layout.password_field);
  hub.type("vantorel-demo");
  hub.key("Return");
  EXPECT_TRUE(eventually([&] { return hub.accent_pixels(layout.status) > 20; })) << "no message in the status box";
  EXPECT_TRUE(service.requests().empty());

  fs::copy_file(build_dir() / "libvantorel-net.so", installed / "libvantorel-net.so");
  hub.click_centre(layout.password_field);
  hub.type("vantorel-demo");
  hub.key("Return");
  EXPECT_TRUE(eventually([&] { return fs::exists(hub.session_file()); })) << "not signed in";
}

}  // namespace
}  // namespace vantorel::testing
