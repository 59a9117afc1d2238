#pragma once
// Textures as the application state holds them: plain handles that the window
// made (the drawing routines hand the id to the renderer).
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace vantorel {

// id 0 is no texture; in the window the id is an OpenGL texture name.
struct Texture {
  std::uintptr_t id = 0;
  int width = 0;
  int height = 0;
};

// Program icon textures by program id (the program table's ids).
using ProgramIcons = std::map<std::string, Texture, std::less<>>;

}  // namespace vantorel
