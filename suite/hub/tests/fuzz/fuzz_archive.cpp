// Archive bytes in, an unpacked folder out: extract_build must refuse or unpack
// any input without a crash, a leak, a sanitizer report or a write outside the
// build folder.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "install/archive.h"

namespace {

namespace fs = std::filesystem;

// Empties a folder by descriptor, so names longer than the path limit go too.
void empty_folder(int dir) {
  const int listing = ::dup(dir);
  DIR* d = ::fdopendir(listing);
  if (!d) {
    ::close(listing);
    return;
  }
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (::unlinkat(dir, name.c_str(), 0) == 0) continue;
    const int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub >= 0) {
      empty_folder(sub);
      ::close(sub);
    }
    ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
  }
  ::closedir(d);
}

struct Workspace {
  fs::path root;
  Workspace() {
    std::string tmpl = (fs::temp_directory_path() / "vantorel-fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
  }
  ~Workspace() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Workspace workspace;
  const fs::path archive = workspace.root / "a.zip";
  const fs::path build = workspace.root / "build";
  {
    std::FILE* f = std::fopen(archive.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
  }
  fs::create_directory(build);
  // A small budget keeps inflation bombs cheap; every other limit is the real one.
  vantorel::ExtractLimits limits;
  limits.size_budget = 16 << 20;
  (void)vantorel::extract_build(archive, build, limits);

  // Nothing may appear beside the build folder.
  for (const auto& entry : fs::directory_iterator(workspace.root)) {
    if (entry.path() != archive && entry.path() != build) std::abort();
  }
  const int dir = ::open(build.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) std::abort();
  empty_folder(dir);
  ::close(dir);
  return 0;
}
