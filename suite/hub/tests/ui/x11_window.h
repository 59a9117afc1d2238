#pragma once
// Finding and closing top-level windows on the current display ($DISPLAY).
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "process.h"

namespace vantorel::testing {

// The environment of a hub started by a window test: per-user folders under
// `home`, the local service on `port`, no proxies.
ProcessOptions hub_options(const std::filesystem::path& home, int port);

// The first mapped window whose title is exactly `title`, waiting up to `limit`.
// The pointer is then put just outside the window's top-left corner, so what the
// window first shows does not hang on where an earlier test left it.
std::optional<unsigned long> wait_for_window(const std::string& title, std::chrono::milliseconds limit);

// Asks the window to close the way a window manager's close button does
// (WM_DELETE_WINDOW). False when the display cannot be opened.
bool request_close(unsigned long window);

// Moves the pointer to (x, y) of the window (negative: left of or above it),
// then waits 150 ms so a frame can show where it is.
void move_pointer_in_window(unsigned long window, float x, float y);

// Moves the pointer to (x, y) of the window, lets a frame show the hover, and
// clicks there for real (XTEST): the toolkit ignores events sent to a window.
// The button is held as a person holds it: `hold` when given, else the next
// of a round of holds between 50 and 300 ms; a hold of 0 presses and releases
// back to back. With `move_while_held` the pointer moves 2 points right and
// 1 down halfway through the hold.
void click_in_window(unsigned long window, float x, float y,
                     std::optional<std::chrono::milliseconds> hold = std::nullopt, bool move_while_held = false);

// Types the text with the keyboard (XTEST, through xdotool), `delay` between
// keys. A character the keyboard map lacks (an emoji) is bound to a spare key
// for the whole text, and unbound once the window has had time to read it:
// xdotool alone binds such a character for its own key press and unbinds it
// at once, and a window that looks the key up after that reads nothing.
void type_text(const std::string& text, std::chrono::milliseconds delay);

// Sets the root window's resource string (RESOURCE_MANAGER, where the window
// system reads Xft.dpi from) for as long as it lives, and removes it after.
// It keeps its connection open meanwhile: a server whose last client leaves
// starts afresh and forgets the root window's properties.
// ok() is false when the display cannot be opened or already has resources.
class RootResources {
 public:
  explicit RootResources(const std::string& resources);
  ~RootResources();
  RootResources(const RootResources&) = delete;
  RootResources& operator=(const RootResources&) = delete;
  bool ok() const { return ok_; }

 private:
  void* display_ = nullptr;
  bool ok_ = false;
};

// The display at `scale` times the usual 96 dpi for as long as it lives: a
// window system reads its content scale from Xft.dpi in the root window's
// resources. At scale 1 the display is left as it is.
// ok() is false when the resources cannot be set (see RootResources).
class DisplayScale {
 public:
  explicit DisplayScale(float scale);
  bool ok() const { return !resources_ || resources_->ok(); }

 private:
  std::optional<RootResources> resources_;
};

// A screenshot of the window into `shot`; false when it could not be taken.
bool shoot_window(unsigned long window, const std::filesystem::path& shot);
// One pixel of a screenshot as six upper-case hex digits ("RRGGBB").
std::string screenshot_pixel(const std::filesystem::path& shot, int x, int y);

}  // namespace vantorel::testing
