// Archive bytes in, an unpacked folder out: extract_build must refuse or unpack
// any input without a crash, a leak, a sanitizer report or a write outside the
// build folder.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "install/archive.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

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
  // The build folder lies a few levels down, so a name that climbs out of it
  // by more than one ".." still lands where the check below looks.
  const fs::path build = workspace.root / "1" / "2" / "3" / "build";
  {
    std::FILE* f = std::fopen(archive.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
  }
  fs::create_directories(build);
  // A small budget keeps inflation bombs cheap; every other limit is the real one.
  vantorel::ExtractLimits limits;
  limits.size_budget = 16 << 20;
  (void)vantorel::extract_build(archive, build, limits);

  // Nothing may appear beside the build folder or the folders above it.
  for (auto it = fs::recursive_directory_iterator(workspace.root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    if (path == build) {
      it.disable_recursion_pending();
      continue;
    }
    const bool above_build = build.string().starts_with(path.string() + "/");
    if (path != archive && !above_build) std::abort();
  }
  // Walks by descriptor, so names longer than the path limit go too.
  if (!vantorel::platform::remove_tree(build)) std::abort();
  return 0;
}
