// The text field's limit in the real hub under a display: a person builds a
// long password out of copies of the real one, pastes past the limit at the
// end and at the start, undoes and redoes, undoes back to the real password
// and signs in with it. Every step is ImGui's own key handling; had the edit
// and the text parted anywhere, ImGui would have aborted the hub or the
// password sent would differ.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "screen_fixture.h"
#include "temp_folder.h"
#include "test_service.h"
#include "x11_window.h"

namespace vantorel::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using ui::Role;

TEST(FieldWindow, PastesPastTheLimitUndoneAndRedoneLeaveThePasswordThatSignsIn) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  const std::string copied = "vantorel-demo";  // 13 characters
  std::string built;
  for (int i = 0; i < 19; ++i) built += copied;
  built += "END";  // 250 characters, the person's own ending last
  // What fits of a paste at the start, before the rest; nothing of the person's text goes.
  const std::string expected = copied.substr(0, 6) + built;
  const TestService& service = TestService::shared();
  service.reset();
  service.add_account("demo", expected);

  // Where the controls stand: the same screen drawn headless.
  ScreenFixture screen(signed_out_state());
  screen.apply_actions = false;
  screen.frames(3);
  const ui::Rect show = screen.node(Role::check_box, "Показать пароль").rect;
  const ImVec2 password_field = centre(screen.node(Role::text_field, "Пароль").rect);

  TempFolder home;
  ChildProcess hub({(build_dir() / "vantorel-hub").string()}, hub_options(home.path(), service.https_port()));
  const std::optional<RecordedWindow> window = wait_for_hub_window(home.path(), 15s);
  ASSERT_TRUE(window) << "no window titled Vantorel";
  ASSERT_TRUE(window->rest());
  // The keyboard starts in the login field.
  window->type("demo", 20ms);
  // Shown, the password can be copied; its paste is the same as a masked one's.
  window->click(show.x0 + 8, (show.y0 + show.y1) / 2);
  window->click(password_field.x, password_field.y);
  window->type(copied, 20ms);
  window->key("ctrl+a");
  window->key("ctrl+c");
  window->key("End");
  for (int i = 0; i < 18; ++i) window->key("ctrl+v");
  window->type("END", 20ms);
  // Six characters fit at the end: undone, redone, undone.
  window->key("ctrl+v");
  window->key("ctrl+z");
  window->key("ctrl+y");
  window->key("ctrl+z");
  // And six at the start, the text after them kept whole: undone and redone.
  window->key("Home");
  window->key("ctrl+v");
  window->key("ctrl+z");
  window->key("ctrl+y");
  window->key("Return");

  const fs::path session = home.path() / "data" / "Vantorel" / "account-v2" / "session.json";
  const bool signed_in = eventually([&] { return fs::exists(session); });
  std::string sent;
  for (const RecordedRequest& request : service.requests()) {
    if (request.path == "/v2/login") sent += request.body + "\n";
  }
  EXPECT_TRUE(signed_in) << "not signed in; login requests:\n" << sent;
  EXPECT_FALSE(hub.wait_for_exit(0ms)) << "the hub ended";
}

}  // namespace
}  // namespace vantorel::testing
