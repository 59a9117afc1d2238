#pragma once
// Finding and closing top-level windows on the current display ($DISPLAY),
// and giving a started hub's window input, following its loop record.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "process.h"

namespace vantorel::testing {

// What a window's frame loop has done so far, as its record says (the file
// named by VANTOREL_LOOP_RECORD; ui/window_loop.h).
struct LoopState {
  long long frames = 0;
  char wait = 'p';     // p: draws on; t: until a frame due in `due` ms or an event; f: until an event
  long long due = -1;  // ms
  long long keys = 0, chars = 0, buttons = 0;
  bool pointer_in = false;
  float x = 0, y = 0;

  // Waits for the next event with every frame owed drawn.
  bool idle() const { return wait == 'f'; }
  // Idle, or asks for no frame within a second: what the hub was doing (an
  // answer of the service, an install) has ended and shows.
  bool at_rest() const { return idle() || (wait == 't' && due >= 1000); }
};

class LoopRecord {
 public:
  explicit LoopRecord(std::filesystem::path file) : file_(std::move(file)) {}
  // The last state written; none before the loop first waits.
  std::optional<LoopState> read() const;
  // Reads until `done` holds, up to `limit`; the last state read, or none when
  // `done` never held.
  std::optional<LoopState> wait_until(const std::function<bool(const LoopState&)>& done,
                                      std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

 private:
  std::filesystem::path file_;
};

// Asks `done` every 100 ms until it holds or `limit` has passed: for what the
// service, the files or a screenshot show once the hub has acted.
template <class F>
bool eventually(F&& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  for (const auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

// The environment of a hub started by a window test: per-user folders under
// `home`, the local service on `port`, no proxies, its loop record in `home`.
ProcessOptions hub_options(const std::filesystem::path& home, int port);
// The loop record of a hub started with VANTOREL_LOOP_RECORD set by `loop_record_env(home)`.
std::pair<std::string, std::string> loop_record_env(const std::filesystem::path& home);

// The first mapped window whose title is exactly `title`, waiting up to `limit`.
// The pointer is then put just outside the window's top-left corner, so what the
// window first shows does not hang on where an earlier test left it.
std::optional<unsigned long> wait_for_window(const std::string& title, std::chrono::milliseconds limit);

// Asks the window to close the way a window manager's close button does
// (WM_DELETE_WINDOW). False when the display cannot be opened.
bool request_close(unsigned long window);

// A window whose frame loop keeps a record (a started hub's), given input as
// a person gives it (XTEST, through xdotool: the toolkit ignores events sent
// to a window). Each step returns once the record shows the input taken and
// the hub at rest, and adds a test failure when that does not come within a
// minute.
class RecordedWindow {
 public:
  RecordedWindow(unsigned long id, std::filesystem::path record) : id_(id), loop_(std::move(record)) {}
  unsigned long id() const { return id_; }
  const LoopRecord& loop() const { return loop_; }

  // Waits until the hub is at rest (LoopState::at_rest).
  bool rest() const;
  // The pointer to (x, y) of the window (negative: left of or above it).
  void move_pointer(float x, float y) const;
  // Moves the pointer there and clicks. The button is held as a person holds
  // it: `hold` when given, else the next of a round of holds between 50 and
  // 300 ms; a hold of 0 presses and releases back to back. With
  // `move_while_held` the pointer moves 2 points right and 1 down halfway
  // through the hold.
  void click(float x, float y, std::optional<std::chrono::milliseconds> hold = std::nullopt,
             bool move_while_held = false) const;
  // Presses where the pointer is: one press held `hold` each, `gap` between
  // them, as quick as a hand double- or triple-clicks.
  void press_here(std::chrono::milliseconds hold, int presses = 1,
                  std::chrono::milliseconds gap = std::chrono::milliseconds(90)) const;
  // A key (an xdotool key name) pressed, held as a finger holds it, released.
  void key(const std::string& name, std::chrono::milliseconds hold = std::chrono::milliseconds(60)) const;
  // Types the text, `delay` between keys. A character the keyboard map lacks
  // (an emoji) is bound to a spare key for the whole text and unbound once
  // the hub has read it: xdotool alone binds such a character for its own key
  // press and unbinds it at once, and a window that looks the key up after
  // that reads nothing.
  void type(const std::string& text, std::chrono::milliseconds delay) const;

 private:
  // Waits until `taken` holds and the hub is at rest.
  void settle(const std::function<bool(const LoopState&)>& taken, const std::string& what) const;

  unsigned long id_;
  LoopRecord loop_;
};

// The window titled "Vantorel" of a hub started with hub_options(home, …) or
// loop_record_env(home), once it shows (up to `limit`).
std::optional<RecordedWindow> wait_for_hub_window(const std::filesystem::path& home, std::chrono::milliseconds limit);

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
