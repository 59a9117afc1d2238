#pragma once
// What the application logic sees of the window toolkit: repaint requests, a
// wake-up usable from any thread, and textures. The window shell implements it
// for the real window; the tests implement it with a recorder.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vantorel {

// A texture the toolkit made. id 0 is no texture; the id is what the drawing
// routines hand to the renderer (an OpenGL texture name in the window).
struct Texture {
  std::uintptr_t id = 0;
  int width = 0;
  int height = 0;
};

// Program icon textures by program id (the program table's ids).
using ProgramIcons = std::map<std::string, Texture, std::less<>>;

// Wakes the UI thread's event loop. Safe to call from any thread and at any
// time, also after the window has closed (it then does nothing).
class Waker {
 public:
  virtual ~Waker() = default;
  virtual void wake() = 0;
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // UI thread only: run another frame within `delay` (0: as soon as possible).
  // Several requests keep the earliest.
  virtual void request_repaint_after(std::chrono::milliseconds delay) = 0;
  void request_repaint() { request_repaint_after(std::chrono::milliseconds(0)); }

  // Any thread: wake the event loop now; it draws the next frames.
  virtual void wake() = 0;
  // A handle for worker threads; it outlives the toolkit safely.
  virtual std::shared_ptr<Waker> waker() = 0;

  // UI thread only: turns an RGBA image (not premultiplied, rows top to bottom)
  // into a texture with linear filtering, clamped edges and no mipmaps. The
  // name is for debugging tools only. Id 0 when the texture cannot be made.
  // Textures live until the window closes.
  virtual Texture create_texture(std::string_view name, int width, int height,
                                 std::span<const std::uint8_t> rgba) = 0;
};

}  // namespace vantorel
