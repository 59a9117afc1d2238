/*
 * Drives a started hub's window from tests on the current X display. Windows are found by title
 * and given input through xdotool, and screenshots go through ImageMagick. After each input step,
 * RecordedWindow polls the hub's loop record through LoopRecord until the record shows the input
 * counted and the loop at rest. Display queries open a short-lived Xlib connection, while one
 * static DisplayHold keeps a connection open for the whole run. RootResources and DisplayScale set
 * the root window's RESOURCE_MANAGER for as long as they live.
 */
#include "x11_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "process.h"
#include "records/unicode.h"

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vantorel::testing {
namespace {

// A connection of the test process's own, open from its start to its end. A
// display server whose last client leaves starts afresh and, doing so, drops
// every client still connecting: a tool that came and went while the hub
// opened its window would make the hub fail to open the display. Our own Xvfb
// runs with -noreset; this covers a display that is not ours. A start that
// meets such a reset is tried again.
class DisplayHold {
 public:
  // Without DISPLAY it holds nothing; otherwise it tries up to 20 times, 50 ms apart (about a
  // second), and gives up silently.
  DisplayHold() {
    if (std::getenv("DISPLAY") == nullptr) return;
    for (int attempt = 0; attempt < 20 && display_ == nullptr; ++attempt) {
      display_ = XOpenDisplay(nullptr);
      if (display_ == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~DisplayHold() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  DisplayHold(const DisplayHold&) = delete;
  DisplayHold& operator=(const DisplayHold&) = delete;

 private:
  Display* display_ = nullptr;
};

// At namespace scope, so it connects during static initialisation before any test runs, and
// disconnects at exit.
const DisplayHold display_hold;

}  // namespace

// The record path comes from loop_record_env, so wait_for_hub_window reads the same file the hub
// writes.
ProcessOptions hub_options(const std::filesystem::path& home, int port) {
  ProcessOptions options;
  options.set_env = {{"HOME", home.string()},
                     {"XDG_DATA_HOME", (home / "data").string()},
                     {"XDG_CONFIG_HOME", (home / "config").string()},
                     {"VANTOREL_LOCAL_SERVICE_PORT", std::to_string(port)},
                     loop_record_env(home)};
  options.unset_env = {"LOCALAPPDATA", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
  return options;
}

std::pair<std::string, std::string> loop_record_env(const std::filesystem::path& home) {
  return {"VANTOREL_LOOP_RECORD", (home / "loop-record").string()};
}

// A failed read yields an empty string, so a missing file reads "" twice in a row, passes the
// equality check and then fails the parse, giving none.
std::optional<LoopState> LoopRecord::read() const {
  // The loop rewrites its line in place: two reads alike are one whole line.
  const auto line = [this] {
    std::ifstream in(file_);
    std::string text;
    std::getline(in, text);
    return in ? text : std::string();
  };
  for (std::string last = line();;) {
    std::string now = line();
    if (now != last) {
      last = std::move(now);
      continue;
    }
    LoopState s;
    int pointer_in = 0;
    // All nine fields must match, so a partial or older-format line gives none; the pointer flag
    // is read into an int because %d cannot fill a bool.
    if (std::sscanf(now.c_str(), "frames %lld wait %c due %lld keys %lld chars %lld buttons %lld pointer %d %f %f",
                    &s.frames, &s.wait, &s.due, &s.keys, &s.chars, &s.buttons, &pointer_in, &s.x, &s.y) != 9) {
      return std::nullopt;
    }
    s.pointer_in = pointer_in != 0;
    return s;
  }
}

// Polls every 3 ms. The deadline is checked after a read, so even a zero limit reads once, and
// only a state that satisfied `done` is returned.
std::optional<LoopState> LoopRecord::wait_until(const std::function<bool(const LoopState&)>& done,
                                                std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::optional<LoopState> state = read();
    if (state && done(*state)) return state;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
}

namespace {

// The exit status and output are ignored; callers learn whether the input arrived only from the
// loop record.
void xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  run_process(argv);
}

// For xdotool's own `sleep` between the steps of one input: starting a second
// xdotool can take longer on a busy machine than ImGui waits before it
// repeats a held key or than a double-click may last.
std::string seconds(std::chrono::milliseconds span) {
  char text[32];
  // xdotool's sleep takes seconds, so 90 ms becomes "0.090".
  std::snprintf(text, sizeof text, "%.3f", std::chrono::duration<double>(span).count());
  return text;
}

// Coordinates are truncated toward zero (-20.7 becomes -20); the "--" keeps negative numbers from
// being read as options.
void move_pointer(unsigned long window, float x, float y) {
  xdotool({"mousemove", "--window", std::to_string(window), "--", std::to_string(static_cast<int>(x)),
           std::to_string(static_cast<int>(y))});
}

}  // namespace

std::optional<unsigned long> wait_for_window(const std::string& title, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string out =
        run_process({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).out;
    if (!out.empty()) {
      const unsigned long window = std::stoul(out);
      // The pointer would rest wherever the last test left it, perhaps over a
      // control of this window showing its hover; every test starts with it just
      // outside the window's top-left corner instead.
      move_pointer(window, -20, -20);
      return window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

std::optional<RecordedWindow> wait_for_hub_window(const std::filesystem::path& home, std::chrono::milliseconds limit) {
  const std::optional<unsigned long> id = wait_for_window("Vantorel", limit);
  if (!id) return std::nullopt;
  // The record path is derived from `home` exactly as in the hub's environment.
  RecordedWindow window(*id, loop_record_env(home).second);
  // Its first frames drawn, and the pointer outside it.
  window.move_pointer(-20, -20);
  return window;
}

// Reads the property with length 0 only to learn whether it exists (type None when absent). It
// writes and sets ok_ only then, so the destructor deletes only what this object set.
RootResources::RootResources(const std::string& resources) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  display_ = display;
  const Atom property = XInternAtom(display, "RESOURCE_MANAGER", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 0, False, AnyPropertyType, &type, &format,
                     &items, &after, &data);
  if (data != nullptr) XFree(data);
  if (type != None) return;
  XChangeProperty(display, DefaultRootWindow(display), property, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
  // The write reaches the server before the constructor returns, so a hub started afterwards sees
  // it.
  XSync(display, False);
  ok_ = true;
}

RootResources::~RootResources() {
  auto* display = static_cast<Display*>(display_);
  if (display == nullptr) return;
  if (ok_) XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, "RESOURCE_MANAGER", False));
  XCloseDisplay(display);
}

// True means only that the event was sent, not that the window closed; a test must still watch the
// window or the process.
bool request_close(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  return true;
}

bool RecordedWindow::rest() const {
  if (loop_.wait_until([](const LoopState& s) { return s.at_rest(); })) return true;
  ADD_FAILURE() << "the hub never came to rest";
  return false;
}

// On timeout the record is read once more, only for the message. ADD_FAILURE does not stop the
// test, so later steps still run.
void RecordedWindow::settle(const std::function<bool(const LoopState&)>& taken, const std::string& what) const {
  if (loop_.wait_until([&](const LoopState& s) { return taken(s) && s.at_rest(); })) return;
  const std::optional<LoopState> now = loop_.read();
  ADD_FAILURE() << "the hub did not take " << what << " and come to rest; its loop record: "
                << (now ? "frames " + std::to_string(now->frames) + " wait " + now->wait : "none");
}

// The record is compared with where the server reports the pointer, not with (x, y), since the
// requested point may not be where the pointer lands.
void RecordedWindow::move_pointer(float x, float y) const {
  testing::move_pointer(id_, x, y);
  // Where the display has the pointer now, and whether that is in the window.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0, at_x = 0, at_y = 0;
  unsigned int mask = 0;
  XWindowAttributes attributes{};
  XQueryPointer(display, id_, &root, &child, &root_x, &root_y, &at_x, &at_y, &mask);
  XGetWindowAttributes(display, id_, &attributes);
  XCloseDisplay(display);
  // For a window 800 wide, at_x 799 is inside and 800 is outside.
  const bool inside = at_x >= 0 && at_y >= 0 && at_x < attributes.width && at_y < attributes.height;
  const auto there = [&](const LoopState& s) {
    return s.pointer_in && std::abs(s.x - static_cast<float>(at_x)) < 0.5f &&
           std::abs(s.y - static_cast<float>(at_y)) < 0.5f;
  };
  // Inside, the record must show the pointer in and within half a point of the server's position.
  // Outside, pointer_in false suffices, as does a matching position.
  settle([&](const LoopState& s) { return inside ? there(s) : !s.pointer_in || there(s); },
         "the pointer at " + std::to_string(at_x) + ", " + std::to_string(at_y));
}

void RecordedWindow::click(float x, float y, std::optional<std::chrono::milliseconds> hold,
                           bool move_while_held) const {
  using namespace std::chrono_literals;
  // The index is static, so the round is shared by every window and call. The sixth click without
  // a hold uses 80 ms again (5 % 5 = 0).
  static const std::chrono::milliseconds holds[] = {80ms, 200ms, 50ms, 300ms, 140ms};
  static std::size_t next = 0;
  const std::chrono::milliseconds held = hold.value_or(holds[next++ % std::size(holds)]);
  move_pointer(x, y);
  // Taken after the pointer has settled. Press and release each count one button event, hence +2;
  // with no record yet the count starts from 0.
  const long long buttons = loop_.read().value_or(LoopState{}).buttons;
  if (held.count() == 0) {
    xdotool({"click", "1"});
  } else if (move_while_held) {
    // The hold is split around the move, so 200 ms becomes two sleeps of "0.100".
    xdotool({"mousedown", "1", "sleep", seconds(held / 2), "mousemove_relative", "--", "2", "1", "sleep",
             seconds(held / 2), "mouseup", "1"});
  } else {
    xdotool({"mousedown", "1", "sleep", seconds(held), "mouseup", "1"});
  }
  settle([&](const LoopState& s) { return s.buttons >= buttons + 2; }, "a click");
}

// The pointer is not moved. Three presses wait for six more button events.
void RecordedWindow::press_here(std::chrono::milliseconds hold, int presses, std::chrono::milliseconds gap) const {
  const long long buttons = loop_.read().value_or(LoopState{}).buttons;
  std::vector<std::string> args;
  for (int i = 0; i < presses; ++i) {
    if (i > 0) args.insert(args.end(), {"sleep", seconds(gap)});
    args.insert(args.end(), {"mousedown", "1", "sleep", seconds(hold), "mouseup", "1"});
  }
  xdotool(args);
  settle([&](const LoopState& s) { return s.buttons >= buttons + 2 * presses; }, "the presses");
}

void RecordedWindow::key(const std::string& name, std::chrono::milliseconds hold) const {
  const long long keys = loop_.read().value_or(LoopState{}).keys;
  // Down, hold and up in one xdotool run, so the hold does not include the start-up time of a
  // second process.
  xdotool({"keydown", name, "sleep", seconds(hold), "keyup", name});
  settle([&](const LoopState& s) { return s.keys >= keys + 2; }, "the key " + name);
}

void RecordedWindow::type(const std::string& text, std::chrono::milliseconds delay) const {
  // When the display cannot be opened, nothing is typed and no failure is added.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  int min_code = 0, max_code = 0, per_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  // per_code keysyms for each keycode, starting at min_code.
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_code), max_code - min_code + 1, &per_code);
  // A keycode is spare when every one of its keysyms is NoSymbol.
  const auto unused = [&](int code) {
    for (int i = 0; i < per_code; ++i) {
      if (map[(code - min_code) * per_code + i] != NoSymbol) return false;
    }
    return true;
  };
  // The keysym of each character above Latin-1 (Unicode keysyms); Latin-1 and
  // ASCII are on the keyboard already.
  std::vector<int> bound;
  int spare = max_code;
  std::vector<char32_t> characters;
  unicode::decode_utf8(text, characters);
  for (const char32_t c : characters) {
    // Unicode keysyms set bit 24 over the code point, so U+1F600 becomes 0x0101F600.
    const KeySym keysym = c < 0x100 ? c : 0x01000000 | c;
    if (c < 0x100 || XKeysymToKeycode(display, keysym) != 0) continue;
    while (spare >= min_code && !unused(spare)) --spare;
    if (spare < min_code) break;
    std::vector<KeySym> syms(per_code, NoSymbol);
    syms[0] = keysym;
    // The same keysym goes in the unshifted and shifted columns, so the key types it either way.
    if (per_code > 1) syms[1] = keysym;
    XChangeKeyboardMapping(display, spare, per_code, syms.data(), 1);
    bound.push_back(spare--);
  }
  XFree(map);
  // Once the server has the new keys, every client hears of them before any
  // key press that follows.
  XSync(display, False);
  // The count is in decoded code points, the unit the hub's character counter is compared in.
  const long long chars = loop_.read().value_or(LoopState{}).chars;
  xdotool({"type", "--delay", std::to_string(delay.count()), text});
  const auto count = static_cast<long long>(characters.size());
  settle([&](const LoopState& s) { return s.chars >= chars + count; }, "the text \"" + text + "\"");
  // Unbound only after settle, once the hub has read every character.
  if (!bound.empty()) {
    std::vector<KeySym> none(per_code, NoSymbol);
    for (const int code : bound) XChangeKeyboardMapping(display, code, per_code, none.data(), 1);
    XSync(display, False);
  }
  XCloseDisplay(display);
}

DisplayScale::DisplayScale(float scale) {
  // 1.5 gives "Xft.dpi:\t144\n". The product is truncated, so 1.1 gives 105, not 106.
  if (scale != 1) resources_.emplace("Xft.dpi:\t" + std::to_string(static_cast<int>(96 * scale)) + "\n");
}

bool shoot_window(unsigned long window, const std::filesystem::path& shot) {
  // Success is only import's exit code 0.
  return run_process({"/usr/bin/import", "-window", std::to_string(window), shot.string()}).exit_code == 0;
}

std::string screenshot_pixel(const std::filesystem::path& shot, int x, int y) {
  const std::string at = "%[hex:p{" + std::to_string(x) + "," + std::to_string(y) + "}]";
  // Only the first six characters of the output are kept; a failed convert gives an empty string.
  return run_process({"/usr/bin/convert", shot.string(), "-format", at, "info:"}).out.substr(0, 6);
}

}  // namespace vantorel::testing
