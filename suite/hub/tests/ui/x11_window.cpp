#include "x11_window.h"

#include <cstdlib>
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

const DisplayHold display_hold;

}  // namespace

ProcessOptions hub_options(const std::filesystem::path& home, int port) {
  ProcessOptions options;
  options.set_env = {{"HOME", home.string()},
                     {"XDG_DATA_HOME", (home / "data").string()},
                     {"XDG_CONFIG_HOME", (home / "config").string()},
                     {"VANTOREL_LOCAL_SERVICE_PORT", std::to_string(port)}};
  options.unset_env = {"LOCALAPPDATA", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
  return options;
}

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
      move_pointer_in_window(window, -20, -20);
      return window;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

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
  XSync(display, False);
  ok_ = true;
}

RootResources::~RootResources() {
  auto* display = static_cast<Display*>(display_);
  if (display == nullptr) return;
  if (ok_) XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, "RESOURCE_MANAGER", False));
  XCloseDisplay(display);
}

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

void move_pointer_in_window(unsigned long window, float x, float y) {
  run_process({"/usr/bin/xdotool", "mousemove", "--window", std::to_string(window), "--",
               std::to_string(static_cast<int>(x)), std::to_string(static_cast<int>(y))});
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

void click_in_window(unsigned long window, float x, float y, std::optional<std::chrono::milliseconds> hold,
                     bool move_while_held) {
  using namespace std::chrono_literals;
  static const std::chrono::milliseconds holds[] = {80ms, 200ms, 50ms, 300ms, 140ms};
  static std::size_t next = 0;
  const std::chrono::milliseconds held = hold.value_or(holds[next++ % std::size(holds)]);
  move_pointer_in_window(window, x, y);
  if (held.count() == 0) {
    run_process({"/usr/bin/xdotool", "click", "1"});
  } else {
    run_process({"/usr/bin/xdotool", "mousedown", "1"});
    std::this_thread::sleep_for(move_while_held ? held / 2 : held);
    if (move_while_held) {
      run_process({"/usr/bin/xdotool", "mousemove_relative", "--", "2", "1"});
      std::this_thread::sleep_for(held / 2);
    }
    run_process({"/usr/bin/xdotool", "mouseup", "1"});
  }
  std::this_thread::sleep_for(150ms);
}

void type_text(const std::string& text, std::chrono::milliseconds delay) {
  using namespace std::chrono_literals;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  int min_code = 0, max_code = 0, per_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_code), max_code - min_code + 1, &per_code);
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
    const KeySym keysym = c < 0x100 ? c : 0x01000000 | c;
    if (c < 0x100 || XKeysymToKeycode(display, keysym) != 0) continue;
    while (spare >= min_code && !unused(spare)) --spare;
    if (spare < min_code) break;
    std::vector<KeySym> syms(per_code, NoSymbol);
    syms[0] = keysym;
    if (per_code > 1) syms[1] = keysym;
    XChangeKeyboardMapping(display, spare, per_code, syms.data(), 1);
    XSync(display, False);
    bound.push_back(spare--);
  }
  XFree(map);
  // The window hears of the new keys before the first of them is pressed.
  if (!bound.empty()) std::this_thread::sleep_for(200ms);
  run_process({"/usr/bin/xdotool", "type", "--delay", std::to_string(delay.count()), text});
  if (!bound.empty()) {
    std::this_thread::sleep_for(500ms);
    std::vector<KeySym> none(per_code, NoSymbol);
    for (const int code : bound) XChangeKeyboardMapping(display, code, per_code, none.data(), 1);
    XSync(display, False);
  }
  XCloseDisplay(display);
}

DisplayScale::DisplayScale(float scale) {
  if (scale != 1) resources_.emplace("Xft.dpi:\t" + std::to_string(static_cast<int>(96 * scale)) + "\n");
}

bool shoot_window(unsigned long window, const std::filesystem::path& shot) {
  return run_process({"/usr/bin/import", "-window", std::to_string(window), shot.string()}).exit_code == 0;
}

std::string screenshot_pixel(const std::filesystem::path& shot, int x, int y) {
  const std::string at = "%[hex:p{" + std::to_string(x) + "," + std::to_string(y) + "}]";
  return run_process({"/usr/bin/convert", shot.string(), "-format", at, "info:"}).out.substr(0, 6);
}

}  // namespace vantorel::testing
