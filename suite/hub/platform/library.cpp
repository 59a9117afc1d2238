#include <dlfcn.h>

#include "platform/platform.h"

namespace vantorel::platform {

Result<Library, std::string> load_library(const Path& path) {
  // A name without a slash would send the loader through its search path; the
  // hub only ever loads a file it names itself.
  if (!path.has_parent_path()) return fail("not a path: " + path.string());
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    return fail(std::string(reason != nullptr ? reason : "the library could not be loaded"));
  }
  return Library{handle};
}

void* find_symbol(Library library, const char* name) {
  if (library.native == nullptr) return nullptr;
  return ::dlsym(library.native, name);
}

Result<Path, std::error_code> executable_folder() {
  std::error_code error;
  const Path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return fail(error);
  return self.parent_path();
}

}  // namespace vantorel::platform
