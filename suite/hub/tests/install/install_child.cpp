// A separate process that installs a package from the body on its standard
// input, so tests can kill an install at any moment.
//   install_child <program id> <version> <sha256> <size>
//
// With INSTALL_CHILD_STOP_AT_SWITCH set to "before" or "after", the process
// stops itself (SIGSTOP) just before or just after the rename that switches the
// program's record, so a test can kill it exactly there.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "install/download.h"
#include "install/folders.h"

// Takes the place of the C library's rename for this program's own code.
extern "C" int rename(const char* from, const char* to) noexcept {
  const char* stop = std::getenv("INSTALL_CHILD_STOP_AT_SWITCH");
  const bool the_switch = stop != nullptr && std::string_view(to).ends_with("/active.json");
  if (the_switch && std::string_view(stop) == "before") ::raise(SIGSTOP);
  const int result = ::renameat(AT_FDCWD, from, AT_FDCWD, to);
  if (the_switch && std::string_view(stop) == "after") ::raise(SIGSTOP);
  return result;
}

namespace {

class StandardInput : public vantorel::BodyStream {
 public:
  std::optional<std::size_t> read(std::span<std::byte> buffer) override {
    auto n = in_.read_some(buffer);
    if (!n) return std::nullopt;
    return *n;
  }
  ~StandardInput() override { (void)in_.release(); }

 private:
  vantorel::platform::File in_{0};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  vantorel::Package package;
  package.product = argv[1];
  package.platform = "windows";
  package.architecture = "x64";
  package.version = argv[2];
  package.sha256 = argv[3];
  package.size = std::strtoull(argv[4], nullptr, 10);
  const auto folder = vantorel::program_dir(package.product);
  if (!folder) return 3;
  StandardInput body;
  vantorel::InstallProgress progress;
  const auto result = vantorel::install_from_body(*folder, package, body, progress);
  if (!result) std::fprintf(stderr, "%s\n", result.error().c_str());
  return result ? 0 : 1;
}
